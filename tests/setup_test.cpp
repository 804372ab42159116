/*
 * Drives the startup routine against a temporary data folder and checks which database file it
 * settles on, how it moves a database from the older shared layout into a per-account folder, what
 * it logs, and what permissions it leaves. The SetupTest fixture first builds the on-disk state
 * (make_legacy, hold_legacy_open_with_log, or files written directly). run_setup then calls setup
 * with callbacks that record dialog texts and count webview configuration, and the helpers read
 * the chosen path and the note back through the App state that setup filled. Captured log records
 * are "LEVEL|message" strings per target, so tests compare whole lines. Loops over cases wipe the
 * folder they vary before each case, so files left by one case never reach the next.
 */
#include "setup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "db/database.hpp"
#include "db/settings.hpp"
#include "state.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"
#include "support/tokens.hpp"

namespace tessavol {
namespace {

namespace fs = std::filesystem;
using testing::token_with_payload;

// Log target whose records show whether an adoption of the shared database happened or failed;
// tests expect it to stay silent when no adoption is attempted.
const std::string kAccountsTarget = "tessavol_lib::db::accounts";
// Exact record expected after setup picks an account folder for a shared database whose token
// names an account.
const std::string kAdopted = "INFO|adopted the pre-isolation database into the signed-in account's slot";

// Creates any missing parent folders first, so tests can plant files at deep paths such as a
// blocker inside a would-be log path; an existing file is overwritten, not appended to.
void write_file(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

// Returns nullopt when the file cannot be opened, so a comparison with an expected string tells a
// missing file apart from an empty one.
std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

class SetupTest : public ::testing::Test {
 protected:
  // The data folder sits one level below the temporary folder, so cases can delete it whole with
  // remove_all and setup must recreate it.
  fs::path data() const { return dir_ / "data"; }

  // The shared database of the older layout, holding one note and, when given, a token.
  void make_legacy(std::optional<std::string> token) {
    // The insert relies on open_database having created the notes table in the fresh file; the
    // token, when given, is stored as the auth_token setting, which is where setup looks for the
    // account.
    auto conn = db::open_database(data() / "tessavol.db");
    ASSERT_TRUE(conn.has_value());
    ASSERT_TRUE(conn->execute("INSERT INTO notes (id, title, created_at, updated_at) VALUES ('n1', 'kept', 1, 1)"));
    if (token) {
      ASSERT_TRUE(db::upsert_setting(*conn, "auth_token", *token));
    }
  }

  // Another connection to the shared file, as a second copy of the program would hold: its
  // write-ahead log and shared-memory files stay on disk, and the note lives only in the log.
  void hold_legacy_open_with_log() {
    auto conn = sqlite::Connection::open(data() / "tessavol.db");
    ASSERT_TRUE(conn.has_value());
    // With automatic checkpoints off, the new title stays in the -wal file and never reaches the
    // main file, so reading "in the log" after a move proves the log file travelled with the
    // database.
    ASSERT_TRUE(conn->execute_batch("PRAGMA wal_autocheckpoint = 0; UPDATE notes SET title = 'in the log'"));
    // Kept for the whole test, because closing the last connection would let SQLite checkpoint and
    // remove the -wal and -shm files this setup is meant to leave behind.
    held_ = std::move(*conn);
    ASSERT_TRUE(fs::exists(data() / "tessavol.db-wal"));
    ASSERT_TRUE(fs::exists(data() / "tessavol.db-shm"));
  }

  // Resources come from a separate folder under the temporary folder; the dialog callback records
  // "title|message" and the webview callback only counts its calls.
  Result<void> run_setup() {
    SetupOptions options{data(), dir_ / "resources-root",
                         [this](std::string_view title, std::string_view message) {
                           dialogs_.push_back(std::string(title) + "|" + std::string(message));
                         },
                         [this] { ++webview_configured_; }};
    return setup(app_, options);
  }

  fs::path chosen_path() {
    auto path = app_.state->db_path.lock();
    return **path;
  }

  std::string note_title() {
    auto db = app_.state->db.lock();
    return (*db)->query_value<std::string>("SELECT title FROM notes WHERE id = 'n1'").value_or("<none>");
  }

  testing::TempDir dir_;
  App app_;
  sqlite::Connection held_;
  std::vector<std::string> dialogs_;
  int webview_configured_ = 0;
};

struct ActiveUserCase {
  std::string name;
  std::string active_user;
  // Expected database path after setup; the shared file itself when the id sanitises to nothing.
  fs::path chosen;  // relative to the data folder
};

// The id read from active_user is cleaned before use: "  user_7 \n" loses its blanks and line end;
// "../../etc/u.1" loses slashes and dots and becomes etcu1; "/./..\n" leaves nothing and counts as
// no id; invalid UTF-8 makes the whole id absent, so even the readable "u1" part is not used.
TEST_F(SetupTest, ActiveUserSelectsTheFolderOfTheSanitisedId) {
  const std::vector<ActiveUserCase> cases = {
      {"blanks and a line end", "  user_7 \n", "users/user_7/tessavol.db"},
      {"slashes and dots", "../../etc/u.1", "users/etcu1/tessavol.db"},
      {"only punctuation is absent", "/./..\n", "tessavol.db"},
      {"invalid UTF-8 is absent", "u1\xff", "tessavol.db"},
  };
  for (const auto& c : cases) {
    fs::remove_all(data());
    write_file(data() / "active_user", c.active_user);
    testing::LogCapture log;
    ASSERT_TRUE(run_setup()) << c.name;
    EXPECT_EQ(chosen_path(), data() / c.chosen) << c.name;
    EXPECT_TRUE(fs::exists(data() / c.chosen)) << c.name;
    // Choosing a folder from active_user is not an adoption, and no shared file exists, so the
    // accounts target must log nothing.
    EXPECT_EQ(log.of(kAccountsTarget), std::vector<std::string>{}) << c.name;
    // The file is left exactly as written, even when sanitising changed the id.
    EXPECT_EQ(read_file(data() / "active_user"), c.active_user) << c.name;
  }
}

// First launch with an empty data folder: setup creates the shared file, writes no active_user,
// fills the state's version and data folder, configures the webview exactly once and shows no
// dialog.
TEST_F(SetupTest, WithoutActiveUserOrSharedFileAnEmptySharedFileIsCreated) {
  testing::LogCapture log;
  ASSERT_TRUE(run_setup());
  EXPECT_EQ(chosen_path(), data() / "tessavol.db");
  EXPECT_TRUE(fs::exists(data() / "tessavol.db"));
  EXPECT_FALSE(fs::exists(data() / "active_user"));
  EXPECT_EQ(log.of(kAccountsTarget), std::vector<std::string>{});
  EXPECT_EQ(log.of("tessavol_lib::state"), std::vector<std::string>{"INFO|database ready at " + (data() / "tessavol.db").string()});
  EXPECT_EQ(app_.state->app_version, "1.0.3");
  EXPECT_EQ(app_.state->data_dir, data());
  EXPECT_EQ(webview_configured_, 1);
  EXPECT_TRUE(dialogs_.empty());
}

// The token's payload subject acct-42 names the account folder; the shared file is moved there, so
// it no longer exists at its old place, and active_user is written with the id.
TEST_F(SetupTest, SharedFileAloneMovesIntoTheAccountOfItsToken) {
  make_legacy(token_with_payload(R"({"sub":"acct-42"})"));
  testing::LogCapture log;
  ASSERT_TRUE(run_setup());
  const fs::path target = data() / "users/acct-42/tessavol.db";
  EXPECT_EQ(chosen_path(), target);
  EXPECT_EQ(note_title(), "kept");
  EXPECT_FALSE(fs::exists(data() / "tessavol.db"));
  EXPECT_EQ(read_file(data() / "active_user"), "acct-42");
  EXPECT_EQ(log.of(kAccountsTarget), std::vector<std::string>{kAdopted});
}

// The held connection keeps the -wal and -shm files on disk; the move must take all three files,
// and the title that existed only in the log must still be readable from the new place.
TEST_F(SetupTest, SharedFileMovesWithItsLogAndSharedMemoryFiles) {
  make_legacy(token_with_payload(R"({"sub":"acct-42"})"));
  hold_legacy_open_with_log();
  ASSERT_TRUE(run_setup());
  const fs::path target = data() / "users/acct-42/tessavol.db";
  EXPECT_EQ(chosen_path(), target);
  for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_FALSE(fs::exists(data() / ("tessavol.db" + std::string(suffix)))) << suffix;
  EXPECT_EQ(note_title(), "in the log");
}

// An account database that already exists wins: the shared file is left in place and the fresh
// account file has no note, yet active_user is still written and the adoption record is still
// logged.
TEST_F(SetupTest, ExistingAccountFileIsUsedAndNothingMoves) {
  make_legacy(token_with_payload(R"({"sub":"acct-42"})"));
  const fs::path target = data() / "users/acct-42/tessavol.db";
  ASSERT_TRUE(db::open_database(target));
  testing::LogCapture log;
  ASSERT_TRUE(run_setup());
  EXPECT_EQ(chosen_path(), target);
  EXPECT_TRUE(fs::exists(data() / "tessavol.db"));
  EXPECT_EQ(note_title(), "<none>");
  EXPECT_EQ(read_file(data() / "active_user"), "acct-42");
  EXPECT_EQ(log.of(kAccountsTarget), std::vector<std::string>{kAdopted});
}

// Each case gives a token from which no account id can be taken; every one must leave the shared
// file in use and create neither active_user nor the users folder nor any accounts record.
TEST_F(SetupTest, SharedFileWithoutAUsableAccountStaysInPlace) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"no token", std::nullopt},
      {"payload not base64url", "x.!!.y"},
      {"payload without a subject", token_with_payload(R"({"name":"A"})")},
      {"token with a control character", "x.\x01.y"},
  };
  for (const auto& [name, token] : cases) {
    fs::remove_all(data());
    make_legacy(token);
    testing::LogCapture log;
    ASSERT_TRUE(run_setup()) << name;
    EXPECT_EQ(chosen_path(), data() / "tessavol.db") << name;
    EXPECT_EQ(note_title(), "kept") << name;
    EXPECT_FALSE(fs::exists(data() / "active_user")) << name;
    EXPECT_FALSE(fs::exists(data() / "users")) << name;
    EXPECT_EQ(log.of(kAccountsTarget), std::vector<std::string>{}) << name;
  }
}

