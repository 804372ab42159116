/*
 * Turns the key-value settings table into a Settings record and back. load_settings_map reads
 * every row; Reader trims each stored text and checks it against its allowed values, range or
 * form; load_settings keeps the default wherever a value is absent or fails. read_settings_patch
 * turns a JSON patch into row-key and text pairs whose texts take the forms Reader parses back:
 * decimal integers, fixed-notation reals and "true" or "false". The auth-token functions read,
 * delete or conditionally delete one row, and the _locked variants first take the database lock
 * held in AppState.
 */
#include "db/settings.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include "log.hpp"
#include "text.hpp"

namespace tessavol::db {

namespace {

// is_supported_target_lang accepts exactly these codes as written, so "UZ" is not one of them.
constexpr std::array<TargetLanguage, 8> kTargetLanguages = {{
    {"uz", "Uzbek"},
    {"ru", "Russian"},
    {"tr", "Turkish"},
    {"kk", "Kazakh"},
    {"ar", "Arabic"},
    {"es", "Spanish"},
    {"fr", "French"},
    {"de", "German"},
}};

// ---- parsing stored texts ----------------------------------------------------------------

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Calls visit with each character of text (invalid sequences as U+FFFD) and its byte range.
template <class Visit>
void for_each_char(std::string_view text, Visit&& visit) {
  // begin is kept so visit gets the bytes of the character just read; for an invalid sequence
  // those are the original bytes, while the character passed is U+FFFD.
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  while (i < length) {
    const std::int32_t begin = i;
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    visit(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c), text.substr(static_cast<std::size_t>(begin),
                                                                     static_cast<std::size_t>(i - begin)));
  }
}

bool has_control(std::string_view text) {
  bool found = false;
  // Control means 0 to 0x1F and 0x7F to 0x9F, so tabs and line breaks count.
  for_each_char(text, [&](char32_t c, std::string_view) { found = found || is_control(c); });
  return found;
}

bool is_contact_email(std::string_view text) {
  if (text.empty() || text.size() > 120) return false;
  bool blank = false;
  for_each_char(text, [&](char32_t c, std::string_view) { blank = blank || is_white_space(c); });
  if (blank || std::ranges::count(text, '@') != 1) return false;
  return text.substr(text.find('@') + 1).find('.') != std::string_view::npos;
}

// ---- the reading rules -------------------------------------------------------------------

class Reader {
 public:
  // Holds a reference, so the map must outlive the reader; load_settings keeps both in one scope.
  explicit Reader(const SettingsMap& map) : map_(map) {}

  // A present but blank value yields an empty string, not nullopt; the group lookup checks for
  // that itself.
  std::optional<std::string> trimmed(std::string_view key) const {
    const auto found = map_.find(std::string(key));
    if (found == map_.end()) return std::nullopt;
    return trim_white_space(found->second);
  }

  std::string choice(std::string_view key, std::initializer_list<std::string_view> allowed,
                     std::string fallback) const {
    auto value = trimmed(key);
    // Matching is exact after trimming: " dark " gives "dark", while "Dark" gives the fallback.
    if (value && std::ranges::find(allowed, *value) != allowed.end()) return *value;
    return fallback;
  }

  std::optional<std::int64_t> integer(std::string_view key) const {
    auto value = trimmed(key);
    return value ? parse_i64(*value) : std::nullopt;
  }

  // An out-of-range value is pulled to the nearest bound, not rejected: editor_font_size "30"
  // becomes 24, while "abc" keeps the fallback.
  std::int64_t clamped(std::string_view key, std::int64_t min, std::int64_t max, std::int64_t fallback) const {
    auto value = integer(key);
    return value ? std::clamp(*value, min, max) : fallback;
  }

  bool boolean(std::string_view key, bool fallback) const {
    auto value = trimmed(key);
    // An absent key compares unequal to every literal, so it falls through to the fallback, as
    // does any other text such as "yes".
    if (value == "true" || value == "1") return true;
    if (value == "false" || value == "0") return false;
    return fallback;
  }

  // Control characters removed wherever they stand, then trimmed; empty is absent.
  std::optional<std::string> text(std::string_view key) const {
    const auto found = map_.find(std::string(key));
    if (found == map_.end()) return std::nullopt;
    std::string kept;
    // Each non-control character is copied as its original bytes, so a name with an embedded line
    // break loses only the break; clean_setting_value instead drops a value holding any control.
    for_each_char(found->second, [&](char32_t c, std::string_view bytes) {
      if (!is_control(c)) kept += bytes;
    });
    std::string value = trim_white_space(kept);
    if (value.empty()) return std::nullopt;
    return value;
  }

