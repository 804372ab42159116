#pragma once
// The vocabulary notebook's records and their JSON form. Writers emit every key in declared
// order with null for an absent optional value; readers are strict (see json_read.hpp) and
// name the record they expected ("struct Sense", ...).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json_read.hpp"
#include "records/first_error.hpp"

namespace tessavol::records {

using Json = json::Json;

enum class VocabularyStatus { New, Learning, Difficult, Learned };

// The evidences that decide whether a word needs review, is weak or is learned: all three, or
// recognition and recall alone when production can't be practised (its cards are graded only
// by the answer-review endpoint). Stored evidences are the same either way.
enum class CountedEvidence { All, RecognitionAndRecall };

struct VerbForms {
  std::string base;
  std::string past;
  std::string past_participle;

  bool operator==(const VerbForms&) const = default;
};

struct Sense {
  std::optional<std::string> part_of_speech{};
  std::string definition{};
  std::optional<std::string> translation{};
  std::optional<std::string> example{};
  std::vector<std::string> synonyms{};
  std::vector<std::string> antonyms{};
  std::optional<std::string> cefr{};

  bool operator==(const Sense&) const = default;
};

struct Tag {
  std::string id;
  std::string name;
  std::string color;
  bool is_system = false;
  std::int64_t created_at = 0;
  std::int64_t usage_count = 0;

  bool operator==(const Tag&) const = default;
};

struct VocabularyGroupSummary {
  std::string id;
  std::string name;

  bool operator==(const VocabularyGroupSummary&) const = default;
};

struct VocabularyItem {
  std::string id;
  std::string word;
  std::optional<std::string> translation;
  std::optional<std::string> definition;
  std::optional<std::string> part_of_speech;
  std::optional<std::string> example;
  std::optional<std::string> pronunciation;
  std::optional<std::string> audio_url;
  std::optional<std::string> uk_pronunciation;
  std::optional<std::string> us_pronunciation;
  std::optional<std::string> uk_audio_url;
  std::optional<std::string> us_audio_url;
  std::optional<VerbForms> verb_forms;
  std::vector<Sense> senses;
  std::optional<std::string> context_sentence;
  std::optional<std::string> personal_note;
  std::optional<std::string> source_note_id;
  std::optional<std::string> source_note_title;
  VocabularyStatus status = VocabularyStatus::New;
  bool is_favorite = false;
  double review_ease = 2.5;
  std::int64_t review_interval_days = 0;
  std::int64_t review_repetitions = 0;
  std::optional<std::int64_t> due_at;
  std::optional<std::int64_t> last_reviewed_at;
  std::int64_t recognition_evidence = 0;
  std::int64_t recall_evidence = 0;
  std::int64_t production_evidence = 0;
  std::int64_t review_lapses = 0;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::vector<Tag> tags;
  std::vector<VocabularyGroupSummary> groups;
};

// "new", "learning", "difficult", "learned".
std::string_view status_text(VocabularyStatus status);

Json to_json(const VerbForms& forms);
Json to_json(const Sense& sense);
Json to_json(const Tag& tag);
Json to_json(const VocabularyGroupSummary& group);
Json to_json(const VocabularyItem& item);
// The members "verbForms" and "tags", shared with the other records that carry them.
Json verb_forms_member(const std::optional<VerbForms>& forms);
Json tags_member(const std::vector<Tag>& tags);

// Exact status text, or the object form {"learned": null}; anything else is refused with
// "unknown variant `x`, expected one of `new`, `learning`, `difficult`, `learned`".
json::Read<VocabularyStatus> read_status(const Json& value);
json::Read<VerbForms> read_verb_forms(const Json& value);
json::Read<Sense> read_sense(const Json& value);
json::Read<std::vector<Sense>> read_senses(const Json& value);
json::Read<Tag> read_tag(const Json& value);
json::Read<std::vector<Tag>> read_tags(const Json& value);
json::Read<std::vector<VocabularyGroupSummary>> read_group_summaries(const Json& value);
json::Read<VocabularyItem> read_vocabulary_item(const Json& value);

// The run of keys every entry record (item, input, patch) carries alike, from "translation"
// to "usAudioUrl" and then "verbForms", read in that order into entry.
template <class Entry>
void read_entry_details(FirstError& reader, const json::Fields& fields, Entry& entry) {
  reader.take(entry.translation, fields.opt_text("translation"));
  reader.take(entry.definition, fields.opt_text("definition"));
  reader.take(entry.part_of_speech, fields.opt_text("partOfSpeech"));
  reader.take(entry.example, fields.opt_text("example"));
  reader.take(entry.pronunciation, fields.opt_text("pronunciation"));
  reader.take(entry.audio_url, fields.opt_text("audioUrl"));
  reader.take(entry.uk_pronunciation, fields.opt_text("ukPronunciation"));
  reader.take(entry.us_pronunciation, fields.opt_text("usPronunciation"));
  reader.take(entry.uk_audio_url, fields.opt_text("ukAudioUrl"));
  reader.take(entry.us_audio_url, fields.opt_text("usAudioUrl"));
  reader.take(entry.verb_forms, fields.optional<VerbForms>("verbForms", read_verb_forms));
}

// Shared by the enum readers of this subject: a text naming one of variants, or an object
// whose only key is such a text and whose value is null. Answers the variant's index.
json::Read<std::size_t> read_variant(const Json& value, std::span<const std::string_view> variants,
                                     std::string_view expected);

}  // namespace tessavol::records
