/*
 * Tests the two online dictionary fetchers and the parsing helpers behind them, using a local fake
 * HTTP server. fetch_from starts a FakeServer with one catch-all GET route that returns a fixed
 * status and body, calls a fetcher with the server's base URL, and returns the result along with
 * every request target and the base URL. The helper tests cover percent-encoding, cleaning string
 * lists, stepping past blank entries and stripping markup. The provider tests cover request paths,
 * how statuses map to errors, logging, merging and capping of entries, and attribution text.
 */
#include "services/dictionary_providers.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fake_server.hpp"
#include "support/json_text.hpp"
#include "support/log_capture.hpp"

namespace tessavol {

// Defined in the tessavol namespace so argument-dependent lookup finds it, letting gtest print an
// AppError as its message in failure output.
static void PrintTo(const AppError& error, std::ostream* out) {
  *out << app_error_message(error);
}

namespace services {
namespace {

using fakes::direct_http_client;
using fakes::FakeServer;
using json::Json;
using records::Definition;
using records::DictionaryEntry;
using records::Meaning;
using records::Phonetic;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::LogCapture;
using testing::parse;

constexpr const char* kServiceLog = "tessavol_lib::services::dictionary";
// The error expected whenever a 200 body cannot be parsed as JSON, from either provider.
const AppError kUnreadable{ErrorKind::BadResponse,
                           "the dictionary sent a response we could not read"};

using Fetcher = Result<DictionaryEntry> (*)(std::string_view, std::string_view, std::int64_t,
                                            HttpClient&);

// A fake service answering every GET with one status and body.
struct Exchange {
  // The fetcher's outcome, the request targets in the order they arrived, and the base URL, which
  // tests need to build expected links.
  Result<DictionaryEntry> result;
  std::vector<std::string> targets;  // what the fetcher requested
  std::string base;
};

Exchange fetch_from(Fetcher fetch, const std::string& word, int status, const std::string& body) {
  FakeServer server;
  // The ".*" pattern matches any path, so whatever target the fetcher builds is answered and
  // recorded. The lambda captures status and body by value because it runs on the server's side.
  server.routes().Get(".*", [status, body](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(body, "application/json");
  });
  // The server must be running before base_url() is handed to the fetcher.
  server.start();
  HttpClient client = direct_http_client();
  auto result = fetch(server.base_url(), word, 5000, client);
  std::vector<std::string> targets;
  // Targets are collected after the fetch returns, so they hold every request the fetcher made.
  for (const auto& request : server.requests()) targets.push_back(request.target);
  return {std::move(result), std::move(targets), server.base_url()};
}

// ---- helpers ----------------------------------------------------------------------------------

TEST(PercentEncodePathSegmentTest, EscapesEveryByteOutsideLettersDigitsAndFourMarks) {
  // Letters, digits and - . _ ~ pass through. Every other byte becomes %XX in upper-case hex, so a
  // two-byte UTF-8 letter yields two escapes, "%" itself becomes "%25", and the empty string stays
  // empty.
  const std::vector<std::pair<std::string, std::string>> cases = {{"ice cream", "ice%20cream"},
                                                                  {"don't", "don%27t"},
                                                                  {"café", "caf%C3%A9"},
                                                                  {"öl", "%C3%B6l"},
                                                                  {"a/b", "a%2Fb"},
                                                                  {"a-b.c_d~e", "a-b.c_d~e"},
                                                                  {"50%?#&+", "50%25%3F%23%26%2B"},
                                                                  {"", ""}};
  for (const auto& [text, encoded] : cases) EXPECT_EQ(percent_encode_path_segment(text), encoded);
}

// A null pointer or a non-array yields nothing. In the mixed array, " Quick " is kept trimmed
// while "quick" and "QUICK" repeat it ignoring ASCII case. Numbers, null and blanks are dropped,
// and "Fast " repeats "fast". Of twenty strings, s0 to s11 survive.
TEST(JsonStringListTest, KeepsTrimmedTextsFirstFormOfEachAsciiCaseAndAtMostTwelve) {
  EXPECT_TRUE(json_string_list(nullptr).empty());
  const auto object = parse(R"({"a":1})");
  EXPECT_TRUE(json_string_list(&object).empty());
  const auto mixed = parse(R"([" Quick ", "quick", "QUICK", 3, null, "  ", "fast", "Fast "])");
  EXPECT_EQ(json_string_list(&mixed), (std::vector<std::string>{"Quick", "fast"}));
  Json twenty = Json::array();
  for (int i = 0; i < 20; ++i) twenty.push_back("s" + std::to_string(i));
  const auto kept = json_string_list(&twenty);
  ASSERT_EQ(kept.size(), 12u);
  EXPECT_EQ(kept.back(), "s11");
}

// The iterator is shared across calls. Each call skips non-strings and blank strings and returns
// the next trimmed text. At the end it returns nullopt with the iterator at end().
TEST(NextNonEmptyTextTest, StepsPastBlanksAndNonStrings) {
  const auto array = parse(R"([1, " ", " a ", null, "b", "  "])");
  auto at = array.begin();
  EXPECT_EQ(next_non_empty_text(at, array.end()), "a");
  EXPECT_EQ(next_non_empty_text(at, array.end()), "b");
  EXPECT_EQ(next_non_empty_text(at, array.end()), std::nullopt);
  EXPECT_EQ(at, array.end());
}

TEST(MarkupFreeTextTest, AnswersPlainTextWithSingleBlanksOrNothing) {
  EXPECT_EQ(markup_free_text(std::nullopt), std::nullopt);
  EXPECT_EQ(markup_free_text("<b></b> "), std::nullopt);
  // Tags are removed, &amp; becomes &, and any run of spaces or newlines collapses to one blank.
  // Input that is empty once tags are gone gives nullopt.
  EXPECT_EQ(markup_free_text("To <a href=\"/wiki/move\">move</a>  &amp;\n go"), "To move & go");
}

// ---- Free Dictionary API --------------------------------------------------------------------

TEST(FreeDictionaryTest, RequestsTheEncodedWordUnderItsFixedPath) {
  // Only the target matters here, so each case is answered with 404.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ice cream", "/api/v2/entries/en/ice%20cream"},
      {"café", "/api/v2/entries/en/caf%C3%A9"},
      {"and/or", "/api/v2/entries/en/and%2For"},
      {"don't", "/api/v2/entries/en/don%27t"}};
  for (const auto& [word, target] : cases) {
    const auto exchange = fetch_from(fetch_free_dictionary, word, 404, "");
    EXPECT_THAT(exchange.targets, ElementsAre(target)) << word;
  }
}

// One status and body paired with the exact error the fetcher must return for it.
struct StatusCase {
  int status;
  std::string body;
  AppError error;
};

TEST(FreeDictionaryTest, MapsStatusesAndUnreadableOrEmptyAnswersToErrors) {
  // 404 and 429 give NoResult and Quota. 5xx gives ProviderUnavailable and other 4xx give
  // BadResponse, both quoting the code. A 200 that is not JSON is kUnreadable. A 200 that is an
  // object, an empty array or only blank definitions gives NoResult with the word.
  const std::vector<StatusCase> cases = {
      {404, "[]", {ErrorKind::NoResult, "run"}},
      {410, "", {ErrorKind::NoResult, ""}},
      {429,
       "",
       {ErrorKind::Quota,
        "the free translation service is busy right now. Please try again in a minute"}},
      {500, "", {ErrorKind::ProviderUnavailable, "the service returned an error (500)"}},
      {503, "", {ErrorKind::ProviderUnavailable, "the service returned an error (503)"}},
      {400, "", {ErrorKind::BadResponse, "unexpected response (400)"}},
      {200, "<html>", kUnreadable},
      {200, R"({"title":"No Definitions Found"})", {ErrorKind::NoResult, "run"}},
      {200, "[]", {ErrorKind::NoResult, "run"}},
      {200,
       R"([{"word":"run","meanings":[{"partOfSpeech":"verb","definitions":[{"definition":" "}]}]}])",
       {ErrorKind::NoResult, "run"}},
  };
  for (const auto& c : cases) {
    const auto exchange = fetch_from(fetch_free_dictionary, "run", c.status, c.body);
    ASSERT_FALSE(exchange.result.has_value()) << c.status << " " << c.body;
    EXPECT_EQ(exchange.result.error(), c.error) << c.status << " " << c.body;
  }
}

// An unparseable body warns with the host, a JSON object means the host had no entry, and an array
// without usable entries logs that no definitions were usable.
TEST(FreeDictionaryTest, LogsAnUnparseableAnswerAndOneWithoutEntries) {
  {
    LogCapture log;
    fetch_from(fetch_free_dictionary, "run", 200, "{oops");
    EXPECT_THAT(log.of(kServiceLog),
                ElementsAre(HasSubstr("WARN|127.0.0.1 sent unparseable JSON: ")));
  }
  {
    LogCapture log;
    fetch_from(fetch_free_dictionary, "run", 200, R"({"message":"none"})");
    EXPECT_THAT(log.of(kServiceLog), ElementsAre("INFO|127.0.0.1 had no entry for run"));
  }
  {
    LogCapture log;
    fetch_from(fetch_free_dictionary, "run", 200, "[1, 2]");
    EXPECT_THAT(log.of(kServiceLog),
                ElementsAre("INFO|provider returned no usable definitions for run"));
  }
}

// Nothing listens on the closed port, so the transport failure surfaces as an Offline error rather
// than a status error.
TEST(FreeDictionaryTest, ATransportFailureIsTheNetworksError) {
  HttpClient client = direct_http_client();
  const auto result = fetch_free_dictionary(
      "http://127.0.0.1:" + std::to_string(fakes::closed_port()), "run", 2000, client);
  EXPECT_EQ(result, (Result<DictionaryEntry>(std::unexpected(
                        AppError{ErrorKind::Offline, "could not reach the network"}))));
}

// Builds count definition objects named prefix plus index, so definitions(3, "d") yields d0, d1
// and d2.
Json definitions(int count, const std::string& prefix) {
  Json out = Json::array();
  for (int i = 0; i < count; ++i) out.push_back({{"definition", prefix + std::to_string(i)}});
  return out;
}

TEST(FreeDictionaryTest, MergesEveryElementInOrderWithTheFirstLicenceAndPhoneticWinning) {
  Json synonyms = Json::array({"Fast", "fast", " FAST ", "quick"});
  for (int i = 0; i < 20; ++i) synonyms.push_back("s" + std::to_string(i));
  // The non-object element is skipped. Phonetics with blank text and no audio are dropped. Of the
  // three meanings in the first element, the noun has only a blank definition and yields nothing,
  // and the unnamed one supplies ten definitions.
  const Json body = Json::array({
      "not an object",
      {{"word", " Running "},
       {"phonetic", "  "},
       {"phonetics",
        {{{"text", "/ˈrʌn/"}, {"audio", "http://a.test/run-uk.mp3"}},
         {{"text", " "}, {"audio", ""}},
         {{"audio", "https://a.test/run-us.mp3"}}}},
       {"meanings",
        {{{"partOfSpeech", " Verb "},
          {"definitions",
           {{{"definition", " move fast "}, {"example", " She runs. "}, {"synonyms", synonyms}},
            {{"definition", ""}},
            {{"example", "no text"}}}},
          {"synonyms", synonyms},
          {"antonyms", {"walk", "Walk"}}},
         {{"partOfSpeech", "noun"}, {"definitions", {{{"definition", "   "}}}}},
         {{"definitions", definitions(10, "d")}}}},
       {"license", {{"name", " CC BY-SA 3.0 "}, {"url", "x"}}},
       {"sourceUrls", {"https://a.test/run", "https://a.test/run"}}},
      {{"word", "other"},
       {"phonetic", "/rʌn/"},
       {"meanings",
        Json::array({{{"partOfSpeech", "noun"}, {"definitions", definitions(1, "n")}},
                     {{"partOfSpeech", "noun"}, {"definitions", definitions(1, "m")}},
                     {{"partOfSpeech", "noun"}, {"definitions", definitions(1, "o")}},
                     {{"partOfSpeech", "noun"}, {"definitions", definitions(1, "p")}},
                     {{"partOfSpeech", "noun"}, {"definitions", definitions(1, "q")}}})},
       {"license", {{"name", "Other"}}},
       {"sourceUrls", {"https://a.test/run", "https://a.test/run2"}}},
      {{"phonetic", "/later/"}},
  });
  const auto exchange = fetch_from(fetch_free_dictionary, "running", 200, body.dump());
  ASSERT_TRUE(exchange.result.has_value()) << app_error_message(exchange.result.error());
  const DictionaryEntry& entry = *exchange.result;
  // The first element's trimmed word replaces the requested "running", and the later "other" does
  // not override it.
  EXPECT_EQ(entry.word, "Running");  // replaced once, then kept
  // The first element's phonetic is blank, so the first non-blank one, "/rʌn/", is used and
  // "/later/" is ignored.
  EXPECT_EQ(entry.phonetic, "/rʌn/");
  // The http audio link is not kept while the https one is, which leaves the text-only entry and
  // the audio-only entry.
  EXPECT_EQ(entry.phonetics, (std::vector<Phonetic>{{"/ˈrʌn/", std::nullopt},
                                                    {std::nullopt, "https://a.test/run-us.mp3"}}));
  ASSERT_EQ(entry.meanings.size(), 6u);
  EXPECT_EQ(entry.meanings[0].part_of_speech, "verb");
  ASSERT_EQ(entry.meanings[0].definitions.size(), 1u);
  EXPECT_EQ(entry.meanings[0].definitions[0].definition, "move fast");
  EXPECT_EQ(entry.meanings[0].definitions[0].example, "She runs.");
  // After removing case-duplicates, Fast and quick remain; the twenty s-strings fill the rest up
  // to the cap of 12.
  EXPECT_EQ(entry.meanings[0].definitions[0].synonyms.size(), 12u);
  EXPECT_EQ(entry.meanings[0].synonyms.size(), 12u);
  EXPECT_EQ(entry.meanings[0].synonyms[0], "Fast");
  EXPECT_EQ(entry.meanings[0].synonyms[1], "quick");
  EXPECT_EQ(entry.meanings[0].antonyms, std::vector<std::string>{"walk"});
  EXPECT_EQ(entry.meanings[1].part_of_speech, "\u2014");
  EXPECT_EQ(entry.meanings[1].definitions.size(), 8u);
  EXPECT_EQ(entry.meanings[1].definitions.back().definition, "d7");
  // Meanings are capped at six across elements: verb, the placeholder one, then n, m, o and p from
  // the second element, so q is dropped.
  EXPECT_EQ(entry.meanings[5].definitions[0].definition, "p0");  // "q0" is the seventh
  EXPECT_EQ(entry.license, "CC BY-SA 3.0");
  // The licence comes from the first element, trimmed, and is appended to the service name. Source
  // URLs are merged across elements with duplicates removed.
  EXPECT_EQ(entry.attribution, "Free Dictionary API \u00b7 CC BY-SA 3.0");
  EXPECT_EQ(entry.source_urls,
            (std::vector<std::string>{"https://a.test/run", "https://a.test/run2"}));
  EXPECT_TRUE(entry.uzbek_senses.empty());
  EXPECT_EQ(entry.meanings[0].cefr, std::nullopt);
}

// Six nouns with empty definitions exhaust the per-element limit, so the seventh meaning's "late"
// definition is never read and the result is NoResult.
TEST(FreeDictionaryTest, OnlyTheFirstSixMeaningsOfAnElementAreExamined) {
  Json meanings = Json::array();
  for (int i = 0; i < 6; ++i)
    meanings.push_back({{"partOfSpeech", "noun"}, {"definitions", Json::array()}});
  meanings.push_back({{"partOfSpeech", "verb"}, {"definitions", definitions(1, "late")}});
  const Json body = Json::array({{{"word", "x"}, {"meanings", meanings}}});
  const auto exchange = fetch_from(fetch_free_dictionary, "x", 200, body.dump());
  EXPECT_EQ(exchange.result.error(), (AppError{ErrorKind::NoResult, "x"}));
}

// With no licence, the attribution is the bare service name, and with no word in the body the
// requested word is kept.
TEST(FreeDictionaryTest, WithoutALicenceTheAttributionIsTheServiceName) {
  const Json body = Json::array(
      {{{"meanings", {{{"partOfSpeech", "noun"}, {"definitions", definitions(1, "a")}}}}}});
  const auto exchange = fetch_from(fetch_free_dictionary, "x", 200, body.dump());
  ASSERT_TRUE(exchange.result.has_value());
  EXPECT_EQ(exchange.result->word, "x");
  EXPECT_EQ(exchange.result->attribution, "Free Dictionary API");
  EXPECT_EQ(exchange.result->license, std::nullopt);
}

// ---- Wiktionary ---------------------------------------------------------------------------------

TEST(WiktionaryTest, RequestsTheEncodedWordAndLinksItsPage) {
  // Each word is percent-encoded into the REST definition path. The source link is the server's
  // base plus /wiki/ and the same encoding, and the entry keeps the requested word unchanged.
  const Json body = {{"en", {{{"partOfSpeech", "Noun"}, {"definitions", definitions(1, "d")}}}}};
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ice cream", "ice%20cream"}, {"née", "n%C3%A9e"}, {"a/b", "a%2Fb"}};
  for (const auto& [word, encoded] : cases) {
    const auto exchange = fetch_from(fetch_wiktionary, word, 200, body.dump());
    EXPECT_THAT(exchange.targets, ElementsAre("/api/rest_v1/page/definition/" + encoded));
    ASSERT_TRUE(exchange.result.has_value());
    EXPECT_EQ(exchange.result->source_urls,
              std::vector<std::string>{exchange.base + "/wiki/" + encoded});
    EXPECT_EQ(exchange.result->word, word);
  }
}

TEST(WiktionaryTest, MapsStatusesAndAnswersWithoutAnEnglishSectionToErrors) {
  // Beyond the status codes, an answer without an "en" key, with "en" not an array, with a
  // top-level array, or with only markup definitions all give NoResult.
  const std::vector<StatusCase> cases = {
      {404, "", {ErrorKind::NoResult, "x"}},
      {429,
       "",
       {ErrorKind::Quota,
        "the free translation service is busy right now. Please try again in a minute"}},
      {502, "", {ErrorKind::ProviderUnavailable, "the service returned an error (502)"}},
      {200, "not json", kUnreadable},
      {200,
       R"({"fr":[{"partOfSpeech":"Noun","definitions":[{"definition":"x"}]}]})",
       {ErrorKind::NoResult, "x"}},
      {200, R"({"en":{"partOfSpeech":"Noun"}})", {ErrorKind::NoResult, "x"}},
      {200, R"([])", {ErrorKind::NoResult, "x"}},
      {200,
       R"({"en":[{"partOfSpeech":"Noun","definitions":[{"definition":"<span></span>"}]}]})",
       {ErrorKind::NoResult, "x"}},
  };
  for (const auto& c : cases) {
    const auto exchange = fetch_from(fetch_wiktionary, "x", c.status, c.body);
    ASSERT_FALSE(exchange.result.has_value()) << c.status << " " << c.body;
    EXPECT_EQ(exchange.result.error(), c.error) << c.status << " " << c.body;
  }
  LogCapture log;
  fetch_from(fetch_wiktionary, "x", 200, "not json");
  fetch_from(fetch_wiktionary, "x", 200, "{}");
  // A body that is not JSON warns, while "{}" is logged at INFO as having no English section.
  EXPECT_THAT(log.of(kServiceLog), ElementsAre(HasSubstr("WARN|wiktionary sent unparseable JSON: "),
                                               "INFO|wiktionary has no English section for x"));
}

// Markup is stripped from parts of speech and definitions. The markup-only definition is dropped.
// A parsed example is preferred when it has text; otherwise the first non-blank plain example is
// used.
TEST(WiktionaryTest, ReadsPlainTextDefinitionsWithExamplesAndTheLicence) {
  Json usages = Json::array();
  usages.push_back({{"partOfSpeech", "Verb"}, {"definitions", Json::array()}});  // counts towards 6
  usages.push_back(
      {{"partOfSpeech", "<b>Noun</b>"},
       {"definitions",
        {{{"definition", "A <a href=\"/wiki/frozen\">frozen</a>\n dessert &amp; treat"},
          {"parsedExamples", {{{"example", " <i> </i> "}}, {{"example", 4}}}},
          {"examples", {"  ", "I like <b>ice cream</b>.", "Second."}}},
         {{"definition", "<span></span>"}},
         {{"definition", "sweet"},
          {"parsedExamples", {{{"example", "Parsed <i>one</i>."}}}},
          {"examples", {"Plain."}}}}}});
  // The empty Verb usage uses up one of the six slots, so Noun, the unnamed one capped at eight,
  // Adjective, Adverb and Pronoun make five meanings, and Seventh is never read.
  usages.push_back({{"definitions", definitions(10, "d")}});
  usages.push_back({{"partOfSpeech", "Adjective"}, {"definitions", definitions(1, "a")}});
  usages.push_back({{"partOfSpeech", "Adverb"}, {"definitions", definitions(1, "b")}});
  usages.push_back({{"partOfSpeech", "Pronoun"}, {"definitions", definitions(1, "c")}});
  usages.push_back({{"partOfSpeech", "Seventh"}, {"definitions", definitions(1, "e")}});
  const auto exchange = fetch_from(fetch_wiktionary, "ice cream", 200, Json{{"en", usages}}.dump());
  ASSERT_TRUE(exchange.result.has_value()) << app_error_message(exchange.result.error());
  const DictionaryEntry& entry = *exchange.result;
  ASSERT_EQ(entry.meanings.size(), 5u);
  EXPECT_EQ(entry.meanings[0].part_of_speech, "noun");
  EXPECT_EQ(entry.meanings[0].definitions,
            (std::vector<Definition>{{"A frozen dessert & treat", "I like ice cream."},
                                     {"sweet", "Parsed one."}}));
  EXPECT_EQ(entry.meanings[1].part_of_speech, "\u2014");
  EXPECT_EQ(entry.meanings[1].definitions.size(), 8u);
  EXPECT_EQ(entry.meanings[4].part_of_speech, "pronoun");
  EXPECT_TRUE(entry.phonetics.empty());
  // The licence is fixed rather than read from the body, and no phonetics are produced.
  EXPECT_EQ(entry.license, "CC BY-SA 4.0");
  EXPECT_EQ(entry.attribution, "Wiktionary \u00b7 CC BY-SA 4.0");
}

}  // namespace
}  // namespace services
}  // namespace tessavol
