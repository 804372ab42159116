/*
 * Tests the backup commands through TestApp calls. backup_export writes the notebook as a JSON
 * document, backup_inspect reports that file's counts, backup_import restores it in merge or
 * replace mode, and backup_database_copy writes a raw SQLite copy. Most tests seed the database
 * with kRichNotebook and export to a file under the app's data folder. They then read the file
 * back with read_file and parse, or import it into the same or a fresh TestApp. DatabaseCopyTest
 * adds a dictionary cache row on top of the same notebook. FileSizeLimit lowers the process file
 * size limit around one call so that writing the copy fails part way.
 */
#include "records/backup.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <regex>

#include "support/file_contents.hpp"
#include "support/json_text.hpp"
#include "support/test_app.hpp"

namespace tessavol::testing {
namespace {

// A notebook with something of every kind a backup carries, at distinct times so that every
// list has one order. The built-in tags get a fixed creation time so that two databases agree.
constexpr std::string_view kRichNotebook = R"sql(
UPDATE tags SET created_at = 1 WHERE is_system = 1;
INSERT INTO notes (id, title, content_html, content_text, word_count, char_count, is_favorite, is_listening,
                   audio_path, created_at, updated_at) VALUES
  ('note-1', 'Travel diary', '<p>I travel by train.</p>', 'I travel by train.', 4, 18, 1, 0, NULL, 1000, 1100),
  ('note-2', 'Oʻzbekcha matn', '<p>Salom dunyo</p>', 'Salom dunyo', 2, 11, 0, 1, '/media/a.mp3', 2000, 2100);
INSERT INTO tags (id, name, color, is_system, created_at) VALUES
  ('tag-travel', 'Travel', '#1F9D6B', 0, 500), ('tag-verbs', 'Verbs', '#E05252', 0, 600);
INSERT INTO vocabulary (id, word, normalized_word, translation, definition, part_of_speech, example, pronunciation,
  audio_url, uk_pronunciation, us_pronunciation, uk_audio_url, us_audio_url, context_sentence, personal_note,
  verb_forms, source_note_id, status, is_favorite, review_ease, review_interval_days, review_repetitions, due_at,
  last_reviewed_at, recognition_evidence, recall_evidence, production_evidence, review_lapses, created_at,
  updated_at, senses) VALUES
  ('word-1', 'travel', 'travel', 'sayohat qilmoq', 'to go on a trip', 'verb', 'We travel a lot.', '/ˈtræv.əl/',
   'https://a/t.mp3', '/ˈtræv.əl/', '/ˈtræv.əl/', 'https://a/uk.mp3', 'https://a/us.mp3', 'I travel by train.',
   'my note', '{"base":"travel","past":"travelled","pastParticiple":"travelled"}', 'note-1', 'learning', 1, 2.35,
   3, 2, 5000, 4000, 40, 50, 60, 1, 3000, 3500,
   '[{"partOfSpeech":"verb","definition":"to go on a trip","translation":"sayohat qilmoq","example":null,"synonyms":["journey"],"antonyms":["stay"],"cefr":"A2"}]'),
  ('word-2', 'Train', 'train', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
   'new', 0, 3.0, 0, 0, NULL, NULL, 0, 0, 0, 0, 3100, 3100, NULL);
INSERT INTO vocabulary_tags (vocabulary_id, tag_id) VALUES
  ('word-1', 'tag-travel'), ('word-1', 'tag-verbs'), ('word-2', 'tag-sys-new'), ('word-2', 'tag-travel');
INSERT INTO vocabulary_folders (id, name, created_at, updated_at) VALUES ('folder-1', 'Trips', 700, 800);
INSERT INTO vocabulary_groups (id, name, folder_id, created_at, updated_at) VALUES
  ('group-1', 'Transport', 'folder-1', 900, 950), ('group-2', 'Loose words', NULL, 910, 910);
INSERT INTO vocabulary_group_memberships (group_id, vocabulary_id, created_at) VALUES
  ('group-1', 'word-1', 4100), ('group-1', 'word-2', 4200), ('group-2', 'word-2', 4300);
INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days, attempt_id, mode, exercise_type,
  evaluation, evidence_weight, hint_used, guided, answer, feedback, prompt_version, model, result_json) VALUES
  ('word-1', 6000, 'learned', 3, 'attempt-1', 'practice', 'fillBlank', 'minorIssue', -20, 1, 0, 'travell',
   'Check the spelling.', 'v2', 'gemini', '{"evaluation":"minorIssue"}'),
  ('word-2', 7000, 'again', 0, NULL, 'scheduled', NULL, NULL, 0, 0, 1, NULL, NULL, NULL, NULL, NULL);
INSERT INTO settings (key, value, updated_at) VALUES
  ('theme', 'dark', 1), ('learner_name', 'Aziz', 1), ('active_vocabulary_group_id', 'group-1', 1),
  ('remember_vocabulary_group', 'true', 1), ('gemini_api_key', 'secret-key', 1), ('auth_token', 'session', 1);
)sql";

