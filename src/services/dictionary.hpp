#pragma once
// The dictionary look-up: a cached entry of the chosen online dictionary or its twin, else the
// offline dictionary, else the online chain (chosen provider, twin, local completion, machine
// glosses, community and learned senses, cache and history), with a stale copy or the offline
// dictionary when every online source fails. Stale and offline answers are refreshed in the
// background, and the page hears of a fresh answer through "dictionary-enriched".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/cache.hpp"
#include "error.hpp"
#include "lib.hpp"
#include "records/dictionary.hpp"
#include "state.hpp"

namespace tessavol::services {

inline constexpr std::size_t kMaxLookupWordChars = 80;
inline constexpr std::string_view kDictionaryEnrichedEvent = "dictionary-enriched";

// Whether a look-up writes its row into the lookup history: each look-up the learner makes
// writes one whichever road answers it; a background refresh, and the page reloading the word
// after one, write none.
enum class History { Record, Skip };

// The normalized word, or Validation for an empty, over-long or letterless one.
Result<std::string> validate_lookup_word(std::string_view word);
// Exactly "wiktionary" or "offline" choose those; anything else the Free Dictionary API.
records::DictionaryProvider parse_dictionary_provider(std::string_view setting);
// The two online dictionaries are each other's twin; offline is its own.
records::DictionaryProvider twin_of(records::DictionaryProvider provider);

// The word's entry built from the offline dictionary (verb forms, level, Uzbek senses), with the
// look-up recorded in the history as asked; none without a dictionary or when the file knows no
// sense.
std::optional<records::LookupResult> lookup_offline(AppState& state, std::string_view word,
                                                    OfflineDictionary* dictionary, History history);

// The online chain for a normalized word; fallback is the cached row a forced refresh replaces.
Result<records::LookupResult> lookup_word(AppState& state, std::string_view word,
                                          const std::optional<db::CachedEntry>& fallback,
                                          records::DictionaryProvider chosen,
                                          std::int64_t timeout_ms, OfflineDictionary* dictionary,
                                          History history);

// The fallback row (reported under the chosen provider), else the twin's cached row, as a stale
// answer; records no look-up (lookup_word does) and merges no learned senses.
std::optional<records::LookupResult> stale_cache_fallback(
    AppState& state, std::string_view word, records::DictionaryProvider chosen,
    const std::optional<db::CachedEntry>& fallback, OfflineDictionary* dictionary);

// The whole look-up of the word as the page typed it.
Result<records::LookupResult> dictionary_lookup_job(AppState& state, std::string_view raw_word,
                                                    bool force_refresh, History history);

// Whether an answer should be refreshed in the background: stale or offline, not forced.
bool needs_background_refresh(const records::LookupResult& result, bool force_refresh);

// Runs the online chain again for the raw word and, when it stored a fresh online answer, emits
// "dictionary-enriched" with the raw word. Records no look-up. Blocks; start it on the blocking
// pool.
void dictionary_enrich_job(const App& app, const std::string& raw_word);

}  // namespace tessavol::services
