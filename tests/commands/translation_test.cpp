/*
 * Tests the translation commands against one fake HTTP server that serves both provider paths
 * (MyMemory and Google). The Translating fixture points the app's service addresses at that
 * server, writes settings and cache rows straight into the database, and counts the requests each
 * path received, so a test can tell a cache hit from a provider call. Covered are the normalised
 * cache key, input validation, the time to live, forced refresh, moving from one provider to the
 * other, serving a stale row when providers fail, and pruning the cache to its newest rows.
 */
#include "commands/translation.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/settings.hpp"
#include "support/fake_services.hpp"
#include "support/test_app.hpp"
#include "text.hpp"

namespace tessavol::commands {
namespace {

using testing::FakeServices;
using testing::Json;
using testing::kGooglePath;
using testing::kMyMemoryPath;
using testing::TestApp;

// One day in milliseconds, the unit of fetched_at and now_ms().
constexpr std::int64_t kDay = 86'400'000;

// Builds a MyMemory-style reply. text is pasted in unescaped, so it must hold no quote or
// backslash, and match becomes the matchQuality the command answers (0.9 by default).
std::string mymemory_body(const std::string& text, const std::string& match = "0.9") {
  return R"({"responseData":{"translatedText":")" + text + R"(","match":)" + match + "}}";
}
// Builds the nested-array reply read from the Google path, with the translation in the innermost
// array.
std::string google_body(const std::string& text) {
  return R"([[[")" + text + R"("]]])";
}

// An app whose providers are one fake server; MyMemory chosen unless told otherwise.
struct Translating : ::testing::Test {
  FakeServices online;  // outlives the app, whose client keeps its connections open
  TestApp t;

  // Pointing the services at the fake server here means every test talks to it unless it changes
  // an address itself.
  Translating() { online.point(t.state()); }

