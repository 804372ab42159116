#include "records/review.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace tessavol::records {
namespace {

template <class T>
json::Read<T> read_from(std::string_view text, json::Read<T> (*reader)(const json::Json&)) {
  auto parsed = json::parse_strict(text);
  if (!parsed) return std::unexpected(parsed.error());
  return reader(*parsed);
}

constexpr std::string_view kExerciseTypes =
    "expected one of `recognition`, `activeRecall`, `fillBlank`, `translation`, "
    "`sentenceProduction`, "
    "`contextualUsage`, `conversationUsage`";
constexpr std::string_view kEvaluations =
    "expected one of `correct`, `acceptable`, `minorIssue`, `incorrect`";

TEST(ReviewEnumReaderTest, ExerciseTypesReadFromTheirExactTexts) {
  const std::vector<std::pair<std::string, ExerciseType>> accepted = {
      {"recognition", ExerciseType::Recognition},
      {"activeRecall", ExerciseType::ActiveRecall},
      {"fillBlank", ExerciseType::FillBlank},
      {"translation", ExerciseType::Translation},
      {"sentenceProduction", ExerciseType::SentenceProduction},
      {"contextualUsage", ExerciseType::ContextualUsage},
      {"conversationUsage", ExerciseType::ConversationUsage},
  };
  for (const auto& [text, type] : accepted) EXPECT_EQ(read_exercise_type(text), type) << text;
  for (const std::string text : {"fill_blank", "FillBlank", "fillblank", ""})
    EXPECT_EQ(read_exercise_type(text).error(),
              fmt::format("unknown variant `{}`, {}", text, kExerciseTypes))
        << text;
  EXPECT_EQ(read_exercise_type(nullptr).error(), "invalid type: null, expected enum ExerciseType");
}

TEST(ReviewEnumReaderTest, EvaluationsReadFromTheirExactTexts) {
  const std::vector<std::pair<std::string, Evaluation>> accepted = {
      {"correct", Evaluation::Correct},
      {"acceptable", Evaluation::Acceptable},
      {"minorIssue", Evaluation::MinorIssue},
      {"incorrect", Evaluation::Incorrect},
  };
  for (const auto& [text, evaluation] : accepted)
    EXPECT_EQ(read_evaluation(text), evaluation) << text;
  for (const std::string text : {"minor_issue", "Correct", "INCORRECT"})
    EXPECT_EQ(read_evaluation(text).error(),
              fmt::format("unknown variant `{}`, {}", text, kEvaluations))
        << text;
  EXPECT_EQ(read_evaluation(true).error(),
            "invalid type: boolean `true`, expected enum Evaluation");
}

struct ExerciseCase {
  std::string name;
  std::string json;
  ReviewExercise expected;
};

TEST(ReviewExerciseReaderTest, ReadsCardsWithMissingOrNullOptionalTextsAsAbsent) {
  const std::vector<ExerciseCase> cases = {
      {"no hint or placeholder",
       R"({"wordId":"w1","exerciseType":"recognition","prompt":"run","choices":[{"id":"c1","text":"yugurmoq"}],"guided":false})",
       {"w1",
        ExerciseType::Recognition,
        "run",
        {{"c1", "yugurmoq"}},
        std::nullopt,
        std::nullopt,
        false}},
      {"nulls and unknown keys",
       R"({"wordId":"w1","exerciseType":"fillBlank","prompt":"She ___ fast.","choices":[],"answerPlaceholder":null,
           "hint":null,"guided":true,"extra":[1],"choicesCount":0})",
       {"w1", ExerciseType::FillBlank, "She ___ fast.", {}, std::nullopt, std::nullopt, true}},
      {"every field",
       R"({"wordId":"w2","exerciseType":"activeRecall","prompt":"yugurmoq","choices":[{"id":"a","text":"run","x":1},
           {"id":"b","text":"walk"}],"answerPlaceholder":"Type the word","hint":"r...","guided":true})",
       {"w2",
        ExerciseType::ActiveRecall,
        "yugurmoq",
        {{"a", "run"}, {"b", "walk"}},
        "Type the word",
        "r...",
        true}},
  };
  for (const auto& c : cases) {
    const auto exercise = read_from(c.json, read_review_exercise);
    ASSERT_TRUE(exercise.has_value()) << c.name << ": " << exercise.error();
    EXPECT_EQ(*exercise, c.expected) << c.name;
  }
}

struct RefusalCase {
  std::string name;
  std::string json;
  std::string error;
};

TEST(ReviewExerciseReaderTest, RefusesMissingRequiredKeysAndWrongTypes) {
  const std::string valid_head = R"("wordId":"w1","exerciseType":"translation","prompt":"p",)";
  const std::vector<RefusalCase> cases = {
      {"without guided", "{" + valid_head + R"("choices":[]})", "missing field `guided`"},
      {"without choices", "{" + valid_head + R"("guided":true})", "missing field `choices`"},
      {"choices null", "{" + valid_head + R"("choices":null,"guided":true})",
       "invalid type: null, expected a sequence"},
      {"empty object names the first key", "{}", "missing field `wordId`"},
      {"bad exercise type",
       R"({"wordId":"w","exerciseType":"fill_blank","prompt":"p","choices":[],"guided":true})",
       fmt::format("unknown variant `fill_blank`, {}", kExerciseTypes)},
      {"choice without text", "{" + valid_head + R"("choices":[{"id":"a"}],"guided":true})",
       "missing field `text`"},
      {"choice not an object", "{" + valid_head + R"("choices":["a"],"guided":true})",
       "invalid type: string \"a\", expected struct ReviewChoice"},
      {"guided as text", "{" + valid_head + R"("choices":[],"guided":"yes"})",
       "invalid type: string \"yes\", expected a boolean"},
      {"prompt twice", "{" + valid_head + R"("prompt":"q","choices":[],"guided":true})",
       "duplicate field `prompt`"},
      {"not an object", "[]", "invalid type: sequence, expected struct ReviewExercise"},
  };
  for (const auto& c : cases) {
    const auto exercise = read_from(c.json, read_review_exercise);
    ASSERT_FALSE(exercise.has_value()) << c.name;
    EXPECT_EQ(exercise.error(), c.error) << c.name;
  }
}

}  // namespace
}  // namespace tessavol::records
