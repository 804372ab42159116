#include "records/review.hpp"

#include <array>

#include "records/first_error.hpp"
#include "records/vocabulary.hpp"

namespace tessavol::records {

json::Read<ExerciseType> read_exercise_type(const json::Json& value) {
  static constexpr std::array<std::string_view, 7> texts = {
      "recognition",        "activeRecall",    "fillBlank",        "translation",
      "sentenceProduction", "contextualUsage", "conversationUsage"};
  auto index = read_variant(value, texts, "enum ExerciseType");
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<ExerciseType>(*index);
}

json::Read<Evaluation> read_evaluation(const json::Json& value) {
  static constexpr std::array<std::string_view, 4> texts = {"correct", "acceptable", "minorIssue",
                                                            "incorrect"};
  auto index = read_variant(value, texts, "enum Evaluation");
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<Evaluation>(*index);
}

json::Read<ReviewChoice> read_review_choice(const json::Json& value) {
  auto fields = json::Fields::of(value, "struct ReviewChoice");
  if (!fields) return std::unexpected(std::move(fields.error()));
  ReviewChoice choice;
  FirstError reader;
  reader.take(choice.id, fields->text("id"));
  reader.take(choice.text, fields->text("text"));
  return reader.finish(std::move(choice));
}

json::Read<ReviewExercise> read_review_exercise(const json::Json& value) {
  auto fields = json::Fields::of(value, "struct ReviewExercise");
  if (!fields) return std::unexpected(std::move(fields.error()));
  ReviewExercise exercise;
  FirstError reader;
  reader.take(exercise.word_id, fields->text("wordId"));
  reader.take(exercise.exercise_type,
              fields->required<ExerciseType>("exerciseType", read_exercise_type));
  reader.take(exercise.prompt, fields->text("prompt"));
  reader.take(exercise.choices,
              fields->required<std::vector<ReviewChoice>>("choices", [](const json::Json& v) {
                return json::read_list<ReviewChoice>(v, read_review_choice);
              }));
  reader.take(exercise.answer_placeholder, fields->opt_text("answerPlaceholder"));
  reader.take(exercise.hint, fields->opt_text("hint"));
  reader.take(exercise.guided, fields->boolean("guided"));
  return reader.finish(std::move(exercise));
}

}  // namespace tessavol::records