  // Writes a setting through the same upsert the app uses; a failed write is reported as a test
  // failure.
  void set(const std::string& key, const std::string& value) {
    auto done =
        t.with_db([&](sqlite::Connection& conn) { return db::upsert_setting(conn, key, value); });
    ASSERT_TRUE(done.has_value());
  }
  // Inserts a cache row in the table's column order, with source language en and a NULL sixth
  // column. The values are spliced into the SQL unescaped, and key is matched against the
  // normalised selection, so it must already be lower case with single spaces.
  void cache_row(const std::string& key, const std::string& provider, const std::string& text,
                 std::int64_t fetched_at, const std::string& target = "uz") {
    t.exec("INSERT INTO translation_cache VALUES ('" + key + "', 'en', '" + target + "', '" +
           provider + "', '" + text + "', NULL, " + std::to_string(fetched_at) + ")");
  }
  testing::Reply translate(Json args) { return t.call("translation_translate", std::move(args)); }
  std::size_t provider_calls() {
    return online.requests(kGooglePath).size() + online.requests(kMyMemoryPath).size();
  }
};

// The answer keeps the selection trimmed but with its inner spacing, while the cache row is keyed
// by the lower-cased text with runs of blanks collapsed. fetchedAt is compared with the time taken
// before the call, since its exact value is not known in advance.
TEST_F(Translating, AnswersTheProviderAndStoresTheRowUnderTheCollapsedLowerCaseKey) {
  online.reply(std::string(kMyMemoryPath), 200, mymemory_body("Xayrli tong"));
  const auto before = now_ms();
  auto reply = translate({{"text", "  Good   Morning "}});
  ASSERT_TRUE(reply.ok()) << reply;
  const auto fetched_at = reply.value["fetchedAt"].get<std::int64_t>();
  EXPECT_GE(fetched_at, before);
  EXPECT_EQ(
      reply.value.dump(),
      R"({"sourceText":"Good   Morning","translatedText":"Xayrli tong","sourceLang":"en","targetLang":"uz","provider":"myMemory","fromCache":false,"stale":false,"matchQuality":0.9,"fetchedAt":)" +
          std::to_string(fetched_at) + "}");
  EXPECT_EQ(t.text("SELECT source_text || '|' || target_lang || '|' || provider || '|' || "
                   "translated_text FROM translation_cache"),
            "good morning|uz|myMemory|Xayrli tong");
}

// The second selection normalises to the same key, so it is answered fresh from the cache: one
// provider request, one row, and sourceText echoing the new selection trimmed.
TEST_F(Translating, SelectionsDifferingInCaseAndSpacingShareOneRow) {
  online.reply(std::string(kMyMemoryPath), 200, mymemory_body("salom"));
  ASSERT_TRUE(translate({{"text", "Hello  World"}}).ok());
  auto again = translate({{"text", " hello world\t"}});
  ASSERT_TRUE(again.ok()) << again;
  EXPECT_EQ(again.value["sourceText"], "hello world");
  EXPECT_EQ(again.value["fromCache"], true);
  EXPECT_EQ(again.value["stale"], false);
  EXPECT_EQ(online.requests(kMyMemoryPath).size(), 1u);
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM translation_cache"), 1);
}

// Lengths count characters, so 500 Cyrillic letters (1000 bytes) pass like 500 ASCII letters, and
// 501 are refused. The target is trimmed and compared without case, so " RU " is accepted; an
// empty or unknown code is refused, and a null target falls back to the default.
TEST_F(Translating, RefusesBlankLongAndUnsupportedSelections) {
  // 500 copies of a two-byte letter, so the byte count and the character count differ.
  const std::string cyrillic_500 = [] {
    std::string s;
    for (int i = 0; i < 500; ++i) s += "д";
    return s;
  }();
  online.reply(std::string(kMyMemoryPath), 200, mymemory_body("ok"));
  struct Case {
    Json args;
    std::string message;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {{{"text", " \n "}}, "Select some text to translate."},
      {{{"text", std::string(500, 'a')}}, ""},
      {{{"text", std::string(501, 'a')}},
       "That selection is too long to translate. Choose up to 500 characters."},
      {{{"text", cyrillic_500}}, ""},
      {{{"text", "a"}, {"targetLang", " RU "}}, ""},
      {{{"text", "a"}, {"targetLang", ""}}, "That translation language is not supported."},
      {{{"text", "a"}, {"targetLang", "rus"}}, "That translation language is not supported."},
      {{{"text", "a"}, {"targetLang", nullptr}}, ""},
  };
  for (const auto& c : cases) {
    auto reply = translate(c.args);
    if (c.message.empty()) {
      EXPECT_TRUE(reply.ok()) << c.args.dump() << " " << reply;
    } else {
      EXPECT_EQ(reply.code(), "VALIDATION") << c.args.dump();
      EXPECT_EQ(reply.message(), c.message) << c.args.dump();
    }
  }
  // Only the " RU " case stores a row under ru; the other accepted cases went to the default
  // target.
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM translation_cache WHERE target_lang = 'ru'"), 1);
}

// A null targetLang reads the translation_target_lang setting, and a null forceRefresh counts as
// not given. A non-string text or a non-boolean forceRefresh is refused.
TEST_F(Translating, NullTargetUsesTheSettingAndTheArgumentTypesAreChecked) {
  set("translation_target_lang", "de");
  online.reply(std::string(kMyMemoryPath), 200, mymemory_body("Hallo"));
  auto reply = translate({{"text", "hello"}, {"targetLang", nullptr}, {"forceRefresh", nullptr}});
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value["targetLang"], "de");
  EXPECT_TRUE(translate({{"text", 5}}).is_refusal());
  EXPECT_TRUE(translate({{"text", "a"}, {"forceRefresh", "yes"}}).is_refusal());
}

// With a one-day time to live, rows from the future or within the last day are served, while older
// ones are fetched again. The oldest is the smallest int64 value, an extreme for the age
// arithmetic, and exactly two provider requests are made.
TEST_F(Translating, TheTimeToLiveKeepsARowFreshUpToItsLastMillisecond) {
  set("cache_ttl_days", "1");
  online.reply(std::string(kMyMemoryPath), 200, mymemory_body("yangi"));
  // A row fetched an hour in the future, or exactly one day ago (minus the test's own run time
  // slack), is fresh; one a day and a minute old is refreshed.
  const auto now = now_ms();
  cache_row("future", "myMemory", "kelajak", now + 3'600'000);
  cache_row("edge", "myMemory", "chegara", now - kDay + 60'000);
  cache_row("old", "myMemory", "eski", now - kDay - 60'000);
  cache_row("ancient", "myMemory", "qadimiy", std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(translate({{"text", "future"}}).value["translatedText"], "kelajak");
  EXPECT_EQ(translate({{"text", "edge"}}).value["translatedText"], "chegara");
  EXPECT_EQ(translate({{"text", "old"}}).value["translatedText"], "yangi");
  EXPECT_EQ(translate({{"text", "ancient"}}).value["translatedText"], "yangi");
  EXPECT_EQ(online.requests(kMyMemoryPath).size(), 2u);
}

// forceRefresh skips the fresh row and asks the chosen provider, then the other one after the 503.
// When the 429 also fails, the cached row is answered and marked stale instead of the error.
TEST_F(Translating, ForceRefreshAsksTheProvidersAndServesTheRowStaleWhenBothFail) {
  cache_row("hello", "myMemory", "salom", now_ms());
  online.reply(std::string(kMyMemoryPath), 503, "{}");
  online.reply(std::string(kGooglePath), 429, "{}");
  auto reply = translate({{"text", "Hello"}, {"forceRefresh", true}});
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value["translatedText"], "salom");
  EXPECT_EQ(reply.value["provider"], "myMemory");
  EXPECT_EQ(reply.value["fromCache"], true);
  EXPECT_EQ(reply.value["stale"], true);
  EXPECT_EQ(online.requests(kMyMemoryPath).size(), 1u);
  EXPECT_EQ(online.requests(kGooglePath).size(), 1u);
}

// An unreachable first provider answers OFFLINE at once without trying the other. A quota reply
// instead moves on to the Google path, whose answer carries no match quality, and the row is
// stored under the provider that answered.
TEST_F(Translating, OfflineStopsTheChainAndQuotaMovesOnToTheOtherProvider) {
  t.state().services.my_memory = testing::unreachable_base();
  auto offline = translate({{"text", "hello"}});
  EXPECT_EQ(offline.code(), "OFFLINE") << offline;
  EXPECT_EQ(offline.message(), "No internet connection: could not reach the network");
  EXPECT_EQ(online.requests(kGooglePath).size(), 0u);

  // Restores the fake server's addresses after the unreachable one set above.
  online.point(t.state());
  online.reply(std::string(kMyMemoryPath), 200, R"({"quotaFinished":true})");
  online.reply(std::string(kGooglePath), 200, google_body("salom"));
  auto moved_on = translate({{"text", "hello"}});
  ASSERT_TRUE(moved_on.ok()) << moved_on;
  EXPECT_EQ(moved_on.value["provider"], "googleWeb");
  EXPECT_EQ(moved_on.value["matchQuality"], nullptr);
  EXPECT_EQ(t.text("SELECT provider FROM translation_cache"), "googleWeb");
}

// With no cached row to fall back on, the first provider's error (the 429, as QUOTA) is answered,
// not the later 503.
TEST_F(Translating, BothFailingWithoutARowAnswersTheFirstError) {
  online.reply(std::string(kMyMemoryPath), 429, "{}");
  online.reply(std::string(kGooglePath), 503, "{}");
  auto reply = translate({{"text", "hello"}});
  EXPECT_EQ(reply.code(), "QUOTA") << reply;
}

// googleWeb is chosen here, but the only row belongs to myMemory. After both providers fail, that
// row is served stale with its own provider, its null match quality and its fetched time.
TEST_F(Translating, TheOtherProvidersRowIsServedStaleWhenTheChosenHasNone) {
  set("translation_provider", "googleWeb");
  cache_row("hello", "myMemory", "salom", 1000);
  online.reply(std::string(kMyMemoryPath), 500, "{}");
  online.reply(std::string(kGooglePath), 500, "{}");
  auto reply = translate({{"text", "hello"}});
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(
      reply.value.dump(),
      R"({"sourceText":"hello","translatedText":"salom","sourceLang":"en","targetLang":"uz","provider":"myMemory","fromCache":true,"stale":true,"matchQuality":null,"fetchedAt":1000})");
}

// The cache is filled with 20000 rows fetched at times 1 to 20000. Adding one more drops the
// oldest (w1, fetched at 1), so the count stays at 20000.
TEST_F(Translating, KeepsTheNewestTwentyThousandRows) {
  t.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
      "INSERT INTO translation_cache SELECT 'w' || i, 'en', 'uz', 'myMemory', 't', NULL, i FROM n");
  online.reply(std::string(kMyMemoryPath), 200, mymemory_body("yangi"));
  ASSERT_TRUE(translate({{"text", "fresh"}}).ok());
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM translation_cache"), 20000);
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM translation_cache WHERE source_text = 'w1'"), 0);
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM translation_cache WHERE source_text = 'fresh'"), 1);
}

// The language list is fixed and answered in picker order, with no network or settings involved.
TEST(TranslationLanguagesTest, AnswersTheEightLanguagesInPickerOrder) {
  TestApp t;
  auto reply = t.call("translation_languages");
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(
      reply.value.dump(),
      R"([{"code":"uz","label":"Uzbek"},{"code":"ru","label":"Russian"},{"code":"tr","label":"Turkish"},{"code":"kk","label":"Kazakh"},{"code":"ar","label":"Arabic"},{"code":"es","label":"Spanish"},{"code":"fr","label":"French"},{"code":"de","label":"German"}])");
}

}  // namespace
}  // namespace tessavol::commands
