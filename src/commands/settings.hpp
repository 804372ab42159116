#pragma once
// settings_get, settings_update, settings_reset, settings_storage_info, settings_clear_cache.

#include <filesystem>
#include <span>

#include "commands/mod.hpp"
#include "state.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> settings_commands();

// The path of the open database file; the data folder's tessavol.db when its lock is poisoned.
std::filesystem::path current_database_path(AppState& state);
// {"appVersion", "databasePath", "databaseBytes", "dictionaryCacheEntries",
//  "translationCacheEntries"}: the database file with its -wal and -shm, and the cache rows.
Result<Json> collect_storage_info(AppState& state);

}  // namespace tessavol::commands
