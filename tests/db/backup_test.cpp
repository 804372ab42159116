/*
 * Tests import_backup, which brings a BackupFile into the user's database in Merge or Replace mode
 * and returns counts plus a list of warnings. Small builders make minimal records, and
 * BackupImportTest runs each import on the TestApp database and reads the results back with SQL.
 * The cases cover mapping file ids onto existing records with matching names or words, the order
 * and cap of warnings, and the clamping of out-of-range values. They also cover which settings and
 * system tags are restored, and that a failing statement, a full disk or an invalid document
 * leaves the old content untouched.
 */
#include "db/backup.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "support/log_capture.hpp"
#include "support/test_app.hpp"

namespace tessavol::db {
namespace {

using records::BackupFile;
using records::ReviewHistoryEntry;
using records::Tag;
using records::VocabularyItem;
using testing::TestApp;

// Only id, word and both timestamps are set; every other field keeps its default.
VocabularyItem entry(std::string id, std::string word) {
  VocabularyItem item;
  item.id = std::move(id);
  item.word = std::move(word);
  item.created_at = item.updated_at = 10;
  return item;
}

db::Note note(std::string id, std::string title = "A note") {
  db::Note out;
  out.id = std::move(id);
  out.title = std::move(title);
  out.content_text = "two words";
  out.created_at = 5;
  return out;
}

Tag tag(std::string id, std::string name, bool is_system = false) {
  Tag out;
  out.id = std::move(id);
  out.name = std::move(name);
  out.color = "#000";
  out.is_system = is_system;
  out.created_at = 1;
  return out;
}

// Each review is stamped at 100 with outcome "again". An attempt id is set only when the test
// needs duplicate detection.
ReviewHistoryEntry review(std::string word_id, std::optional<std::string> attempt = std::nullopt) {
  return {.vocabulary_id = std::move(word_id),
          .reviewed_at = 100,
          .outcome = "again",
          .attempt_id = attempt};
}

class BackupImportTest : public ::testing::Test {
 protected:
  Result<BackupImportSummary> import(const BackupFile& file,
                                     BackupImportMode mode = BackupImportMode::Merge) {
    // The import runs through app_.with_db, so it works on the same database that scalar and text
    // later query.
    return app_.with_db([&](sqlite::Connection& conn) { return import_backup(conn, file, mode); });
  }
  BackupImportSummary import_ok(const BackupFile& file,
                                BackupImportMode mode = BackupImportMode::Merge) {
    auto summary = import(file, mode);
    // gtest builds the streamed message only when the check fails, so error() is read only for a
    // failed import. An empty summary is returned after a failure, so the test's remaining
    // expectations still run.
    EXPECT_TRUE(summary) << summary.error().text;
    return summary.value_or(BackupImportSummary{});
  }
  std::int64_t scalar(const std::string& sql) { return app_.scalar(sql); }
  std::string text(const std::string& sql) { return app_.text(sql); }

