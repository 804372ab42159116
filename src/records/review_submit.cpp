/*
 * Reads the answer that the review screen submits, and writes and reads back the result of grading
 * it. The input reader treats only "hintUsed" and "guided" as optional and gives them false when
 * missing. The result writer and reader use the same ten keys, so a result written with an attempt
 * can be read back unchanged by read_review_submit_result.
 */
#include "records/review_submit.hpp"

#include "records/first_error.hpp"

namespace tessavol::records {

// attemptId, wordId, mode, exerciseType and answer are read in that order with no default. The two
// flags go into local optionals so that a missing key can default afterwards.
json::Read<ReviewSubmitInput> read_review_submit_input(const json::Json& value) {
  auto fields = json::Fields::of(value, "struct ReviewSubmitInput");
  if (!fields) return std::unexpected(std::move(fields.error()));
  ReviewSubmitInput input;
  std::optional<bool> hint_used;
  std::optional<bool> guided;
  FirstError reader;
  reader.take(input.attempt_id, fields->text("attemptId"));
  reader.take(input.word_id, fields->text("wordId"));
  reader.take(input.mode, fields->required<ReviewMode>("mode", read_review_mode));
  reader.take(input.exercise_type,
              fields->required<ExerciseType>("exerciseType", read_exercise_type));
  reader.take(input.answer, fields->text("answer"));
  reader.take(hint_used, fields->opt_bool("hintUsed"));
  reader.take(guided, fields->opt_bool("guided"));
  // The defaults are set even after a failed read; finish alone decides between the input and a
  // refusal.
  input.hint_used = hint_used.value_or(false);
  input.guided = guided.value_or(false);
  return reader.finish(std::move(input));
}

// The braced list of key/value pairs builds a JSON object. retryExercise is a default Json, which
// is null, when there is none, so every one of the ten keys is always present.
json::Json to_json(const ReviewSubmitResult& result) {
  return {
      {"attemptId", result.attempt_id},
      {"item", to_json(result.item)},
      {"evaluation", evaluation_text(result.evaluation)},
      {"feedback", result.feedback},
      {"correctAnswer", json::or_null(result.correct_answer)},
      {"nextDueAt", json::or_null(result.next_due_at)},
      {"intervalDays", result.interval_days},
      {"evidenceChanged", result.evidence_changed},
      {"requeue", result.requeue},
      {"retryExercise", result.retry_exercise ? to_json(*result.retry_exercise) : json::Json()},
  };
}

// Mirrors the writer key for key. The item goes through read_vocabulary_item and the retry
// exercise through read_review_exercise. "intervalDays" is read as a plain integer, while
// "nextDueAt" is optional, matching the writer's null.
json::Read<ReviewSubmitResult> read_review_submit_result(const json::Json& value) {
  auto fields = json::Fields::of(value, "struct ReviewSubmitResult");
  if (!fields) return std::unexpected(std::move(fields.error()));
  ReviewSubmitResult result;
  FirstError reader;
  reader.take(result.attempt_id, fields->text("attemptId"));
  reader.take(result.item, fields->required<VocabularyItem>("item", read_vocabulary_item));
  reader.take(result.evaluation, fields->required<Evaluation>("evaluation", read_evaluation));
  reader.take(result.feedback, fields->text("feedback"));
  reader.take(result.correct_answer, fields->opt_text("correctAnswer"));
  reader.take(result.next_due_at, fields->opt_i64("nextDueAt"));
  reader.take(result.interval_days, fields->i64("intervalDays"));
  reader.take(result.evidence_changed, fields->boolean("evidenceChanged"));
  reader.take(result.requeue, fields->boolean("requeue"));
  reader.take(result.retry_exercise,
              fields->optional<ReviewExercise>("retryExercise", read_review_exercise));
  return reader.finish(std::move(result));
}

}  // namespace tessavol::records
