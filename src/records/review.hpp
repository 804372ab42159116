#pragma once
// The review records: the exercise kind, the grade and the card (also read back from a stored
// answer), the options and answer of a review session, and the answer of a three-button grade.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_read.hpp"
#include "records/vocabulary.hpp"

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

// The three buttons of a grade; each stands for an evaluation and its own history outcome.
enum class ReviewOutcome { Learned, Again, Difficult };

enum class ReviewMode { Scheduled, Practice };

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

struct ReviewScope {
  enum class Kind { AllDue, New, Weak, Group, Selected };
  Kind kind = Kind::AllDue;
  std::string group_id{};               // Group
  std::vector<std::string> word_ids{};  // Selected

  bool operator==(const ReviewScope&) const = default;
};

struct ReviewSessionOptions {
  ReviewMode mode = ReviewMode::Scheduled;
  ReviewScope scope{};
  std::optional<std::int64_t> limit{};
  std::optional<std::int64_t> day_start{};
  std::optional<std::vector<std::string>> word_ids{};

  bool operator==(const ReviewSessionOptions&) const = default;
};

struct ReviewCard {
  VocabularyItem item;
  ReviewExercise exercise;
};

struct ReviewSession {
  ReviewMode mode = ReviewMode::Scheduled;
  ReviewScope scope{};
  std::optional<std::string> scope_label{};
  std::vector<VocabularyItem> items{};
  std::vector<ReviewCard> cards{};
  std::int64_t due_total = 0;
  std::int64_t reviewed_today = 0;
  // Whether the answer-review endpoint is set up: without it the page can tell at once that a
  // card only the endpoint checks cannot be checked.
  bool ai_review = false;
};

struct ReviewGradeResult {
  VocabularyItem item;
  std::int64_t next_due_at = 0;
  std::int64_t interval_days = 0;
};

// The stored and written names: "recognition", "activeRecall", ...; "correct", ...
std::string_view exercise_type_text(ExerciseType type);
std::string_view evaluation_text(Evaluation evaluation);
// "learned", "again", "difficult": also the outcome column of the review history.
std::string_view outcome_text(ReviewOutcome outcome);
std::string_view mode_text(ReviewMode mode);

// The exact name, another letter case included, or none.
std::optional<ExerciseType> parse_exercise_type(std::string_view text);
std::optional<Evaluation> parse_evaluation(std::string_view text);

json::Read<ExerciseType> read_exercise_type(const json::Json& value);
json::Read<Evaluation> read_evaluation(const json::Json& value);
json::Read<ReviewOutcome> read_review_outcome(const json::Json& value);
json::Read<ReviewMode> read_review_mode(const json::Json& value);
json::Read<ReviewChoice> read_review_choice(const json::Json& value);
json::Read<ReviewExercise> read_review_exercise(const json::Json& value);
// {"kind": ...} with "groupId" or "wordIds" for the kinds that need them; other keys ignored.
json::Read<ReviewScope> read_review_scope(const json::Json& value);
json::Read<ReviewSessionOptions> read_review_session_options(const json::Json& value);

json::Json to_json(const ReviewChoice& choice);
json::Json to_json(const ReviewExercise& exercise);
json::Json to_json(const ReviewScope& scope);
json::Json to_json(const ReviewCard& card);
json::Json to_json(const ReviewSession& session);
json::Json to_json(const ReviewGradeResult& result);

}  // namespace tessavol::records
