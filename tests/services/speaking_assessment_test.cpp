/*
 * Tests the steps that turn a finished speaking session into an examiner request and read the
 * examiner's JSON verdict back. A transcript and speech measurements are built from the session
 * messages, then sent with the declared level. The reply is then parsed into a trimmed and capped
 * assessment, or refused as a BadResponse with one warning logged.
 */
#include "services/speaking_assessment.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_capture.hpp"

namespace tessavol::services {
namespace {

using ::testing::StartsWith;

// These functions read only role, content and timestamp, so the id and session id are fixed and
// created_at defaults to zero.
db::SpeakingMessage message(std::string role, std::string content, std::int64_t created_at = 0) {
  return {.id = 0,
          .session_id = "s",
          .role = std::move(role),
          .content = std::move(content),
          .created_at = created_at};
}

// Roles and contents are trimmed. Only "assistant" becomes Teacher, and any other role, "model"
// included, becomes Student. Blank messages are skipped.
TEST(SessionTranscriptTest, LabelsTheTeacherAndEveryOtherRoleAsTheStudent) {
  EXPECT_EQ(session_transcript({message("assistant", " Hi "), message("user", "  "),
                                message("model", "x"), message(" assistant ", "Yes")}),
            "Teacher: Hi\nStudent: x\nTeacher: Yes\n");
  const std::string long_text(10'000, 'a');
  // The result equals the last 8,000 characters of "Student: " plus the text plus a newline, so
  // the label at the front falls off and 7,999 letters remain.
  EXPECT_EQ(session_transcript({message("user", long_text)}), std::string(7'999, 'a') + "\n");
}

TEST(SpeechMetricsTest, CountsLearnerWordsAndTheirPace) {
  // With no user turn there is nothing to count, and assistant words are never counted.
  EXPECT_EQ(speech_metrics({}), "not enough speech to measure");
  EXPECT_EQ(speech_metrics({message("assistant", "many words here")}),
            "not enough speech to measure");
  EXPECT_EQ(speech_metrics({message(
                "user", "one two three four five six seven eight nine ten eleven twelve")}),
            "12 words across 1 turns");
  const std::string twenty_five = [] {
    std::string words;
    for (int i = 0; i < 25; ++i) words += "w ";
    return words;
  }();
  // The user turns are at 1000 and 31000 milliseconds, so they span 30 seconds. 50 words over half
  // a minute gives 100 words per minute. The assistant turn adds neither words nor turns.
  EXPECT_EQ(speech_metrics({message("user", twenty_five, 1000), message("assistant", "ok", 5000),
                            message("user", twenty_five, 31'000)}),
            "50 words across 2 turns, about 100 words per minute over ~30s");
  // Both turns share one timestamp, so the span is zero and no pace clause is added.
  EXPECT_EQ(speech_metrics({message("user", "a b", 7), message("user", "c", 7)}),
            "3 words across 2 turns");
  // Only "user" turns count here, unlike the transcript, and a no-break space splits words.
  EXPECT_EQ(speech_metrics({message("model", "a b c"), message("user", "d\u00a0e")}),
            "2 words across 1 turns");
}

// The value is trimmed and uppercased, and anything outside A1 to C2 becomes empty.
TEST(NormalizeCefrLevelTest, KeepsOnlyTheSixLevels) {
  EXPECT_EQ(normalize_cefr_level(" b2"), "B2");
  EXPECT_EQ(normalize_cefr_level("c1 "), "C1");
  EXPECT_EQ(normalize_cefr_level("B3"), std::nullopt);
  EXPECT_EQ(normalize_cefr_level(""), std::nullopt);
  EXPECT_EQ(normalize_cefr_level(std::nullopt), std::nullopt);
}

TEST(BuildExaminerRequestTest, FillsTheTemplateAndSendsTheTranscriptBlock) {
  // The arguments are the mode, the transcript, the declared level and the speech measurements, in
  // that order.
  const auto body = build_examiner_request("MODE", "Student: hi\n", "B1", "1 words across 1 turns");
  const auto& contents = body["contents"];
  // The body has three turns: instructions, a model "Understood." and the transcript wrapped in
  // tags.
  ASSERT_EQ(contents.size(), 3u);
  const std::string instructions = contents[0]["parts"][0]["text"];
  EXPECT_THAT(instructions,
              ::testing::HasSubstr("Mode: MODE\n\n<learner-data>\nThe learner's self-declared "
                                   "level: B1\nObjective speech measurements from this session: "
                                   "1 words across 1 turns\n"));
  EXPECT_EQ(contents[1],
            (nlohmann::json{{"role", "model"}, {"parts", {{{"text", "Understood."}}}}}));
  EXPECT_EQ(
      contents[2],
      (nlohmann::json{{"role", "user"},
                      {"parts", {{{"text", "<transcript>\nStudent: hi\n\n</transcript>"}}}}}));
  // A low temperature of 0.2 and a JSON response type are requested.
  EXPECT_EQ(body["generationConfig"],
            (nlohmann::json{{"responseMimeType", "application/json"}, {"temperature", 0.2}}));
}

// Of the ten suggestions, the blank word at index 1 is dropped and only the first eight valid ones
// are kept (word0, then word2 to word8). A null reason becomes empty, and cefr is uppercased. The
// seven facts are capped at six, with kind trimmed and lowercased. The summary is cut to 1,200
// characters, a missing improvements field becomes an empty string, and the unknown fluencyScore
// member is ignored.
TEST(ParseAssessmentTest, CleansTheExaminerAnswer) {
  nlohmann::json suggestions = nlohmann::json::array();
  for (int i = 0; i < 10; ++i)
    suggestions.push_back(
        {{"word", i == 1 ? " " : " word" + std::to_string(i) + " "},
         {"reason_uz", i == 0 ? nlohmann::json(nullptr) : nlohmann::json("  sabab ")},
         {"cefr", "b1"}});
  nlohmann::json facts = nlohmann::json::array();
  for (int i = 0; i < 7; ++i)
    facts.push_back({{"kind", " Weak_Area "}, {"content", "fact " + std::to_string(i)}});
  const nlohmann::json reply = {
      {"summary", std::string(1500, 's')},    {"strengths", " good "}, {"level", " b2"},
      {"vocabularySuggestions", suggestions}, {"memory_facts", facts}, {"fluencyScore", 9}};
  auto assessment = parse_assessment(reply.dump());
  ASSERT_TRUE(assessment.has_value()) << assessment.error().text;
  EXPECT_EQ(assessment->level, "B2");
  EXPECT_EQ(assessment->summary, std::string(1200, 's'));
  EXPECT_EQ(assessment->strengths, "good");
  EXPECT_EQ(assessment->improvements, "");
  ASSERT_EQ(assessment->suggestions.size(), 8u);
  EXPECT_EQ(assessment->suggestions[0],
            (VocabSuggestion{"word0", std::nullopt, std::nullopt, "B1"}));
  EXPECT_EQ(assessment->suggestions[1].word, "word2");
  EXPECT_EQ(assessment->suggestions[1].reason_uz, "sabab");
  EXPECT_EQ(assessment->suggestions[7].word, "word8");
  ASSERT_EQ(assessment->memory_facts.size(), 6u);
  EXPECT_EQ(assessment->memory_facts[0], (MemoryFact{"weak_area", "fact 0"}));
}

// A null summary, a repeated key, a wrongly typed fact kind, both spellings of one member, or a
// top-level array make the reply unreadable. A reply with only suggestions, or with a blank
// summary and an invalid level, counts as empty.
TEST(ParseAssessmentTest, RefusesUnreadableAndEmptyAnswers) {
  const AppError unreadable{
      ErrorKind::BadResponse,
      "the assessment could not be read. Please try ending the session again."};
  const AppError empty{ErrorKind::BadResponse,
                       "the assessment came back empty. Please try ending the session again."};
  const std::vector<std::pair<std::string, AppError>> cases = {
      {R"({"summary":null,"level":"B1"})", unreadable},
      {R"({"summary":"a","summary":"b"})", unreadable},
      {R"({"summary":"a","memory_facts":[{"kind":1,"content":"x"}]})", unreadable},
      {R"({"summary":"a","memory_facts":[],"memoryFacts":[]})", unreadable},
      {R"(["summary"])", unreadable},
      {R"({"vocabulary_suggestions":[{"word":"x"}]})", empty},
      {R"({"summary":"  ","level":"B3"})", empty},
  };
  for (const auto& [reply, error] : cases) {
    testing::LogCapture log;
    auto assessment = parse_assessment(reply);
    ASSERT_FALSE(assessment.has_value()) << reply;
    EXPECT_EQ(assessment.error(), error) << reply;
    // Each refusal writes exactly one warning to the speaking log, and its prefix tells the two
    // kinds apart.
    ASSERT_EQ(log.of("tessavol_lib::services::speaking").size(), 1u) << reply;
    EXPECT_THAT(log.of("tessavol_lib::services::speaking")[0],
                StartsWith(error == empty ? "WARN|the examiner returned no usable advice or level"
                                          : "WARN|the examiner sent unreadable JSON: "));
  }
  // A valid level alone is enough, and null suggestions are read as none.
  auto level_only = parse_assessment(R"({"level":"a1","vocabulary_suggestions":null})");
  ASSERT_TRUE(level_only.has_value());
  EXPECT_EQ(level_only->level, "A1");
  EXPECT_TRUE(parse_assessment(R"({"summary":"a","level":null})").has_value());
}

}  // namespace
}  // namespace tessavol::services
