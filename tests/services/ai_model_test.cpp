/*
 * Exercises the Gemini calling layer against a local fake model server. It covers a single
 * generate call, the key check, the retry and fallback policy over HTTP statuses, network failures
 * and time-outs, and how reply text is taken out of the answer JSON. Each service is built from a
 * base URL, an HTTP client and a value-initialised retry pause. Table-driven tests create a fresh
 * fake and client for every row, so scripted replies and recorded requests never carry over
 * between rows. A log capture checks what the speaking channel records, and the last tests keep
 * the key out of URLs, logs and errors and call two text helpers directly.
 */
#include "services/ai_model.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/fake_model.hpp"
#include "support/log_capture.hpp"

namespace tessavol::services {
namespace {

using fakes::candidate_answer;
using fakes::FakeModel;
using fakes::ModelReply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Logger name whose captured lines the tests inspect; every warning expected below must appear
// under this channel.
constexpr char kLog[] = "tessavol_lib::services::speaking";

class AiModelTest : public ::testing::Test {
 protected:
  // Returns a new service value on each call, but every one points at the fixture's single fake
  // and client, so requests from several calls in one test pile up in model.raw_requests().
  AiModelService service() { return {.base = model.base(), .http = client, .retry_pause = {}}; }

  FakeModel model;
  HttpClient client = fakes::direct_http_client();
  // Minimal generateContent request body; tests compare what the fake received against it to show
  // the body is forwarded as given, not rebuilt.
  const nlohmann::json body = {{"contents", {{{"role", "user"}, {"parts", {{{"text", "hi"}}}}}}}};
};

// The request must go as a POST to the primary model's generateContent path, with the key only in
// the API-key header, no Authorization header, a UTF-8 JSON content type and a parsed body equal
// to the one passed in.
TEST_F(AiModelTest, SendsTheBodyUnchangedWithTheKeyInItsHeaderOnly) {
  auto answer = gemini_generate(service(), 5000, "secret-key", kPrimaryModel, body);
  ASSERT_TRUE(answer.has_value()) << answer.error().text;
  EXPECT_EQ(*answer, candidate_answer("ok"));
  const auto raw = model.raw_requests();
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0].method, "POST");
  EXPECT_EQ(raw[0].target, "/v1beta/models/gemini-3.6-flash:generateContent");
  EXPECT_EQ(raw[0].header("x-goog-api-key"), "secret-key");
  EXPECT_FALSE(raw[0].has_header("Authorization"));
  EXPECT_EQ(raw[0].header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(nlohmann::json::parse(raw[0].body), body);
}

// A missing key and a key of blanks give the same validation error; otherwise the key comes back
// trimmed, so "  abc  " becomes "abc".
TEST_F(AiModelTest, MissingOrBlankKeyAsksForOneAndASpacedKeyIsTrimmed) {
  db::Settings settings;
  const AppError missing{ErrorKind::Validation,
                         "Add a Gemini API key in Settings to practise with the AI teacher."};
  EXPECT_EQ(require_gemini_key(settings).error(), missing);
  settings.gemini_api_key = "   ";
  EXPECT_EQ(require_gemini_key(settings).error(), missing);
  settings.gemini_api_key = "  abc  ";
  EXPECT_EQ(require_gemini_key(settings).value(), "abc");
}

// One row of the status table: the replies the fake gives in turn, the model names it must see
// requested in that order, and the expected error, or none when the call should return the last
// reply's body.
struct StatusCase {
  std::string name;
  std::vector<ModelReply> replies;
  std::vector<std::string> models;  // requested in order
  std::optional<AppError> error;    // none: the last reply's body is answered
};

TEST_F(AiModelTest, RetriesAServerErrorOnceThenFallsBackOnlyWhenUnavailable) {
  const std::string ok = candidate_answer("fine");
  const std::string primary(kPrimaryModel), fallback(kFallbackModel);
  // Reading the rows: a 5xx is retried once on the same model, and if the retry also fails with a
  // 5xx the fallback model gets the same two attempts, so four server errors make four requests
  // and the last status (504) names the error. A 4xx ends the call at once: 400 naming an invalid
  // key and 403 become a key error, 429 a quota error and 404 an unexpected answer. In the last
  // row the key text inside a 500 does not stop the retry; only the following 400 ends the call.
  const std::vector<StatusCase> cases = {
      {"200 at once", {{200, ok}}, {primary}, std::nullopt},
      {"503 then 200 on the first model",
       {{503, "x"}, {200, ok}},
       {primary, primary},
       std::nullopt},
      {"two 503 then the second model answers",
       {{503, "x"}, {503, "x"}, {200, ok}},
       {primary, primary, fallback},
       std::nullopt},
      {"server errors everywhere",
       {{500, "x"}, {502, "x"}, {503, "x"}, {504, "x"}},
       {primary, primary, fallback, fallback},
       AppError{ErrorKind::ProviderUnavailable, "the Gemini service returned an error (504)"}},
      {"invalid key named in a 400",
       {{400, R"({"error":{"details":[{"reason":"API_KEY_INVALID"}]}})"}},
       {primary},
       AppError{ErrorKind::Validation, "Gemini rejected that API key. Check it in Settings."}},
      {"403",
       {{403, "denied"}},
       {primary},
       AppError{ErrorKind::Validation, "Gemini rejected that API key. Check it in Settings."}},
      {"429",
       {{429, "slow down"}},
       {primary},
       AppError{ErrorKind::Quota,
                "the Gemini free tier is rate limiting right now. Try again in a minute."}},
      {"404 unknown model",
       {{404, "no such model"}},
       {primary},
       AppError{ErrorKind::BadResponse, "the Gemini service answered unexpectedly (404)"}},
      {"a 5xx naming an invalid key is still retried",
       {{500, "API key not valid"}, {400, "API key not valid"}},
       {primary, primary},
       AppError{ErrorKind::Validation, "Gemini rejected that API key. Check it in Settings."}},
  };
  for (const auto& c : cases) {
    FakeModel fresh;
    // Closed before the fake is, which would otherwise wait out the kept-alive connection.
    HttpClient fresh_client = fakes::direct_http_client();
    fresh.script(c.replies);
    // Any request beyond the script gets a 418, so an extra retry or fallback shows up as a wrong
    // model list or error instead of passing unnoticed.
    fresh.set_default({418, "unexpected extra request"});
    testing::LogCapture log;
    AiModelService s{.base = fresh.base(), .http = fresh_client, .retry_pause = {}};
    auto answer = gemini_generate_with_fallback(s, 5000, "k", body);
    // models() lists the model named in each request, which checks the retry count and the
    // fallback order in one comparison.
    EXPECT_EQ(fresh.models(), c.models) << c.name;
    if (c.error) {
      ASSERT_FALSE(answer.has_value()) << c.name;
      EXPECT_EQ(answer.error(), *c.error) << c.name;
    } else {
      ASSERT_TRUE(answer.has_value()) << c.name << ": " << answer.error().text;
      EXPECT_EQ(*answer, ok) << c.name;
    }
    // Whatever the outcome, each line on the speaking channel must be an HTTP-status line and
    // nothing else.
    for (const auto& line : log.of(kLog))
      EXPECT_THAT(line, HasSubstr("Gemini answered HTTP")) << c.name;
  }
}

TEST_F(AiModelTest, ARefusedConnectionOrAnUnknownHostIsReturnedAtOnce) {
  // Nothing listens on the first address: the connection is refused, which the HTTP layer
  // reports as an unreachable network, so neither a retry nor the second model follows.
  AiModelService refused{
      .base = "http://127.0.0.1:" + std::to_string(fakes::closed_port()) + "/v1beta/models",
      .http = client,
      .retry_pause = {}};
  auto answer = gemini_generate_with_fallback(refused, 2000, "k", body);
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().kind, ErrorKind::Offline);

