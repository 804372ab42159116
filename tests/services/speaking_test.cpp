/*
 * Tests the live speaking tutor: choosing a scenario text, filling the teacher prompt, building
 * the request from the chat history, reading the teacher's JSON reply, cleaning reported errors,
 * and saving base64 recordings to disk. The reply tests pair each refusal with its exact error and
 * a single warning line. The recording tests work in a temporary directory and confirm that
 * refused input writes nothing.
 */
#include "services/speaking.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "services/ai_reply.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace tessavol::services {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

db::SpeakingMessage message(std::string role, std::string content) {
  return {.id = 0, .session_id = "s", .role = std::move(role), .content = std::move(content)};
}

// Modes are trimmed but matched by exact case, so "Part1" falls back to free conversation.
TEST(ScenarioDescriptionTest, KnownModesHaveTheirOwnAndEveryOtherModeIsAFreeConversation) {
  EXPECT_THAT(std::string(scenario_description("shadowing")),
              StartsWith("Shadowing and pronunciation"));
  EXPECT_THAT(std::string(scenario_description(" part2 ")), StartsWith("IELTS Speaking Part 2"));
  EXPECT_THAT(std::string(scenario_description("Part1")),
              StartsWith("A free English conversation"));
}

// Counts are in UTF-8 characters, so the two-byte "ğ" is kept whole when two characters are asked
// for.
TEST(TailCharsTest, KeepsTheLastWholeCharacters) {
  EXPECT_EQ(tail_chars("abc", 5), "abc");
  EXPECT_EQ(tail_chars("abcdef", 2), "ef");
  EXPECT_EQ(tail_chars("ağb", 2), "ğb");
}

TEST(TeacherPromptTest, FillsThePlaceholdersInOrder) {
  db::SpeakingSession session{.id = "s", .mode = "part1", .scenario_id = "  a  \"big\"   plan "};
  // The arguments are the session, the learner level and the memory text.
  const std::string prompt = teacher_prompt(session, "B1", "\n\nMEMORY {level}");
  EXPECT_THAT(prompt, HasSubstr("Mode: IELTS Speaking Part 1 — a short"));
  // The scenario's runs of white space collapse to one space, its double quotes become single
  // quotes, and it is wrapped in double quotes. The level then chooses the B1 scaffold block.
  EXPECT_THAT(prompt,
              HasSubstr("short.\nScenario reference: \"a 'big' plan\"\n\nSTUDENT LEVEL: B1\n"
                        "SCAFFOLD (B1 — intermediate):"));
  // The memory text is inserted last and never scanned.
  EXPECT_THAT(prompt, HasSubstr("examples.\n\nMEMORY {level}\n\nWHO YOU ARE"));
  EXPECT_THAT(prompt, ::testing::EndsWith("Always respond with valid JSON only, no other text."));
  // Each placeholder must be replaced, not left in the text.
  for (const auto* placeholder : {"{mode}", "{scenario}", "{scaffold}", "{memory}"})
    EXPECT_THAT(prompt, ::testing::Not(HasSubstr(placeholder)));
}

TEST(TeacherPromptTest, ScenarioLineIsTheLast120CharactersAndAPlaceholderInItIsReplaced) {
  // A 150-character scenario is cut from the front, so only the 120 'b's survive.
  db::SpeakingSession session{
      .id = "s", .mode = "x", .scenario_id = std::string(30, 'a') + std::string(120, 'b')};
  EXPECT_THAT(teacher_prompt(session, "A2", ""),
              HasSubstr("\nScenario reference: \"" + std::string(120, 'b') + "\"\n"));
  // The scenario is inserted before the level is filled in, so a "{level}" inside it becomes the
  // level.
  session.scenario_id = "{level}";
  EXPECT_THAT(teacher_prompt(session, "C2", ""), HasSubstr("Scenario reference: \"C2\""));
  // A scenario that is blank after trimming leaves out the whole reference line.
  session.scenario_id = "   ";
  EXPECT_THAT(teacher_prompt(session, "A2", ""), ::testing::Not(HasSubstr("Scenario reference")));
}

// The prompt goes first as a user turn, followed by a model "Understood." Consecutive messages on
// the same side are then joined with newlines. After trimming, only the exact roles "assistant"
// and "model" go to the model side, so "Assistant" with a capital joins the user turn. Blank
// messages are skipped and contents are trimmed.
TEST(BuildTeacherRequestTest, OpensWithThePromptThenMergesTheHistoryBySide) {
  const auto body = build_teacher_request(
      "PROMPT",
      {message("assistant", "Hi there"), message("model", " Welcome "), message("user", "  "),
       message("user", "I go"), message(" user", "home"), message("Assistant", "Why?")});
  const nlohmann::json expected = {
      {"contents",
       {{{"role", "user"}, {"parts", {{{"text", "PROMPT"}}}}},
        {{"role", "model"}, {"parts", {{{"text", "Understood."}}}}},
        {{"role", "model"}, {"parts", {{{"text", "Hi there\nWelcome"}}}}},
        {{"role", "user"}, {"parts", {{{"text", "I go\nhome\nWhy?"}}}}}}},
      {"generationConfig", {{"responseMimeType", "application/json"}, {"temperature", 0.7}}},
  };
  EXPECT_EQ(body, expected);
}

