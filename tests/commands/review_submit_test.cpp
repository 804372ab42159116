/*
 * Checks the review_submit command: how each exercise type is graded, how scheduled answers change
 * a word while practice answers leave it alone, and what a review_history row holds. Locally
 * graded types are matched against the saved meaning or word. Translation, sentence and usage
 * types are sent to a FakeReviewAi server that the fixture owns; its default answer is an
 * acceptable grade with "A fine variant." as feedback. Each submission carries an attempt id, and
 * a repeated id replays the stored result instead of grading again, even under two concurrent
 * submissions. Several tests change state from inside the fake AI handler, such as deleting the
 * word or advancing db_generation, to check what happens when the notebook changes while an answer
 * is being graded. Invalid fields give VALIDATION errors, while malformed arguments come back as
 * refusals, and in both cases no history row is written.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "fakes/fake_server.hpp"
#include "support/notebook.hpp"
#include "support/review_ai.hpp"
#include "text.hpp"

namespace tessavol::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// The translation holds two alternatives separated by a semicolon. Recall answers are matched
// against either alternative, and fillBlank cards use the example sentence.
const Json kHasMeaning = {{"translation", "qarz olmoq; qarz"},
                          {"example", "Can I borrow your pen?"}};

class ReviewSubmitTest : public NotebookTest {
 protected:
  Reply submit(Json input) { return call("review_submit", {{"input", std::move(input)}}); }
  // Records a failure but still returns an empty Json, so a loop over cases carries on and reports
  // every case.
  Json submit_ok(Json input) {
    const Reply reply = submit(input);
    EXPECT_TRUE(reply.ok()) << input.dump() << ": " << reply;
    return reply.ok() ? reply.value : Json();
  }
  std::int64_t history_rows() { return scalar("SELECT COUNT(*) FROM review_history"); }

  // Declared after the base class, so app_ already exists when the fake AI server attaches to it.
  FakeReviewAi ai_{app_};
};

// Defaults to an unhinted scheduled answer; tests pass practice mode when the word must not move.
Json input_for(const std::string& attempt, const std::string& word_id, const std::string& type,
               const std::string& answer, bool hint = false,
               const std::string& mode = "scheduled") {
  return {{"attemptId", attempt}, {"wordId", word_id}, {"mode", mode},
          {"exerciseType", type}, {"answer", answer},  {"hintUsed", hint}};
}

// One row per grading scenario: the exercise type, the answer, whether a hint was used, and the
// expected evaluation, feedback and correct answer.
struct GradeCase {
  std::string name;
  std::string type;
  std::string answer;  // "$id" stands for the word's id
  bool hint;
  std::string evaluation;
  std::string feedback;
  Json correct_answer;
};

// Fixed feedback texts for cards graded locally; AI-graded cards carry the feedback the AI
// returns.
constexpr char kRight[] = "Correct. You recalled the target successfully.";
constexpr char kHinted[] = "Correct with a hint. Try recalling it without help next time.";
constexpr char kWrong[] =
    "Not yet. Compare your answer with the saved meaning and try the guided card later.";

TEST_F(ReviewSubmitTest, EachCardKindIsGradedByItsRule) {
  // Trace of the cases: a recognition answer is the chosen word id, so surrounding blanks are
  // trimmed and it still matches. A hint lowers correct to minorIssue. A wrong answer gives
  // incorrect with the meaning as correctAnswer. Recall ignores letter case and punctuation but
  // rejects both alternatives typed together.
  const std::vector<GradeCase> cases = {
      {"recognition, the id with blanks", "recognition", "  $id \n", false, "correct", kRight,
       nullptr},
      {"recognition, hinted", "recognition", "$id", true, "minorIssue", kHinted, nullptr},
      {"recognition, another word's id", "recognition", "other", false, "incorrect", kWrong,
       "qarz olmoq; qarz"},
      {"activeRecall, one alternative", "activeRecall", "QARZ!", false, "correct", kRight, nullptr},
      {"activeRecall, hinted", "activeRecall", "qarz olmoq", true, "minorIssue", kHinted, nullptr},
      {"activeRecall, both alternatives at once", "activeRecall", "qarz olmoq qarz", false,
       "incorrect", kWrong, "borrow"},
      {"fillBlank, another letter case", "fillBlank", "Borrow.", false, "correct", kRight, nullptr},
      {"fillBlank, misspelt", "fillBlank", "borow", false, "incorrect", kWrong, "borrow"},
      {"translation, acceptable from the AI", "translation", "I borrowed it", false, "acceptable",
       "A fine variant.", "You could say: I borrowed it."},
      {"sentenceProduction, acceptable with a hint", "sentenceProduction", "I borrow", true,
       "minorIssue", "A fine variant.", "You could say: I borrowed it."},
      {"contextualUsage from the AI", "contextualUsage", "x", false, "acceptable",
       "A fine variant.", "You could say: I borrowed it."},
      {"conversationUsage from the AI", "conversationUsage", "x", false, "acceptable",
       "A fine variant.", "You could say: I borrowed it."},
  };
  // Every case answers for the same word in practice mode, so the word's state stays the same
  // across cases.
  const std::string id = save_id("borrow", kHasMeaning);
  int attempt = 0;
  for (const auto& c : cases) {
    std::string answer = c.answer;
    replace_all(answer, "$id", id);
    const Json result = submit_ok(
        input_for("grade-" + std::to_string(++attempt), id, c.type, answer, c.hint, "practice"));
    EXPECT_EQ(result["evaluation"], c.evaluation) << c.name;
    EXPECT_EQ(result["feedback"], c.feedback) << c.name;
    EXPECT_EQ(result["correctAnswer"], c.correct_answer) << c.name;
    // Only an incorrect answer is put back into the session.
    EXPECT_EQ(result["requeue"], c.evaluation == "incorrect") << c.name;
  }
  // The last four types go to the AI, giving four requests; the other eight never reach it.
  // Practice answers still write a history row each.
  EXPECT_EQ(ai_.requests().size(), 4u);
  EXPECT_EQ(history_rows(), static_cast<std::int64_t>(cases.size()));
}

// A meaning saved from the dictionary holds U+02BB; a learner types whatever apostrophe the
// keyboard gives.
TEST_F(ReviewSubmitTest, ARecallAnswerMatchesWhateverApostropheMarkIsTyped) {
  const std::string id = save_id("add", {{"translation", "qo\u02bbshmoq"}});
  // The plain apostrophe, U+2019 and the backtick all match the saved U+02BB. Leaving the mark out
  // does not match.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"qo'shmoq", "correct"}, {"Qo\u2019shmoq", "correct"}, {"qo`shmoq", "correct"},
      {"qoshmoq", "incorrect"},
  };
  int attempt = 0;
  for (const auto& [answer, evaluation] : cases) {
    const Json result = submit_ok(
        input_for("mark-" + std::to_string(++attempt), id, "activeRecall", answer, false, "practice"));
    EXPECT_EQ(result["evaluation"], evaluation) << answer;
  }
}

TEST_F(ReviewSubmitTest, ScheduledAnswersMoveTheWordAndPracticeAnswersLeaveItAlone) {
  const std::string scheduled_id = save_id("borrow", kHasMeaning);
  const std::string practice_id = save_id("lend", {{"translation", "qarz bermoq"}});
  // Snapshot taken before the practice answer, to prove that the answer leaves the word unchanged.
  const Json before = call_ok("vocabulary_get", {{"id", practice_id}});

  // Trace of a first scheduled correct recall: recall evidence rises from 0 to 12, repetitions
  // become 1, the interval becomes 1 day and the status moves to learning.
  const Json scheduled = submit_ok(input_for("s-1", scheduled_id, "activeRecall", "qarz"));
  EXPECT_EQ(scheduled["evidenceChanged"], true);
  EXPECT_EQ(scheduled["intervalDays"], 1);
  EXPECT_EQ(scheduled["item"]["recallEvidence"], 12);
  EXPECT_EQ(scheduled["item"]["reviewRepetitions"], 1);
  EXPECT_EQ(scheduled["item"]["status"], "learning");
  EXPECT_EQ(scheduled["item"]["reviewIntervalDays"], 1);
  EXPECT_EQ(scheduled["nextDueAt"], scheduled["item"]["dueAt"]);
  EXPECT_EQ(scheduled["item"]["lastReviewedAt"],
            scalar("SELECT reviewed_at FROM review_history WHERE attempt_id = 's-1'"));
  const std::int64_t reviewed = scheduled["item"]["lastReviewedAt"];
  // The due time is the start of the local day one day after the review, not the review time plus
  // 24 hours.
  EXPECT_EQ(scheduled["item"]["dueAt"], local_day_start(reviewed, 1));
  EXPECT_EQ(scalar("SELECT due_at FROM vocabulary WHERE id = '" + scheduled_id + "'"),
            local_day_start(reviewed, 1));
  // A scheduled answer also removes the system new tag from the word.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary_tags WHERE vocabulary_id = '" + scheduled_id +
                   "' AND tag_id = 'tag-sys-new'"),
            0);

  // A wrong practice answer changes nothing on the word: the reply returns the old item, due time
  // and interval.
  const Json practice =
      submit_ok(input_for("p-1", practice_id, "activeRecall", "nope", false, "practice"));
  EXPECT_EQ(practice["evidenceChanged"], false);
  EXPECT_EQ(practice["item"], before);
  EXPECT_EQ(practice["nextDueAt"], before["dueAt"]);
  EXPECT_EQ(practice["intervalDays"], before["reviewIntervalDays"]);
  EXPECT_EQ(call_ok("vocabulary_get", {{"id", practice_id}}), before);
  // History rows record the mode; a practice answer carries evidence weight 0 against the 12 of
  // the scheduled one.
  EXPECT_EQ(text("SELECT mode || '|' || evidence_weight FROM review_history WHERE attempt_id = "
                 "'p-1'"),
            "practice|0");
  EXPECT_EQ(text("SELECT mode || '|' || evidence_weight FROM review_history WHERE attempt_id = "
                 "'s-1'"),
            "scheduled|12");
}

// A right answer that takes the interval to 23 days: production is practised only with the
// answer-review endpoint and from level B1 on; elsewhere recognition and recall at 70 or more
// learn the word.
TEST_F(ReviewSubmitTest, ARightAnswerPastTheThresholdsLearnsAWordOnlyWhereProductionCounts) {
  struct Case {
    std::string name;
    // An empty map means no answer review is configured.
    std::map<std::string, std::string> env;  // empty: no answer review
    std::string level;
    int production;
    std::string status;
  };
  // Points at the fixture's fake server, so answer review counts as configured in the cases that
  // use this map.
  const std::map<std::string, std::string> configured = {
      {"TESSAVOL_REVIEW_AI_ENDPOINT", ai_.endpoint()},
      {"TESSAVOL_REVIEW_AI_MODEL", "review-model-1"},
      {"TESSAVOL_REVIEW_AI_TOKEN", "token-1"}};
  const std::vector<Case> cases = {
      {"with AI review at B1, production 0", configured, "B1", 0, "learning"},
      {"with AI review at B1, production 70", configured, "B1", 70, "learned"},
      {"with AI review at A2, production 0", configured, "A2", 0, "learned"},
      {"without AI review at B1, production 0", {}, "B1", 0, "learned"},
  };
  int attempt = 0;
  for (const auto& c : cases) {
    app_.state().env = fakes::env_of(c.env);
    call_ok("settings_update", {{"patch", {{"learnerCefrLevel", c.level}}}});
    // A fresh word per case, so earlier cases do not affect this one.
    const std::string id = save_id("borrow " + std::to_string(attempt), kHasMeaning);
    // Sets recognition 80, recall 70, ease 2.8, interval 8 and 2 repetitions. The correct recall
    // below then gives a 23-day interval and recall 82. The status depends on whether production
    // counts.
    exec(
        "UPDATE vocabulary SET recognition_evidence = 80, recall_evidence = 70, "
        "production_evidence = " +
        std::to_string(c.production) +
        ", review_ease = 2.8, review_interval_days = 8, review_repetitions = 2 WHERE id = '" + id +
        "'");
    const Json result =
        submit_ok(input_for("learn-" + std::to_string(++attempt), id, "activeRecall", "qarz"));
    EXPECT_EQ(result["intervalDays"], 23) << c.name;
    EXPECT_EQ(result["item"]["recallEvidence"], 82) << c.name;
    EXPECT_EQ(result["item"]["productionEvidence"], c.production) << c.name;
    EXPECT_EQ(result["item"]["status"], c.status) << c.name;
  }
  // activeRecall is graded locally, so none of the cases contacts the AI even when it is
  // configured.
  EXPECT_TRUE(ai_.requests().empty());
}

TEST_F(ReviewSubmitTest, TheHistoryRowHoldsEveryColumnAndTheResultAsAnswered) {
  const std::string id = save_id("borrow", kHasMeaning);
  // The attempt id is padded; it is stored and echoed as given, while the answer is stored
  // trimmed.
  const Json result = submit_ok({{"attemptId", " attempt-7 "},
                                 {"wordId", id},
                                 {"mode", "scheduled"},
                                 {"exerciseType", "translation"},
                                 {"answer", "  I borrowed it  "},
                                 {"hintUsed", false},
                                 {"guided", true}});
  const Json row = Json::parse(text(
      "SELECT json_array(vocabulary_id, outcome, interval_days, attempt_id, mode, exercise_type, "
      "evaluation, evidence_weight, hint_used, guided, answer, feedback, prompt_version, model, "
      "result_json, reviewed_at) FROM review_history"));
  // Trace: translation goes to the AI, whose default acceptable grade is stored with outcome
  // learned, interval 2 and evidence weight 3. hint_used 0 and guided 1 come from the input.
  // result_json is the full reply and reviewed_at equals the item's lastReviewedAt.
  EXPECT_EQ(row, (Json{id, "learned", 2, " attempt-7 ", "scheduled", "translation", "acceptable", 3,
                       0, 1, "I borrowed it", "A fine variant.", "review-semantic-v1",
                       "review-model-1", result.dump(), result["item"]["lastReviewedAt"]}));
  EXPECT_EQ(result["attemptId"], " attempt-7 ");
  EXPECT_EQ(result["requeue"], false);
  EXPECT_EQ(result["retryExercise"], nullptr);
  std::vector<std::string> keys;
  for (const auto& [key, value] : result.items()) keys.push_back(key);
  // The order of the reply's keys is part of what the test checks.
  EXPECT_EQ(keys, (std::vector<std::string>{"attemptId", "item", "evaluation", "feedback",
                                            "correctAnswer", "nextDueAt", "intervalDays",
                                            "evidenceChanged", "requeue", "retryExercise"}));
}

struct OutcomeCase {
  std::string ai_evaluation;
  bool hint;
  // Stored as evaluation|outcome, as read back from review_history.
  std::string stored;
};

TEST_F(ReviewSubmitTest, TheOutcomeColumnFollowsTheEffectiveEvaluation) {
  // correct and acceptable map to learned, minorIssue to again, and incorrect to difficult. A hint
  // lowers correct to minorIssue but leaves incorrect as it is.
  const std::vector<OutcomeCase> cases = {
      {"correct", false, "correct|learned"},     {"acceptable", false, "acceptable|learned"},
      {"minorIssue", false, "minorIssue|again"}, {"incorrect", false, "incorrect|difficult"},
      {"correct", true, "minorIssue|again"},     {"incorrect", true, "incorrect|difficult"}};
  const std::string id = save_id("borrow", kHasMeaning);
  int n = 0;
  for (const auto& c : cases) {
    // Sets the fake AI's next answer to the case's evaluation.
    ai_.answer_with(completion(c.ai_evaluation, "AI says."));
    const std::string attempt = "o-" + std::to_string(++n);
    // sentenceProduction is graded by the AI, so the returned feedback must be the AI's own text.
    const Json result = submit_ok(input_for(attempt, id, "sentenceProduction", "x", c.hint));
    EXPECT_EQ(result["feedback"], "AI says.");
    EXPECT_EQ(text("SELECT evaluation || '|' || outcome FROM review_history WHERE attempt_id = '" +
                   attempt + "'"),
              c.stored)
        << c.ai_evaluation << " hint " << c.hint;
  }
}

TEST_F(ReviewSubmitTest, AnIncorrectUnguidedAnswerComesBackWithAGuidedRetryCard) {
  const std::string id = save_id("borrow", kHasMeaning);
  save("lend", {{"translation", "qarz bermoq"}});
  save("keep", {{"translation", "saqlamoq"}});
  // A wrong unguided recognition answer is requeued with a guided recall card. The card has no
  // choices, and its hint gives the first letter and the length: borrow starts with b and has 6
  // letters.
  const Json first = submit_ok(input_for("r-1", id, "recognition", "wrong-id"));
  EXPECT_EQ(first["requeue"], true);
  const Json& retry = first["retryExercise"];
  EXPECT_EQ(retry["wordId"], id);
  EXPECT_EQ(retry["exerciseType"], "activeRecall");
  EXPECT_EQ(retry["guided"], true);
  EXPECT_EQ(retry["choices"], Json::array());
  EXPECT_EQ(retry["hint"], "It starts with “b” and has 6 letters.");

  // Answering the guided card wrong does not requeue again, so retries cannot loop.
  Json guided = input_for("r-2", id, "activeRecall", "nope");
  guided["guided"] = true;
  const Json second = submit_ok(guided);
  EXPECT_EQ(second["evaluation"], "incorrect");
  EXPECT_EQ(second["requeue"], false);
  EXPECT_EQ(second["retryExercise"], nullptr);
}

TEST_F(ReviewSubmitTest, ARepeatedAttemptAnswersTheStoredResultAndRecordsNothing) {
  const std::string id = save_id("borrow", kHasMeaning);
  const std::string other = save_id("lend", {{"translation", "qarz bermoq"}});
  const Json first = submit_ok(input_for("same", id, "activeRecall", "qarz"));
  const Json item_after_first = call_ok("vocabulary_get", {{"id", id}});
  // Each repeat varies the word, type, answer or mode, including a blank answer and a blank word
  // id that would otherwise fail validation. All of them must replay the first result.
  const std::vector<Json> repeats = {
      input_for("same", id, "activeRecall", "totally wrong"),
      input_for("same", other, "fillBlank", "lend", true, "practice"),
      input_for("same", id, "activeRecall", "   "),
      input_for("same", "", "recognition", ""),
  };
  for (const auto& repeat : repeats) EXPECT_EQ(submit_ok(repeat), first) << repeat.dump();
  // Repeats write no rows and leave the word as the first answer left it.
  EXPECT_EQ(history_rows(), 1);
  EXPECT_EQ(call_ok("vocabulary_get", {{"id", id}}), item_after_first);

  // The stored snapshot stays what it was even after the word moves on.
  submit_ok(input_for("next", id, "activeRecall", "qarz"));
  // The replay returns the stored snapshot, not the word's current state after the later answer.
  EXPECT_EQ(submit_ok(input_for("same", id, "activeRecall", "qarz")), first);
}

TEST_F(ReviewSubmitTest, TwoConcurrentSubmissionsOfOneAttemptRecordOneRowAndAnswerAlike) {
  const std::string id = save_id("borrow", kHasMeaning);
  std::mutex gate;
  std::condition_variable both_arrived;
  int arrived = 0;
  int replies = 0;
  // Holds each AI request until both have arrived, with a 10-second limit. This forces both
  // submissions to be graded before either one is recorded.
  ai_.on_request([&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(gate);
    ++arrived;
    both_arrived.notify_all();
    both_arrived.wait_for(lock, std::chrono::seconds(10), [&] { return arrived >= 2; });
    // Each request gets its own grade, so the two results could only match by replay.
    const bool first = replies++ == 0;
    res.set_content(completion(first ? "correct" : "incorrect", first ? "One." : "Two."),
                    "application/json");
  });
  auto a = std::async(std::launch::async,
                      [&] { return submit(input_for("race", id, "translation", "one")); });
  auto b = std::async(std::launch::async,
                      [&] { return submit(input_for("race", id, "translation", "two")); });
  const Reply ra = a.get();
  const Reply rb = b.get();
  ASSERT_TRUE(ra.ok()) << ra;
  ASSERT_TRUE(rb.ok()) << rb;
  EXPECT_EQ(arrived, 2);
  // Identical replies despite different grades show that one submission replayed the other's
  // stored result.
  EXPECT_EQ(ra.value, rb.value);
  EXPECT_EQ(history_rows(), 1);
  EXPECT_EQ(text("SELECT result_json FROM review_history"), ra.value.dump());
  // Repetitions plus lapses equal to 1 shows the word was scheduled by one answer only.
  EXPECT_EQ(
      scalar("SELECT review_repetitions + review_lapses FROM vocabulary WHERE id = '" + id + "'"),
      1);
}

TEST_F(ReviewSubmitTest, AWordDeletedWhileItsAnswerIsGradedIsNotFoundAndNothingIsRecorded) {
  const std::string id = save_id("borrow", kHasMeaning);
  // Deletes the word while its answer is being graded, so the write step finds the word gone.
  ai_.on_request([&](const httplib::Request&, httplib::Response& res) {
    exec("DELETE FROM vocabulary WHERE id = '" + id + "'");
    res.set_content(completion("correct", "ok"), "application/json");
  });
  const Reply reply = submit(input_for("gone", id, "translation", "I borrowed it"));
  ASSERT_TRUE(reply.is_error()) << reply;
  EXPECT_EQ(reply.code(), "NOT_FOUND");
  EXPECT_THAT(reply.message(), HasSubstr("That word"));
  EXPECT_EQ(history_rows(), 0);
}

TEST_F(ReviewSubmitTest, AnAnswerOfAnotherAccountsDatabaseIsNotWrittenIntoTheNewOne) {
  const std::string id = save_id("borrow", kHasMeaning);
  ai_.on_request([&](const httplib::Request&, httplib::Response& res) {
    // Advancing db_generation during grading makes the result count as belonging to a database
    // that is no longer open, so it is not recorded.
    app_.state().db_generation.fetch_add(1);  // what opening another account's database does
    res.set_content(completion("correct", "ok"), "application/json");
  });
  const Reply reply = submit(input_for("switched", id, "translation", "I borrowed it"));
  ASSERT_TRUE(reply.is_error()) << reply;
  EXPECT_EQ(reply.code(), "NOT_FOUND");
  EXPECT_EQ(history_rows(), 0);
}

struct RefusalCase {
  std::string name;
  Json input;
  std::string message;
};

TEST_F(ReviewSubmitTest, InvalidInputIsRefusedAndRecordsNothing) {
  const std::string id = save_id("borrow", kHasMeaning);
  // The limits: the attempt id must not be blank and may have at most 100 characters, the word id
  // must not be blank, and the answer must not be blank and may have at most 2000 characters.
  const std::vector<RefusalCase> cases = {
      {"attempt id of spaces", input_for("   ", id, "activeRecall", "qarz"),
       "That review attempt id is not valid."},
      {"attempt id of 101 characters", input_for(std::string(101, 'a'), id, "activeRecall", "qarz"),
       "That review attempt id is not valid."},
      {"blank word id", input_for("v-1", " ", "activeRecall", "qarz"),
       "Choose a review word first."},
      {"answer of spaces", input_for("v-2", id, "activeRecall", " \t "),
       "Type an answer before checking it."},
      {"answer of 2001 characters", input_for("v-3", id, "fillBlank", std::string(2001, 'x')),
       "That review answer is too long."},
  };
  for (const auto& c : cases) {
    const Reply reply = submit(c.input);
    ASSERT_TRUE(reply.is_error()) << c.name << ": " << reply;
    EXPECT_EQ(reply.code(), "VALIDATION") << c.name;
    EXPECT_EQ(reply.message(), c.message) << c.name;
    // Validation errors are marked not transient, so retrying the same input cannot succeed.
    EXPECT_EQ(reply.value["transient"], false) << c.name;
  }
  // A well-formed id for a word that does not exist gives NOT_FOUND instead.
  const Reply unknown = submit(input_for("v-4", "no-such-word", "activeRecall", "qarz"));
  EXPECT_EQ(unknown.code(), "NOT_FOUND") << unknown;
  EXPECT_EQ(history_rows(), 0);

  // Exactly 2000 characters is accepted and stored whole, and a 100-character attempt id is
  // accepted.
  const Json long_answer = submit_ok(input_for("v-5", id, "fillBlank", std::string(2000, 'x')));
  EXPECT_EQ(text("SELECT answer FROM review_history WHERE attempt_id = 'v-5'"),
            std::string(2000, 'x'));
  EXPECT_EQ(long_answer["evaluation"], "incorrect");
  submit_ok(input_for(std::string(100, 'a'), id, "fillBlank", "borrow"));
}

TEST_F(ReviewSubmitTest, MalformedArgumentsAreRefusedBeforeAnyWork) {
  const std::string id = save_id("borrow", kHasMeaning);
  // Cases: an unknown mode, an unknown exercise type, a missing answer, and hintUsed given as a
  // string.
  const std::vector<Json> inputs = {
      input_for("m-1", id, "activeRecall", "qarz", false, "daily"),
      input_for("m-2", id, "essay", "qarz"),
      {{"attemptId", "m-3"}, {"wordId", id}, {"mode", "scheduled"}, {"exerciseType", "fillBlank"}},
      {{"attemptId", "m-4"},
       {"wordId", id},
       {"mode", "scheduled"},
       {"exerciseType", "fillBlank"},
       {"answer", "borrow"},
       {"hintUsed", "yes"}},
  };
  for (const auto& input : inputs) {
    const Reply reply = submit(input);
    EXPECT_TRUE(reply.is_refusal()) << input.dump() << ": " << reply;
    EXPECT_THAT(reply.refusal, StartsWith("invalid args `input` for command `review_submit`"));
  }
  // With no input field at all, the call is refused too.
  EXPECT_TRUE(call("review_submit", Json::object()).is_refusal());
  EXPECT_EQ(history_rows(), 0);
}

TEST_F(ReviewSubmitTest, AWordWithoutMeaningGoesToTheAiReviewAndFailsWhenItIsNotConfigured) {
  const std::string id = save_id("serendipity");
  // An empty environment leaves answer review unconfigured. A word with no meaning cannot be
  // graded locally, so the error is reported as transient and nothing is sent or recorded.
  app_.state().env = fakes::env_of({});
  const Reply reply = submit(input_for("ai-1", id, "activeRecall", "luck"));
  ASSERT_TRUE(reply.is_error()) << reply;
  EXPECT_EQ(reply.code(), "PROVIDER_UNAVAILABLE");
  EXPECT_THAT(reply.message(),
              HasSubstr("AI review is not configured. This word can still use local review "
                        "exercises."));
  EXPECT_EQ(reply.value["transient"], true);
  EXPECT_EQ(history_rows(), 0);
  EXPECT_TRUE(ai_.requests().empty());
}

TEST_F(ReviewSubmitTest, AStoredResultThatCannotBeReadIsADatabaseError) {
  const std::string id = save_id("borrow", kHasMeaning);
  // Two stored attempts that cannot be replayed: one has result_json without an item, the other
  // has no result_json at all.
  exec(
      "INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days, "
      "attempt_id, result_json) VALUES ('" +
      id + "', 1, 'learned', 1, 'broken', '{\"attemptId\":\"broken\"}'), ('" + id +
      "', 1, 'learned', 1, 'empty', NULL)");
  const Reply broken = submit(input_for("broken", id, "fillBlank", "borrow"));
  ASSERT_TRUE(broken.is_error()) << broken;
  EXPECT_EQ(broken.code(), "DATABASE");
  EXPECT_THAT(broken.message(),
              HasSubstr("saved review result is unreadable: missing field `item`"));

  const Reply empty = submit(input_for("empty", id, "fillBlank", "borrow"));
  ASSERT_TRUE(empty.is_error()) << empty;
  EXPECT_EQ(empty.code(), "DATABASE");
  EXPECT_THAT(empty.message(), HasSubstr("the duplicate review attempt could not be replayed"));
  // Neither failed replay adds a row or grades the answer, so recall evidence stays at 0.
  EXPECT_EQ(history_rows(), 2);
  EXPECT_EQ(scalar("SELECT recall_evidence FROM vocabulary WHERE id = '" + id + "'"), 0);
}

}  // namespace
}  // namespace tessavol::testing
