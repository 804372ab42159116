/*
 * Tests the readers and writers for review enums, exercise cards, session options and scopes. Each
 * refusal is checked against its exact message text: unknown variants list every accepted name,
 * wrong JSON types name the expected type, and missing or repeated keys name the key. Writers are
 * checked for key order, for null on absent optional texts, and for writing a scope with only the
 * keys its kind uses.
 */
#include "records/review.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/json_text.hpp"

namespace tessavol::records {
namespace {

using testing::read_from;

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
  // Each accepted name must map to its enumerator. The streamed text names the failing case.
  for (const auto& [text, type] : accepted) EXPECT_EQ(read_exercise_type(text), type) << text;
  // Snake case, Pascal case, all lower case and the empty text are all refused as unknown
  // variants, so only the exact camel-case spelling is accepted.
  for (const std::string text : {"fill_blank", "FillBlank", "fillblank", ""})
    EXPECT_EQ(read_exercise_type(text).error(),
              fmt::format("unknown variant `{}`, {}", text, kExerciseTypes))
        << text;
  // A null value is refused as a wrong JSON type, not as an unknown variant.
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
  // A non-string is refused with the value echoed, here as boolean `true`.
  EXPECT_EQ(read_evaluation(true).error(),
            "invalid type: boolean `true`, expected enum Evaluation");
}

// expected is built positionally in the order word id, exercise type, prompt, choices, answer
// placeholder, hint, guided. That order must match ReviewExercise's members.
struct ExerciseCase {
  std::string name;
  std::string json;
  ReviewExercise expected;
};

// A missing key and a null value both read as std::nullopt for answerPlaceholder and hint. Unknown
// keys are skipped at the card level ("extra", "choicesCount") and inside a choice ("x").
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
  // Supplies the three leading required keys, so that each case below fails on just the one fault
  // it names.
  const std::string valid_head = R"("wordId":"w1","exerciseType":"translation","prompt":"p",)";
  // Unlike the optional texts, a null choices is refused with a sequence type error rather than
  // read as empty. An empty object names wordId, the first required key in declared order.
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
    // ASSERT stops the test at the first accepted case, since error() would be meaningless there.
    ASSERT_FALSE(exercise.has_value()) << c.name;
    EXPECT_EQ(exercise.error(), c.error) << c.name;
  }
}

// The parse_ functions answer with std::nullopt instead of an error text. They match exactly, so a
// trailing space or a capital letter fails.
TEST(ReviewEnumReaderTest, ParsingNeedsTheExactName) {
  EXPECT_EQ(parse_exercise_type("fillBlank"), ExerciseType::FillBlank);
  EXPECT_EQ(parse_exercise_type("FillBlank"), std::nullopt);
  EXPECT_EQ(parse_evaluation("minorIssue"), Evaluation::MinorIssue);
  EXPECT_EQ(parse_evaluation("incorrect "), std::nullopt);
  // Casts 0 through 6 to ExerciseType and checks that text then parse returns the same value. This
  // holds only while the seven enumerators take those values, so a new type needs the bound
  // raised.
  for (int i = 0; i < 7; ++i) {
    const auto type = static_cast<ExerciseType>(i);
    EXPECT_EQ(parse_exercise_type(exercise_type_text(type)), type);
  }
}

TEST(ReviewExerciseWriterTest, WritesEveryKeyInOrderAndReadsBack) {
  const ReviewExercise exercise{
      "w1", ExerciseType::Recognition, "Choose", {{"a", "one"}}, std::nullopt, "It starts", false};
  const Json json = to_json(exercise);
  // An absent answerPlaceholder is written as null rather than left out. Every key is therefore
  // present, in declared order.
  EXPECT_EQ(json::dump(json),
            R"({"wordId":"w1","exerciseType":"recognition","prompt":"Choose","choices":[{"id":"a",)"
            R"("text":"one"}],"answerPlaceholder":null,"hint":"It starts","guided":false})");
  EXPECT_EQ(read_review_exercise(json), exercise);
}

TEST(ReviewSessionOptionsReaderTest, ReadsDefaultsScopesAndRefusals) {
  const auto empty = read_from("{}", read_review_session_options);
  ASSERT_TRUE(empty.has_value());
  // An empty object reads as the default-constructed options, so every session option is optional.
  EXPECT_EQ(*empty, ReviewSessionOptions{});

  // The group scope keeps " g " with its spaces, and it is accepted although its wordIds is 7, so
  // a group scope never reads that key. The top-level wordIds fills word_ids, dayStart 0 is kept,
  // and "other" is skipped.
  const auto full = read_from(
      R"({"mode":"practice","scope":{"kind":"group","groupId":" g ","wordIds":7},"limit":15,
          "dayStart":0,"wordIds":["x"],"other":true})",
      read_review_session_options);
  ASSERT_TRUE(full.has_value()) << full.error();
  EXPECT_EQ(*full,
            (ReviewSessionOptions{.mode = ReviewMode::Practice,
                                  .scope = {.kind = ReviewScope::Kind::Group, .group_id = " g "},
                                  .limit = 15,
                                  .day_start = 0,
                                  .word_ids = std::vector<std::string>{"x"}}));

  // A scope must be an object tagged by kind. A selected scope needs wordIds as a sequence, and
  // limit is unsigned, so -1 is refused.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {R"({"mode":"Scheduled"})",
       "unknown variant `Scheduled`, expected one of `scheduled`, `practice`"},
      {R"({"scope":{"kind":"selected","wordIds":"a"}})",
       "invalid type: string \"a\", expected a sequence"},
      {R"({"scope":"allDue"})",
       "invalid type: string \"allDue\", expected internally tagged enum ReviewScope"},
      {R"({"limit":-1})", "invalid value: integer `-1`, expected u64"},
  };
  for (const auto& [text, error] : refused)
    EXPECT_EQ(read_from(text, read_review_session_options).error(), error) << text;
}

TEST(ReviewScopeWriterTest, WritesOnlyTheKeysOfItsKind) {
  EXPECT_EQ(json::dump(to_json(ReviewScope{})), R"({"kind":"allDue"})");
  // A weak scope drops the group_id it was given, because only the keys its kind uses are written.
  EXPECT_EQ(json::dump(to_json(ReviewScope{.kind = ReviewScope::Kind::Weak, .group_id = "g"})),
            R"({"kind":"weak"})");
  EXPECT_EQ(
      json::dump(to_json(ReviewScope{.kind = ReviewScope::Kind::Selected, .word_ids = {"a", "b"}})),
      R"({"kind":"selected","wordIds":["a","b"]})");
}

}  // namespace
}  // namespace tessavol::records