// Sets every "exportedAt" number to 0 so that two exports taken at different moments compare equal
// as text. The pattern expects exactly one space after the colon, which the two-space pretty print
// produces.
std::string without_export_time(std::string text) {
  return std::regex_replace(text, std::regex("\"exportedAt\": [0-9]+"), "\"exportedAt\": 0");
}

class BackupCommandTest : public ::testing::Test {
 protected:
  // Builds a path in the fixture app's data folder only; tests that use a second TestApp build
  // their paths from that app's own data_dir.
  std::string path(const std::string& name) const { return (app_.data_dir() / name).string(); }

  // Records a non-fatal failure that names the command, its arguments and the reply, then returns
  // a null Json, so later expectations fail instead of reading a value that was never sent.
  Json call_ok(TestApp& app, const std::string& name, Json args) {
    const Reply reply = app.call(name, args);
    EXPECT_TRUE(reply.ok()) << name << " " << args.dump() << ": " << reply;
    return reply.ok() ? reply.value : Json();
  }
  Json export_to(TestApp& app, const std::string& file) {
    return call_ok(app, "backup_export", {{"path", file}});
  }
  Json import_from(TestApp& app, const std::string& file, const std::string& mode) {
    return call_ok(app, "backup_import", {{"path", file}, {"mode", mode}});
  }

  TestApp app_;
};

