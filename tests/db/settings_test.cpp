/*
 * Exercises the settings store against a fresh database from open_database. Raw text is written
 * with upsert_setting and read back through load_settings, then checked either as a whole Settings
 * value or as the JSON from serialize_settings. The main table of cases maps stored text to the
 * value that reading produces, covering clamping, trimming, fallback to defaults and nulling.
 * Other tests cover how the active group depends on a row in vocabulary_groups, the auth-token
 * helpers, the upsert timestamp, the fallback when state cannot read the database, and the fixed
 * list of target languages.
 */
#include "db/settings.hpp"

#include <gtest/gtest.h>

#include "db/database.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace tessavol::db {
namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_database(dir_ / "tessavol.db");
    ASSERT_TRUE(opened.has_value());
    conn_ = std::move(*opened);
  }
  // ASSERT inside this helper ends only the helper on failure, not the calling test.
  void store(const std::string& key, const std::string& value) { ASSERT_TRUE(upsert_setting(conn_, key, value)); }
  // A failed load is recorded with EXPECT but does not stop the test. The caller then gets a
  // default-constructed Settings, so later comparisons also fail visibly.
  Settings read() {
    auto settings = load_settings(conn_);
    EXPECT_TRUE(settings.has_value());
    return settings.value_or(Settings{});
  }

  testing::TempDir dir_;
  sqlite::Connection conn_;
};

TEST_F(SettingsStoreTest, EmptyTableReadsAsTheDefaults) {
  const json::Json expected = json::parse_strict(R"({
    "theme": "system", "uiLanguage": "en", "editorFontSize": 17, "editorFontFamily": "serif",
    "editorWidth": "comfortable", "editorLineHeight": 1.75, "spellcheckEnabled": true,
    "lookupOnDoubleClick": false, "autosaveIntervalMs": 1000, "dictionaryProvider": "freeDictionary",
    "translationProvider": "myMemory", "translationTargetLang": "uz", "autoTranslateOnDefine": true,
    "showEditorStats": true, "reduceMotion": false, "cacheTtlDays": 90, "requestTimeoutMs": 12000,
    "translationContactEmail": "", "learnerCefrLevel": "A2", "reviewSessionSize": 10,
    "rememberVocabularyGroup": false, "activeVocabularyGroupId": null, "contributeVocabulary": true,
    "geminiApiKey": null, "learnerName": null, "learnerAge": null, "learnerInterests": null,
    "learnerGoal": null})").value();
  // Compares the dumped texts, so every key and every value type must match the expected document.
  // Absent optional values must dump as null.
  EXPECT_EQ(json::dump(serialize_settings(read())), json::dump(expected));
  EXPECT_EQ(read(), default_settings());
}

struct StoredCase {
  std::string key;
  std::string stored;
  std::string json_key;
  json::Json expected;
};

