#pragma once
// Words written per day. Days are the interface's local dates ("2025-03-07"); only their
// shape is checked here, never a calendar.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

// Ten bytes: four digits, "-", two digits, "-", two digits.
bool is_valid_day_key(std::string_view day);

// Adds delta to the day's count; an invalid day or a delta of 0 or less records nothing.
Result<void> add_words_written(sqlite::Connection& db, std::string_view day, std::int64_t delta);
// The day's count; 0 for an invalid day, a day without a row, or a failed read.
std::int64_t words_written_on(sqlite::Connection& db, std::string_view day);
std::vector<std::pair<std::string, std::int64_t>> words_written_for_days(
    sqlite::Connection& db, const std::vector<std::string>& days);

}  // namespace tessavol::db