// The export path is padded with spaces to show that it is trimmed: the reply and the file use the
// trimmed path. The 6 tags are the 4 built-in ones plus the notebook's 2 own tags, and "bytes"
// must equal the size of the file on disk.
TEST_F(BackupCommandTest, ReplaceIntoAFreshDatabaseGivesBackTheSameDocument) {
  app_.exec(std::string(kRichNotebook));
  const std::string first = path("first.json");
  const Json written = export_to(app_, "  " + first + " ");
  EXPECT_EQ(written, (Json{{"path", first},
                           {"notes", 2},
                           {"vocabulary", 2},
                           {"tags", 6},
                           {"bytes", read_file(first).size()}}));

  // The fresh database gets the same fixed creation time for built-in tags, so its later export
  // can match the first byte for byte. It also gets its own key and session, so the test can show
  // that replace keeps those two settings.
  TestApp fresh;
  fresh.exec(
      "UPDATE tags SET created_at = 1 WHERE is_system = 1;"
      "INSERT INTO settings (key, value, updated_at) VALUES ('gemini_api_key', 'own-key', 1), "
      "('auth_token', 'own-session', 1);");
  // Only the 2 user tags count as imported; built-in tags already exist in the fresh database. The
  // empty warnings list shows a clean import into an empty notebook.
  const Json summary = import_from(fresh, first, "replace");
  EXPECT_EQ(summary, (Json{{"mode", "replace"},
                           {"notesImported", 2},
                           {"notesSkipped", 0},
                           {"vocabularyImported", 2},
                           {"vocabularySkipped", 0},
                           {"tagsImported", 2},
                           {"foldersImported", 1},
                           {"groupsImported", 2},
                           {"groupMembershipsImported", 3},
                           {"reviewEntriesImported", 2},
                           {"settingsRestored", true},
                           {"warnings", Json::array()}}));
  EXPECT_EQ(fresh.text("SELECT value FROM settings WHERE key = 'gemini_api_key'"), "own-key");
  EXPECT_EQ(fresh.text("SELECT value FROM settings WHERE key = 'auth_token'"), "own-session");

  const std::string second = (fresh.data_dir() / "second.json").string();
  export_to(fresh, second);
  // Export, replace into an empty notebook and export again must give the same document once the
  // export time is blanked, so nothing is lost or reordered in the round trip.
  EXPECT_EQ(without_export_time(read_file(second)), without_export_time(read_file(first)));
  const Json document = parse(read_file(first));
  EXPECT_EQ(document.dump(2), read_file(first));  // two-space pretty print, no line break at the end
  // The backup keeps ordinary settings, including the active group id, and leaves out the AI key
  // and the session token that the notebook holds.
  EXPECT_EQ(document["settings"], (Json{{"active_vocabulary_group_id", "group-1"},
                                        {"learner_name", "Aziz"},
                                        {"remember_vocabulary_group", "true"},
                                        {"theme", "dark"}}));
  EXPECT_EQ(document["vocabulary"][0]["id"], "word-2");  // newest first
  // word-1's source_note_id 'note-1' is resolved to that note's title. word-1 sits second because
  // it was created at 3000, before word-2 at 3100.
  EXPECT_EQ(document["vocabulary"][1]["sourceNoteTitle"], "Travel diary");
  // The stored result JSON stays a string in the backup and is not parsed into an object.
  EXPECT_EQ(document["reviewHistory"][0]["resultJson"], "{\"evaluation\":\"minorIssue\"}");
}

// After the export, the notebook gains a note and a lookup and loses word-2. Replace then drops
// the note, brings word-2 back, keeps the 4 built-in tags and leaves lookup_history alone, because
// lookups are not part of a backup.
TEST_F(BackupCommandTest, ReplaceRemovesTheOldContentButKeepsSystemTagsAndOtherData) {
  app_.exec(std::string(kRichNotebook));
  const std::string file = path("backup.json");
  export_to(app_, file);
  app_.exec(
      "INSERT INTO notes (id, title, content_html, content_text, created_at, updated_at) "
      "VALUES ('note-old', 'Old', '', '', 1, 1);"
      "INSERT INTO lookup_history (word, looked_up_at) VALUES ('old', 1);"
      "DELETE FROM vocabulary WHERE id = 'word-2';");
  const Json summary = import_from(app_, file, "replace");
  EXPECT_EQ(summary["tagsImported"], 2);
  EXPECT_EQ(app_.scalar("SELECT COUNT(*) FROM notes WHERE id = 'note-old'"), 0);
  EXPECT_EQ(app_.scalar("SELECT COUNT(*) FROM vocabulary"), 2);
  EXPECT_EQ(app_.scalar("SELECT COUNT(*) FROM tags WHERE is_system = 1"), 4);
  EXPECT_EQ(app_.scalar("SELECT COUNT(*) FROM lookup_history"), 1);
  // The backup holds no key, so replace leaves the notebook's own key value as it was.
  EXPECT_EQ(app_.text("SELECT value FROM settings WHERE key = 'gemini_api_key'"), "secret-key");
}