// A plain file named users makes creating the account folder fail; setup still succeeds on the
// shared file and logs one WARN carrying the operating system's error text.
TEST_F(SetupTest, AdoptionThatCannotCreateTheAccountFolderLeavesTheSharedFile) {
  make_legacy(token_with_payload(R"({"sub":"acct-42"})"));
  write_file(data() / "users", "not a folder");
  testing::LogCapture log;
  ASSERT_TRUE(run_setup());
  EXPECT_EQ(chosen_path(), data() / "tessavol.db");
  EXPECT_EQ(note_title(), "kept");
  EXPECT_FALSE(fs::exists(data() / "active_user"));
  EXPECT_EQ(log.of(kAccountsTarget),
            std::vector<std::string>{"WARN|could not migrate the pre-isolation database: File operation failed: Not a directory"});
}

// The main file can move but its log cannot, so setup has to put the main file back; the test
// checks the account file is gone and the shared file still reads from its log.
TEST_F(SetupTest, AdoptionFailingAfterTheMainFileMovedPutsItBack) {
  make_legacy(token_with_payload(R"({"sub":"acct-42"})"));
  hold_legacy_open_with_log();
  // Snapshot of the log bytes, compared later to show that undoing the move neither changed nor
  // checkpointed the log.
  const std::string wal_before = read_file(data() / "tessavol.db-wal").value();
  // The log file can be neither renamed nor copied onto a folder that holds a file.
  write_file(data() / "users/acct-42/tessavol.db-wal/blocker", "x");
  testing::LogCapture log;
  ASSERT_TRUE(run_setup());

  EXPECT_EQ(chosen_path(), data() / "tessavol.db");
  EXPECT_FALSE(fs::exists(data() / "users/acct-42/tessavol.db"));
  EXPECT_TRUE(read_file(data() / "tessavol.db-wal") == wal_before) << "the log file changed";
  EXPECT_EQ(note_title(), "in the log");
  EXPECT_FALSE(fs::exists(data() / "active_user"));
  const auto records = log.of(kAccountsTarget);
  // Exactly one record; only its fixed prefix is checked, the rest being the error text of the
  // failed file operation.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(records[0].starts_with("WARN|could not migrate the pre-isolation database: File operation failed: "))
      << records[0];
}

