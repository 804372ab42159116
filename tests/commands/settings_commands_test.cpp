/*
 * Drives the settings commands through TestApp and checks both the JSON replies and the settings
 * rows they leave. stored() reads one row by its snake_case key and gives nullopt when there is
 * none, count() counts a table's rows, and exec() runs raw SQL. The tests cover the defaults and
 * their key order, and how update stores the sent text while the reply shows what the readers make
 * of it. They also cover null and empty patches, group id checks, type refusals that write
 * nothing, reset, storage info and cache clearing.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "db/settings.hpp"
#include "support/test_app.hpp"

namespace tessavol {
namespace {

using testing::Json;
using testing::Reply;
using testing::TestApp;

class SettingsCommandsTest : public ::testing::Test {
 protected:
  std::optional<std::string> stored(const std::string& key) {
    // The outer value() unwraps the query's result, leaving an optional that is empty when no row
    // has the key.
    return app_.with_db([&](sqlite::Connection& conn) {
      return conn
          .query_optional("SELECT value FROM settings WHERE key = ?1",
                          [](const sqlite::Row& row) { return row.get<std::string>(0); }, key)
          .value();
    });
  }
  // The table name is pasted into the SQL, so only literal table names from the tests are passed.
  std::int64_t count(const std::string& table) { return app_.scalar("SELECT COUNT(*) FROM " + table); }
  void exec(const std::string& sql) { app_.exec(sql); }

  TestApp app_;
};

// The reply must equal the serialized defaults and keep their order: 28 keys, from theme to
// learnerGoal.
TEST_F(SettingsCommandsTest, GetAnswersTheDefaultsInDeclaredOrder) {
  const Reply reply = app_.call("settings_get");
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value, db::serialize_settings(db::default_settings()));
  std::vector<std::string> keys;
  for (const auto& [key, value] : reply.value.items()) keys.push_back(key);
  EXPECT_EQ(keys.front(), "theme");
  EXPECT_EQ(keys.back(), "learnerGoal");
  EXPECT_EQ(keys.size(), 28u);
}

// row_key is the snake_case row, and stored is its expected text (nullopt means no row). json_key
// is the camelCase reply field, and answered is what the reader returns.
struct PatchCase {
  std::string name;
  Json patch;
  std::string row_key;
  std::optional<std::string> stored;
  std::string json_key;
  Json answered;
};

// The row keeps the sent text while the reply shows the reader's result. "neon" is answered as
// system, 30 as 24, -5 as 1, and 1e20 is stored as plain digits but answered as 2.2. Text is
// trimmed and cut to 400 characters. The é case is 500 bytes but 499 characters, so the cut keeps
// é and 399 x's, which is 401 bytes.
TEST_F(SettingsCommandsTest, UpdateStoresTheSentTextAndAnswersWhatTheReadersMakeOfIt) {
  const std::string name450(450, 'n');
  const std::vector<PatchCase> cases = {
      {"theme outside the choices", {{"theme", "neon"}}, "theme", "neon", "theme", "system"},
      {"font size above the range", {{"editorFontSize", 30}}, "editor_font_size", "30", "editorFontSize", 24},
      {"negative integer", {{"cacheTtlDays", -5}}, "cache_ttl_days", "-5", "cacheTtlDays", 1},
      {"whole line height", {{"editorLineHeight", 2}}, "editor_line_height", "2", "editorLineHeight", 2.0},
      {"whole line height as real", {{"editorLineHeight", 2.0}}, "editor_line_height", "2", "editorLineHeight", 2.0},
      {"fractional line height", {{"editorLineHeight", 1.75}}, "editor_line_height", "1.75", "editorLineHeight", 1.75},
      {"huge line height has no exponent", {{"editorLineHeight", 1e20}}, "editor_line_height",
       "100000000000000000000", "editorLineHeight", 2.2},
      {"boolean false", {{"spellcheckEnabled", false}}, "spellcheck_enabled", "false", "spellcheckEnabled", false},
      {"long name is cut to 400 characters", {{"learnerName", name450}}, "learner_name", name450.substr(0, 400),
       "learnerName", name450.substr(0, 400)},
      {"name with blanks around", {{"learnerName", "  Aziz  "}}, "learner_name", "Aziz", "learnerName", "Aziz"},
      {"cut counts characters, not bytes", {{"learnerGoal", std::string(500, 'x').replace(0, 2, "\u00e9")}},
       "learner_goal", "\u00e9" + std::string(399, 'x'), "learnerGoal", "\u00e9" + std::string(399, 'x')},
      {"blank group id", {{"activeVocabularyGroupId", "   "}}, "active_vocabulary_group_id", "",
       "activeVocabularyGroupId", nullptr},
      {"empty api key", {{"geminiApiKey", ""}}, "gemini_api_key", "", "geminiApiKey", nullptr},
      {"bad e-mail", {{"translationContactEmail", "me@localhost"}}, "translation_contact_email", "me@localhost",
       "translationContactEmail", ""},
      {"snake_case key is ignored", {{"editor_font_size", 20}}, "editor_font_size", std::nullopt, "editorFontSize", 17},
      {"age", {{"learnerAge", 30}}, "learner_age", "30", "learnerAge", 30},
  };
  // Each case starts with no rows. settings_get must then equal the update reply, so both answer
  // through the same readers.
  for (const auto& c : cases) {
    exec("DELETE FROM settings");
    const Reply reply = app_.call("settings_update", {{"patch", c.patch}});
    ASSERT_TRUE(reply.ok()) << c.name << ": " << reply;
    EXPECT_EQ(stored(c.row_key), c.stored) << c.name;
    EXPECT_EQ(reply.value[c.json_key], c.answered) << c.name;
    EXPECT_EQ(app_.call("settings_get").value, reply.value) << c.name;
  }
}

// The one existing row stays the only row, and the reply reads it back as dark.
TEST_F(SettingsCommandsTest, UpdateWithAnEmptyPatchWritesNothingAndAnswersTheCurrentSettings) {
  exec("INSERT INTO settings VALUES ('theme', 'dark', 1)");
  const Reply reply = app_.call("settings_update", {{"patch", Json::object()}});
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value["theme"], "dark");
  EXPECT_EQ(count("settings"), 1);
}

// A null field is left alone. The short stored key "k1" is answered as the eight bullets only.
TEST_F(SettingsCommandsTest, UpdateWithNullLeavesTheStoredValue) {
  exec("INSERT INTO settings VALUES ('gemini_api_key', 'k1', 1)");
  const Reply reply = app_.call("settings_update", {{"patch", {{"geminiApiKey", nullptr}, {"theme", "dark"}}}});
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(stored("gemini_api_key"), "k1");
  EXPECT_EQ(reply.value["geminiApiKey"], "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022");  // the page sees the key masked
}

// The theme in the same patch is not stored either, so the group is checked before anything is
// written.
TEST_F(SettingsCommandsTest, UpdateWithAMissingGroupIsNotFoundAndStoresNothing) {
  const Reply reply =
      app_.call("settings_update", {{"patch", {{"theme", "dark"}, {"activeVocabularyGroupId", "deleted-group"}}}});
  ASSERT_TRUE(reply.is_error()) << reply;
  EXPECT_EQ(reply.value, Json::parse(R"({"code":"NOT_FOUND","message":"That vocabulary group could not be found",)"
                                     R"("transient":false})"));
  EXPECT_EQ(count("settings"), 0);
}

// The id is trimmed both before the group lookup and before it is stored.
TEST_F(SettingsCommandsTest, UpdateWithAnExistingGroupStoresTheTrimmedId) {
  exec("INSERT INTO vocabulary_groups (id, name, created_at, updated_at) VALUES ('g1', 'Verbs', 1, 1)");
  const Reply reply = app_.call("settings_update", {{"patch", {{"activeVocabularyGroupId", " g1 "}}}});
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(stored("active_vocabulary_group_id"), "g1");
  EXPECT_EQ(reply.value["activeVocabularyGroupId"], "g1");
}

struct RefusalCase {
  Json args;
  std::string refusal;
};

// A float for an integer field, a string for a boolean or a real, an integer for a string, and a
// missing patch are each refused. Nothing is stored, not even the valid theme sent with 17.5.
TEST_F(SettingsCommandsTest, UpdateRefusesAValueOfTheWrongTypeAndStoresNothing) {
  const std::vector<RefusalCase> cases = {
      {{{"patch", {{"theme", "dark"}, {"editorFontSize", 17.5}}}},
       "invalid args `patch` for command `settings_update`: invalid type: floating point `17.5`, expected i64"},
      {{{"patch", {{"spellcheckEnabled", "yes"}}}},
       "invalid args `patch` for command `settings_update`: invalid type: string \"yes\", expected a boolean"},
      {{{"patch", {{"editorLineHeight", "2"}}}},
       "invalid args `patch` for command `settings_update`: invalid type: string \"2\", expected f64"},
      {{{"patch", {{"theme", 1}}}},
       "invalid args `patch` for command `settings_update`: invalid type: integer `1`, expected a string"},
      {Json::object(),
       "invalid args `patch` for command `settings_update`: command settings_update missing required key patch"},
  };
  for (const auto& c : cases) {
    const Reply reply = app_.call("settings_update", c.args);
    ASSERT_TRUE(reply.is_refusal()) << reply;
    EXPECT_EQ(reply.refusal, c.refusal);
    EXPECT_EQ(count("settings"), 0);
  }
}

// Every row goes, including unknown keys and the auth token, and the reply equals the defaults.
TEST_F(SettingsCommandsTest, ResetRemovesEveryRowTheTokenIncluded) {
  exec("INSERT INTO settings VALUES ('theme', 'dark', 1), ('auth_token', 'a.b.c', 1), ('other', 'x', 1)");
  const Reply reply = app_.call("settings_reset");
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value, db::serialize_settings(db::default_settings()));
  EXPECT_EQ(count("settings"), 0);
  app_.with_db([](sqlite::Connection& conn) { EXPECT_EQ(db::get_auth_token(conn).value(), std::nullopt); });
}

// Answers 0 when the file is missing or cannot be read, so absent -wal and -shm files add nothing
// to a sum.
std::uint64_t size_of(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

TEST_F(SettingsCommandsTest, StorageInfoAddsTheWalAndShmFilesWhenPresent) {
  const auto db = app_.db_path();
  const Reply with_wal = app_.call("settings_storage_info");
  ASSERT_TRUE(with_wal.ok()) << with_wal;
  // A call has just gone through the open connection, and the -wal file is required before the
  // three sizes are summed.
  ASSERT_TRUE(std::filesystem::exists(db.string() + "-wal"));
  EXPECT_EQ(with_wal.value["databaseBytes"],
            size_of(db) + size_of(db.string() + "-wal") + size_of(db.string() + "-shm"));
  EXPECT_EQ(with_wal.value["appVersion"], "1.0.3");
  EXPECT_EQ(with_wal.value["databasePath"], db.string());

  // A checkpoint into the main file, then the companions go away as when the file is closed.
  exec("PRAGMA wal_checkpoint(TRUNCATE)");
  std::filesystem::remove(db.string() + "-wal");
  std::filesystem::remove(db.string() + "-shm");
  const Reply main_only = app_.call("settings_storage_info");
  ASSERT_TRUE(main_only.ok()) << main_only;
  // With the companion files gone, only the main file is counted. The key order is fixed as listed
  // below.
  EXPECT_EQ(main_only.value["databaseBytes"], size_of(db));
  std::vector<std::string> keys;
  for (const auto& [key, value] : main_only.value.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"appVersion", "databasePath", "databaseBytes", "dictionaryCacheEntries",
                                            "translationCacheEntries"}));
}

// Only dictionary_cache and translation_cache are emptied. lookup_history, learned_senses and
// settings keep their rows, and the reply carries the storage info with both cache counts at zero.
TEST_F(SettingsCommandsTest, ClearCacheEmptiesBothCachesAndKeepsLookupHistoryAndSettings) {
  exec(
      "INSERT INTO dictionary_cache VALUES ('cat', 'freeDictionary', '{}', 1), ('dog', 'wiktionary', '{}', 1);"
      "INSERT INTO translation_cache VALUES ('cat', 'en', 'uz', 'myMemory', 'mushuk', NULL, 1);"
      "INSERT INTO lookup_history (word, looked_up_at) VALUES ('cat', 1);"
      "INSERT INTO learned_senses (word, translation, created_at) VALUES ('cat', 'mushuk', 1);"
      "INSERT INTO settings VALUES ('theme', 'dark', 1);");
  const Reply before = app_.call("settings_storage_info");
  EXPECT_EQ(before.value["dictionaryCacheEntries"], 2);
  EXPECT_EQ(before.value["translationCacheEntries"], 1);

  const Reply reply = app_.call("settings_clear_cache");
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value["dictionaryCacheEntries"], 0);
  EXPECT_EQ(reply.value["translationCacheEntries"], 0);
  EXPECT_EQ(count("lookup_history"), 1);
  EXPECT_EQ(count("learned_senses"), 1);
  EXPECT_EQ(count("settings"), 1);
}

}  // namespace
}  // namespace tessavol
