/*
 * Serves three synchronous commands that record daily writing, list it per day and build the
 * dashboard. Each handler reads its arguments first, then takes the shared database lock, then
 * queries; a bad argument or a failed lock is answered as an error before any query runs. The
 * dashboard is built in one pass over the same locked connection: note totals, per-day words,
 * vocabulary counts by status, favourites, the due count, and recent notes, words and lookups. The
 * first failing read ends the dashboard with that error. count_due_words is exported for other
 * callers as well.
 */
#include "commands/stats.hpp"

#include "commands/notes.hpp"
#include "db/cache.hpp"
#include "db/notes.hpp"
#include "db/stats.hpp"
#include "db/vocabulary.hpp"
#include "records/vocabulary.hpp"
#include "services/review.hpp"
#include "state.hpp"
#include "text.hpp"

namespace tessavol::commands {
namespace {

// Caps how many dates one request may ask about, so a long list cannot turn into an unbounded
// per-day read.
constexpr std::size_t kMaxListedDays = 400;

// Keeps the first 400 dates in the order given and drops the rest. For example, 450 dates give
// entries 1 to 400, and 401 to 450 are dropped. Shorter lists come back unchanged.
std::vector<std::string> first_listed_days(std::vector<std::string> days) {
  if (days.size() > kMaxListedDays) days.resize(kMaxListedDays);
  return days;
}

// Adds delta to the stored count for day, then answers the day's total read back after the write
// rather than the delta. The delta is an integer argument with no sign check here.
Answer stats_record_words(App& app, const Args& args) {
  auto day = args.text("day");
  if (!day) return day.error();
  auto delta = args.integer("delta");
  if (!delta) return delta.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  if (auto added = db::add_words_written(**db, *day, *delta); !added) return added.error();
  return Json(db::words_written_on(**db, *day));
}

// Answers one {day, words} object per requested date, in the order db::words_written_for_days
// returns them. The list is capped at 400 dates first.
Answer stats_daily(App& app, const Args& args) {
  auto days = args.text_list("days");
  if (!days) return days.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  Json out = Json::array();
  for (const auto& [day, words] : db::words_written_for_days(**db, first_listed_days(*days))) {
    Json entry = Json::object();
    entry["day"] = day;
    entry["words"] = words;
    out.push_back(std::move(entry));
  }
  return out;
}

// The status is bound as its stored text, so the count matches rows whose status column holds
// exactly records::status_text(status).
Result<std::int64_t> count_vocabulary_by_status(sqlite::Connection& db,
                                                records::VocabularyStatus status) {
  return db.query_value<std::int64_t>("SELECT COUNT(*) FROM vocabulary WHERE status = ?1",
                                      records::status_text(status));
}

Result<std::int64_t> count_favorite_vocabulary(sqlite::Connection& db) {
  return db.query_value<std::int64_t>("SELECT COUNT(*) FROM vocabulary WHERE is_favorite = 1");
}

// Backs recentVocabulary: at most 8 entries, newest first by the RecentlyAdded sort.
Result<std::vector<records::VocabularyItem>> recent_vocabulary(sqlite::Connection& db) {
  records::VocabularyFilter filter;
  filter.sort = records::VocabularySort::RecentlyAdded;
  filter.limit = 8;
  return db::query_vocabulary(db, filter);
}

// Pairs each vocabulary status with its dashboard JSON key. dashboard fills by_status in the same
// index order and writes each count under the key at the same index.
struct StatusCount {
  records::VocabularyStatus status;
  std::string_view key;
};
constexpr StatusCount kStatusCounts[] = {
    {records::VocabularyStatus::New, "vocabularyNew"},
    {records::VocabularyStatus::Learning, "vocabularyLearning"},
    {records::VocabularyStatus::Difficult, "vocabularyDifficult"},
    {records::VocabularyStatus::Learned, "vocabularyLearned"},
};

struct NoteTotals {
  std::int64_t words = 0;
  std::int64_t characters = 0;
};

// Without COALESCE, SUM over an empty notes table yields NULL; with it, totals are 0 and 0.
Result<Json> dashboard(sqlite::Connection& db, const std::vector<std::string>& days,
                       records::CountedEvidence counted) {
  auto totals = db.query_row(
      "SELECT COALESCE(SUM(word_count), 0), COALESCE(SUM(char_count), 0) FROM notes",
      [](const sqlite::Row& row) {
        return NoteTotals{row.get<std::int64_t>(0), row.get<std::int64_t>(1)};
      });
  if (!totals) return std::unexpected(std::move(totals.error()));

  const auto written = db::words_written_for_days(db, days);
  // Words of the last listed day, or 0 when no days were listed. For example, the counts [0, 120,
  // 0, 45] give 45 for today.
  const std::int64_t words_today = written.empty() ? 0 : written.back().second;
  std::int64_t active_days = 0;
  // Counts listed days with more than zero words. The same [0, 120, 0, 45] gives 2 active days.
  for (const auto& [day, words] : written) active_days += words > 0 ? 1 : 0;

  auto total_notes = db.query_value<std::int64_t>("SELECT COUNT(*) FROM notes");
  if (!total_notes) return std::unexpected(std::move(total_notes.error()));
  auto total_vocabulary = db.query_value<std::int64_t>("SELECT COUNT(*) FROM vocabulary");
  if (!total_vocabulary) return std::unexpected(std::move(total_vocabulary.error()));
  // Zero-initialised, then filled by the loop below. Any failing count returns before the array is
  // read.
  std::int64_t by_status[std::size(kStatusCounts)] = {};
  for (std::size_t i = 0; i < std::size(kStatusCounts); ++i) {
    auto count = count_vocabulary_by_status(db, kStatusCounts[i].status);
    if (!count) return std::unexpected(std::move(count.error()));
    by_status[i] = *count;
  }
  auto favorites = count_favorite_vocabulary(db);
  if (!favorites) return std::unexpected(std::move(favorites.error()));
  // Uses the counted evidence chosen by the caller, so the dashboard's due figure follows the same
  // rule as the review subsystem.
  auto due = count_due_words(db, counted);
  if (!due) return std::unexpected(std::move(due.error()));
  // At most the 6 most recently modified notes, each turned into its summary JSON below.
  auto notes = db::list_notes(
      db, db::NoteListQuery{.sort = db::NoteSort::RecentlyModified, .limit = 6});
  if (!notes) return std::unexpected(std::move(notes.error()));
  auto vocabulary = recent_vocabulary(db);
  if (!vocabulary) return std::unexpected(std::move(vocabulary.error()));
  auto lookups = db::recent_lookups(db, 10);
  if (!lookups) return std::unexpected(std::move(lookups.error()));

  Json recent_notes = Json::array();
  for (const auto& note : *notes) recent_notes.push_back(note_summary_json(note));
  Json recent_words = Json::array();
  for (const auto& item : *vocabulary) recent_words.push_back(records::to_json(item));

  Json out = Json::object();
  out["totalNotes"] = *total_notes;
  out["totalWords"] = totals->words;
  out["totalCharacters"] = totals->characters;
  out["vocabularyTotal"] = *total_vocabulary;
  for (std::size_t i = 0; i < std::size(kStatusCounts); ++i)
    out[std::string(kStatusCounts[i].key)] = by_status[i];
  out["vocabularyFavorites"] = *favorites;
  out["dueForReview"] = *due;
  out["wordsWrittenToday"] = words_today;
  out["activeDaysThisWeek"] = active_days;
  out["recentNotes"] = std::move(recent_notes);
  out["recentVocabulary"] = std::move(recent_words);
  out["recentLookups"] = *lookups;
  return out;
}

// The interface lists its most recent local dates, oldest first and today last.
Answer stats_dashboard(App& app, const Args& args) {
  auto days = args.text_list("days");
  if (!days) return days.error();
  // Read from the application state before the database lock is taken.
  const auto counted = services::counted_evidence(*app.state);
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return dashboard(**db, first_listed_days(*days), counted);
}

// Command names as the interface calls them, each wrapped by sync_command.
const CommandEntry kStatsCommands[] = {
    {"stats_dashboard", sync_command<stats_dashboard>},
    {"stats_daily", sync_command<stats_daily>},
    {"stats_record_words", sync_command<stats_record_words>},
};

}  // namespace

// Reads the clock once and binds it twice: now, then now minus db::kReviewWindowMs, as the
// predicate's parameters in that order. Both bounds therefore come from the same instant.
Result<std::int64_t> count_due_words(sqlite::Connection& db, records::CountedEvidence counted) {
  const std::int64_t now = now_ms();
  return db.query_value<std::int64_t>(
      "SELECT COUNT(*) FROM vocabulary v WHERE " + db::needs_review_predicate(counted), now,
      now - db::kReviewWindowMs);
}

std::span<const CommandEntry> stats_commands() { return kStatsCommands; }

}  // namespace tessavol::commands
