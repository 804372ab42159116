// A learner's practice, walked as the learner walks it: each time a word's due time comes, a
// scheduled session is asked for and the card it serves for the word is answered right. The word
// must leave the review queue after a handful of sessions and become learned a little later,
// in every configuration of answer review and level. A rule that stalls shows as a row that
// never ends. Then the calendar: one session a day, every card the session serves answered,
// with the days passing between them.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/notebook.hpp"
#include "support/review_ai.hpp"
#include "support/time_zone.hpp"
#include "text.hpp"

namespace tessavol::testing {
namespace {

constexpr int kMostAnswers = 40;
constexpr std::int64_t kDayMs = 86'400'000;

enum class AiReview { Off, On };
enum class Kind { MeaningAndExample, MeaningOnly, NoMeaning };

struct Walk {
  AiReview ai_review;
  std::string level;
  Kind kind;
  int answers_to_leave;    // right answers after which the word is out of the queue
  int answers_to_learned;  // right answers after which its status is learned
  std::string cards;       // the runs of card kinds served on the way
};

std::string describe(const Walk& walk) {
  const char* kinds[] = {"a meaning and an example", "a meaning only", "no meaning"};
  return fmt::format("AI review {} at {}, a word with {}",
                     walk.ai_review == AiReview::On ? "on" : "off", walk.level,
                     kinds[static_cast<int>(walk.kind)]);
}

void PrintTo(const Walk& walk, std::ostream* out) {
  *out << describe(walk);
}

Json word_fields(Kind kind) {
  switch (kind) {
    case Kind::MeaningAndExample:
      return {{"translation", "qarz olmoq"}, {"example", "Can I borrow your pen?"}};
    case Kind::MeaningOnly:
      return {{"translation", "qarz olmoq"}};
    case Kind::NoMeaning:
      return Json::object();
  }
  return Json::object();
}

// "3 recognition, 4 activeRecall": the kinds in the order served, consecutive ones counted.
std::string runs(const std::vector<std::string>& kinds) {
  std::string out;
  for (std::size_t i = 0; i < kinds.size();) {
    std::size_t j = i;
    while (j < kinds.size() && kinds[j] == kinds[i]) ++j;
    out += fmt::format("{}{} {}", out.empty() ? "" : ", ", j - i, kinds[i]);
    i = j;
  }
  return out;
}

class ReviewProgressTest : public NotebookTest {
 protected:
  void set_up(const Walk& walk) {
    call_ok("settings_update", {{"patch", {{"learnerCefrLevel", walk.level}}}});
    if (walk.ai_review == AiReview::On) {
      ai_.emplace(app_);
      ai_->answer_with(completion("correct", "Natural and correct."));
    }
    // Other words of the notebook, never answered: they give recognition cards their choices.
    for (const auto& [word, meaning] :
         {std::pair{"lend", "qarz bermoq"}, {"repay", "qaytarmoq"}, {"owe", "qarzdor bo‘lmoq"}})
      save(word, {{"translation", meaning}});
    id_ = save_id("borrow", word_fields(walk.kind));
  }

  // The card the next scheduled session serves for the word; none when the session leaves it
  // out. Checks on the way that the session's choice agrees with the due count worked out in
  // SQL, which also holds the three unanswered words.
  std::optional<Json> served_card() {
    const Json session = call_ok("review_session", {{"options", {{"limit", 5}}}});
    std::optional<Json> card;
    for (const auto& c : session["cards"])
      if (c["item"]["id"] == id_) card = c;
    const std::int64_t due_count = call_ok("review_due_count").get<std::int64_t>();
    EXPECT_EQ(due_count, card ? 4 : 3);
    EXPECT_EQ(session["dueTotal"], due_count);
    return card;
  }

  // What a learner who knows the word types for its card.
  std::string right_answer(const Json& card) const {
    const std::string kind = card["exercise"]["exerciseType"];
    if (kind == "recognition") return id_;
    if (kind == "activeRecall") return "qarz olmoq";
    if (kind == "fillBlank") return "borrow";
    return "May I borrow your umbrella until tomorrow?";
  }

