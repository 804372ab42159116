/*
 * Tests the review_grade and review_reset commands on the notebook fixture. Grading a word updates
 * its ease, interval, repetitions, status, due time and system status tag, and appends one
 * review_history row. The tests seed stored values with raw SQL and read results back through the
 * reply, vocabulary_get and SQL. They also install triggers that abort an insert, to show that
 * each command's writes are undone together. Grades never change the stored evidences or lapses,
 * while a reset zeroes them.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/notebook.hpp"
#include "text.hpp"

namespace tessavol::testing {
namespace {

// tag_ids reads tag ids through vocabulary_get, so it sees tags as the app reports them; grade
// passes the outcome string unchanged, letting tests send invalid spellings.
class ReviewGradeTest : public NotebookTest {
 protected:
  std::vector<std::string> tag_ids(const std::string& id) {
    const Json word = call_ok("vocabulary_get", {{"id", id}});
    std::vector<std::string> out;
    for (const auto& tag : word["tags"]) out.push_back(tag["id"]);
    return out;
  }
  Reply grade(const std::string& id, const std::string& outcome) {
    return call("review_grade", {{"id", id}, {"outcome", outcome}});
  }
};

TEST_F(ReviewGradeTest, GradeStoresTheScheduleSwapsTheStatusTagAndLogsOneRow) {
  const std::string id = save_id("run", {{"tags", {"Verbs"}}});
  exec("UPDATE vocabulary SET recall_evidence = 40, review_lapses = 2 WHERE id = '" + id + "'");
  // before and after bracket the call, so the stored review time must fall between them.
  const std::int64_t before = now_ms();
  const Reply reply = grade(id, "learned");
  const std::int64_t after = now_ms();
  ASSERT_TRUE(reply.ok()) << reply;

  const Json& item = reply.value["item"];
  EXPECT_EQ(reply.value["intervalDays"], 1);
  const std::int64_t reviewed = item["lastReviewedAt"];
  EXPECT_GE(reviewed, before);
  EXPECT_LE(reviewed, after);
  EXPECT_EQ(item["updatedAt"], reviewed);
  // Due as the next day begins.
  const std::int64_t due = reply.value["nextDueAt"];
  EXPECT_EQ(due, local_day_start(reviewed, 1));
  EXPECT_EQ(item["dueAt"], due);
  EXPECT_EQ(item["status"], "learning");
  // A first learned grade on a new word moves ease from 2.5 to 2.6 and sets interval and
  // repetitions to 1.
  EXPECT_EQ(item["reviewEase"], 2.6);
  EXPECT_EQ(item["reviewIntervalDays"], 1);
  EXPECT_EQ(item["reviewRepetitions"], 1);
  // Evidences and lapses stay as stored.
  EXPECT_EQ(item["recallEvidence"], 40);
  EXPECT_EQ(item["reviewLapses"], 2);

  const auto tags = tag_ids(id);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), "tag-sys-new"), 0);
  EXPECT_EQ(tags.size(), 1u);  // only the learner's own tag: learning has none

  EXPECT_EQ(scalar("SELECT COUNT(*) FROM review_history"), 1);
  // COALESCE yields its first non-null argument, so 'none' at the end shows all eight
  // answer-review columns are null for a plain grade.
  EXPECT_EQ(text("SELECT vocabulary_id || '|' || outcome || '|' || interval_days || '|' || mode || "
                 "'|' || evidence_weight || '|' || hint_used || '|' || guided || '|' || "
                 "COALESCE(attempt_id, exercise_type, evaluation, answer, feedback, "
                 "prompt_version, model, result_json, 'none') FROM review_history"),
            id + "|learned|1|scheduled|0|0|0|none");
  EXPECT_EQ(scalar("SELECT reviewed_at FROM review_history"), reviewed);
}

TEST_F(ReviewGradeTest, EachOutcomeStoresItsStatusTagAndHistoryText) {
  struct Case {
    std::string outcome;
    std::string status;
    std::string tag;  // empty: no status tag
    double ease;
  };
  // Every case starts from a new word at ease 2.5: learned adds 0.1, again subtracts 0.05 and
  // difficult 0.2. Again and difficult both store status difficult and its tag, while the history
  // row keeps the outcome as sent.
  const std::vector<Case> cases = {
      {"learned", "learning", "", 2.6},
      {"again", "difficult", "tag-sys-difficult", 2.45},
      {"difficult", "difficult", "tag-sys-difficult", 2.3},
  };
  for (const auto& c : cases) {
    const std::string id = save_id("word " + c.outcome);
    const Reply reply = grade(id, c.outcome);
    ASSERT_TRUE(reply.ok()) << reply;
    EXPECT_EQ(reply.value["item"]["status"], c.status) << c.outcome;
    EXPECT_EQ(reply.value["item"]["reviewEase"], c.ease) << c.outcome;
    EXPECT_EQ(reply.value["intervalDays"], 1) << c.outcome;
    const auto tags = tag_ids(id);
    EXPECT_EQ(tags, c.tag.empty() ? std::vector<std::string>{} : std::vector{c.tag}) << c.outcome;
    EXPECT_EQ(text("SELECT outcome FROM review_history WHERE vocabulary_id = '" + id + "'"),
              c.outcome);
  }
}

// The word has no stored evidence, so however long the interval grows, its status stays learning.
TEST_F(ReviewGradeTest, FiveLearnedGradesGrowTheIntervalButNeverLearnTheWord) {
  const std::string id = save_id("persist");
  std::vector<std::int64_t> intervals;
  for (int i = 0; i < 5; ++i) {
    const Reply reply = grade(id, "learned");
    ASSERT_TRUE(reply.ok()) << reply;
    intervals.push_back(reply.value["intervalDays"]);
    EXPECT_EQ(reply.value["item"]["status"], "learning");
  }
  // The expected intervals fit the previous interval times the ease after each grade, rounded: 3 ×
  // 2.8 = 8.4 → 8, 8 × 2.9 = 23.2 → 23, 23 × 3.0 = 69.
  EXPECT_EQ(intervals, (std::vector<std::int64_t>{1, 3, 8, 23, 69}));
  // Five learned grades raise ease by 0.1 each: 2.5 + 0.5 = 3.0.
  EXPECT_EQ(call_ok("vocabulary_get", {{"id", id}})["reviewEase"], 3.0);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM review_history WHERE mode = 'scheduled'"), 5);
}

// Grades leave the stored evidences alone. Production is practised only with the answer-review
// endpoint and from level B1 on; elsewhere a word recognised and recalled at 80 is learned once
// its interval reaches 21 days, and where production counts, production 0 keeps it learning.
TEST_F(ReviewGradeTest, LearnedGradesLearnAWordOfProductionZeroOnlyWhereProductionIsNotPractised) {
  struct Case {
    bool ai_review;
    std::string level;
    std::vector<std::string> statuses;
  };
  // With intervals 1, 3, 8, 23, the fourth grade is the first to reach 21 days. That is where the
  // two rows without production practice turn learned, while the B1 row with answer review stays
  // learning throughout.
  const std::vector<Case> cases = {
      {true, "B1", {"learning", "learning", "learning", "learning", "learning"}},
      {true, "A2", {"learning", "learning", "learning", "learned", "learned"}},
      {false, "B1", {"learning", "learning", "learning", "learned", "learned"}},
  };
  for (const auto& c : cases) {
    app_.set_ai_review(c.ai_review);
    call_ok("settings_update", {{"patch", {{"learnerCefrLevel", c.level}}}});
    // Each case saves a fresh word whose text names its case, so the three words are distinct and
    // start ungraded.
    const std::string id = save_id(fmt::format("{}-{}", c.ai_review ? "with" : "without", c.level));
    exec(
        "UPDATE vocabulary SET recognition_evidence = 80, recall_evidence = 80, "
        "production_evidence = 0 WHERE id = '" +
        id + "'");
    std::vector<std::string> statuses;
    for (std::size_t i = 0; i < c.statuses.size(); ++i) {
      const Reply reply = grade(id, "learned");
      ASSERT_TRUE(reply.ok()) << reply;
      statuses.push_back(reply.value["item"]["status"]);
      EXPECT_EQ(reply.value["item"]["productionEvidence"], 0);
    }
    const bool learned = c.statuses.back() == "learned";
    EXPECT_EQ(statuses, c.statuses) << "AI review " << c.ai_review << " at " << c.level;
    const auto tags = tag_ids(id);
    EXPECT_EQ(std::count(tags.begin(), tags.end(), "tag-sys-learned"), learned ? 1 : 0);
  }
}

// An unknown id gives an error reply with code and message, while a bad or missing argument is a
// refusal raised before the command runs; none of them writes a history row.
TEST_F(ReviewGradeTest, UnknownWordsAndOutcomesAreRefusedAndWriteNothing) {
  const Reply missing = grade("no-such-id", "learned");
  EXPECT_EQ(missing.code(), "NOT_FOUND");
  EXPECT_EQ(missing.message(), "That word could not be found");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM review_history"), 0);

  const std::string id = save_id("run");
  const Reply bad = grade(id, "Learned");
  // Outcome names are matched case-sensitively: Learned is not learned.
  ASSERT_TRUE(bad.is_refusal()) << bad;
  EXPECT_EQ(bad.refusal,
            "invalid args `outcome` for command `review_grade`: unknown variant `Learned`, "
            "expected one of `learned`, `again`, `difficult`");
  const Reply no_id = call("review_grade", {{"outcome", "again"}});
  EXPECT_TRUE(no_id.is_refusal()) << no_id;
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM review_history"), 0);
}

TEST_F(ReviewGradeTest, AFailingHistoryWriteRollsTheWholeGradeBack) {
  const std::string id = save_id("run");
  // The trigger aborts only the history insert. The checks after it show status, ease, last review
  // time and tags as they were, so the grade's other writes share its transaction.
  exec(
      "CREATE TRIGGER refuse_history BEFORE INSERT ON review_history "
      "BEGIN SELECT RAISE(ABORT, 'history is full'); END");
  const Reply reply = grade(id, "difficult");
  EXPECT_EQ(reply.code(), "DATABASE") << reply;
  const Json word = call_ok("vocabulary_get", {{"id", id}});
  EXPECT_EQ(word["status"], "new");
  EXPECT_EQ(word["reviewEase"], 2.5);
  EXPECT_TRUE(word["lastReviewedAt"].is_null());
  EXPECT_EQ(tag_ids(id), std::vector<std::string>{"tag-sys-new"});
}

using ReviewResetTest = ReviewGradeTest;

// Reset returns a graded, learned word to the new state: default ease, zero interval and
// repetitions, zero evidences and lapses, no last review, and dueAt set to the moment of the call
// so it is due at once.
TEST_F(ReviewResetTest, ResetStartsALearnedWordOverAndKeepsItsHistory) {
  const std::string id = save_id("settle", {{"tags", {"Verbs"}}});
  ASSERT_TRUE(grade(id, "learned").ok());
  exec(
      "UPDATE vocabulary SET status = 'learned', review_ease = 2.9, review_interval_days = 40, "
      "review_repetitions = 6, recognition_evidence = 90, recall_evidence = 80, "
      "production_evidence = 75, review_lapses = 3 WHERE id = '" +
      id + "'");
  // The learned tag is inserted by hand so the test can see reset remove it.
  exec("INSERT INTO vocabulary_tags (vocabulary_id, tag_id) VALUES ('" + id +
       "', 'tag-sys-learned')");

  const std::int64_t before = now_ms();
  const Reply reply = call("review_reset", {{"id", id}});
  const std::int64_t after = now_ms();
  ASSERT_TRUE(reply.ok()) << reply;
  const Json& item = reply.value;
  EXPECT_EQ(item["status"], "new");
  EXPECT_EQ(item["reviewEase"], 2.5);
  EXPECT_EQ(item["reviewIntervalDays"], 0);
  EXPECT_EQ(item["reviewRepetitions"], 0);
  EXPECT_TRUE(item["lastReviewedAt"].is_null());
  for (const char* key :
       {"recognitionEvidence", "recallEvidence", "productionEvidence", "reviewLapses"})
    EXPECT_EQ(item[key], 0) << key;
  const std::int64_t due = item["dueAt"];
  EXPECT_GE(due, before);
  EXPECT_LE(due, after);
  EXPECT_EQ(item["updatedAt"], due);

  auto tags = tag_ids(id);
  std::sort(tags.begin(), tags.end());
  // After sorting, the learner's own tag is expected first and tag-sys-new second; the learned tag
  // must be gone.
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[1], "tag-sys-new");
  EXPECT_NE(tags[0], "tag-sys-learned");
  // The one row is the grade's from the start of the test: reset adds no history row and deletes
  // none.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM review_history WHERE vocabulary_id = '" + id + "'"), 1);
}

TEST_F(ReviewResetTest, AnUnknownIdIsNotFound) {
  const Reply reply = call("review_reset", {{"id", "missing"}});
  EXPECT_EQ(reply.code(), "NOT_FOUND");
  EXPECT_EQ(reply.message(), "That word could not be found");
}

// The reset and its status tag are one change: when the tag step fails, the word keeps every
// stored review value rather than being left half reset while the learner sees a failure.
TEST_F(ReviewResetTest, AFailingTagStepLeavesTheWordUntouched) {
  const std::string id = save_id("settle");
  exec(
      "UPDATE vocabulary SET status = 'learned', review_ease = 2.9, review_interval_days = 40, "
      "recall_evidence = 80, review_lapses = 3, due_at = 123 WHERE id = '" +
      id + "'");
  exec(
      "CREATE TRIGGER refuse_tags BEFORE INSERT ON vocabulary_tags "
      "BEGIN SELECT RAISE(ABORT, 'tags are locked'); END");
  const Reply reply = call("review_reset", {{"id", id}});
  EXPECT_EQ(reply.code(), "DATABASE") << reply;
  // Every seeded value, due_at 123 included, is read back, so the vocabulary update made before
  // the failing tag insert was rolled back.
  EXPECT_EQ(text("SELECT status || '|' || review_ease || '|' || review_interval_days || '|' || "
                 "recall_evidence || '|' || review_lapses || '|' || due_at FROM vocabulary"),
            "learned|2.9|40|80|3|123");
}

}  // namespace
}  // namespace tessavol::testing
