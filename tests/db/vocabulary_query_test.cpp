/*
 * Tests the vocabulary query layer: build_vocabulary_where turns a VocabularyFilter into WHERE
 * text plus bound parameters, and query_vocabulary runs it against a notebook database. The first
 * test compares the generated text and parameters exactly, and checks time parameters against
 * clock readings taken around the call. The later tests save words through the NotebookTest
 * fixture, adjust rows with raw SQL, and check which words come back and in what order. All
 * database work goes through the fixture's app_.with_db, wrapped by db. The last test checks the
 * limit and offset clamps without a database.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "db/vocabulary.hpp"
#include "support/notebook.hpp"
#include "text.hpp"

namespace tessavol::db {
namespace {

using records::VocabularyFilter;
using records::VocabularySort;
using records::VocabularyStatus;
using testing::Json;

// A parameter as the test writes it: texts and integers, or a time (checked against now).
struct Param {
  // Text parameters compare exactly. Now must fall between the clock readings taken around the
  // call, and NowMinusWindow between the same readings less thirty days.
  enum class Kind { Text, Integer, Now, NowMinusWindow } kind;
  std::string text;
  std::int64_t integer = 0;
};
Param t(std::string text) {
  return {Param::Kind::Text, std::move(text)};
}
Param now() {
  return {Param::Kind::Now, {}};
}
Param window() {
  return {Param::Kind::NowMinusWindow, {}};
}

// One build_vocabulary_where case: the filter, the exact WHERE text expected (empty when no
// condition applies) and the parameters in binding order.
struct WhereCase {
  std::string name;
  VocabularyFilter filter;
  std::string text;
  std::vector<Param> params;
};

// Each of the six placeholders gets the same %query% pattern. ESCAPE '\' lets the builder mark %,
// _ and backslash in the query as literal, which LikeWildcardsInTheQueryMatchLiterally checks.
constexpr std::string_view kSearch =
    "(v.word LIKE ? ESCAPE '\\' OR v.translation LIKE ? ESCAPE '\\' OR v.definition LIKE ? ESCAPE "
    "'\\' OR "
    "v.example LIKE ? ESCAPE '\\' OR v.context_sentence LIKE ? ESCAPE '\\' OR v.personal_note LIKE "
    "? ESCAPE '\\')";
// A query holding an apostrophe mark reads the stored text with its marks folded too.
constexpr std::string_view kFoldedSearch =
    "(fold_apostrophes(v.word) LIKE ? ESCAPE '\\' OR fold_apostrophes(v.translation) LIKE ? "
    "ESCAPE '\\' OR fold_apostrophes(v.definition) LIKE ? ESCAPE '\\' OR "
    "fold_apostrophes(v.example) LIKE ? ESCAPE '\\' OR fold_apostrophes(v.context_sentence) LIKE ? "
    "ESCAPE '\\' OR fold_apostrophes(v.personal_note) LIKE ? ESCAPE '\\')";
// Binds one parameter, the trimmed group id.
constexpr std::string_view kInGroup =
    "EXISTS (SELECT 1 FROM vocabulary_group_memberships gm WHERE gm.vocabulary_id = v.id AND "
    "gm.group_id = ?)";
// Binds nothing and matches entries that have no membership row at all.
constexpr std::string_view kNoGroup =
    "NOT EXISTS (SELECT 1 FROM vocabulary_group_memberships gm WHERE gm.vocabulary_id = v.id)";

// An entry that needs review, counting all three evidences or recognition and recall alone.
constexpr std::string_view kNeedsReview =
    "( v.status IN ('new', 'difficult') OR (v.due_at IS NOT NULL AND v.due_at <= ?) OR "
    "MIN(v.recognition_evidence, v.recall_evidence, v.production_evidence) < 45 OR EXISTS ( SELECT "
    "1 FROM review_history h WHERE h.vocabulary_id = v.id AND h.evaluation = 'incorrect' AND "
    "h.reviewed_at >= ? ) )";
// Same as kNeedsReview, except that the evidence minimum leaves production out; it is used when
// counted_evidence is RecognitionAndRecall. In both, the first ? is now for due_at and the second
// is now minus thirty days for reviewed_at.
constexpr std::string_view kNeedsPractisedReview =
    "( v.status IN ('new', 'difficult') OR (v.due_at IS NOT NULL AND v.due_at <= ?) OR "
    "MIN(v.recognition_evidence, v.recall_evidence) < 45 OR EXISTS ( SELECT 1 FROM "
    "review_history h WHERE h.vocabulary_id = v.id AND h.evaluation = 'incorrect' AND "
    "h.reviewed_at >= ? ) )";

// db runs a body on the app's connection and returns whatever the body returns.
class VocabularyQueryTest : public testing::NotebookTest {
 protected:
  template <class Body>
  auto db(Body&& body) {
    return app_.with_db(std::forward<Body>(body));
  }
  // Returns only the words of query_vocabulary's result, in its order. A failed query records a
  // test failure and yields an empty list, so the caller's comparison also fails.
  std::vector<std::string> words(const VocabularyFilter& filter) {
    auto items = db([&](sqlite::Connection& conn) { return query_vocabulary(conn, filter); });
    EXPECT_TRUE(items.has_value()) << items.error().text;
    std::vector<std::string> out;
    for (const auto& item : items.value_or(std::vector<VocabularyItem>{})) out.push_back(item.word);
    return out;
  }
};

// Each case sets one filter field on its own. The last case combines them all to fix the clause
// order: query, status, favourites, source note, due, study ready, group, ungrouped, tags.
TEST_F(VocabularyQueryTest, WhereTextAndParametersFollowTheConditionsInOrder) {
  // The group must exist, because an unknown id makes the build fail (see UnknownGroupIsNotFound).
  const std::string group = create_group("Travel");
  // '  cat ' trims to cat and becomes %cat%, bound once for each searched column.
  const std::vector<Param> six_cat(6, t("%cat%"));
  // Blank query, note id and group id are dropped after trimming. The note id is bound untrimmed,
  // but the group id is trimmed. Status binds as its lowercase name, favourites_only adds no
  // parameter, and counted_evidence only changes the study-ready clause. With tags A, B, A every
  // id is bound, repeats included, but HAVING compares against 2, the number of distinct ids.
  std::vector<WhereCase> cases = {
      {"no condition", {}, "", {}},
      {"blank texts add nothing",
       {.query = "   ", .source_note_id = " ", .group_id = "  "},
       "",
       {}},
      {"status and favourites",
       {.status = VocabularyStatus::Learned, .favorites_only = true},
       " WHERE v.status = ? AND v.is_favorite = 1",
       {t("learned")}},
      {"query trimmed into six patterns",
       {.query = "  cat "},
       fmt::format(" WHERE {}", kSearch),
       six_cat},
      {"a query with an apostrophe mark, folded",
       {.query = "qo\u2019sh"},
       fmt::format(" WHERE {}", kFoldedSearch),
       std::vector<Param>(6, t("%qo'sh%"))},
      {"note id as received", {.source_note_id = " n1"}, " WHERE v.source_note_id = ?", {t(" n1")}},
      {"due only", {.due_only = true}, " WHERE v.due_at IS NOT NULL AND v.due_at <= ?", {now()}},
      {"study ready",
       {.study_ready = true},
       fmt::format(" WHERE {}", kNeedsReview),
       {now(), window()}},
      {"study ready without production",
       {.study_ready = true, .counted_evidence = records::CountedEvidence::RecognitionAndRecall},
       fmt::format(" WHERE {}", kNeedsPractisedReview),
       {now(), window()}},
      {"which evidences count alone adds nothing",
       {.counted_evidence = records::CountedEvidence::RecognitionAndRecall},
       "",
       {}},
      {"group trimmed",
       {.group_id = " " + group + " "},
       fmt::format(" WHERE {}", kInGroup),
       {t(group)}},
      {"ungrouped", {.ungrouped_only = true}, fmt::format(" WHERE {}", kNoGroup), {}},
      {"tags all-of with repeats",
       {.tag_ids = std::vector<std::string>{"A", "B", "A"}},
       " WHERE v.id IN (SELECT vocabulary_id FROM vocabulary_tags WHERE tag_id IN (?, ?, ?) GROUP "
       "BY vocabulary_id "
       "HAVING COUNT(DISTINCT tag_id) = 2)",
       {t("A"), t("B"), t("A")}},
      {"every condition",
       {.query = "cat",
        .status = VocabularyStatus::New,
        .favorites_only = true,
        .tag_ids = std::vector<std::string>{"A"},
        .source_note_id = "n1",
        .due_only = true,
        .study_ready = true,
        .group_id = group,
        .ungrouped_only = true},
       fmt::format(
           " WHERE {} AND v.status = ? AND v.is_favorite = 1 AND v.source_note_id = ? AND v.due_at "
           "IS NOT "
           "NULL AND v.due_at <= ? AND {} AND {} AND {} AND v.id IN (SELECT vocabulary_id FROM "
           "vocabulary_tags WHERE tag_id IN (?) GROUP BY vocabulary_id HAVING COUNT(DISTINCT "
           "tag_id) = 1)",
           kSearch, kNeedsReview, kInGroup, kNoGroup),
       {}},
  };
  // The combined case's parameters are appended here because six_cat opens the list. After the six
  // patterns come status, note id, due's now, study ready's now and now minus window, the group id
  // and the tag.
  cases.back().params = six_cat;
  for (auto p : {t("new"), t("n1"), now(), now(), window(), t(group), t("A")})
    cases.back().params.push_back(p);

  for (const auto& c : cases) {
    // before and after bracket the call, so time parameters can be checked without a fixed clock.
    const std::int64_t before = now_ms();
    auto where =
        db([&](sqlite::Connection& conn) { return build_vocabulary_where(conn, c.filter); });
    const std::int64_t after = now_ms();
    ASSERT_TRUE(where.has_value()) << c.name << ": " << where.error().text;
    EXPECT_EQ(where->text, c.text) << c.name;
    // ASSERT stops the test on a length mismatch before the loop below indexes past the end of
    // got.
    ASSERT_EQ(where->params.size(), c.params.size()) << c.name;
    for (std::size_t i = 0; i < c.params.size(); ++i) {
      const auto& want = c.params[i];
      const auto& got = where->params[i];
      // Text parameters hold std::string and the rest hold std::int64_t milliseconds; std::get
      // throws if the variant holds the other type.
      if (want.kind == Param::Kind::Text) {
        EXPECT_EQ(std::get<std::string>(got), want.text) << c.name << " #" << i;
        continue;
      }
      // 2'592'000'000 ms is 30 × 86'400'000, or thirty days. For example, with before =
      // 5'000'000'000 a window parameter must be at least 2'408'000'000.
      const std::int64_t shift = want.kind == Param::Kind::Now ? 0 : 2'592'000'000;
      EXPECT_GE(std::get<std::int64_t>(got), before - shift) << c.name << " #" << i;
      EXPECT_LE(std::get<std::int64_t>(got), after - shift) << c.name << " #" << i;
    }
  }
}

// A missing group makes the whole build fail with NOT_FOUND instead of producing a clause that
// matches nothing.
TEST_F(VocabularyQueryTest, UnknownGroupIsNotFound) {
  auto where = db(
      [](sqlite::Connection& conn) { return build_vocabulary_where(conn, {.group_id = "nope"}); });
  ASSERT_FALSE(where.has_value());
  EXPECT_EQ(where.error(), not_found_error("That vocabulary group"));
}

// The words come in pairs that differ only where the wildcard sits, so each query must match its
// literal character. A bare % would also match 1000 sure, _ would match snakeXcase, and k\s read
// as an escape would become ks and match backslash.
TEST_F(VocabularyQueryTest, LikeWildcardsInTheQueryMatchLiterally) {
  for (const char* word :
       {"100% sure", "1000 sure", "snake_case", "snakeXcase", "back\\slash", "backslash"})
    save(word);
  EXPECT_EQ(words({.query = "%"}), std::vector<std::string>{"100% sure"});
  EXPECT_EQ(words({.query = "_"}), std::vector<std::string>{"snake_case"});
  EXPECT_EQ(words({.query = "k\\s"}), std::vector<std::string>{"back\\slash"});
  // The SQL-like text is only a bound pattern: it matches nothing, and the count of six rows shows
  // the table is intact.
  EXPECT_EQ(words({.query = "'; DROP TABLE vocabulary; --"}), std::vector<std::string>{});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary"), 6);
}

// dog matches through personalNote, ignoring case ("My Cat"). bird's partOfSpeech and
// pronunciation are not searched, so bird is left out.
TEST_F(VocabularyQueryTest, QuerySearchesTheSixTextColumnsOnly) {
  save("concatenate");
  save("dog", {{"personalNote", "My Cat likes it"}});
  save("bird", {{"partOfSpeech", "cat"}, {"pronunciation", "cat"}});
  EXPECT_EQ(words({.query = "cat", .sort = VocabularySort::Alphabetical}),
            (std::vector<std::string>{"concatenate", "dog"}));
}

// The notebook's search finds a meaning whatever apostrophe mark was typed or stored; a mark left
// out is another word.
TEST_F(VocabularyQueryTest, EveryApostropheMarkFindsEveryOther) {
  // The stored marks differ: U+02BB in add, ASCII in win, U+2019 in garden, none in spoon. Every
  // typed mark, including a backtick and U+00B4, folds to the same form on both sides, and ASCII
  // case is ignored (QO`SH).
  save("add", {{"translation", "qo\u02bbshmoq"}});
  save("win", {{"translation", "g'alaba"}});
  save("garden", {{"personalNote", "bog\u2019 yoni"}});
  save("spoon", {{"translation", "qoshiq"}});
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"qo'shmoq", {"add"}},   {"qo\u2019shmoq", {"add"}}, {"QO`SH", {"add"}},
      {"g\u02bbalaba", {"win"}}, {"g\u02bcalaba", {"win"}}, {"g\u00b4al", {"win"}},
      {"bog'", {"garden"}},    {"bog\u02bb yoni", {"garden"}}, {"qosh", {"spoon"}},
      {"qoshmoq", {}},
  };
  // qoshmoq finds nothing: with the mark left out it matches neither qo'shmoq nor qoshiq.
  for (const auto& [query, found] : cases)
    EXPECT_EQ(words({.query = query, .sort = VocabularySort::Alphabetical}), found) << query;
  // Folding applies only inside the search; the stored translation keeps its U+02BB.
  EXPECT_EQ(text("SELECT translation FROM vocabulary WHERE word = 'add'"), "qo\u02bbshmoq");
}

TEST_F(VocabularyQueryTest, SortsOrderAsNamed) {
  for (const char* word : {"cherry", "apple", "Banana", "date"}) save(word);
  const std::int64_t day = 86'400'000;
  const std::int64_t now = now_ms();
  // apple is due yesterday and cherry tomorrow, while the others have no due date. created_at is 5
  // for Banana, 6 for date and 1 for apple and cherry.
  exec(
      fmt::format("UPDATE vocabulary SET due_at = CASE word WHEN 'cherry' THEN {} WHEN 'apple' "
                  "THEN {} ELSE NULL "
                  "END, created_at = CASE word WHEN 'Banana' THEN 5 WHEN 'date' THEN 6 ELSE 1 END",
                  now + day, now - day));
  // Alphabetical order ignores case, so Banana falls between apple and cherry.
  EXPECT_EQ(words({.sort = VocabularySort::Alphabetical}),
            (std::vector<std::string>{"apple", "Banana", "cherry", "date"}));
  // DueSoonest puts dated entries first, earliest first, then the undated ones with the later
  // created_at first (date at 6 before Banana at 5).
  EXPECT_EQ(words({.sort = VocabularySort::DueSoonest}),
            (std::vector<std::string>{"apple", "cherry", "date", "Banana"}));
  // The default order puts the newest created first. cherry and apple tie at 1, and the
  // expectation places cherry first.
  EXPECT_EQ(words({}), (std::vector<std::string>{"date", "Banana", "cherry", "apple"}));
}

TEST_F(VocabularyQueryTest, TagFilterNeedsEveryListedTag) {
  save("both", {{"tags", {"A", "B"}}});
  save("only a", {{"tags", {"A"}}});
  const std::string a = text("SELECT id FROM tags WHERE name = 'A'");
  const std::string b = text("SELECT id FROM tags WHERE name = 'B'");
  // Both ids must be present, so only both qualifies.
  EXPECT_EQ(words({.tag_ids = std::vector<std::string>{a, b}}), std::vector<std::string>{"both"});
  // A repeated id counts once, so a, a asks only for tag A and both entries match.
  EXPECT_EQ(
      words({.tag_ids = std::vector<std::string>{a, a}, .sort = VocabularySort::Alphabetical}),
      (std::vector<std::string>{"both", "only a"}));
}

// steady is learned, due tomorrow and at 80 in all evidences, so only a recent incorrect review
// can make it study-ready.
TEST_F(VocabularyQueryTest, StudyReadyCountsAnIncorrectAnswerWithinThirtyDays) {
  const std::string id = save_id("steady");
  const std::int64_t now = now_ms();
  const std::int64_t day = 86'400'000;
  exec(fmt::format(
      "UPDATE vocabulary SET status = 'learned', due_at = {}, recognition_evidence = 80, "
      "recall_evidence = 80, production_evidence = 80",
      now + day));
  // Replaces all history with one incorrect review days_ago days back, then lists the study-ready
  // words.
  const auto answered = [&](std::int64_t days_ago) {
    exec("DELETE FROM review_history");
    exec(
        fmt::format("INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, "
                    "interval_days, evaluation) "
                    "VALUES ('{}', {}, 'again', 1, 'incorrect')",
                    id, now - days_ago * day));
    return words({.study_ready = true});
  };
  EXPECT_EQ(answered(10), std::vector<std::string>{"steady"});
  // 31 days back lies before now minus thirty days, so the review no longer counts.
  EXPECT_EQ(answered(31), std::vector<std::string>{});
}

// Production can't be practised without the answer-review endpoint: recognition and recall at
// 45 or more make a word that is not due and not failed ready to rest.
TEST_F(VocabularyQueryTest, StudyReadyCountsTheGivenEvidences) {
  // All entries are learning and due tomorrow, so evidence alone decides readiness.
  const std::int64_t tomorrow = now_ms() + 86'400'000;
  struct Word {
    std::string word;
    int recognition, recall, production;
  };
  // With all evidences counted, the minimums are 0, 44 and 80, so practised and recall-44 fall
  // under 45. Counting recognition and recall only gives 60, 44 and 80, which leaves recall-44
  // alone.
  const std::vector<Word> notebook = {
      {"practised", 60, 60, 0}, {"recall-44", 60, 44, 90}, {"strong", 80, 80, 80}};
  for (const auto& w : notebook) {
    const std::string id = save_id(w.word);
    exec(fmt::format(
        "UPDATE vocabulary SET status = 'learning', due_at = {}, recognition_evidence = {}, "
        "recall_evidence = {}, production_evidence = {} WHERE id = '{}'",
        tomorrow, w.recognition, w.recall, w.production, id));
  }
  const auto ready = [&](records::CountedEvidence counted) {
    return words(
        {.study_ready = true, .counted_evidence = counted, .sort = VocabularySort::Alphabetical});
  };
  EXPECT_EQ(ready(records::CountedEvidence::All),
            (std::vector<std::string>{"practised", "recall-44"}));
  EXPECT_EQ(ready(records::CountedEvidence::RecognitionAndRecall),
            std::vector<std::string>{"recall-44"});
}

// 450 rows is more than 400, so the loop also checks entries after the first 400.
TEST_F(VocabularyQueryTest, EntriesBeyondTheFirstRunOfFourHundredCarryTheirTagsAndGroups) {
  const std::string group = create_group("Bulk");
  save("seed", {{"tags", {"Bulk tag"}}});
  const std::string tag = text("SELECT id FROM tags WHERE name = 'Bulk tag'");
  // Removes the seed entry but keeps the tag it created, whose id is reused below.
  exec("DELETE FROM vocabulary");
  // Each of the 450 generated rows gets the bulk tag, the tag-sys-important tag and membership in
  // the group.
  exec(fmt::format(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 450) "
      "INSERT INTO vocabulary (id, word, normalized_word, status, created_at, updated_at) "
      "SELECT 'v' || i, 'w' || i, 'w' || i, 'learning', i, i FROM n; "
      "INSERT INTO vocabulary_tags (vocabulary_id, tag_id) SELECT id, '{}' FROM vocabulary; "
      "INSERT INTO vocabulary_tags (vocabulary_id, tag_id) SELECT id, 'tag-sys-important' FROM "
      "vocabulary; "
      "INSERT INTO vocabulary_group_memberships (group_id, vocabulary_id, created_at) SELECT '{}', "
      "id, 0 "
      "FROM vocabulary",
      tag, group));
  auto items = db([](sqlite::Connection& conn) { return query_vocabulary(conn, {}); });
  ASSERT_TRUE(items.has_value());
  ASSERT_EQ(items->size(), 450u);
  for (std::size_t i = 0; i < items->size(); ++i) {
    const auto& item = (*items)[i];
    ASSERT_EQ(item.tags.size(), 2u) << "entry " << i + 1;
    // Every entry is expected to list Important before Bulk tag.
    EXPECT_EQ(item.tags[0].name, "Important") << "entry " << i + 1;
    EXPECT_EQ(item.tags[1].name, "Bulk tag") << "entry " << i + 1;
    ASSERT_EQ(item.groups.size(), 1u) << "entry " << i + 1;
    EXPECT_EQ(item.groups[0].name, "Bulk") << "entry " << i + 1;
  }
}

// 5100 rows read with a limit of 200'000 shows the result is not cut at 5000 when the caller asks
// for more.
TEST_F(VocabularyQueryTest, InternalCallersGetMoreThanFiveThousandEntries) {
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5100) "
      "INSERT INTO vocabulary (id, word, normalized_word, created_at, updated_at) "
      "SELECT 'v' || i, 'w' || i, 'w' || i, i, i FROM n");
  auto all =
      db([](sqlite::Connection& conn) { return query_vocabulary(conn, {.limit = 200'000}); });
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(all->size(), 5100u);
}

// given is passed to both vocabulary_limit and vocabulary_offset; limit and offset are their
// expected results.
struct BoundCase {
  std::optional<std::int64_t> given;
  std::int64_t limit;
  std::int64_t offset;
};

TEST(VocabularyBoundsTest, LimitAndOffsetAreClamped) {
  // Limit: missing, zero or negative gives 500, and larger values cap at 200'000 (200'001 gives
  // 200'000). Offset: missing, zero or negative gives 0, and other values pass through up to
  // 1'000'000 (2'000'000 gives 1'000'000).
  const std::vector<BoundCase> cases = {
      {std::nullopt, 500, 0},          {0, 500, 0},  {-3, 500, 0},
      {10'000, 10'000, 10'000},        {-5, 500, 0}, {200'001, 200'000, 200'001},
      {2'000'000, 200'000, 1'000'000},
  };
  for (const auto& c : cases) {
    // value_or(-999) only labels the failure message when given is nullopt.
    EXPECT_EQ(vocabulary_limit(c.given), c.limit) << c.given.value_or(-999);
    EXPECT_EQ(vocabulary_offset(c.given), c.offset) << c.given.value_or(-999);
  }
}

}  // namespace
}  // namespace tessavol::db
