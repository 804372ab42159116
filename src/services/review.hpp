#pragma once
// Grading one review answer: the local rules, the outside answer-review endpoint, and the flow
// of review_submit that grades without the database lock and records the attempt once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "http.hpp"
#include "records/review.hpp"
#include "records/review_submit.hpp"
#include "records/vocabulary.hpp"
#include "state.hpp"

namespace tessavol::services {

// The answer-review endpoint as the environment configures it, read on every call.
struct AiReviewConfig {
  std::string endpoint;
  std::string model;
  std::string token;  // as read; the HTTP layer trims it

  bool operator==(const AiReviewConfig&) const = default;
};

// How one answer was graded, before the hint rule.
struct AnswerGrade {
  records::Evaluation evaluation = records::Evaluation::Incorrect;
  std::string feedback{};
  std::optional<std::string> correct_answer{};
  std::optional<std::string> prompt_version{};
  std::optional<std::string> model{};

  bool operator==(const AnswerGrade&) const = default;
};

inline constexpr std::string_view kAiReviewPromptVersion = "review-semantic-v1";

Result<AiReviewConfig> read_ai_review_config(const EnvReader& env);
// Whether free answers can go to a usable answer-review endpoint.
bool ai_review_configured(const EnvReader& env);
// The evidences a learner can practise: production counts only where the cards can raise it
// for a word with a meaning, which needs a usable answer-review endpoint and a level that is
// given production cards; elsewhere only recognition and recall count.
records::CountedEvidence counted_evidence(bool ai_review, std::string_view level);
// The same from the environment and the learner's settings (read under the database lock, so
// the caller must not hold it).
records::CountedEvidence counted_evidence(AppState& state);
// None for an absent, null or blank answer; the trimmed text of at most 500 characters.
Result<std::optional<std::string>> sanitize_correct_answer(
    const std::optional<std::string>& correct_answer);
// The grade an answer-review reply gives: a success status, then "choices[0].message.content"
// (or "content") holding {"evaluation", "feedback", "correctAnswer"}; BadResponse otherwise.
Result<AnswerGrade> grade_from_reply(const HttpReply& reply, const AiReviewConfig& config);
// One request to the configured endpoint, graded from its reply. Holds no lock.
Result<AnswerGrade> ai_review_answer(AppState& state, const records::ReviewSubmitInput& input,
                                     const records::VocabularyItem& word,
                                     std::string_view learner_level, std::int64_t timeout_ms);

// Grades one answer and records it once per attempt id: a recorded attempt answers its stored
// result. Locks the database three times and never while grading.
Result<records::ReviewSubmitResult> evaluate_answer(AppState& state,
                                                    const records::ReviewSubmitInput& input);
// The fixed rules of recognition, activeRecall (against the saved meaning) and fillBlank cards.
AnswerGrade grade_answer_locally(const records::ReviewSubmitInput& input,
                                 const records::VocabularyItem& word);

// The text trimmed and cut to its first 2000 characters.
std::string truncate_review_text(std::string_view text);

// Collapsed, every apostrophe mark made "'", lower-cased, every character but letters, numbers,
// "-" and "'" made a space, then single-spaced: "  Well-Known, ITEM! " gives "well-known item",
// and "qoʻshmoq" and "Qo’shmoq" both give "qo'shmoq".
std::string normalize_answer(std::string_view text);
// Whether the answer normalises to one of the alternatives of expected (cut at ; , / |), or
// names only alternatives: cut at the same marks, each non-empty piece is one of them. So the
// whole saved meaning, its alternatives in another order or some of them are right.
bool answer_matches(std::string_view answer, std::string_view expected);
// The shape checks of a submission: attempt id, word id and answer.
Result<void> validate_review_input(const records::ReviewSubmitInput& input);

}  // namespace tessavol::services