// A folder in place of the database file makes opening fail: setup returns a Database error,
// leaves no state, shows the single fatal dialog, logs one ERROR that embeds the error's message,
// and never configures the webview.
TEST_F(SetupTest, UnopenableDatabaseShowsTheFatalDialogAndFails) {
  fs::create_directories(data() / "tessavol.db");  // a folder where the file should be
  testing::LogCapture log;
  const auto result = run_setup();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, ErrorKind::Database);
  EXPECT_EQ(app_.state, nullptr);
  EXPECT_EQ(dialogs_, std::vector<std::string>{
                          "Tessavol could not start|Tessavol could not open its local database, so it cannot start "
                          "safely.\n\nCheck that you have free disk space and permission to write to your home "
                          "directory."});
  EXPECT_EQ(log.of("tessavol_lib"),
            std::vector<std::string>{"ERROR|fatal: could not open the database: " + app_error_message(result.error())});
  EXPECT_EQ(webview_configured_, 0);
}

// Masks with 07777 to keep the permission, setuid, setgid and sticky bits and drop the file-type
// bits; a failed stat is reported as a test failure.
mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Starting from a 0755 data folder and a process umask of 022, setup must still leave every folder
// it owns at 0700 and the account database with its -wal and -shm files at 0600.
TEST_F(SetupTest, DataFolderAndAccountFilesAreOwnerOnly) {
  fs::create_directories(data() / "logs");  // as the log leaves it, with the default mode
  fs::permissions(data(), fs::perms(0755));
  make_legacy(token_with_payload(R"({"sub":"acct-42"})"));
  // The umask is process-wide, so it is restored straight after setup, before any assertion can
  // end the test early.
  const mode_t old_mask = ::umask(022);
  const auto result = run_setup();
  ::umask(old_mask);
  ASSERT_TRUE(result);
  const fs::path target = data() / "users/acct-42/tessavol.db";
  EXPECT_EQ(mode_of(data()), 0700u);
  EXPECT_EQ(mode_of(data() / "users"), 0700u);
  EXPECT_EQ(mode_of(data() / "users/acct-42"), 0700u);
  EXPECT_EQ(mode_of(target), 0600u);
  EXPECT_EQ(mode_of(target.string() + "-wal"), 0600u);
  EXPECT_EQ(mode_of(target.string() + "-shm"), 0600u);
}

