/*
 * Reads and writes the dictionary cache and the lookup history in SQLite, keeping each table near
 * a row limit. Cached entries are keyed by word and provider and stored as serialized payloads.
 * History rows are appended once per lookup and read back grouped by word, ignoring ASCII letter
 * case. Every insert is followed by prune_after_write, which counts the table through
 * table_count_exceeds and, when it is over the limit, deletes all but the newest rows. A failed
 * count or delete is only logged, so the insert still reports success.
 */
#include "db/cache.hpp"

#include <algorithm>

#include "log.hpp"
#include "text.hpp"

namespace tessavol::db {
namespace {

spdlog::logger& cache_log() {
  return log_for("tessavol_lib::db::cache");
}

// A statement's outcome without its count of changed rows.
Result<void> execute_only(Result<std::int64_t> changed) {
  if (!changed) return std::unexpected(std::move(changed.error()));
  return {};
}

// Only feeds the prune warning. The empty return after the switch is reached only for a value
// outside the three enumerators.
std::string_view table_name(BoundedTable table) {
  switch (table) {
    case BoundedTable::DictionaryCache:
      return "dictionary_cache";
    case BoundedTable::LookupHistory:
      return "lookup_history";
    case BoundedTable::TranslationCache:
      return "translation_cache";
  }
  return "";
}

// Each table's count is a complete literal statement, so no table name is ever formatted into SQL.
std::string_view count_statement(BoundedTable table) {
  switch (table) {
    case BoundedTable::DictionaryCache:
      return "SELECT COUNT(*) FROM dictionary_cache";
    case BoundedTable::LookupHistory:
      return "SELECT COUNT(*) FROM lookup_history";
    case BoundedTable::TranslationCache:
      return "SELECT COUNT(*) FROM translation_cache";
  }
  return "";
}

// Called right after a row was written: the write stands whatever happens here. A prune that
// fails leaves the table over its limit, so the next write's count finds it and prunes again.
// prune_sql keeps the ?1 newest rows.
void prune_after_write(sqlite::Connection& db, BoundedTable table, std::string_view prune_sql,
                       std::int64_t limit) {
  auto over = table_count_exceeds(db, table, limit);
  // The early return needs a successful count at or under the limit: with a limit of 500, a table
  // of exactly 500 rows is left alone.
  if (over && !*over) return;
  // A failed count skips the delete and carries the count's error into the warning below.
  // Otherwise prune_sql runs with limit bound as ?1, so 20,001 cache rows against 20,000 lose the
  // one with the oldest fetched_at.
  auto pruned = over ? execute_only(db.execute(prune_sql, limit))
                     : Result<void>(std::unexpected(std::move(over.error())));
  if (!pruned)
    cache_log().warn("could not prune {}, will retry on the next write: {}", table_name(table),
                     app_error_message(pruned.error()));
}

}  // namespace

Result<bool> table_count_exceeds(sqlite::Connection& db, BoundedTable table, std::int64_t limit) {
  auto count = db.query_value<std::int64_t>(count_statement(table));
  if (!count) return std::unexpected(std::move(count.error()));
  return *count > limit;
}

Result<std::optional<CachedEntry>> get_cached_entry(sqlite::Connection& db, std::string_view word,
                                                    records::DictionaryProvider provider) {
  // A word that normalizes to nothing answers none without a query.
  const std::string key = normalize_word(word);
  if (key.empty()) return std::optional<CachedEntry>{};
  const std::string_view provider_name = records::provider_text(provider);
  struct StoredRow {
    std::string payload;
    std::int64_t fetched_at;
  };
  auto row = db.query_optional(
      "SELECT payload, fetched_at FROM dictionary_cache WHERE word = ?1 AND provider = ?2",
      [](const sqlite::Row& r) {
        return StoredRow{r.get<std::string>(0), r.get<std::int64_t>(1)};
      },
      key, provider_name);
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return std::optional<CachedEntry>{};
  // A payload that no longer parses is deleted rather than returned, so the caller sees a miss. If
  // that delete fails, its error is returned instead of none.
  auto entry = records::parse_dictionary_entry((*row)->payload);
  if (entry) return std::optional<CachedEntry>(CachedEntry{std::move(*entry), (*row)->fetched_at});
  cache_log().warn("discarding unreadable dictionary cache row for {}: {}", key, entry.error());
  auto deleted = db.execute("DELETE FROM dictionary_cache WHERE word = ?1 AND provider = ?2", key,
                            provider_name);
  if (!deleted) return std::unexpected(std::move(deleted.error()));
  return std::optional<CachedEntry>{};
}

Result<void> store_cached_entry(sqlite::Connection& db, std::string_view word,
                                records::DictionaryProvider provider,
                                const records::DictionaryEntry& entry, std::int64_t now) {
  // The upsert keeps one row per word and provider. A repeat store replaces payload and
  // fetched_at, which also renews the row's place in the prune order. The word is bound as given.
  auto stored = db.execute(
      "INSERT INTO dictionary_cache (word, provider, payload, fetched_at) VALUES (?1, ?2, ?3, ?4) "
      "ON CONFLICT(word, provider) DO UPDATE SET "
      "payload = excluded.payload, fetched_at = excluded.fetched_at",
      word, records::provider_text(provider), records::serialize_dictionary_entry(entry), now);
  if (!stored) return std::unexpected(std::move(stored.error()));
  prune_after_write(db, BoundedTable::DictionaryCache,
                    "DELETE FROM dictionary_cache WHERE rowid NOT IN ("
                    "SELECT rowid FROM dictionary_cache ORDER BY fetched_at DESC LIMIT ?1)",
                    kDictionaryCacheLimit);
  return {};
}

Result<void> record_lookup(sqlite::Connection& db, std::string_view word) {
  const std::string collapsed = collapse_whitespace(word);
  // A word that is only white space is not recorded and still reports success.
  if (collapsed.empty()) return {};
  auto stored = db.execute("INSERT INTO lookup_history (word, looked_up_at) VALUES (?1, ?2)",
                           collapsed, now_ms());
  if (!stored) return std::unexpected(std::move(stored.error()));
  // The id tie-break decides which of several rows stamped in the same millisecond survive at the
  // cut of 500.
  prune_after_write(db, BoundedTable::LookupHistory,
                    "DELETE FROM lookup_history WHERE id NOT IN ("
                    "SELECT id FROM lookup_history ORDER BY looked_up_at DESC, id DESC LIMIT ?1)",
                    kLookupHistoryLimit);
  return {};
}

Result<std::vector<std::string>> recent_lookups(sqlite::Connection& db, std::int64_t limit) {
  // Case variants fold into one row, ordered by their latest lookup, with the highest id breaking
  // ties. The clamp turns a limit of 0 into 1 and a limit of 250 into 100.
  return db.query(
      "SELECT word FROM lookup_history GROUP BY word COLLATE NOCASE "
      "ORDER BY MAX(looked_up_at) DESC, MAX(id) DESC LIMIT ?1",
      [](const sqlite::Row& row) { return row.get<std::string>(0); },
      std::clamp<std::int64_t>(limit, 1, 100));
}

records::Json to_json(const LookupCount& row) {
  records::Json out = records::Json::object();
  out["word"] = row.word;
  out["count"] = row.count;
  return out;
}

Result<std::vector<LookupCount>> top_searched(sqlite::Connection& db, std::int64_t limit) {
  // Unlike recent_lookups, the limit is bound unclamped. Lookups of "run", "run" and "Run" give
  // one row with a count of 3.
  return db.query(
      "SELECT word, COUNT(*) as cnt FROM lookup_history GROUP BY word COLLATE NOCASE "
      "ORDER BY cnt DESC, MAX(looked_up_at) DESC LIMIT ?1",
      [](const sqlite::Row& row) {
        return LookupCount{row.get<std::string>(0), row.get<std::int64_t>(1)};
      },
      limit);
}

Result<void> clear_lookup_history(sqlite::Connection& db) {
  return execute_only(db.execute("DELETE FROM lookup_history"));
}

Result<void> remove_history_word(sqlite::Connection& db, std::string_view word) {
  // COLLATE NOCASE makes removing "Run" delete the "run" and "RUN" rows too. The changed-row count
  // is dropped, so a word with no rows still succeeds.
  return execute_only(db.execute("DELETE FROM lookup_history WHERE word = ?1 COLLATE NOCASE",
                                 trim_white_space(word)));
}

}  // namespace tessavol::db