// Merging a notebook's own export into it matches notes and words by id, so all of them are
// skipped. Review entries are matched by attempt id: 'attempt-1' is found and skipped with a
// warning. The entry without an attempt id has nothing to match and is added again, so 2 rows
// become 3.
TEST_F(BackupCommandTest, MergingTheSameFileTwiceAddsNothingTheSecondTime) {
  app_.exec(std::string(kRichNotebook));
  const std::string file = path("backup.json");
  export_to(app_, file);
  const Json summary = import_from(app_, file, "merge");
  EXPECT_EQ(summary["notesSkipped"], 2);
  EXPECT_EQ(summary["vocabularySkipped"], 2);
  EXPECT_EQ(summary["notesImported"], 0);
  EXPECT_EQ(summary["vocabularyImported"], 0);
  EXPECT_EQ(summary["groupMembershipsImported"], 0);
  EXPECT_EQ(summary["reviewEntriesImported"], 1);  // the review without an attempt id, again
  EXPECT_EQ(summary["warnings"], Json::array({"Skipped a duplicate review attempt."}));
  EXPECT_EQ(app_.scalar("SELECT COUNT(*) FROM review_history"), 3);
}

// The key, the session and one unrecognised setting are stored. Only the unrecognised setting
// reaches the file. The export path's missing folders sub/folder must be created by the export
// itself.
TEST_F(BackupCommandTest, ExportLeavesOutTheKeyAndTheSessionAndAnswersAnEmptyNotebook) {
  app_.exec(
      "INSERT INTO settings (key, value, updated_at) VALUES ('gemini_api_key', 'k', 1), "
      "('auth_token', 't', 1), "
      "('retired_setting', 'kept', 1);");
  const std::string file = path("sub/folder/empty.json");
  const Json written = export_to(app_, file);
  EXPECT_EQ(written["notes"], 0);
  EXPECT_EQ(written["vocabulary"], 0);
  // An empty notebook still has its 4 built-in tags, and they are counted.
  EXPECT_EQ(written["tags"], 4);
  const Json document = parse(read_file(file));
  EXPECT_EQ(document["settings"], (Json{{"retired_setting", "kept"}}));
  EXPECT_EQ(document["appVersion"], app_.state().app_version);
  // Searches the whole file for the quoted key value, so the key must appear in no field at all,
  // not only under settings.
  EXPECT_EQ(read_file(file).find("\"k\""), std::string::npos);
}

// A file already sits at the target. A refused export must leave that file exactly as it was.
TEST_F(BackupCommandTest, ExportRefusesANotebookTooLargeForOneFileAndWritesNothing) {
  const std::string file = path("backup.json");
  write_file(file, "earlier backup");
  const Reply too_many = [&] {
    // One word with 200001 review entries is the first oversized notebook.
    app_.exec(
        "INSERT INTO vocabulary (id, word, normalized_word, created_at, updated_at) VALUES ('w', "
        "'w', 'w', 1, 1);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200001) "
        "INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days) "
        "SELECT 'w', i, 'again', 0 FROM n;");
    return app_.call("backup_export", {{"path", file}});
  }();
  EXPECT_EQ(too_many.code(), "VALIDATION") << too_many;
  EXPECT_EQ(too_many.message(), "That notebook is too large to back up in one file.");
  EXPECT_EQ(read_file(file), "earlier backup");

  // With the reviews gone, a single note makes the second case: hex() of 33554432 zero bytes is
  // 67108864 characters of text. Both cases get the same message.
  app_.exec(
      "DELETE FROM review_history;"
      "INSERT INTO notes (id, title, content_html, content_text, created_at, updated_at) "
      "VALUES ('big', 'Big', hex(zeroblob(33554432)), '', 1, 1);");
  const Reply too_big = app_.call("backup_export", {{"path", file}});
  EXPECT_EQ(too_big.message(), "That notebook is too large to back up in one file.") << too_big;
  EXPECT_EQ(read_file(file), "earlier backup");
  // Besides keeping the old contents, the export must leave no temporary file in the folder; the
  // loop checks that no name contains the temporary-name fragment.
  EXPECT_EQ(names_in(app_.data_dir()).count("backup.json"), 1u);
  for (const auto& name : names_in(app_.data_dir()))
    EXPECT_EQ(name.find("tmp-tessavol"), std::string::npos);
}

