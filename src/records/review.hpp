#pragma once
// Readers of the review records stored with an answered card: the exercise kind, the grade
// and the card itself.

#include <optional>
#include <string>
#include <vector>

#include "json_read.hpp"

namespace tessavol::records {

enum class ExerciseType {
  Recognition,
  ActiveRecall,
  FillBlank,
  Translation,
  SentenceProduction,
  ContextualUsage,
  ConversationUsage,
};

enum class Evaluation {
  Correct,
  Acceptable,
  MinorIssue,
  Incorrect,
};

struct ReviewChoice {
  std::string id{};
  std::string text{};

  bool operator==(const ReviewChoice&) const = default;
};

struct ReviewExercise {
  std::string word_id{};
  ExerciseType exercise_type = ExerciseType::Recognition;
  std::string prompt{};
  std::vector<ReviewChoice> choices{};
  std::optional<std::string> answer_placeholder{};
  std::optional<std::string> hint{};
  bool guided = false;

  bool operator==(const ReviewExercise&) const = default;
};

json::Read<ExerciseType> read_exercise_type(const json::Json& value);
json::Read<Evaluation> read_evaluation(const json::Json& value);
json::Read<ReviewChoice> read_review_choice(const json::Json& value);
json::Read<ReviewExercise> read_review_exercise(const json::Json& value);

}  // namespace tessavol::records
