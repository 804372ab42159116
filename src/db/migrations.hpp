#pragma once
// The schema of every database file, as an ordered list of scripts. PRAGMA user_version counts
// the scripts applied: script i brings a file from version i - 1 to version i.

#include <span>
#include <string_view>

#include "error.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

// Scripts 1 to 13, in order.
std::span<const std::string_view> migration_scripts();

// Applies every script above the file's version, each in its own transaction together with
// its version number; logs "applied migration {}" for each. A failure rolls that script back
// and stops, leaving the file at the last committed version. A file at a version above the
// list is left as it is.
Result<void> run_migrations(sqlite::Connection& conn);
Result<void> run_migrations(sqlite::Connection& conn, std::span<const std::string_view> scripts);

}  // namespace tessavol::db
