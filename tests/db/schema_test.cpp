// The schema that the migrations leave behind, read back from the engine's own catalogue.

#include <gtest/gtest.h>

#include <map>

#include "db/database.hpp"
#include "db/migrations.hpp"
#include "support/temp_dir.hpp"

namespace tessavol::db {
namespace {

using Lines = std::vector<std::string>;

struct TableSpec {
  std::string name;
  Lines columns;       // "name TYPE [NOT NULL] [DEFAULT x] [PK n]"
  Lines checks;        // the CHECK texts of the CREATE statement
  Lines foreign_keys;  // "column -> table(column) ON DELETE action"
};

const std::vector<TableSpec> kTables = {
    {"notes",
     {"id TEXT NOT NULL PK 1", "title TEXT NOT NULL DEFAULT ''", "content_html TEXT NOT NULL DEFAULT ''",
      "content_text TEXT NOT NULL DEFAULT ''", "word_count INTEGER NOT NULL DEFAULT 0",
      "char_count INTEGER NOT NULL DEFAULT 0", "is_favorite INTEGER NOT NULL DEFAULT 0",
      "is_listening INTEGER NOT NULL DEFAULT 0", "audio_path TEXT", "created_at INTEGER NOT NULL",
      "updated_at INTEGER NOT NULL"},
     {"CHECK (is_favorite IN (0, 1))", "CHECK (is_listening IN (0, 1))"},
     {}},
    {"tags",
     {"id TEXT NOT NULL PK 1", "name TEXT NOT NULL", "color TEXT NOT NULL DEFAULT '#64748B'",
      "is_system INTEGER NOT NULL DEFAULT 0", "created_at INTEGER NOT NULL"},
     {"CHECK (is_system IN (0, 1))"},
     {}},
    {"vocabulary",
     {"id TEXT NOT NULL PK 1",
      "word TEXT NOT NULL",
      "normalized_word TEXT NOT NULL",
      "translation TEXT",
      "definition TEXT",
      "part_of_speech TEXT",
      "example TEXT",
      "pronunciation TEXT",
      "audio_url TEXT",
      "context_sentence TEXT",
      "personal_note TEXT",
      "source_note_id TEXT",
      "status TEXT NOT NULL DEFAULT 'new'",
      "is_favorite INTEGER NOT NULL DEFAULT 0",
      "review_ease REAL NOT NULL DEFAULT 2.5",
      "review_interval_days INTEGER NOT NULL DEFAULT 0",
      "review_repetitions INTEGER NOT NULL DEFAULT 0",
      "due_at INTEGER",
      "last_reviewed_at INTEGER",
      "created_at INTEGER NOT NULL",
      "updated_at INTEGER NOT NULL",
      "recognition_evidence INTEGER NOT NULL DEFAULT 0",
      "recall_evidence INTEGER NOT NULL DEFAULT 0",
      "production_evidence INTEGER NOT NULL DEFAULT 0",
      "review_lapses INTEGER NOT NULL DEFAULT 0",
      "senses TEXT",
      "uk_pronunciation TEXT",
      "us_pronunciation TEXT",
      "uk_audio_url TEXT",
      "us_audio_url TEXT",
      "verb_forms TEXT"},
     {"CHECK (status IN ('new', 'learning', 'difficult', 'learned'))", "CHECK (is_favorite IN (0, 1))",
      "CHECK (recognition_evidence BETWEEN 0 AND 100)", "CHECK (recall_evidence BETWEEN 0 AND 100)",
      "CHECK (production_evidence BETWEEN 0 AND 100)", "CHECK (review_lapses >= 0)"},
     {"source_note_id -> notes(id) ON DELETE SET NULL"}},
    {"vocabulary_tags",
     {"vocabulary_id TEXT NOT NULL PK 1", "tag_id TEXT NOT NULL PK 2"},
     {},
     {"tag_id -> tags(id) ON DELETE CASCADE", "vocabulary_id -> vocabulary(id) ON DELETE CASCADE"}},
    {"settings", {"key TEXT NOT NULL PK 1", "value TEXT NOT NULL", "updated_at INTEGER NOT NULL"}, {}, {}},
    {"dictionary_cache",
     {"word TEXT NOT NULL PK 1", "provider TEXT NOT NULL PK 2", "payload TEXT NOT NULL", "fetched_at INTEGER NOT NULL"},
     {},
     {}},
    {"translation_cache",
     {"source_text TEXT NOT NULL PK 1", "source_lang TEXT NOT NULL PK 2", "target_lang TEXT NOT NULL PK 3",
      "provider TEXT NOT NULL PK 4", "translated_text TEXT NOT NULL", "match_quality REAL",
      "fetched_at INTEGER NOT NULL"},
     {},
     {}},
    {"review_history",
     {"id INTEGER PK 1", "vocabulary_id TEXT NOT NULL", "reviewed_at INTEGER NOT NULL", "outcome TEXT NOT NULL",
      "interval_days INTEGER NOT NULL", "attempt_id TEXT", "mode TEXT NOT NULL DEFAULT 'scheduled'",
      "exercise_type TEXT", "evaluation TEXT", "evidence_weight INTEGER NOT NULL DEFAULT 0",
      "hint_used INTEGER NOT NULL DEFAULT 0", "guided INTEGER NOT NULL DEFAULT 0", "answer TEXT", "feedback TEXT",
      "prompt_version TEXT", "model TEXT", "result_json TEXT"},
     {"CHECK (outcome IN ('learned', 'again', 'difficult'))", "CHECK (mode IN ('scheduled', 'practice'))",
      "CHECK (exercise_type IS NULL OR exercise_type IN ('recognition', 'activeRecall', 'fillBlank', 'translation', "
      "'sentenceProduction', 'contextualUsage', 'conversationUsage'))",
      "CHECK (evaluation IS NULL OR evaluation IN ('correct', 'acceptable', 'minorIssue', 'incorrect'))",
      "CHECK (evidence_weight BETWEEN -100 AND 100)", "CHECK (hint_used IN (0, 1))", "CHECK (guided IN (0, 1))"},
     {"vocabulary_id -> vocabulary(id) ON DELETE CASCADE"}},
    {"lookup_history", {"id INTEGER PK 1", "word TEXT NOT NULL", "looked_up_at INTEGER NOT NULL"}, {}, {}},
    {"writing_stats",
     {"day TEXT NOT NULL PK 1", "words_written INTEGER NOT NULL DEFAULT 0", "updated_at INTEGER NOT NULL"},
     {},
     {}},
    {"vocabulary_groups",
     {"id TEXT NOT NULL PK 1", "name TEXT NOT NULL", "created_at INTEGER NOT NULL", "updated_at INTEGER NOT NULL",
      "folder_id TEXT"},
     {},
     {"folder_id -> vocabulary_folders(id) ON DELETE SET NULL"}},
    {"vocabulary_group_memberships",
     {"group_id TEXT NOT NULL PK 1", "vocabulary_id TEXT NOT NULL PK 2", "created_at INTEGER NOT NULL"},
     {},
     {"vocabulary_id -> vocabulary(id) ON DELETE CASCADE", "group_id -> vocabulary_groups(id) ON DELETE CASCADE"}},
    {"vocabulary_folders",
     {"id TEXT NOT NULL PK 1", "name TEXT NOT NULL", "created_at INTEGER NOT NULL", "updated_at INTEGER NOT NULL"},
     {},
     {}},
    {"speaking_sessions",
     {"id TEXT NOT NULL PK 1", "mode TEXT NOT NULL", "scenario_id TEXT", "started_at INTEGER NOT NULL",
      "ended_at INTEGER", "fluency_score REAL", "vocabulary_score REAL", "grammar_score REAL",
      "pronunciation_score REAL", "overall_score REAL", "summary TEXT", "strengths TEXT", "improvements TEXT",
      "cefr_level TEXT", "title TEXT"},
     {},
     {}},
    {"speaking_messages",
     {"id INTEGER PK 1", "session_id TEXT NOT NULL", "role TEXT NOT NULL", "content TEXT NOT NULL",
      "audio_path TEXT", "created_at INTEGER NOT NULL"},
     {},
     {"session_id -> speaking_sessions(id) ON DELETE CASCADE"}},
    {"speaking_errors",
     {"id INTEGER PK 1", "session_id TEXT NOT NULL", "message_id INTEGER", "error_text TEXT NOT NULL",
      "correction TEXT NOT NULL", "explanation_uz TEXT", "error_type TEXT NOT NULL", "created_at INTEGER NOT NULL"},
     {},
     {"message_id -> speaking_messages(id) ON DELETE NO ACTION",
      "session_id -> speaking_sessions(id) ON DELETE CASCADE"}},
    {"speaking_vocab_suggestions",
     {"id INTEGER PK 1", "session_id TEXT NOT NULL", "word TEXT NOT NULL", "reason_uz TEXT", "example TEXT",
      "cefr TEXT", "added INTEGER NOT NULL DEFAULT 0", "created_at INTEGER NOT NULL"},
     {"CHECK (added IN (0, 1))"},
     {"session_id -> speaking_sessions(id) ON DELETE CASCADE"}},
    {"learner_facts",
     {"id TEXT NOT NULL PK 1", "kind TEXT NOT NULL", "content TEXT NOT NULL", "created_at INTEGER NOT NULL"},
     {},
     {}},
    {"learned_senses",
     {"id INTEGER PK 1", "word TEXT NOT NULL", "part_of_speech TEXT NOT NULL DEFAULT ''", "translation TEXT NOT NULL",
      "created_at INTEGER NOT NULL", "contributed_at INTEGER"},
     {},
     {}},
};

// "name table (key columns) [unique] [where condition]"
const Lines kIndexes = {
    "idx_notes_updated notes (updated_at DESC)",
    "idx_notes_created notes (created_at DESC)",
    "idx_notes_favorite notes (is_favorite) where is_favorite = 1",
    "ux_tags_name tags (name COLLATE NOCASE) unique",
    "ux_vocabulary_word vocabulary (normalized_word) unique",
    "idx_vocabulary_status vocabulary (status)",
    "idx_vocabulary_due vocabulary (due_at)",
    "idx_vocabulary_created vocabulary (created_at DESC)",
    "idx_vocabulary_source vocabulary (source_note_id)",
    "idx_vocabulary_tags_tag vocabulary_tags (tag_id)",
    "idx_review_history_vocab review_history (vocabulary_id, reviewed_at DESC)",
    "idx_review_history_when review_history (reviewed_at DESC)",
    "idx_lookup_history_when lookup_history (looked_up_at DESC)",
    "ux_review_history_attempt review_history (attempt_id) unique where attempt_id IS NOT NULL",
    "idx_vocabulary_review_priority vocabulary (status, due_at, review_lapses, last_reviewed_at)",
    "idx_review_history_evaluation review_history (vocabulary_id, evaluation, reviewed_at DESC)",
    "ux_vocabulary_groups_name vocabulary_groups (name COLLATE NOCASE) unique",
    "idx_vocabulary_groups_updated vocabulary_groups (updated_at DESC)",
    "idx_vocabulary_group_memberships_vocabulary vocabulary_group_memberships (vocabulary_id, group_id)",
    "ux_vocabulary_folders_name vocabulary_folders (name COLLATE NOCASE) unique",
    "idx_vocabulary_folders_updated vocabulary_folders (updated_at DESC)",
    "idx_vocabulary_groups_folder vocabulary_groups (folder_id)",
    "idx_speaking_sessions_started speaking_sessions (started_at DESC)",
    "idx_speaking_messages_session speaking_messages (session_id, created_at)",
    "idx_speaking_errors_session speaking_errors (session_id)",
    "idx_speaking_vocab_session speaking_vocab_suggestions (session_id)",
    "idx_learner_facts_kind learner_facts (kind)",
    "ux_learned_senses_word_meaning learned_senses (word COLLATE NOCASE, translation COLLATE NOCASE) unique",
    "idx_learned_senses_word learned_senses (word COLLATE NOCASE)",
};

// Each test gets a fresh temporary directory and a database opened through open_database, so no
// rows carry over between tests. Every helper below queries conn_.
class SchemaTest : public ::testing::Test {
 protected:
  // Failing here ends the test before any helper touches an unopened connection.
  void SetUp() override {
    auto opened = open_database(dir_ / "tessavol.db");
    ASSERT_TRUE(opened.has_value());
    conn_ = std::move(*opened);
  }

