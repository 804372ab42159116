/*
 * Answers word look-ups from the cache, the offline dictionary or the online providers.
 * dictionary_lookup_job validates the word and takes the newer cached row of the chosen provider
 * and its twin, returning it unless a refresh is forced. Without a row it tries the offline
 * dictionary, and otherwise runs lookup_word. lookup_word tries the chosen provider and then its
 * twin. A fetched entry is enriched locally, given machine glosses and community senses, then
 * stored; when no provider answers it falls back to a stale cached row, then to the offline
 * dictionary. dictionary_enrich_job reruns lookup_word for background refreshes.
 */
#include "services/dictionary.hpp"

#include "db/cache_age.hpp"
#include "db/learned_senses.hpp"
#include "db/local_dictionary.hpp"
#include "db/settings.hpp"
#include "log.hpp"
#include "services/community.hpp"
#include "services/dictionary_providers.hpp"
#include "services/glosses.hpp"
#include "text.hpp"

namespace tessavol::services {
namespace {

using records::DictionaryEntry;
using records::DictionaryProvider;
using records::LookupResult;

spdlog::logger& dictionary_log() {
  return log_for("tessavol_lib::services::dictionary");
}

// Background-refresh lines go under the commands logger name, apart from the look-up's own lines.
spdlog::logger& refresh_log() {
  return log_for("tessavol_lib::commands::dictionary");
}

std::string_view provider_label(DictionaryProvider provider) {
  return provider == DictionaryProvider::Wiktionary ? wiktionary_label : free_dictionary_label;
}

// Any provider other than Wiktionary, Offline included, is fetched from the Free Dictionary API.
Result<DictionaryEntry> fetch_from(AppState& state, DictionaryProvider provider,
                                   std::string_view word, std::int64_t timeout_ms) {
  if (provider == DictionaryProvider::Wiktionary)
    return fetch_wiktionary(state.services.wiktionary, word, timeout_ms, state.http());
  return fetch_free_dictionary(state.services.free_dictionary, word, timeout_ms, state.http());
}

// The newer of the two providers' rows; the chosen provider's on equal times.
struct CachedRow {
  db::CachedEntry cached;
  DictionaryProvider provider;
};

// Both reads happen under one hold of the lock, and a failure of either is an error. The twin wins
// only when strictly newer: chosen at 1000 and twin at 1000 gives the chosen row; twin at 1001
// gives the twin's.
Result<std::optional<CachedRow>> newest_cached_row(AppState& state, std::string_view word,
                                                   DictionaryProvider chosen) {
  auto db = state.db.lock();
  if (!db) return std::unexpected(std::move(db.error()));
  auto mine = db::get_cached_entry(**db, word, chosen);
  if (!mine) return std::unexpected(std::move(mine.error()));
  const DictionaryProvider twin = twin_of(chosen);
  auto theirs = db::get_cached_entry(**db, word, twin);
  if (!theirs) return std::unexpected(std::move(theirs.error()));
  if (*theirs && (!*mine || (*theirs)->fetched_at > (*mine)->fetched_at))
    return std::optional<CachedRow>(CachedRow{std::move(**theirs), twin});
  if (*mine) return std::optional<CachedRow>(CachedRow{std::move(**mine), chosen});
  return std::optional<CachedRow>{};
}

// The history only adds to an answer given without the network: its failure leaves it standing.
void note_lookup(AppState& state, std::string_view word, History history) {
  if (history == History::Skip) return;
  if (auto db = state.db.lock()) (void)db::record_lookup(**db, word);
}

// A stale row is still returned as the answer. staleness is only flagged in the result, together
// with the row's provider, which may be the twin.
LookupResult cache_hit(AppState& state, std::string_view word, CachedRow row, std::int64_t ttl_days,
                       OfflineDictionary* dictionary, History history) {
  const bool stale = db::is_stale(now_ms(), row.cached.fetched_at, ttl_days);
  note_lookup(state, word, history);
  DictionaryEntry entry = std::move(row.cached.entry);
  // Local completion runs on every cache hit, so a cached entry gets the offline dictionary's
  // additions without being written back.
  db::enrich_entry_locally(entry, dictionary);
  // Learned senses only add to a cached answer: their failure leaves it standing.
  if (auto db = state.db.lock()) (void)db::merge_learned_senses(**db, entry);
  return {std::move(entry), row.provider, true, stale, row.cached.fetched_at};
}

// Merge, history and cache write of a fetched entry, under one hold of the lock.
Result<std::int64_t> store_fetched(AppState& state, std::string_view word,
                                   DictionaryProvider provider, DictionaryEntry& entry,
                                   History history) {
  // Any failing step returns at once; the later steps don't run and the look-up fails even though
  // the fetch succeeded.
  auto db = state.db.lock();
  if (!db) return std::unexpected(std::move(db.error()));
  if (auto merged = db::merge_learned_senses(**db, entry); !merged)
    return std::unexpected(std::move(merged.error()));
  if (history == History::Record)
    if (auto recorded = db::record_lookup(**db, word); !recorded)
      return std::unexpected(std::move(recorded.error()));
  const std::int64_t fetched_at = now_ms();
  // The cache key is the normalized word. When it is empty the entry is still returned with
  // fetched_at set to now, but it is not cached.
  const std::string key = normalize_word(word);
  if (!key.empty())
    if (auto stored = db::store_cached_entry(**db, key, provider, entry, fetched_at); !stored)
      return std::unexpected(std::move(stored.error()));
  return fetched_at;
}

}  // namespace

// Checks run in order: empty after normalizing, then more than 80 characters counted by
// char_count, then no letter. For example, "1984" passes the first two and fails the letter check.
Result<std::string> validate_lookup_word(std::string_view word) {
  std::string normalized = normalize_word(word);
  if (normalized.empty()) return std::unexpected(validation_error("Select a word to look it up."));
  if (char_count(normalized) > kMaxLookupWordChars)
    return std::unexpected(
        validation_error("That selection is too long to look up. Try selecting a single word."));
  if (!has_letter(normalized))
    return std::unexpected(validation_error("Numbers and punctuation cannot be looked up."));
  return normalized;
}

DictionaryProvider parse_dictionary_provider(std::string_view setting) {
  if (setting == "wiktionary") return DictionaryProvider::Wiktionary;
  if (setting == "offline") return DictionaryProvider::Offline;
  return DictionaryProvider::FreeDictionary;
}

DictionaryProvider twin_of(DictionaryProvider provider) {
  switch (provider) {
    case DictionaryProvider::FreeDictionary:
      return DictionaryProvider::Wiktionary;
    case DictionaryProvider::Wiktionary:
      return DictionaryProvider::FreeDictionary;
    case DictionaryProvider::Offline:
      return DictionaryProvider::Offline;
  }
  // Not reached for the three named providers; any other enum value is returned as it is.
  return provider;
}

// Verb forms and the CEFR estimate are filled first, then senses from the dictionary. A word with
// no definition or sense returns none and records no history.
std::optional<LookupResult> lookup_offline(AppState& state, std::string_view word,
                                           OfflineDictionary* dictionary, History history) {
  if (dictionary == nullptr) return std::nullopt;
  DictionaryEntry entry{.word = std::string(word)};
  db::fill_verb_forms(entry);
  db::estimate_entry_cefr(entry);
  db::fill_uzbek_senses(entry, dictionary);
  if (!records::has_definition_or_sense(entry)) return std::nullopt;
  entry.attribution = "Tessavol offline dictionary";
  dictionary_log().info("answering {} from the bundled offline dictionary", word);
  note_lookup(state, word, history);
  // Not from the cache and not stale, time-stamped now; needs_background_refresh still refreshes
  // it because its provider is Offline.
  return LookupResult{std::move(entry), DictionaryProvider::Offline, false, false, now_ms()};
}

std::optional<LookupResult> stale_cache_fallback(AppState& state, std::string_view word,
                                                 DictionaryProvider chosen,
                                                 const std::optional<db::CachedEntry>& fallback,
                                                 OfflineDictionary* dictionary) {
  if (fallback) {
    DictionaryEntry entry = fallback->entry;
    db::enrich_entry_locally(entry, dictionary);
    return LookupResult{std::move(entry), chosen, true, true, fallback->fetched_at};
  }
  const DictionaryProvider twin = twin_of(chosen);
  std::optional<db::CachedEntry> row;
  {
    // A lock failure or read failure counts as no row, so the caller moves on to the offline
    // dictionary instead of failing.
    auto db = state.db.lock();
    if (!db) return std::nullopt;
    auto cached = db::get_cached_entry(**db, word, twin);
    if (!cached || !*cached) return std::nullopt;
    row = std::move(**cached);
  }
  // Enrichment runs after the lock is released.
  db::enrich_entry_locally(row->entry, dictionary);
  return LookupResult{std::move(row->entry), twin, true, true, row->fetched_at};
}

Result<LookupResult> lookup_word(AppState& state, std::string_view word,
                                 const std::optional<db::CachedEntry>& fallback,
                                 DictionaryProvider chosen, std::int64_t timeout_ms,
                                 OfflineDictionary* dictionary, History history) {
  std::optional<AppError> first_failure;
  std::optional<std::pair<DictionaryEntry, DictionaryProvider>> fetched;
  // At most two providers are tried. If Wiktionary is chosen and answers NoResult, the loop stops
  // with that error. A timeout from Wiktionary is logged and kept, and the Free Dictionary is
  // tried; if it then answers NoResult, that is only logged and the first error is kept.
  for (const DictionaryProvider provider : {chosen, twin_of(chosen)}) {
    auto entry = fetch_from(state, provider, word, timeout_ms);
    if (entry) {
      fetched.emplace(std::move(*entry), provider);
      break;
    }
    AppError error = std::move(entry.error());
    // The chosen dictionary not knowing the word is an answer: the twin would only guess.
    if (error.kind == ErrorKind::NoResult && provider == chosen) {
      first_failure = std::move(error);
      break;
    }
    dictionary_log().warn("{} failed for {}: {}", provider_label(provider), word,
                          app_error_message(error));
    const bool offline = error.kind == ErrorKind::Offline;
    if (!first_failure) first_failure = std::move(error);
    // An Offline error ends the loop without trying the twin.
    if (offline) break;
  }
  // Every exit from the loop without a fetch stores first_failure, so it is set here.
  if (!fetched) {
    if (auto stale = stale_cache_fallback(state, word, chosen, fallback, dictionary)) {
      // The look-up is recorded here because stale_cache_fallback records none; lookup_offline
      // records its own.
      note_lookup(state, word, history);
      return std::move(*stale);
    }
    if (auto offline = lookup_offline(state, word, dictionary, history)) return std::move(*offline);
    return std::unexpected(std::move(*first_failure));
  }

  auto& [entry, provider] = *fetched;
  // Local completion, machine glosses and community senses run before store_fetched, so the cached
  // row holds them; store_fetched merges learned senses last.
  db::enrich_entry_locally(entry, dictionary);
  store_machine_glosses(state, word, entry, timeout_ms);
  add_community_senses(state, word, entry, timeout_ms);
  auto fetched_at = store_fetched(state, word, provider, entry, history);
  if (!fetched_at) return std::unexpected(std::move(fetched_at.error()));
  return LookupResult{std::move(entry), provider, false, false, *fetched_at};
}

Result<LookupResult> dictionary_lookup_job(AppState& state, std::string_view raw_word,
                                           bool force_refresh, History history) {
  auto word = validate_lookup_word(raw_word);
  if (!word) return std::unexpected(std::move(word.error()));
  const db::Settings settings = db::state_settings(state);
  const DictionaryProvider chosen = parse_dictionary_provider(settings.dictionary_provider);
  // With no dictionary the pointer is null, and lookup_offline then returns none.
  OfflineDictionary* dictionary = state.dictionary ? &*state.dictionary : nullptr;

  auto row = newest_cached_row(state, *word, chosen);
  if (!row) return std::unexpected(std::move(row.error()));
  // Unless forced, any cached row answers, stale or not; staleness only makes the caller start a
  // background refresh.
  if (*row && !force_refresh)
    return cache_hit(state, *word, std::move(**row), settings.cache_ttl_days, dictionary, history);
  // Without a cached row the offline dictionary answers before any network call; a forced refresh
  // skips it and goes online.
  if (!*row && !force_refresh)
    if (auto offline = lookup_offline(state, *word, dictionary, history))
      return std::move(*offline);
  std::optional<db::CachedEntry> fallback;
  // On a forced refresh the existing row becomes the fallback, so a failed refresh still answers
  // with it, marked stale.
  if (*row) fallback = std::move((*row)->cached);
  return lookup_word(state, *word, fallback, chosen, settings.request_timeout_ms, dictionary,
                     history);
}

// An unforced offline answer is refreshed, while an unforced fresh cache hit is not. A forced
// answer is never refreshed.
bool needs_background_refresh(const LookupResult& result, bool force_refresh) {
  return !force_refresh && (result.provider == DictionaryProvider::Offline || result.stale);
}

void dictionary_enrich_job(const App& app, const std::string& raw_word) {
  AppState& state = *app.state;
  auto word = validate_lookup_word(raw_word);
  if (!word) {
    refresh_log().info("background refresh for {} did not complete: {}", raw_word,
                       app_error_message(word.error()));
    return;
  }
  const db::Settings settings = db::state_settings(state);
  OfflineDictionary* dictionary = state.dictionary ? &*state.dictionary : nullptr;
  // No fallback and History::Skip: a refresh neither falls back to the row it would replace nor
  // adds a history row.
  auto result = lookup_word(state, *word, std::nullopt,
                            parse_dictionary_provider(settings.dictionary_provider),
                            settings.request_timeout_ms, dictionary, History::Skip);
  // Only a freshly stored online answer is news. A stale copy or the offline entry would make
  // the page look the word up again, get the same stale answer and start another refresh.
  if (!result || result->from_cache || result->provider == DictionaryProvider::Offline) return;
  // The job returns void, so a throwing emit is logged and dropped.
  try {
    app.emit(kDictionaryEnrichedEvent, json::Json(raw_word));
  } catch (const std::exception& e) {
    refresh_log().warn("could not emit dictionary-enriched for {}: {}", raw_word, e.what());
  }
}

}  // namespace tessavol::services
