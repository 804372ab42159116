#pragma once
// Stored translations: one row per selection (white space collapsed, lower-cased), source and
// target language and provider, bounded to the newest rows. The caller holds the db lock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

inline constexpr std::int64_t kTranslationCacheLimit = 20'000;

struct CachedTranslation {
  std::string translated_text;
  std::optional<double> match_quality;
  std::int64_t fetched_at = 0;

  bool operator==(const CachedTranslation&) const = default;
};

// Selections that differ only in letter case or spacing share a key.
std::string translation_cache_key(std::string_view text);

// The row of the text's key; none without a query for a text whose key is empty.
Result<std::optional<CachedTranslation>> get_cached_translation(sqlite::Connection& db,
                                                                std::string_view text,
                                                                std::string_view source_lang,
                                                                std::string_view target_lang,
                                                                std::string_view provider);

// Upserts the row of the text's key (nothing for an empty key or a blank translation), then
// keeps only the newest rows when the table grew beyond its limit. Every failure is answered.
Result<void> store_translation(sqlite::Connection& db, std::string_view text,
                               std::string_view source_lang, std::string_view target_lang,
                               std::string_view provider, const CachedTranslation& row);

}  // namespace tessavol::db