  // Reads the first column of each row as text. The result is unwrapped, so a failing query is not
  // silently read as an empty list.
  Lines strings(const std::string& sql) {
    return conn_.query(sql, [](const sqlite::Row& row) { return row.get<std::string>(0); }).value();
  }

  // Builds "name TYPE [NOT NULL] [DEFAULT x] [PK n]" for each column in cid order. dflt_value is
  // the default's source text, so text defaults keep their quotes, as in "title TEXT NOT NULL
  // DEFAULT ''". pk is the column's 1-based place in the primary key and 0 when it is not part of
  // it. For example, dictionary_cache yields "PK 1" on word and "PK 2" on provider.
  Lines columns(const std::string& table) {
    return conn_
        .query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1) ORDER BY cid",
               [](const sqlite::Row& row) {
                 std::string line = row.get<std::string>(0) + " " + row.get<std::string>(1);
                 if (row.get<std::int64_t>(2) == 1) line += " NOT NULL";
                 // A NULL dflt_value means the column has no default. Reading it as an optional
                 // keeps that case apart from an empty-text default.
                 if (auto value = row.get<std::optional<std::string>>(3)) line += " DEFAULT " + *value;
                 if (const auto pk = row.get<std::int64_t>(4); pk > 0) line += " PK " + std::to_string(pk);
                 return line;
               },
               table)
        .value();
  }

