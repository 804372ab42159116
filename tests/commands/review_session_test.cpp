/*
 * Checks the review_session command end to end through a NotebookTest fixture: each test fills the
 * notebook with words, sometimes by raw SQL on the vocabulary and review_history tables, then
 * calls the command and inspects the reply. Replies are checked for session size, due totals, the
 * echoed scope and label, and the exercise type of each card. One test also checks that
 * review_due_count, stats_dashboard, groups_list and vocabulary_list report the same due and weak
 * words as a session does. Settings such as the session size and learner level are changed with
 * settings_update before the session is asked for. The environment seen by the app is swapped to
 * turn answer review on or off. Argument parsing is checked separately: malformed arguments come
 * back as refusals rather than error replies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fakes/fake_server.hpp"
#include "support/notebook.hpp"
#include "text.hpp"

namespace tessavol::testing {
namespace {

// Fixture adding two helpers: one seeds a notebook with due and non-due words, the other calls
// review_session with the given arguments.
class ReviewSessionCommandTest : public NotebookTest {
 protected:
  // n new words (due at once) and settled learned words that need no review.
  void fill(int new_words, int settled_words) {
    // Each fresh word gets its own numbered translation, so the translations are distinct;
    // recognition cards need these distinct meanings to build their choices.
    for (int i = 0; i < new_words; ++i)
      save("fresh" + std::to_string(i), {{"translation", "tarjima " + std::to_string(i)}});
    for (int i = 0; i < settled_words; ++i) {
      // The saved id is spliced into a raw UPDATE. The word becomes learned, with no due time and
      // every evidence at 90, so no scheduled session or due count includes it.
      const std::string id = save_id("settled" + std::to_string(i));
      exec(
          "UPDATE vocabulary SET status = 'learned', due_at = NULL, recognition_evidence = 90, "
          "recall_evidence = 90, production_evidence = 90 WHERE id = '" +
          id + "'");
    }
  }
  Reply session(Json args) { return call("review_session", std::move(args)); }
};

TEST_F(ReviewSessionCommandTest, TopLevelLimitAppliesOnlyWithoutOptions) {
  fill(25, 0);
  struct Case {
    std::string name;
    Json args;
    // How a case is checked: a positive size is the expected item count, and 0 means the
    // validation reply is expected instead.
    int size;  // 0: the size message
  };
  // Trace of the cases: top-level 12 is not one of 5, 10, 15 or 20, so it gets the validation
  // error. A null options value counts as absent, so top-level 5 applies. An options object with
  // no limit falls back to the setting's 10 and ignores the top-level limit.
  const std::vector<Case> cases = {
      {"no arguments: the setting's 10", Json::object(), 10},
      {"top-level 15", {{"limit", 15}}, 15},
      {"top-level 12", {{"limit", 12}}, 0},
      {"options null, top-level 5", {{"options", nullptr}, {"limit", 5}}, 5},
      {"options limit 20 wins over top-level 12",
       {{"options", {{"limit", 20}}}, {"limit", 12}},
       20},
      {"options without limit ignore top-level 5", {{"options", Json::object()}, {"limit", 5}}, 10},
  };
  for (const auto& c : cases) {
    const Reply reply = session(c.args);
    if (c.size == 0) {
      EXPECT_EQ(reply.code(), "VALIDATION") << c.name << ": " << reply;
      EXPECT_EQ(reply.message(), "A review session must contain 5, 10, 15 or 20 words.");
      continue;
    }
    ASSERT_TRUE(reply.ok()) << c.name << ": " << reply;
    EXPECT_EQ(reply.value["items"].size(), static_cast<std::size_t>(c.size)) << c.name;
    EXPECT_EQ(reply.value["cards"].size(), static_cast<std::size_t>(c.size)) << c.name;
    // dueTotal is all 25 fresh words however many the session takes, so it is independent of the
    // limit.
    EXPECT_EQ(reply.value["dueTotal"], 25) << c.name;
  }
}

TEST_F(ReviewSessionCommandTest, TheSessionSizeSettingIsTheDefault) {
  fill(25, 0);
  // The notebook holds 25 due words, so getting 5 items rather than 10 shows the patched setting
  // replaced the default size.
  call_ok("settings_update", {{"patch", {{"reviewSessionSize", 5}}}});
  const Reply reply = session(Json::object());
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value["items"].size(), 5u);
}

TEST_F(ReviewSessionCommandTest, AnswersTheSessionWithOneUnguidedCardPerWord) {
  // 3 due words and 37 settled ones make 40 in all. The scheduled session takes only the 3 due,
  // while the later practice session can fill the default 10 from all 40.
  fill(3, 37);
  call_ok("settings_update", {{"patch", {{"learnerCefrLevel", "B1"}}}});
  const Reply reply =
      session({{"options", {{"mode", "scheduled"}, {"scope", {{"kind", "allDue"}}}}}});
  ASSERT_TRUE(reply.ok()) << reply;
  const Json& value = reply.value;
  std::vector<std::string> keys;
  // Collects the reply's keys in iteration order, so an added, missing or reordered field fails
  // the comparison below.
  for (const auto& [key, _] : value.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"mode", "scope", "scopeLabel", "items", "cards",
                                            "dueTotal", "reviewedToday", "aiReview"}));
  EXPECT_EQ(value["mode"], "scheduled");
  EXPECT_EQ(value["scope"], Json({{"kind", "allDue"}}));
  EXPECT_TRUE(value["scopeLabel"].is_null());
  EXPECT_EQ(value["dueTotal"], 3);
  EXPECT_EQ(value["reviewedToday"], 0);
  EXPECT_EQ(value["aiReview"], false);
  ASSERT_EQ(value["items"].size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Card i must wrap items[i] itself, so cards and items stay parallel arrays.
    const Json& card = value["cards"][i];
    EXPECT_EQ(card["item"], value["items"][i]);
    EXPECT_EQ(card["exercise"]["wordId"], value["items"][i]["id"]);
    EXPECT_EQ(card["exercise"]["guided"], false);
    // New words with three distinct translations: recognition cards over the session's words.
    EXPECT_EQ(card["exercise"]["exerciseType"], "recognition");
    EXPECT_EQ(card["exercise"]["choices"].size(), 3u);
    EXPECT_TRUE(card["exercise"]["answerPlaceholder"].is_null());
  }

  // Practice mode does not restrict to due words: it fills the default 10 from the 40 words, while
  // dueTotal still reports only the 3 due ones.
  const Reply practice = session({{"options", {{"mode", "practice"}}}});
  ASSERT_TRUE(practice.ok()) << practice;
  EXPECT_EQ(practice.value["mode"], "practice");
  EXPECT_EQ(practice.value["items"].size(), 10u);
  EXPECT_EQ(practice.value["dueTotal"], 3);
}

// The cards follow whether answers can go to the answer-review endpoint: without a usable one a
// word with a meaning gets a card the fixed rules grade; a word with none still gets a sentence,
// and the session says that nothing can check it.
TEST_F(ReviewSessionCommandTest, WithoutAiReviewWordsWithAMeaningGetLocallyGradedCards) {
  call_ok("settings_update", {{"patch", {{"learnerCefrLevel", "B1"}}}});
  const std::string harbour = save_id("harbour", {{"translation", "bandargoh"}});
  const std::string meadow = save_id("meadow");
  // The UPDATE has no WHERE clause, so both saved words get the same evidences; that way only the
  // presence of a meaning separates them.
  exec(
      "UPDATE vocabulary SET recognition_evidence = 60, recall_evidence = 60, "
      "production_evidence = 40");
  const std::map<std::string, std::string> configured = {
      {"TESSAVOL_REVIEW_AI_ENDPOINT", "https://review.invalid/v1"},
      {"TESSAVOL_REVIEW_AI_MODEL", "review-model-1"},
      {"TESSAVOL_REVIEW_AI_TOKEN", "token-1"}};
  // Copies the complete configuration and overrides one variable, so each case below breaks
  // exactly one part of it.
  auto with = [&](const std::string& name, const std::string& value) {
    auto env = configured;
    env[name] = value;
    return env;
  };
  struct Case {
    std::string name;
    std::map<std::string, std::string> env;
    std::string harbour_type;
  };
  const std::vector<Case> cases = {
      {"no variables", {}, "activeRecall"},
      {"a blank endpoint", with("TESSAVOL_REVIEW_AI_ENDPOINT", " "), "activeRecall"},
      {"a blank model", with("TESSAVOL_REVIEW_AI_MODEL", ""), "activeRecall"},
      {"a blank token", with("TESSAVOL_REVIEW_AI_TOKEN", "\t"), "activeRecall"},
      {"an endpoint that is no HTTPS address",
       with("TESSAVOL_REVIEW_AI_ENDPOINT", "http://review.invalid/v1"), "activeRecall"},
      {"all three", configured, "translation"},
  };
  for (const auto& c : cases) {
    // The environment is replaced before each call, so each case sees only its own variables.
    app_.state().env = fakes::env_of(c.env);
    const Reply reply = session(Json::object());
    ASSERT_TRUE(reply.ok()) << c.name << ": " << reply;
    std::map<std::string, std::string> types;
    // Maps each word id to the exercise type of its card, so the checks do not depend on card
    // order.
    for (const auto& card : reply.value["cards"])
      types[card["item"]["id"]] = card["exercise"]["exerciseType"];
    EXPECT_EQ(types[harbour], c.harbour_type) << c.name;
    EXPECT_EQ(types[meadow], "sentenceProduction") << c.name;
    // aiReview must be true exactly where harbour got a translation card, which here is only the
    // case with all three variables set and an HTTPS endpoint.
    EXPECT_EQ(reply.value["aiReview"], c.harbour_type == "translation") << c.name;
  }
}

// Production is practised only with the answer-review endpoint and from level B1 on; elsewhere
// recognition and recall alone decide whether a word is weak: a word practised to 60/60 with
// production 0 rests until it is due. The due count, the dashboard, the group statistics, a
// scheduled session, the weak scope and the study-ready listing all agree.
TEST_F(ReviewSessionCommandTest, EveryDueFigureFollowsTheEvidencesTheLearnerCanPractise) {
  struct Word {
    std::string word;
    // One row per word, giving expected membership in the due and weak sets both when production
    // counts and when it does not.
    std::string columns;  // status, evidences and due time
    bool due_counting_production, due_without_production;
    bool weak_counting_production, weak_without_production;
  };
  const std::int64_t now = now_ms();
  // One day in milliseconds, matching the millisecond timestamps stored in due_at and reviewed_at.
  const std::int64_t day = 86'400'000;
  // Builds the SET clause that gives a word its status, three evidences and due time.
  const auto set = [&](const std::string& status, int recognition, int recall, int production,
                       std::int64_t due_at) {
    return "status = '" + status + "', recognition_evidence = " + std::to_string(recognition) +
           ", recall_evidence = " + std::to_string(recall) +
           ", production_evidence = " + std::to_string(production) +
           ", due_at = " + std::to_string(due_at);
  };
  // Trace of the rows: practised (60/60/0, due tomorrow) is due and weak only when production
  // counts. due has a due time of yesterday, so it is due everywhere but weak only when production
  // counts. failed is due tomorrow but is due everywhere because of the incorrect history row
  // added below.
  const std::vector<Word> words = {
      {"practised", set("learning", 60, 60, 0, now + day), true, false, true, false},
      {"recall-weak", set("learning", 60, 40, 90, now + day), true, true, true, true},
      {"settled", set("learned", 80, 80, 80, now + day), false, false, false, false},
      {"fresh", set("new", 0, 0, 0, now + day), true, true, true, true},
      {"due", set("learned", 90, 90, 0, now - day), true, true, true, false},
      {"failed", set("learned", 90, 90, 0, now + day), true, true, true, false},
  };
  // Every word joins one group, so that group's stats must cover the same six words.
  const std::string group = create_group("Everything");
  for (const auto& w : words) {
    const std::string id = save_id(w.word, {{"groupIds", {group}}});
    exec("UPDATE vocabulary SET " + w.columns + " WHERE id = '" + id + "'");
    // Records an incorrect, difficult review two days ago for this word only.
    if (w.word == "failed")
      exec(
          "INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days, "
          "evaluation) VALUES ('" +
          id + "', " + std::to_string(now - 2 * day) + ", 'difficult', 1, 'incorrect')");
  }
  // Sorts the words of a reply so that comparisons ignore the order the command returns them in.
  const auto sorted_words = [](const Json& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item["word"]);
    std::ranges::sort(out);
    return out;
  };
  struct Configuration {
    bool ai_review;
    std::string level;
    bool production_counts;
  };
  for (const auto& [ai_review, level, production_counts] :
       {Configuration{true, "B1", true}, {true, "A2", false}, {false, "B1", false}}) {
    // The configurations run in sequence on the same notebook, so both the AI-review switch and
    // the level are set again on each pass.
    app_.set_ai_review(ai_review);
    call_ok("settings_update", {{"patch", {{"learnerCefrLevel", level}}}});
    const std::string mode = (ai_review ? "with AI review at " : "without AI review at ") + level;
    std::vector<std::string> due;
    std::vector<std::string> weak;
    for (const auto& w : words) {
      // Expected sets are built from the table for the current configuration and sorted to match
      // sorted_words.
      if (production_counts ? w.due_counting_production : w.due_without_production)
        due.push_back(w.word);
      if (production_counts ? w.weak_counting_production : w.weak_without_production)
        weak.push_back(w.word);
    }
    std::ranges::sort(due);
    std::ranges::sort(weak);
    const auto count = static_cast<std::int64_t>(due.size());

    // The same expected count must come back from the due count, the dashboard and the group
    // stats.
    EXPECT_EQ(call_ok("review_due_count"), count) << mode;
    EXPECT_EQ(call_ok("stats_dashboard", {{"days", Json::array()}})["dueForReview"], count) << mode;
    const Json stats = call_ok("groups_list")[0]["stats"];
    EXPECT_EQ(stats["dueCount"], count) << mode;
    EXPECT_EQ(stats["weakCount"], static_cast<std::int64_t>(weak.size())) << mode;

    // A limit of 20 exceeds the six words, so the scheduled session must hold every due word.
    const Reply scheduled = session({{"options", {{"limit", 20}}}});
    ASSERT_TRUE(scheduled.ok()) << mode << ": " << scheduled;
    EXPECT_EQ(sorted_words(scheduled.value["items"]), due) << mode;
    EXPECT_EQ(scheduled.value["dueTotal"], count) << mode;

    const Reply weak_scope = session(
        {{"options", {{"mode", "practice"}, {"scope", {{"kind", "weak"}}}, {"limit", 20}}}});
    ASSERT_TRUE(weak_scope.ok()) << mode << ": " << weak_scope;
    EXPECT_EQ(sorted_words(weak_scope.value["items"]), weak) << mode;

    // The study-ready listing must name exactly the due words.
    EXPECT_EQ(sorted_words(call_ok("vocabulary_list", {{"filter", {{"studyReady", true}}}})), due)
        << mode;
  }
}

TEST_F(ReviewSessionCommandTest, GroupAndSelectedScopesAnswerTheScopeAsUsed) {
  // Two fresh due words and one settled word sit outside the group, so the group scope must leave
  // them out.
  fill(2, 1);
  const std::string group = create_group("Travel");
  const std::string id = save_id("journey", {{"groupIds", {group}}});
  const Reply grouped =
      session({{"options", {{"scope", {{"kind", "group"}, {"groupId", "  " + group + "  "}}}}}});
  ASSERT_TRUE(grouped.ok()) << grouped;
  EXPECT_EQ(grouped.value["scope"], Json({{"kind", "group"}, {"groupId", group}}));
  EXPECT_EQ(grouped.value["scopeLabel"], "Travel");
  ASSERT_EQ(grouped.value["items"].size(), 1u);
  EXPECT_EQ(grouped.value["items"][0]["id"], id);

  const Reply selected =
      session({{"options", {{"scope", {{"kind", "allDue"}}}, {"wordIds", {" " + id + " ", id}}}}});
  ASSERT_TRUE(selected.ok()) << selected;
  EXPECT_EQ(selected.value["scope"], Json({{"kind", "selected"}, {"wordIds", {id}}}));
}

TEST_F(ReviewSessionCommandTest, MalformedArgumentsAreRefusedBeforeTheBodyRuns) {
  // Refusal text names the argument that failed to parse and the command, followed by the parser's
  // own message.
  const std::string prefix = "invalid args `options` for command `review_session`: ";
  const auto options = [](Json value) { return Json{{"options", std::move(value)}}; };
  struct Case {
    Json args;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {options({{"mode", "exam"}}),
       prefix + "unknown variant `exam`, expected one of `scheduled`, `practice`"},
      {options({{"scope", {{"kind", "due"}}}}),
       prefix +
           "unknown variant `due`, expected one of `allDue`, `new`, `weak`, `group`, `selected`"},
      {options({{"scope", {{"kind", "group"}}}}), prefix + "missing field `groupId`"},
      {options({{"scope", {{"kind", "selected"}}}}), prefix + "missing field `wordIds`"},
      {options({{"scope", Json::object()}}), prefix + "missing field `kind`"},
      {options({{"limit", -5}}), prefix + "invalid value: integer `-5`, expected u64"},
      {options({{"dayStart", 1.5}}), prefix + "invalid type: floating point `1.5`, expected u64"},
      {options("all"),
       prefix + "invalid type: string \"all\", expected struct ReviewSessionOptions"},
      {Json{{"limit", -1}},
       "invalid args `limit` for command `review_session`: invalid value: integer `-1`, expected "
       "u64"},
      {Json{{"dayStart", "today"}},
       "invalid args `dayStart` for command `review_session`: invalid type: string \"today\", "
       "expected u64"},
  };
  for (const auto& c : cases) {
    const Reply reply = session(c.args);
    // A refusal is a separate reply kind from an error reply carrying a code, so is_refusal is
    // checked before the text.
    ASSERT_TRUE(reply.is_refusal()) << c.args.dump() << ": " << reply;
    EXPECT_EQ(reply.refusal, c.refusal) << c.args.dump();
  }
}

TEST_F(ReviewSessionCommandTest, AnEmptyNotebookGivesAnEmptySession) {
  const Reply reply = session(Json::object());
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value["items"], Json::array());
  EXPECT_EQ(reply.value["cards"], Json::array());
  EXPECT_EQ(reply.value["dueTotal"], 0);
  // An empty notebook gives a due count of zero, agreeing with the empty session.
  EXPECT_EQ(call_ok("review_due_count"), 0);
}

TEST_F(ReviewSessionCommandTest, TheDueCountIsWhatAScheduledSessionWouldConsider) {
  // Trace: 4 fresh words are due and 6 settled ones are not. The next two words add one learning
  // word with recognition 44 and one learned word with an incorrect review, so 6 are due in all.
  fill(4, 6);
  const std::string weak = save_id("weakling");
  exec(
      "UPDATE vocabulary SET status = 'learning', due_at = NULL, recognition_evidence = 44, "
      "recall_evidence = 90, production_evidence = 90 WHERE id = '" +
      weak + "'");
  const std::string failed = save_id("stumble");
  exec(
      "UPDATE vocabulary SET status = 'learned', due_at = NULL, recognition_evidence = 90, "
      "recall_evidence = 90, production_evidence = 90 WHERE id = '" +
      failed + "'");
  // This review is one hour old, so it is also what makes reviewedToday equal 1.
  exec(
      "INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days, evaluation) "
      "VALUES ('" +
      failed + "', " + std::to_string(now_ms() - 3'600'000) + ", 'difficult', 1, 'incorrect')");
  // A limit of 20 is above the 6 due, so items must match dueTotal exactly.
  const Reply reply = session({{"options", {{"limit", 20}}}});
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value["dueTotal"], 6);
  EXPECT_EQ(reply.value["items"].size(), 6u);
  EXPECT_EQ(call_ok("review_due_count"), 6);
  EXPECT_EQ(reply.value["reviewedToday"], 1);
}

}  // namespace
}  // namespace tessavol::testing