// An empty answer means the reply must be refused, and errors is the count of kept corrections.
struct ParseCase {
  std::string name;
  std::string reply;
  std::optional<std::string> answer;  // none: unreadable
  std::size_t errors = 0;
};

// Only a single JSON object, with white space around it allowed, is read. Fences, prose, a second
// object, a repeated key, a wrong type, or both snake and camel spellings in one object are
// refused. A null or missing errors member means no errors, and unknown members are skipped.
TEST(ParseTeacherReplyTest, ReadsTheReplyLenientlyButRefusesWrongTypesAndRepeats) {
  const std::vector<ParseCase> cases = {
      {"trimmed response, null errors", R"({"response":"  Hi!  ","errors":null})", "Hi!", 0},
      {"no errors member", R"({"response":"Hi"})", "Hi", 0},
      {"unknown members skipped", R"({"response":"Hi","mood":3,"errors":[]})", "Hi", 0},
      {"camelCase names", R"({"response":"Hi","errors":[{"errorText":"a","correction":"b"}]})",
       "Hi", 1},
      {"white space around", " \n{\"response\":\"Hi\"}\n ", "Hi", 0},
      {"response null", R"({"response":null})", std::nullopt},
      {"code fence", "```json\n{\"response\":\"Hi\"}\n```", std::nullopt},
      {"sentence before", "Sure: {\"response\":\"Hi\"}", std::nullopt},
      {"second object", R"({"response":"Hi"}{"response":"Ho"})", std::nullopt},
      {"errors an object", R"({"response":"Hi","errors":{}})", std::nullopt},
      {"correction a number", R"({"response":"Hi","errors":[{"error_text":"a","correction":1}]})",
       std::nullopt},
      {"response twice", R"({"response":"Hi","response":"Ho"})", std::nullopt},
      {"both spellings",
       R"({"response":"Hi","errors":[{"error_text":"a","errorText":"a","correction":"b"}]})",
       std::nullopt},
  };
  for (const auto& c : cases) {
    testing::LogCapture log;
    auto parsed = parse_teacher_reply(c.reply);
    if (c.answer) {
      ASSERT_TRUE(parsed.has_value()) << c.name << ": " << parsed.error().text;
      EXPECT_EQ(parsed->answer, *c.answer) << c.name;
      EXPECT_EQ(parsed->errors.size(), c.errors) << c.name;
    } else {
      ASSERT_FALSE(parsed.has_value()) << c.name;
      EXPECT_EQ(
          parsed.error(),
          (AppError{ErrorKind::BadResponse,
                    "the AI teacher's answer could not be read. Please try that turn again."}))
          << c.name;
      // Each refusal logs one warning to the speaking log.
      ASSERT_EQ(log.of("tessavol_lib::services::speaking").size(), 1u) << c.name;
      EXPECT_THAT(log.of("tessavol_lib::services::speaking")[0],
                  StartsWith("WARN|the tutor sent unreadable JSON: "));
    }
  }
}

TEST(ParseTeacherReplyTest, AnEmptyResponseIsRefusedAndLongTextsAreCut) {
  // A missing response and a blank one get the same empty answer error.
  for (const auto* reply : {R"({"errors":[]})", R"({"response":"   "})"}) {
    auto parsed = parse_teacher_reply(reply);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), (AppError{ErrorKind::BadResponse,
                                        "the AI teacher sent an empty answer. Please try again."}));
  }
  nlohmann::json errors = nlohmann::json::array();
  errors.push_back({{"error_text", "x"}, {"correction", " "}});  // dropped, not counted
  // With ten valid entries after the dropped one, the cap keeps the first eight.
  for (int i = 0; i < 10; ++i)
    errors.push_back({{"error_text", "e" + std::to_string(i) + std::string(400, 'x')},
                      {"correction", "c"},
                      {"explanation_uz", std::string(900, 'u')},
                      {"error_type", i == 0 ? "Vocabulary " : "spelling"}});
  auto parsed = parse_teacher_reply(
      nlohmann::json{{"response", std::string(4100, 'r')}, {"errors", errors}}.dump());
  ASSERT_TRUE(parsed.has_value());
  // The response is cut from 4,100 to 4,000 characters.
  EXPECT_EQ(parsed->answer, std::string(4000, 'r'));
  ASSERT_EQ(parsed->errors.size(), 8u);
  // The error text is capped at 300 characters, "e0" plus 298 'x's. The explanation is capped at
  // 800.
  EXPECT_EQ(parsed->errors[0].error_text, "e0" + std::string(298, 'x'));
  EXPECT_EQ(parsed->errors[0].explanation_uz, std::string(800, 'u'));
  // The error type is trimmed and lowercased, and an unknown type such as "spelling" becomes
  // "grammar".
  EXPECT_EQ(parsed->errors[0].error_type, "vocabulary");
  EXPECT_EQ(parsed->errors[1].error_type, "grammar");
  EXPECT_EQ(parsed->errors[7].error_text.substr(0, 2), "e7");
}