struct DictionaryCase {
  std::string name;
  std::optional<std::string> sql;  // none: no file; "garbage": not a database
  bool opened;
  std::string record;
};

// The dictionary file is looked up under resources inside the resources root; each unusable case
// leaves no dictionary and logs one WARN with the file path and SQLite's reason, and the usable
// case logs its row count, two rows giving "2 senses".
TEST_F(SetupTest, OfflineDictionaryIsOpenedOnlyWhenUsable) {
  const fs::path file = dir_ / "resources-root/resources/dictionary_uz.db";
  const std::vector<DictionaryCase> cases = {
      {"missing", std::nullopt, false,
       "WARN|offline dictionary not found at " + file.string() +
           " \u2014 Uzbek glosses will come from the network only"},
      {"without its table", "CREATE TABLE other (x INTEGER)", false,
       "WARN|" + file.string() + " is not a usable dictionary (no such table: dictionary); continuing without it"},
      {"not a database", "garbage", false,
       "WARN|" + file.string() + " is not a usable dictionary (file is not a database); continuing without it"},
      {"usable", "CREATE TABLE dictionary (word TEXT); INSERT INTO dictionary VALUES ('a'), ('b')", true,
       "INFO|offline dictionary ready: 2 senses in " + file.string()},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir_ / "resources-root");
    if (c.sql == "garbage") {
      // A file of plain bytes with no database header, which SQLite refuses to read.
      write_file(file, std::string(4096, 'x'));
    } else if (c.sql) {
      fs::create_directories(file.parent_path());
      auto conn = sqlite::Connection::open(file);
      ASSERT_TRUE(conn && conn->execute_batch(*c.sql));
    }
    testing::LogCapture log;
    ASSERT_TRUE(run_setup()) << c.name;
    EXPECT_EQ(app_.state->dictionary.has_value(), c.opened) << c.name;
    if (c.opened) {
      EXPECT_EQ(app_.state->dictionary->path, file);
    }
    EXPECT_EQ(log.of("tessavol_lib::db::local_dictionary"), std::vector<std::string>{c.record}) << c.name;
  }
}

// The dictionary connection is opened read-only, so an insert fails with SQLite's read-only error
// text even though the table exists.
TEST_F(SetupTest, OfflineDictionaryConnectionIsReadOnly) {
  const fs::path file = dir_ / "resources-root/resources/dictionary_uz.db";
  fs::create_directories(file.parent_path());
  ASSERT_TRUE(sqlite::Connection::open(file)->execute_batch("CREATE TABLE dictionary (word TEXT)"));
  ASSERT_TRUE(run_setup());
  auto conn = app_.state->dictionary->conn.lock();
  const auto written = (*conn)->execute("INSERT INTO dictionary VALUES ('x')");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "attempt to write a readonly database");
}

}  // namespace
}  // namespace tessavol
