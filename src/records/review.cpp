#include "records/review.hpp"

#include "records/reading.hpp"

namespace tessavol::records {

Read<ExerciseType> read_exercise_type(const Json& value) {
  static constexpr std::array<std::string_view, 7> texts = {
      "recognition",        "activeRecall",    "fillBlank",        "translation",
      "sentenceProduction", "contextualUsage", "conversationUsage"};
  return read_enum_text<ExerciseType>(value, "ExerciseType", texts);
}

Read<Evaluation> read_evaluation(const Json& value) {
  static constexpr std::array<std::string_view, 4> texts = {"correct", "acceptable", "minorIssue",
                                                            "incorrect"};
  return read_enum_text<Evaluation>(value, "Evaluation", texts);
}

Read<ReviewChoice> read_review_choice(const Json& value) {
  auto fields = Fields::of(value, "struct ReviewChoice");
  if (!fields) return std::unexpected(std::move(fields.error()));
  ReviewChoice choice;
  RecordReader reader;
  reader.into(choice.id, fields->text("id"));
  reader.into(choice.text, fields->text("text"));
  return reader.finish(std::move(choice));
}

Read<ReviewExercise> read_review_exercise(const Json& value) {
  auto fields = Fields::of(value, "struct ReviewExercise");
  if (!fields) return std::unexpected(std::move(fields.error()));
  ReviewExercise exercise;
  RecordReader reader;
  reader.into(exercise.word_id, fields->text("wordId"));
  reader.into(exercise.exercise_type,
              fields->required<ExerciseType>("exerciseType", read_exercise_type));
  reader.into(exercise.prompt, fields->text("prompt"));
  reader.into(exercise.choices,
              fields->required<std::vector<ReviewChoice>>("choices", [](const Json& v) {
                return json::read_list<ReviewChoice>(v, read_review_choice);
              }));
  reader.into(exercise.answer_placeholder, fields->opt_text("answerPlaceholder"));
  reader.into(exercise.hint, fields->opt_text("hint"));
  reader.into(exercise.guided, fields->boolean("guided"));
  return reader.finish(std::move(exercise));
}

}  // namespace tessavol::records