// A path that trims to nothing, and a path naming an existing folder, get their own messages. A
// call with no path argument at all is refused before the command runs.
TEST_F(BackupCommandTest, ExportRefusesBlankPathsAndFolders) {
  EXPECT_EQ(app_.call("backup_export", {{"path", "  "}}).message(),
            "Choose where to save the file.");
  EXPECT_EQ(app_.call("backup_export", {{"path", app_.data_dir().string()}}).message(),
            "That is a folder. Choose a file name as well.");
  EXPECT_TRUE(app_.call("backup_export", Json::object()).is_refusal());
}

// Inspect must report the same notes, vocabulary, tags and byte counts that the export reply gave
// for the same file.
TEST_F(BackupCommandTest, InspectAnswersTheCountsOfTheFileTheExportWrote) {
  app_.exec(std::string(kRichNotebook));
  const std::string file = path("backup.json");
  const Json written = export_to(app_, file);
  const Json inspected = call_ok(app_, "backup_inspect", {{"path", file}});
  ASSERT_TRUE(inspected.is_object());
  EXPECT_EQ(inspected["path"], file);
  EXPECT_EQ(inspected["appVersion"], app_.state().app_version);
  EXPECT_EQ(inspected["notes"], written["notes"]);
  EXPECT_EQ(inspected["vocabulary"], written["vocabulary"]);
  EXPECT_EQ(inspected["tags"], written["tags"]);
  EXPECT_EQ(inspected["groups"], 2);
  EXPECT_EQ(inspected["groupMemberships"], 3);
  EXPECT_EQ(inspected["reviewEntries"], 2);
  EXPECT_EQ(inspected["hasSettings"], true);
  EXPECT_EQ(inspected["bytes"], written["bytes"]);
  // Walks the reply in the object's own order, so this pins the order in which inspect lists its
  // fields.
  std::vector<std::string> keys;
  for (const auto& [key, value] : inspected.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "appVersion", "exportedAt", "notes",
                                            "vocabulary", "tags", "groups", "groupMemberships",
                                            "reviewEntries", "hasSettings", "bytes"}));
}

TEST_F(BackupCommandTest, InspectAndImportRefuseTheSameFiles) {
  // A file with only the header fields is valid. It inspects as all zeros, and hasSettings is
  // false because there is no settings object.
  const std::string empty =
      R"({"format": "tessavol.backup", "version": 4, "appVersion": "1.0", "exportedAt": 7})";
  write_file(path("empty.json"), empty);
  EXPECT_EQ(call_ok(app_, "backup_inspect", {{"path", path("empty.json")}}),
            (Json{{"path", path("empty.json")},
                  {"appVersion", "1.0"},
                  {"exportedAt", 7},
                  {"notes", 0},
                  {"vocabulary", 0},
                  {"tags", 0},
                  {"groups", 0},
                  {"groupMemberships", 0},
                  {"reviewEntries", 0},
                  {"hasSettings", false},
                  {"bytes", empty.size()}}));

  write_file(path("newer.json"),
             R"({"format": "tessavol.backup", "version": 5, "appVersion": "9", "exportedAt": 7})");
  write_file(path("other.json"),
             R"({"format": "other", "version": 1, "appVersion": "9", "exportedAt": 7})");
  write_file(path("broken.json"), "{");
  // Each bad file goes through both inspect and a replace import, and both must refuse with the
  // same code and message. A newer format version, a different format name and unparsable text are
  // INVALID_BACKUP; a file that does not exist is IO.
  const struct {
    std::string file;
    std::string code;
    std::string message;
  } cases[] = {
      {"newer.json", "INVALID_BACKUP",
       "Backup file is not valid: That backup was made by a newer version of Tessavol (format 5). "
       "Please update "
       "first."},
      {"other.json", "INVALID_BACKUP",
       "Backup file is not valid: That file is not a Tessavol backup."},
      {"broken.json", "INVALID_BACKUP",
       "Backup file is not valid: That file could not be read as a Tessavol backup. It may be from "
       "another program, "
       "or damaged."},
      {"missing.json", "IO", "File operation failed: that file no longer exists"},
  };
  // This note was added after no backup was made. It must survive every refused replace import,
  // which shows that a failed import deletes nothing.
  app_.exec("INSERT INTO notes (id, title, created_at, updated_at) VALUES ('kept', 'Kept', 1, 1);");
  for (const auto& c : cases) {
    for (const auto& reply :
         {app_.call("backup_inspect", {{"path", path(c.file)}}),
          app_.call("backup_import", {{"path", path(c.file)}, {"mode", "replace"}})}) {
      EXPECT_EQ(reply.code(), c.code) << c.file << ": " << reply;
      EXPECT_EQ(reply.message(), c.message) << c.file;
    }
  }
  EXPECT_EQ(app_.scalar("SELECT COUNT(*) FROM notes"), 1);
}

