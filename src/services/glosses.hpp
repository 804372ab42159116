#pragma once
// Machine glosses: Uzbek meanings of a looked-up word from the Google translate endpoint (its
// dictionary section, else word-by-word translations of the word and its synonyms with MyMemory
// as the fallback), stored as learned senses. Nothing here can fail a look-up.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/learned_senses.hpp"
#include "records/dictionary.hpp"
#include "state.hpp"

namespace tessavol::services {

inline constexpr std::size_t kMaxSensesForGlosses = 2;
inline constexpr std::size_t kMaxGlossQueries = 4;

// The dictionary section of an answer asked with dt=t and dt=bd: one gloss per term of each
// part-of-speech group, in order; empty when the body has no usable section.
std::vector<db::Gloss> parse_dictionary_section(std::string_view body);

// The texts to translate one by one when there is no dictionary section: the word, then the
// synonyms of each meaning and of its definitions, each with its meaning's part of speech; no
// text twice (letter case aside), at most four.
std::vector<db::Gloss> word_by_word_queries(std::string_view word,
                                            const records::DictionaryEntry& entry);

// The gloss stage: runs only for an entry with at most two Uzbek senses; stores what it found
// under the word in learned_senses.
void store_machine_glosses(AppState& state, std::string_view word,
                           const records::DictionaryEntry& entry, std::int64_t timeout_ms);

}  // namespace tessavol::services
