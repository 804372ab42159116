#include "db/database.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "db/migrations.hpp"

#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace tessavol::db {
namespace {

using testing::LogCapture;
using testing::TempDir;

struct TagRow {
  std::string id, name, color;
  std::int64_t is_system, created_at;
};

// Rows come back in rowid order, which is insertion order; after a failed query the EXPECT records
// it and an empty list is returned.
std::vector<TagRow> read_tags(sqlite::Connection& conn) {
  auto rows = conn.query("SELECT id, name, color, is_system, created_at FROM tags ORDER BY rowid",
                         [](const sqlite::Row& row) {
                           return TagRow{row.get<std::string>(0), row.get<std::string>(1), row.get<std::string>(2),
                                         row.get<std::int64_t>(3), row.get<std::int64_t>(4)};
                         });
  EXPECT_TRUE(rows.has_value());
  return rows.value_or(std::vector<TagRow>{});
}

TEST(OpenDatabaseTest, NewFileInMissingFolderGetsAllMigrationsInOrderAndTheFourBuiltInTags) {
  TempDir dir;
  LogCapture log;
  auto conn = open_database(dir / "a" / "b" / "tessavol.db");
  ASSERT_TRUE(conn.has_value()) << conn.error().text;

  // user_version holds the number of the last applied script, 13 after a fresh open.
  EXPECT_EQ(conn->query_value<std::int64_t>("PRAGMA user_version"), 13);
  std::vector<std::string> expected;
  for (int i = 1; i <= 13; ++i) expected.push_back("INFO|applied migration " + std::to_string(i));
  EXPECT_EQ(log.of("tessavol_lib::db::migrations"), expected);

  const auto tags = read_tags(*conn);
  ASSERT_EQ(tags.size(), 4u);
  const std::vector<std::array<std::string, 3>> built_in = {{"tag-sys-new", "New", "#4F5BD5"},
                                                            {"tag-sys-difficult", "Difficult", "#E05252"},
                                                            {"tag-sys-important", "Important", "#F5A524"},
                                                            {"tag-sys-learned", "Learned", "#1F9D6B"}};
  for (std::size_t i = 0; i < tags.size(); ++i) {
    EXPECT_EQ(tags[i].id, built_in[i][0]);
    EXPECT_EQ(tags[i].name, built_in[i][1]);
    EXPECT_EQ(tags[i].color, built_in[i][2]);
    EXPECT_EQ(tags[i].is_system, 1);
    // All built-in tags share the first tag's created_at, so the seed step uses one timestamp for
    // every tag.
    EXPECT_EQ(tags[i].created_at, tags[0].created_at);
  }
}

}  // namespace
}  // namespace tessavol::db