// Mode names are case-sensitive. "Replace" is refused while the arguments are read, and the
// refusal text lists the accepted variants.
TEST_F(BackupCommandTest, ImportRefusesAModeOtherThanMergeOrReplace) {
  const Reply reply = app_.call("backup_import", {{"path", path("x.json")}, {"mode", "Replace"}});
  ASSERT_TRUE(reply.is_refusal()) << reply;
  EXPECT_NE(reply.refusal.find("unknown variant `Replace`, expected one of `merge`, `replace`"),
            std::string::npos)
      << reply.refusal;
}

// ---- raw database copy -------------------------------------------------------------------

class DatabaseCopyTest : public BackupCommandTest {
 protected:
  // Adds a dictionary cache row, so the copy can be shown to carry tables that the JSON backup
  // does not.
  void SetUp() override {
    app_.exec(std::string(kRichNotebook));
    app_.exec(
        "INSERT INTO dictionary_cache (word, provider, payload, fetched_at) VALUES ('travel', "
        "'freeDictionary', "
        "'{}', 1);");
  }
};

// Opens the copy through a separate connection. On failure it records the error and returns -1,
// which can never match an expected count.
std::int64_t count_in(const std::string& file, const std::string& sql) {
  auto conn = sqlite::Connection::open(file);
  EXPECT_TRUE(conn);
  if (!conn) return -1;
  auto value = conn->query_value<std::int64_t>(sql);
  EXPECT_TRUE(value) << sql;
  return value.value_or(-1);
}

// The path is padded and must be trimmed. The folders copies/today do not exist yet and must be
// created by the copy.
TEST_F(DatabaseCopyTest, CopiesEveryTableButTheAiKeyAndTheSessionIntoANewFolder) {
  const std::string file = path("copies/today/notebook.db");
  const Json summary = call_ok(app_, "backup_database_copy", {{"path", " " + file + " "}});
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(
      summary,
      (Json{
          {"path", file}, {"notes", 0}, {"vocabulary", 0}, {"tags", 0}, {"bytes", info.st_size}}));
  // The copy is written readable and writable by the owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(count_in(file, "SELECT COUNT(*) FROM settings WHERE key = 'gemini_api_key'"), 0);
  EXPECT_EQ(count_in(file, "SELECT COUNT(*) FROM settings WHERE key = 'auth_token'"), 0);
  EXPECT_EQ(count_in(file, "SELECT COUNT(*) FROM dictionary_cache"), 1);
  EXPECT_EQ(count_in(file, "SELECT COUNT(*) FROM vocabulary"), 2);
  // The new folder must hold only the finished copy, with no temporary or journal files beside it.
  EXPECT_EQ(names_in(app_.data_dir() / "copies/today"), std::set<std::string>{"notebook.db"});
  EXPECT_EQ(app_.text("SELECT value FROM settings WHERE key = 'gemini_api_key'"), "secret-key");
}

