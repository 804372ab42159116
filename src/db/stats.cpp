/*
 * Keeps a running count of words written per day in writing_stats, keyed by a day string in the
 * form of four digits, a dash, two digits, a dash and two digits. Adding to a day accumulates
 * through an upsert. Reading a day falls back to zero on a bad key, a missing row or a failed
 * query.
 */
#include "db/stats.hpp"

#include "text.hpp"

namespace tessavol::db {

// Checks the shape only, not the calendar: "9999-99-99" passes, while any string that is not
// exactly ten characters fails.
bool is_valid_day_key(std::string_view day) {
  if (day.size() != 10) return false;
  for (std::size_t i = 0; i < day.size(); ++i) {
    const bool ok = (i == 4 || i == 7) ? day[i] == '-' : (day[i] >= '0' && day[i] <= '9');
    if (!ok) return false;
  }
  return true;
}

Result<void> add_words_written(sqlite::Connection& db, std::string_view day, std::int64_t delta) {
  // A bad key or a delta of zero or less is a silent success, so counts only ever grow.
  if (!is_valid_day_key(day) || delta <= 0) return {};
  // The first write for a day creates the row; later writes add to it. Example: adding 120 and
  // then 30 leaves 150.
  auto added = db.execute(
      "INSERT INTO writing_stats (day, words_written, updated_at) VALUES (?1, ?2, ?3)\n"
      "ON CONFLICT(day) DO UPDATE SET\n"
      "words_written = words_written + excluded.words_written,\n"
      "updated_at = excluded.updated_at",
      day, delta, now_ms());
  if (!added) return std::unexpected(std::move(added.error()));
  return {};
}

// A failed read counts as no words: the counts are a convenience and never block a save.
std::int64_t words_written_on(sqlite::Connection& db, std::string_view day) {
  if (!is_valid_day_key(day)) return 0;
  auto words = db.query_optional(
      "SELECT words_written FROM writing_stats WHERE day = ?1",
      [](const sqlite::Row& row) { return row.get<std::int64_t>(0); }, day);
  // A failed query and a missing row both read as 0.
  return words && *words ? **words : 0;
}

std::vector<std::pair<std::string, std::int64_t>> words_written_for_days(
    sqlite::Connection& db, const std::vector<std::string>& days) {
  std::vector<std::pair<std::string, std::int64_t>> out;
  out.reserve(days.size());
  // Runs one query per day and keeps the input order and any repeated days.
  for (const auto& day : days) out.emplace_back(day, words_written_on(db, day));
  return out;
}

}  // namespace tessavol::db