  Reply submit(const Json& card, const std::string& answer) {
    return call("review_submit", {{"input",
                                   {{"attemptId", fmt::format("attempt-{}", ++attempts_)},
                                    {"wordId", id_},
                                    {"mode", "scheduled"},
                                    {"exerciseType", card["exercise"]["exerciseType"]},
                                    {"answer", answer},
                                    {"hintUsed", false}}}});
  }

  // Time passes: every stored time moves back by ms.
  void move_stored_times_back(std::int64_t ms) {
    exec(fmt::format(
        "UPDATE vocabulary SET created_at = created_at - {0}, updated_at = updated_at - {0}, "
        "due_at = due_at - {0}, last_reviewed_at = last_reviewed_at - {0}; "
        "UPDATE review_history SET reviewed_at = reviewed_at - {0}",
        ms));
  }

  // Time passes until the word's next review.
  void let_due_time_come() {
    exec(fmt::format(
        "UPDATE vocabulary SET due_at = due_at - review_interval_days * 86400000 WHERE id = '{}'",
        id_));
  }

  std::optional<FakeReviewAi> ai_;
  std::string id_;
  int attempts_ = 0;
};

const std::string kFirst = "3 recognition, 4 activeRecall";

const Walk kWalks[] = {
    // Without answer review, only the cards the fixed rules grade.
    {AiReview::Off, "A2", Kind::MeaningAndExample, 7, 9, kFirst + ", 2 fillBlank"},
    {AiReview::Off, "C1", Kind::MeaningAndExample, 7, 9, kFirst + ", 2 fillBlank"},
    {AiReview::Off, "A2", Kind::MeaningOnly, 7, 9, "3 recognition, 6 activeRecall"},
    // Below B1 nobody is given production cards, so production does not count.
    {AiReview::On, "A2", Kind::MeaningAndExample, 7, 9, kFirst + ", 2 fillBlank"},
    {AiReview::On, "A2", Kind::MeaningOnly, 7, 9, "3 recognition, 6 activeRecall"},
    // From B1 on, recall climbs to 84 and production then starts from nothing.
    {AiReview::On, "B1", Kind::MeaningAndExample, 14, 16,
     kFirst + ", 1 fillBlank, 2 translation, 6 sentenceProduction"},
    {AiReview::On, "B1", Kind::MeaningOnly, 14, 16,
     kFirst + ", 3 translation, 6 sentenceProduction"},
    {AiReview::On, "C1", Kind::MeaningAndExample, 14, 16,
     kFirst + ", 1 fillBlank, 2 translation, 5 sentenceProduction, 1 contextualUsage"},
    {AiReview::On, "C1", Kind::MeaningOnly, 14, 16,
     kFirst + ", 3 translation, 6 sentenceProduction"},
    // A sentence raises every evidence, so a word without a meaning gets there too.
    {AiReview::On, "A2", Kind::NoMeaning, 4, 6, "6 sentenceProduction"},
    {AiReview::On, "B1", Kind::NoMeaning, 4, 6, "6 sentenceProduction"},
};

class ReviewWalkTest : public ReviewProgressTest, public ::testing::WithParamInterface<Walk> {};

TEST_P(ReviewWalkTest, RightAnswersOnTheServedCardsTakeTheWordOutOfTheQueueAndToLearned) {
  const Walk& walk = GetParam();
  SCOPED_TRACE(describe(walk));
  set_up(walk);

  std::vector<std::string> kinds;
  std::optional<int> left_at;
  std::optional<int> learned_at;
  for (int answers = 1; answers <= kMostAnswers && !learned_at; ++answers) {
    const auto card = served_card();
    ASSERT_TRUE(card) << "the word is due but no session serves it, after " << answers - 1;
    kinds.push_back(card->at("exercise")["exerciseType"]);
    const Reply reply = submit(*card, right_answer(*card));
    ASSERT_TRUE(reply.ok()) << kinds.back() << ": " << reply;
    ASSERT_EQ(reply.value["evaluation"], "correct") << kinds.back();
    if (reply.value["item"]["status"] == "learned") learned_at = answers;
    const bool queued = served_card().has_value();
    if (!queued && !left_at) left_at = answers;
    ASSERT_FALSE(queued && left_at) << "the word came back to the queue after " << answers;
    let_due_time_come();
  }
  EXPECT_EQ(left_at, walk.answers_to_leave);
  EXPECT_EQ(learned_at, walk.answers_to_learned);
  EXPECT_EQ(runs(kinds), walk.cards);
  if (walk.ai_review == AiReview::On && walk.level != "A2") {
    EXPECT_GE(call_ok("vocabulary_get", {{"id", id_}})["productionEvidence"], 70);
  }

  // A wrong answer, once the word is due again, keeps it in the queue.
  const auto card = served_card();
  ASSERT_TRUE(card);
  if (ai_) ai_->answer_with(completion("incorrect", "The word is missing."));
  const Reply wrong = submit(*card, "no idea");
  ASSERT_TRUE(wrong.ok()) << wrong;
  EXPECT_EQ(wrong.value["evaluation"], "incorrect");
  EXPECT_EQ(wrong.value["item"]["status"], "difficult");
  EXPECT_TRUE(served_card().has_value());
}

INSTANTIATE_TEST_SUITE_P(EveryConfiguration, ReviewWalkTest, ::testing::ValuesIn(kWalks),
                         [](const ::testing::TestParamInfo<Walk>& info) {
                           return fmt::format("Row{}", info.index);
                         });

// Without answer review a word without a meaning is served a sentence, which only the review
// endpoint grades: the answer is refused, nothing moves, and the word waits for a meaning.
TEST_F(ReviewProgressTest, WithoutAiReviewAWordWithoutAMeaningWaitsInTheQueue) {
  set_up({AiReview::Off, "B1", Kind::NoMeaning, 0, 0, ""});
  const auto card = served_card();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->at("exercise")["exerciseType"], "sentenceProduction");
  const Reply reply = submit(*card, "May I borrow your umbrella?");
  EXPECT_EQ(reply.code(), "PROVIDER_UNAVAILABLE") << reply;
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM review_history"), 0);
  EXPECT_TRUE(served_card().has_value());
}

// ---- day by day ----------------------------------------------------------------------------

// The learner's clock, for days lived in seconds. The real clock all but stands still, so time
// passes by moving every stored time back, and the process's zone is set so that the real clock
// reads the learner's hour. The zone's offset is kept within half a day of UTC: a whole day off
// moves every local date alike, and dates are only ever compared. The real clock goes on running
// (for milliseconds), so a day from one hour to the same hour is never shorter than a day.
class LearnerClock {
 public:
  using MoveStoredTimesBack = std::function<void(std::int64_t ms)>;
  LearnerClock(MoveStoredTimesBack move, int hour, int minute = 0) : move_(std::move(move)) {
    const std::int64_t now = now_ms();
    // Whole seconds, rounded up, so the clock reads no moment before the hour it was set to.
    const std::int64_t offset = time_of_day(hour, minute) - now % kDayMs;
    std::int64_t east = offset / 1000;
    if (east * 1000 < offset) ++east;
    set_offset(east * 1000);
    local_ = now + offset_ - (now + offset_) % kDayMs + time_of_day(hour, minute);
  }
  // Time passes until hour:minute, days_later days from today.
  void go_to(int days_later, int hour, int minute = 0) {
    const std::int64_t next =
        local_ - local_ % kDayMs + days_later * kDayMs + time_of_day(hour, minute);
    move_(next - local_);
    set_offset(offset_ + next - local_);
    local_ = next;
  }

