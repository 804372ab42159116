#pragma once
// The dictionary's local memory: one stored entry per word and provider, and the lookup
// history. Both tables are bounded; each write prunes its table back to its limit.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "records/dictionary.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

inline constexpr std::int64_t kDictionaryCacheLimit = 20'000;
inline constexpr std::int64_t kLookupHistoryLimit = 500;

// The bounded tables whose rows are counted; each has its own fixed statement.
enum class BoundedTable {
  DictionaryCache,
  LookupHistory,
  TranslationCache,
};

// True exactly when the table holds more than limit rows.
Result<bool> table_count_exceeds(sqlite::Connection& db, BoundedTable table, std::int64_t limit);

struct CachedEntry {
  records::DictionaryEntry entry;
  std::int64_t fetched_at = 0;

  bool operator==(const CachedEntry&) const = default;
};

// The stored entry of the word (normalized here) from provider; none for a word that
// normalizes to nothing. An unreadable payload is logged, deleted and answered as none.
Result<std::optional<CachedEntry>> get_cached_entry(sqlite::Connection& db, std::string_view word,
                                                    records::DictionaryProvider provider);

// Inserts or replaces the entry of the normalized word and provider, fetched at now, then
// prunes the oldest rows beyond the limit. A failing prune does not undo the write: it is logged
// and the next write prunes again.
Result<void> store_cached_entry(sqlite::Connection& db, std::string_view word,
                                records::DictionaryProvider provider,
                                const records::DictionaryEntry& entry, std::int64_t now);

// Adds a history row for the word (white space collapsed; nothing for an empty word) at now_ms,
// then prunes the oldest rows beyond the limit as store_cached_entry does.
Result<void> record_lookup(sqlite::Connection& db, std::string_view word);

// The most recently looked-up words, one per word regardless of letter case, newest first.
// The limit is clamped to 1..100.
Result<std::vector<std::string>> recent_lookups(sqlite::Connection& db, std::int64_t limit);

// A row of the most-searched list.
struct LookupCount {
  std::string word;
  std::int64_t count = 0;

  bool operator==(const LookupCount&) const = default;
};
records::Json to_json(const LookupCount& row);

// The most looked-up words (rows differing in letter case counted together), most first, ties by
// the latest lookup; at most limit rows.
Result<std::vector<LookupCount>> top_searched(sqlite::Connection& db, std::int64_t limit);

Result<void> clear_lookup_history(sqlite::Connection& db);
// Deletes every history row of the word in any letter case; the word is only trimmed.
Result<void> remove_history_word(sqlite::Connection& db, std::string_view word);

}  // namespace tessavol::db
