#pragma once
// Where the data lives: the data folder, the marker naming the active account, and the
// database file of each account (adopting the older single-user file when an account is known).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "lib.hpp"

namespace tessavol::db {

inline constexpr std::string_view kAppIdentifier = "app.tessavol.desktop";
inline constexpr std::string_view kDatabaseFileName = "tessavol.db";
inline constexpr std::string_view kActiveUserFileName = "active_user";

// "app.tessavol.desktop" inside XDG_DATA_HOME when set, not empty and absolute, otherwise
// inside HOME/.local/share; none when neither is usable.
std::optional<std::filesystem::path> resolve_data_dir(const Environment& env);

// Keeps only ASCII letters, digits, "_" and "-", so an id can never leave its folder.
std::string sanitize_account_id(std::string_view id);
// data_dir/users/<sanitised id>/tessavol.db
std::filesystem::path account_database_path(const std::filesystem::path& data_dir, std::string_view account_id);
// Writes the sanitised id (no line end) to data_dir/active_user, creating the folder.
Result<void> write_active_user(const std::filesystem::path& data_dir, std::string_view account_id);
// The path's text with suffix appended directly ("x.db" + "-wal" = "x.db-wal").
std::filesystem::path path_with_suffix(const std::filesystem::path& path, std::string_view suffix);

// The database to open at start-up: the account named by active_user; otherwise the shared
// file, moved first into the folder of the account its session token names. An adoption that
// fails part-way is undone, so the shared path keeps all of its files.
std::filesystem::path resolve_database_path(const std::filesystem::path& data_dir);

}  // namespace tessavol::db