  Lines foreign_keys(const std::string& table) {
    return conn_
        .query("SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?1) ORDER BY id",
               [](const sqlite::Row& row) {
                 return row.get<std::string>(0) + " -> " + row.get<std::string>(1) + "(" + row.get<std::string>(2) +
                        ") ON DELETE " + row.get<std::string>(3);
               },
               table)
        .value();
  }

  std::string describe_index(const std::string& name, const std::string& table, const std::string& sql) {
    // The filter key = 1 keeps only the declared key columns and drops the extra entries xinfo
    // also reports for the index.
    const Lines keys =
        conn_
            .query("SELECT name, \"desc\", coll FROM pragma_index_xinfo(?1) WHERE key = 1 ORDER BY seqno",
                   [](const sqlite::Row& row) {
                     std::string key = row.get<std::string>(0);
                     // BINARY is the default collation and is left out, so only collations such as
                     // NOCASE show. DESC is added after the collation, giving "word COLLATE
                     // NOCASE" or "updated_at DESC".
                     if (row.get<std::string>(2) != "BINARY") key += " COLLATE " + row.get<std::string>(2);
                     if (row.get<std::int64_t>(1) == 1) key += " DESC";
                     return key;
                   },
                   name)
            .value();
    std::string line = name + " " + table + " (";
    for (std::size_t i = 0; i < keys.size(); ++i) line += (i ? ", " : "") + keys[i];
    line += ")";
    // Uniqueness is looked up by index name among the indexes of its owning table.
    const auto unique =
        conn_.query_value<std::int64_t>("SELECT \"unique\" FROM pragma_index_list(?1) WHERE name = ?2", table, name);
    if (unique.value() == 1) line += " unique";
    // The condition is copied verbatim from after " WHERE ", which is 7 characters long, and given
    // a lower-case "where" prefix. For example, "... WHERE attempt_id IS NOT NULL" becomes " where
    // attempt_id IS NOT NULL".
    if (const auto where = sql.find(" WHERE "); where != std::string::npos) line += " where " + sql.substr(where + 7);
    return line;
  }

