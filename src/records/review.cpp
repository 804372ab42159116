/*
 * Maps the review enums to and from their fixed texts, and reads and writes the review records as
 * JSON. Each text table lists its texts in the enum's declaration order, so an enum value's
 * integer is its index in the table. Writers look the text up by that index. Readers get the index
 * from read_variant or parse_exact and cast it back to the enum. Each record reader opens the
 * object with Fields::of, which names the expected record, hands every field to a FirstError in
 * key order and returns its finish. The scope reader and writer both link "groupId" to Group and
 * "wordIds" to Selected.
 */
#include "records/review.hpp"

#include <array>

#include "records/first_error.hpp"

namespace tessavol::records {
namespace {

using json::Json;

// Position i holds the text of ExerciseType value i, so this table and the enum must be reordered
// together or every read and write maps to another type. For example, ActiveRecall is 1, so it is
// written as "activeRecall".
constexpr std::array<std::string_view, 7> kExerciseTypeTexts = {
    "recognition",        "activeRecall",    "fillBlank",        "translation",
    "sentenceProduction", "contextualUsage", "conversationUsage"};
// Aligned with Evaluation in the same way: MinorIssue is 2, so it is written as "minorIssue".
constexpr std::array<std::string_view, 4> kEvaluationTexts = {"correct", "acceptable", "minorIssue",
                                                              "incorrect"};
// Aligned with ReviewOutcome: Learned 0, Again 1, Difficult 2.
constexpr std::array<std::string_view, 3> kOutcomeTexts = {"learned", "again", "difficult"};
constexpr std::array<std::string_view, 2> kModeTexts = {"scheduled", "practice"};
// Aligned with ReviewScope::Kind. Only read_scope_kind and to_json(ReviewScope) use these texts.
constexpr std::array<std::string_view, 5> kScopeKindTexts = {"allDue", "new", "weak", "group",
                                                             "selected"};

// Goes through read_variant, so besides a plain text it also accepts the one-key object whose
// value is null; for example {"again": null} reads as ReviewOutcome::Again. A refusal from
// read_variant is passed on unchanged. expected names the enum in a wrong-type refusal.
template <class Enum, std::size_t N>
json::Read<Enum> read_enum(const Json& value, const std::array<std::string_view, N>& texts,
                           std::string_view expected) {
  auto index = read_variant(value, texts, expected);
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<Enum>(*index);
}

// Compares whole texts with string_view equality in table order and returns the first match as the
// enum. An unknown or empty text gives nullopt, and no error text is built.
template <class Enum, std::size_t N>
std::optional<Enum> parse_exact(std::string_view text,
                                const std::array<std::string_view, N>& texts) {
  for (std::size_t i = 0; i < N; ++i)
    if (texts[i] == text) return static_cast<Enum>(i);
  return std::nullopt;
}

// Reads each element of the array with read_review_choice through json::read_list.
json::Read<std::vector<ReviewChoice>> read_choices(const Json& value) {
  return json::read_list<ReviewChoice>(value, read_review_choice);
}

json::Read<ReviewScope::Kind> read_scope_kind(const Json& value) {
  return read_enum<ReviewScope::Kind>(value, kScopeKindTexts, "enum ReviewScope");
}

// Reads an optional count through json::read_non_negative. Both "limit" and "dayStart" use it.
json::Read<std::optional<std::int64_t>> opt_count(const json::Fields& fields,
                                                  std::string_view key) {
  return fields.optional<std::int64_t>(key, json::read_non_negative);
}

}  // namespace

// The enum's integer is used as an index without a check, so type must be one of the seven
// declared values.
std::string_view exercise_type_text(ExerciseType type) {
  return kExerciseTypeTexts[static_cast<std::size_t>(type)];
}
std::string_view evaluation_text(Evaluation evaluation) {
  return kEvaluationTexts[static_cast<std::size_t>(evaluation)];
}
std::string_view outcome_text(ReviewOutcome outcome) {
  return kOutcomeTexts[static_cast<std::size_t>(outcome)];
}
std::string_view mode_text(ReviewMode mode) {
  return kModeTexts[static_cast<std::size_t>(mode)];
}

// Unlike read_exercise_type, this takes a bare text rather than JSON and does not accept the
// one-key object form; nullopt is its only failure signal.
std::optional<ExerciseType> parse_exercise_type(std::string_view text) {
  return parse_exact<ExerciseType>(text, kExerciseTypeTexts);
}
std::optional<Evaluation> parse_evaluation(std::string_view text) {
  return parse_exact<Evaluation>(text, kEvaluationTexts);
}

// Takes the JSON form used in stored and sent records, and on an unknown text returns a refusal
// that lists the accepted texts.
json::Read<ExerciseType> read_exercise_type(const Json& value) {
  return read_enum<ExerciseType>(value, kExerciseTypeTexts, "enum ExerciseType");
}
json::Read<Evaluation> read_evaluation(const Json& value) {
  return read_enum<Evaluation>(value, kEvaluationTexts, "enum Evaluation");
}
json::Read<ReviewOutcome> read_review_outcome(const Json& value) {
  return read_enum<ReviewOutcome>(value, kOutcomeTexts, "enum ReviewOutcome");
}
json::Read<ReviewMode> read_review_mode(const Json& value) {
  return read_enum<ReviewMode>(value, kModeTexts, "enum ReviewMode");
}

// Both "id" and "text" are read as texts, the same two keys that to_json(ReviewChoice) writes.
json::Read<ReviewChoice> read_review_choice(const Json& value) {
  auto fields = json::Fields::of(value, "struct ReviewChoice");
  if (!fields) return std::unexpected(std::move(fields.error()));
  ReviewChoice choice;
  FirstError reader;
  reader.take(choice.id, fields->text("id"));
  reader.take(choice.text, fields->text("text"));
  return reader.finish(std::move(choice));
}

// Reads the same seven keys that to_json(ReviewExercise) writes, so an exercise it wrote,
// including a retry exercise stored with a result, can be read back. The choices are read element
// by element through read_choices.
json::Read<ReviewExercise> read_review_exercise(const Json& value) {
  auto fields = json::Fields::of(value, "struct ReviewExercise");
  if (!fields) return std::unexpected(std::move(fields.error()));
  ReviewExercise exercise;
  FirstError reader;
  reader.take(exercise.word_id, fields->text("wordId"));
  reader.take(exercise.exercise_type,
              fields->required<ExerciseType>("exerciseType", read_exercise_type));
  reader.take(exercise.prompt, fields->text("prompt"));
  reader.take(exercise.choices,
              fields->required<std::vector<ReviewChoice>>("choices", read_choices));
  reader.take(exercise.answer_placeholder, fields->opt_text("answerPlaceholder"));
  reader.take(exercise.hint, fields->opt_text("hint"));
  reader.take(exercise.guided, fields->boolean("guided"));
  return reader.finish(std::move(exercise));
}

// The kind is read first because it decides which other key is read at all. "groupId" is read only
// for Group and "wordIds" only for Selected, and for the other three kinds both keys are ignored
// even when present. For example, {"kind": "weak", "groupId": "g"} reads as Weak with an empty
// group_id.
json::Read<ReviewScope> read_review_scope(const Json& value) {
  auto fields = json::Fields::of(value, "internally tagged enum ReviewScope");
  if (!fields) return std::unexpected(std::move(fields.error()));
  ReviewScope scope;
  FirstError reader;
  reader.take(scope.kind, fields->required<ReviewScope::Kind>("kind", read_scope_kind));
  if (scope.kind == ReviewScope::Kind::Group) reader.take(scope.group_id, fields->text("groupId"));
  if (scope.kind == ReviewScope::Kind::Selected)
    reader.take(scope.word_ids, fields->text_list("wordIds"));
  return reader.finish(std::move(scope));
}

// mode and scope are read into local optionals so that a missing key can get its default
// afterwards. Missing mode becomes Scheduled and missing scope becomes a default ReviewScope, that
// is AllDue.
json::Read<ReviewSessionOptions> read_review_session_options(const Json& value) {
  auto fields = json::Fields::of(value, "struct ReviewSessionOptions");
  if (!fields) return std::unexpected(std::move(fields.error()));
  ReviewSessionOptions options;
  std::optional<ReviewMode> mode;
  std::optional<ReviewScope> scope;
  FirstError reader;
  reader.take(mode, fields->optional<ReviewMode>("mode", read_review_mode));
  reader.take(scope, fields->optional<ReviewScope>("scope", read_review_scope));
  reader.take(options.limit, opt_count(*fields, "limit"));
  reader.take(options.day_start, opt_count(*fields, "dayStart"));
  reader.take(options.word_ids, fields->opt_text_list("wordIds"));
  // These defaults are filled in whether or not an earlier read failed; finish still decides
  // whether the options or a refusal is returned.
  options.mode = mode.value_or(ReviewMode::Scheduled);
  options.scope = std::move(scope).value_or(ReviewScope{});
  return reader.finish(std::move(options));
}

Json to_json(const ReviewChoice& choice) {
  Json out = Json::object();
  out["id"] = choice.id;
  out["text"] = choice.text;
  return out;
}

// Every key is written, and answerPlaceholder and hint are written as null when absent. This is
// the shape that read_review_exercise reads back.
Json to_json(const ReviewExercise& exercise) {
  Json choices = Json::array();
  for (const auto& choice : exercise.choices) choices.push_back(to_json(choice));
  Json out = Json::object();
  out["wordId"] = exercise.word_id;
  out["exerciseType"] = exercise_type_text(exercise.exercise_type);
  out["prompt"] = exercise.prompt;
  out["choices"] = std::move(choices);
  out["answerPlaceholder"] = json::or_null(exercise.answer_placeholder);
  out["hint"] = json::or_null(exercise.hint);
  out["guided"] = exercise.guided;
  return out;
}

// Mirrors read_review_scope: groupId is written only for Group and wordIds only for Selected, so a
// Group scope's word_ids are dropped from the output.
Json to_json(const ReviewScope& scope) {
  Json out = Json::object();
  out["kind"] = kScopeKindTexts[static_cast<std::size_t>(scope.kind)];
  if (scope.kind == ReviewScope::Kind::Group) out["groupId"] = scope.group_id;
  if (scope.kind == ReviewScope::Kind::Selected) out["wordIds"] = scope.word_ids;
  return out;
}

// The item is written by the vocabulary writer, and the exercise by the writer above.
Json to_json(const ReviewCard& card) {
  Json out = Json::object();
  out["item"] = to_json(card.item);
  out["exercise"] = to_json(card.exercise);
  return out;
}

// items and cards are written as separate arrays. scopeLabel is null when absent, and aiReview
// carries the flag that the page checks before it shows a card that only the answer-review
// endpoint can grade.
Json to_json(const ReviewSession& session) {
  Json items = Json::array();
  for (const auto& item : session.items) items.push_back(to_json(item));
  Json cards = Json::array();
  for (const auto& card : session.cards) cards.push_back(to_json(card));
  Json out = Json::object();
  out["mode"] = mode_text(session.mode);
  out["scope"] = to_json(session.scope);
  out["scopeLabel"] = json::or_null(session.scope_label);
  out["items"] = std::move(items);
  out["cards"] = std::move(cards);
  out["dueTotal"] = session.due_total;
  out["reviewedToday"] = session.reviewed_today;
  out["aiReview"] = session.ai_review;
  return out;
}

// nextDueAt and intervalDays are written as plain numbers here, unlike ReviewSubmitResult, where
// nextDueAt can be null.
Json to_json(const ReviewGradeResult& result) {
  Json out = Json::object();
  out["item"] = to_json(result.item);
  out["nextDueAt"] = result.next_due_at;
  out["intervalDays"] = result.interval_days;
  return out;
}

}  // namespace tessavol::records