 private:
  static std::int64_t time_of_day(int hour, int minute) { return (hour * 60 + minute) * 60'000; }
  void set_offset(std::int64_t offset) {
    offset_ = (offset % kDayMs + kDayMs + kDayMs / 2) % kDayMs - kDayMs / 2;
    const std::int64_t east = offset_ / 1000;
    const std::int64_t size = east < 0 ? -east : east;
    zone_.reset();
    zone_.emplace(fmt::format("LOC{}{}:{:02}:{:02}", east < 0 ? "+" : "-", size / 3600,
                              size / 60 % 60, size % 60));
  }
  MoveStoredTimesBack move_;
  std::int64_t offset_ = 0;
  std::int64_t local_ = 0;  // the hour the clock was last set to, as a local count of ms
  std::optional<LocalTimeZone> zone_;
};

struct Calendar {
  std::string name;
  AiReview ai_review;
  std::string level;
  int sessions_on_the_first_day;
  bool wrong_on_the_first_day;
  int answers_to_leave;
  int day_left;                // the day (the first is 1) at whose end the word is out of the queue
  int days_until_next_review;  // from that day to the one it falls due
  int answers_to_learned;
  int day_learned;  // about, within two days
};

void PrintTo(const Calendar& calendar, std::ostream* out) {
  *out << calendar.name;
}

class ReviewDayTest : public ReviewProgressTest {
 protected:
  // The learner's clock, set to hour:minute of the first day.
  LearnerClock clock(int hour, int minute = 0) {
    return LearnerClock([this](std::int64_t ms) { move_stored_times_back(ms); }, hour, minute);
  }
  // Whole local days from today to the one holding ms.
  static int days_until(std::int64_t ms) {
    return static_cast<int>((local_day_start(ms) - local_day_start(now_ms()) + kDayMs / 2) /
                            kDayMs);
  }
  std::int64_t days_until_due() {
    return days_until(scalar(fmt::format("SELECT due_at FROM vocabulary WHERE id = '{}'", id_)));
  }
};

class ReviewCalendarTest : public ReviewDayTest, public ::testing::WithParamInterface<Calendar> {};

constexpr int kLastDay = 150;

TEST_P(ReviewCalendarTest, OneSessionADayTakesTheWordOutOfTheQueueAndToLearnedByTheCalendar) {
  const Calendar& c = GetParam();
  LearnerClock learner = clock(12);
  set_up({c.ai_review, c.level, Kind::MeaningAndExample, 0, 0, ""});

  int answers = 0;
  int right = 0;
  std::optional<int> day_left;
  std::optional<std::int64_t> next_review;
  std::optional<int> answers_to_leave;
  std::optional<int> day_learned;
  std::optional<int> answers_to_learned;
  for (int day = 1; day <= kLastDay && !(day_learned && day_left); ++day) {
    const int sessions = day == 1 ? c.sessions_on_the_first_day : 1;
    for (int session = 0; session < sessions; ++session) {
      const std::int64_t due_before = day_left ? days_until_due() : 0;
      const auto card = served_card();
      if (!card) break;
      ASSERT_LE(due_before, 0) << "served on day " << day << " before it fell due";
      const bool wrong = c.wrong_on_the_first_day && answers == 0;
      const Reply reply = submit(*card, wrong ? "not the word" : right_answer(*card));
      ASSERT_TRUE(reply.ok()) << reply;
      ++answers;
      if (wrong) continue;
      ASSERT_EQ(reply.value["evaluation"], "correct");
      ++right;
      if (reply.value["item"]["status"] == "learned" && !day_learned) {
        day_learned = day;
        answers_to_learned = right;
      }
    }
    if (!day_left && !served_card()) {
      day_left = day;
      answers_to_leave = right;
      next_review = days_until_due();
    }
    learner.go_to(1, 12);
  }
  ASSERT_TRUE(day_left) << "the word never left the queue";
  ASSERT_TRUE(day_learned) << "the word was never learned";
  EXPECT_EQ(answers_to_leave, c.answers_to_leave);
  EXPECT_EQ(day_left, c.day_left);
  EXPECT_EQ(next_review, c.days_until_next_review);
  EXPECT_EQ(answers_to_learned, c.answers_to_learned);
  EXPECT_NEAR(*day_learned, c.day_learned, 2);
}

const Calendar kCalendars[] = {
    {"AI review off at A2", AiReview::Off, "A2", 1, false, 7, 7, 6, 9, 36},
    {"AI review on at A2", AiReview::On, "A2", 1, false, 7, 7, 6, 9, 36},
    {"AI review on at B1", AiReview::On, "B1", 1, false, 14, 14, 22, 16, 105},
    // Ten sessions in the first morning: out of the queue that morning, due the next day.
    {"ten sessions on the first morning", AiReview::Off, "A2", 10, false, 7, 1, 1, 10, 13},
    // The recent-failure rule holds the word in the queue for thirty days.
    {"answered wrong on the first day", AiReview::Off, "A2", 1, true, 29, 31, 5, 13, 14},
};

INSTANTIATE_TEST_SUITE_P(EveryLearner, ReviewCalendarTest, ::testing::ValuesIn(kCalendars),
                         [](const ::testing::TestParamInfo<Calendar>& info) {
                           return fmt::format("Row{}", info.index);
                         });

// A learner who practises at one hour answers the word's card; on the day the card names for the
// next review the word is counted from midnight and served at the hour the learner comes back,
// earlier in the day than the answer was given. Three reviews after the word has left the queue.
struct DueDay {
  std::string name;
  int practice_hour, practice_minute;
  int return_hour, return_minute;
};

void PrintTo(const DueDay& row, std::ostream* out) {
  *out << row.name;
}

class ReviewDueDayTest : public ReviewDayTest, public ::testing::WithParamInterface<DueDay> {};

TEST_P(ReviewDueDayTest, TheWordIsDueAllOfTheDayItsCardNames) {
  const DueDay& row = GetParam();
  LearnerClock learner = clock(row.practice_hour, row.practice_minute);
  set_up({AiReview::Off, "A2", Kind::MeaningAndExample, 0, 0, ""});

  std::int64_t next_review = 0;  // the last answer's nextDueAt
  for (int day = 1; served_card(); ++day) {
    ASSERT_LE(day, 20) << "the word never left the queue";
    const auto card = served_card();
    const Reply reply = submit(*card, right_answer(*card));
    ASSERT_TRUE(reply.ok()) << reply;
    next_review = reply.value["nextDueAt"];
    if (served_card()) learner.go_to(1, row.practice_hour, row.practice_minute);
  }
  for (int review = 1; review <= 3; ++review) {
    SCOPED_TRACE(fmt::format("review {}", review));
    const int named_day = days_until(next_review);
    ASSERT_GE(named_day, 1);
    learner.go_to(named_day - 1, 23, 59);
    EXPECT_FALSE(served_card()) << "served the evening before the day its card named";
    learner.go_to(1, 0, 0);
    EXPECT_EQ(call_ok("review_due_count"), 4) << "not counted at midnight";
    learner.go_to(0, row.return_hour, row.return_minute);
    const auto card = served_card();
    ASSERT_TRUE(card) << "not served on the day its card named";
    const Reply reply = submit(*card, right_answer(*card));
    ASSERT_TRUE(reply.ok()) << reply;
    EXPECT_GT(reply.value["intervalDays"], named_day) << "the spacing did not grow";
    next_review = reply.value["nextDueAt"];
  }
}

const DueDay kDueDays[] = {
    {"answered at 21:00, back at 09:00", 21, 0, 9, 0},
    {"answered at 09:05, back at 09:00", 9, 5, 9, 0},
    {"answered at 23:59, back at 00:00", 23, 59, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(EveryHour, ReviewDueDayTest, ::testing::ValuesIn(kDueDays),
                         [](const ::testing::TestParamInfo<DueDay>& info) {
                           return fmt::format("Row{}", info.index);
                         });

}  // namespace
}  // namespace tessavol::testing
