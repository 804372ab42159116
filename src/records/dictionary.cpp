#include "records/dictionary.hpp"

#include <array>

#include "records/field_defaults.hpp"
#include "records/first_error.hpp"

namespace tessavol::records {
json::Read<PhoneticRegion> read_phonetic_region(const json::Json& value) {
  static constexpr std::array<std::string_view, 3> texts = {"uk", "us", "unspecified"};
  auto index = read_variant(value, texts, "enum PhoneticRegion");
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<PhoneticRegion>(*index);
}

json::Read<Phonetic> read_phonetic(const json::Json& value) {
  auto fields = json::Fields::of(value, "struct Phonetic");
  if (!fields) return std::unexpected(std::move(fields.error()));
  Phonetic phonetic;
  FirstError reader;
  reader.take(phonetic.text, fields->opt_text("text"));
  reader.take(phonetic.audio, fields->opt_text("audio"));
  reader.take(phonetic.region,
              read_or(*fields, "region", read_phonetic_region, PhoneticRegion::Unspecified));
  return reader.finish(std::move(phonetic));
}

json::Read<Definition> read_definition(const json::Json& value) {
  auto fields = json::Fields::of(value, "struct Definition");
  if (!fields) return std::unexpected(std::move(fields.error()));
  Definition definition;
  FirstError reader;
  reader.take(definition.definition, fields->text("definition"));
  reader.take(definition.example, fields->opt_text("example"));
  reader.take(definition.synonyms,
              list_or_empty<std::string>(*fields, "synonyms", json::read_text));
  reader.take(definition.antonyms,
              list_or_empty<std::string>(*fields, "antonyms", json::read_text));
  return reader.finish(std::move(definition));
}

json::Read<Meaning> read_meaning(const json::Json& value) {
  auto fields = json::Fields::of(value, "struct Meaning");
  if (!fields) return std::unexpected(std::move(fields.error()));
  Meaning meaning;
  FirstError reader;
  reader.take(meaning.part_of_speech, fields->text("partOfSpeech"));
  reader.take(meaning.definitions,
              list_or_empty<Definition>(*fields, "definitions", read_definition));
  reader.take(meaning.synonyms, list_or_empty<std::string>(*fields, "synonyms", json::read_text));
  reader.take(meaning.antonyms, list_or_empty<std::string>(*fields, "antonyms", json::read_text));
  reader.take(meaning.cefr, fields->opt_text("cefr"));
  reader.take(meaning.cefr_estimated, bool_or_false(*fields, "cefrEstimated"));
  reader.take(meaning.translation, fields->opt_text("translation"));
  return reader.finish(std::move(meaning));
}

json::Read<UzbekSense> read_uzbek_sense(const json::Json& value) {
  auto fields = json::Fields::of(value, "struct UzbekSense");
  if (!fields) return std::unexpected(std::move(fields.error()));
  UzbekSense sense;
  FirstError reader;
  reader.take(sense.part_of_speech, fields->text("partOfSpeech"));
  reader.take(sense.translation, fields->text("translation"));
  reader.take(sense.cefr, fields->opt_text("cefr"));
  reader.take(sense.cefr_estimated, bool_or_false(*fields, "cefrEstimated"));
  reader.take(sense.countable, fields->opt_text("countable"));
  reader.take(sense.examples, list_or_empty<std::string>(*fields, "examples", json::read_text));
  reader.take(sense.community, bool_or_false(*fields, "community"));
  reader.take(sense.contributors, fields->opt_i64("contributors"));
  return reader.finish(std::move(sense));
}

json::Read<DictionaryEntry> read_dictionary_entry(const json::Json& value) {
  auto fields = json::Fields::of(value, "struct DictionaryEntry");
  if (!fields) return std::unexpected(std::move(fields.error()));
  DictionaryEntry entry;
  FirstError reader;
  reader.take(entry.word, fields->text("word"));
  reader.take(entry.phonetic, fields->opt_text("phonetic"));
  reader.take(entry.phonetics, list_or_empty<Phonetic>(*fields, "phonetics", read_phonetic));
  reader.take(entry.meanings, list_or_empty<Meaning>(*fields, "meanings", read_meaning));
  reader.take(entry.uzbek_senses,
              list_or_empty<UzbekSense>(*fields, "uzbekSenses", read_uzbek_sense));
  reader.take(entry.verb_forms, fields->optional<VerbForms>("verbForms", read_verb_forms));
  reader.take(entry.base_form, fields->opt_text("baseForm"));
  reader.take(entry.source_urls,
              list_or_empty<std::string>(*fields, "sourceUrls", json::read_text));
  reader.take(entry.license, fields->opt_text("license"));
  reader.take(entry.attribution, fields->opt_text("attribution"));
  return reader.finish(std::move(entry));
}

}  // namespace tessavol::records
