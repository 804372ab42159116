#pragma once
// The structured arguments of the vocabulary commands and the page they answer. Each argument
// record is read from a JSON object, or from an array holding its fields in declared order.
// In these records null means "not given", never "clear".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/vocabulary.hpp"

namespace tessavol::records {

enum class VocabularySort { RecentlyAdded, Alphabetical, RecentlyUpdated, DueSoonest };

struct VocabularyInput {
  std::string word{};
  std::optional<std::string> translation{};
  std::optional<std::string> definition{};
  std::optional<std::string> part_of_speech{};
  std::optional<std::string> example{};
  std::optional<std::string> pronunciation{};
  std::optional<std::string> audio_url{};
  std::optional<std::string> uk_pronunciation{};
  std::optional<std::string> us_pronunciation{};
  std::optional<std::string> uk_audio_url{};
  std::optional<std::string> us_audio_url{};
  std::optional<VerbForms> verb_forms{};
  std::optional<std::vector<Sense>> senses{};
  std::optional<std::string> context_sentence{};
  std::optional<std::string> personal_note{};
  std::optional<std::string> source_note_id{};
  std::optional<VocabularyStatus> status{};
  std::optional<std::vector<std::string>> tags{};
  std::optional<std::vector<std::string>> group_ids{};
  bool no_group = false;
};

struct VocabularyPatch {
  std::optional<std::string> word{};
  std::optional<std::string> translation{};
  std::optional<std::string> definition{};
  std::optional<std::string> part_of_speech{};
  std::optional<std::string> example{};
  std::optional<std::string> pronunciation{};
  std::optional<std::string> audio_url{};
  std::optional<std::string> uk_pronunciation{};
  std::optional<std::string> us_pronunciation{};
  std::optional<std::string> uk_audio_url{};
  std::optional<std::string> us_audio_url{};
  std::optional<VerbForms> verb_forms{};
  std::optional<std::string> context_sentence{};
  std::optional<std::string> personal_note{};
  std::optional<VocabularyStatus> status{};
  std::optional<bool> is_favorite{};
  std::optional<std::vector<Sense>> senses{};
  std::optional<std::vector<std::string>> tags{};
  std::optional<std::vector<std::string>> group_ids{};
};

// What to list: every condition off by default. Built in code by internal callers too.
struct VocabularyFilter {
  std::optional<std::string> query{};
  std::optional<VocabularyStatus> status{};
  bool favorites_only = false;
  std::optional<std::vector<std::string>> tag_ids{};
  std::optional<std::string> source_note_id{};
  bool due_only = false;
  bool study_ready = false;
  // Not read from the interface: the command sets it for the study-ready condition.
  CountedEvidence counted_evidence = CountedEvidence::All;
  std::optional<std::string> group_id{};
  bool ungrouped_only = false;
  std::optional<VocabularySort> sort{};
  std::optional<std::int64_t> limit{};
  std::optional<std::int64_t> offset{};
};

struct VocabularyPage {
  std::vector<VocabularyItem> items{};
  std::int64_t total = 0;
  std::int64_t limit = 0;
  std::int64_t offset = 0;
};

json::Read<VocabularySort> read_sort(const Json& value);
json::Read<VocabularyInput> read_vocabulary_input(const Json& value);
json::Read<VocabularyPatch> read_vocabulary_patch(const Json& value);
json::Read<VocabularyFilter> read_vocabulary_filter(const Json& value);

// {"items", "total", "limit", "offset"}.
Json to_json(const VocabularyPage& page);

}  // namespace tessavol::records
