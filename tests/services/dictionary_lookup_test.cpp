/*
 * Tests the dictionary look-up service through a fixture app: word validation, provider parsing
 * and pairing, cache freshness, the provider chain with its twin fallback, offline dictionary
 * answers, history recording and the background refresh job. The Lookup fixture mixes gtest's Test
 * with LookupApp, which supplies t.state(), fake online replies, cache rows, settings,
 * history_rows() and events(). look() goes through dictionary_lookup_job and always records
 * history. network_down() makes both online providers unreachable while the cache and any opened
 * offline dictionary stay usable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/cache_age.hpp"
#include "services/dictionary.hpp"
#include "support/log_capture.hpp"
#include "support/lookup_app.hpp"
#include "support/offline_dictionary.hpp"
#include "text.hpp"

namespace tessavol::services {
namespace {

using records::DictionaryProvider;
using records::LookupResult;
using testing::FixtureDictionary;
using testing::free_dictionary_body;
using testing::kFreeDictionaryPath;
using testing::kWiktionaryPath;
using testing::LogCapture;
using testing::unreachable_base;
using testing::wiktionary_body;

// Log target that service-side warnings and infos are filed under; LogCapture::of filters by it,
// so an empty list means the service logged nothing.
constexpr const char* kServiceLog = "tessavol_lib::services::dictionary";

// Guards both levels so a result with no meanings, or a first meaning with no definitions,
// compares as an empty string instead of indexing past the end.
std::string first_definition(const LookupResult& result) {
  if (result.entry.meanings.empty() || result.entry.meanings[0].definitions.empty()) return "";
  return result.entry.meanings[0].definitions[0].definition;
}

struct Lookup : ::testing::Test, testing::LookupApp {
  // force defaults to false. History::Record makes each answered call add one lookup_history row,
  // which the history_rows() checks below count on.
  Result<LookupResult> look(const std::string& word, bool force = false) {
    return dictionary_lookup_job(t.state(), word, force, History::Record);
  }
  // Both bases point at an unreachable address, so any online request fails as a transport error
  // while cached rows remain readable.
  void network_down() {
    t.state().services.free_dictionary = unreachable_base();
    t.state().services.wiktionary = unreachable_base();
  }
  // Sums the requests seen on both provider paths, so zero proves the answer came without any
  // network call.
  std::size_t dictionary_requests() {
    return online.requests(kFreeDictionaryPath).size() + online.requests(kWiktionaryPath).size();
  }
};

TEST(ValidateLookupWordTest, NormalizesOrRefusesTheWord) {
  // Input is trimmed, lowercased and stripped of surrounding punctuation, including non-Latin
  // letters. Punctuation alone and digits are refused with different messages. The cases pin the
  // length limit: 80 characters pass and 81 are refused.
  const std::vector<std::pair<std::string, Result<std::string>>> cases = {
      {"  Hello!! ", "hello"},
      {"«Ўзбек»", "ўзбек"},
      {"  ...  ", std::unexpected(validation_error("Select a word to look it up."))},
      {"2024", std::unexpected(validation_error("Numbers and punctuation cannot be looked up."))},
      {std::string(80, 'a'), std::string(80, 'a')},
      {std::string(81, 'a'),
       std::unexpected(validation_error(
           "That selection is too long to look up. Try selecting a single word."))},
  };
  // Streaming the word into the assertion names the failing input in the gtest output.
  for (const auto& [word, result] : cases) EXPECT_EQ(validate_lookup_word(word), result) << word;
}

TEST(DictionaryProviderTest, ParsesTheSettingAndPairsTheTwins) {
  EXPECT_EQ(parse_dictionary_provider("wiktionary"), DictionaryProvider::Wiktionary);
  EXPECT_EQ(parse_dictionary_provider("offline"), DictionaryProvider::Offline);
  // Parsing is case-sensitive: "Wiktionary" is not a known value and falls back to FreeDictionary.
  EXPECT_EQ(parse_dictionary_provider("Wiktionary"), DictionaryProvider::FreeDictionary);
  EXPECT_EQ(twin_of(DictionaryProvider::FreeDictionary), DictionaryProvider::Wiktionary);
  EXPECT_EQ(twin_of(DictionaryProvider::Wiktionary), DictionaryProvider::FreeDictionary);
  // The two online providers are each other's twin; Offline has no partner and maps to itself.
  EXPECT_EQ(twin_of(DictionaryProvider::Offline), DictionaryProvider::Offline);
}

// A refresh is wanted only when the look-up was not forced and its answer is either stale or
// offline. A fresh cache hit never needs one.
TEST(BackgroundRefreshTest, StartsOnlyForStaleOrOfflineAnswersThatWereNotForced) {
  const LookupResult fresh{.provider = DictionaryProvider::FreeDictionary, .from_cache = true};
  const LookupResult stale{.provider = DictionaryProvider::Wiktionary, .stale = true};
  const LookupResult offline{.provider = DictionaryProvider::Offline};
  EXPECT_FALSE(needs_background_refresh(fresh, false));
  EXPECT_TRUE(needs_background_refresh(stale, false));
  EXPECT_TRUE(needs_background_refresh(offline, false));
  EXPECT_FALSE(needs_background_refresh(stale, true));
  EXPECT_FALSE(needs_background_refresh(offline, true));
}

TEST_F(Lookup, AFreshCacheHitIsAnsweredWithoutTheNetworkAndRecorded) {
  set("cache_ttl_days", "1");
  // With a one-day lifetime, a row fetched one day minus one minute ago is still inside it, so it
  // counts as fresh.
  const auto fetched_at = now_ms() - db::kMillisPerDay + 60'000;
  cache("hello", "freeDictionary", "a greeting", fetched_at);
  auto result = look("  Hello!! ");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(first_definition(*result), "a greeting");
  EXPECT_EQ(result->provider, DictionaryProvider::FreeDictionary);
  EXPECT_TRUE(result->from_cache);
  EXPECT_FALSE(result->stale);
  EXPECT_EQ(result->fetched_at, fetched_at);
  EXPECT_EQ(dictionary_requests(), 0u);
  // History stores the normalized word, not the raw selection "  Hello!! ".
  EXPECT_EQ(t.text("SELECT group_concat(word) FROM lookup_history"), "hello");
}

TEST_F(Lookup, ARowOlderThanTheLifetimeIsStaleAndAZeroLifetimeMeansOneDay) {
  set("cache_ttl_days", "0");
  // A lifetime of 0 is read as one day, so a row one day plus one minute old is stale, yet it is
  // still served from the cache and recorded.
  cache("hello", "freeDictionary", "a greeting", now_ms() - db::kMillisPerDay - 60'000);
  auto result = look("hello");
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->from_cache);
  EXPECT_TRUE(result->stale);
  EXPECT_TRUE(needs_background_refresh(*result, false));
  EXPECT_EQ(history_rows(), 1);
}

// The Wiktionary row is 1000 ms newer than the chosen provider's row and wins. Both "hi" rows
// share fetched_at 5000, and the tie goes to the chosen FreeDictionary row.
TEST_F(Lookup, TheNewerOfTheTwoProvidersRowsWinsAndTheChosenOneOnATie) {
  cache("hello", "freeDictionary", "chosen", now_ms() - 1000);
  cache("hello", "wiktionary", "twin", now_ms());
  auto newer = look("hello");
  ASSERT_TRUE(newer.has_value());
  EXPECT_EQ(newer->provider, DictionaryProvider::Wiktionary);
  EXPECT_EQ(first_definition(*newer), "twin");

  cache("hi", "freeDictionary", "chosen", 5'000);
  cache("hi", "wiktionary", "twin", 5'000);
  auto tie = look("hi");
  ASSERT_TRUE(tie.has_value());
  EXPECT_EQ(tie->provider, DictionaryProvider::FreeDictionary);
  EXPECT_EQ(first_definition(*tie), "chosen");
}

// With no cached row, the offline dictionary answers before any request is made. "Walk" is
// normalized to match the "walk" entry. The offline answer still asks for a background refresh.
TEST_F(Lookup, NoRowAndAnOfflineEntryAnswersTheOfflineDictionary) {
  FixtureDictionary dictionary({{"walk", "verb", "/wɔːk/", "yurmoq", ""}});
  dictionary.open_in(t.state());
  auto result = look("Walk");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->provider, DictionaryProvider::Offline);
  EXPECT_FALSE(result->from_cache);
  EXPECT_TRUE(needs_background_refresh(*result, false));
  EXPECT_EQ(dictionary_requests(), 0u);
  EXPECT_EQ(history_rows(), 1);
}

// After an online answer, the cache row's fetched_at equals the result's. That is why the second
// look-up is a fresh hit and the request count stays at one.
TEST_F(Lookup, AnOnlineAnswerIsCompletedCachedAndRecorded) {
  online.reply(std::string(kFreeDictionaryPath), 200,
               free_dictionary_body("hello", "interjection", "a greeting"));
  const auto before = now_ms();
  auto result = look("  Hello!! ");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->provider, DictionaryProvider::FreeDictionary);
  EXPECT_FALSE(result->from_cache);
  EXPECT_FALSE(result->stale);
  EXPECT_GE(result->fetched_at, before);
  // The word reaches the Free Dictionary path already normalized.
  EXPECT_EQ(online.requests(kFreeDictionaryPath)[0].target, "/api/v2/entries/en/hello");
  EXPECT_EQ(t.scalar("SELECT fetched_at FROM dictionary_cache WHERE word = 'hello' AND provider "
                     "= 'freeDictionary'"),
            result->fetched_at);
  EXPECT_EQ(t.text("SELECT group_concat(word) FROM lookup_history"), "hello");
  // The next look-up is a fresh cache hit.
  auto again = look("hello");
  ASSERT_TRUE(again.has_value());
  EXPECT_TRUE(again->from_cache);
  EXPECT_FALSE(again->stale);
  EXPECT_EQ(online.requests(kFreeDictionaryPath).size(), 1u);
}

// Forced with no network, the Wiktionary row is returned marked stale with its original fetched_at
// of 1000. It is labelled with the chosen FreeDictionary provider, and because the call was forced
// no further refresh is wanted.
TEST_F(Lookup, AForcedRefreshWithARowAndNoNetworkAnswersTheRowStaleUnderTheChosenProvider) {
  cache("hello", "wiktionary", "old", 1'000);
  network_down();
  auto result = look("hello", true);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(first_definition(*result), "old");
  EXPECT_EQ(result->provider, DictionaryProvider::FreeDictionary);
  EXPECT_TRUE(result->from_cache);
  EXPECT_TRUE(result->stale);
  EXPECT_EQ(result->fetched_at, 1'000);
  EXPECT_FALSE(needs_background_refresh(*result, true));
  EXPECT_EQ(history_rows(), 1);  // the learner asked and was answered
}

// Only the chosen provider is down and Wiktionary would answer, but with no row to fall back on
// the forced look-up fails as Offline without asking the twin and records nothing.
TEST_F(Lookup, AForcedRefreshWithNothingToFallBackOnIsOfflineWithoutAskingTheTwin) {
  t.state().services.free_dictionary = unreachable_base();
  online.reply(std::string(kWiktionaryPath), 200, wiktionary_body("Noun", "twin"));
  auto result = look("hello", true);
  EXPECT_EQ(result, std::unexpected(AppError{ErrorKind::Offline, "could not reach the network"}));
  EXPECT_EQ(online.requests(kWiktionaryPath).size(), 0u);
  EXPECT_EQ(history_rows(), 0);
}

// A 404 means the chosen provider does not know the word. The chain stops with NoResult, never
// asks the twin and logs nothing under the service target.
TEST_F(Lookup, TheChosenProviderNotKnowingTheWordEndsTheChainWithoutTheTwin) {
  online.reply(std::string(kFreeDictionaryPath), 404, "");
  online.reply(std::string(kWiktionaryPath), 200, wiktionary_body("Noun", "twin"));
  LogCapture log;
  auto result = look("zzyzx");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().kind, ErrorKind::NoResult);
  EXPECT_EQ(online.requests(kWiktionaryPath).size(), 0u);
  EXPECT_TRUE(log.of(kServiceLog).empty());

  // Once an offline entry exists, even a forced look-up is answered by the offline dictionary.
  FixtureDictionary dictionary({{"zzyzx", "noun", "", "joy nomi", ""}});
  dictionary.open_in(t.state());
  auto offline = look("zzyzx", true);
  ASSERT_TRUE(offline.has_value());
  EXPECT_EQ(offline->provider, DictionaryProvider::Offline);
}

// A 503 counts as unavailable rather than unknown, so the twin is asked. The single warning names
// the provider, the word and the error text, and the twin's answer is cached under its own
// provider.
TEST_F(Lookup, AnUnavailableChosenProviderFallsToTheTwinWithOneWarning) {
  online.reply(std::string(kFreeDictionaryPath), 503, "");
  online.reply(std::string(kWiktionaryPath), 200, wiktionary_body("Noun", "from the twin"));
  LogCapture log;
  auto result = look("hello");
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->provider, DictionaryProvider::Wiktionary);
  EXPECT_EQ(first_definition(*result), "from the twin");
  EXPECT_EQ(log.of(kServiceLog),
            (std::vector<std::string>{"WARN|Free Dictionary API failed for hello: Service is "
                                      "temporarily unavailable: the service returned an error "
                                      "(503)"}));
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM dictionary_cache WHERE provider = 'wiktionary'"), 1);
}

// The 503 is reported and the twin's unreadable body is not. The three log lines are the two
// provider failures plus the fetcher's own unparseable-JSON warning, and nothing is recorded.
TEST_F(Lookup, BothProvidersFailingAnswersTheFirstError) {
  online.reply(std::string(kFreeDictionaryPath), 503, "");
  online.reply(std::string(kWiktionaryPath), 200, "not json");
  LogCapture log;
  auto result = look("hello");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(),
            (AppError{ErrorKind::ProviderUnavailable, "the service returned an error (503)"}));
  EXPECT_EQ(log.of(kServiceLog).size(), 3u);  // two failures and the unparseable answer
  EXPECT_EQ(history_rows(), 0);
}

// Called directly with History::Skip, the chain falls back to the twin's cached row and labels it
// with the twin provider, stale, with fetched_at 1000. The same call with History::Record adds
// exactly one row.
TEST_F(Lookup, TheChainWithoutAFallbackRowServesTheTwinsCachedRow) {
  cache("hello", "wiktionary", "twin's old row", 1'000);
  network_down();
  auto result = lookup_word(t.state(), "hello", std::nullopt, DictionaryProvider::FreeDictionary,
                            5000, nullptr, History::Skip);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->provider, DictionaryProvider::Wiktionary);
  EXPECT_TRUE(result->from_cache);
  EXPECT_TRUE(result->stale);
  EXPECT_EQ(result->fetched_at, 1'000);
  EXPECT_EQ(history_rows(), 0);
  // The same answer to a look-up of the learner's counts as one.
  ASSERT_TRUE(lookup_word(t.state(), "hello", std::nullopt, DictionaryProvider::FreeDictionary,
                          5000, nullptr, History::Record));
  EXPECT_EQ(history_rows(), 1);
}

// ---- the background refresh ------------------------------------------------------------------

TEST_F(Lookup, ARefreshThatStoredAFreshOnlineAnswerEmitsTheRawWordOnce) {
  // A refresh that stores a fresh online answer emits one dictionary-enriched event carrying the
  // word exactly as passed, untrimmed, and adds no history row.
  online.reply(std::string(kFreeDictionaryPath), 200,
               free_dictionary_body("hello", "interjection", "a greeting"));
  dictionary_enrich_job(t.app(), "  Hello!! ");
  EXPECT_EQ(events(), (std::vector<std::string>{R"(dictionary-enriched "  Hello!! ")"}));
  EXPECT_EQ(history_rows(), 0);  // the learner's look-up was counted when it was answered
}

TEST_F(Lookup, ARefreshThatOnlyFoundTheTwinsStaleRowEmitsNothing) {
  // Without the network the chain falls back to the twin's cached row. Announcing that would
  // make the page look the word up again, get the same stale row and start another refresh.
  cache("hello", "wiktionary", "twin's old row", 1'000);
  network_down();
  // Each round is a recorded look-up that wants a refresh, followed by the refresh itself. The
  // refresh only reaches the stale twin row, so it emits nothing.
  for (int round = 0; round < 3; ++round) {
    auto result = look("hello");
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(needs_background_refresh(*result, false));
    dictionary_enrich_job(t.app(), "hello");
  }
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(history_rows(), 3);  // the three look-ups, none of the refreshes
}

// With the network down, an offline-only answer ("walk") and a failed look-up ("zzyzx") both end
// the refresh silently and leave history untouched.
TEST_F(Lookup, ARefreshAnsweredOfflineOrFailingEmitsNothing) {
  FixtureDictionary dictionary({{"walk", "verb", "", "yurmoq", ""}});
  dictionary.open_in(t.state());
  network_down();
  dictionary_enrich_job(t.app(), "walk");
  dictionary_enrich_job(t.app(), "zzyzx");
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(history_rows(), 0);
}

// Validation fails before any request. The job logs at INFO under the commands log target, not the
// services one, quoting the validation message.
TEST_F(Lookup, ARefreshOfAnInvalidWordLogsAndStops) {
  LogCapture log;
  dictionary_enrich_job(t.app(), "42");
  EXPECT_EQ(log.of("tessavol_lib::commands::dictionary"),
            (std::vector<std::string>{"INFO|background refresh for 42 did not complete: "
                                      "Numbers and punctuation cannot be looked up."}));
  EXPECT_EQ(dictionary_requests(), 0u);
}

}  // namespace
}  // namespace tessavol::services