  // A host under the reserved .invalid name cannot resolve, and that resolution failure is
  // reported as Offline as well.
  AiModelService unknown_host{
      .base = "http://no-such-host.invalid/v1beta/models", .http = client, .retry_pause = {}};
  answer = gemini_generate_with_fallback(unknown_host, 2000, "k", body);
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().kind, ErrorKind::Offline);
}

TEST_F(AiModelTest, ATimeOutIsNotRetriedButTriesTheSecondModel) {
  // The server accepts the connection but sends nothing, so the short time-out expires. A time-out
  // is not retried on the same model, but the fallback is tried, which is why exactly two request
  // heads arrive, primary first.
  fakes::ScriptedServer stalled("");
  AiModelService s{
      .base = stalled.base_url() + "/v1beta/models", .http = client, .retry_pause = {}};
  auto answer = gemini_generate_with_fallback(s, 1000, "k", body);
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error(),
            (AppError{ErrorKind::ProviderUnavailable, "the service did not respond in time"}));
  const auto heads = stalled.heads();
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_THAT(heads[0], HasSubstr("POST /v1beta/models/gemini-3.6-flash:generateContent"));
  EXPECT_THAT(heads[1], HasSubstr("POST /v1beta/models/gemini-2.5-flash:generateContent"));
}