// The 122-byte address is rejected while the same text shortened by 2 bytes is kept, so the length
// limit falls between 120 and 121 bytes.
TEST_F(SettingsStoreTest, StoredTextReadsAsItsRuleSays) {
  const std::string long_email = std::string(110, 'a') + "@example.org";  // 122 bytes
  // Worked rules, read from the cases below. Font size clamps to 14..24, so 30 gives 24 and -16
  // gives 14, and the maximum int64 clamps too. Text that is not a whole number, including a value
  // that overflows int64, falls back to the default 17. Line height clamps to 1.4..2.2, and inf,
  // NaN or trailing text give 1.75. Theme is trimmed but matched by case. Booleans accept 0/1 and
  // lower-case false/true, and other spellings read as the default. Age outside the shown range
  // becomes null, while 120 is kept.
  const std::vector<StoredCase> cases = {
      {"editor_font_size", "30", "editorFontSize", 24},
      {"editor_font_size", "9", "editorFontSize", 14},
      {"editor_font_size", "  16 ", "editorFontSize", 16},
      {"editor_font_size", "+16", "editorFontSize", 16},
      {"editor_font_size", "-16", "editorFontSize", 14},
      {"editor_font_size", "16.5", "editorFontSize", 17},
      {"editor_font_size", "big", "editorFontSize", 17},
      {"editor_font_size", "+", "editorFontSize", 17},
      {"editor_font_size", "-", "editorFontSize", 17},
      {"editor_font_size", "+-16", "editorFontSize", 17},
      {"editor_font_size", "", "editorFontSize", 17},
      {"editor_font_size", "12345678901234567890", "editorFontSize", 17},
      {"editor_font_size", "9223372036854775807", "editorFontSize", 24},
      {"editor_font_size", "-9223372036854775808", "editorFontSize", 14},
      {"autosave_interval_ms", "50", "autosaveIntervalMs", 300},
      {"cache_ttl_days", "0", "cacheTtlDays", 1},
      {"request_timeout_ms", "60000", "requestTimeoutMs", 30000},
      {"editor_line_height", "3", "editorLineHeight", 2.2},
      {"editor_line_height", "1", "editorLineHeight", 1.4},
      {"editor_line_height", " 1.9 ", "editorLineHeight", 1.9},
      {"editor_line_height", "+1.5", "editorLineHeight", 1.5},
      {"editor_line_height", "inf", "editorLineHeight", 1.75},
      {"editor_line_height", "-inf", "editorLineHeight", 1.75},
      {"editor_line_height", "NaN", "editorLineHeight", 1.75},
      {"editor_line_height", "1.5x", "editorLineHeight", 1.75},
      {"theme", "Dark", "theme", "system"},
      {"theme", " dark\n", "theme", "dark"},
      {"spellcheck_enabled", "0", "spellcheckEnabled", false},
      {"spellcheck_enabled", "false", "spellcheckEnabled", false},
      {"spellcheck_enabled", "FALSE", "spellcheckEnabled", true},
      {"lookup_on_double_click", "1", "lookupOnDoubleClick", true},
      {"lookup_on_double_click", "TRUE", "lookupOnDoubleClick", false},
      {"lookup_on_double_click", "yes", "lookupOnDoubleClick", false},
      {"review_session_size", "12", "reviewSessionSize", 10},
      {"review_session_size", "20", "reviewSessionSize", 20},
      {"review_session_size", "+5", "reviewSessionSize", 5},
      {"learner_age", "4", "learnerAge", nullptr},
      {"learner_age", "121", "learnerAge", nullptr},
      {"learner_age", "+30", "learnerAge", 30},
      {"learner_age", "120", "learnerAge", 120},
      {"translation_contact_email", "me@example.org", "translationContactEmail", "me@example.org"},
      {"translation_contact_email", "@example.org", "translationContactEmail", "@example.org"},
      {"translation_contact_email", " me@example.org ", "translationContactEmail", "me@example.org"},
      {"translation_contact_email", "me@localhost", "translationContactEmail", ""},
      {"translation_contact_email", "me@a@b.org", "translationContactEmail", ""},
      {"translation_contact_email", "me @example.org", "translationContactEmail", ""},
      {"translation_contact_email", "me\u00A0x@example.org", "translationContactEmail", ""},
      {"translation_contact_email", "me.example.org", "translationContactEmail", ""},
      {"translation_contact_email", long_email, "translationContactEmail", ""},
      {"translation_contact_email", long_email.substr(2), "translationContactEmail", long_email.substr(2)},
      {"translation_target_lang", "DE", "translationTargetLang", "uz"},
      {"translation_target_lang", "de", "translationTargetLang", "de"},
      {"learner_cefr_level", "b2", "learnerCefrLevel", "A2"},
      {"learner_cefr_level", "C1", "learnerCefrLevel", "C1"},
      {"learner_name", "Ali\tya", "learnerName", "Aliya"},
      {"learner_name", "  Ali \u0085\u007f ", "learnerName", "Ali"},
      {"learner_name", "   ", "learnerName", nullptr},
      {"learner_goal", "\n\t", "learnerGoal", nullptr},
      {"gemini_api_key", " key-1 ", "geminiApiKey", "key-1"},
      {"gemini_api_key", "key\t1", "geminiApiKey", nullptr},
      {"gemini_api_key", "key\u00851", "geminiApiKey", nullptr},
      {"gemini_api_key", "   ", "geminiApiKey", nullptr},
      {"active_vocabulary_group_id", "gone", "activeVocabularyGroupId", nullptr},
      {"active_vocabulary_group_id", "  ", "activeVocabularyGroupId", nullptr},
  };
  // The settings table is emptied for each case so only the row under test can affect the value
  // read.
  for (const auto& c : cases) {
    ASSERT_TRUE(conn_.execute("DELETE FROM settings"));
    store(c.key, c.stored);
    EXPECT_EQ(serialize_settings(read())[c.json_key], c.expected) << c.key << " = \"" << c.stored << "\"";
  }
}