  TestApp app_;
};

TEST_F(BackupImportTest, MergeMapsTheFilesIdsOntoMatchingRecords) {
  // The existing rows are the targets that the file's records must be matched onto.
  app_.exec(
      "INSERT INTO vocabulary (id, word, normalized_word, translation, created_at, updated_at) "
      "VALUES "
      "('word-1', 'travel', 'travel', 'kept', 1, 1), ('word-9', 'bus', 'bus', NULL, 1, 1);"
      "INSERT INTO tags (id, name, color, created_at) VALUES ('tag-travel', 'Travel', '#fff', 1);"
      "INSERT INTO vocabulary_groups (id, name, created_at, updated_at) VALUES ('group-1', "
      "'Transport', 1, 1);");
  BackupFile file;
  file.tags = {tag("file-tag", " travel ")};
  file.groups = {{.id = "file-group", .name = "transport", .created_at = 2, .updated_at = 2}};
  auto same_word = entry("file-word", " Travel! ");
  same_word.translation = "replaced?";
  auto same_id = entry("word-9", "coach");
  auto fresh = entry("file-new", "tram");
  fresh.tags = {file.tags[0], tag("unknown-tag", "x")};
  file.vocabulary = {same_word, same_id, fresh};
  file.group_memberships = {
      {"file-group", "file-word", 3}, {"file-group", "word-9", 4}, {"file-group", "file-new", 5}};
  file.review_history = {review("file-word", "a-1"), review("word-9"), review("gone")};

  // " Travel! " normalises to the existing word 'travel', so file-word maps to word-1 and its
  // translation is not applied. word-9 already exists by id. Only tram is new, giving 1 imported
  // and 2 skipped. " travel " and "transport" match Travel and Transport, so no tag or group is
  // added. All three memberships land in group-1 under the mapped ids. The link to unknown-tag and
  // the review for "gone" are dropped without a warning, which leaves two reviews.
  const auto summary = import_ok(file);
  EXPECT_EQ(summary.vocabulary_imported, 1u);
  EXPECT_EQ(summary.vocabulary_skipped, 2u);
  EXPECT_EQ(summary.tags_imported, 0u);
  EXPECT_EQ(summary.groups_imported, 0u);
  EXPECT_EQ(summary.group_memberships_imported, 3u);
  EXPECT_EQ(summary.review_entries_imported, 2u);
  EXPECT_TRUE(summary.warnings.empty());
  EXPECT_EQ(text("SELECT translation FROM vocabulary WHERE id = 'word-1'"), "kept");
  EXPECT_EQ(text("SELECT group_concat(vocabulary_id, ',') FROM (SELECT vocabulary_id FROM "
                 "vocabulary_group_memberships WHERE group_id = 'group-1' ORDER BY created_at)"),
            "word-1,word-9,file-new");
  EXPECT_EQ(
      text("SELECT group_concat(tag_id) FROM vocabulary_tags WHERE vocabulary_id = 'file-new'"),
      "tag-travel");
  EXPECT_EQ(
      text("SELECT group_concat(vocabulary_id, ',') FROM (SELECT vocabulary_id FROM review_history "
           "ORDER BY id)"),
      "word-1,word-9");
}

TEST_F(BackupImportTest, EverySkippedRecordIsReportedInTheOrderFound) {
  // The temporary triggers abort one word insert and one note insert. Those rows fail on their
  // own, and the import must carry on and report them.
  app_.exec(
      "CREATE TEMP TRIGGER refuse_word BEFORE INSERT ON vocabulary WHEN NEW.word = 'refused' "
      "BEGIN SELECT RAISE(ABORT, 'refused by a rule'); END;"
      "CREATE TEMP TRIGGER refuse_note BEFORE INSERT ON notes WHEN NEW.id = 'note-refused' "
      "BEGIN SELECT RAISE(ABORT, 'refused by a rule'); END;");
  BackupFile file;
  file.tags = {tag("t", "  ")};
  // The 61-character folder name is too long, so that folder is skipped with a warning.
  file.folders = {{.id = "f", .name = std::string(61, 'x')}, {.id = "folder", .name = "Folder"}};
  // The group with id " " is skipped. The double space in "Lost  group" collapses, and its unknown
  // folder earns a warning. A blank folder id becomes no folder without a warning, and " folder "
  // is trimmed to match. That gives 3 groups, 2 of them without a folder.
  file.groups = {{.id = " ", .name = "No id"},
                 {.id = "g-lost", .name = "Lost  group", .folder_id = "nowhere"},
                 {.id = "g-blank", .name = "Blank folder", .folder_id = "  "},
                 {.id = "g", .name = "Filed", .folder_id = " folder "}};
  // The note titled with 70 Ts is trimmed and cut to 60 characters in its warning.
  file.notes = {note(" "), note("n"), note("n"),
                note("note-refused", "  " + std::string(70, 'T') + " ")};
  file.vocabulary = {entry("w-blank", "  !! "), entry("w", "word"), entry("w-refused", "refused")};
  file.group_memberships = {{"nope", "w", 1}, {"g", "nope", 1}};
  auto outcome = review("w");
  outcome.outcome = "Learned";
  auto mode = review("w");
  mode.mode = "exam";
  auto exercise = review("w");
  exercise.exercise_type = "essay";
  auto evaluation = review("w");
  evaluation.evaluation = "great";
  file.review_history = {
      outcome, mode, exercise, evaluation, review("w", "same"), review("w", "same")};

  testing::LogCapture log;
  const auto summary = import_ok(file);
  // Warnings follow processing order: tags, folders, groups, notes, vocabulary, memberships,
  // reviews.
  EXPECT_EQ(summary.warnings, (std::vector<std::string>{
                                  "Skipped a tag with no name.",
                                  "Skipped a vocabulary folder with no valid name or id.",
                                  "Skipped a vocabulary group with no valid name or id.",
                                  "The group \"Lost group\" was restored without its folder.",
                                  "Skipped a note with no id.",
                                  "The backup lists note n twice.",
                                  "Could not restore the note \"" + std::string(60, 'T') + "\".",
                                  "Skipped a vocabulary entry with no word.",
                                  "Could not restore the word \"refused\".",
                                  "Skipped a membership for an unknown vocabulary group.",
                                  "Skipped a membership for an unknown vocabulary word.",
                                  "Ignored an unknown review outcome \"Learned\".",
                                  "Ignored an unknown review mode \"exam\".",
                                  "Ignored an unknown exercise type \"essay\".",
                                  "Ignored an unknown review evaluation \"great\".",
                                  "Skipped a duplicate review attempt.",
                              }));
  EXPECT_EQ(summary.notes_imported, 1u);
  EXPECT_EQ(summary.notes_skipped, 3u);
  EXPECT_EQ(summary.vocabulary_imported, 1u);
  EXPECT_EQ(summary.vocabulary_skipped, 2u);
  EXPECT_EQ(summary.groups_imported, 3u);
  EXPECT_EQ(summary.review_entries_imported, 1u);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary_groups WHERE folder_id IS NULL"), 2);
  EXPECT_EQ(text("SELECT folder_id FROM vocabulary_groups WHERE id = 'g'"), "folder");
  EXPECT_EQ(text("SELECT name FROM vocabulary_groups WHERE id = 'g-lost'"), "Lost group");
  // Only the two rows refused by the database are logged, at WARN level with the database's
  // message.
  const auto lines = log.of("tessavol_lib::db::backup");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("WARN|backup: note note-refused rejected: ")) << lines[0];
  EXPECT_TRUE(lines[1].starts_with("WARN|backup: word refused rejected: ")) << lines[1];
}

TEST_F(BackupImportTest, TheProblemListEndsAfterFiftyOneTexts) {
  std::vector<std::string> problems;
  // Past fifty texts, one closing line is added and later problems are dropped. So 60 calls give
  // 51 entries, and the closing line sits at index 50.
  for (int i = 0; i < 60; ++i) record_import_problem(problems, "problem " + std::to_string(i));
  ASSERT_EQ(problems.size(), 51u);
  EXPECT_EQ(problems[49], "problem 49");
  EXPECT_EQ(problems[50], "More problems were found and skipped.");

  BackupFile file;
  for (int i = 0; i < 55; ++i) file.tags.push_back(tag("", "x"));
  // The cap also holds inside a real import: 55 bad tags still give 51 warnings.
  EXPECT_EQ(import_ok(file).warnings.size(), 51u);
}

TEST_F(BackupImportTest, ReviewEntriesAreClampedAndDefaulted) {
  BackupFile file;
  file.vocabulary = {entry("w", "word")};
  // A 129-character attempt id is over the 128 limit and is stored as NULL. The 128-character id
  // below is trimmed and kept.
  auto long_attempt = review("w", std::string(129, 'a'));
  long_attempt.interval_days = 900;
  long_attempt.evidence_weight = -500;
  long_attempt.answer = "  " + std::string(5000, 'x') + "  ";
  long_attempt.feedback = "   ";
  auto edge_attempt = review("w", " " + std::string(128, 'b') + " ");
  edge_attempt.mode = "practice";
  file.review_history = {long_attempt, edge_attempt};
  EXPECT_EQ(import_ok(file).review_entries_imported, 2u);
  // The interval of 900 is clamped to 365 and the weight of -500 to -100. The answer is trimmed,
  // then cut to 4000. A blank feedback becomes NULL, and a missing mode defaults to 'scheduled'.
  EXPECT_EQ(
      scalar(
          "SELECT COUNT(*) FROM review_history WHERE attempt_id IS NULL AND mode = 'scheduled' AND "
          "interval_days = 365 AND evidence_weight = -100 AND length(answer) = 4000 AND feedback "
          "IS NULL"),
      1);
  EXPECT_EQ(text("SELECT attempt_id FROM review_history WHERE mode = 'practice'"),
            std::string(128, 'b'));
}

TEST_F(BackupImportTest, EntriesKeepTheirDetailsWithValuesBroughtIntoRange) {
  BackupFile file;
  file.notes = {note("note-in-file")};
  auto item = entry("w", "  Travel ");
  item.uk_pronunciation = "/uk/";
  item.us_audio_url = "https://a/us.mp3";
  item.verb_forms = records::VerbForms{"travel", "travelled", "travelled"};
  item.source_note_id = "note-in-file";
  item.review_ease = 9.0;
  item.review_interval_days = -3;
  item.review_repetitions = -1;
  item.recall_evidence = 250;
  item.review_lapses = -2;
  item.created_at = item.updated_at = 0;
  auto orphan = entry("w2", "orphan");
  orphan.source_note_id = "nowhere";
  file.vocabulary = {item, orphan};
  // The word is trimmed and normalised to lower case. An ease of 9.0 drops to 3.0, negative counts
  // rise to 0 and a recall of 250 falls to 100. A created_at of 0 is replaced by a later time, and
  // updated_at is set to match. The verb forms are stored as JSON.
  import_ok(file);
  EXPECT_EQ(
      scalar("SELECT COUNT(*) FROM vocabulary WHERE id = 'w' AND word = 'Travel' AND "
             "normalized_word = "
             "'travel' AND uk_pronunciation = '/uk/' AND us_audio_url = 'https://a/us.mp3' AND "
             "verb_forms = "
             "'{\"base\":\"travel\",\"past\":\"travelled\",\"pastParticiple\":\"travelled\"}' "
             "AND source_note_id = 'note-in-file' AND review_ease = 3.0 AND review_interval_days = "
             "0 AND "
             "review_repetitions = 0 AND recall_evidence = 100 AND review_lapses = 0 AND "
             "created_at > 1000 "
             "AND updated_at = created_at AND senses IS NULL"),
      1);
  // A source note that is not in the file is cleared to NULL rather than dropping the word.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary WHERE id = 'w2' AND source_note_id IS NULL"),
            1);
}