// One answer body, the text or error gemini_text_reply must return for it, and the prefix of the
// single warning expected on the speaking channel, or empty when nothing may be logged.
struct ReplyCase {
  std::string name;
  std::string body;
  Result<std::string> text;
  std::string warning;
};

// The rows show these rules. Text parts are joined in order, and parts without text are skipped.
// Text is not trimmed. A blockReason in promptFeedback wins over any candidate. A missing or
// non-array candidates list, a content stop such as RECITATION and a MAX_TOKENS finish each give
// their own error. A candidate whose text is only white space, or that has no parts, counts as
// empty.
TEST_F(AiModelTest, TakesTheReplyTextOutOfEachAnswerShape) {
  const AppError cannot{ErrorKind::BadResponse,
                        "the AI teacher could not answer that. Try saying it another way."};
  const AppError empty{ErrorKind::BadResponse,
                       "the AI teacher sent an empty answer. Please try again."};
  // Builds an answer with one candidate holding the given parts and finish reason, so rows differ
  // only in those two values.
  const auto candidate = [](const std::string& reason, nlohmann::json parts) {
    return nlohmann::json{
        {"candidates", {{{"content", {{"parts", parts}}}, {"finishReason", reason}}}}}
        .dump();
  };
  const std::vector<ReplyCase> cases = {
      {"parts joined, one without text skipped",
       candidate("STOP", {{{"text", "Hel"}}, {{"inlineData", 1}}, {{"text", "lo"}}}), "Hello", ""},
      {"text kept untrimmed", candidate("STOP", {{{"text", " hi \n"}}}), " hi \n", ""},
      {"not JSON", "<html>",
       std::unexpected(
           AppError{ErrorKind::BadResponse, "the AI teacher sent an answer we could not read"}),
       "WARN|Gemini sent unreadable JSON: "},
      {"blocked prompt wins over a candidate",
       nlohmann::json{{"promptFeedback", {{"blockReason", "SAFETY"}}},
                      {"candidates", {{{"content", {{"parts", {{{"text", "x"}}}}}}}}}}
           .dump(),
       std::unexpected(cannot), "WARN|Gemini blocked the prompt: SAFETY"},
      {"no candidates", R"({"candidates":[]})",
       std::unexpected(
           AppError{ErrorKind::BadResponse, "the AI teacher did not answer. Please try again."}),
       "WARN|Gemini returned no candidates"},
      {"candidates not an array", R"({"candidates":{}})",
       std::unexpected(
           AppError{ErrorKind::BadResponse, "the AI teacher did not answer. Please try again."}),
       "WARN|Gemini returned no candidates"},
      {"content stop", candidate("RECITATION", {{{"text", "x"}}}), std::unexpected(cannot),
       "WARN|Gemini stopped for a content reason"},
      {"token limit", candidate("MAX_TOKENS", {{{"text", "x"}}}),
       std::unexpected(AppError{ErrorKind::BadResponse,
                                "the AI teacher's answer was cut short. Try a shorter turn."}),
       "WARN|Gemini stopped at the token limit"},
      {"white space only", candidate("STOP", {{{"text", "  \n "}}}), std::unexpected(empty),
       "WARN|Gemini returned an empty candidate"},
      {"no parts", R"({"candidates":[{"finishReason":"STOP"}]})", std::unexpected(empty),
       "WARN|Gemini returned an empty candidate"},
  };
  for (const auto& c : cases) {
    FakeModel fresh;
    // Closed before the fake is, which would otherwise wait out the kept-alive connection.
    HttpClient fresh_client = fakes::direct_http_client();
    // set_default answers every request with this body, whichever model is asked, so only the text
    // extraction decides the result.
    fresh.set_default({200, c.body});
    testing::LogCapture log;
    AiModelService s{.base = fresh.base(), .http = fresh_client, .retry_pause = {}};
    EXPECT_EQ(gemini_text_reply(s, 5000, "k", body), c.text) << c.name;
    if (c.warning.empty()) {
      EXPECT_TRUE(log.of(kLog).empty()) << c.name;
    } else {
      // Each failing row must log exactly one warning, checked by prefix because some messages,
      // such as the JSON error, go on after the colon.
      ASSERT_EQ(log.of(kLog).size(), 1u) << c.name;
      EXPECT_THAT(log.of(kLog)[0], ::testing::StartsWith(c.warning)) << c.name;
    }
  }
}

