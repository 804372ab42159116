#pragma once
// The records of one submitted answer: what the review screen sends and what it gets back
// (the same text is stored with the attempt and answered again when the attempt repeats).

#include <cstdint>
#include <optional>
#include <string>

#include "json_read.hpp"
#include "records/review.hpp"
#include "records/vocabulary.hpp"

namespace tessavol::records {

struct ReviewSubmitInput {
  std::string attempt_id{};
  std::string word_id{};
  ReviewMode mode = ReviewMode::Scheduled;
  ExerciseType exercise_type = ExerciseType::Recognition;
  std::string answer{};
  bool hint_used = false;
  bool guided = false;
};

struct ReviewSubmitResult {
  std::string attempt_id{};
  VocabularyItem item{};
  Evaluation evaluation = Evaluation::Incorrect;
  std::string feedback{};
  std::optional<std::string> correct_answer{};
  std::optional<std::int64_t> next_due_at{};
  std::int64_t interval_days = 0;
  bool evidence_changed = false;
  bool requeue = false;
  std::optional<ReviewExercise> retry_exercise{};
};

json::Read<ReviewSubmitInput> read_review_submit_input(const json::Json& value);

json::Json to_json(const ReviewSubmitResult& result);
// Absent "correctAnswer", "nextDueAt" and "retryExercise" read as null.
json::Read<ReviewSubmitResult> read_review_submit_result(const json::Json& value);

}  // namespace tessavol::records
