/*
 * Tests how a review submission result is written to JSON and read back, and how the submission
 * input is read. full_result builds one result with every optional member filled, so the writer
 * emits all ten keys. The tests then change or drop keys from that JSON to check which keys are
 * optional, which are required, and the exact refusal texts.
 */
#include "records/review_submit.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/json_text.hpp"

namespace tessavol::records {
namespace {

using testing::read_from;

// Fills every optional member, including retry_exercise, so that no key of the written object is
// null or omitted. next_due_at and item.due_at differ by 86'400'000, a day's worth of
// milliseconds, in step with interval_days = 1. The tests check only the round trip, not this
// relation.
ReviewSubmitResult full_result() {
  VocabularyItem item;
  item.id = "w-1";
  item.word = "borrow";
  item.translation = "qarz olmoq";
  item.due_at = 1'700'000'000'000;
  return {.attempt_id = "a-1",
          .item = item,
          .evaluation = Evaluation::Incorrect,
          .feedback = "Not yet.",
          .correct_answer = "borrow",
          .next_due_at = 1'700'086'400'000,
          .interval_days = 1,
          .evidence_changed = true,
          .requeue = true,
          .retry_exercise = ReviewExercise{.word_id = "w-1",
                                           .exercise_type = ExerciseType::ActiveRecall,
                                           .prompt = "What does “borrow” mean?",
                                           .answer_placeholder = "Type the meaning",
                                           .hint = "It starts with “b” and has 6 letters.",
                                           .guided = true}};
}

TEST(ReviewSubmitResultTest, WrittenKeysComeInOrderAndReadBackToTheSameText) {
  // Key order is checked on the written value itself, so the writer's member order is part of the
  // format.
  const json::Json written = to_json(full_result());
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"attemptId", "item", "evaluation", "feedback",
                                            "correctAnswer", "nextDueAt", "intervalDays",
                                            "evidenceChanged", "requeue", "retryExercise"}));
  const auto read = read_review_submit_result(written);
  ASSERT_TRUE(read.has_value()) << read.error();
  // Comparing the dumped text rather than single fields makes every written value count, including
  // the nested item and retry_exercise.
  EXPECT_EQ(json::dump(to_json(*read)), json::dump(written));
}

TEST(ReviewSubmitResultTest, AbsentOptionalKeysReadAsNullAndRequiredOnesAreNamed) {
  json::Json written = to_json(full_result());
  // These three are the optional keys. Erasing them must still read, and the added unknown key
  // must be skipped rather than refused.
  for (const auto* key : {"correctAnswer", "nextDueAt", "retryExercise"}) written.erase(key);
  written["unknown"] = 1;
  const auto read = read_review_submit_result(written);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->correct_answer, std::nullopt);
  EXPECT_EQ(read->next_due_at, std::nullopt);
  EXPECT_EQ(read->retry_exercise, std::nullopt);

  for (const auto* key : {"attemptId", "item", "evaluation", "feedback", "intervalDays",
                          "evidenceChanged", "requeue"}) {
    // A fresh full result each pass leaves exactly one required key missing. With two missing, the
    // message would name whichever comes first, not this one.
    json::Json missing = to_json(full_result());
    missing.erase(key);
    EXPECT_EQ(read_review_submit_result(missing).error(), fmt::format("missing field `{}`", key));
  }
  // Built from raw text so that the reader sees attemptId twice and refuses it, instead of keeping
  // the first or the last value.
  EXPECT_EQ(read_from(R"({"attemptId":"a","attemptId":"b"})", read_review_submit_result).error(),
            "duplicate field `attemptId`");
}

TEST(ReviewSubmitInputTest, FlagsDefaultToFalseAndNamesAreExact) {
  // hintUsed is null and guided is absent, yet both read as false. The extra key is ignored.
  const auto read = read_from(
      R"({"attemptId":"a","wordId":"w","mode":"practice","exerciseType":"fillBlank","answer":"x",)"
      R"("hintUsed":null,"extra":true})",
      read_review_submit_input);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->mode, ReviewMode::Practice);
  EXPECT_EQ(read->exercise_type, ExerciseType::FillBlank);
  EXPECT_FALSE(read->hint_used);
  EXPECT_FALSE(read->guided);
  // Mode names are matched case-sensitively, so "Practice" is an unknown variant. The message
  // lists the two accepted spellings.
  EXPECT_EQ(
      read_from(R"({"attemptId":"a","wordId":"w","mode":"Practice","exerciseType":"fillBlank",)"
                R"("answer":"x"})",
                read_review_submit_input)
          .error(),
      "unknown variant `Practice`, expected one of `scheduled`, `practice`");
  EXPECT_EQ(
      read_from(R"({"attemptId":"a","wordId":"w","mode":"practice","exerciseType":"fillBlank"})",
                read_review_submit_input)
          .error(),
      "missing field `answer`");
}

}  // namespace
}  // namespace tessavol::records