 private:
  const SettingsMap& map_;
};

// ---- the patch ---------------------------------------------------------------------------

enum class PatchKind { Text, Integer, Real, Boolean };

struct PatchField {
  std::string_view json_key;
  std::string_view row_key;
  PatchKind kind;
};

// In the order the values are stored.
constexpr std::array<PatchField, 28> kPatchFields = {{
    {"theme", "theme", PatchKind::Text},
    {"uiLanguage", "ui_language", PatchKind::Text},
    {"editorFontSize", "editor_font_size", PatchKind::Integer},
    {"editorFontFamily", "editor_font_family", PatchKind::Text},
    {"editorWidth", "editor_width", PatchKind::Text},
    {"editorLineHeight", "editor_line_height", PatchKind::Real},
    {"spellcheckEnabled", "spellcheck_enabled", PatchKind::Boolean},
    {"lookupOnDoubleClick", "lookup_on_double_click", PatchKind::Boolean},
    {"autosaveIntervalMs", "autosave_interval_ms", PatchKind::Integer},
    {"dictionaryProvider", "dictionary_provider", PatchKind::Text},
    {"translationProvider", "translation_provider", PatchKind::Text},
    {"translationTargetLang", "translation_target_lang", PatchKind::Text},
    {"autoTranslateOnDefine", "auto_translate_on_define", PatchKind::Boolean},
    {"showEditorStats", "show_editor_stats", PatchKind::Boolean},
    {"reduceMotion", "reduce_motion", PatchKind::Boolean},
    {"cacheTtlDays", "cache_ttl_days", PatchKind::Integer},
    {"requestTimeoutMs", "request_timeout_ms", PatchKind::Integer},
    {"translationContactEmail", "translation_contact_email", PatchKind::Text},
    {"learnerCefrLevel", "learner_cefr_level", PatchKind::Text},
    {"reviewSessionSize", "review_session_size", PatchKind::Integer},
    {"rememberVocabularyGroup", "remember_vocabulary_group", PatchKind::Boolean},
    {"contributeVocabulary", "contribute_vocabulary", PatchKind::Boolean},
    {"activeVocabularyGroupId", "active_vocabulary_group_id", PatchKind::Text},
    {"geminiApiKey", "gemini_api_key", PatchKind::Text},
    {"learnerName", "learner_name", PatchKind::Text},
    {"learnerAge", "learner_age", PatchKind::Integer},
    {"learnerInterests", "learner_interests", PatchKind::Text},
    {"learnerGoal", "learner_goal", PatchKind::Text},
}};

// The shortest decimal text that reads back as value, never with an exponent.
std::string plain_decimal(double value) {
  // Fixed notation without a precision gives the shortest text that reads back to the same double:
  // 1.6 gives "1.6". 400 bytes cover the longest such text, over 300 digits for the largest and
  // smallest doubles.
  std::array<char, 400> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (error != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

json::Read<std::string> patch_value_text(const json::Json& value, PatchKind kind) {
  switch (kind) {
    case PatchKind::Text: return json::read_text(value);
    case PatchKind::Integer: {
      auto number = json::read_i64(value);
      if (!number) return std::unexpected(std::move(number.error()));
      return std::to_string(*number);
    }
    case PatchKind::Real:
      // Any JSON number is accepted, integers included; other types fail with an invalid-type
      // error naming f64.
      if (!value.is_number()) return std::unexpected(json::invalid_type(value, "f64"));
      return plain_decimal(value.get<double>());
    case PatchKind::Boolean: {
      auto flag = json::read_bool(value);
      if (!flag) return std::unexpected(std::move(flag.error()));
      return std::string(*flag ? "true" : "false");
    }
  }
  return std::unexpected(std::string("unknown setting kind"));
}

spdlog::logger& state_log() { return log_for("tessavol_lib::state"); }

}  // namespace

std::span<const TargetLanguage> target_languages() { return kTargetLanguages; }

bool is_supported_target_lang(std::string_view code) {
  return std::ranges::any_of(kTargetLanguages, [&](const TargetLanguage& language) { return language.code == code; });
}

// Empty optional fields are written as JSON null, so every key is present in the output.
json::Json serialize_settings(const Settings& s) {
  json::Json out = json::Json::object();
  out["theme"] = s.theme;
  out["uiLanguage"] = s.ui_language;
  out["editorFontSize"] = s.editor_font_size;
  out["editorFontFamily"] = s.editor_font_family;
  out["editorWidth"] = s.editor_width;
  out["editorLineHeight"] = s.editor_line_height;
  out["spellcheckEnabled"] = s.spellcheck_enabled;
  out["lookupOnDoubleClick"] = s.lookup_on_double_click;
  out["autosaveIntervalMs"] = s.autosave_interval_ms;
  out["dictionaryProvider"] = s.dictionary_provider;
  out["translationProvider"] = s.translation_provider;
  out["translationTargetLang"] = s.translation_target_lang;
  out["autoTranslateOnDefine"] = s.auto_translate_on_define;
  out["showEditorStats"] = s.show_editor_stats;
  out["reduceMotion"] = s.reduce_motion;
  out["cacheTtlDays"] = s.cache_ttl_days;
  out["requestTimeoutMs"] = s.request_timeout_ms;
  out["translationContactEmail"] = s.translation_contact_email;
  out["learnerCefrLevel"] = s.learner_cefr_level;
  out["reviewSessionSize"] = s.review_session_size;
  out["rememberVocabularyGroup"] = s.remember_vocabulary_group;
  out["activeVocabularyGroupId"] = json::or_null(s.active_vocabulary_group_id);
  out["contributeVocabulary"] = s.contribute_vocabulary;
  out["geminiApiKey"] = json::or_null(s.gemini_api_key);
  out["learnerName"] = json::or_null(s.learner_name);
  out["learnerAge"] = json::or_null(s.learner_age);
  out["learnerInterests"] = json::or_null(s.learner_interests);
  out["learnerGoal"] = json::or_null(s.learner_goal);
  return out;
}

json::Read<SettingsPatch> read_settings_patch(const json::Json& value) {
  // A value the fields reader rejects fails here with an error naming the struct.
  auto fields = json::Fields::of(value, "struct SettingsPatch");
  if (!fields) return std::unexpected(std::move(fields.error()));
  SettingsPatch patch;
  for (const PatchField& field : kPatchFields) {
    auto found = fields->find(field.json_key);
    if (!found) return std::unexpected(std::move(found.error()));
    // A missing key and an explicit null are both skipped, so a patch cannot clear a setting. The
    // first field whose value has the wrong type fails the whole patch.
    if (*found == nullptr || (*found)->is_null()) continue;
    auto text = patch_value_text(**found, field.kind);
    if (!text) return std::unexpected(std::move(text.error()));
    // Pairs come out in kPatchFields order, under row keys rather than JSON keys.
    patch.values.emplace_back(field.row_key, std::move(*text));
  }
  return patch;
}

Result<SettingsMap> load_settings_map(sqlite::Connection& conn) {
  SettingsMap map;
  // key is the ON CONFLICT target in upsert_setting, which SQLite requires to be unique, so each
  // key arrives once.
  auto read = conn.for_each("SELECT key, value FROM settings", [&](const sqlite::Row& row) {
    map.emplace(row.get<std::string>(0), row.get<std::string>(1));
  });
  if (!read) return std::unexpected(read.error());
  return map;
}

std::optional<std::string> clean_setting_value(const SettingsMap& map, std::string_view key) {
  const auto found = map.find(std::string(key));
  if (found == map.end()) return std::nullopt;
  std::string value = trim_white_space(found->second);
  // A blank value, or one holding any control character, is dropped whole rather than stripped.
  if (value.empty() || has_control(value)) return std::nullopt;
  return value;
}

Result<std::optional<std::string>> get_auth_token(sqlite::Connection& conn) {
  // The whole table is read for one row; a read failure is returned, and an absent or unusable
  // token comes back as nullopt.
  auto map = load_settings_map(conn);
  if (!map) return std::unexpected(map.error());
  return clean_setting_value(*map, kAuthTokenKey);
}

Result<void> clear_auth_token(sqlite::Connection& conn) {
  auto deleted = conn.execute("DELETE FROM settings WHERE key = ?1", kAuthTokenKey);
  if (!deleted) return std::unexpected(deleted.error());
  return {};
}

Result<void> clear_auth_token_locked(AppState& state) {
  // A lock failure is returned as is; **db reaches the connection through the guard, which stays
  // held until the delete has returned.
  auto db = state.db.lock();
  if (!db) return std::unexpected(db.error());
  return clear_auth_token(**db);
}

Result<void> clear_auth_token_if(sqlite::Connection& conn, std::string_view token) {
  // The value test removes the token only while it is still the one given; a different token
  // stored since then stays.
  auto deleted = conn.execute("DELETE FROM settings WHERE key = ?1 AND value = ?2", kAuthTokenKey, token);
  if (!deleted) return std::unexpected(deleted.error());
  return {};
}

Result<void> upsert_setting(sqlite::Connection& conn, std::string_view key, std::string_view value) {
  // The row is inserted, or an existing key gets the new value and updated_at, stamped with
  // now_ms().
  auto written = conn.execute(
      "INSERT INTO settings (key, value, updated_at) VALUES (?1, ?2, ?3) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = excluded.updated_at",
      key, value, now_ms());
  if (!written) return std::unexpected(written.error());
  return {};
}

Settings default_settings() { return Settings{}; }

Result<Settings> load_settings(sqlite::Connection& conn) {
  auto map = load_settings_map(conn);
  if (!map) return std::unexpected(map.error());
  const Reader read(*map);
  Settings s = default_settings();

  // The remembered group is kept only while its row exists. A deleted group leaves the default,
  // and a failing lookup fails the whole load.
  if (auto group = read.trimmed(kActiveGroupKey); group && !group->empty()) {
    auto exists = conn.query_optional("SELECT 1 FROM vocabulary_groups WHERE id = ?1",
                                      [](const sqlite::Row& row) { return row.get<std::int64_t>(0); }, *group);
    if (!exists) return std::unexpected(exists.error());
    if (*exists) s.active_vocabulary_group_id = *group;
  }

  s.theme = read.choice("theme", {"light", "dark", "system"}, s.theme);
  s.ui_language = read.choice("ui_language", {"en", "uz"}, s.ui_language);
  s.editor_font_size = read.clamped("editor_font_size", 14, 24, s.editor_font_size);
  s.editor_font_family = read.choice("editor_font_family", {"sans", "serif", "mono"}, s.editor_font_family);
  s.editor_width = read.choice("editor_width", {"narrow", "comfortable", "wide", "full"}, s.editor_width);
  // isfinite keeps an infinity or NaN from parse_f64 out before the clamp to 1.4 to 2.2, so "3"
  // gives 2.2.
  if (auto text = read.trimmed("editor_line_height")) {
    if (auto height = parse_f64(*text); height && std::isfinite(*height))
      s.editor_line_height = std::clamp(*height, 1.4, 2.2);
  }
  s.spellcheck_enabled = read.boolean("spellcheck_enabled", s.spellcheck_enabled);
  s.lookup_on_double_click = read.boolean("lookup_on_double_click", s.lookup_on_double_click);
  s.autosave_interval_ms = read.clamped("autosave_interval_ms", 300, 10000, s.autosave_interval_ms);
  s.dictionary_provider = read.choice("dictionary_provider", {"freeDictionary", "wiktionary"}, s.dictionary_provider);
  s.translation_provider = read.choice("translation_provider", {"myMemory", "googleWeb"}, s.translation_provider);
  if (auto code = read.trimmed("translation_target_lang"); code && is_supported_target_lang(*code))
    s.translation_target_lang = *code;
  s.auto_translate_on_define = read.boolean("auto_translate_on_define", s.auto_translate_on_define);
  s.show_editor_stats = read.boolean("show_editor_stats", s.show_editor_stats);
  s.reduce_motion = read.boolean("reduce_motion", s.reduce_motion);
  s.cache_ttl_days = read.clamped("cache_ttl_days", 1, 3650, s.cache_ttl_days);
  s.request_timeout_ms = read.clamped("request_timeout_ms", 2000, 30000, s.request_timeout_ms);
  if (auto email = read.trimmed("translation_contact_email"); email && is_contact_email(*email))
    s.translation_contact_email = *email;
  s.learner_cefr_level = read.choice("learner_cefr_level", {"A1", "A2", "B1", "B2", "C1", "C2"}, s.learner_cefr_level);
  // Only the exact sizes 5, 10, 15 and 20 are kept, with no clamping: "12" keeps the default. A
  // missing or unparsable value is nullopt, which equals none of them.
  if (auto size = read.integer("review_session_size"); size == 5 || size == 10 || size == 15 || size == 20)
    s.review_session_size = *size;
  s.remember_vocabulary_group = read.boolean("remember_vocabulary_group", s.remember_vocabulary_group);
  s.contribute_vocabulary = read.boolean("contribute_vocabulary", s.contribute_vocabulary);
  // The key and the three learner texts are assigned outright, so an absent or rejected value
  // leaves them nullopt.
  s.gemini_api_key = clean_setting_value(*map, "gemini_api_key");
  s.learner_name = read.text("learner_name");
  // An age that is not an integer or lies outside 5 to 120 leaves the default.
  if (auto age = read.integer("learner_age"); age && *age >= 5 && *age <= 120) s.learner_age = *age;
  s.learner_interests = read.text("learner_interests");
  s.learner_goal = read.text("learner_goal");
  return s;
}

Result<Settings> load_settings_locked(AppState& state) {
  auto db = state.db.lock();
  if (!db) return std::unexpected(db.error());
  return load_settings(**db);
}

// Never fails: a lock or read error is logged as a warning and the defaults are returned, so
// callers cannot tell defaults from stored values.
Settings state_settings(AppState& state) {
  auto settings = load_settings_locked(state);
  if (settings) return *settings;
  state_log().warn("settings unreadable, using defaults: {}", app_error_message(settings.error()));
  return default_settings();
}

}  // namespace tessavol::db
