/*
 * Drives the dictionary_lookup command end to end through a fixture that mixes a gtest fixture
 * with LookupApp. LookupApp supplies the app handle t, the scripted online replies, the event
 * waiter and the history counter. The lookup tests seed a one-word offline dictionary and a canned
 * online reply. They then check which provider answered, whether the answer came from the cache,
 * how many online requests were made and how many history rows each call left. The steps inside
 * each test must run in the order shown, because each one relies on the cache that the step before
 * it filled. The last test feeds text and word pairs to dictionary_context_sentence.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/lookup_app.hpp"
#include "support/offline_dictionary.hpp"

namespace tessavol::testing {
namespace {

// Inheriting LookupApp lets every test here use t, online, wait_for_events and history_rows
// without qualification.
struct LookupCommand : ::testing::Test, LookupApp {};

TEST_F(LookupCommand, AnOfflineAnswerIsRefreshedInTheBackgroundAndThePageIsTold) {
  // The single offline row lets the first lookup answer before any online request has been made.
  FixtureDictionary dictionary({{"walk", "verb", "", "yurmoq", ""}});
  dictionary.open_in(t.state());
  online.reply(std::string(kFreeDictionaryPath), 200,
               free_dictionary_body("walk", "verb", "to move on foot"));
  auto first = t.call("dictionary_lookup", {{"word", " Walk!"}});
  ASSERT_TRUE(first.ok()) << first;
  EXPECT_EQ(first.value["provider"], "offline");
  EXPECT_EQ(first.value["fromCache"], false);
  // The event carries the word exactly as it was sent, " Walk!", with its space, capital and
  // punctuation intact. The second call below asks for plain "walk" and still finds the refreshed
  // entry, so the cache key is normalised.
  EXPECT_EQ(wait_for_events(1), (std::vector<std::string>{R"(dictionary-enriched " Walk!")"}));

  // A null forceRefresh is read as if the key were absent, so this lookup is served from the entry
  // that the background refresh stored. The request count staying at 1 shows that no second fetch
  // was made.
  auto second = t.call("dictionary_lookup", {{"word", "walk"}, {"forceRefresh", nullptr}});
  ASSERT_TRUE(second.ok()) << second;
  EXPECT_EQ(second.value["provider"], "freeDictionary");
  EXPECT_EQ(second.value["fromCache"], true);
  EXPECT_EQ(second.value["stale"], false);
  EXPECT_EQ(online.requests(kFreeDictionaryPath).size(), 1u);
}

TEST_F(LookupCommand, EachLookUpOfTheLearnerLeavesOneHistoryRowAndItsRefreshNone) {
  FixtureDictionary dictionary({{"walk", "verb", "", "yurmoq", ""}});
  dictionary.open_in(t.state());
  online.reply(std::string(kFreeDictionaryPath), 200,
               free_dictionary_body("walk", "verb", "to move on foot"));
  auto offline = t.call("dictionary_lookup", {{"word", "Walk"}});
  ASSERT_TRUE(offline.ok()) << offline;
  EXPECT_EQ(offline.value["provider"], "offline");
  ASSERT_EQ(wait_for_events(1), (std::vector<std::string>{R"(dictionary-enriched "Walk")"}));
  // The offline answer counts as one look-up of the learner's, and the background refresh adds a
  // cache row but no history row.
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM dictionary_cache"), 1);  // the refresh stored it
  EXPECT_EQ(history_rows(), 1);

  // The page reloads the renewed word: not a look-up of the learner's.
  auto reload = t.call("dictionary_lookup", {{"word", "Walk"}, {"recordHistory", false}});
  ASSERT_TRUE(reload.ok()) << reload;
  // With recordHistory false, the cached answer is returned and the history count stays at 1.
  EXPECT_EQ(reload.value["fromCache"], true);
  EXPECT_EQ(history_rows(), 1);

  // A true forceRefresh skips the cache. The reply is therefore not fromCache, a second online
  // request is made, and the call still records history.
  auto forced = t.call("dictionary_lookup", {{"word", "walk"}, {"forceRefresh", true}});
  ASSERT_TRUE(forced.ok()) << forced;
  EXPECT_EQ(forced.value["fromCache"], false);
  EXPECT_EQ(online.requests(kFreeDictionaryPath).size(), 2u);
  EXPECT_EQ(history_rows(), 2);

  // A null recordHistory counts as recording. dictionary_top_searched then merges "Walk" and
  // "walk" into one entry with a count of 3.
  auto hit = t.call("dictionary_lookup", {{"word", "walk"}, {"recordHistory", nullptr}});
  ASSERT_TRUE(hit.ok()) << hit;
  EXPECT_EQ(hit.value["fromCache"], true);
  EXPECT_EQ(history_rows(), 3);
  EXPECT_EQ(t.call("dictionary_top_searched", Json::object()).value,
            Json::parse(R"([{"word": "walk", "count": 3}])"));
}

// Arguments of the wrong type are refused before the command runs: a missing word, a numeric word,
// an integer forceRefresh and a string recordHistory. A word made only of digits passes argument
// reading but answers a VALIDATION error.
TEST_F(LookupCommand, RefusesMissingOrMistypedArgumentsAndAnswersValidationErrors) {
  EXPECT_TRUE(t.call("dictionary_lookup", Json::object()).is_refusal());
  EXPECT_TRUE(t.call("dictionary_lookup", {{"word", 3}}).is_refusal());
  EXPECT_TRUE(t.call("dictionary_lookup", {{"word", "a"}, {"forceRefresh", 1}}).is_refusal());
  EXPECT_TRUE(t.call("dictionary_lookup", {{"word", "a"}, {"recordHistory", "no"}}).is_refusal());
  auto digits = t.call("dictionary_lookup", {{"word", "1234"}});
  EXPECT_EQ(digits.code(), "VALIDATION");
  EXPECT_EQ(digits.message(), "Numbers and punctuation cannot be looked up.");
}

// Each case expects the first sentence that holds the word regardless of case. The sentence keeps
// its own terminator ("We Run fast!"). A newline also ends a sentence, and a sentence that runs to
// the end of the text has no terminator ("Yes it is"). An absent word, a blank word or empty text
// answers null.
TEST(ContextSentenceTest, CutsTheSentenceAroundTheFirstOccurrence) {
  TestApp t;
  struct Case {
    std::string text;
    std::string word;
    Json sentence;
  };
  const std::vector<Case> cases = {
      {"I walk. We Run fast! Then stop.", "run", "We Run fast!"},
      {"I walk. We Run fast! Then stop.", "swim", nullptr},
      {"I walk. We Run fast! Then stop.", "  ", nullptr},
      {"First line\nsecond WORD here\nthird", "word", "second WORD here"},
      {"Is it? Yes it is", "yes", "Yes it is"},
      {"", "word", nullptr},
  };
  for (const auto& c : cases) {
    auto reply = t.call("dictionary_context_sentence", {{"textBody", c.text}, {"word", c.word}});
    ASSERT_TRUE(reply.ok()) << reply;
    EXPECT_EQ(reply.value, c.sentence) << c.text << " / " << c.word;
  }
  // Leaving out word is an argument refusal, not a null answer.
  EXPECT_TRUE(t.call("dictionary_context_sentence", {{"textBody", "a"}}).is_refusal());
}

}  // namespace
}  // namespace tessavol::testing