TEST_F(BackupImportTest, SettingsFollowTheFilesVersionAndTheGroupMap) {
  app_.exec(
      "INSERT INTO vocabulary_groups (id, name, created_at, updated_at) VALUES ('here', "
      "'Existing', 1, 1);");
  BackupFile file;
  file.groups = {{.id = "file-group", .name = "existing", .created_at = 1, .updated_at = 1}};
  file.settings = {{"active_vocabulary_group_id", "file-group"},
                   {"remember_vocabulary_group", "true"},
                   {"theme", "  dark  "},
                   {"gemini_api_key", "planted"},
                   {"auth_token", "planted"},
                   {"learner_goal", std::string(500, 'g')}};
  testing::LogCapture log;
  // file-group has the same name as the existing 'here', so the active group setting is rewritten
  // to 'here'. theme is trimmed, and learner_goal is cut to 400 characters. Unknown keys are
  // logged and not stored.
  EXPECT_TRUE(import_ok(file).settings_restored);
  EXPECT_EQ(text("SELECT value FROM settings WHERE key = 'active_vocabulary_group_id'"), "here");
  EXPECT_EQ(text("SELECT value FROM settings WHERE key = 'theme'"), "dark");
  EXPECT_EQ(scalar("SELECT length(value) FROM settings WHERE key = 'learner_goal'"), 400);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings WHERE key IN ('gemini_api_key', 'auth_token')"),
            0);
  EXPECT_EQ(log.of("tessavol_lib::db::settings"),
            (std::vector<std::string>{"WARN|ignoring unknown setting in backup: auth_token",
                                      "WARN|ignoring unknown setting in backup: gemini_api_key"}));

  app_.exec("DELETE FROM settings;");
  // A version-2 file does not restore the two group-selection settings.
  file.version = 2;
  import_ok(file);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings WHERE key IN ('active_vocabulary_group_id', "
                   "'remember_vocabulary_group')"),
            0);

  file.version = 4;
  // An active group id that is not in the file is dropped, while the other settings still apply.
  file.settings = {{"active_vocabulary_group_id", "not-in-file"}, {"theme", "light"}};
  import_ok(file);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings WHERE key = 'active_vocabulary_group_id'"), 0);
  EXPECT_EQ(text("SELECT value FROM settings WHERE key = 'theme'"), "light");

  file.settings = {{"no_such_key", "x"}};
  // A file holding only unknown keys still reports its settings as restored.
  EXPECT_TRUE(import_ok(file).settings_restored);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings WHERE key = 'no_such_key'"), 0);
}

