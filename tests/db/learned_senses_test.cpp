/*
 * Tests the learned_senses table. store_glosses trims each field, drops blank translations and
 * repeated ones, and stores nothing for a blank word. merge_learned_senses appends stored
 * translations after the entry's own senses, skips repeats and keeps at most 12 in total.
 * pending_senses lists rows with no contributed_at, and mark_contributed stamps rows, counting
 * only the rows it changes.
 */
#include "db/learned_senses.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_app.hpp"

namespace tessavol::db {
namespace {

using records::DictionaryEntry;
using records::UzbekSense;
using testing::TestApp;

std::vector<std::string> translations(const DictionaryEntry& entry) {
  std::vector<std::string> out;
  for (const auto& sense : entry.uzbek_senses) out.push_back(sense.translation);
  return out;
}

TEST(LearnedSensesTest, StoresEachGlossOnceInAnyLetterCase) {
  TestApp t;
  // The noun gloss is trimmed, the verb "yugurish" repeats it in another case, the blank
  // translation is dropped, and the last gloss has no part of speech.
  const std::vector<Gloss> glosses = {
      {" noun ", " Yugurish "}, {"verb", "yugurish"}, {"verb", "  "}, {"", "chopmoq"}};
  auto stored =
      t.with_db([&](sqlite::Connection& c) { return store_glosses(c, " run ", glosses, 7); });
  ASSERT_TRUE(stored.has_value());
  auto again = t.with_db([&](sqlite::Connection& c) {
    return store_glosses(c, "RUN", {{"", "CHOPMOQ"}}, 8);
  });
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(t.text("SELECT group_concat(word || ':' || part_of_speech || ':' || translation || ':' "
                   "|| created_at || ':' || ifnull(contributed_at, 'null'), '|') FROM "
                   "(SELECT * FROM learned_senses ORDER BY id)"),
            "run:noun:Yugurish:7:null|run::chopmoq:7:null");
  // A blank word stores nothing and still succeeds.
  auto blank = t.with_db([&](sqlite::Connection& c) { return store_glosses(c, "  ", glosses, 9); });
  ASSERT_TRUE(blank.has_value());
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM learned_senses"), 2);
}

TEST(LearnedSensesTest, MergesStoredSensesAfterTheEntrysOwnWithoutRepeatsUpToTwelve) {
  TestApp t;
  t.exec(
      "INSERT INTO learned_senses (word, part_of_speech, translation, created_at) VALUES "
      "('Run', 'verb', 'yugurmoq', 1), ('run', 'noun', 'Chopish', 2), ('run', '', 'qochmoq', 3), "
      "('walk', 'verb', 'yurmoq', 4)");
  DictionaryEntry entry{.word = " run "};
  entry.uzbek_senses.push_back(
      {.part_of_speech = "verb", .translation = "chopish", .cefr = "A1", .cefr_estimated = true});
  ASSERT_TRUE(t.with_db([&](sqlite::Connection& c) { return merge_learned_senses(c, entry); }));
  // "Chopish" repeats the entry's own "chopish" and is skipped, and the 'walk' row is not
  // included.
  EXPECT_EQ(translations(entry), (std::vector<std::string>{"chopish", "yugurmoq", "qochmoq"}));
  // The added sense has cefr "A1" with the estimated flag set, the same as the entry's own sense.
  EXPECT_EQ(entry.uzbek_senses[1], (UzbekSense{.part_of_speech = "verb",
                                               .translation = "yugurmoq",
                                               .cefr = "A1",
                                               .cefr_estimated = true}));

  DictionaryEntry crowded{.word = "run"};
  for (int i = 0; i < 10; ++i) crowded.uzbek_senses.push_back({.translation = std::to_string(i)});
  ASSERT_TRUE(t.with_db([&](sqlite::Connection& c) { return merge_learned_senses(c, crowded); }));
  // Ten own senses plus three stored ones are cut to 12.
  EXPECT_EQ(crowded.uzbek_senses.size(), 12u);
  EXPECT_EQ(crowded.uzbek_senses[10].cefr, std::nullopt);
}

TEST(LearnedSensesTest, ReadsPendingRowsOldestFirstAndMarksEachOnce) {
  TestApp t;
  t.exec(
      "INSERT INTO learned_senses (word, part_of_speech, translation, created_at, contributed_at) "
      "VALUES ('a', '', 'x', 1, NULL), ('b', 'noun', 'y', 1, 5), ('c', '', 'z', 1, NULL)");
  auto pending = t.with_db([](sqlite::Connection& c) { return pending_senses(c, 200); });
  ASSERT_TRUE(pending.has_value());
  // Row b is excluded because it already has contributed_at; the rows come with their ids.
  EXPECT_EQ(*pending, (std::vector<PendingSense>{{1, "a", "", "x"}, {3, "c", "", "z"}}));
  auto marked = t.with_db([](sqlite::Connection& c) {
    return mark_contributed(c, {1, 2, 3, 1}, 9);
  });
  // The ids passed are 1, 2, 3 and 1: only rows 1 and 3 change, so row 2 keeps 5 and the repeated
  // id is not counted twice.
  EXPECT_EQ(marked, 2);
  EXPECT_EQ(t.text("SELECT group_concat(contributed_at) FROM learned_senses"), "9,5,9");
}

}  // namespace
}  // namespace tessavol::db
