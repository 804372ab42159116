#pragma once
// Readers of the dictionary entry the dictionary cache stores as JSON, with its
// pronunciations, meanings, definitions and Uzbek senses.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json_read.hpp"
#include "records/vocabulary.hpp"

namespace tessavol::records {

enum class PhoneticRegion {
  Uk,
  Us,
  Unspecified,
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

json::Read<PhoneticRegion> read_phonetic_region(const json::Json& value);
json::Read<Phonetic> read_phonetic(const json::Json& value);
json::Read<Definition> read_definition(const json::Json& value);
json::Read<Meaning> read_meaning(const json::Json& value);
json::Read<UzbekSense> read_uzbek_sense(const json::Json& value);
json::Read<DictionaryEntry> read_dictionary_entry(const json::Json& value);

}  // namespace tessavol::records
