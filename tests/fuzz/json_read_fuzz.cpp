// Any text either parses or is refused with a text; what parses dumps to a text that parses
// back to the same value; and every record reader, given the value or one of its members,
// either reads it or refuses it with a text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json_read.hpp"
#include "records/dictionary.hpp"
#include "records/review.hpp"
#include "records/vocabulary.hpp"
#include "records/vocabulary_args.hpp"

namespace {

using namespace tessavol;
using json::Json;

// Passes a successful read, or a refusal carrying a non-empty message; only a refusal with an
// empty message traps.
template <class T>
void require_read_or_refused(const json::Read<T>& read) {
  if (!read && read.error().empty()) __builtin_trap();
}

// Calls every typed accessor, required and optional, on four fixed keys, so a missing key, a key
// of the wrong type and a matching one are all reached. When Fields::of refuses, that refusal must
// still carry a text, and the accessors are skipped.
void read_fields(const Json& value) {
  const auto fields = json::Fields::of(value);
  require_read_or_refused(fields);
  if (!fields) return;
  for (const std::string_view key : {"id", "word", "tags", "status"}) {
    require_read_or_refused(fields->text(key));
    require_read_or_refused(fields->opt_text(key));
    require_read_or_refused(fields->i64(key));
    require_read_or_refused(fields->opt_i64(key));
    require_read_or_refused(fields->boolean(key));
    require_read_or_refused(fields->opt_bool(key));
    require_read_or_refused(fields->text_list(key));
    require_read_or_refused(fields->opt_text_list(key));
  }
}

// Hands the same value to every reader, whatever record it resembles; each one must either read it
// or refuse it with a message.
void read_records(const Json& value) {
  require_read_or_refused(json::read_text(value));
  require_read_or_refused(json::read_i64(value));
  require_read_or_refused(json::read_bool(value));
  require_read_or_refused(json::read_text_list(value));
  read_fields(value);

  require_read_or_refused(records::read_status(value));
  require_read_or_refused(records::read_verb_forms(value));
  require_read_or_refused(records::read_senses(value));
  require_read_or_refused(records::read_tags(value));
  require_read_or_refused(records::read_group_summaries(value));
  require_read_or_refused(records::read_vocabulary_item(value));
  require_read_or_refused(records::read_sort(value));
  require_read_or_refused(records::read_vocabulary_input(value));
  require_read_or_refused(records::read_vocabulary_patch(value));
  require_read_or_refused(records::read_vocabulary_filter(value));

  require_read_or_refused(records::read_phonetic_region(value));
  require_read_or_refused(records::read_phonetic(value));
  require_read_or_refused(records::read_definition(value));
  require_read_or_refused(records::read_meaning(value));
  require_read_or_refused(records::read_uzbek_sense(value));
  require_read_or_refused(records::read_dictionary_entry(value));

  require_read_or_refused(records::read_exercise_type(value));
  require_read_or_refused(records::read_evaluation(value));
  require_read_or_refused(records::read_review_choice(value));
  require_read_or_refused(records::read_review_exercise(value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = json::parse_strict(std::string_view(reinterpret_cast<const char*>(data), size));
  // A text the strict parser refuses must come with a message; otherwise this input ends here.
  require_read_or_refused(parsed);
  if (!parsed) return 0;

  // The dumped text must be accepted by the same strict parser and compare equal to the first
  // value, so dump never writes what parse_strict refuses.
  const auto again = json::parse_strict(json::dump(*parsed));
  if (!again || *again != *parsed) __builtin_trap();

  // The members too, so that nested records are reached without their whole outer record.
  read_records(*parsed);
  // Only one level of members is walked; deeper records are reached only when the input puts them
  // at the top or first level.
  if (parsed->is_structured())
    for (const auto& member : *parsed) read_records(member);
  return 0;
}
