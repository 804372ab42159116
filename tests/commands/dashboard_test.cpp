/*
 * Tests the stats_dashboard command, which takes a list of day strings and answers totals, status
 * counts, a count of words due for review and three recent lists. Words are written straight into
 * the database through add_word, so their status, due time, evidence and creation time can be set
 * exactly. Notes and daily word counts go through the app's own commands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_app.hpp"
#include "text.hpp"

namespace tessavol::testing {
namespace {

// One day in milliseconds, the same unit that now_ms and the due and review times use.
constexpr std::int64_t kDay = 86'400'000;

// Seven consecutive days; the dashboard takes the last one as today.
const Json kWeek = {"2025-03-01", "2025-03-02", "2025-03-03", "2025-03-04",
                    "2025-03-05", "2025-03-06", "2025-03-07"};

// The defaults describe a new word that is not a favourite, has no due time and has no evidence.
struct Word {
  std::string word;
  std::string status = "new";
  bool favorite = false;
  std::optional<std::int64_t> due_at{};
  // One value written into all three evidence columns.
  std::int64_t evidence = 0;
  std::int64_t created_at = 1;
};

class DashboardTest : public ::testing::Test {
 protected:
  void sql(const std::string& statements) { app_.exec(statements); }
  // ?1 fills id, word and normalized word, so each word's text is also its id, and review rows
  // below can name words by their text.
  void add_word(const Word& w) {
    app_.with_db([&](sqlite::Connection& db) {
      ASSERT_TRUE(db.execute("INSERT INTO vocabulary (id, word, normalized_word, status, is_favorite, due_at, "
                             "recognition_evidence, recall_evidence, production_evidence, created_at, updated_at) "
                             "VALUES (?1, ?1, ?1, ?2, ?3, ?4, ?5, ?5, ?5, ?6, ?6)",
                             w.word, w.status, w.favorite, w.due_at, w.evidence, w.created_at)
                      .has_value());
    });
  }
  // Returns reply.value even when the call failed, after recording that failure.
  Json dashboard(Json days) {
    auto reply = app_.call("stats_dashboard", {{"days", std::move(days)}});
    EXPECT_TRUE(reply.ok()) << reply;
    return reply.value;
  }
  // With an empty key, each item is taken as a string itself instead of reading a field.
  static std::vector<std::string> texts(const Json& list, const std::string& key) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(key.empty() ? item : item[key]);
    return out;
  }
  TestApp app_;
};

// The exact dump pins both the values and the field order. A week of days and an empty list of
// days must give the same zero answer.
TEST_F(DashboardTest, EmptyDatabaseAnswersZerosAndEmptyListsInTableOrder) {
  const std::string expected =
      R"({"totalNotes":0,"totalWords":0,"totalCharacters":0,"vocabularyTotal":0,"vocabularyNew":0,)"
      R"("vocabularyLearning":0,"vocabularyDifficult":0,"vocabularyLearned":0,"vocabularyFavorites":0,)"
      R"("dueForReview":0,"wordsWrittenToday":0,"activeDaysThisWeek":0,"recentNotes":[],"recentVocabulary":[],)"
      R"("recentLookups":[]})";
  EXPECT_EQ(dashboard(kWeek).dump(), expected);
  EXPECT_EQ(dashboard(Json::array()).dump(), expected);
}

// 40 words on 2025-03-02 and 12 on 2025-03-07 make 2 active days. The 99 words on 2025-02-28 fall
// outside the listed days and count nowhere.
TEST_F(DashboardTest, WeekOfDaysGivesTodayFromTheLastDayAndCountsActiveDays) {
  app_.call("stats_record_words", {{"day", "2025-03-02"}, {"delta", 40}});
  app_.call("stats_record_words", {{"day", "2025-03-07"}, {"delta", 12}});
  app_.call("stats_record_words", {{"day", "2025-02-28"}, {"delta", 99}});
  const Json board = dashboard(kWeek);
  EXPECT_EQ(board["wordsWrittenToday"], 12);
  EXPECT_EQ(board["activeDaysThisWeek"], 2);

  Json yesterday_last = kWeek;
  // Removing the last day makes 2025-03-06 today, and no words were recorded on that day.
  yesterday_last.erase(6);
  EXPECT_EQ(dashboard(yesterday_last)["wordsWrittenToday"], 0);
}

TEST_F(DashboardTest, TotalsStatusCountsAndRecentLists) {
  for (int i = 0; i < 8; ++i)
    app_.call("notes_create", {{"input", {{"title", "n" + std::to_string(i)}, {"contentText", "one two \u00E9"}}}});
  const std::int64_t now = now_ms();
  add_word({.word = "new-word", .created_at = 1});
  add_word({.word = "learning-due", .status = "learning", .due_at = now - kDay, .evidence = 80, .created_at = 2});
  add_word({.word = "difficult", .status = "difficult", .favorite = true, .evidence = 80, .created_at = 3});
  add_word({.word = "learned-settled", .status = "learned", .favorite = true, .due_at = now + kDay, .evidence = 45, .created_at = 4});
  add_word({.word = "learned-weak", .status = "learned", .due_at = now + kDay, .evidence = 44, .created_at = 5});
  add_word({.word = "learned-wrong", .status = "learned", .due_at = now + kDay, .evidence = 90, .created_at = 6});
  add_word({.word = "learned-wrong-long-ago", .status = "learned", .evidence = 90, .created_at = 7});
  for (int i = 0; i < 3; ++i) add_word({.word = "learning-" + std::to_string(i), .status = "learning", .evidence = 60, .created_at = 10 + i});
  app_.with_db([&](sqlite::Connection& db) {
    // learned-wrong has an incorrect answer from 10 days ago and one from 40 days ago;
    // learned-wrong-long-ago has one from 31 days ago. Only the 10-day-old answer makes a word
    // due.
    for (auto [word, when] : {std::pair{"learned-wrong", now - 10 * kDay}, std::pair{"learned-wrong-long-ago", now - 31 * kDay},
                              std::pair{"learned-wrong", now - 40 * kDay}})
      ASSERT_TRUE(db.execute("INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days, evaluation) "
                             "VALUES (?1, ?2, 'again', 0, 'incorrect')",
                             word, when)
                      .has_value());
  });
  sql("INSERT INTO lookup_history (word, looked_up_at) VALUES ('cat', 10), ('Dog', 20), ('CAT', 30), ('owl', 30), ('dog', 5)");

  const Json board = dashboard(kWeek);
  EXPECT_EQ(board["totalNotes"], 8);
  EXPECT_EQ(board["totalWords"], 24);
  EXPECT_EQ(board["totalCharacters"], 72);
  EXPECT_EQ(board["vocabularyTotal"], 10);
  EXPECT_EQ(board["vocabularyNew"], 1);
  EXPECT_EQ(board["vocabularyLearning"], 4);
  EXPECT_EQ(board["vocabularyDifficult"], 1);
  EXPECT_EQ(board["vocabularyLearned"], 4);
  EXPECT_EQ(board["vocabularyFavorites"], 2);
  // new, due, difficult, weak evidence, a recent incorrect answer.
  EXPECT_EQ(board["dueForReview"], 5);
  // Only 6 of the 8 notes are listed, each with 8 fields.
  ASSERT_EQ(board["recentNotes"].size(), 6u);
  EXPECT_EQ(board["recentNotes"][0].size(), 8u);
  EXPECT_EQ(board["recentNotes"][0]["excerpt"], "one two \u00E9");
  // Newest created first, limited to 8 of 10, so the two oldest words, new-word and learning-due,
  // drop out.
  EXPECT_EQ(texts(board["recentVocabulary"], "word"),
            (std::vector<std::string>{"learning-2", "learning-1", "learning-0", "learned-wrong-long-ago", "learned-wrong",
                                      "learned-weak", "learned-settled", "difficult"}));
  EXPECT_EQ(board["recentVocabulary"][0]["status"], "learning");
  // One word per group ignoring case; which spelling of a group is answered is the engine's choice.
  std::vector<std::string> lookups;
  for (const auto& word : texts(board["recentLookups"], "")) lookups.push_back(lowercase(word));
  // 'cat' and 'owl' were last looked up at 30 and 'dog' at 20. Spellings that differ only in case
  // count as one word, and owl is expected ahead of cat.
  EXPECT_EQ(lookups, (std::vector<std::string>{"owl", "cat", "dog"}));
}

}  // namespace
}  // namespace tessavol::testing
