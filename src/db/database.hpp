#pragma once
// Opening an account database (folder, file, pragmas, migrations, built-in tags) and switching
// the open one while the program runs.

#include <filesystem>
#include <string_view>

#include "error.hpp"
#include "sqlite.hpp"
#include "state.hpp"

namespace tessavol::db {

// Creates folder and its missing ancestors, each new one readable by the owner only (0700).
Result<void> create_private_folders(const std::filesystem::path& folder);

// The folder is made (0700 for new folders), the file created 0600 when missing (its -wal and
// -shm companions inherit that mode), then opened read-write with the connection pragmas,
// migrated to the latest version and seeded with the built-in tags.
Result<sqlite::Connection> open_database(const std::filesystem::path& path);

// Whether id is the id of one of the four built-in tags.
bool is_system_tag_id(std::string_view id);

// Inserts each built-in tag whose id is missing, all with one creation time. A tag whose name
// a learner's tag already uses is skipped with a warning, so the program still starts.
Result<void> seed_system_tags(sqlite::Connection& conn);

// Opens path, then swaps it in under state.db and stores path under state.db_path (never
// holding both locks). On failure the current connection and path stay in use.
Result<void> switch_database(AppState& state, std::filesystem::path path);

}  // namespace tessavol::db
