/*
 * Writes the vocabulary records to JSON and reads them back. Writers emit an absent optional as
 * null through optional_member and verb_forms_member. array_of writes record lists by calling the
 * matching to_json overload for each element, and text_array writes lists of strings. read_variant
 * is the enum reader shared with review.cpp. read_status uses it with kStatusTexts, which is
 * aligned with VocabularyStatus. Each reader opens the object with Fields::of, naming the struct,
 * and hands the keys in writer order to a FirstError. Some keys have fallbacks: list_or_empty for
 * senses, synonyms, antonyms and groups, and read_or with 0 for usageCount, the evidences and
 * lapses.
 */
#include "records/vocabulary.hpp"

#include <fmt/format.h>

#include <array>
#include <cmath>

#include "records/field_defaults.hpp"
#include "records/first_error.hpp"

namespace tessavol::records {
namespace {

// Index i is the text of VocabularyStatus value i; for example Difficult is 2 and is written as
// "difficult".
constexpr std::array<std::string_view, 4> kStatusTexts = {"new", "learning", "difficult",
                                                          "learned"};

// An absent value becomes JSON null, so the key is written either way.
Json optional_member(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

Json optional_member(const std::optional<std::int64_t>& number) {
  return number ? Json(*number) : Json(nullptr);
}

// Calls the to_json overload that matches T for each element, so it serves Tag, Sense and
// VocabularyGroupSummary. An empty vector gives [].
template <class T>
Json array_of(const std::vector<T>& values) {
  Json out = Json::array();
  for (const auto& value : values) out.push_back(to_json(value));
  return out;
}

Json text_array(const std::vector<std::string>& values) {
  Json out = Json::array();
  for (const auto& value : values) out.push_back(value);
  return out;
}

// Accepts any JSON number, integer included, so 3 reads as 3.0. A non-number is refused, naming
// "f64" as the expected type.
json::Read<double> read_real(const Json& value) {
  if (!value.is_number()) return std::unexpected(json::invalid_type(value, "f64"));
  return value.get<double>();
}

json::Read<VocabularyGroupSummary> read_group_summary(const Json& value) {
  auto fields = json::Fields::of(value, "struct VocabularyGroupSummary");
  if (!fields) return std::unexpected(std::move(fields.error()));
  VocabularyGroupSummary group;
  FirstError reader;
  reader.take(group.id, fields->text("id"));
  reader.take(group.name, fields->text("name"));
  return reader.finish(std::move(group));
}

}  // namespace

// The enum's integer indexes the table without a check, so status must be one of the four declared
// values.
std::string_view status_text(VocabularyStatus status) {
  return kStatusTexts[static_cast<std::size_t>(status)];
}

Json to_json(const VerbForms& forms) {
  Json out = Json::object();
  out["base"] = forms.base;
  out["past"] = forms.past;
  out["pastParticiple"] = forms.past_participle;
  return out;
}

// synonyms and antonyms are always written as arrays, which may be empty, while the optional texts
// become null.
Json to_json(const Sense& sense) {
  Json out = Json::object();
  out["partOfSpeech"] = optional_member(sense.part_of_speech);
  out["definition"] = sense.definition;
  out["translation"] = optional_member(sense.translation);
  out["example"] = optional_member(sense.example);
  out["synonyms"] = text_array(sense.synonyms);
  out["antonyms"] = text_array(sense.antonyms);
  out["cefr"] = optional_member(sense.cefr);
  return out;
}

Json to_json(const Tag& tag) {
  Json out = Json::object();
  out["id"] = tag.id;
  out["name"] = tag.name;
  out["color"] = tag.color;
  out["isSystem"] = tag.is_system;
  out["createdAt"] = tag.created_at;
  out["usageCount"] = tag.usage_count;
  return out;
}

Json to_json(const VocabularyGroupSummary& group) {
  Json out = Json::object();
  out["id"] = group.id;
  out["name"] = group.name;
  return out;
}

// Returns null for absent verb forms, so "verbForms" is always written.
Json verb_forms_member(const std::optional<VerbForms>& forms) {
  return forms ? to_json(*forms) : Json(nullptr);
}

Json tags_member(const std::vector<Tag>& tags) {
  return array_of(tags);
}

// Writes every member of the item. The nested verb forms, senses, tags and groups go through their
// own writers.
Json to_json(const VocabularyItem& item) {
  Json out = Json::object();
  out["id"] = item.id;
  out["word"] = item.word;
  out["translation"] = optional_member(item.translation);
  out["definition"] = optional_member(item.definition);
  out["partOfSpeech"] = optional_member(item.part_of_speech);
  out["example"] = optional_member(item.example);
  out["pronunciation"] = optional_member(item.pronunciation);
  out["audioUrl"] = optional_member(item.audio_url);
  out["ukPronunciation"] = optional_member(item.uk_pronunciation);
  out["usPronunciation"] = optional_member(item.us_pronunciation);
  out["ukAudioUrl"] = optional_member(item.uk_audio_url);
  out["usAudioUrl"] = optional_member(item.us_audio_url);
  out["verbForms"] = verb_forms_member(item.verb_forms);
  out["senses"] = array_of(item.senses);
  out["contextSentence"] = optional_member(item.context_sentence);
  out["personalNote"] = optional_member(item.personal_note);
  out["sourceNoteId"] = optional_member(item.source_note_id);
  out["sourceNoteTitle"] = optional_member(item.source_note_title);
  out["status"] = status_text(item.status);
  out["isFavorite"] = item.is_favorite;
  // A NaN or infinite ease is written as null, because JSON has no number for those values.
  out["reviewEase"] = std::isfinite(item.review_ease) ? Json(item.review_ease) : Json(nullptr);
  out["reviewIntervalDays"] = item.review_interval_days;
  out["reviewRepetitions"] = item.review_repetitions;
  out["dueAt"] = optional_member(item.due_at);
  out["lastReviewedAt"] = optional_member(item.last_reviewed_at);
  out["recognitionEvidence"] = item.recognition_evidence;
  out["recallEvidence"] = item.recall_evidence;
  out["productionEvidence"] = item.production_evidence;
  out["reviewLapses"] = item.review_lapses;
  out["createdAt"] = item.created_at;
  out["updatedAt"] = item.updated_at;
  out["tags"] = tags_member(item.tags);
  out["groups"] = array_of(item.groups);
  return out;
}

// Gets a text from the value and returns its index in variants. For example, "learning" against
// kStatusTexts gives 1, and {"learned": null} takes its single key, "learned", and gives 3. An
// object with two keys or a non-null value, or any value that is neither string nor object, is
// refused as a wrong type naming expected.
json::Read<std::size_t> read_variant(const Json& value, std::span<const std::string_view> variants,
                                     std::string_view expected) {
  std::string text;
  if (value.is_string()) {
    text = value.get<std::string>();
  } else if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
    text = value.begin().key();  // the tagged form of a unit variant: {"learned": null}
  } else {
    return std::unexpected(json::invalid_type(value, expected));
  }
  for (std::size_t i = 0; i < variants.size(); ++i)
    if (variants[i] == text) return i;
  // Builds the list of accepted texts, with no separator before the first and ", " before each
  // later one. An empty variants list leaves it empty.
  std::string listed;
  for (const auto variant : variants)
    listed += fmt::format("{}`{}`", listed.empty() ? "" : ", ", variant);
  return std::unexpected(fmt::format("unknown variant `{}`, expected one of {}", text, listed));
}

// Turns the index from read_variant back into the status; the refusal text is passed on unchanged.
json::Read<VocabularyStatus> read_status(const Json& value) {
  auto index = read_variant(value, kStatusTexts, "enum VocabularyStatus");
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<VocabularyStatus>(*index);
}

// All three forms are read as texts with no default.
json::Read<VerbForms> read_verb_forms(const Json& value) {
  auto fields = json::Fields::of(value, "struct VerbForms");
  if (!fields) return std::unexpected(std::move(fields.error()));
  VerbForms forms;
  FirstError reader;
  reader.take(forms.base, fields->text("base"));
  reader.take(forms.past, fields->text("past"));
  reader.take(forms.past_participle, fields->text("pastParticiple"));
  return reader.finish(std::move(forms));
}

// definition is the only text without an opt_ reader. A missing synonyms or antonyms key is read
// through list_or_empty, element by element with json::read_text.
json::Read<Sense> read_sense(const Json& value) {
  auto fields = json::Fields::of(value, "struct Sense");
  if (!fields) return std::unexpected(std::move(fields.error()));
  Sense sense;
  FirstError reader;
  reader.take(sense.part_of_speech, fields->opt_text("partOfSpeech"));
  reader.take(sense.definition, fields->text("definition"));
  reader.take(sense.translation, fields->opt_text("translation"));
  reader.take(sense.example, fields->opt_text("example"));
  reader.take(sense.synonyms, list_or_empty<std::string>(*fields, "synonyms", json::read_text));
  reader.take(sense.antonyms, list_or_empty<std::string>(*fields, "antonyms", json::read_text));
  reader.take(sense.cefr, fields->opt_text("cefr"));
  return reader.finish(std::move(sense));
}

json::Read<std::vector<Sense>> read_senses(const Json& value) {
  return json::read_list<Sense>(value, read_sense);
}

// usageCount is read through read_or with 0 as the fallback, while createdAt is read with i64 and
// has no default.
json::Read<Tag> read_tag(const Json& value) {
  auto fields = json::Fields::of(value, "struct Tag");
  if (!fields) return std::unexpected(std::move(fields.error()));
  Tag tag;
  FirstError reader;
  reader.take(tag.id, fields->text("id"));
  reader.take(tag.name, fields->text("name"));
  reader.take(tag.color, fields->text("color"));
  reader.take(tag.is_system, fields->boolean("isSystem"));
  reader.take(tag.created_at, fields->i64("createdAt"));
  reader.take(tag.usage_count, read_or<std::int64_t>(*fields, "usageCount", json::read_i64, 0));
  return reader.finish(std::move(tag));
}

json::Read<std::vector<Tag>> read_tags(const Json& value) {
  return json::read_list<Tag>(value, read_tag);
}

json::Read<std::vector<VocabularyGroupSummary>> read_group_summaries(const Json& value) {
  return json::read_list<VocabularyGroupSummary>(value, read_group_summary);
}

// Reads the keys in the same order that to_json(VocabularyItem) writes them. The entry details run
// from translation to verbForms, just as read_entry_details reads them.
json::Read<VocabularyItem> read_vocabulary_item(const Json& value) {
  auto fields = json::Fields::of(value, "struct VocabularyItem");
  if (!fields) return std::unexpected(std::move(fields.error()));
  const auto& f = *fields;
  VocabularyItem item;
  FirstError reader;
  reader.take(item.id, f.text("id"));
  reader.take(item.word, f.text("word"));
  reader.take(item.translation, f.opt_text("translation"));
  reader.take(item.definition, f.opt_text("definition"));
  reader.take(item.part_of_speech, f.opt_text("partOfSpeech"));
  reader.take(item.example, f.opt_text("example"));
  reader.take(item.pronunciation, f.opt_text("pronunciation"));
  reader.take(item.audio_url, f.opt_text("audioUrl"));
  reader.take(item.uk_pronunciation, f.opt_text("ukPronunciation"));
  reader.take(item.us_pronunciation, f.opt_text("usPronunciation"));
  reader.take(item.uk_audio_url, f.opt_text("ukAudioUrl"));
  reader.take(item.us_audio_url, f.opt_text("usAudioUrl"));
  reader.take(item.verb_forms, f.optional<VerbForms>("verbForms", read_verb_forms));
  reader.take(item.senses, list_or_empty<Sense>(f, "senses", read_sense));
  reader.take(item.context_sentence, f.opt_text("contextSentence"));
  reader.take(item.personal_note, f.opt_text("personalNote"));
  reader.take(item.source_note_id, f.opt_text("sourceNoteId"));
  reader.take(item.source_note_title, f.opt_text("sourceNoteTitle"));
  reader.take(item.status, f.required<VocabularyStatus>("status", read_status));
  reader.take(item.is_favorite, f.boolean("isFavorite"));
  // Read through read_real, so a stored integer ease such as 2 is accepted as 2.0. A null is
  // refused there.
  reader.take(item.review_ease, f.required<double>("reviewEase", read_real));
  reader.take(item.review_interval_days, f.i64("reviewIntervalDays"));
  reader.take(item.review_repetitions, f.i64("reviewRepetitions"));
  reader.take(item.due_at, f.opt_i64("dueAt"));
  reader.take(item.last_reviewed_at, f.opt_i64("lastReviewedAt"));
  // The three evidences and reviewLapses fall back to 0 through read_or, while reviewIntervalDays
  // and reviewRepetitions have no fallback.
  reader.take(item.recognition_evidence,
              read_or<std::int64_t>(f, "recognitionEvidence", json::read_i64, 0));
  reader.take(item.recall_evidence, read_or<std::int64_t>(f, "recallEvidence", json::read_i64, 0));
  reader.take(item.production_evidence,
              read_or<std::int64_t>(f, "productionEvidence", json::read_i64, 0));
  reader.take(item.review_lapses, read_or<std::int64_t>(f, "reviewLapses", json::read_i64, 0));
  reader.take(item.created_at, f.i64("createdAt"));
  reader.take(item.updated_at, f.i64("updatedAt"));
  // tags goes through f.required with read_tags, while groups goes through list_or_empty, element
  // by element with read_group_summary.
  reader.take(item.tags, f.required<std::vector<Tag>>("tags", read_tags));
  reader.take(item.groups, list_or_empty<VocabularyGroupSummary>(f, "groups", read_group_summary));
  return reader.finish(std::move(item));
}

}  // namespace tessavol::records