TEST_F(BackupImportTest, OnlyTheBuiltInTagIdsCanBeRestoredAsSystemTags) {
  app_.exec("DELETE FROM tags WHERE id = 'tag-sys-important';");
  BackupFile file;
  file.tags = {tag("tag-planted", "Planted", true), tag("tag-sys-important", "Important", true),
               tag("tag-sys-new", "Renamed new", true)};
  // is_system is honoured only for built-in ids. tag-planted becomes an ordinary tag that
  // tags_delete can remove. tag-sys-important was deleted beforehand and returns as a system tag.
  // tag-sys-new already exists, so it is not imported and keeps its name "New". That makes 2
  // imported.
  EXPECT_EQ(import_ok(file).tags_imported, 2u);
  EXPECT_EQ(scalar("SELECT is_system FROM tags WHERE id = 'tag-planted'"), 0);
  EXPECT_EQ(scalar("SELECT is_system FROM tags WHERE id = 'tag-sys-important'"), 1);
  EXPECT_EQ(text("SELECT name FROM tags WHERE id = 'tag-sys-new'"), "New");
  EXPECT_TRUE(app_.call("tags_delete", {{"id", "tag-planted"}}).ok());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM tags WHERE id = 'tag-planted'"), 0);
}

// ---- all or nothing ----------------------------------------------------------------------

