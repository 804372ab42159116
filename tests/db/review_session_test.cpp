/*
 * Tests how review sessions are chosen from the vocabulary database against a fresh TestApp. Each
 * test seeds vocabulary rows through add and review_history rows through answer, then calls
 * db::select_review_words through select and checks the returned ids, totals, scope and errors.
 * select always passes the fixed clock kNow, so every due time and answer time is placed relative
 * to that one instant. Some tests also call db::needs_review_predicate and db::review_priority_key
 * directly, to show that the SQL filter and the in-memory ordering agree with the session.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "db/review.hpp"
#include "db/vocabulary.hpp"
#include "support/test_app.hpp"

namespace tessavol::testing {
namespace {

using records::CountedEvidence;
using records::ReviewMode;
using records::ReviewScope;
using records::ReviewSessionOptions;

// Fixed "now" in milliseconds, passed to every selection, so boundaries such as due_at == kNow can
// be hit exactly.
constexpr std::int64_t kNow = 1'700'000'000'000;
// One day in milliseconds: 24 × 3,600,000.
constexpr std::int64_t kDay = 86'400'000;

// A word that needs no review unless a test says otherwise: learned, strong, not due.
struct Word {
  std::string id;
  std::string word;
  std::string status = "learned";
  // All three evidence values start at 90, well above the 44/45 weakness boundary the first test
  // pins down.
  std::int64_t recognition = 90;
  std::int64_t recall = 90;
  std::int64_t production = 90;
  // Empty means the word has no due time, so it is never due by date.
  std::optional<std::int64_t> due_at{};
  std::int64_t lapses = 0;
  std::optional<std::int64_t> last_reviewed_at{};
  std::optional<std::string> part_of_speech = "verb";
  // Also written as updated_at, because the insert binds ?12 to both columns.
  std::int64_t created_at = 1;
};

class ReviewSessionTest : public ::testing::Test {
 protected:
  // Binds a Word to a vocabulary row. normalized_word is word + "#" + id, so several rows spelled
  // "run" still get distinct normalized values.
  void add(const Word& w) {
    app_.with_db([&](sqlite::Connection& conn) {
      auto added = conn.execute(
          "INSERT INTO vocabulary (id, word, normalized_word, status, recognition_evidence, "
          "recall_evidence, production_evidence, due_at, review_lapses, last_reviewed_at, "
          "part_of_speech, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
          "?10, ?11, ?12, ?12)",
          w.id, w.word, w.word + "#" + w.id, w.status, w.recognition, w.recall, w.production,
          w.due_at, w.lapses, w.last_reviewed_at, w.part_of_speech, w.created_at);
      // A fatal assertion here leaves only the lambda, but the failure is still recorded against
      // the test.
      ASSERT_TRUE(added.has_value()) << added.error().text;
    });
  }
  // Every history row gets outcome 'again' and a one-day interval. Only reviewed_at, mode and
  // evaluation vary, because those are what the selection reads in these tests.
  void answer(const std::string& id, std::int64_t at, const std::string& evaluation,
              const std::string& mode = "scheduled") {
    app_.exec(fmt::format(
        "INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days, mode, "
        "evaluation) VALUES ('{}', {}, 'again', 1, '{}', '{}')",
        id, at, mode, evaluation));
  }
  // size is the fallback session length. The limit test shows options.limit wins when set: a limit
  // of 5 with size 10 yields 5 items.
  Result<records::ReviewSession> select(const ReviewSessionOptions& options, std::int64_t size = 20,
                                        CountedEvidence counted = CountedEvidence::All) {
    return app_.with_db([&](sqlite::Connection& conn) {
      return db::select_review_words(conn, options, size, kNow, counted);
    });
  }
  static std::vector<std::string> ids(const records::ReviewSession& session) {
    std::vector<std::string> out;
    for (const auto& item : session.items) out.push_back(item.id);
    return out;
  }
  // The ids a session of these options holds, sorted, or the error's text.
  std::vector<std::string> sorted_ids(const ReviewSessionOptions& options,
                                      CountedEvidence counted = CountedEvidence::All) {
    auto session = select(options, 20, counted);
    // Turns a refusal into a one-element vector, so an unexpected error shows up in the EXPECT_EQ
    // mismatch instead of ending the test.
    if (!session) return {"error: " + session.error().text};
    auto out = ids(*session);
    std::ranges::sort(out);
    return out;
  }

  // gtest builds a new fixture for each test, so each test starts from its own TestApp.
  TestApp app_;
};

// Without the answer-review endpoint production can't be practised, so only recognition and
// recall decide whether a word is weak.
TEST_F(ReviewSessionTest, TheNeedsReviewRuleHoldsAtItsBoundariesAndMatchesTheSqlPredicate) {
  // Whether the word should need review when production evidence counts (All) and when only
  // recognition and recall count.
  struct Case {
    Word word;
    bool with_ai_review;
    bool without_ai_review;
  };
  // Boundaries pinned: evidence 44 is weak and 45 is not; due_at == kNow is due and kNow + 1 is
  // not; incorrect answers 29 or 30 days old count, 31 days do not; a correct answer does not
  // count; an incorrect practice-mode answer does. "learning" status alone never qualifies.
  std::vector<Case> cases = {
      {{.id = "settled", .word = "settled"}, false, false},
      {{.id = "status-new", .word = "a", .status = "new"}, true, true},
      {{.id = "status-difficult", .word = "b", .status = "difficult"}, true, true},
      {{.id = "status-learning", .word = "c", .status = "learning"}, false, false},
      {{.id = "evidence-44", .word = "d", .production = 44}, true, false},
      {{.id = "evidence-45", .word = "e", .recognition = 45, .recall = 45, .production = 45},
       false,
       false},
      {{.id = "recognition-44", .word = "e2", .recognition = 44}, true, true},
      {{.id = "recall-44", .word = "e3", .recall = 44}, true, true},
      {{.id = "practised-60-60-0",
        .word = "e4",
        .status = "learning",
        .recognition = 60,
        .recall = 60,
        .production = 0,
        .due_at = kNow + kDay},
       true,
       false},
      {{.id = "due-now", .word = "f", .due_at = kNow}, true, true},
      {{.id = "due-now-production-0", .word = "f2", .production = 0, .due_at = kNow}, true, true},
      {{.id = "due-1ms-later", .word = "g", .due_at = kNow + 1}, false, false},
      {{.id = "failed-29-days", .word = "h"}, true, true},
      {{.id = "failed-30-days", .word = "i"}, true, true},
      {{.id = "failed-31-days", .word = "j"}, false, false},
      {{.id = "correct-yesterday", .word = "k"}, false, false},
      {{.id = "practice-failed", .word = "l"}, true, true},
  };
  for (const auto& c : cases) add(c.word);
  // Answers must follow the vocabulary rows they refer to.
  answer("failed-29-days", kNow - 29 * kDay, "incorrect");
  answer("failed-30-days", kNow - 30 * kDay, "incorrect");
  answer("failed-31-days", kNow - 31 * kDay, "incorrect");
  answer("correct-yesterday", kNow - kDay, "correct");
  answer("practice-failed", kNow - kDay, "incorrect", "practice");

  // Run each expectation once with production counted and once without, so every case is checked
  // under both rules.
  for (const auto counted : {CountedEvidence::All, CountedEvidence::RecognitionAndRecall}) {
    const bool ai_review = counted == CountedEvidence::All;
    std::vector<std::string> expected;
    for (const auto& c : cases)
      if (ai_review ? c.with_ai_review : c.without_ai_review) expected.push_back(c.word.id);
    std::ranges::sort(expected);
    // At most 11 cases qualify, fewer than the 20-word session, so the session lists every
    // qualifying word.
    EXPECT_EQ(sorted_ids({}, counted), expected) << "AI review " << ai_review;
    EXPECT_EQ(select({}, 20, counted)->due_total, static_cast<std::int64_t>(expected.size()))
        << "AI review " << ai_review;

    // Runs the predicate on its own, binding kNow first and the window start second, so the SQL
    // filter must pick the same rows as the session.
    const auto in_sql = app_.with_db([&](sqlite::Connection& conn) {
      return conn.query(
          fmt::format("SELECT v.id FROM vocabulary v WHERE {} ORDER BY v.id",
                      db::needs_review_predicate(counted)),
          [](const sqlite::Row& row) { return row.get<std::string>(0); }, kNow,
          kNow - db::kReviewWindowMs);
    });
    ASSERT_TRUE(in_sql.has_value());
    EXPECT_EQ(*in_sql, expected) << "AI review " << ai_review;
  }
}

// Under All, production-10 and production-30 are weak and lead a practice session, with lower
// evidence first. Under RecognitionAndRecall only recall-40 is weak, so it moves to the front.
TEST_F(ReviewSessionTest, WithoutAiReviewTheWeakScopeAndTheOrderLeaveProductionOut) {
  add({.id = "recall-40", .word = "a", .recall = 40});
  add({.id = "production-10", .word = "b", .production = 10});
  add({.id = "production-30", .word = "c", .production = 30});
  add({.id = "settled", .word = "d"});
  struct Case {
    CountedEvidence counted;
    std::vector<std::string> weak;      // the weak scope, sorted
    std::vector<std::string> practice;  // a practice session of every word, in session order
  };
  const std::vector<Case> cases = {
      {CountedEvidence::All,
       {"production-10", "production-30", "recall-40"},
       {"production-10", "production-30", "recall-40", "settled"}},
      {CountedEvidence::RecognitionAndRecall,
       {"recall-40"},
       {"recall-40", "production-10", "production-30", "settled"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sorted_ids({.mode = ReviewMode::Practice, .scope = {.kind = ReviewScope::Kind::Weak}},
                         c.counted),
              c.weak);
    auto practice = select({.mode = ReviewMode::Practice}, 20, c.counted);
    ASSERT_TRUE(practice.has_value());
    EXPECT_EQ(ids(*practice), c.practice);
  }
}

TEST_F(ReviewSessionTest, ScheduledSessionsKeepDueWordsAndPracticeKeepsTheWholeScope) {
  // w00–w02 are new and need review; the other 37 are learned with strong evidence and no due
  // time.
  for (int i = 0; i < 40; ++i)
    add({.id = fmt::format("w{:02}", i),
         .word = fmt::format("word{}", i),
         .status = i < 3 ? "new" : "learned"});
  auto scheduled = select({}, 10);
  ASSERT_TRUE(scheduled.has_value());
  // A scheduled session holds only words that need review, even with 7 free slots.
  EXPECT_EQ(ids(*scheduled), (std::vector<std::string>{"w00", "w01", "w02"}));
  EXPECT_EQ(scheduled->due_total, 3);
  EXPECT_EQ(scheduled->mode, ReviewMode::Scheduled);

  auto practice = select({.mode = ReviewMode::Practice}, 10);
  ASSERT_TRUE(practice.has_value());
  EXPECT_EQ(practice->items.size(), 10u);
  // due_total counts words needing review, not session items: 3 here while 10 items are returned.
  EXPECT_EQ(practice->due_total, 3);
  const auto practiced = ids(*practice);
  // Practice fills the session from the whole scope, but due words still come first.
  EXPECT_EQ(std::vector(practiced.begin(), practiced.begin() + 3),
            (std::vector<std::string>{"w00", "w01", "w02"}));
}

TEST_F(ReviewSessionTest, ScopesSelectNewWeakAndGroupWords) {
  add({.id = "n", .word = "n", .status = "new"});
  add({.id = "weak44", .word = "weak44", .recall = 44});
  add({.id = "weak45", .word = "weak45", .recall = 45});
  add({.id = "due", .word = "due", .due_at = kNow - kDay});
  app_.exec(
      "INSERT INTO vocabulary_groups (id, name, created_at, updated_at) VALUES ('g1', 'Travel', "
      "1, 1), ('g2', 'Food', 1, 1)");
  app_.exec(
      "INSERT INTO vocabulary_group_memberships (group_id, vocabulary_id, created_at) VALUES "
      "('g1', 'n', 1), ('g1', 'weak45', 1), ('g2', 'due', 1)");
  const auto practice = [](ReviewScope scope) {
    return ReviewSessionOptions{.mode = ReviewMode::Practice, .scope = std::move(scope)};
  };
  using K = ReviewScope::Kind;
  // weak45 is absent because 45 is not weak.
  EXPECT_EQ(sorted_ids(practice({.kind = K::New})), std::vector<std::string>{"n"});
  EXPECT_EQ(sorted_ids(practice({.kind = K::Weak})), std::vector<std::string>{"weak44"});
  // Practice over group g1 takes every member. The scheduled run below keeps only "n", because
  // weak45 needs no review.
  EXPECT_EQ(sorted_ids(practice({.kind = K::Group, .group_id = "g1"})),
            (std::vector<std::string>{"n", "weak45"}));
  EXPECT_EQ(sorted_ids({.scope = {.kind = K::Group, .group_id = "g1"}}),
            std::vector<std::string>{"n"});

  // The group id is padded with spaces. The returned scope shows it trimmed, and the label comes
  // from the group's name.
  auto group = select({.scope = {.kind = K::Group, .group_id = "  g2  "}});
  ASSERT_TRUE(group.has_value());
  EXPECT_EQ(group->scope, (ReviewScope{.kind = K::Group, .group_id = "g2"}));
  EXPECT_EQ(group->scope_label, "Food");
  EXPECT_EQ(ids(*group), std::vector<std::string>{"due"});

  auto all = select({});
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->scope_label, std::nullopt);
  EXPECT_EQ(all->scope, ReviewScope{});
  // n, weak44 and due are the three words needing review.
  EXPECT_EQ(all->due_total, 3);
}

TEST_F(ReviewSessionTest, ScopeRefusalsNameTheProblem) {
  add({.id = "a", .word = "a"});
  using K = ReviewScope::Kind;
  struct Case {
    std::string name;
    ReviewScope scope;
    AppError error;
  };
  const std::vector<Case> cases = {
      {"blank group",
       {.kind = K::Group, .group_id = "  "},
       validation_error("Choose a vocabulary group first.")},
      {"unknown group",
       {.kind = K::Group, .group_id = "nope"},
       not_found_error("That vocabulary group")},
      {"no ids", {.kind = K::Selected}, validation_error("Select at least one word to review.")},
      {"a blank id",
       {.kind = K::Selected, .word_ids = {"a", " "}},
       validation_error("A selected vocabulary id is missing.")},
      {"an unknown id",
       {.kind = K::Selected, .word_ids = {"a", "b"}},
       not_found_error("A selected vocabulary word")},
  };
  for (const auto& c : cases) {
    // Each refused scope is expected to be reported as the exact AppError, not as an empty
    // session.
    auto session = select({.scope = c.scope});
    ASSERT_FALSE(session.has_value()) << c.name;
    EXPECT_EQ(session.error(), c.error) << c.name;
  }
  std::vector<std::string> many;
  // 2001 distinct ids exceed the count limit of 2000.
  for (int i = 0; i < 2001; ++i) many.push_back(fmt::format("id{}", i));
  EXPECT_EQ(select({.scope = {.kind = K::Selected, .word_ids = many}}).error(),
            validation_error("Too many words were selected at once."));
  many.resize(2000);
  many.push_back(" id0 ");  // a repeat once trimmed: 2000 distinct ids pass the count
  // Passing the count check leads to the lookup, where id0..id1999 are not in the notebook.
  EXPECT_EQ(select({.scope = {.kind = K::Selected, .word_ids = many}}).error(),
            not_found_error("A selected vocabulary word"));
}

TEST_F(ReviewSessionTest, SelectedIdsAreTrimmedDedupedAndAnsweredInByteOrder) {
  add({.id = "b", .word = "b"});
  add({.id = "a", .word = "a", .status = "new"});
  using K = ReviewScope::Kind;
  // " b " and "b" collapse into one id, and the returned scope lists the ids sorted by byte value.
  auto session = select({.scope = {.kind = K::Selected, .word_ids = {" b ", "a", "b"}}});
  ASSERT_TRUE(session.has_value()) << session.error().text;
  EXPECT_EQ(session->scope, (ReviewScope{.kind = K::Selected, .word_ids = {"a", "b"}}));
  EXPECT_EQ(ids(*session), std::vector<std::string>{"a"});  // b needs no review
  EXPECT_EQ(session->due_total, 1);

  // With no explicit scope, options.word_ids becomes a Selected scope.
  auto via_options =
      select({.mode = ReviewMode::Practice, .word_ids = std::vector<std::string>{"b"}});
  ASSERT_TRUE(via_options.has_value());
  EXPECT_EQ(via_options->scope, (ReviewScope{.kind = K::Selected, .word_ids = {"b"}}));
  EXPECT_EQ(ids(*via_options), std::vector<std::string>{"b"});

  // An explicit scope wins, and word_ids is ignored.
  auto ignored = select({.scope = {.kind = K::New}, .word_ids = std::vector<std::string>{"b"}});
  ASSERT_TRUE(ignored.has_value());
  EXPECT_EQ(ignored->scope.kind, K::New);
  EXPECT_EQ(ids(*ignored), std::vector<std::string>{"a"});

  // An empty id list does not make a Selected scope, so the session stays AllDue rather than being
  // refused with "Select at least one word".
  auto empty_list = select({.word_ids = std::vector<std::string>{}});
  ASSERT_TRUE(empty_list.has_value());
  EXPECT_EQ(empty_list->scope.kind, K::AllDue);
}

TEST_F(ReviewSessionTest, OnlyTheFirstFiveThousandWordsByDueTimeAreCandidates) {
  // 5000 new words due at 1..5000 ms fill the candidate cap.
  app_.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
      "INSERT INTO vocabulary (id, word, normalized_word, status, due_at, created_at, updated_at) "
      "SELECT printf('early-%04d', i), printf('early%04d', i), printf('early%04d', i), 'new', i, "
      "1, 1 FROM n");
  add({.id = "late", .word = "late", .status = "new"});
  using K = ReviewScope::Kind;
  // "late" has no due time, so it sorts after the 5000 earlier rows. It falls outside the
  // candidates and is reported as not found even though the row exists.
  EXPECT_EQ(select({.scope = {.kind = K::Selected, .word_ids = {"late"}}}).error(),
            not_found_error("A selected vocabulary word"));
  auto first = select({.scope = {.kind = K::Selected, .word_ids = {"early-0001"}}});
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->items.size(), 1u);
  auto all = select({});
  ASSERT_TRUE(all.has_value());
  // due_total counts only the candidates: 5000, not 5001.
  EXPECT_EQ(all->due_total, 5000);
  EXPECT_EQ(all->items.size(), 20u);
}

TEST_F(ReviewSessionTest, WordsComeInPriorityOrder) {
  // Listed in the expected order; each differs from the next in one component.
  const std::vector<Word> words = {
      {.id = "overdue-3-days-failed", .word = "p1", .due_at = kNow - 3 * kDay},
      {.id = "overdue-3-days", .word = "p2", .due_at = kNow - 3 * kDay - 1},
      {.id = "overdue-36-hours", .word = "p3", .due_at = kNow - 36 * 3'600'000},
      {.id = "failed-yesterday", .word = "p4"},
      {.id = "lapsed-new", .word = "p6", .status = "new", .lapses = 1},
      {.id = "difficult", .word = "p5", .status = "difficult"},
      {.id = "z-new-25-letters", .word = "abcdefghijklmnopqrstuvwxy", .status = "new"},
      // equal length ranks (two pieces; one piece without a part of speech): by id
      {.id = "m-new-run-away", .word = "run away", .status = "new"},
      {.id = "n-new-run-no-pos", .word = "run", .status = "new", .part_of_speech = std::nullopt},
      {.id = "w-new-run", .word = "run", .status = "new"},
      {.id = "v-new-run-reviewed", .word = "run", .status = "new", .last_reviewed_at = 5},
      {.id = "due-now-weaker", .word = "p8", .recall = 40, .due_at = kNow},
      {.id = "due-23-hours", .word = "p7", .due_at = kNow - 23 * 3'600'000},
      {.id = "due-now", .word = "p9", .due_at = kNow},
      {.id = "weak-10", .word = "p10", .production = 10},
      {.id = "weak-20", .word = "p11", .production = 20},
  };
  for (const auto& w : words) add(w);
  // Within the last day, failing outranks being overdue by 1 ms more: overdue-3-days-failed
  // precedes overdue-3-days.
  answer("overdue-3-days-failed", kNow - kDay, "incorrect");
  answer("failed-yesterday", kNow - kDay, "incorrect");
  auto session = select({});
  ASSERT_TRUE(session.has_value());
  std::vector<std::string> expected;
  for (const auto& w : words) expected.push_back(w.id);
  EXPECT_EQ(ids(*session), expected);

  // 36 hours overdue gives overdue_rank −1 and 23 hours gives 0, so the rank moves only per whole
  // day overdue.
  const auto key36 = db::review_priority_key(session->items[2], kNow, false, CountedEvidence::All);
  EXPECT_EQ(key36.overdue_rank, -1);
  const auto key23 = db::review_priority_key(session->items[12], kNow, false, CountedEvidence::All);
  EXPECT_EQ(key23.overdue_rank, 0);
  // Length ranks from the session: 25 letters gives −3, "run away" and "run" without a part of
  // speech give −2, and plain "run" gives −1.
  EXPECT_EQ(
      db::review_priority_key(session->items[6], kNow, false, CountedEvidence::All).length_rank,
      -3);
  EXPECT_EQ(
      db::review_priority_key(session->items[7], kNow, false, CountedEvidence::All).length_rank,
      -2);
  EXPECT_EQ(
      db::review_priority_key(session->items[8], kNow, false, CountedEvidence::All).length_rank,
      -2);
  EXPECT_EQ(
      db::review_priority_key(session->items[9], kNow, false, CountedEvidence::All).length_rank,
      -1);
}

TEST_F(ReviewSessionTest, AVeryOldDueTimeSaturatesInsteadOfOverflowing) {
  records::VocabularyItem word;
  word.id = "old";
  word.word = "old";
  // kNow minus INT64_MIN would overflow. The rank is expected to clamp to −(INT64_MAX / kDay) days
  // instead.
  word.due_at = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(db::review_priority_key(word, kNow, false, CountedEvidence::All).overdue_rank,
            -(std::numeric_limits<std::int64_t>::max() / kDay));
}

TEST_F(ReviewSessionTest, TheSizeMustBeOneOfTheFourAndIsCheckedFirst) {
  for (int i = 0; i < 25; ++i)
    add({.id = fmt::format("w{:02}", i), .word = fmt::format("w{}", i), .status = "new"});
  for (const std::int64_t size : {5, 10, 15, 20}) {
    // options.limit overrides the size argument of 10: every allowed limit yields exactly that
    // many of the 25 new words.
    auto session = select({.limit = size}, 10);
    ASSERT_TRUE(session.has_value()) << size;
    EXPECT_EQ(session->items.size(), static_cast<std::size_t>(size));
    EXPECT_EQ(session->due_total, 25);
  }
  // With no limit, the size argument of 15 is used.
  EXPECT_EQ(select({}, 15)->items.size(), 15u);
  for (const std::int64_t size : {0, 4, 12, 25}) {
    EXPECT_EQ(select({.limit = size}).error(),
              validation_error("A review session must contain 5, 10, 15 or 20 words."))
        << size;
  }
  // Before any query: a refused size wins over a refused scope.
  EXPECT_EQ(select({.scope = {.kind = ReviewScope::Kind::Group}, .limit = 12}).error(),
            validation_error("A review session must contain 5, 10, 15 or 20 words."));
}

TEST_F(ReviewSessionTest, ReviewedTodayCountsScheduledAnswersSinceTheDayStart) {
  // Answers at −2 days and −1 hour are scheduled, −1 minute is practice, and −1 second carries no
  // mode or evaluation.
  add({.id = "a", .word = "a"});
  answer("a", kNow - 2 * kDay, "correct");
  answer("a", kNow - 3'600'000, "correct");
  answer("a", kNow - 60'000, "incorrect", "practice");
  app_.exec(fmt::format(
      "INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days) VALUES "
      "('a', {}, 'learned', 1)",
      kNow - 1000));
  // Counts the −1 hour row and the −1 second row. Practice is excluded, and the row without a mode
  // is counted.
  EXPECT_EQ(select({})->reviewed_today, 2);  // the last 24 hours by default
  // The day start is inclusive: only the row exactly at kNow − 1000 counts.
  EXPECT_EQ(select({.day_start = kNow - 1000})->reviewed_today, 1);
  // From time 0: the −2 day, −1 hour and −1 second rows; the practice answer is still excluded.
  EXPECT_EQ(select({.day_start = 0})->reviewed_today, 3);
}

TEST_F(ReviewSessionTest, AnEmptyNotebookGivesAnEmptySession) {
  // No rows is not an error: the session is empty with zero totals.
  auto session = select({});
  ASSERT_TRUE(session.has_value());
  EXPECT_TRUE(session->items.empty());
  EXPECT_EQ(session->due_total, 0);
  EXPECT_EQ(session->reviewed_today, 0);
}

}  // namespace
}  // namespace tessavol::testing
