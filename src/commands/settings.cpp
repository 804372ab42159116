/*
 * Defines the settings commands and the storage report. Settings go to the page with the AI key
 * masked, and an update drops a masked key coming back, checks any active group, then trims,
 * shortens and writes every value in one transaction. settings_clear_cache empties both cache
 * tables. collect_storage_info counts cache rows under the database lock, releases it, then sums
 * the sizes of the database file and its -wal and -shm files.
 */
#include "commands/settings.hpp"

#include <sys/stat.h>

#include <array>

#include "db/accounts.hpp"
#include "db/settings.hpp"
#include "text.hpp"

namespace tessavol::commands {

namespace {

// Each stored value is trimmed, then cut to its first 400 characters.
constexpr std::size_t kSettingValueMaxChars = 400;

// A file that stat cannot read, such as an absent -wal, adds 0 bytes rather than failing the
// report.
std::uint64_t file_size_or_zero(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

// The page learns only that an AI key is set and its last characters; the key stays here.
// Eight dots then the last four characters, as the page itself masks a key.
constexpr std::string_view kKeyMask = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
// A key shorter than 12 characters shows only the eight dots, so an 11-character key reveals
// nothing. A 20-character key shows the dots followed by its last 4 characters.
constexpr std::uint64_t kKeyCharsBeforeShowingEnd = 12;
constexpr std::uint64_t kKeyEndChars = 4;
// The settings key whose value is the AI key; drop_masked_key matches patch entries against it.
constexpr std::string_view kAiKeySetting = "gemini_api_key";

std::string masked_key(std::string_view key) {
  const auto count = char_count(key);
  if (count < kKeyCharsBeforeShowingEnd) return std::string(kKeyMask);
  // first_chars counts characters, and its size gives the byte offset where the last four
  // characters start, so multi-byte characters are never split.
  const auto hidden = first_chars(key, count - kKeyEndChars).size();
  return std::string(kKeyMask) + std::string(key.substr(hidden));
}

Json settings_for_page(const db::Settings& settings) {
  Json out = db::serialize_settings(settings);
  // Only a stored key is replaced; without one, the serialized settings go out unchanged.
  if (settings.gemini_api_key) out["geminiApiKey"] = masked_key(*settings.gemini_api_key);
  return out;
}

// A masked key coming back from the page is the stored key unchanged, never a new one.
void drop_masked_key(db::SettingsPatch& patch) {
  // Leading white space is trimmed before the dots are compared, so a padded masked value is
  // dropped as well.
  std::erase_if(patch.values, [](const auto& entry) {
    return entry.first == kAiKeySetting && trim_white_space(entry.second).starts_with(kKeyMask);
  });
}

Result<Json> settings_json(sqlite::Connection& conn) {
  auto settings = db::load_settings(conn);
  if (!settings) return std::unexpected(settings.error());
  return settings_for_page(*settings);
}

// The group id of a patch is stored only when that group exists.
Result<void> check_active_group(sqlite::Connection& conn, db::SettingsPatch& patch) {
  // The trimmed value is written back into the patch, so the stored group id is the trimmed one.
  for (auto& [key, value] : patch.values) {
    if (key != db::kActiveGroupKey) continue;
    value = trim_white_space(value);
    // An empty group id is accepted without a lookup, and any later entries are not checked.
    if (value.empty()) return {};
    auto exists = conn.query_optional("SELECT 1 FROM vocabulary_groups WHERE id = ?1",
                                      [](const sqlite::Row& row) { return row.get<std::int64_t>(0); }, value);
    if (!exists) return std::unexpected(exists.error());
    // A group id that no vocabulary_groups row has fails the whole update before anything is
    // written.
    if (!*exists) return std::unexpected(not_found_error("That vocabulary group"));
  }
  return {};
}

Answer settings_get(App& app, const Args&) {
  auto settings = db::load_settings_locked(*app.state);
  if (!settings) return settings.error();
  return settings_for_page(*settings);
}

Answer settings_update(App& app, const Args& args) {
  auto patch = args.required<db::SettingsPatch>("patch", db::read_settings_patch);
  if (!patch) return patch.error();
  drop_masked_key(*patch);
  auto db = app.state->db.lock();
  if (!db) return db.error();
  sqlite::Connection& conn = **db;
  if (auto checked = check_active_group(conn, *patch); !checked) return checked.error();

  // All values are written inside one transaction. An early return on a failed write happens
  // before commit.
  auto tx = conn.transaction();
  if (!tx) return tx.error();
  for (const auto& [key, value] : patch->values) {
    auto written = db::upsert_setting(conn, key, first_chars(trim_white_space(value), kSettingValueMaxChars));
    if (!written) return written.error();
  }
  if (auto committed = tx->commit(); !committed) return committed.error();
  // The answer is the settings reloaded after the commit, masked for the page.
  return settings_json(conn);
}

Answer settings_reset(App& app, const Args&) {
  auto db = app.state->db.lock();
  if (!db) return db.error();
  // Every settings row is deleted; the answer is what load_settings then returns.
  if (auto deleted = (*db)->execute("DELETE FROM settings"); !deleted) return deleted.error();
  return settings_json(**db);
}

Answer settings_storage_info(App& app, const Args&) { return collect_storage_info(*app.state); }

Answer settings_clear_cache(App& app, const Args&) {
  {
    auto db = app.state->db.lock();
    if (!db) return db.error();
    auto tx = (*db)->transaction();
    if (!tx) return tx.error();
    for (const char* sql : {"DELETE FROM dictionary_cache", "DELETE FROM translation_cache"}) {
      if (auto deleted = (*db)->execute(sql); !deleted) return deleted.error();
    }
    if (auto committed = tx->commit(); !committed) return committed.error();
  }
  return collect_storage_info(*app.state);
}

const std::array<CommandEntry, 5> kCommands = {{
    {"settings_get", sync_command<settings_get>},
    {"settings_update", sync_command<settings_update>},
    {"settings_reset", sync_command<settings_reset>},
    {"settings_storage_info", sync_command<settings_storage_info>},
    {"settings_clear_cache", sync_command<settings_clear_cache>},
}};

}  // namespace

std::span<const CommandEntry> settings_commands() { return kCommands; }

std::filesystem::path current_database_path(AppState& state) {
  auto path = state.db_path.lock();
  // When the path's lock cannot be taken, the default file name in the data folder is used.
  if (!path) return state.data_dir / db::kDatabaseFileName;
  return **path;
}

Result<Json> collect_storage_info(AppState& state) {
  std::int64_t dictionary_entries = 0;
  std::int64_t translation_entries = 0;
  {
    auto db = state.db.lock();
    if (!db) return std::unexpected(db.error());
    auto dictionary = (*db)->query_value<std::int64_t>("SELECT COUNT(*) FROM dictionary_cache");
    if (!dictionary) return std::unexpected(dictionary.error());
    auto translation = (*db)->query_value<std::int64_t>("SELECT COUNT(*) FROM translation_cache");
    if (!translation) return std::unexpected(translation.error());
    dictionary_entries = *dictionary;
    translation_entries = *translation;
  }
  const std::filesystem::path path = current_database_path(state);
  std::uint64_t bytes = 0;
  // The empty suffix measures the database file itself. The -wal and -shm sizes are added to it.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::path file = path;
    file += suffix;
    bytes += file_size_or_zero(file);
  }
  Json info = Json::object();
  info["appVersion"] = state.app_version;
  // The native path is converted to valid UTF-8 so it can be stored in the JSON.
  info["databasePath"] = to_valid_utf8(path.native());
  info["databaseBytes"] = bytes;
  info["dictionaryCacheEntries"] = dictionary_entries;
  info["translationCacheEntries"] = translation_entries;
  return info;
}

}  // namespace tessavol::commands