constexpr std::string_view kOldContent =
    "INSERT INTO notes (id, title, content_html, content_text, created_at, updated_at) VALUES "
    "('old-note', 'Old', '', '', 1, 1);"
    "INSERT INTO vocabulary (id, word, normalized_word, created_at, updated_at) VALUES "
    "('old-word', 'old', 'old', 1, 1);";

// Forty notes of 20000 bytes each add roughly 800 KB, far more than the 20 spare pages in the
// full-disk test.
BackupFile new_content() {
  BackupFile file;
  for (int i = 0; i < 40; ++i) {
    auto big = note("new-note-" + std::to_string(i));
    big.content_html = std::string(20000, 'x');
    file.notes.push_back(big);
  }
  file.vocabulary = {entry("new-word", "new")};
  file.group_memberships = {{"new-group", "new-word", 1}};
  file.groups = {{.id = "new-group", .name = "New group", .created_at = 1, .updated_at = 1}};
  return file;
}

int deny_inserts_into(void* table, int action, const char* first, const char*, const char*,
                      const char*) {
  // For SQLITE_INSERT, SQLite passes the table name as the first string. Denying it makes the
  // statement fail with "not authorized", a failure unrelated to any row's data.
  return action == SQLITE_INSERT && first != nullptr &&
                 std::string_view(first) == static_cast<const char*>(table)
             ? SQLITE_DENY
             : SQLITE_OK;
}

