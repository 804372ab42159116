/*
 * Tests the media_register command end to end: each test registers a file under the test app's
 * data directory, checks the shape of the returned URL, then fetches that URL over HTTP from a
 * real media server. One server is started for the whole suite and is handed to each fresh TestApp
 * in SetUp, so every test registers into that same server. Error cases compare the printed reply
 * with the log records captured under the tessavol_lib::media target. A separate test that does
 * not use the fixture gives the app a default-constructed server and checks that nothing reaches
 * its registry.
 */
#include "commands/media.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

#include "media.hpp"
#include "support/file_contents.hpp"
#include "support/http_client.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

namespace tessavol::commands {
namespace {

namespace fs = std::filesystem;
using testing::Json;

class MediaRegisterTest : public ::testing::Test {
 protected:
  // One server for the suite: it runs for the rest of the process, as in the application.
  static void SetUpTestSuite() {
    // The server is kept behind a pointer that is allocated with new and never freed, so it is not
    // torn down between tests or at the end of the suite.
    server_ = new std::shared_ptr<MediaServer>(std::make_shared<MediaServer>(start_media_server()));
  }
  // Each test gets a new TestApp, but they all share the one server, so tokens from earlier tests
  // may still be registered in it.
  void SetUp() override { t_.app().media = *server_; }

  // Reads the bound port from the running server's address; it is valid only after SetUpTestSuite
  // has run.
  static std::uint16_t port() { return (*server_)->address->port; }

  fs::path add_file(const std::string& name, std::string_view bytes = "0123456789") {
    testing::write_file(t_.data_dir() / name, bytes);
    return t_.data_dir() / name;
  }

  // The URL's target (path and after) once its origin is the running server's.
  static std::string target_of(const std::string& url) {
    const std::string origin = "http://" + (*server_)->address->text();
    EXPECT_TRUE(url.starts_with(origin + "/")) << url;
    return url.substr(origin.size());
  }

  std::string registered_url(const std::string& path) {
    const auto reply = t_.call("media_register", {{"path", path}});
    EXPECT_TRUE(reply.ok() && reply.value.is_string()) << reply;
    // On failure this returns an empty string instead of calling get, so the caller's later
    // ends_with or starts_with checks fail cleanly rather than throwing.
    return reply.ok() ? reply.value.get<std::string>() : "";
  }

