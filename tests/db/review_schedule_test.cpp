/*
 * Pins down schedule_review, which turns one graded answer on a VocabularyItem into a
 * ScheduleUpdate. The update holds evidences, lapses, ease, repetitions, interval, due time,
 * evidence delta and status. Table-driven cases build items from a State through word(), then call
 * schedule_review with an exercise type, evaluation, answer time, counted evidences and spacing
 * mode. They compare either the whole update or chosen fields. Due times depend on the local time
 * zone, which each test sets through testing::LocalTimeZone before calling. Chained tests copy the
 * returned ease, interval, repetitions and sometimes evidences back into the item, so each call
 * sees the previous answer's result.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "db/review.hpp"
#include "support/time_zone.hpp"

namespace tessavol::db {
namespace {

using records::CountedEvidence;
using records::VocabularyStatus;
using ET = ExerciseType;
using EV = Evaluation;

// Local days here are Tashkent's (five hours east of UTC, no daylight saving).
constexpr std::int64_t kToday = 1'699'988'400'000;  // 2023-11-15 00:00 in Tashkent
// The answer falls a few hours into the local day, so every expected due time is today's midnight
// plus whole days.
constexpr std::int64_t kNow = kToday + 11'600'000;  // 03:13:20 that day

// Fixture that switches the local time zone for each test that uses it.
class ReviewScheduleTest : public ::testing::Test {
  // As a member, the zone is in force for the whole test body.
  testing::LocalTimeZone tashkent_{"UZT-5"};
};

// Field order matters because the tables brace-initialise it positionally: ease, interval,
// repetitions, lapses, recognition, recall, production. Omitted trailing fields keep these
// defaults.
struct State {
  double ease = 2.5;
  std::int64_t interval = 0;
  std::int64_t repetitions = 0;
  std::int64_t lapses = 0;
  std::int64_t recognition = 0;
  std::int64_t recall = 0;
  std::int64_t production = 0;
};

// Builds a review item from a State. The id and word are fixed, so only the review fields and the
// status vary between cases.
VocabularyItem word(const State& s, VocabularyStatus status = VocabularyStatus::New) {
  VocabularyItem item;
  item.id = "w";
  item.word = "run";
  item.status = status;
  item.review_ease = s.ease;
  item.review_interval_days = s.interval;
  item.review_repetitions = s.repetitions;
  item.review_lapses = s.lapses;
  item.recognition_evidence = s.recognition;
  item.recall_evidence = s.recall;
  item.production_evidence = s.production;
  return item;
}

// One table row: the state before the answer, whether the answer was guided, the card type, the
// grade, and the full update expected.
struct Case {
  std::string name;
  State before;
  bool guided;
  ET type;
  EV evaluation;
  ScheduleUpdate expected;
};

// Builds the expected update in ScheduleUpdate's field order. The due time is derived as today's
// local midnight plus the interval, so interval 3 gives kToday + 3 * kDayMs.
ScheduleUpdate expect(std::int64_t recognition, std::int64_t recall, std::int64_t production,
                      std::int64_t lapses, double ease, std::int64_t repetitions,
                      std::int64_t interval, std::int64_t delta, VocabularyStatus status) {
  return {recognition, recall,      production, lapses,
          ease,        repetitions, interval,   kToday + interval * kDayMs,
          delta,       status};
}

TEST_F(ReviewScheduleTest, EachAnswerMovesEvidenceEaseIntervalAndStatusAsTabled) {
  using S = VocabularyStatus;
  // Correct adds 0.1 to ease before multiplying the interval (round(3 x 2.8) = 8) and adds 12
  // evidence. Acceptable keeps ease, doubles the interval and adds 8. MinorIssue takes 0.05 off
  // ease, sets the interval to 1, keeps repetitions and adds 3. Incorrect takes 0.2 off ease,
  // resets repetitions, counts a lapse, sets the interval to 1 and subtracts 12. Ease stays within
  // 1.3..3.0 and intervals at most 365.
  const std::vector<Case> cases = {
      {"new word correct",
       {},
       false,
       ET::ActiveRecall,
       EV::Correct,
       expect(12, 12, 0, 0, 2.6, 1, 1, 12, S::Learning)},
      {"second correct gives 3 days",
       {2.6, 1, 1},
       false,
       ET::ActiveRecall,
       EV::Correct,
       expect(12, 12, 0, 0, 2.7, 2, 3, 12, S::Learning)},
      {"third correct: round(3 x 2.8000000000000003) = 8",
       {2.7, 3, 2},
       false,
       ET::ActiveRecall,
       EV::Correct,
       expect(12, 12, 0, 0, 2.8000000000000003, 3, 8, 12, S::Learning)},
      {"repetitions 2, interval 0 counts as 1",
       {2.5, 0, 2},
       false,
       ET::ActiveRecall,
       EV::Correct,
       expect(12, 12, 0, 0, 2.6, 3, 3, 12, S::Learning)},
      {"correct on a strong word: learned",
       {2.9, 20, 2, 0, 70, 70, 70},
       false,
       ET::Recognition,
       EV::Correct,
       expect(82, 70, 70, 0, 3.0, 3, 60, 12, S::Learned)},
      {"strong but interval 18: learning",
       {2.9, 6, 2, 0, 70, 70, 70},
       false,
       ET::Recognition,
       EV::Correct,
       expect(82, 70, 70, 0, 3.0, 3, 18, 12, S::Learning)},
      {"strong word, minor issue: difficult",
       {2.9, 20, 2, 0, 70, 70, 70},
       false,
       ET::Recognition,
       EV::MinorIssue,
       expect(73, 70, 70, 0, 2.85, 2, 1, 3, S::Difficult)},
      {"interval capped at 365",
       {3.0, 200, 5},
       false,
       ET::SentenceProduction,
       EV::Correct,
       expect(12, 12, 12, 0, 3.0, 6, 365, 12, S::Learning)},
      {"acceptable doubles",
       {2.5, 10, 4, 1},
       false,
       ET::FillBlank,
       EV::Acceptable,
       expect(8, 8, 0, 1, 2.5, 5, 20, 8, S::Learning)},
      {"acceptable from interval 0 gives 2",
       {},
       false,
       ET::Translation,
       EV::Acceptable,
       expect(8, 8, 0, 0, 2.5, 1, 2, 8, S::Learning)},
      {"acceptable from 200 caps at 365",
       {2.5, 200, 3},
       false,
       ET::ContextualUsage,
       EV::Acceptable,
       expect(8, 8, 8, 0, 2.5, 4, 365, 8, S::Learning)},
      {"acceptable learns a strong word",
       {2.5, 11, 3, 0, 80, 80, 70},
       false,
       ET::ConversationUsage,
       EV::Acceptable,
       expect(80, 80, 78, 0, 2.5, 4, 22, 8, S::Learned)},
      {"minor issue keeps repetitions",
       {2.5, 30, 4, 2},
       false,
       ET::ActiveRecall,
       EV::MinorIssue,
       expect(3, 3, 0, 2, 2.45, 4, 1, 3, S::Difficult)},
      {"ease 1.32 again floors at 1.3",
       {1.32, 3, 1},
       false,
       ET::ActiveRecall,
       EV::MinorIssue,
       expect(3, 3, 0, 0, 1.3, 1, 1, 3, S::Difficult)},
      {"incorrect resets repetitions, counts a lapse",
       {2.5, 30, 4, 2, 50, 50, 50},
       false,
       ET::ActiveRecall,
       EV::Incorrect,
       expect(50, 38, 50, 3, 2.3, 0, 1, -12, S::Difficult)},
      {"ease 1.35 incorrect floors at 1.3",
       {1.35, 3, 1},
       false,
       ET::ActiveRecall,
       EV::Incorrect,
       expect(0, 0, 0, 1, 1.3, 0, 1, -12, S::Difficult)},
      {"evidence 95 correct stops at 100",
       {2.5, 0, 0, 0, 95},
       false,
       ET::Recognition,
       EV::Correct,
       expect(100, 0, 0, 0, 2.6, 1, 1, 12, S::Learning)},
      {"evidence 5 incorrect stops at 0, delta stays -12",
       {2.5, 0, 0, 0, 0, 5},
       false,
       ET::ActiveRecall,
       EV::Incorrect,
       expect(0, 0, 0, 1, 2.3, 0, 1, -12, S::Difficult)},
      {"guided correct moves by 3",
       {},
       true,
       ET::ActiveRecall,
       EV::Correct,
       expect(3, 3, 0, 0, 2.6, 1, 1, 3, S::Learning)},
      {"guided acceptable moves by 3",
       {},
       true,
       ET::SentenceProduction,
       EV::Acceptable,
       expect(3, 3, 3, 0, 2.5, 1, 2, 3, S::Learning)},
      {"guided incorrect still -12",
       {2.5, 0, 0, 0, 0, 40},
       true,
       ET::ActiveRecall,
       EV::Incorrect,
       expect(0, 28, 0, 1, 2.3, 0, 1, -12, S::Difficult)},
      {"ease above the cap comes down to 3.0",
       {3.4, 10, 3},
       false,
       ET::ActiveRecall,
       EV::Correct,
       expect(12, 12, 0, 0, 3.0, 4, 30, 12, S::Learning)},
      {"stray evidences clamp into 0..100",
       {2.5, 0, 0, 0, 150, -40, 0},
       false,
       ET::Recognition,
       EV::Correct,
       expect(100, -40, 0, 0, 2.6, 1, 1, 12, S::Learning)},
      {"a right recall lifts a recognition stuck at 36 to it",
       {2.5, 365, 7, 0, 36, 84, 0},
       false,
       ET::FillBlank,
       EV::Correct,
       expect(96, 96, 0, 0, 2.6, 8, 365, 12, S::Learning)},
      {"a right sentence lifts recognition and recall to it",
       {3.0, 365, 9, 0, 20, 30, 40},
       false,
       ET::SentenceProduction,
       EV::Correct,
       expect(52, 52, 52, 0, 3.0, 10, 365, 12, S::Learning)},
      {"a right answer lowers no easier evidence",
       {2.5, 1, 1, 0, 90, 50, 10},
       false,
       ET::ConversationUsage,
       EV::Acceptable,
       expect(90, 50, 18, 0, 2.5, 2, 2, 8, S::Learning)},
      {"a wrong recall leaves recognition where it was",
       {2.5, 3, 1, 0, 20, 40, 0},
       false,
       ET::Translation,
       EV::Incorrect,
       expect(20, 28, 0, 1, 2.3, 0, 1, -12, S::Difficult)},
      {"a huge interval saturates, then clamps",
       {3.0, INT64_MAX, 2},
       false,
       ET::ActiveRecall,
       EV::Correct,
       expect(12, 12, 0, 0, 3.0, 3, 365, 12, S::Learning)},
      {"a huge interval doubles without overflow",
       {2.5, INT64_MAX, 2},
       false,
       ET::ActiveRecall,
       EV::Acceptable,
       expect(8, 8, 0, 0, 2.5, 3, 365, 8, S::Learning)},
  };
  // Every case counts all three evidences and uses FromTheDueDay spacing. The Learned rows show
  // the status rule: each evidence at 70 or more with an interval of 60 or 22 days gives Learned,
  // while 18 days does not.
  for (const auto& c : cases) {
    const auto got = schedule_review(word(c.before), c.guided, c.type, c.evaluation, kNow,
                                     CountedEvidence::All, Spacing::FromTheDueDay);
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// A session serves a weak or recently failed word every day. A right answer given on a local day
// before the word falls due counts towards its evidences and status but keeps ease, interval,
// repetitions and due time; on the due day (whatever the hour), after it, without a due time,
// for a wrong answer and for the three-button grade, the answer moves the word as ever.
TEST_F(ReviewScheduleTest, ARightAnswerBeforeTheDueDayKeepsTheSpacing) {
  using S = VocabularyStatus;
  constexpr std::int64_t kMidnight = 1'772'996'400'000;  // 2026-03-09 00:00 in Tashkent
  // A time on a local day after kMidnight, in whole days plus hours and minutes; at(1, 20) is
  // 20:00 on the following day.
  const auto at = [](int day, int hour, int minute = 0) {
    return kMidnight + day * kDayMs + (hour * 60 + minute) * 60'000;
  };
  // practised grows to 8 days on a right answer (round(3 x 2.8)). strong already has every
  // evidence at 70 and an interval of 23 days.
  const State practised{2.7, 3, 2, 0, 40, 30, 0};
  const State strong{2.9, 23, 4, 0, 70, 70, 70};
  struct Case {
    std::string name;
    State before;
    std::optional<std::int64_t> due;
    EV evaluation;
    Spacing spacing;
    std::int64_t now;
    double ease;
    std::int64_t interval;
    std::int64_t repetitions;
    std::int64_t due_after;
    S status;
  };
  // Due at the start of the day 8 days (the grown interval) or 1 day after the answer's day.
  const auto grown = [&](int day) { return at(day + 8, 0); };
  const auto next_day = [&](int day) { return at(day + 1, 0); };
  // 23:59 on day 0 is still the day before a word due at 00:00 or 00:30 of day 1, so that answer
  // is early. Any time on day 1 is the due day, even before the due hour.
  const std::vector<Case> cases = {
      {"correct a day before the due day", practised, at(1, 20), EV::Correct,
       Spacing::FromTheDueDay, at(0, 9), 2.7, 3, 2, at(1, 20), S::Learning},
      {"acceptable a day before the due day", practised, at(1, 20), EV::Acceptable,
       Spacing::FromTheDueDay, at(0, 9), 2.7, 3, 2, at(1, 20), S::Learning},
      {"correct at 23:59 before a word due at 00:30", practised, at(1, 0, 30), EV::Correct,
       Spacing::FromTheDueDay, at(0, 23, 59), 2.7, 3, 2, at(1, 0, 30), S::Learning},
      {"correct two weeks early", practised, at(14, 9), EV::Correct, Spacing::FromTheDueDay,
       at(0, 9), 2.7, 3, 2, at(14, 9), S::Learning},
      {"correct in the morning of a word due at 20:00", practised, at(1, 20), EV::Correct,
       Spacing::FromTheDueDay, at(1, 9), 2.8000000000000003, 8, 3, grown(1), S::Learning},
      {"correct at 23:59 before a word due at 00:00", practised, at(1, 0), EV::Correct,
       Spacing::FromTheDueDay, at(0, 23, 59), 2.7, 3, 2, at(1, 0), S::Learning},
      {"correct at 09:00 of a word due at 00:00", practised, at(1, 0), EV::Correct,
       Spacing::FromTheDueDay, at(1, 9), 2.8000000000000003, 8, 3, grown(1), S::Learning},
      {"correct at 00:01 of a word due at 23:59", practised, at(1, 23, 59), EV::Correct,
       Spacing::FromTheDueDay, at(1, 0, 1), 2.8000000000000003, 8, 3, grown(1), S::Learning},
      {"correct days after the due time", practised, at(1, 20), EV::Correct, Spacing::FromTheDueDay,
       at(5, 9), 2.8000000000000003, 8, 3, grown(5), S::Learning},
      {"correct without a due time", practised, std::nullopt, EV::Correct, Spacing::FromTheDueDay,
       at(0, 9), 2.8000000000000003, 8, 3, grown(0), S::Learning},
      {"minor issue a day before the due day", practised, at(1, 20), EV::MinorIssue,
       Spacing::FromTheDueDay, at(0, 9), 2.6500000000000004, 1, 2, next_day(0), S::Difficult},
      {"incorrect a day before the due day", practised, at(1, 20), EV::Incorrect,
       Spacing::FromTheDueDay, at(0, 9), 2.5, 1, 0, next_day(0), S::Difficult},
      {"the three-button grade a day before the due day", practised, at(1, 20), EV::Correct,
       Spacing::EveryAnswer, at(0, 9), 2.8000000000000003, 8, 3, grown(0), S::Learning},
      // The status rule reads the interval kept: 23 days and strong is learned, 3 days is not.
      {"a strong word with 23 days, a day early", strong, at(1, 20), EV::Correct,
       Spacing::FromTheDueDay, at(0, 9), 2.9, 23, 4, at(1, 20), S::Learned},
      {"a strong word with 3 days, a day early", {2.9, 3, 4, 0, 70, 70, 70}, at(1, 20),
       EV::Correct, Spacing::FromTheDueDay, at(0, 9), 2.9, 3, 4, at(1, 20), S::Learning},
  };
  for (const auto& c : cases) {
    VocabularyItem item = word(c.before);
    // The due time is set on the item so that the answer's local day can be compared with the due
    // day.
    item.due_at = c.due;
    const auto got = schedule_review(item, false, ET::ActiveRecall, c.evaluation, c.now,
                                     CountedEvidence::All, c.spacing);
    EXPECT_EQ(got.review_ease, c.ease) << c.name;
    EXPECT_EQ(got.interval_days, c.interval) << c.name;
    EXPECT_EQ(got.review_repetitions, c.repetitions) << c.name;
    EXPECT_EQ(got.due_at, c.due_after) << c.name;
    EXPECT_EQ(got.status, c.status) << c.name;
    // In these cases only an incorrect answer adds a lapse, early or not.
    EXPECT_EQ(got.review_lapses, c.evaluation == EV::Incorrect ? 1 : 0) << c.name;
  }

  // Early or not, a right answer moves the evidences the same way.
  VocabularyItem item = word(practised);
  item.due_at = at(1, 20);
  const auto early = schedule_review(item, false, ET::ActiveRecall, EV::Correct, at(0, 9),
                                     CountedEvidence::All, Spacing::FromTheDueDay);
  const auto on_time = schedule_review(item, false, ET::ActiveRecall, EV::Correct, at(1, 9),
                                       CountedEvidence::All, Spacing::FromTheDueDay);
  // In both cases recall moves from 30 to 42 and recognition is lifted from 40 to 42, while
  // production stays 0.
  EXPECT_EQ((std::array{early.recognition_evidence, early.recall_evidence,
                        early.production_evidence, early.evidence_delta}),
            (std::array<std::int64_t, 4>{42, 42, 0, 12}));
  EXPECT_EQ((std::array{on_time.recognition_evidence, on_time.recall_evidence,
                        on_time.production_evidence, on_time.evidence_delta}),
            (std::array<std::int64_t, 4>{42, 42, 0, 12}));
}

// Every screen names only the day a word falls due, so the word falls due as that day begins,
// whatever the hour of the answer, for right and wrong answers and for the three-button grade.
// The days are calendar days: a daylight-saving change moves no word to another day.
TEST(ReviewDueTimeTest, ANewDueTimeIsTheMidnightThatBeginsItsDay) {
  struct Case {
    std::string name;
    std::string zone;
    std::int64_t answered;
    State before;
    EV evaluation;
    Spacing spacing;
    std::int64_t due;
  };
  constexpr std::int64_t k9March = 1'772'996'400'000;  // 2026-03-09 00:00 in Tashkent
  constexpr std::int64_t kMinute = 60'000;
  // A right answer gives round(3 x 2.8) = 8 days, and Acceptable gives 3 x 2 = 6.
  const State practised{2.7, 3, 2};      // a right answer gives 8 days
  // One repetition and a right answer give 3 days.
  const State second{2.5, 0, 1};         // 3 days
  // 200 x 3.0 = 600 days, capped at 365.
  const State long_spaced{3.0, 200, 5};  // a year
  const std::string tashkent = "UZT-5";
  const std::string berlin = "CET-1CEST,M3.5.0,M10.5.0/3";
  // In Tashkent every due time is k9March plus whole days, whether the answer came at 00:01 or at
  // 23:59.
  const std::vector<Case> cases = {
      {"00:01", tashkent, k9March + kMinute, practised, EV::Correct, Spacing::FromTheDueDay,
       k9March + 8 * kDayMs},
      {"09:00", tashkent, k9March + 540 * kMinute, practised, EV::Correct, Spacing::FromTheDueDay,
       k9March + 8 * kDayMs},
      {"23:59", tashkent, k9March + 1439 * kMinute, practised, EV::Correct, Spacing::FromTheDueDay,
       k9March + 8 * kDayMs},
      {"acceptable at 21:00", tashkent, k9March + 1260 * kMinute, practised, EV::Acceptable,
       Spacing::FromTheDueDay, k9March + 6 * kDayMs},
      {"incorrect at 21:00: the next day", tashkent, k9March + 1260 * kMinute, practised,
       EV::Incorrect, Spacing::FromTheDueDay, k9March + kDayMs},
      {"minor issue at 23:59: the next day", tashkent, k9March + 1439 * kMinute, practised,
       EV::MinorIssue, Spacing::FromTheDueDay, k9March + kDayMs},
      {"the three-button grade at 21:00", tashkent, k9March + 1260 * kMinute, practised,
       EV::Correct, Spacing::EveryAnswer, k9March + 8 * kDayMs},
      // 2026-12-31 21:00; 2027-12-31 00:00.
      {"a year on, across the new year", tashkent, 1'798'732'800'000, long_spaced, EV::Correct,
       Spacing::FromTheDueDay, 1'830'193'200'000},
      // 2026-03-28 09:00 CET; 2026-03-31 00:00 CEST, one hour short of three 24-hour days.
      {"across the spring change", berlin, 1'774'684'800'000, second, EV::Correct,
       Spacing::FromTheDueDay, 1'774'908'000'000},
      // 2026-10-24 00:30 CEST; 2026-10-27 00:00 CET, one hour past three 24-hour days.
      {"across the autumn change", berlin, 1'792'794'600'000, second, EV::Correct,
       Spacing::FromTheDueDay, 1'793'055'600'000},
  };
  for (const auto& c : cases) {
    // The zone is set for this loop iteration only, so each case's due time is computed in its own
    // zone.
    const testing::LocalTimeZone zone(c.zone);
    const auto got = schedule_review(word(c.before), false, ET::ActiveRecall, c.evaluation,
                                     c.answered, CountedEvidence::All, c.spacing);
    EXPECT_EQ(got.due_at, c.due) << c.name;
  }
}

TEST_F(ReviewScheduleTest, TheStatusBeforeTheAnswerPlaysNoPart) {
  // With 20 days, a right answer gives 60 days and Acceptable gives 40, both enough for Learned
  // with these evidences.
  const State strong{2.9, 20, 2, 0, 70, 70, 70};
  const std::vector<std::pair<EV, VocabularyStatus>> outcomes = {
      {EV::Correct, VocabularyStatus::Learned},
      {EV::Acceptable, VocabularyStatus::Learned},
      {EV::MinorIssue, VocabularyStatus::Difficult},
      {EV::Incorrect, VocabularyStatus::Difficult},
  };
  for (const auto before : {VocabularyStatus::New, VocabularyStatus::Learning,
                            VocabularyStatus::Difficult, VocabularyStatus::Learned}) {
    for (const auto& [evaluation, status] : outcomes) {
      const auto got = schedule_review(word(strong, before), false, ET::Recognition, evaluation,
                                       kNow, CountedEvidence::All, Spacing::FromTheDueDay);
      const auto reference = schedule_review(word(strong), false, ET::Recognition, evaluation, kNow,
                                             CountedEvidence::All, Spacing::FromTheDueDay);
      // The whole update, not just the status, must equal the one computed from a New item.
      EXPECT_EQ(got, reference) << records::status_text(before);
      EXPECT_EQ(got.status, status) << records::status_text(before);
    }
  }
}

TEST_F(ReviewScheduleTest, ARunOfCorrectAnswersGrowsTheIntervalToAYear) {
  VocabularyItem item = word({});
  std::vector<std::int64_t> intervals;
  std::vector<double> eases;
  // Only ease, interval and repetitions are fed back, so the evidences stay at 12 and only the
  // spacing grows.
  for (int i = 0; i < 7; ++i) {
    const auto update = schedule_review(item, false, ET::ActiveRecall, EV::Correct, kNow,
                                        CountedEvidence::All, Spacing::FromTheDueDay);
    intervals.push_back(update.interval_days);
    eases.push_back(update.review_ease);
    item.review_ease = update.review_ease;
    item.review_interval_days = update.interval_days;
    item.review_repetitions = update.review_repetitions;
  }
  // 8 x 2.9 = 23.2 gives 23, 23 x 3.0 = 69, 69 x 3 = 207, and 207 x 3 = 621 is capped at 365. Ease
  // stops rising at 3.0.
  EXPECT_EQ(intervals, (std::vector<std::int64_t>{1, 3, 8, 23, 69, 207, 365}));
  EXPECT_EQ(eases,
            (std::vector<double>{2.6, 2.7, 2.8000000000000003, 2.9000000000000004, 3.0, 3.0, 3.0}));
}

// Right answers from a word whose evidences are set: intervals 1, 3, 8, 23, 69. Where production
// can't be practised, recognition and recall alone decide when the word is learned.
TEST_F(ReviewScheduleTest, RightAnswersLearnTheWordOnceTheCountedEvidencesAndIntervalAllow) {
  using S = VocabularyStatus;
  struct Case {
    std::string name;
    CountedEvidence counted;
    ET type;
    State start;
    std::vector<S> statuses;  // after each answer
  };
  // With production counted and left at 0, recall cards cannot make the word Learned. Without
  // production counted, the fourth answer, at 23 days, learns it.
  const std::vector<Case> cases = {
      {"counting production, production 0",
       CountedEvidence::All,
       ET::ActiveRecall,
       {.recognition = 70, .recall = 70, .production = 0},
       {S::Learning, S::Learning, S::Learning, S::Learning, S::Learning}},
      {"counting production, production 70",
       CountedEvidence::All,
       ET::ActiveRecall,
       {.recognition = 70, .recall = 70, .production = 70},
       {S::Learning, S::Learning, S::Learning, S::Learned, S::Learned}},
      {"not counting production, production 0",
       CountedEvidence::RecognitionAndRecall,
       ET::ActiveRecall,
       {.recognition = 70, .recall = 70, .production = 0},
       {S::Learning, S::Learning, S::Learning, S::Learned, S::Learned}},
      {"not counting production, recall 69 on recognition cards",
       CountedEvidence::RecognitionAndRecall,
       ET::Recognition,
       {.recognition = 70, .recall = 69, .production = 100},
       {S::Learning, S::Learning, S::Learning, S::Learning, S::Learning}},
      {"not counting production, recognition 69 lifted by recall cards",
       CountedEvidence::RecognitionAndRecall,
       ET::ActiveRecall,
       {.recognition = 69, .recall = 70, .production = 100},
       {S::Learning, S::Learning, S::Learning, S::Learned, S::Learned}},
      {"not counting production, recall from 10",
       CountedEvidence::RecognitionAndRecall,
       ET::ActiveRecall,
       {.recognition = 70, .recall = 10, .production = 0},
       {S::Learning, S::Learning, S::Learning, S::Learning, S::Learned}},
  };
  // Recognition cards leave recall at 69, so that case stays Learning. Recall starting from 10
  // reaches 70 only on the fifth answer: 10 + 5 x 12.
  for (const auto& c : cases) {
    VocabularyItem item = word(c.start);
    std::vector<S> statuses;
    for (std::size_t i = 0; i < c.statuses.size(); ++i) {
      const auto update = schedule_review(item, false, c.type, EV::Correct, kNow, c.counted,
                                          Spacing::FromTheDueDay);
      statuses.push_back(update.status);
      item.review_ease = update.review_ease;
      item.review_interval_days = update.interval_days;
      item.review_repetitions = update.review_repetitions;
      item.recognition_evidence = update.recognition_evidence;
      item.recall_evidence = update.recall_evidence;
      // Neither card type here moves production, so it keeps its starting value, which is why the
      // loop does not copy it back.
      EXPECT_EQ(update.production_evidence, c.start.production) << c.name;
    }
    EXPECT_EQ(statuses, c.statuses) << c.name;
  }
}

// Each card moves its own evidence; a right one lifts the easier evidences to it, so a word
// recalled at 62 is recognised at 62 too, and one used at 62 is also recalled at 62.
TEST_F(ReviewScheduleTest, EachExerciseTypeMovesItsOwnEvidenceAndLiftsTheEasierOnes) {
  struct Case {
    ET type;
    std::array<std::int64_t, 3> evidences;  // recognition, recall, production after the answer
  };
  // A correct answer raises the card's own evidence from 50 to 62. Recall-type cards also lift
  // recognition, and production-type cards also lift recognition and recall.
  const std::vector<Case> cases = {
      {ET::Recognition, {62, 50, 50}},        {ET::ActiveRecall, {62, 62, 50}},
      {ET::FillBlank, {62, 62, 50}},          {ET::Translation, {62, 62, 50}},
      {ET::SentenceProduction, {62, 62, 62}}, {ET::ContextualUsage, {62, 62, 62}},
      {ET::ConversationUsage, {62, 62, 62}},
  };
  for (const auto& c : cases) {
    // All evidences start at 50, so a lifted one shows as 62 and an untouched one stays at 50.
    const auto got = schedule_review(word({2.5, 0, 0, 0, 50, 50, 50}), false, c.type, EV::Correct,
                                     kNow, CountedEvidence::All, Spacing::FromTheDueDay);
    EXPECT_EQ((std::array{got.recognition_evidence, got.recall_evidence, got.production_evidence}),
              c.evidences)
        << records::exercise_type_text(c.type);
  }
}

}  // namespace
}  // namespace tessavol::db
