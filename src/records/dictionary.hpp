#pragma once
// The dictionary entry that travels the look-up pipeline, with its pronunciations, meanings,
// definitions and Uzbek senses, and the answer of a look-up. The entry's JSON text is the
// dictionary cache's stored payload, so its keys and reading rules are a stored format: writers
// emit every key in declared order; readers accept each record as an object (any key order,
// unknown keys skipped) or as an array of its values in declared order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_read.hpp"
#include "records/vocabulary.hpp"

namespace tessavol::records {

enum class PhoneticRegion {
  Uk,
  Us,
  Unspecified,
};

// freeDictionary and wiktionary are each other's twin; offline is never cached.
enum class DictionaryProvider {
  FreeDictionary,
  Wiktionary,
  Offline,
};

struct Phonetic {
  std::optional<std::string> text{};   // the transcription
  std::optional<std::string> audio{};  // URL of a recording
  PhoneticRegion region = PhoneticRegion::Unspecified;

  bool operator==(const Phonetic&) const = default;
};

struct Definition {
  std::string definition{};
  std::optional<std::string> example{};
  std::vector<std::string> synonyms{};
  std::vector<std::string> antonyms{};

  bool operator==(const Definition&) const = default;
};

struct Meaning {
  std::string part_of_speech{};
  std::vector<Definition> definitions{};
  std::vector<std::string> synonyms{};
  std::vector<std::string> antonyms{};
  std::optional<std::string> cefr{};
  bool cefr_estimated = false;
  std::optional<std::string> translation{};

  bool operator==(const Meaning&) const = default;
};

struct UzbekSense {
  std::string part_of_speech{};
  std::string translation{};
  std::optional<std::string> cefr{};
  bool cefr_estimated = false;
  std::optional<std::string> countable{};
  std::vector<std::string> examples{};
  bool community = false;                      // comes from the community vocabulary
  std::optional<std::int64_t> contributors{};  // number of contributing learners

  bool operator==(const UzbekSense&) const = default;
};

struct DictionaryEntry {
  std::string word{};
  std::optional<std::string> phonetic{};
  std::vector<Phonetic> phonetics{};
  std::vector<Meaning> meanings{};
  std::vector<UzbekSense> uzbek_senses{};
  std::optional<VerbForms> verb_forms{};
  std::optional<std::string> base_form{};
  std::vector<std::string> source_urls{};
  std::optional<std::string> license{};
  std::optional<std::string> attribution{};

  bool operator==(const DictionaryEntry&) const = default;
};

// The answer of a look-up.
struct LookupResult {
  DictionaryEntry entry{};
  DictionaryProvider provider = DictionaryProvider::FreeDictionary;
  bool from_cache = false;
  bool stale = false;
  std::int64_t fetched_at = 0;

  bool operator==(const LookupResult&) const = default;
};

// Some meaning has a definition, or the entry has an Uzbek sense: there is something to show.
bool has_definition_or_sense(const DictionaryEntry& entry);

// "uk", "us", "unspecified".
std::string_view region_text(PhoneticRegion region);
// "freeDictionary", "wiktionary", "offline": the JSON text and the cache's provider column.
std::string_view provider_text(DictionaryProvider provider);

Json to_json(const Phonetic& phonetic);
Json to_json(const Definition& definition);
Json to_json(const Meaning& meaning);
Json to_json(const UzbekSense& sense);
Json to_json(const DictionaryEntry& entry);
Json to_json(const LookupResult& result);

// The compact JSON text of the entry (non-ASCII characters as they are): the cache payload.
std::string serialize_dictionary_entry(const DictionaryEntry& entry);

json::Read<PhoneticRegion> read_phonetic_region(const json::Json& value);
json::Read<Phonetic> read_phonetic(const json::Json& value);
json::Read<Definition> read_definition(const json::Json& value);
json::Read<Meaning> read_meaning(const json::Json& value);
json::Read<UzbekSense> read_uzbek_sense(const json::Json& value);
json::Read<DictionaryEntry> read_dictionary_entry(const json::Json& value);
// The stored payload text; a text that does not parse is refused with the parser's message.
json::Read<DictionaryEntry> parse_dictionary_entry(std::string_view payload);

}  // namespace tessavol::records