TEST(SanitizeSpeakingErrorTest, CleansEachField) {
  // Each field is trimmed. A blank explanation becomes empty, an empty type becomes "grammar", and
  // a blank text or correction drops the whole error.
  EXPECT_EQ(sanitize_speaking_error({" a ", " b ", "  ", "PRONUNCIATION"}),
            (db::CleanedError{"a", "b", std::nullopt, "pronunciation"}));
  EXPECT_EQ(sanitize_speaking_error({"a", "b", " why ", ""}),
            (db::CleanedError{"a", "b", "why", "grammar"}));
  EXPECT_EQ(sanitize_speaking_error({"", "b", std::nullopt, "grammar"}), std::nullopt);
  EXPECT_EQ(sanitize_speaking_error({"a", "\n", std::nullopt, "grammar"}), std::nullopt);
}

// Parameters after ";" are dropped and the type is trimmed and compared without case. Unknown or
// empty types fall back to "webm".
TEST(RecordingExtensionTest, MapsTheMimeTypeEssence) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"audio/ogg", "ogg"},
      {"audio/x-ogg", "ogg"},
      {"application/ogg", "ogg"},
      {"audio/mp4", "m4a"},
      {"audio/aac", "m4a"},
      {"audio/x-m4a", "m4a"},
      {"audio/mp3", "mp3"},
      {"AUDIO/MPEG; rate=44100", "mp3"},
      {"audio/wav", "wav"},
      {"audio/wave", "wav"},
      {"audio/x-wav", "wav"},
      {" audio/vnd.wave ", "wav"},
      {"audio/webm;codecs=opus", "webm"},
      {"video/webm", "webm"},
      {"", "webm"},
      {"audio/flac", "webm"},
  };
  for (const auto& [mime, extension] : cases)
    EXPECT_EQ(recording_extension(mime), extension) << mime;
}

// Only ASCII letters, digits, hyphens and underscores survive. When nothing remains, the name
// becomes "misc", so dots and slashes can never climb out of the folder.
TEST(RecordingFolderNameTest, KeepsOnlySafeAsciiCharacters) {
  EXPECT_EQ(recording_folder_name("3f2a-Bc_9"), "3f2a-Bc_9");
  EXPECT_EQ(recording_folder_name("../ a/.b "), "ab");
  EXPECT_EQ(recording_folder_name("./.. /"), "misc");
  EXPECT_EQ(recording_folder_name("ğ"), "misc");
}

std::string file_bytes(const std::string& path) {
  // The file is read in binary mode so the bytes compare exactly.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string base64_of_size(std::size_t bytes) {
  // Zero bytes: "AAAA" for every three, then "AA==" or "AAA=" for one or two more.
  std::string text(bytes / 3 * 4, 'A');
  if (bytes % 3 == 1) text += "AA==";
  if (bytes % 3 == 2) text += "AAA=";
  return text;
}

TEST(SaveRecordingTest, WritesTheDecodedBytesUnderTheSessionFolder) {
  testing::TempDir dir;
  // The session id "../se ss" is reduced to "sess", and the white space around the base64 is
  // trimmed before decoding.
  auto path = save_recording(dir.path(), "../se ss", "  aGVsbG8=  ", "audio/ogg");
  ASSERT_TRUE(path.has_value()) << path.error().text;
  const std::filesystem::path written(*path);
  EXPECT_EQ(written.parent_path(), dir.path() / "speaking" / "sess");
  EXPECT_EQ(written.extension(), ".ogg");
  // The file gets a 36-character stem and an extension taken from the MIME type.
  EXPECT_EQ(written.stem().string().size(), 36u);
  EXPECT_EQ(file_bytes(*path), "hello");
}

TEST(SaveRecordingTest, RefusesEmptyUndecodableAndOversizedRecordings) {
  testing::TempDir dir;
  // The helper returns "saved" on success, otherwise the error text.
  const auto refused = [&](const std::string& base64) {
    auto path = save_recording(dir.path(), "s", base64, "audio/webm");
    return path ? std::string("saved") : path.error().text;
  };
  EXPECT_EQ(refused("   "), "The recording was empty.");
  // Decoding is strict: missing padding and inner white space are refused even though outer white
  // space is trimmed.
  EXPECT_EQ(refused("YQ"), "The recording could not be decoded.");
  EXPECT_EQ(refused("YR=="), "The recording could not be decoded.");
  EXPECT_EQ(refused("YW Jj"), "The recording could not be decoded.");
  // One byte over kRecordingMaxBytes is refused, while exactly the limit below is saved.
  EXPECT_EQ(refused(base64_of_size(kRecordingMaxBytes + 1)),
            "That recording is too large to save.");
  // None of the refusals above created even the speaking folder.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "speaking"));
  EXPECT_EQ(refused(base64_of_size(kRecordingMaxBytes)), "saved");
}

}  // namespace
}  // namespace tessavol::services
