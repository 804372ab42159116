/*
 * Tests the Google and MyMemory translation providers against a fake HTTP server, plus their
 * parsing helpers called directly. Each exchange registers one canned reply at the provider's
 * path, runs the provider through a direct client, and returns the result with the recorded
 * requests. The cases fix the exact query strings and headers, the order in which MyMemory's
 * answer is checked, and how failures map to error kinds.
 */
#include "services/translation_providers.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_services.hpp"
#include "support/json_text.hpp"
#include "support/log_capture.hpp"

namespace tessavol::services {
namespace {

using testing::FakeServices;
using testing::kGooglePath;
using testing::kMyMemoryPath;
using testing::LogCapture;
using testing::parse;

constexpr const char* kTranslationLog = "tessavol_lib::services::translation";
// Missing means the expected structure is absent, unreadable means the body is not JSON, and not
// translated is a NoResult error for text that is blank after cleaning.
const AppError kMissing{ErrorKind::BadResponse, "the translation was missing from the answer"};
const AppError kUnreadable{ErrorKind::BadResponse,
                           "the translation service sent an unreadable answer"};
const AppError kNotTranslated{ErrorKind::NoResult, "this text could not be translated"};

const TranslationRequest kHello{.text = "good morning", .source_lang = "en", .target_lang = "uz"};

// One exchange with a fake provider answering every request with status and body.
struct Exchange {
  // Either the provider translation or the error it returned.
  Result<ProviderTranslation> result;
  // The requests the fake server received, used to check the query and headers.
  std::vector<fakes::RecordedRequest> requests;
};

Exchange ask(bool google, int status, const std::string& body,
             const TranslationRequest& request = kHello) {
  FakeServices online;
  // Only the chosen provider's path gets the canned reply.
  online.reply(std::string(google ? kGooglePath : kMyMemoryPath), status, body);
  HttpClient client = fakes::direct_http_client();
  auto result = google ? translate_google(online.base_url(), request, 5000, client)
                       : translate_mymemory(online.base_url(), request, 5000, client);
  return {std::move(result), online.requests("/")};
}

TEST(GoogleTranslationTest, JoinsTheFirstStringOfEachSegmentAndCleansTheText) {
  // Only arrays inside the first list whose first item is a string contribute that string.
  // Numbers, empty arrays, arrays starting with a number, and bare strings are skipped. Entities
  // are decoded, a tag becomes a space, and white space collapses and is trimmed.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"([[["Xayrli ",  "Good "],["tong", "morning"],["!", "!"]]])", "Xayrli tong!"},
      {R"([[["a"], 5, [], [7, "x"], ["b"], "c"]])", "ab"},
      {R"([[["Tom &amp; Jerry<br>ikki   do'st"]], null])", "Tom & Jerry ikki do'st"},
      {R"([[["  salom\n\t dunyo  "]]])", "salom dunyo"},
  };
  for (const auto& [body, text] : cases) {
    auto translated = parse_google_translation(body);
    ASSERT_TRUE(translated.has_value()) << body;
    EXPECT_EQ(*translated, text) << body;
  }
}

TEST(GoogleTranslationTest, RefusesAnswersWithoutASegmentListOrText) {
  // A top-level object, an empty array, or a first element that is not a list gives missing. A
  // segment list with no text, or only markup, gives not translated. Truncated JSON gives
  // unreadable.
  const std::vector<std::pair<std::string, AppError>> cases = {
      {R"({"sentences":[]})", kMissing},         {"[]", kMissing},
      {R"(["salom", [["x"]]])", kMissing},       {"[[]]", kNotTranslated},
      {R"([[["  <b></b> "]]])", kNotTranslated}, {"[[[\"a\"]", kUnreadable},
  };
  for (const auto& [body, error] : cases)
    EXPECT_EQ(parse_google_translation(body), std::unexpected(error)) << body;
}

TEST(GoogleTranslationTest, SendsTheBrowserHeadersAndTheQueryInOrder) {
  auto exchange = ask(true, 200, R"([[["Xayrli tong"]]])");
  EXPECT_EQ(exchange.result, (ProviderTranslation{"Xayrli tong", std::nullopt}));
  ASSERT_EQ(exchange.requests.size(), 1u);
  const auto& request = exchange.requests[0];
  // The query parameters keep this order, and the space in the text is percent-encoded.
  EXPECT_EQ(request.target, "/translate_a/single?client=gtx&sl=en&tl=uz&dt=t&q=good%20morning");
  EXPECT_EQ(request.header("User-Agent"),
            "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/128.0.0.0 Safari/537.36");
  EXPECT_EQ(request.header("Accept-Language"), "en-US,en;q=0.9");
}

TEST(GoogleTranslationTest, MapsNonSuccessStatuses) {
  // 429 maps to Quota, and any other failure status to ProviderUnavailable with the code in the
  // text.
  EXPECT_EQ(ask(true, 429, "{}").result.error().kind, ErrorKind::Quota);
  EXPECT_EQ(ask(true, 503, "{}").result,
            std::unexpected(
                AppError{ErrorKind::ProviderUnavailable, "the service returned an error (503)"}));
}

TEST(MyMemoryTest, AsksWithQueryAndLanguagePairAndTheContactOnlyWhenGiven) {
  const std::string ok = R"({"responseData":{"translatedText":"xayrli tong","match":0.9}})";
  auto bare = ask(false, 200, ok);
  ASSERT_EQ(bare.requests.size(), 1u);
  // The "|" in the language pair is encoded, and the match value from the body is carried into the
  // result.
  EXPECT_EQ(bare.requests[0].target, "/get?q=good%20morning&langpair=en%7Cuz");
  EXPECT_EQ(bare.result, (ProviderTranslation{"xayrli tong", 0.9}));

  TranslationRequest with_contact = kHello;
  with_contact.contact_email = "me@example.com";
  auto contact = ask(false, 200, ok, with_contact);
  ASSERT_EQ(contact.requests.size(), 1u);
  // The contact is added as "de" only when given, with "@" encoded.
  EXPECT_EQ(contact.requests[0].target,
            "/get?q=good%20morning&langpair=en%7Cuz&de=me%40example.com");
}

// The checks run in this order. First comes quota, from the flag or from the details text. Then
// the body status: 403 is rejected, 429 is limited, and any other status except 200 is refused. A
// status that is not a whole number, even inside a trimmed string, counts as 200. Then missing
// data, then text that is blank or not a string, then the all-caps service messages, and last the
// markup cleaning.
TEST(MyMemoryTest, ReadsTheAnswerInTheFixedOrderOfChecks) {
  const AppError quota{ErrorKind::Quota,
                       "today's free translation allowance is used up. Add a contact email in "
                       "Settings to raise it, or switch translation provider"};
  const AppError rejected{
      ErrorKind::BadResponse,
      "the translation service rejected the request. Check the contact email in Settings"};
  const AppError limited{ErrorKind::Quota, "the free translation service is rate limiting us"};
  const AppError refused{ErrorKind::ProviderUnavailable,
                         "the translation service refused the request"};
  const AppError cannot{ErrorKind::ProviderUnavailable,
                        "the translation service could not handle this text"};
  struct Case {
    std::string name;
    std::string body;
    Result<ProviderTranslation> result;
  };
  const std::vector<Case> cases = {
      {"plain", R"({"responseData":{"translatedText":"salom"}})", ProviderTranslation{"salom"}},
      {"quota flag wins over a status",
       R"({"quotaFinished":true,"responseStatus":403,"responseData":{"translatedText":"x"}})",
       std::unexpected(quota)},
      {"quota in lower-case details",
       R"({"responseDetails":"you used all available free translations","responseData":{"translatedText":"x"}})",
       std::unexpected(quota)},
      {"403 as a number", R"({"responseStatus":403})", std::unexpected(rejected)},
      {"403 as a string wins over missing data", R"({"responseStatus":" 403 "})",
       std::unexpected(rejected)},
      {"429", R"({"responseStatus":429,"responseData":{"translatedText":"x"}})",
       std::unexpected(limited)},
      {"other status", R"({"responseStatus":"+500","responseData":{"translatedText":"x"}})",
       std::unexpected(refused)},
      {"200 with blanks", R"({"responseStatus":" 200 ","responseData":{"translatedText":"a"}})",
       ProviderTranslation{"a"}},
      {"letters count as 200", R"({"responseStatus":"abc","responseData":{"translatedText":"a"}})",
       ProviderTranslation{"a"}},
      {"fraction counts as 200",
       R"({"responseStatus":403.5,"responseData":{"translatedText":"a"}})",
       ProviderTranslation{"a"}},
      {"partial number counts as 200",
       R"({"responseStatus":"403x","responseData":{"translatedText":"a"}})",
       ProviderTranslation{"a"}},
      {"sign alone counts as 200",
       R"({"responseStatus":"-","responseData":{"translatedText":"a"}})", ProviderTranslation{"a"}},
      {"no data", R"({"responseStatus":200})", std::unexpected(kMissing)},
      {"blank text", R"({"responseData":{"translatedText":"  "}})",
       std::unexpected(kNotTranslated)},
      {"text not a string", R"({"responseData":{"translatedText":5}})",
       std::unexpected(kNotTranslated)},
      {"warning", R"({"responseData":{"translatedText":"MYMEMORY WARNING: YOU USED ALL"}})",
       std::unexpected(cannot)},
      {"select", R"({"responseData":{"translatedText":"PLEASE SELECT TWO DISTINCT LANGUAGES"}})",
       std::unexpected(cannot)},
      {"mixed-case warning is a translation",
       R"({"responseData":{"translatedText":"MyMemory Warning bu"}})",
       ProviderTranslation{"MyMemory Warning bu"}},
      {"markup cleaned", R"({"responseData":{"translatedText":"a&amp;b <i>c</i>"}})",
       ProviderTranslation{"a&b c"}},
      {"not JSON", "<html>", std::unexpected(kUnreadable)},
  };
  // The HTTP status is always 200 here, so only the body decides the result.
  for (const auto& c : cases) EXPECT_EQ(ask(false, 200, c.body).result, c.result) << c.name;
}

TEST(MyMemoryTest, LogsTheBodyStatusAndTheQuota) {
  LogCapture log;
  (void)ask(false, 200, R"({"responseStatus":"418","responseDetails":"teapot"})");
  (void)ask(false, 200, R"({"quotaFinished":true,"responseDetails":"done"})");
  // A body status is logged with its details, and a quota stop is logged with the provider's
  // details.
  EXPECT_EQ(log.of(kTranslationLog),
            (std::vector<std::string>{
                "WARN|MyMemory reported status 418 in a 418-in-body response: teapot",
                "WARN|MyMemory quota exhausted: done"}));
}

TEST(MatchQualityTest, ReadsNumbersAndExactNumericStringsClampedToZeroOne) {
  // Numbers are clamped to the range zero to one. Strings must be exactly a finite number, with no
  // white space, comma or trailing text, so "inf", "nan" and the overflowing "1e999" are refused.
  // Other JSON types give nothing.
  const std::vector<std::pair<std::string, std::optional<double>>> cases = {
      {"0.85", 0.85},
      {"1.25", 1.0},
      {"-0.5", 0.0},
      {"1", 1.0},
      {"\"0.85\"", 0.85},
      {"\"+0.5\"", 0.5},
      {"\"1e-1\"", 0.1},
      {"\" 0.5\"", std::nullopt},
      {"\"0.5x\"", std::nullopt},
      {"\"0,5\"", std::nullopt},
      {"\"\"", std::nullopt},
      {"\"inf\"", std::nullopt},
      {"\"nan\"", std::nullopt},
      {"\"1e999\"", std::nullopt},
      {"null", std::nullopt},
      {"true", std::nullopt},
      {"[0.5]", std::nullopt},
  };
  for (const auto& [text, quality] : cases) {
    const auto value = parse(text);
    EXPECT_EQ(parse_match_quality(&value), quality) << text;
  }
  // A null pointer, meaning an absent member, gives no quality.
  EXPECT_EQ(parse_match_quality(nullptr), std::nullopt);
}

}  // namespace
}  // namespace tessavol::services
