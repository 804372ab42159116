#pragma once
// The dictionary's stored answers and lookup history.

#include <cstdint>
#include <string>
#include <vector>

#include "error.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

// The most recently looked-up words, one per word regardless of letter case, newest first.
// The limit is clamped to 1..100.
Result<std::vector<std::string>> recent_lookups(sqlite::Connection& db, std::int64_t limit);

}  // namespace tessavol::db
