// Commands of every kind at once on one notebook: saves, listings, a backup import, export and
// database copy, and account switches. Every acknowledged save must be found afterwards in the
// database it went to, and every database file must stay whole. The ThreadSanitizer run executes
// this suite too.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "db/accounts.hpp"
#include "support/account_server.hpp"
#include "support/test_app.hpp"

namespace tessavol::testing {
namespace {

constexpr int kRounds = 8;

// An account server that signs everyone in as the account "ann".
class AnnAccountServer {
 public:
  AnnAccountServer() {
    server.routes().Post("/auth/login", [](const httplib::Request&, httplib::Response& res) {
      reply_json(res, 200, Json{{"access_token", session_token("ann")}}.dump());
    });
    server.routes().Get("/auth/me", [](const httplib::Request&, httplib::Response& res) {
      reply_json(res, 200, profile_body("ann"));
    });
    server.start();
  }
  fakes::FakeServer server;
};

class ConcurrentCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { use_fake_services(app_.state(), accounts_.server.base_url()); }

  // Runs body on its own thread; what it collects is read after join().
  void spawn(std::function<void()> body) {
    workers_.push_back(std::async(std::launch::async, std::move(body)));
  }
  void join() {
    for (auto& worker : workers_) worker.get();
    workers_.clear();
  }

  // The answer's value, after asserting that the command succeeded.
  Json call_ok(const std::string& name, Json args = Json::object()) {
    const Reply reply = app_.call(name, args);
    EXPECT_TRUE(reply.ok()) << name << " " << args.dump() << ": " << reply;
    return reply.ok() ? reply.value : Json();
  }

  // The databases a save may have gone to: the shared one and the account's own.
  std::vector<std::filesystem::path> databases() const {
    return {app_.db_path(), db::account_database_path(app_.data_dir(), "ann")};
  }

  static std::int64_t count_in(const std::filesystem::path& file, const std::string& sql,
                               const std::string& id) {
    auto conn = sqlite::Connection::open(file);
    if (!conn) return 0;
    return conn->query_value<std::int64_t>(sql, id).value_or(0);
  }
  static std::string integrity_of(const std::filesystem::path& file) {
    auto conn = sqlite::Connection::open(file);
    if (!conn) return conn.error().text;
    auto result = conn->query_value<std::string>("PRAGMA integrity_check");
    return result ? *result : result.error().text;
  }

  AnnAccountServer accounts_;
  TestApp app_;
  std::vector<std::future<void>> workers_;
};

TEST_F(ConcurrentCommandsTest, SavesListingsAnImportAndAccountSwitchesAtOnceLoseNothing) {
  for (const std::string word : {"alpha", "beta", "gamma"})
    call_ok("vocabulary_save", {{"input", {{"word", word}}}});
  call_ok("notes_create", {{"input", {{"title", "Imported note"}}}});
  const std::string backup = (app_.data_dir() / "notebook.json").string();
  call_ok("backup_export", {{"path", backup}});

  std::vector<std::string> note_ids;
  std::vector<std::string> word_ids;
  spawn([&] {
    for (int i = 0; i < kRounds; ++i) {
      const Json note =
          call_ok("notes_create", {{"input", {{"title", "note " + std::to_string(i)}}}});
      if (!note.contains("id")) continue;
      const std::string id = note["id"];
      // A sign-in or sign-out between the two calls leaves the note in the other database.
      const Reply saved =
          app_.call("notes_save", {{"id", id}, {"patch", {{"contentText", "one two three"}}}});
      if (saved.ok()) {
        note_ids.push_back(id);
      } else {
        EXPECT_EQ(saved.code(), "NOT_FOUND") << saved;
      }
    }
  });
  spawn([&] {
    for (int i = 0; i < kRounds; ++i) {
      const Json word =
          call_ok("vocabulary_save", {{"input", {{"word", "word" + std::to_string(i)}}}});
      if (word.contains("id")) word_ids.push_back(word["id"]);
    }
  });
  spawn([&] {
    for (int i = 0; i < kRounds; ++i) {
      call_ok("notes_list");
      call_ok("vocabulary_list");
      call_ok("tags_list");
      call_ok("search_global", {{"query", "word"}});
    }
  });
  spawn([&] {
    for (int i = 0; i < 2; ++i) {
      call_ok("backup_import", {{"path", backup}, {"mode", "merge"}});
      const std::string copy = (app_.data_dir() / ("copy" + std::to_string(i))).string();
      call_ok("backup_database_copy", {{"path", copy}});
      const std::string exported = (app_.data_dir() / ("export" + std::to_string(i))).string();
      call_ok("backup_export", {{"path", exported}});
      call_ok("backup_inspect", {{"path", exported}});
    }
  });
  spawn([&] {
    for (int i = 0; i < kRounds / 2; ++i) {
      call_ok("auth_login", {{"email", "ann@example.com"}, {"password", "password1"}});
      call_ok("auth_logout");
    }
  });
  join();

  EXPECT_FALSE(note_ids.empty());
  ASSERT_EQ(word_ids.size(), static_cast<std::size_t>(kRounds));
  for (const auto& id : note_ids) {
    std::int64_t found = 0;
    for (const auto& file : databases())
      found += count_in(file,
                        "SELECT COUNT(*) FROM notes WHERE id = ?1 AND content_text = "
                        "'one two three'",
                        id);
    EXPECT_EQ(found, 1) << "note " << id;
  }
  for (const auto& id : word_ids) {
    std::int64_t found = 0;
    for (const auto& file : databases())
      found += count_in(file, "SELECT COUNT(*) FROM vocabulary WHERE id = ?1", id);
    EXPECT_EQ(found, 1) << "word " << id;
  }
  for (const auto& file : databases()) EXPECT_EQ(integrity_of(file), "ok") << file;
}

}  // namespace
}  // namespace tessavol::testing
