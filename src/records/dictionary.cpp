/*
 * Converts a dictionary entry and each of its parts to a JSON object that always writes every
 * declared key, and reads them back from either an object or a positional array. Every reader goes
 * through read_record, which turns the array form into an equivalent object, then fills fields in
 * declared order with FirstError so the first refusal becomes the record's refusal. Missing keys
 * fall back through read_or, list_or_empty and bool_or_false. The entry reader calls the part
 * readers through list_or_empty, so a bad definition deep inside a meaning refuses the whole
 * entry; parse_dictionary_entry first parses the cache payload strictly.
 */
#include "records/dictionary.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <span>

#include "records/field_defaults.hpp"
#include "records/first_error.hpp"

namespace tessavol::records {
namespace {

// Indexed by the enum's underlying value, and read_variant's index is cast straight back to the
// enum, so this order must match PhoneticRegion's enumerators: Uk is 0 and reads and writes as
// "uk".
constexpr std::array<std::string_view, 3> kRegionTexts = {"uk", "us", "unspecified"};
// Same index-to-enumerator rule as the region texts, for DictionaryProvider.
constexpr std::array<std::string_view, 3> kProviderTexts = {"freeDictionary", "wiktionary",
                                                            "offline"};

// The declared keys of each record, which are also the positions of its array form.
constexpr std::array<std::string_view, 3> kPhoneticKeys = {"text", "audio", "region"};
constexpr std::array<std::string_view, 4> kDefinitionKeys = {"definition", "example", "synonyms",
                                                             "antonyms"};
constexpr std::array<std::string_view, 7> kMeaningKeys = {
    "partOfSpeech", "definitions", "synonyms", "antonyms", "cefr", "cefrEstimated", "translation"};
constexpr std::array<std::string_view, 8> kUzbekSenseKeys = {
    "partOfSpeech", "translation", "cefr",      "cefrEstimated",
    "countable",    "examples",    "community", "contributors"};
// Positions of the entry's array form: a three-element array fills word, phonetic and phonetics,
// and every later key reads as absent. Reordering any of these key lists changes how stored array
// payloads are read.
constexpr std::array<std::string_view, 10> kEntryKeys = {
    "word",      "phonetic", "phonetics",  "meanings", "uzbekSenses",
    "verbForms", "baseForm", "sourceUrls", "license",  "attribution"};
constexpr std::array<std::string_view, 3> kVerbFormKeys = {"base", "past", "pastParticiple"};

// Converts each element with the to_json overload for T, keeping the vector's order.
template <class T>
Json array_of(const std::vector<T>& values) {
  Json out = Json::array();
  for (const auto& value : values) out.push_back(to_json(value));
  return out;
}

// Reads a record given as an object, or as an array of its values in declared order: the array
// reads as the object of those keys, so values it does not reach count as absent keys.
template <class T, class Body>
json::Read<T> read_record(const Json& value, std::span<const std::string_view> keys,
                          std::string_view expected, Body&& body) {
  // Any value that is not an array goes to Fields::of, which refuses non-objects under the
  // expected name.
  if (!value.is_array()) {
    auto fields = json::Fields::of(value, expected);
    if (!fields) return std::unexpected(std::move(fields.error()));
    return body(*fields);
  }
  // A longer array than the key list is refused, while a shorter one is allowed: a four-element
  // Phonetic array gives "invalid length 4, expected struct Phonetic with 3 elements".
  if (value.size() > keys.size())
    return std::unexpected(fmt::format("invalid length {}, expected {} with {} elements",
                                       value.size(), expected, keys.size()));
  // Rebuilding an object lets one body read both forms through the same key lookups; Fields::of is
  // dereferenced without a check because the value passed is always the object built here.
  Json object = Json::object();
  for (std::size_t i = 0; i < value.size(); ++i) object[std::string(keys[i])] = value[i];
  return body(*json::Fields::of(object, expected));
}

// An object goes straight to read_verb_forms; an array is first mapped onto base, past and
// pastParticiple, and the rebuilt object is handed to read_verb_forms through f.value().
json::Read<VerbForms> read_entry_verb_forms(const Json& value) {
  if (!value.is_array()) return read_verb_forms(value);
  return read_record<VerbForms>(value, kVerbFormKeys, "struct VerbForms",
                                [](const json::Fields& f) { return read_verb_forms(f.value()); });
}

}  // namespace

// False for an entry with no Uzbek senses whose meanings all have empty definition lists,
// including an entry with no meanings at all.
bool has_definition_or_sense(const DictionaryEntry& entry) {
  return !entry.uzbek_senses.empty() ||
         std::ranges::any_of(entry.meanings,
                             [](const Meaning& meaning) { return !meaning.definitions.empty(); });
}

// No bounds check: the value must be one of the three declared enumerators.
std::string_view region_text(PhoneticRegion region) {
  return kRegionTexts[static_cast<std::size_t>(region)];
}

std::string_view provider_text(DictionaryProvider provider) {
  return kProviderTexts[static_cast<std::size_t>(provider)];
}

// Absent optionals are written as null rather than left out, so every declared key appears in the
// output.
Json to_json(const Phonetic& phonetic) {
  Json out = Json::object();
  out["text"] = json::or_null(phonetic.text);
  out["audio"] = json::or_null(phonetic.audio);
  out["region"] = region_text(phonetic.region);
  return out;
}

Json to_json(const Definition& definition) {
  Json out = Json::object();
  out["definition"] = definition.definition;
  out["example"] = json::or_null(definition.example);
  out["synonyms"] = definition.synonyms;
  out["antonyms"] = definition.antonyms;
  return out;
}

Json to_json(const Meaning& meaning) {
  Json out = Json::object();
  out["partOfSpeech"] = meaning.part_of_speech;
  out["definitions"] = array_of(meaning.definitions);
  out["synonyms"] = meaning.synonyms;
  out["antonyms"] = meaning.antonyms;
  out["cefr"] = json::or_null(meaning.cefr);
  out["cefrEstimated"] = meaning.cefr_estimated;
  out["translation"] = json::or_null(meaning.translation);
  return out;
}

Json to_json(const UzbekSense& sense) {
  Json out = Json::object();
  out["partOfSpeech"] = sense.part_of_speech;
  out["translation"] = sense.translation;
  out["cefr"] = json::or_null(sense.cefr);
  out["cefrEstimated"] = sense.cefr_estimated;
  out["countable"] = json::or_null(sense.countable);
  out["examples"] = sense.examples;
  out["community"] = sense.community;
  out["contributors"] = json::or_null(sense.contributors);
  return out;
}

Json to_json(const DictionaryEntry& entry) {
  Json out = Json::object();
  out["word"] = entry.word;
  out["phonetic"] = json::or_null(entry.phonetic);
  out["phonetics"] = array_of(entry.phonetics);
  out["meanings"] = array_of(entry.meanings);
  out["uzbekSenses"] = array_of(entry.uzbek_senses);
  out["verbForms"] = verb_forms_member(entry.verb_forms);
  out["baseForm"] = json::or_null(entry.base_form);
  out["sourceUrls"] = entry.source_urls;
  out["license"] = json::or_null(entry.license);
  out["attribution"] = json::or_null(entry.attribution);
  return out;
}

// Only written here; this file has no reader for a LookupResult.
Json to_json(const LookupResult& result) {
  Json out = Json::object();
  out["entry"] = to_json(result.entry);
  out["provider"] = provider_text(result.provider);
  out["fromCache"] = result.from_cache;
  out["stale"] = result.stale;
  out["fetchedAt"] = result.fetched_at;
  return out;
}

// Compact text from json::dump, the form stored as the cache payload.
std::string serialize_dictionary_entry(const DictionaryEntry& entry) {
  return json::dump(to_json(entry));
}

// read_variant yields the position of the matching text in kRegionTexts, which maps one-to-one
// onto the enumerators.
json::Read<PhoneticRegion> read_phonetic_region(const json::Json& value) {
  auto index = read_variant(value, kRegionTexts, "enum PhoneticRegion");
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<PhoneticRegion>(*index);
}

json::Read<Phonetic> read_phonetic(const json::Json& value) {
  return read_record<Phonetic>(
      value, kPhoneticKeys, "struct Phonetic", [](const json::Fields& f) -> json::Read<Phonetic> {
        Phonetic phonetic;
        FirstError reader;
        reader.take(phonetic.text, f.opt_text("text"));
        reader.take(phonetic.audio, f.opt_text("audio"));
        // A missing region reads as Unspecified; a present region must still be one of the three
        // texts.
        reader.take(phonetic.region,
                    read_or(f, "region", read_phonetic_region, PhoneticRegion::Unspecified));
        return reader.finish(std::move(phonetic));
      });
}

json::Read<Definition> read_definition(const json::Json& value) {
  return read_record<Definition>(
      value, kDefinitionKeys, "struct Definition",
      [](const json::Fields& f) -> json::Read<Definition> {
        Definition definition;
        FirstError reader;
        // definition is read with f.text rather than a default, so a definition without this key
        // is refused; once one field fails, FirstError skips the reads after it.
        reader.take(definition.definition, f.text("definition"));
        reader.take(definition.example, f.opt_text("example"));
        reader.take(definition.synonyms,
                    list_or_empty<std::string>(f, "synonyms", json::read_text));
        reader.take(definition.antonyms,
                    list_or_empty<std::string>(f, "antonyms", json::read_text));
        return reader.finish(std::move(definition));
      });
}

json::Read<Meaning> read_meaning(const json::Json& value) {
  return read_record<Meaning>(
      value, kMeaningKeys, "struct Meaning", [](const json::Fields& f) -> json::Read<Meaning> {
        Meaning meaning;
        FirstError reader;
        reader.take(meaning.part_of_speech, f.text("partOfSpeech"));
        reader.take(meaning.definitions,
                    list_or_empty<Definition>(f, "definitions", read_definition));
        reader.take(meaning.synonyms, list_or_empty<std::string>(f, "synonyms", json::read_text));
        reader.take(meaning.antonyms, list_or_empty<std::string>(f, "antonyms", json::read_text));
        reader.take(meaning.cefr, f.opt_text("cefr"));
        // A missing cefrEstimated reads as false; a present value must be a boolean.
        reader.take(meaning.cefr_estimated, bool_or_false(f, "cefrEstimated"));
        reader.take(meaning.translation, f.opt_text("translation"));
        return reader.finish(std::move(meaning));
      });
}

json::Read<UzbekSense> read_uzbek_sense(const json::Json& value) {
  return read_record<UzbekSense>(
      value, kUzbekSenseKeys, "struct UzbekSense",
      [](const json::Fields& f) -> json::Read<UzbekSense> {
        UzbekSense sense;
        FirstError reader;
        reader.take(sense.part_of_speech, f.text("partOfSpeech"));
        reader.take(sense.translation, f.text("translation"));
        reader.take(sense.cefr, f.opt_text("cefr"));
        reader.take(sense.cefr_estimated, bool_or_false(f, "cefrEstimated"));
        reader.take(sense.countable, f.opt_text("countable"));
        reader.take(sense.examples, list_or_empty<std::string>(f, "examples", json::read_text));
        reader.take(sense.community, bool_or_false(f, "community"));
        // contributors is read as an optional 64-bit integer, the count of contributing learners.
        reader.take(sense.contributors, f.opt_i64("contributors"));
        return reader.finish(std::move(sense));
      });
}

json::Read<DictionaryEntry> read_dictionary_entry(const json::Json& value) {
  return read_record<DictionaryEntry>(
      value, kEntryKeys, "struct DictionaryEntry",
      [](const json::Fields& f) -> json::Read<DictionaryEntry> {
        DictionaryEntry entry;
        FirstError reader;
        reader.take(entry.word, f.text("word"));
        reader.take(entry.phonetic, f.opt_text("phonetic"));
        reader.take(entry.phonetics, list_or_empty<Phonetic>(f, "phonetics", read_phonetic));
        reader.take(entry.meanings, list_or_empty<Meaning>(f, "meanings", read_meaning));
        reader.take(entry.uzbek_senses,
                    list_or_empty<UzbekSense>(f, "uzbekSenses", read_uzbek_sense));
        // verbForms may be an object or an array of up to three values, both handled by
        // read_entry_verb_forms.
        reader.take(entry.verb_forms, f.optional<VerbForms>("verbForms", read_entry_verb_forms));
        reader.take(entry.base_form, f.opt_text("baseForm"));
        reader.take(entry.source_urls,
                    list_or_empty<std::string>(f, "sourceUrls", json::read_text));
        reader.take(entry.license, f.opt_text("license"));
        reader.take(entry.attribution, f.opt_text("attribution"));
        return reader.finish(std::move(entry));
      });
}

// Text that fails to parse is refused with the parser's message; a parsed value then goes through
// the same reader as any other entry JSON.
json::Read<DictionaryEntry> parse_dictionary_entry(std::string_view payload) {
  auto parsed = json::parse_strict(payload);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return read_dictionary_entry(*parsed);
}

}  // namespace tessavol::records