// The stored text keeps its spaces. Each read trims it and checks that the group still exists, so
// deleting the group changes what is read without rewriting the row.
TEST_F(SettingsStoreTest, ActiveGroupIsKeptOnlyWhileTheGroupExists) {
  ASSERT_TRUE(conn_.execute("INSERT INTO vocabulary_groups (id, name, created_at, updated_at) VALUES ('g1', 'G', 1, 1)"));
  store("active_vocabulary_group_id", " g1 ");
  EXPECT_EQ(read().active_vocabulary_group_id, "g1");
  ASSERT_TRUE(conn_.execute("DELETE FROM vocabulary_groups"));
  EXPECT_EQ(read().active_vocabulary_group_id, std::nullopt);
  EXPECT_EQ(conn_.query_value<std::string>("SELECT value FROM settings WHERE key = 'active_vocabulary_group_id'"),
            " g1 ");
}

// Keys that Settings does not know, including the auth token's row, leave the defaults unchanged,
// and reading does not delete them.
TEST_F(SettingsStoreTest, UnknownRowsStayInTheTableAndDoNotShow) {
  store("some_future_key", "x");
  store("auth_token", "tok");
  EXPECT_EQ(read(), default_settings());
  EXPECT_EQ(conn_.query_value<std::int64_t>("SELECT COUNT(*) FROM settings"), 2);
}

// The token is trimmed of surrounding whitespace. A control character inside it makes it read as
// absent. Clearing succeeds both when the row is missing and when it exists, and leaves the table
// empty.
TEST_F(SettingsStoreTest, AuthTokenIsCleanedAndClearingAMissingRowSucceeds) {
  EXPECT_EQ(get_auth_token(conn_).value(), std::nullopt);
  EXPECT_TRUE(clear_auth_token(conn_));
  store("auth_token", " a.b.c\n");
  EXPECT_EQ(get_auth_token(conn_).value(), "a.b.c");
  store("auth_token", "a.b\u0001.c");
  EXPECT_EQ(get_auth_token(conn_).value(), std::nullopt);
  EXPECT_TRUE(clear_auth_token(conn_));
  EXPECT_EQ(conn_.query_value<std::int64_t>("SELECT COUNT(*) FROM settings"), 0);
}

// The second store overwrites the first under the same key, and updated_at is set to a positive
// time.
TEST_F(SettingsStoreTest, UpsertReplacesTheValueAndStampsTheTime) {
  store("theme", "dark");
  store("theme", "light");
  EXPECT_EQ(conn_.query_value<std::string>("SELECT value FROM settings WHERE key = 'theme'"), "light");
  EXPECT_GT(conn_.query_value<std::int64_t>("SELECT updated_at FROM settings WHERE key = 'theme'").value_or(0), 0);
}

// A default-constructed Connection is closed. state_settings must still return the defaults and
// log exactly one warning under the state target, carrying the store's error text.
TEST(SettingsStateTest, UnreadableSettingsFallBackToDefaultsWithAWarning) {
  testing::TempDir dir;
  AppState state(sqlite::Connection(), dir / "tessavol.db", dir.path(), "1.0.3");  // closed connection
  testing::LogCapture log;
  EXPECT_EQ(state_settings(state), default_settings());
  EXPECT_EQ(log.of("tessavol_lib::state"),
            std::vector<std::string>{
                "WARN|settings unreadable, using defaults: Could not read or write local data: the database "
                "connection is closed"});
}

// The list order is fixed, and code lookup is case-sensitive, so "UZ" is refused while "uz" is
// listed.
TEST(TargetLanguagesTest, EightCodesInOrder) {
  std::vector<std::string> listed;
  for (const auto& language : target_languages()) listed.push_back(std::string(language.code) + " " + std::string(language.name));
  EXPECT_EQ(listed, (std::vector<std::string>{"uz Uzbek", "ru Russian", "tr Turkish", "kk Kazakh", "ar Arabic",
                                              "es Spanish", "fr French", "de German"}));
  EXPECT_TRUE(is_supported_target_lang("kk"));
  EXPECT_FALSE(is_supported_target_lang("en"));
  EXPECT_FALSE(is_supported_target_lang("UZ"));
}

}  // namespace
}  // namespace tessavol::db