class AllOrNothingTest : public BackupImportTest,
                         public ::testing::WithParamInterface<const char*> {
 protected:
  void expect_old_content_only() {
    // Checks that Replace's deletions were rolled back as well: only the old rows remain and there
    // are no groups.
    EXPECT_EQ(text("SELECT group_concat(id) FROM notes"), "old-note");
    EXPECT_EQ(text("SELECT group_concat(id) FROM vocabulary"), "old-word");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary_groups"), 0);
  }
};

TEST_P(AllOrNothingTest, AStatementThatFailsForAnyOtherReasonThanItsRowEndsTheImport) {
  app_.exec(std::string(kOldContent));
  const char* table = GetParam();
  // The authorizer is installed on the import's connection and removed before the checks, so the
  // checking queries are not denied.
  app_.with_db([&](sqlite::Connection& conn) {
    return sqlite3_set_authorizer(conn.handle(), deny_inserts_into, const_cast<char*>(table));
  });
  auto imported = import(new_content(), BackupImportMode::Replace);
  app_.with_db([](sqlite::Connection& conn) {
    return sqlite3_set_authorizer(conn.handle(), nullptr, nullptr);
  });
  ASSERT_FALSE(imported) << table;
  EXPECT_EQ(imported.error(), (AppError{ErrorKind::Database, "not authorized"}));
  expect_old_content_only();
}

INSTANTIATE_TEST_SUITE_P(DeniedTables, AllOrNothingTest,
                         ::testing::Values("notes", "vocabulary", "vocabulary_group_memberships"));

TEST_F(AllOrNothingTest, AFullDiskEndsTheImportAndKeepsTheOldContent) {
  app_.exec(std::string(kOldContent));
  const auto pages = scalar("PRAGMA page_count");
  // The database may grow by only 20 pages, so the large notes fill it partway through. The limit
  // is raised again before anything is read back.
  app_.exec("PRAGMA max_page_count = " + std::to_string(pages + 20) + ";");
  auto imported = import(new_content(), BackupImportMode::Replace);
  app_.exec("PRAGMA max_page_count = 1073741823;");
  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error().kind, ErrorKind::Database);
  EXPECT_EQ(imported.error().text, "database or disk is full");
  expect_old_content_only();
}

TEST_F(BackupImportTest, AnInvalidDocumentChangesNothingEvenInReplaceMode) {
  app_.exec(std::string(kOldContent));
  BackupFile file = new_content();
  // Version 5 is rejected as InvalidBackup before Replace clears anything, so the old note
  // remains.
  file.version = 5;
  auto imported = import(file, BackupImportMode::Replace);
  ASSERT_FALSE(imported);
  EXPECT_EQ(imported.error().kind, ErrorKind::InvalidBackup);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM notes"), 1);
}

TEST(BackupTextTest, NoteTitlesAndTextsAreShortenedForStorageAndMessages) {
  // A blank title becomes "Untitled", and titles are trimmed and capped at 60. Texts are trimmed,
  // a blank text becomes nullopt, and texts are cut to 4000. Attempt ids up to 128 characters are
  // kept, while longer ones are dropped whole.
  EXPECT_EQ(backup_note_title("   "), "Untitled");
  EXPECT_EQ(backup_note_title("  Diary "), "Diary");
  EXPECT_EQ(backup_note_title(std::string(61, 'y')), std::string(60, 'y'));
  EXPECT_EQ(clamp_backup_text(std::nullopt), std::nullopt);
  EXPECT_EQ(clamp_backup_text(" \n "), std::nullopt);
  EXPECT_EQ(clamp_backup_text(" ok "), "ok");
  EXPECT_EQ(clamp_backup_text(std::string(4001, 'z')), std::string(4000, 'z'));
  EXPECT_EQ(clamp_backup_attempt_id(std::string(128, 'a')), std::string(128, 'a'));
  EXPECT_EQ(clamp_backup_attempt_id(std::string(129, 'a')), std::nullopt);
}

}  // namespace
}  // namespace tessavol::db
