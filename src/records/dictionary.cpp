#include "records/dictionary.hpp"

#include "records/reading.hpp"

namespace tessavol::records {
namespace {

// A missing key or a null is refused for every verb form.
Read<VerbForms> read_verb_forms(const Json& value) {
  auto fields = Fields::of(value, "struct VerbForms");
  if (!fields) return std::unexpected(std::move(fields.error()));
  VerbForms forms;
  RecordReader reader;
  reader.into(forms.base, fields->text("base"));
  reader.into(forms.past, fields->text("past"));
  reader.into(forms.past_participle, fields->text("pastParticiple"));
  return reader.finish(std::move(forms));
}

// A list whose key may be missing (empty) but not null.
template <class T, class Reader>
Read<std::vector<T>> list_or_empty(const Fields& fields, std::string_view key, Reader&& reader) {
  return read_or(
      fields, key, [&reader](const Json& v) { return json::read_list<T>(v, reader); },
      std::vector<T>{});
}

}  // namespace

Read<PhoneticRegion> read_phonetic_region(const Json& value) {
  static constexpr std::array<std::string_view, 3> texts = {"uk", "us", "unspecified"};
  return read_enum_text<PhoneticRegion>(value, "PhoneticRegion", texts);
}

Read<Phonetic> read_phonetic(const Json& value) {
  auto fields = Fields::of(value, "struct Phonetic");
  if (!fields) return std::unexpected(std::move(fields.error()));
  Phonetic phonetic;
  RecordReader reader;
  reader.into(phonetic.text, fields->opt_text("text"));
  reader.into(phonetic.audio, fields->opt_text("audio"));
  reader.into(phonetic.region,
              read_or(*fields, "region", read_phonetic_region, PhoneticRegion::Unspecified));
  return reader.finish(std::move(phonetic));
}

Read<Definition> read_definition(const Json& value) {
  auto fields = Fields::of(value, "struct Definition");
  if (!fields) return std::unexpected(std::move(fields.error()));
  Definition definition;
  RecordReader reader;
  reader.into(definition.definition, fields->text("definition"));
  reader.into(definition.example, fields->opt_text("example"));
  reader.into(definition.synonyms, text_list_or_empty(*fields, "synonyms"));
  reader.into(definition.antonyms, text_list_or_empty(*fields, "antonyms"));
  return reader.finish(std::move(definition));
}

Read<Meaning> read_meaning(const Json& value) {
  auto fields = Fields::of(value, "struct Meaning");
  if (!fields) return std::unexpected(std::move(fields.error()));
  Meaning meaning;
  RecordReader reader;
  reader.into(meaning.part_of_speech, fields->text("partOfSpeech"));
  reader.into(meaning.definitions,
              list_or_empty<Definition>(*fields, "definitions", read_definition));
  reader.into(meaning.synonyms, text_list_or_empty(*fields, "synonyms"));
  reader.into(meaning.antonyms, text_list_or_empty(*fields, "antonyms"));
  reader.into(meaning.cefr, fields->opt_text("cefr"));
  reader.into(meaning.cefr_estimated, bool_or_false(*fields, "cefrEstimated"));
  reader.into(meaning.translation, fields->opt_text("translation"));
  return reader.finish(std::move(meaning));
}

Read<UzbekSense> read_uzbek_sense(const Json& value) {
  auto fields = Fields::of(value, "struct UzbekSense");
  if (!fields) return std::unexpected(std::move(fields.error()));
  UzbekSense sense;
  RecordReader reader;
  reader.into(sense.part_of_speech, fields->text("partOfSpeech"));
  reader.into(sense.translation, fields->text("translation"));
  reader.into(sense.cefr, fields->opt_text("cefr"));
  reader.into(sense.cefr_estimated, bool_or_false(*fields, "cefrEstimated"));
  reader.into(sense.countable, fields->opt_text("countable"));
  reader.into(sense.examples, text_list_or_empty(*fields, "examples"));
  reader.into(sense.community, bool_or_false(*fields, "community"));
  reader.into(sense.contributors, fields->opt_i64("contributors"));
  return reader.finish(std::move(sense));
}

Read<DictionaryEntry> read_dictionary_entry(const Json& value) {
  auto fields = Fields::of(value, "struct DictionaryEntry");
  if (!fields) return std::unexpected(std::move(fields.error()));
  DictionaryEntry entry;
  RecordReader reader;
  reader.into(entry.word, fields->text("word"));
  reader.into(entry.phonetic, fields->opt_text("phonetic"));
  reader.into(entry.phonetics, list_or_empty<Phonetic>(*fields, "phonetics", read_phonetic));
  reader.into(entry.meanings, list_or_empty<Meaning>(*fields, "meanings", read_meaning));
  reader.into(entry.uzbek_senses,
              list_or_empty<UzbekSense>(*fields, "uzbekSenses", read_uzbek_sense));
  reader.into(entry.verb_forms, fields->optional<VerbForms>("verbForms", read_verb_forms));
  reader.into(entry.base_form, fields->opt_text("baseForm"));
  reader.into(entry.source_urls, text_list_or_empty(*fields, "sourceUrls"));
  reader.into(entry.license, fields->opt_text("license"));
  reader.into(entry.attribution, fields->opt_text("attribution"));
  return reader.finish(std::move(entry));
}

}  // namespace tessavol::records
