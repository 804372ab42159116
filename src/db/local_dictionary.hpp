#pragma once
// Built-in word knowledge and the read-only offline English-Uzbek dictionary shipped beside the
// program: irregular verbs, graded word lists and CEFR estimates, pronunciation regions, the
// part-of-speech vocabulary, the dictionary's rows, the Uzbek senses they give an entry and the
// prefix suggestions. Every read of the file quietly finds nothing when there is no file.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "records/dictionary.hpp"
#include "sqlite.hpp"
#include "state.hpp"

namespace tessavol::db {

// An opened dictionary file, before it moves into AppState.
struct OpenedDictionary {
  sqlite::Connection conn;
  std::filesystem::path path;
};

// resources/dictionary_uz.db inside resource_dir, opened read-only and probed; none (with a
// warning or the database error logged) when missing, unopenable or without its table.
std::optional<OpenedDictionary> open_offline_dictionary(const std::filesystem::path& resource_dir);

// ---- built-in word knowledge ----------------------------------------------------------------

// The graded word lists A1..C2: lower-case ASCII words, alphabetical, separated by line feeds;
// compiled in from resources/wordlists at build time.
extern const std::array<std::string_view, 6> kCefrWordLists;

struct IrregularVerb {
  std::string_view base;
  std::string_view past;
  std::string_view past_participle;
};

// The 183 irregular verbs, in table order.
std::span<const IrregularVerb> irregular_verbs();
// Base form -> verb.
const IrregularVerb* irregular_verb_by_base(std::string_view base);
// Past participle or past form -> verb (the first verb of the table wins).
const IrregularVerb* irregular_verb_by_form(std::string_view form);

// CEFR levels 0..5 are "A1".."C2".
std::string_view cefr_text(int level);

struct CefrGuess {
  int level = 0;
  bool estimated = false;  // from the length and suffix rule, not the graded lists

  bool operator==(const CefrGuess&) const = default;
};
std::optional<CefrGuess> guess_cefr_level(std::string_view word);

// UK when only UK marks occur in the transcription, US when only US marks do; none otherwise.
std::optional<records::PhoneticRegion> region_from_transcription(std::string_view text);

// Verb forms of an irregular verb, and the base form of an irregular past form.
void fill_verb_forms(records::DictionaryEntry& entry);
// The level of the base form (else the word) written into every meaning.
void estimate_entry_cefr(records::DictionaryEntry& entry);
// Regions, verb forms, levels, then the offline Uzbek senses.
void enrich_entry_locally(records::DictionaryEntry& entry, OfflineDictionary* dictionary);

// Trimmed, lower-cased, abbreviations and plural names mapped to the full name.
std::string normalize_part_of_speech(std::string_view text);
// Whether a comma-separated list names the part of speech (an empty one matches every list).
bool pos_list_contains(std::string_view list, std::string_view part_of_speech);

// ---- the offline dictionary file ---------------------------------------------------------------

inline constexpr std::size_t kMaxOfflineRows = 24;
inline constexpr std::size_t kMaxLookupKeyChars = 80;

struct OfflineDictionaryRow {
  std::string english;
  std::string type;
  std::string uzbek;
  std::optional<std::string> transcript;
  std::optional<std::string> countable;

  bool operator==(const OfflineDictionaryRow&) const = default;
};

// The senses of the lower-cased key in file order (at most 24 rows read; rows whose Uzbek text
// is blank or a slashed transcription dropped). A poisoned connection lock gives no rows.
Result<std::vector<OfflineDictionaryRow>> query_offline_dictionary(OfflineDictionary& dictionary,
                                                                   std::string_view key);

// The trimmed text is at least 2 bytes and lies between slashes.
bool is_slashed_transcription(std::string_view text);
// The text when it is not blank.
std::optional<std::string> non_blank_text(std::optional<std::string> text);
// Possible base forms of an inflected lower-case key, most likely first.
std::vector<std::string> base_form_candidates(std::string_view key);

// Completes the entry from the file, from the word's own rows followed by its base form's (or,
// when neither has any, a candidate base form's): the base form, a transcription of the word's
// own, its Uzbek senses (merged with the community senses it holds) and the Uzbek translation
// of each meaning.
void fill_uzbek_senses(records::DictionaryEntry& entry, OfflineDictionary* dictionary);

struct DictionarySuggestion {
  std::string word;
  std::string part_of_speech;
  std::optional<std::string> ipa;
  std::string uzbek;
  std::optional<std::string> cefr;

  bool operator==(const DictionarySuggestion&) const = default;
};
records::Json to_json(const DictionarySuggestion& suggestion);

// Words of the file for a typed prefix (English or Uzbek), best matches first; filtered by part
// of speech unless pos is absent, empty or "all". Failures are logged and answer nothing.
std::vector<DictionarySuggestion> suggest_words(OfflineDictionary& dictionary,
                                                std::string_view prefix,
                                                const std::optional<std::string>& pos,
                                                std::size_t limit);

}  // namespace tessavol::db
