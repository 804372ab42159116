#pragma once
// The learner's preferences: the settings table read as a typed record. Stored values are
// texts; a missing, malformed or out-of-range value reads as the key's default (or clamped,
// or absent) and never fails a read. The table also holds the session token "auth_token".

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.hpp"
#include "json_read.hpp"
#include "sqlite.hpp"
#include "state.hpp"

namespace tessavol::db {

struct Settings {
  std::string theme = "system";
  std::string ui_language = "en";
  std::int64_t editor_font_size = 17;
  std::string editor_font_family = "serif";
  std::string editor_width = "comfortable";
  double editor_line_height = 1.75;
  bool spellcheck_enabled = true;
  bool lookup_on_double_click = false;
  std::int64_t autosave_interval_ms = 1000;
  std::string dictionary_provider = "freeDictionary";
  std::string translation_provider = "myMemory";
  std::string translation_target_lang = "uz";
  bool auto_translate_on_define = true;
  bool show_editor_stats = true;
  bool reduce_motion = false;
  std::int64_t cache_ttl_days = 90;
  std::int64_t request_timeout_ms = 12000;
  std::string translation_contact_email;
  std::string learner_cefr_level = "A2";
  std::int64_t review_session_size = 10;
  bool remember_vocabulary_group = false;
  std::optional<std::string> active_vocabulary_group_id;
  bool contribute_vocabulary = true;
  std::optional<std::string> gemini_api_key;
  std::optional<std::string> learner_name;
  std::optional<std::int64_t> learner_age;
  std::optional<std::string> learner_interests;
  std::optional<std::string> learner_goal;

  bool operator==(const Settings&) const = default;
};

// The 28 camelCase keys in declared order; absent optional values as null.
json::Json serialize_settings(const Settings& settings);

// A change of some settings, read from the page: the fields given (not null) as row key and
// value text (strings unchanged, integers in decimal, the line height in its shortest plain
// decimal form, booleans "true"/"false"), in the order they are stored.
struct SettingsPatch {
  std::vector<std::pair<std::string, std::string>> values;
};
// Refuses a value of the wrong JSON type with the reader's message; ignores unknown keys.
json::Read<SettingsPatch> read_settings_patch(const json::Json& value);

inline constexpr std::string_view kAuthTokenKey = "auth_token";
inline constexpr std::string_view kActiveGroupKey = "active_vocabulary_group_id";

struct TargetLanguage {
  std::string_view code;
  std::string_view name;
};
// "uz" Uzbek, "ru" Russian, "tr" Turkish, "kk" Kazakh, "ar" Arabic, "es" Spanish,
// "fr" French, "de" German.
std::span<const TargetLanguage> target_languages();
bool is_supported_target_lang(std::string_view code);

using SettingsMap = std::map<std::string, std::string>;

// The caller holds the db lock for every function taking a connection.
Result<SettingsMap> load_settings_map(sqlite::Connection& conn);
// Trimmed; absent when empty or when a control character remains inside.
std::optional<std::string> clean_setting_value(const SettingsMap& map, std::string_view key);
Result<std::optional<std::string>> get_auth_token(sqlite::Connection& conn);
Result<void> clear_auth_token(sqlite::Connection& conn);
Result<void> clear_auth_token_locked(AppState& state);
// Deletes the token only while it is still token, so the refusal of an older session's request
// never signs out a newer sign-in.
Result<void> clear_auth_token_if(sqlite::Connection& conn, std::string_view token);
// Stores value exactly as given, stamped with now_ms.
Result<void> upsert_setting(sqlite::Connection& conn, std::string_view key, std::string_view value);

Settings default_settings();
Result<Settings> load_settings(sqlite::Connection& conn);
Result<Settings> load_settings_locked(AppState& state);
// For callers that must go on without settings: defaults (and a warning) when unreadable.
Settings state_settings(AppState& state);

}  // namespace tessavol::db
