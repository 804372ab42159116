/*
 * Drives the word-count statistics commands through a TestApp: stats_record_words adds to a
 * per-day total in writing_stats and stats_daily reads totals back for a list of days. Record
 * cases run in sequence against one app, so each expected total and row count builds on the cases
 * before it. The tests also fix how malformed days, non-positive deltas, over-long day lists and
 * missing arguments are handled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_app.hpp"

namespace tessavol::testing {
namespace {

class StatsCommandTest : public ::testing::Test {
 protected:
  // Records a delta for a day and answers the day's total after the call; the call must succeed.
  Json record(const std::string& day, std::int64_t delta) {
    auto reply = app_.call("stats_record_words", {{"day", day}, {"delta", delta}});
    EXPECT_TRUE(reply.ok()) << reply;
    return reply.value;
  }
  std::int64_t stored_rows() { return app_.scalar("SELECT COUNT(*) FROM writing_stats"); }
  TestApp app_;
};

// One step of the sequence. answer is the total the command reports, and rows_after is the
// writing_stats row count once the step is done.
struct RecordCase {
  std::string name;
  std::string day;
  std::int64_t delta;
  std::int64_t answer;
  std::int64_t rows_after;
};

TEST_F(StatsCommandTest, OnlyPositiveDeltasOnWellShapedDaysAreRecorded) {
  // Rejected days answer 0 and add no row. "2025-13-45" is accepted, showing that only the
  // NNNN-NN-NN shape is checked, not the calendar.
  const std::vector<RecordCase> cases = {
      {"first addition creates the day", "2025-03-07", 5, 5, 1},
      {"second addition adds to it", "2025-03-07", 7, 12, 1},
      {"zero changes nothing", "2025-03-07", 0, 12, 1},
      {"negative changes nothing", "2025-03-07", -3, 12, 1},
      {"nine-character day", "2025-03-7", 4, 0, 1},
      {"unpadded month", "2025-3-07", 4, 0, 1},
      {"slashes", "2025/03/07", 4, 0, 1},
      {"digits elsewhere", "2025-03-0a", 4, 0, 1},
      {"only the shape is checked", "2025-13-45", 4, 4, 2},
      {"another day has its own count", "2025-03-08", 1, 1, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(record(c.day, c.delta), c.answer) << c.name;
    EXPECT_EQ(stored_rows(), c.rows_after) << c.name;
  }
}

TEST_F(StatsCommandTest, DailyAnswersEachListedDayInOrderUpTo400) {
  record("2025-03-07", 5);
  record("2025-03-07", 7);
  // Totals come back in request order. Duplicates are repeated and malformed days answer 0 instead
  // of being refused.
  auto daily = app_.call("stats_daily", {{"days", {"2025-03-07", "2025/03/07", "2025-03-06", "2025-03-07"}}});
  ASSERT_TRUE(daily.ok()) << daily;
  EXPECT_EQ(daily.value.dump(),
            R"([{"day":"2025-03-07","words":12},{"day":"2025/03/07","words":0},)"
            R"({"day":"2025-03-06","words":0},{"day":"2025-03-07","words":12}])");

  auto empty = app_.call("stats_daily", {{"days", Json::array()}});
  EXPECT_EQ(empty.value, Json::array());

  Json days = Json::array();
  // 401 days are sent, and only the 401st is 2025-03-07; the answer stops at 400, so the extra day
  // is dropped.
  for (int i = 0; i < 401; ++i) days.push_back(i == 400 ? "2025-03-07" : "2025-01-01");
  auto cut = app_.call("stats_daily", {{"days", days}});
  ASSERT_EQ(cut.value.size(), 400u);
  EXPECT_EQ(cut.value[399]["day"], "2025-01-01");
}

TEST_F(StatsCommandTest, ArgumentsAreRequired) {
  auto no_delta = app_.call("stats_record_words", {{"day", "2025-03-07"}});
  // Missing or null arguments are refused while the arguments are read, with these exact texts,
  // before any handler runs.
  EXPECT_EQ(no_delta.refusal,
            "invalid args `delta` for command `stats_record_words`: command stats_record_words missing required key delta");
  auto no_days = app_.call("stats_daily", {{"days", nullptr}});
  EXPECT_EQ(no_days.refusal, "invalid args `days` for command `stats_daily`: invalid type: null, expected a sequence");
}

}  // namespace
}  // namespace tessavol::testing