namespace tessavol::db {
namespace {

std::vector<std::string> migration_records(const testing::LogCapture& log) {
  return log.of("tessavol_lib::db::migrations");
}

TEST(OpenDatabaseTest, FileAtVersionNineRunsScriptsTenToThirteenOnly) {
  testing::TempDir dir;
  {
    auto conn = sqlite::Connection::open(dir / "tessavol.db");
    ASSERT_TRUE(conn);
    // Applies scripts 1 to 9 directly, giving a file at user_version 9 with no tags seeding.
    ASSERT_TRUE(run_migrations(*conn, migration_scripts().first(9)));
  }
  testing::LogCapture log;
  auto conn = open_database(dir / "tessavol.db");
  ASSERT_TRUE(conn);
  // The open resumes from user_version: only scripts 10 to 13 run.
  EXPECT_EQ(migration_records(log), (std::vector<std::string>{"INFO|applied migration 10", "INFO|applied migration 11",
                                                              "INFO|applied migration 12", "INFO|applied migration 13"}));
  EXPECT_EQ(conn->query_value<std::int64_t>("PRAGMA user_version"), 13);
}

TEST(OpenDatabaseTest, CurrentFileRunsNoScriptAndKeepsTheTags) {
  testing::TempDir dir;
  {
    auto conn = open_database(dir / "tessavol.db");
    ASSERT_TRUE(conn);
    // Recolours one built-in tag and deletes another, to show what the next open's seed step
    // restores and what it leaves alone.
    ASSERT_TRUE(conn->execute("UPDATE tags SET color = '#000000' WHERE id = 'tag-sys-new'"));
    ASSERT_TRUE(conn->execute("DELETE FROM tags WHERE id = 'tag-sys-learned'"));
  }
  testing::LogCapture log;
  auto conn = open_database(dir / "tessavol.db");
  ASSERT_TRUE(conn);
  // No script runs on a current file, but the tags are still seeded.
  EXPECT_EQ(migration_records(log), std::vector<std::string>{});
  const auto tags = read_tags(*conn);
  ASSERT_EQ(tags.size(), 4u);
  EXPECT_EQ(tags[0].color, "#000000");  // the learner's colour stays
  // The deleted tag is inserted again with its default colour and gets a new rowid, so it sorts
  // last.
  EXPECT_EQ(tags[3].id, "tag-sys-learned");
  EXPECT_EQ(tags[3].color, "#1F9D6B");
}

TEST(OpenDatabaseTest, FileAboveTheLatestVersionOpensUnchanged) {
  testing::TempDir dir;
  {
    auto conn = open_database(dir / "tessavol.db");
    ASSERT_TRUE(conn);
    // A version above 13 runs no scripts and leaves the schema and version as they are.
    ASSERT_TRUE(conn->execute_batch("PRAGMA user_version = 20; CREATE TABLE later (x INTEGER) STRICT"));
  }
  testing::LogCapture log;
  auto conn = open_database(dir / "tessavol.db");
  ASSERT_TRUE(conn);
  EXPECT_EQ(migration_records(log), std::vector<std::string>{});
  EXPECT_EQ(conn->query_value<std::int64_t>("PRAGMA user_version"), 20);
  EXPECT_EQ(conn->query_value<std::int64_t>("SELECT COUNT(*) FROM later"), 0);
}

TEST(OpenDatabaseTest, ConnectionRunsWithTheConfiguredPragmas) {
  testing::TempDir dir;
  auto conn = open_database(dir / "tessavol.db");
  ASSERT_TRUE(conn);
  EXPECT_EQ(conn->query_value<std::string>("PRAGMA journal_mode"), "wal");
  // Value 1 of synchronous is NORMAL and value 2 of temp_store is MEMORY; a negative cache_size is
  // a size in KiB, and busy_timeout is in milliseconds.
  EXPECT_EQ(conn->query_value<std::int64_t>("PRAGMA synchronous"), 1);
  EXPECT_EQ(conn->query_value<std::int64_t>("PRAGMA foreign_keys"), 1);
  EXPECT_EQ(conn->query_value<std::int64_t>("PRAGMA temp_store"), 2);
  EXPECT_EQ(conn->query_value<std::int64_t>("PRAGMA cache_size"), -16000);
  EXPECT_EQ(conn->query_value<std::int64_t>("PRAGMA busy_timeout"), 5000);
}

TEST(RunMigrationsTest, FailingScriptLeavesThePreviousVersionAndStops) {
  testing::TempDir dir;
  auto conn = sqlite::Connection::open(dir / "tessavol.db");
  ASSERT_TRUE(conn);
  const std::array<std::string_view, 4> scripts = {
      migration_scripts()[0], migration_scripts()[1],
      "CREATE TABLE half (x INTEGER) STRICT; INSERT INTO missing VALUES (1);", "CREATE TABLE never (x INTEGER) STRICT;"};
  testing::LogCapture log;
  const auto result = run_migrations(*conn, scripts);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), (AppError{ErrorKind::Database, "no such table: missing"}));
  // Each script runs as its own unit, so the failed third leaves user_version at 2.
  EXPECT_EQ(conn->query_value<std::int64_t>("PRAGMA user_version"), 2);
  // 'half' was rolled back with its failing script and 'never' was not reached.
  EXPECT_EQ(conn->query_value<std::int64_t>("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('half', 'never')"), 0);
  EXPECT_EQ(migration_records(log),
            (std::vector<std::string>{"INFO|applied migration 1", "INFO|applied migration 2"}));
  // The failure is also logged once under the error target.
  EXPECT_EQ(log.of("tessavol_lib::error"), std::vector<std::string>{"ERROR|sqlite: no such table: missing"});