  testing::TempDir dir_;
  sqlite::Connection conn_;
};

TEST_F(SchemaTest, HasExactlyTheNineteenStrictTables) {
  Lines expected;
  for (const auto& table : kTables) expected.push_back(table.name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(strings("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"),
            expected);
  EXPECT_EQ(strings("SELECT name FROM pragma_table_list WHERE schema = 'main' AND strict = 0 AND name NOT LIKE "
                    "'sqlite_%'"),
            Lines{});
  EXPECT_EQ(strings("SELECT name FROM sqlite_master WHERE type IN ('view', 'trigger')"), Lines{});
}

// For each table, compares its columns, its foreign keys and the CHECK clauses cut out of its
// CREATE text against the spec.
TEST_F(SchemaTest, EachTableHasItsColumnsChecksAndForeignKeys) {
  for (const auto& table : kTables) {
    EXPECT_EQ(columns(table.name), table.columns) << table.name;
    EXPECT_EQ(foreign_keys(table.name), table.foreign_keys) << table.name;
    const std::string sql = conn_.query_value<std::string>("SELECT sql FROM sqlite_master WHERE name = ?1", table.name).value();
    Lines checks;
    // Each search for the next "CHECK (" starts one past the previous hit. end begins at at + 6,
    // which is the opening parenthesis. Parentheses are counted until the depth returns to zero,
    // so nested lists stay inside the clause. For example, "CHECK (is_favorite IN (0, 1))" moves
    // depth 1, 2, 1, 0 and stops just past the last ')'. The end < sql.size() guard stops the scan
    // at the end of the text if the parentheses never balance.
    for (std::size_t at = sql.find("CHECK ("); at != std::string::npos; at = sql.find("CHECK (", at + 1)) {
      int depth = 0;
      std::size_t end = at + 6;
      do {
        if (sql[end] == '(') ++depth;
        if (sql[end] == ')') --depth;
        ++end;
      } while (depth > 0 && end < sql.size());
      // The cut includes the "CHECK (" prefix and the closing parenthesis, which is how the
      // kTables entries are written.
      checks.push_back(sql.substr(at, end - at));
    }
    EXPECT_EQ(checks, table.checks) << table.name;
  }
}

// The condition sql IS NOT NULL skips the indexes the engine creates by itself for PRIMARY KEY and
// UNIQUE constraints, since those have no SQL text. Ordering by rowid compares indexes in the
// order they were written to sqlite_master, so kIndexes must keep that creation order.
TEST_F(SchemaTest, HasExactlyTheTwentyNineNamedIndexes) {
  const auto found = conn_
                         .query("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                "ORDER BY rowid",
                                [this](const sqlite::Row& row) {
                                  return describe_index(row.get<std::string>(0), row.get<std::string>(1),
                                                        row.get<std::string>(2));
                                })
                         .value();
  EXPECT_EQ(found, kIndexes);
}

// One statement and the exact error text it must produce.
struct ConstraintCase {
  std::string name;
  std::string sql;
  std::string error;  // empty when the statement is accepted
};

// Seed rows for the cases to collide with: a word, a group and a folder with known names, and one
// review that carries attempt id a1.
TEST_F(SchemaTest, ConstraintsRefuseWhatTheyShould) {
  ASSERT_TRUE(conn_.execute_batch(
      "INSERT INTO vocabulary (id, word, normalized_word, created_at, updated_at) VALUES ('v1', 'Cat', 'cat', 1, 1);"
      "INSERT INTO vocabulary_groups (id, name, created_at, updated_at) VALUES ('g1', 'Verbs', 1, 1);"
      "INSERT INTO vocabulary_folders (id, name, created_at, updated_at) VALUES ('f1', 'Unit 1', 1, 1);"
      "INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days, attempt_id) "
      "VALUES ('v1', 1, 'again', 0, 'a1');"));
  // The cases run in order on one connection, so a statement that succeeds changes what later
  // cases see. For example, the null-attempt case adds two review rows, so the exercise_type
  // update then touches three rows. The UPDATEs have no WHERE and apply to every vocabulary row,
  // which here is only v1. The tag-name case and the foreign-key case both rely on tag rows the
  // test does not insert. The foreign-key case also relies on foreign key enforcement being on for
  // this connection.
  const std::vector<ConstraintCase> cases = {
      {"tag name ignoring case", "INSERT INTO tags (id, name, created_at) VALUES ('t9', 'NEW', 1)",
       "UNIQUE constraint failed: tags.name"},
      {"group name ignoring case", "INSERT INTO vocabulary_groups (id, name, created_at, updated_at) VALUES ('g2', 'verbs', 1, 1)",
       "UNIQUE constraint failed: vocabulary_groups.name"},
      {"folder name ignoring case",
       "INSERT INTO vocabulary_folders (id, name, created_at, updated_at) VALUES ('f2', 'UNIT 1', 1, 1)",
       "UNIQUE constraint failed: vocabulary_folders.name"},
      {"same normalised word",
       "INSERT INTO vocabulary (id, word, normalized_word, created_at, updated_at) VALUES ('v2', 'cat', 'cat', 1, 1)",
       "UNIQUE constraint failed: vocabulary.normalized_word"},
      {"boolean 2", "UPDATE vocabulary SET is_favorite = 2", "CHECK constraint failed: is_favorite IN (0, 1)"},
      {"unknown status", "UPDATE vocabulary SET status = 'old'",
       "CHECK constraint failed: status IN ('new', 'learning', 'difficult', 'learned')"},
      {"text in an integer column", "UPDATE vocabulary SET due_at = 'soon'",
       "cannot store TEXT value in INTEGER column vocabulary.due_at"},
      {"repeated attempt id",
       "INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days, attempt_id) VALUES ('v1', 2, 'again', 0, 'a1')",
       "UNIQUE constraint failed: review_history.attempt_id"},
      {"many null attempt ids",
       "INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days) VALUES ('v1', 2, 'again', 0), ('v1', 3, 'again', 0)",
       ""},
      {"unknown vocabulary", "INSERT INTO vocabulary_tags VALUES ('nope', 'tag-sys-new')", "FOREIGN KEY constraint failed"},
      {"exercise type outside the list", "UPDATE review_history SET exercise_type = 'guess'",
       "CHECK constraint failed: exercise_type IS NULL OR exercise_type IN ('recognition', 'activeRecall', "
       "'fillBlank', 'translation', 'sentenceProduction', 'contextualUsage', 'conversationUsage')"},
  };
  for (const auto& c : cases) {
    // A successful statement maps to the empty string, so accepted cases compare equal to an empty
    // error.
    const auto result = conn_.execute(c.sql);
    EXPECT_EQ(result ? std::string() : result.error().text, c.error) << c.name;
  }
}

// Runs a single-value integer query and unwraps the result.
std::int64_t count(sqlite::Connection& conn, const std::string& sql) {
  return conn.query_value<std::int64_t>(sql).value();
}

// The seed data builds one row along every foreign key path. speaking_errors.message_id 1 points
// at the first speaking_messages row, because an INTEGER primary key in an empty table starts at
// 1.
TEST_F(SchemaTest, DeletesCascadeOrSetNullAsDeclared) {
  ASSERT_TRUE(conn_.execute_batch(
      "INSERT INTO notes (id, created_at, updated_at) VALUES ('n1', 1, 1);"
      "INSERT INTO vocabulary (id, word, normalized_word, source_note_id, created_at, updated_at) VALUES ('v1', 'cat', 'cat', 'n1', 1, 1);"
      "INSERT INTO vocabulary_tags VALUES ('v1', 'tag-sys-new');"
      "INSERT INTO vocabulary_folders (id, name, created_at, updated_at) VALUES ('f1', 'F', 1, 1);"
      "INSERT INTO vocabulary_groups (id, name, created_at, updated_at, folder_id) VALUES ('g1', 'G', 1, 1, 'f1');"
      "INSERT INTO vocabulary_group_memberships VALUES ('g1', 'v1', 1);"
      "INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days) VALUES ('v1', 1, 'again', 0);"
      "INSERT INTO speaking_sessions (id, mode, started_at) VALUES ('s1', 'free', 1);"
      "INSERT INTO speaking_messages (session_id, role, content, created_at) VALUES ('s1', 'user', 'hi', 1);"
      "INSERT INTO speaking_errors (session_id, message_id, error_text, correction, error_type, created_at) VALUES ('s1', 1, 'a', 'b', 'grammar', 1);"
      "INSERT INTO speaking_vocab_suggestions (session_id, word, created_at) VALUES ('s1', 'cat', 1);"));

  // ON DELETE SET NULL: the word survives and only its link to the note is cleared.
  ASSERT_TRUE(conn_.execute("DELETE FROM notes"));
  EXPECT_EQ(count(conn_, "SELECT COUNT(*) FROM vocabulary WHERE source_note_id IS NULL"), 1);

  // The folder delete clears the group's folder_id but keeps g1, which the group step below needs.
  ASSERT_TRUE(conn_.execute("DELETE FROM vocabulary_folders"));
  EXPECT_EQ(count(conn_, "SELECT COUNT(*) FROM vocabulary_groups WHERE folder_id IS NULL"), 1);

  // Deleting the word cascades into the tag links, the memberships and the review history. The
  // tags table itself must still hold its four rows, none of which this test inserted, because the
  // cascade only runs from vocabulary into the link table.
  ASSERT_TRUE(conn_.execute("DELETE FROM vocabulary"));
  EXPECT_EQ(count(conn_, "SELECT COUNT(*) FROM vocabulary_tags"), 0);
  EXPECT_EQ(count(conn_, "SELECT COUNT(*) FROM vocabulary_group_memberships"), 0);
  EXPECT_EQ(count(conn_, "SELECT COUNT(*) FROM review_history"), 0);
  EXPECT_EQ(count(conn_, "SELECT COUNT(*) FROM tags"), 4);

  // v1 is gone at this point, so a new word and membership are added to give the group delete
  // something to cascade into.
  ASSERT_TRUE(conn_.execute_batch(
      "INSERT INTO vocabulary (id, word, normalized_word, created_at, updated_at) VALUES ('v2', 'dog', 'dog', 1, 1);"
      "INSERT INTO vocabulary_group_memberships VALUES ('g1', 'v2', 1);"));
  // Deleting the group removes the membership but not the word it referred to.
  ASSERT_TRUE(conn_.execute("DELETE FROM vocabulary_groups"));
  EXPECT_EQ(count(conn_, "SELECT COUNT(*) FROM vocabulary_group_memberships"), 0);
  EXPECT_EQ(count(conn_, "SELECT COUNT(*) FROM vocabulary"), 1);

  // Deleting the session removes its messages, errors and suggestions. The errors also point at a
  // message with NO ACTION, and the test expects the delete to succeed because both rows go in the
  // same statement.
  ASSERT_TRUE(conn_.execute("DELETE FROM speaking_sessions"));
  EXPECT_EQ(count(conn_, "SELECT COUNT(*) FROM speaking_messages"), 0);
  EXPECT_EQ(count(conn_, "SELECT COUNT(*) FROM speaking_errors"), 0);
  EXPECT_EQ(count(conn_, "SELECT COUNT(*) FROM speaking_vocab_suggestions"), 0);
}

// Opens a bare connection without open_database, applies only the first migration script, inserts
// old-style rows, then runs all migrations. Columns that the later scripts add must read their
// declared defaults on those old rows.
TEST(MigrationDefaultsTest, RowsFromBeforeTheSecondScriptReadTheAddedDefaults) {
  testing::TempDir dir;
  auto conn = sqlite::Connection::open(dir / "old.db");
  ASSERT_TRUE(conn);
  // The inserts that follow name only columns that must exist after this first script.
  ASSERT_TRUE(run_migrations(*conn, migration_scripts().first(1)));
  ASSERT_TRUE(conn->execute_batch(
      "INSERT INTO vocabulary (id, word, normalized_word, created_at, updated_at) VALUES ('v1', 'cat', 'cat', 1, 1);"
      "INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days) VALUES ('v1', 1, 'again', 0);"));
  ASSERT_TRUE(run_migrations(*conn));
  // format joins the four counters into one string, so a single comparison covers all four, and
  // the expected result is "0 0 0 0".
  EXPECT_EQ(conn->query_value<std::string>(
                "SELECT format('%d %d %d %d', recognition_evidence, recall_evidence, production_evidence, "
                "review_lapses) FROM vocabulary"),
            "0 0 0 0");
  // The last %d is the AND of eight IS NULL tests and equals 1 only when every optional review
  // field stayed NULL. mode must read as 'scheduled' and the three integers as 0.
  EXPECT_EQ(conn->query_value<std::string>(
                "SELECT format('%s %d %d %d %d', mode, evidence_weight, hint_used, guided, "
                "attempt_id IS NULL AND exercise_type IS NULL AND evaluation IS NULL AND answer IS NULL AND "
                "feedback IS NULL AND prompt_version IS NULL AND model IS NULL AND result_json IS NULL) "
                "FROM review_history"),
            "scheduled 0 0 0 1");
}

}  // namespace
}  // namespace tessavol::db
