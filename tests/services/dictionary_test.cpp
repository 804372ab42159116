/*
 * Checks lookup_offline, which answers a word from an offline dictionary passed by pointer. A null
 * dictionary, a word with no row, or rows whose translation is empty or only a space give nullopt
 * and record nothing. A found word is answered with the Offline provider, never from cache and
 * never stale, with its base form and verb forms filled in. It is written to lookup_history but
 * not to dictionary_cache, and a history write that fails does not cancel the answer.
 */
#include "services/dictionary.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/offline_dictionary.hpp"
#include "support/test_app.hpp"
#include "text.hpp"

namespace tessavol::services {
namespace {

using records::DictionaryProvider;
using records::VerbForms;
using testing::FixtureDictionary;
using testing::LogCapture;
using testing::TestApp;

TEST(LookupOfflineTest, AnswersNothingWithoutADictionaryOrWithoutAnUzbekSense) {
  TestApp app;
  EXPECT_EQ(lookup_offline(app.state(), "go", nullptr, History::Record), std::nullopt);
  // Rows read as word, part of speech, phonetic, translation and countability. "tsk" has an empty
  // translation and "hmm" a single space, so neither yields an Uzbek sense.
  FixtureDictionary dictionary(
      {{"tsk", "interjection", "", "/tsk/", ""}, {"hmm", "noun", "", " ", ""}});
  EXPECT_EQ(lookup_offline(app.state(), "tsk", &dictionary.get(), History::Record), std::nullopt);
  EXPECT_EQ(lookup_offline(app.state(), "hmm", &dictionary.get(), History::Record), std::nullopt);
  EXPECT_EQ(lookup_offline(app.state(), "absent", &dictionary.get(), History::Record),
            std::nullopt);
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM lookup_history"), 0);
}

TEST(LookupOfflineTest, BuildsTheEntryFromTheFileAndRecordsTheLookup) {
  TestApp app;
  FixtureDictionary dictionary(
      {{"go", "verb", "/ɡəʊ/", "bormoq, ketmoq", ""}, {"go", "noun", "", "navbat", "countable"}});
  LogCapture log;
  const std::int64_t before = now_ms();
  // "went" has no row of its own, so it is answered through its base form "go", and both "go" rows
  // become senses.
  const auto answer = lookup_offline(app.state(), "went", &dictionary.get(), History::Record);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->provider, DictionaryProvider::Offline);
  EXPECT_FALSE(answer->from_cache);
  EXPECT_FALSE(answer->stale);
  // Clock readings taken before and after the call bracket fetched_at, so it must be taken during
  // this lookup.
  EXPECT_GE(answer->fetched_at, before);
  EXPECT_LE(answer->fetched_at, now_ms());
  const auto& entry = answer->entry;
  EXPECT_EQ(entry.word, "went");
  EXPECT_EQ(entry.base_form, "go");
  EXPECT_EQ(entry.verb_forms, (VerbForms{"go", "went", "gone"}));
  EXPECT_TRUE(entry.meanings.empty());
  ASSERT_EQ(entry.uzbek_senses.size(), 2u);
  EXPECT_EQ(entry.uzbek_senses[0].translation, "bormoq, ketmoq");
  EXPECT_EQ(entry.uzbek_senses[1].countable, "countable");
  EXPECT_EQ(entry.phonetic, std::nullopt);  // went has no row of its own to sound like
  EXPECT_TRUE(entry.phonetics.empty());
  EXPECT_EQ(entry.attribution, "Tessavol offline dictionary");
  EXPECT_EQ(app.text("SELECT word FROM lookup_history"), "went");
  // The offline answer is recorded as history but is not cached.
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM dictionary_cache"), 0);
  EXPECT_THAT(log.of("tessavol_lib::services::dictionary"),
              ::testing::ElementsAre("INFO|answering went from the bundled offline dictionary"));
  EXPECT_EQ(records::to_json(*answer)["provider"], "offline");
}

TEST(LookupOfflineTest, AHistoryThatCannotBeWrittenDoesNotStopTheAnswer) {
  TestApp app;
  // Dropping the table makes the history write inside lookup_offline fail.
  app.exec("DROP TABLE lookup_history");
  FixtureDictionary dictionary({{"book", "noun", "", "kitob", ""}});
  const auto answer = lookup_offline(app.state(), "book", &dictionary.get(), History::Record);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->entry.uzbek_senses.size(), 1u);
}

}  // namespace
}  // namespace tessavol::services
