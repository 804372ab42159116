#include "commands/media.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <regex>

#include "error.hpp"
#include "log.hpp"
#include "media.hpp"
#include "media_client.hpp"

namespace tessavol::commands {
namespace {

namespace fs = std::filesystem;

// The answer of one call through the dispatcher, as the page would receive it.
Answer call(App& app, const Json& args) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto answer = promise->get_future();
  IpcMessage message{"media_register", args,
                     [promise](Answer a) { promise->set_value(std::move(a)); }};
  EXPECT_TRUE(dispatch_command(app, message));
  return answer.get();
}

// The page's view of an answer: the value, the IPC error object, or the refusal text.
std::string shown(const Answer& answer) {
  if (const auto* value = answer.value()) return value->dump();
  if (const auto* error = answer.error()) return serialize_app_error(*error).dump();
  return answer.refusal()->text;
}

class MediaRegisterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    app_ = new App{nullptr, std::make_shared<MediaServer>(start_media_server()), {}};
    char folder[] = "/tmp/tessavol-media-command-XXXXXX";
    dir_ = new fs::path(::mkdtemp(folder));
  }
  static void TearDownTestSuite() {
    fs::remove_all(*dir_);
    delete dir_;
  }

  static fs::path add_file(const std::string& name, std::string_view bytes = "0123456789") {
    std::ofstream(*dir_ / name, std::ios::binary) << bytes;
    return *dir_ / name;
  }

  // The URL's target (path and after) once its origin is the running server's.
  static std::string target_of(const std::string& url) {
    const std::string origin = "http://" + app_->media->address->text();
    EXPECT_TRUE(url.starts_with(origin + "/")) << url;
    return url.substr(origin.size());
  }

  static std::string registered_url(const std::string& path) {
    const auto answer = call(*app_, {{"path", path}});
    EXPECT_TRUE(answer.value() && answer.value()->is_string()) << shown(answer);
    return answer.value() ? answer.value()->get<std::string>() : "";
  }

  static App* app_;
  static fs::path* dir_;
};

App* MediaRegisterTest::app_ = nullptr;
fs::path* MediaRegisterTest::dir_ = nullptr;

TEST_F(MediaRegisterTest, AnswersTheServerUrlOfAFreshVersion4TokenThatServesTheFile) {
  const auto url = registered_url(add_file("clip.wav").string());
  const std::regex shape(
      R"(http://127\.0\.0\.1:(\d+)/media/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}/clip\.wav)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(url, match, shape)) << url;
  EXPECT_EQ(match[1].str(), std::to_string(app_->media->address->port));
  const auto reply = media_client::request(app_->media->address->port, "GET", target_of(url));
  EXPECT_EQ(reply.status_line(), "HTTP/1.1 200 OK");
  EXPECT_EQ(reply.body, "0123456789");
}

TEST_F(MediaRegisterTest, TheNameIsPercentEncodedByteByByteAndTheUrlServesTheFile) {
  struct Case {
    std::string file_name;
    std::string url_name;
  };
  const std::vector<Case> cases = {
      {"my song é.wav", "my%20song%20%C3%A9.wav"},
      {"Aa-Zz_09.~x.mp3", "Aa-Zz_09.~x.mp3"},
      {"100% (live)+.ogg", "100%25%20%28live%29%2B.ogg"},
      {"a'b#c?d&e=f.m4a", "a%27b%23c%3Fd%26e%3Df.m4a"},
      {"Oʻzbek qoʻshiq.mp3", "O%CA%BBzbek%20qo%CA%BBshiq.mp3"},
      {"bad\xff.wav", "bad%EF%BF%BD.wav"},  // invalid UTF-8 shows as U+FFFD
  };
  for (const auto& c : cases) {
    const auto url = registered_url(add_file(c.file_name, c.file_name).string());
    EXPECT_TRUE(url.ends_with("/" + c.url_name)) << url;
    const auto reply = media_client::request(app_->media->address->port, "GET", target_of(url));
    EXPECT_EQ(reply.body, c.file_name) << url;
  }
}

TEST_F(MediaRegisterTest, BlanksAroundThePathAreTrimmed) {
  const auto path = add_file("trimmed.mp3", "trimmed");
  const auto url = registered_url("  \t" + path.string() + " \n");
  EXPECT_TRUE(url.ends_with("/trimmed.mp3")) << url;
  EXPECT_EQ(media_client::request(app_->media->address->port, "GET", target_of(url)).body,
            "trimmed");
}

TEST_F(MediaRegisterTest, RegisteringOneFileTwiceGivesTwoTokensThatBothServe) {
  const auto path = add_file("twice.flac", "twice").string();
  const auto first = registered_url(path);
  const auto second = registered_url(path);
  EXPECT_NE(first, second);
  for (const auto& url : {first, second})
    EXPECT_EQ(media_client::request(app_->media->address->port, "GET", target_of(url)).body,
              "twice");
}

TEST_F(MediaRegisterTest, UnreadableAndNonRegularPathsAreRefusedWithTheirErrors) {
  add_file("real.wav");
  fs::create_directory(*dir_ / "folder.mp4");
  const std::string io =
      R"({"code":"IO","message":"File operation failed: that media file could not be opened","transient":false})";
  struct Case {
    Json args;
    std::string answer;
    std::string warning;  // "" when none is logged
  };
  const std::string missing = (*dir_ / "missing.wav").string();
  const std::string with_nul = (*dir_ / "real.wav").string() + std::string("\0.txt", 5);
  const std::vector<Case> cases = {
      {{{"path", missing}},
       io,
       "could not open media file " + missing + ": No such file or directory"},
      {{{"path", ""}}, io, "could not open media file : No such file or directory"},
      {{{"path", "   "}}, io, "could not open media file : No such file or directory"},
      {{{"path", with_nul}},
       io,
       "could not open media file " + with_nul + ": the path contains a NUL byte"},
      {{{"path", (*dir_ / "real.wav/").string()}},
       io,
       "could not open media file " + (*dir_ / "real.wav/").string() + ": Not a directory"},
      {{{"path", (*dir_ / "folder.mp4").string()}},
       R"({"code":"VALIDATION","message":"that is not a media file","transient":false})",
       ""},
      {{{"path", "/dev/null"}},
       R"({"code":"VALIDATION","message":"that is not a media file","transient":false})",
       ""},
      {Json::object(),
       "invalid args `path` for command `media_register`: command media_register missing required "
       "key path",
       ""},
  };
  for (const auto& c : cases) {
    auto sink = std::make_shared<media_client::CollectingSink>();
    add_log_sink(sink);
    const auto answer = call(*app_, c.args);
    remove_log_sink(sink);
    EXPECT_EQ(shown(answer), c.answer) << c.args.dump();
    const auto expected_log =
        c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning};
    EXPECT_EQ(sink->messages(), expected_log) << c.args.dump();
  }
}

TEST(MediaRegisterWithoutServerTest, FailsAsInternalWhenTheServerDidNotStart) {
  App app{nullptr, std::make_shared<MediaServer>(), {}};
  const auto answer = call(app, {{"path", "/dev/null"}});
  EXPECT_EQ(
      shown(answer),
      R"({"code":"INTERNAL","message":"Something went wrong: the local media server is not available","transient":false})");
  EXPECT_TRUE((**app.media->registry->lock()).empty());
}

}  // namespace
}  // namespace tessavol::commands