// The key appears in both error bodies the fake returns, yet it must not show up in the returned
// error text, in any request target, or in any captured log line on any channel.
TEST_F(AiModelTest, TheKeyNeverReachesTheUrlTheLogOrTheError) {
  const std::string key = "AIzaSECRET-123";
  testing::LogCapture log;
  // Scripted as a 500, which is retried on the same model, then a 401.
  model.script({{500, "API key not valid " + key}, {401, key}});
  auto answer = gemini_text_reply(service(), 5000, key, body);
  ASSERT_FALSE(answer.has_value());
  EXPECT_THAT(answer.error().text, Not(HasSubstr(key)));
  for (const auto& request : model.raw_requests()) EXPECT_THAT(request.target, Not(HasSubstr(key)));
  for (const auto& line : log.lines()) EXPECT_THAT(line, Not(HasSubstr(key)));
}

// Each expectation is a worked example: every control character becomes one blank while the
// printable text around it stays, a 1000-character input is cut to its first 300, and an invalid
// byte after valid text is replaced instead of kept.
TEST(BoundedCleanTextTest, ControlCharactersBecomeBlanksAndLongTextsAreCut) {
  EXPECT_EQ(bounded_clean_text("a\nb\r\x1b[31mc\x7f"), "a b  [31mc ");
  EXPECT_EQ(bounded_clean_text("x\xc2\x85y"), "x y");
  EXPECT_EQ(bounded_clean_text(std::string(1000, 'z')), std::string(300, 'z'));
  EXPECT_EQ(bounded_clean_text("é\xff"), "é\xEF\xBF\xBD");
}

// Only string values under a text key of object elements are joined, with no separator between
// them; a numeric text and a bare string element are skipped, and an empty array gives an empty
// string.
TEST(CollectPartTextsTest, JoinsStringTextsAndSkipsTheRest) {
  EXPECT_EQ(collect_part_texts(nlohmann::json::array()), "");
  EXPECT_EQ(
      collect_part_texts(nlohmann::json::parse(R"([{"text":"a"},{"text":1},"b",{"text":"c"}])")),
      "ac");
}

}  // namespace
}  // namespace tessavol::services