// The target is an unrelated SQLite file with its own table. The copy must replace that file whole
// rather than write its tables into it.
TEST_F(DatabaseCopyTest, ReplacesAnExistingDatabaseFileWhole) {
  const std::string file = path("other.db");
  {
    auto other = sqlite::Connection::open(file);
    ASSERT_TRUE(other);
    ASSERT_TRUE(
        other->execute_batch("CREATE TABLE stranger (x); INSERT INTO stranger VALUES (1);"));
  }
  call_ok(app_, "backup_database_copy", {{"path", file}});
  EXPECT_EQ(count_in(file, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'stranger'"), 0);
  EXPECT_EQ(count_in(file, "SELECT COUNT(*) FROM notes"), 2);
}

// Each target is the live database, one of its -wal and -shm companions, a symbolic link to it, or
// a path with a "./" part. Each must be recognised as the open database and refused.
TEST_F(DatabaseCopyTest, RefusesTheOpenDatabaseAndItsCompanionsAlsoThroughALink) {
  const std::string database = app_.db_path().string();
  std::filesystem::create_symlink(database, path("link.db"));
  for (const std::string& target :
       {database, database + "-wal", database + "-shm", path("link.db"), path("./tessavol.db")}) {
    const Reply reply = app_.call("backup_database_copy", {{"path", target}});
    EXPECT_EQ(reply.code(), "VALIDATION") << target << ": " << reply;
    EXPECT_EQ(reply.message(),
              "That is the open notebook's own database file. Choose another name for the copy.");
  }
  EXPECT_EQ(app_.scalar("SELECT COUNT(*) FROM vocabulary"), 2);
  EXPECT_EQ(app_.text("SELECT value FROM settings WHERE key = 'gemini_api_key'"), "secret-key");
  // The refused link stays a link and is not replaced by a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.db")));
}

// Stands in for a disk that fills up while the copy is written.
class FileSizeLimit {
 public:
  // Ignores SIGXFSZ, so that going over the limit makes the write fail with an error instead of
  // ending the test process. Only the soft limit is lowered; the saved limit is kept for the
  // destructor.
  explicit FileSizeLimit(rlim_t bytes) {
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limited = previous_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Puts back the saved limit first and then the saved signal handler.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit previous_{};
  void (*previous_handler_)(int) = nullptr;
};

// 200000 random bytes stored as hex are 400000 characters, far beyond the 64 KiB limit, so the
// copy must fail part way.
TEST_F(DatabaseCopyTest, AFailedCopyLeavesTheTargetAsItWasAndNoTemporaryFile) {
  app_.exec(
      "INSERT INTO notes (id, title, content_html, content_text, created_at, updated_at) "
      "VALUES ('big', 'Big', hex(randomblob(200000)), '', 1, 1);");
  const std::string file = path("copies/notebook.db");
  std::filesystem::create_directories(path("copies"));
  write_file(file, "the copy made last week");
  // Declared outside the inner block so that the reply outlives the limit. The block ends before
  // any file is read, so the checks run without the limit.
  Reply reply{Reply::Kind::Value, nullptr, {}};
  {
    const FileSizeLimit limit(64 * 1024);
    reply = app_.call("backup_database_copy", {{"path", file}});
  }
  // A failed write is reported with the DATABASE code. The copy from last week stays untouched, no
  // temporary file remains, and the notebook still holds its 2 notes plus the big one.
  EXPECT_EQ(reply.code(), "DATABASE") << reply;
  EXPECT_EQ(read_file(file), "the copy made last week");
  EXPECT_EQ(names_in(path("copies")), std::set<std::string>{"notebook.db"});
  EXPECT_EQ(app_.scalar("SELECT COUNT(*) FROM notes"), 3);
}

}  // namespace
}  // namespace tessavol::testing