  static std::shared_ptr<MediaServer>* server_;
  testing::TestApp t_;
};

std::shared_ptr<MediaServer>* MediaRegisterTest::server_ = nullptr;

// The 36-character lower-case text of a random (version 4, RFC 4122 variant) UUID.
bool is_uuid_v4(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Hyphens must appear at exactly indices 8, 13, 18 and 23, and nowhere else; every other
    // character must be lower-case hex, so upper-case hex digits are rejected.
    const bool hyphen_place = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen_place != (c == '-')) return false;
    if (!hyphen_place && !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  // Index 14 holds the version digit, and index 19 holds the variant nibble, which must be one of
  // 8, 9, a or b.
  return text[14] == '4' && std::string_view("89ab").contains(text[19]);
}

TEST_F(MediaRegisterTest, AnswersTheServerUrlOfAFreshVersion4TokenThatServesTheFile) {
  const auto url = registered_url(add_file("clip.wav").string());
  // The URL must point at the loopback address and this suite's port, followed by a 36-character
  // token and then "/clip.wav".
  const std::string prefix = "http://127.0.0.1:" + std::to_string(port()) + "/media/";
  ASSERT_TRUE(url.starts_with(prefix)) << url;
  const std::string_view rest = std::string_view(url).substr(prefix.size());
  EXPECT_TRUE(is_uuid_v4(rest.substr(0, 36))) << url;
  EXPECT_EQ(rest.substr(36), "/clip.wav");
  const auto reply = testing::http_request(port(), "GET", target_of(url));
  EXPECT_EQ(reply.status_line(), "HTTP/1.1 200 OK");
  EXPECT_EQ(reply.body, "0123456789");
}

TEST_F(MediaRegisterTest, TheNameIsPercentEncodedByteByByteAndTheUrlServesTheFile) {
  struct Case {
    std::string file_name;
    std::string url_name;
  };
  // Letters, digits, '-', '_', '.' and '~' pass through unchanged, and every other UTF-8 byte
  // becomes %XX in upper-case hex; for example 'é' is bytes C3 A9, and the lone byte FF is first
  // replaced by EF BF BD.
  const std::vector<Case> cases = {
      {"my song é.wav", "my%20song%20%C3%A9.wav"},
      {"Aa-Zz_09.~x.mp3", "Aa-Zz_09.~x.mp3"},
      {"100% (live)+.ogg", "100%25%20%28live%29%2B.ogg"},
      {"a'b#c?d&e=f.m4a", "a%27b%23c%3Fd%26e%3Df.m4a"},
      {"Oʻzbek qoʻshiq.mp3", "O%CA%BBzbek%20qo%CA%BBshiq.mp3"},
      {"bad\xff.wav", "bad%EF%BF%BD.wav"},  // invalid UTF-8 shows as U+FFFD
  };
  for (const auto& c : cases) {
    // Each file's content is its own name, so the fetched body shows exactly which file the URL
    // served.
    const auto url = registered_url(add_file(c.file_name, c.file_name).string());
    EXPECT_TRUE(url.ends_with("/" + c.url_name)) << url;
    EXPECT_EQ(testing::http_request(port(), "GET", target_of(url)).body, c.file_name) << url;
  }
}

TEST_F(MediaRegisterTest, BlanksAroundThePathAreTrimmed) {
  const auto path = add_file("trimmed.mp3", "trimmed");
  const auto url = registered_url("  \t" + path.string() + " \n");
  EXPECT_TRUE(url.ends_with("/trimmed.mp3")) << url;
  EXPECT_EQ(testing::http_request(port(), "GET", target_of(url)).body, "trimmed");
}

TEST_F(MediaRegisterTest, RegisteringOneFileTwiceGivesTwoTokensThatBothServe) {
  const auto path = add_file("twice.flac", "twice").string();
  const auto first = registered_url(path);
  const auto second = registered_url(path);
  // Every registration mints a new token, even for the same path, and the earlier token keeps
  // working.
  EXPECT_NE(first, second);
  for (const auto& url : {first, second})
    EXPECT_EQ(testing::http_request(port(), "GET", target_of(url)).body, "twice");
}

TEST_F(MediaRegisterTest, UnreadableAndNonRegularPathsAreRefusedWithTheirErrors) {
  const auto real = add_file("real.wav").string();
  fs::create_directory(t_.data_dir() / "folder.mp4");
  const std::string io =
      R"(error {"code":"IO","message":"File operation failed: that media file could not be opened","transient":false})";
  const std::string not_media =
      R"(error {"code":"VALIDATION","message":"that is not a media file","transient":false})";
  struct Case {
    Json args;
    std::string reply;
    std::vector<std::string> log;  // the records under tessavol_lib::media
  };
  const std::string missing = (t_.data_dir() / "missing.wav").string();
  // Passing an explicit length of 5 keeps the embedded NUL byte, which a constructor that stops at
  // the first NUL would drop.
  const std::string with_nul = real + std::string("\0.txt", 5);
  // Blank paths trim to empty, so the log shows nothing before the colon. A slash after a regular
  // file fails as "Not a directory". A directory and /dev/null are refused as VALIDATION with no
  // log record. A missing key is refused during argument parsing.
  const std::vector<Case> cases = {
      {{{"path", missing}},
       io,
       {"WARN|could not open media file " + missing + ": No such file or directory"}},
      {{{"path", ""}}, io, {"WARN|could not open media file : No such file or directory"}},
      {{{"path", "   "}}, io, {"WARN|could not open media file : No such file or directory"}},
      {{{"path", with_nul}},
       io,
       {"WARN|could not open media file " + with_nul + ": the path contains a NUL byte"}},
      {{{"path", real + "/"}},
       io,
       {"WARN|could not open media file " + real + "/: Not a directory"}},
      {{{"path", (t_.data_dir() / "folder.mp4").string()}}, not_media, {}},
      {{{"path", "/dev/null"}}, not_media, {}},
      {Json::object(),
       "refusal \"invalid args `path` for command `media_register`: command media_register missing "
       "required key path\"",
       {}},
  };
  for (const auto& c : cases) {
    // A new capture is made for each case, so each case sees only its own log records.
    testing::LogCapture log;
    const auto reply = t_.call("media_register", c.args);
    EXPECT_EQ(::testing::PrintToString(reply), c.reply) << c.args.dump();
    EXPECT_EQ(log.of("tessavol_lib::media"), c.log) << c.args.dump();
  }
}

TEST(MediaRegisterWithoutServerTest, FailsAsInternalWhenTheServerDidNotStart) {
  testing::TestApp t;
  // A default-constructed server has no running listener. The expected reply is INTERNAL rather
  // than the VALIDATION that /dev/null gets in the fixture tests, which shows that server
  // availability is checked before the file is.
  t.app().media = std::make_shared<MediaServer>();
  const auto reply = t.call("media_register", {{"path", "/dev/null"}});
  EXPECT_EQ(reply.code(), "INTERNAL");
  EXPECT_EQ(reply.message(), "Something went wrong: the local media server is not available");
  EXPECT_TRUE((**t.app().media->registry->lock()).empty());
}

}  // namespace
}  // namespace tessavol::commands