  // The next open tries again from version 2.
  conn = sqlite::Connection();
  // Reopening with the real scripts resumes from version 2 and reaches 13.
  auto reopened = open_database(dir / "tessavol.db");
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->query_value<std::int64_t>("PRAGMA user_version"), 13);
}

TEST(SeedSystemTagsTest, NameTakenByALearnerTagSkipsThatTagWithAWarning) {
  testing::TempDir dir;
  {
    auto conn = open_database(dir / "tessavol.db");
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute_batch(
        "DELETE FROM tags WHERE id IN ('tag-sys-difficult', 'tag-sys-learned');"
        "INSERT INTO tags (id, name, color, created_at) VALUES ('mine', 'difficult', '#111111', 5);"));
  }
  testing::LogCapture log;
  auto conn = open_database(dir / "tessavol.db");
  ASSERT_TRUE(conn) << conn.error().text;
  std::vector<std::string> ids;
  for (const auto& tag : read_tags(*conn)) ids.push_back(tag.id);
  // The surviving built-in tags keep their rowids, the learner tag follows them, and the restored
  // tag is added last.
  EXPECT_EQ(ids, (std::vector<std::string>{"tag-sys-new", "tag-sys-important", "mine", "tag-sys-learned"}));
  EXPECT_EQ(log.of("tessavol_lib::state"),
            std::vector<std::string>{"WARN|system tag tag-sys-difficult not restored: its name is used by tag mine"});
  // A skipped tag is a warning, not an error, and the open still succeeds.
  EXPECT_EQ(log.of("tessavol_lib::error"), std::vector<std::string>{});
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // Keeps the permission bits, including the setuid, setgid and sticky bits, and drops the
  // file-type bits.
  return info.st_mode & 07777;
}

TEST(OpenDatabaseTest, NewFoldersAndDatabaseFilesAreOwnerOnly) {
  testing::TempDir dir;
  // Under umask 022 new folders would be 0755 and new files 0644, so the 0700 and 0600 results
  // show that modes are set explicitly; the old mask is restored at once.
  const mode_t old_mask = ::umask(022);
  const auto path = dir / "data" / "users" / "u1" / "tessavol.db";
  auto conn = open_database(path);
  ::umask(old_mask);
  ASSERT_TRUE(conn);
  EXPECT_EQ(mode_of(dir / "data"), 0700u);
  EXPECT_EQ(mode_of(dir / "data" / "users"), 0700u);
  EXPECT_EQ(mode_of(dir / "data" / "users" / "u1"), 0700u);
  EXPECT_EQ(mode_of(path), 0600u);
  // The -wal and -shm files made by WAL mode are narrowed as well.
  EXPECT_EQ(mode_of(path.string() + "-wal"), 0600u);
  EXPECT_EQ(mode_of(path.string() + "-shm"), 0600u);
  EXPECT_EQ(mode_of(dir.path()), 0700u);  // an existing folder is left as it is (mkdtemp made it 0700)
}

TEST(OpenDatabaseTest, ExistingDatabaseFileReadableByOthersIsNarrowed) {
  testing::TempDir dir;
  const auto path = dir / "tessavol.db";
  ASSERT_TRUE(sqlite::Connection::open(path));
  ::chmod(path.c_str(), 0644);
  ASSERT_TRUE(open_database(path));
  EXPECT_EQ(mode_of(path), 0600u);
}

