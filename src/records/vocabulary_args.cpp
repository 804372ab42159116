/*
 * Reads the vocabulary command arguments (input, patch, filter and sort) from JSON and writes a
 * result page back. Each record reader first passes its value through record_object. An object
 * passes through unchanged, and a positional array becomes an object keyed by the matching key
 * table. json::Fields then looks members up by name, reader.take receives each field's read result
 * next to the field it targets, and reader.finish hands back the filled record as a json::Read.
 * Array position alone decides which key an element gets, so each key table's order is the array
 * form's contract.
 */
#include "records/vocabulary_args.hpp"

#include <fmt/format.h>

#include <array>
#include <span>

#include "records/field_defaults.hpp"
#include "records/first_error.hpp"

namespace tessavol::records {
namespace {

// The order must match the VocabularySort enumerators, because read_sort casts the matched index
// straight to the enum: "dueSoonest" at index 3 becomes DueSoonest.
constexpr std::array<std::string_view, 4> kSortTexts = {"recentlyAdded", "alphabetical",
                                                        "recentlyUpdated", "dueSoonest"};

// This is the positional order for an array-form VocabularyInput. "noGroup" is last because
// read_vocabulary_input passes an optional_tail of 1, which makes it the one element an array may
// leave out.
constexpr std::array<std::string_view, 20> kInputKeys = {
    "word",     "translation",     "definition",      "partOfSpeech", "example",    "pronunciation",
    "audioUrl", "ukPronunciation", "usPronunciation", "ukAudioUrl",   "usAudioUrl", "verbForms",
    "senses",   "contextSentence", "personalNote",    "sourceNoteId", "status",     "tags",
    "groupIds", "noGroup"};

// This is the positional order for an array-form VocabularyPatch. Its optional_tail is 0, so an
// array must carry all 19 elements even though every field may be absent from an object.
constexpr std::array<std::string_view, 19> kPatchKeys = {"word",
                                                         "translation",
                                                         "definition",
                                                         "partOfSpeech",
                                                         "example",
                                                         "pronunciation",
                                                         "audioUrl",
                                                         "ukPronunciation",
                                                         "usPronunciation",
                                                         "ukAudioUrl",
                                                         "usAudioUrl",
                                                         "verbForms",
                                                         "contextSentence",
                                                         "personalNote",
                                                         "status",
                                                         "isFavorite",
                                                         "senses",
                                                         "tags",
                                                         "groupIds"};

// This is the positional order for an array-form VocabularyFilter, and all 12 elements are
// required in array form.
constexpr std::array<std::string_view, 12> kFilterKeys = {
    "query",      "status",  "favoritesOnly", "tagIds", "sourceNoteId", "dueOnly",
    "studyReady", "groupId", "ungroupedOnly", "sort",   "limit",        "offset"};

// The record as an object: an object is taken as it is, an array is laid onto the keys in
// declared order. Only the last `optional_tail` positions may be left out of an array.
json::Read<Json> record_object(const Json& value, std::span<const std::string_view> keys,
                               std::size_t optional_tail, std::string_view name) {
  // An object skips the length checks entirely, so missing keys there are left to each field
  // reader.
  if (value.is_object()) return value;
  if (!value.is_array()) return std::unexpected(json::invalid_type(value, name));
  if (value.size() > keys.size())
    return std::unexpected(
        fmt::format("invalid length {}, expected fewer elements in array", value.size()));
  // With 20 keys and an optional_tail of 1, arrays of 19 or 20 elements pass and 18 fails; with an
  // optional_tail of 0 the length must match exactly. The subtraction stays in range because each
  // caller passes an optional_tail no larger than its table.
  if (value.size() < keys.size() - optional_tail)
    return std::unexpected(fmt::format("invalid length {}, expected {} with {} elements",
                                       value.size(), name, keys.size()));
  Json object = Json::object();
  // Only the positions present are set, so an omitted tail key is simply absent from the built
  // object, exactly as if it were left out of an object form.
  for (std::size_t i = 0; i < value.size(); ++i) object[std::string(keys[i])] = value[i];
  return object;
}

// This reads an optional boolean as a plain flag. When opt_bool finds no value the result is
// false, and an error from opt_bool is passed on unchanged.
json::Read<bool> flag(const json::Fields& fields, std::string_view key) {
  auto value = fields.opt_bool(key);
  if (!value) return std::unexpected(std::move(value.error()));
  return value->value_or(false);
}

}  // namespace

// The value is matched against kSortTexts through read_variant, and the matched position becomes
// the enumerator. A failed match returns read_variant's error, which names "enum VocabularySort".
json::Read<VocabularySort> read_sort(const Json& value) {
  auto index = read_variant(value, kSortTexts, "enum VocabularySort");
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<VocabularySort>(*index);
}

json::Read<VocabularyInput> read_vocabulary_input(const Json& value) {
  auto object = record_object(value, kInputKeys, 1, "struct VocabularyInput");
  if (!object) return std::unexpected(std::move(object.error()));
  auto fields = json::Fields::of(*object);
  // Fields::of can still fail on the normalised object, and its error is returned before any field
  // is read.
  if (!fields) return std::unexpected(std::move(fields.error()));
  const auto& f = *fields;
  VocabularyInput input;
  FirstError reader;
  // "word" is the one field read with text rather than opt_text, matching the non-optional
  // std::string in VocabularyInput.
  reader.take(input.word, f.text("word"));
  reader.take(input.translation, f.opt_text("translation"));
  reader.take(input.definition, f.opt_text("definition"));
  reader.take(input.part_of_speech, f.opt_text("partOfSpeech"));
  reader.take(input.example, f.opt_text("example"));
  reader.take(input.pronunciation, f.opt_text("pronunciation"));
  reader.take(input.audio_url, f.opt_text("audioUrl"));
  reader.take(input.uk_pronunciation, f.opt_text("ukPronunciation"));
  reader.take(input.us_pronunciation, f.opt_text("usPronunciation"));
  reader.take(input.uk_audio_url, f.opt_text("ukAudioUrl"));
  reader.take(input.us_audio_url, f.opt_text("usAudioUrl"));
  reader.take(input.verb_forms, f.optional<VerbForms>("verbForms", read_verb_forms));
  reader.take(input.senses, f.optional<std::vector<Sense>>("senses", read_senses));
  reader.take(input.context_sentence, f.opt_text("contextSentence"));
  reader.take(input.personal_note, f.opt_text("personalNote"));
  reader.take(input.source_note_id, f.opt_text("sourceNoteId"));
  reader.take(input.status, f.optional<VocabularyStatus>("status", read_status));
  reader.take(input.tags, f.opt_text_list("tags"));
  reader.take(input.group_ids, f.opt_text_list("groupIds"));
  // no_group is the only plain bool in VocabularyInput; every other field is an optional.
  reader.take(input.no_group, bool_or_false(f, "noGroup"));
  return reader.finish(std::move(input));
}

json::Read<VocabularyPatch> read_vocabulary_patch(const Json& value) {
  // Every field here is optional, so an empty object yields a patch with every field unset.
  auto object = record_object(value, kPatchKeys, 0, "struct VocabularyPatch");
  if (!object) return std::unexpected(std::move(object.error()));
  auto fields = json::Fields::of(*object);
  if (!fields) return std::unexpected(std::move(fields.error()));
  const auto& f = *fields;
  VocabularyPatch patch;
  FirstError reader;
  reader.take(patch.word, f.opt_text("word"));
  reader.take(patch.translation, f.opt_text("translation"));
  reader.take(patch.definition, f.opt_text("definition"));
  reader.take(patch.part_of_speech, f.opt_text("partOfSpeech"));
  reader.take(patch.example, f.opt_text("example"));
  reader.take(patch.pronunciation, f.opt_text("pronunciation"));
  reader.take(patch.audio_url, f.opt_text("audioUrl"));
  reader.take(patch.uk_pronunciation, f.opt_text("ukPronunciation"));
  reader.take(patch.us_pronunciation, f.opt_text("usPronunciation"));
  reader.take(patch.uk_audio_url, f.opt_text("ukAudioUrl"));
  reader.take(patch.us_audio_url, f.opt_text("usAudioUrl"));
  reader.take(patch.verb_forms, f.optional<VerbForms>("verbForms", read_verb_forms));
  reader.take(patch.context_sentence, f.opt_text("contextSentence"));
  reader.take(patch.personal_note, f.opt_text("personalNote"));
  reader.take(patch.status, f.optional<VocabularyStatus>("status", read_status));
  // isFavorite exists only on patches, and it stays an optional so that "not given" and false
  // remain distinct.
  reader.take(patch.is_favorite, f.opt_bool("isFavorite"));
  reader.take(patch.senses, f.optional<std::vector<Sense>>("senses", read_senses));
  reader.take(patch.tags, f.opt_text_list("tags"));
  reader.take(patch.group_ids, f.opt_text_list("groupIds"));
  return reader.finish(std::move(patch));
}

json::Read<VocabularyFilter> read_vocabulary_filter(const Json& value) {
  auto object = record_object(value, kFilterKeys, 0, "struct VocabularyFilter");
  if (!object) return std::unexpected(std::move(object.error()));
  auto fields = json::Fields::of(*object);
  if (!fields) return std::unexpected(std::move(fields.error()));
  const auto& f = *fields;
  // This reader never sets counted_evidence, so it keeps its CountedEvidence::All default from the
  // struct.
  VocabularyFilter filter;
  FirstError reader;
  reader.take(filter.query, f.opt_text("query"));
  reader.take(filter.status, f.optional<VocabularyStatus>("status", read_status));
  // The four boolean conditions go through flag, so an omitted condition reads as false rather
  // than unset, unlike status or sort.
  reader.take(filter.favorites_only, flag(f, "favoritesOnly"));
  reader.take(filter.tag_ids, f.opt_text_list("tagIds"));
  reader.take(filter.source_note_id, f.opt_text("sourceNoteId"));
  reader.take(filter.due_only, flag(f, "dueOnly"));
  reader.take(filter.study_ready, flag(f, "studyReady"));
  reader.take(filter.group_id, f.opt_text("groupId"));
  reader.take(filter.ungrouped_only, flag(f, "ungroupedOnly"));
  reader.take(filter.sort, f.optional<VocabularySort>("sort", read_sort));
  // limit and offset stay optional; this reader supplies no default for either.
  reader.take(filter.limit, f.opt_i64("limit"));
  reader.take(filter.offset, f.opt_i64("offset"));
  return reader.finish(std::move(filter));
}

// Items are serialised in page order through the per-item to_json, and total, limit and offset are
// copied as the page holds them.
Json to_json(const VocabularyPage& page) {
  Json items = Json::array();
  for (const auto& item : page.items) items.push_back(to_json(item));
  Json out = Json::object();
  out["items"] = std::move(items);
  out["total"] = page.total;
  out["limit"] = page.limit;
  out["offset"] = page.offset;
  return out;
}

}  // namespace tessavol::records
