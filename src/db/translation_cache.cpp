/*
 * Caches translations in SQLite under a key made from the selected text plus source language,
 * target language and provider. translation_cache_key folds letter case and white space, so
 * lookups and writes for the same selection meet on one row. store_translation upserts that row,
 * then trims the table back to the newest kTranslationCacheLimit rows, ordered by fetched_at.
 */
#include "db/translation_cache.hpp"

#include "db/cache.hpp"
#include "text.hpp"

namespace tessavol::db {

std::string translation_cache_key(std::string_view text) {
  // "Hello  World" and "hello world" produce the same key.
  return lowercase(collapse_whitespace(text));
}

Result<std::optional<CachedTranslation>> get_cached_translation(sqlite::Connection& db,
                                                                std::string_view text,
                                                                std::string_view source_lang,
                                                                std::string_view target_lang,
                                                                std::string_view provider) {
  const std::string key = translation_cache_key(text);
  // An empty key means no lookup is run at all, and the result is an empty optional rather than an
  // error.
  if (key.empty()) return std::optional<CachedTranslation>{};
  return db.query_optional(
      "SELECT translated_text, match_quality, fetched_at FROM translation_cache "
      "WHERE source_text = ?1 AND source_lang = ?2 AND target_lang = ?3 AND provider = ?4",
      [](const sqlite::Row& row) {
        return CachedTranslation{row.get<std::string>(0), row.get<std::optional<double>>(1),
                                 row.get<std::int64_t>(2)};
      },
      key, source_lang, target_lang, provider);
}

Result<void> store_translation(sqlite::Connection& db, std::string_view text,
                               std::string_view source_lang, std::string_view target_lang,
                               std::string_view provider, const CachedTranslation& row) {
  const std::string key = translation_cache_key(text);
  const std::string translated = trim_white_space(row.translated_text);
  // A write that is skipped because the key or the translation is empty still goes on to the size
  // check and pruning below.
  if (!key.empty() && !translated.empty()) {
    auto written = db.execute(
        "INSERT INTO translation_cache (source_text, source_lang, target_lang, provider, "
        "translated_text, match_quality, fetched_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) "
        "ON CONFLICT(source_text, source_lang, target_lang, provider) DO UPDATE SET "
        "translated_text = excluded.translated_text, match_quality = excluded.match_quality, "
        "fetched_at = excluded.fetched_at",
        key, source_lang, target_lang, provider, translated, row.match_quality, row.fetched_at);
    if (!written) return std::unexpected(std::move(written.error()));
  }
  // The cheaper count check comes first, so the DELETE with its sorted subquery runs only once the
  // table is over its limit.
  auto over = table_count_exceeds(db, BoundedTable::TranslationCache, kTranslationCacheLimit);
  if (!over) return std::unexpected(std::move(over.error()));
  if (!*over) return {};
  // Keeps the kTranslationCacheLimit rows with the largest fetched_at. At 20,001 rows, the single
  // row with the oldest fetched_at is deleted.
  auto pruned = db.execute(
      "DELETE FROM translation_cache WHERE rowid NOT IN (\n"
      "       SELECT rowid FROM translation_cache ORDER BY fetched_at DESC LIMIT ?1)",
      kTranslationCacheLimit);
  if (!pruned) return std::unexpected(std::move(pruned.error()));
  return {};
}

}  // namespace tessavol::db
