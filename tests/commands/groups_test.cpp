/*
 * Exercises the vocabulary group commands against a NotebookTest database that the tests also seed
 * and adjust with direct SQL. It checks the due, weak and strong counts at each threshold, with AI
 * review on and off. It checks name rules, how deleting the active group clears its setting, and
 * bulk membership changes with their requested and affected counts. It also checks the
 * 2000-distinct-id limit on one call. Table-driven tests wipe the rows they create at the end of
 * each round, so every case starts from the same shape.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/notebook.hpp"
#include "text.hpp"

namespace tessavol::testing {
namespace {

// Milliseconds in one day, matching the units of now_ms, due_at and reviewed_at.
constexpr std::int64_t kDay = 86'400'000;

using GroupsTest = NotebookTest;

// The defaulted == lets EXPECT_EQ compare all three counts at once.
struct Counts {
  int due, weak, strong;
  bool operator==(const Counts&) const = default;
};

// One member's state and its expected counts, since a group holding only that member reports
// exactly that member's classification.
struct StatsCase {
  std::string name;
  std::string columns;            // SET clause applied to a steady, learned member
  std::optional<int> wrong_days;  // an incorrect answer this many days ago
  Counts with_ai_review;          // at level B1, where production cards are given
  Counts without_ai_review;       // production can't be practised and does not count
};

// The cases bracket each threshold. Evidence 44 is weak and due, while 45 is not. Strong needs
// evidence of at least 70 and an interval of at least 21 days. An incorrect answer within 30 days
// makes a word due, so 29 days counts and 31 does not. A 'new' word is due but never strong.
TEST_F(GroupsTest, StatisticsCountAtTheirBoundaries) {
  // Steady: learned, due tomorrow, evidence 80, interval 30 -> strong, neither due nor weak.
  const std::vector<StatsCase> cases = {
      {"steady", "", std::nullopt, {0, 0, 1}, {0, 0, 1}},
      {"evidence 45 is not weak", "recall_evidence = 45", std::nullopt, {0, 0, 0}, {0, 0, 0}},
      {"recall 44 is weak and due", "recall_evidence = 44", std::nullopt, {1, 1, 0}, {1, 1, 0}},
      {"production 44 is weak and due with AI review",
       "production_evidence = 44",
       std::nullopt,
       {1, 1, 0},
       {0, 0, 1}},
      {"production 0 keeps a learned word from being strong with AI review",
       "production_evidence = 0",
       std::nullopt,
       {1, 1, 0},
       {0, 0, 1}},
      {"evidence 70 is strong",
       "recognition_evidence = 70, recall_evidence = 70, production_evidence = 70",
       std::nullopt,
       {0, 0, 1},
       {0, 0, 1}},
      {"evidence 69 is not strong", "recall_evidence = 69", std::nullopt, {0, 0, 0}, {0, 0, 0}},
      {"interval 21 is strong", "review_interval_days = 21", std::nullopt, {0, 0, 1}, {0, 0, 1}},
      {"interval 20 is not strong",
       "review_interval_days = 20",
       std::nullopt,
       {0, 0, 0},
       {0, 0, 0}},
      {"wrong 29 days ago is due", "", 29, {1, 0, 1}, {1, 0, 1}},
      {"wrong 31 days ago is not", "", 31, {0, 0, 1}, {0, 0, 1}},
      {"new with high evidence is due", "status = 'new'", std::nullopt, {1, 0, 0}, {1, 0, 0}},
      {"due yesterday is due",
       fmt::format("due_at = {}", now_ms() - kDay),
       std::nullopt,
       {1, 0, 1},
       {1, 0, 1}},
  };
  // The with-AI-review counts assume level B1, where production cards are given. Production
  // evidence therefore only matters in that mode.
  call_ok("settings_update", {{"patch", {{"learnerCefrLevel", "B1"}}}});
  const std::string group = create_group("Stats");
  // A group with no members reports four zero counts, in this exact key order.
  EXPECT_EQ(call_ok("groups_list")[0]["stats"].dump(),
            R"({"wordCount":0,"dueCount":0,"weakCount":0,"strongCount":0})");
  for (const auto& c : cases) {
    // A fresh member is saved each round because the round ends by deleting all vocabulary. That
    // lets the unfiltered UPDATE below change only this one row.
    const std::string id = save_id("member", {{"groupIds", {group}}});
    exec(fmt::format(
        "UPDATE vocabulary SET status = 'learned', due_at = {}, recognition_evidence = 80, "
        "recall_evidence = 80, production_evidence = 80, review_interval_days = 30",
        now_ms() + kDay));
    if (!c.columns.empty()) exec("UPDATE vocabulary SET " + c.columns);
    // The history row is backdated wrong_days days, so its age falls just inside or just outside
    // the 30-day window.
    if (c.wrong_days)
      exec(
          fmt::format("INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, "
                      "interval_days, evaluation) "
                      "VALUES ('{}', {}, 'again', 1, 'incorrect')",
                      id, now_ms() - *c.wrong_days * kDay));
    // Each case is checked in both modes on the same data, because only production evidence
    // differs between them. For example, production 44 is weak with AI review but strong without
    // it.
    for (const bool ai_review : {true, false}) {
      app_.set_ai_review(ai_review);
      const Json stats = call_ok("groups_list")[0]["stats"];
      EXPECT_EQ(stats["wordCount"], 1) << c.name;
      const Counts counts{stats["dueCount"].get<int>(), stats["weakCount"].get<int>(),
                          stats["strongCount"].get<int>()};
      EXPECT_EQ(counts, ai_review ? c.with_ai_review : c.without_ai_review)
          << c.name << (ai_review ? ", with AI review" : ", without AI review");
      // Every command that answers the group counts alike.
      const Json renamed = call_ok("groups_update", {{"id", group}, {"name", "Stats"}});
      EXPECT_EQ(renamed["stats"], stats) << c.name;
      const Json filed = call_ok("groups_set_folder", {{"id", group}, {"folderId", nullptr}});
      EXPECT_EQ(filed["stats"], stats) << c.name;
    }
    exec("DELETE FROM vocabulary");
  }
}

// Group names follow the same rules as folders: inner spaces collapse, the limit is 60 characters,
// and uniqueness ignores case. A case-only rename of the same group is allowed.
TEST_F(GroupsTest, NamesAreCollapsedLimitedAndUniqueIgnoringCase) {
  const Json made = call_ok("groups_create", {{"name", "  Travel   words "}});
  EXPECT_EQ(made["name"], "Travel words");
  EXPECT_EQ(made["folderId"], nullptr);
  const Reply taken = call("groups_create", {{"name", "TRAVEL WORDS"}});
  EXPECT_EQ(taken.code(), "DUPLICATE");
  EXPECT_EQ(taken.message(), "The group name \"TRAVEL WORDS\" is already in use");
  EXPECT_EQ(call_ok("groups_update", {{"id", made["id"]}, {"name", "travel WORDS"}})["name"],
            "travel WORDS");
  EXPECT_TRUE(call("groups_create", {{"name", std::string(60, 'g')}}).ok());
  EXPECT_EQ(call("groups_create", {{"name", std::string(61, 'g')}}).message(),
            "That vocabulary group name is too long.");
  EXPECT_EQ(call("groups_create", {{"name", "  "}}).message(), "A vocabulary group needs a name.");
  EXPECT_EQ(call("groups_update", {{"id", "nope"}, {"name", "x"}}).message(),
            "That vocabulary group could not be found");
}

// The setting row is inserted by hand so the test can watch it. Deleting another group leaves the
// row, and deleting the active group removes it. The word survives with no groups.
TEST_F(GroupsTest, DeletingTheActiveGroupForgetsIt) {
  const std::string active = create_group("Active");
  const std::string other = create_group("Other");
  const std::string word = save_id("kept", {{"groupIds", {active}}});
  exec("INSERT INTO settings (key, value, updated_at) VALUES ('active_vocabulary_group_id', '" +
       active + "', 0)");
  EXPECT_EQ(call_ok("groups_delete", {{"id", other}}), nullptr);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings WHERE key = 'active_vocabulary_group_id'"), 1);
  EXPECT_EQ(call_ok("groups_delete", {{"id", active}}), nullptr);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM settings WHERE key = 'active_vocabulary_group_id'"), 0);
  EXPECT_EQ(call_ok("vocabulary_get", {{"id", word}})["groups"], Json::array());
  EXPECT_EQ(call("groups_delete", {{"id", active}}).message(),
            "That vocabulary group could not be found");
}

// One bulk call, written with placeholders that the test swaps for real ids before sending.
struct BulkCase {
  std::string name;
  std::string command;
  Json args;                            // "A", "B" stand for the two groups, "w1".."w3" for entries
  // An object means the call must succeed with exactly these counts. A string means it must fail
  // with this message and change nothing.
  Json expected;                        // {"requested", "affected"}, or the error message
  std::vector<std::string> in_a, in_b;  // memberships afterwards
};

// Each round starts with w1 in A, w2 in both A and B, and w3 in no group. requested counts the
// distinct trimmed ids, and affected counts the memberships that actually changed. For example,
// adding w1, w1, w1 and w3 to A requests 2 and affects 1, since only w3 is new. Moving w1, w2 and
// w3 from A to B requests 3 and affects 2, because w3 was never in A.
TEST_F(GroupsTest, BulkMembershipChangesCountWhatChanged) {
  const std::vector<BulkCase> cases = {
      {"add with a repeat",
       "groups_add_words",
       {{"groupId", " A "}, {"wordIds", {"w1", "w1", "w1", "w3"}}},
       {{"requested", 2}, {"affected", 1}},
       {"w1", "w2", "w3"},
       {"w2"}},
      {"add an existing member",
       "groups_add_words",
       {{"groupId", "A"}, {"wordIds", {"w1"}}},
       {{"requested", 1}, {"affected", 0}},
       {"w1", "w2"},
       {"w2"}},
      {"remove",
       "groups_remove_words",
       {{"groupId", "A"}, {"wordIds", {"w1", "w3"}}},
       {{"requested", 2}, {"affected", 1}},
       {"w2"},
       {"w2"}},
      {"move to the same group",
       "groups_move_words",
       {{"fromGroupId", "A"}, {"toGroupId", " A"}, {"wordIds", {"w1", "w2", "w1"}}},
       {{"requested", 2}, {"affected", 0}},
       {"w1", "w2"},
       {"w2"}},
      {"move",
       "groups_move_words",
       {{"fromGroupId", "A"}, {"toGroupId", "B"}, {"wordIds", {"w1", "w2", "w3"}}},
       {{"requested", 3}, {"affected", 2}},
       {},
       {"w1", "w2"}},
      {"empty list",
       "groups_add_words",
       {{"groupId", "A"}, {"wordIds", Json::array()}},
       {{"requested", 0}, {"affected", 0}},
       {"w1", "w2"},
       {"w2"}},
      {"blank word id",
       "groups_add_words",
       {{"groupId", "A"}, {"wordIds", {"w3", " "}}},
       "A vocabulary id is missing.",
       {"w1", "w2"},
       {"w2"}},
      {"blank group id",
       "groups_add_words",
       {{"groupId", "  "}, {"wordIds", {"w3"}}},
       "A vocabulary group id is missing.",
       {"w1", "w2"},
       {"w2"}},
      {"missing words named in order",
       "groups_add_words",
       {{"groupId", "A"}, {"wordIds", {"w3", "ghost", "phantom"}}},
       "Vocabulary word ghost could not be found",
       {"w1", "w2"},
       {"w2"}},
      {"missing group",
       "groups_move_words",
       {{"fromGroupId", "A"}, {"toGroupId", "nope"}, {"wordIds", {"w1"}}},
       "That vocabulary group could not be found",
       {"w1", "w2"},
       {"w2"}},
  };
  for (const auto& c : cases) {
    const std::string a = create_group("A");
    const std::string b = create_group("B");
    std::map<std::string, std::string> ids = {{"A", a}, {"B", b}};
    ids["w1"] = save_id("one", {{"groupIds", {a}}});
    ids["w2"] = save_id("two", {{"groupIds", {a, b}}});
    ids["w3"] = save_id("three");
    // The timestamp baseline of 1 lets the final check count exactly the groups that the call
    // changed.
    exec("UPDATE vocabulary_groups SET updated_at = 1");
    // Trims only to look up the placeholder, then replaces just that part, so surrounding spaces
    // survive. For example, " A " becomes " <id of A> ", which exercises the command's own
    // trimming. Text that is not a placeholder, such as "ghost" or "nope", passes through
    // unchanged.
    const auto real = [&](std::string text) {
      const std::string trimmed = trim_white_space(text);
      return ids.contains(trimmed) ? text.replace(text.find(trimmed), trimmed.size(), ids[trimmed])
                                   : text;
    };
    Json args = Json::object();
    // Text values are substituted directly, and list values element by element, so an empty list
    // stays empty.
    for (const auto& [key, value] : c.args.items()) {
      if (value.is_string()) {
        args[key] = real(value);
      } else {
        args[key] = Json::array();
        for (const auto& id : value) args[key].push_back(real(id));
      }
    }
    const Reply reply = call(c.command, args);
    if (c.expected.is_string()) {
      EXPECT_EQ(reply.message(), c.expected.get<std::string>()) << c.name << ": " << reply;
    } else {
      ASSERT_TRUE(reply.ok()) << c.name << ": " << reply;
      EXPECT_EQ(reply.value, c.expected) << c.name;
    }
    // Returns members in w1, w2, w3 order, which is the order the expected lists use.
    const auto members = [&](const std::string& group) {
      std::vector<std::string> out;
      for (const char* word : {"w1", "w2", "w3"})
        if (scalar(fmt::format(
                "SELECT COUNT(*) FROM vocabulary_group_memberships WHERE group_id = '{}' AND "
                "vocabulary_id = '{}'",
                ids[group], ids[word])) == 1)
          out.push_back(word);
      return out;
    };
    EXPECT_EQ(members("A"), c.in_a) << c.name;
    EXPECT_EQ(members("B"), c.in_b) << c.name;
    // A move that changes something touches both groups and the other commands touch one. A failed
    // call, or one with affected 0, must leave every group's updated_at at 1.
    const bool changed = reply.ok() && reply.value["affected"].get<int>() > 0;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary_groups WHERE updated_at > 1"),
              changed ? (c.command == "groups_move_words" ? 2 : 1) : 0)
        << c.name;
    exec("DELETE FROM vocabulary; DELETE FROM vocabulary_groups");
  }
}

// Sends 1999 copies of one real id, 2000 distinct unknown ids and one blank id. The blank is
// reported first, even though the list is also too long.
TEST_F(GroupsTest, AtMostTwoThousandDistinctWordIds) {
  const std::string group = create_group("Many");
  const std::string word = save_id("real");
  Json ids = Json::array();
  for (int i = 0; i < 1999; ++i) ids.push_back(word);
  for (int i = 0; i < 2000; ++i) ids.push_back("id-" + std::to_string(i));
  ids.push_back(" ");
  EXPECT_EQ(call("groups_add_words", {{"groupId", group}, {"wordIds", ids}}).message(),
            "A vocabulary id is missing.");
  // Without the blank, the list holds 2001 distinct ids among 3999 entries. The call is refused
  // for size, which shows that repeats do not count toward the limit.
  ids.erase(ids.size() - 1);
  EXPECT_EQ(call("groups_add_words", {{"groupId", group}, {"wordIds", ids}}).message(),
            "Too many words were selected at once.");
  ids.erase(ids.size() - 1);  // 2000 distinct: the first unknown id is reported, not the size
  EXPECT_EQ(call("groups_add_words", {{"groupId", group}, {"wordIds", ids}}).message(),
            "Vocabulary word id-0 could not be found");
  // None of the three calls wrote a membership, not even for the one real word.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary_group_memberships"), 0);
}

}  // namespace
}  // namespace tessavol::testing