TEST(OpenDatabaseTest, PathBeginningWithFileIsAPlainPath) {
  testing::TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  // A name starting with "file:" is not taken as an SQLite URI; it becomes a file of that name in
  // the working folder.
  auto conn = open_database("file:notes?mode=memory");
  // The working folder is restored before the ASSERT, whose early return would otherwise leave it
  // in the temp folder.
  std::filesystem::current_path(previous);
  ASSERT_TRUE(conn) << conn.error().text;
  auto on_disk = sqlite::Connection::open(dir / "file:notes?mode=memory");
  ASSERT_TRUE(on_disk);
  // Opening that name on disk finds a fully migrated file, so the database lives there rather than
  // in memory.
  EXPECT_EQ(on_disk->query_value<std::int64_t>("PRAGMA user_version"), 13);
}

TEST(OpenDatabaseTest, UnopenablePathIsADatabaseErrorAndMissingFolderRightsAnIoError) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir / "folder.db");
  const auto folder = open_database(dir / "folder.db");
  ASSERT_FALSE(folder);
  // A folder at the path fails in SQLite itself and comes back as a Database error.
  EXPECT_EQ(folder.error(), (AppError{ErrorKind::Database, "unable to open database file"}));

  std::ofstream(dir / "plain-file") << "x";
  // A parent that is a plain file makes folder creation fail, which comes back as an Io error.
  const auto below_file = open_database(dir / "plain-file" / "tessavol.db");
  ASSERT_FALSE(below_file);
  EXPECT_EQ(below_file.error().kind, ErrorKind::Io);
}

class SwitchDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto conn = open_database(dir_ / "first.db");
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute("INSERT INTO notes (id, created_at, updated_at) VALUES ('first', 1, 1)"));
    // AppState is built from the open connection, its path, the data folder and a version string;
    // first.db holds a single note, 'first'.
    state_ = std::make_unique<AppState>(std::move(*conn), dir_ / "first.db", dir_.path(), "1.0.3");
  }
  std::string note_id() {
    auto db = state_->db.lock();
    return (*db)->query_value<std::string>("SELECT id FROM notes").value_or("<none>");
  }
  std::filesystem::path current_path() { return **state_->db_path.lock(); }

  testing::TempDir dir_;
  std::unique_ptr<AppState> state_;
};

TEST_F(SwitchDatabaseTest, SwapsTheConnectionAndThePathAndLogs) {
  {
    // The block closes this connection before the switch opens the same file again.
    auto second = open_database(dir_ / "second.db");
    ASSERT_TRUE(second->execute("INSERT INTO notes (id, created_at, updated_at) VALUES ('second', 1, 1)"));
  }
  testing::LogCapture log;
  ASSERT_TRUE(switch_database(*state_, dir_ / "second.db"));
  EXPECT_EQ(note_id(), "second");
  EXPECT_EQ(current_path(), dir_ / "second.db");
  EXPECT_EQ(log.of("tessavol_lib::state"),
            std::vector<std::string>{"INFO|database switched to " + (dir_ / "second.db").string()});

  // A file that does not exist yet is created and migrated, and it holds no notes.
  ASSERT_TRUE(switch_database(*state_, dir_ / "third.db"));
  EXPECT_EQ(note_id(), "<none>");
  EXPECT_EQ(current_path(), dir_ / "third.db");
}

TEST_F(SwitchDatabaseTest, FileThatCannotBeOpenedLeavesTheCurrentOneInUse) {
  std::filesystem::create_directories(dir_ / "folder.db");
  const auto switched = switch_database(*state_, dir_ / "folder.db");
  ASSERT_FALSE(switched);
  EXPECT_EQ(switched.error().kind, ErrorKind::Database);
  // After the failed switch the old connection and path are still in place.
  EXPECT_EQ(note_id(), "first");
  EXPECT_EQ(current_path(), dir_ / "first.db");
}

}  // namespace
}  // namespace tessavol::db
