/*
 * Defines the review commands: choosing a session of due words, counting due words, grading typed
 * answers, three-button grading and resetting a word. Most bodies read their arguments, derive the
 * counted evidence from the state's settings, lock the database and answer the db result as JSON.
 * review_submit instead hands its work to run_blocking and answers through the call once grading
 * finishes.
 */
#include "commands/review.hpp"

#include "commands/record_bodies.hpp"
#include "commands/stats.hpp"
#include "db/review.hpp"
#include "db/settings.hpp"
#include "services/exercise.hpp"
#include "services/review.hpp"
#include "text.hpp"

namespace tessavol::commands {
namespace {

// The session's options: "options" when given; otherwise a scheduled session of every due
// word with the top-level "limit" and "dayStart".
Args::Arg<records::ReviewSessionOptions> session_options(const Args& args) {
  // "limit" and "dayStart" are validated even when "options" is given. A negative limit therefore
  // fails the call although its value would be ignored.
  auto options =
      args.optional<records::ReviewSessionOptions>("options", records::read_review_session_options);
  if (!options) return std::unexpected(std::move(options.error()));
  auto limit = args.optional<std::int64_t>("limit", json::read_non_negative);
  if (!limit) return std::unexpected(std::move(limit.error()));
  auto day_start = args.optional<std::int64_t>("dayStart", json::read_non_negative);
  if (!day_start) return std::unexpected(std::move(day_start.error()));
  if (*options) return std::move(**options);
  // With no "options", an absent limit or dayStart stays empty in the built options.
  return records::ReviewSessionOptions{.limit = *limit, .day_start = *day_start};
}

Answer review_session(App& app, const Args& args) {
  auto options = session_options(args);
  if (!options) return options.error();
  // Settings are read before the database lock is taken.
  const db::Settings settings = db::state_settings(*app.state);
  // Without a usable answer-review endpoint, cards the fixed rules grade wherever a word allows.
  const bool ai_review = services::ai_review_configured(app.state->env);
  // Which evidence counts depends on whether AI review is configured and on the learner's CEFR
  // level, so the session and its cards agree on both.
  const auto counted = services::counted_evidence(ai_review, settings.learner_cefr_level);
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto session =
      db::select_review_words(**db, *options, settings.review_session_size, now_ms(), counted);
  if (!session) return session.error();
  // Cards are built from the selected items and replace whatever cards select_review_words left in
  // the session.
  session->cards =
      services::build_review_cards(session->items, settings.learner_cefr_level, ai_review);
  session->ai_review = ai_review;
  return records::to_json(*session);
}

Answer review_due_count(App& app, const Args&) {
  const auto counted = services::counted_evidence(*app.state);
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto count = count_due_words(**db, counted);
  if (!count) return count.error();
  return Json(*count);
}

// Grading may wait on the answer-review endpoint, so it runs on the blocking pool.
void review_submit(const Call& call) {
  auto input =
      call.args().required<records::ReviewSubmitInput>("input", records::read_review_submit_input);
  if (!input) return call.answer(input.error());
  // The state and the moved input are captured by value, since the job runs after this function
  // has returned.
  run_blocking(
      "review answer",
      [state = call.app().state, input = std::move(*input)]() -> Answer {
        auto result = services::evaluate_answer(*state, input);
        if (!result) return result.error();
        return records::to_json(*result);
      },
      [call](Answer answer) { call.answer(std::move(answer)); });
}

Answer review_grade(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto outcome = args.required<records::ReviewOutcome>("outcome", records::read_review_outcome);
  if (!outcome) return outcome.error();
  const auto counted = services::counted_evidence(*app.state);
  auto db = app.state->db.lock();
  if (!db) return db.error();
  // The grade is stamped with the time of this call.
  return json_answer(db::grade_review(**db, *id, *outcome, now_ms(), counted));
}

Answer review_reset(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  // The reset uses the current time as the word's new starting point.
  return json_answer(db::reset_review(**db, *id, now_ms()));
}

// review_submit is registered without sync_command because it answers through the call itself.
const CommandEntry kReviewCommands[] = {
    {"review_session", sync_command<review_session>},
    {"review_due_count", sync_command<review_due_count>},
    {"review_submit", review_submit},
    {"review_grade", sync_command<review_grade>},
    {"review_reset", sync_command<review_reset>},
};

}  // namespace

std::span<const CommandEntry> review_commands() {
  return kReviewCommands;
}

}  // namespace tessavol::commands
