/*
 * Turns review answers into new scheduling state and picks the words for a review session.
 * schedule_review is the pure core: it moves one of three evidence scores by the answer, lifts the
 * easier skills after a right answer, and then adjusts the ease, repetitions, lapses and interval
 * to give the next due time and status. grade_review and reset_review write such results and the
 * status tag in one transaction, then read the word back. select_review_words filters the
 * due-soonest candidates by scope and need, ranks them with review_priority_key, and keeps the top
 * limit.
 */
#include "db/review.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ranges>

#include "db/groups.hpp"
#include "db/tags.hpp"
#include "db/vocabulary.hpp"
#include "text.hpp"

namespace tessavol::db {
namespace {

using records::VocabularyStatus;

// The ease a reset word starts from. Correct answers raise ease by 0.1 up to kMaxEase, and misses
// lower it down to kMinEase.
constexpr double kDefaultEase = 2.5;
constexpr double kMaxEase = 3.0;
constexpr double kMinEase = 1.3;
constexpr std::int64_t kMaxIntervalDays = 365;

// A wrong answer costs 12 even when guided; any other guided answer gains only 3. Unguided answers
// gain 12 for Correct, 8 for Acceptable and 3 otherwise.
std::int64_t evidence_delta(bool guided, Evaluation evaluation) {
  if (evaluation == Evaluation::Incorrect) return -12;
  if (guided) return 3;
  switch (evaluation) {
    case Evaluation::Correct:
      return 12;
    case Evaluation::Acceptable:
      return 8;
    default:
      return 3;
  }
}

// Stored evidences lie in 0..100; narrowing a stray value first keeps the sum from
// overflowing without changing the clamped result, since a delta is at most 12 either way.
std::int64_t moved_evidence(std::int64_t old, std::int64_t delta) {
  // Example: old 95 with delta +12 gives 107, clamped to 100. Old 5 with delta -12 gives 0.
  return std::clamp<std::int64_t>(std::clamp<std::int64_t>(old, -100, 200) + delta, 0, 100);
}

std::int64_t plus_one(std::int64_t count) {
  // Saturates instead of overflowing when the count is already at its maximum.
  return count == std::numeric_limits<std::int64_t>::max() ? count : count + 1;
}

// Rounded half away from zero, saturating at the ends of the 64-bit range (NaN reads as 0).
std::int64_t rounded_saturating(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  // The bound is 2^63. Casting a double at or past it to int64 is undefined, so the result is
  // saturated before the cast.
  if (rounded >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (rounded <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

// Returns a reference into the update so the caller can change the chosen evidence in place. Types
// not listed fall to production evidence.
std::int64_t& target_evidence(ScheduleUpdate& update, ExerciseType type) {
  switch (type) {
    case ExerciseType::Recognition:
      return update.recognition_evidence;
    case ExerciseType::ActiveRecall:
    case ExerciseType::FillBlank:
    case ExerciseType::Translation:
      return update.recall_evidence;
    default:
      return update.production_evidence;
  }
}

// After a right answer the easier skills stand at least where the answered one now stands: a
// learner who recalls a word recognises it, and one who uses it also recalls it. Recognition
// cards stop early, so without this recognition would never reach the weak or learned marks.
void raise_easier_evidences(ScheduleUpdate& update, ExerciseType type) {
  const std::int64_t reached = target_evidence(update, type);
  switch (type) {
    case ExerciseType::Recognition:
      return;
    case ExerciseType::ActiveRecall:
    case ExerciseType::FillBlank:
    case ExerciseType::Translation:
      update.recognition_evidence = std::max(update.recognition_evidence, reached);
      return;
    default:
      update.recognition_evidence = std::max(update.recognition_evidence, reached);
      update.recall_evidence = std::max(update.recall_evidence, reached);
      return;
  }
}

ScheduleUpdate with_status(ScheduleUpdate update, bool answered_well,
                           records::CountedEvidence counted) {
  // Learned needs both an interval of at least kLearnedIntervalDays and a weakest counted evidence
  // of at least kLearnedEvidence. Any answer that is neither Correct nor Acceptable makes the word
  // Difficult, whatever its numbers.
  const bool strong = update.interval_days >= kLearnedIntervalDays &&
                      weakest_evidence(update.recognition_evidence, update.recall_evidence,
                                       update.production_evidence, counted) >= kLearnedEvidence;
  update.status = !answered_well ? VocabularyStatus::Difficult
                  : strong       ? VocabularyStatus::Learned
                                 : VocabularyStatus::Learning;
  return update;
}

// Maps the three-button grade onto the evaluation scale: Again counts as a minor issue, which
// resets the interval without a lapse.
records::Evaluation outcome_evaluation(records::ReviewOutcome outcome) {
  switch (outcome) {
    case records::ReviewOutcome::Learned:
      return Evaluation::Correct;
    case records::ReviewOutcome::Again:
      return Evaluation::MinorIssue;
    case records::ReviewOutcome::Difficult:
      return Evaluation::Incorrect;
  }
  // Reached only for a value outside the enumerators.
  return Evaluation::MinorIssue;
}

using records::CountedEvidence;
using records::ReviewScope;

bool is_due(const VocabularyItem& word, std::int64_t now) {
  // A word with no due time is never due here.
  return word.due_at && *word.due_at <= now;
}

bool before_due_day(const VocabularyItem& word, std::int64_t now) {
  // True while now is earlier than the start of the local day that holds due_at.
  return word.due_at && now < local_day_start(*word.due_at);
}

std::int64_t saturating_minus(std::int64_t a, std::int64_t b) {
  std::int64_t out = 0;
  // __builtin_sub_overflow is a GCC/Clang builtin that reports overflow. Subtracting a negative b
  // can only overflow upward, hence max.
  if (__builtin_sub_overflow(a, b, &out))
    return b < 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  return out;
}

std::int64_t whitespace_pieces(std::string_view text) {
  const std::string collapsed = collapse_whitespace(text);
  if (collapsed.empty()) return 0;
  // Counts the spaces in the collapsed text plus one, so a two-word phrase gives 2 and empty text
  // gives 0.
  return 1 + std::ranges::count(collapsed, ' ');
}

// The distinct trimmed ids of a selected scope in ascending byte order, or the refusal.
Result<std::vector<std::string>> selected_ids(const std::vector<std::string>& given) {
  // An empty selection is refused before any trimming. Any blank id refuses the whole selection.
  if (given.empty())
    return std::unexpected(validation_error("Select at least one word to review."));
  std::vector<std::string> ids;
  ids.reserve(given.size());
  for (const auto& id : given) {
    std::string trimmed = trim_white_space(id);
    if (trimmed.empty())
      return std::unexpected(validation_error("A selected vocabulary id is missing."));
    ids.push_back(std::move(trimmed));
  }
  std::ranges::sort(ids);
  const auto repeats = std::ranges::unique(ids);
  ids.erase(repeats.begin(), repeats.end());
  // The size limit is checked after duplicates are removed. For example, [" b", "a", "b"] becomes
  // ["a", "b"] and counts as two.
  if (ids.size() > kMaxIdList)
    return std::unexpected(validation_error("Too many words were selected at once."));
  return ids;
}

// The candidates the scope keeps, in candidate order; fills in the scope as answered and its
// label.
Result<std::vector<VocabularyItem>> scope_words(sqlite::Connection& conn,
                                                std::vector<VocabularyItem> candidates,
                                                records::ReviewSession& session,
                                                CountedEvidence counted) {
  ReviewScope& scope = session.scope;
  // keep filters candidates in place and hands the vector back, so the order from the due-soonest
  // query survives.
  const auto keep = [&candidates](auto&& wanted) {
    std::erase_if(candidates, [&](const VocabularyItem& word) { return !wanted(word); });
    return std::move(candidates);
  };
  switch (scope.kind) {
    case ReviewScope::Kind::AllDue:
      return candidates;
    case ReviewScope::Kind::New:
      return keep(
          [](const VocabularyItem& w) { return w.status == records::VocabularyStatus::New; });
    case ReviewScope::Kind::Weak:
      return keep([counted](const VocabularyItem& w) {
        return weakest_evidence(w, counted) < kWeakEvidence;
      });
    case ReviewScope::Kind::Group: {
      // The trimmed id is written back into the session scope, so the caller's session records the
      // cleaned value.
      scope.group_id = trim_white_space(scope.group_id);
      if (scope.group_id.empty())
        return std::unexpected(validation_error("Choose a vocabulary group first."));
      auto name = group_name(conn, scope.group_id);
      if (!name) return std::unexpected(std::move(name.error()));
      session.scope_label = std::move(*name);
      return keep([&scope](const VocabularyItem& w) {
        return std::ranges::any_of(w.groups, [&](const auto& g) { return g.id == scope.group_id; });
      });
    }
    case ReviewScope::Kind::Selected: {
      auto ids = selected_ids(scope.word_ids);
      if (!ids) return std::unexpected(std::move(ids.error()));
      scope.word_ids = std::move(*ids);
      const std::unordered_set<std::string_view> wanted(scope.word_ids.begin(),
                                                        scope.word_ids.end());
      auto kept = keep([&wanted](const VocabularyItem& w) { return wanted.contains(w.id); });
      // Every selected id must be among the candidates. A word missing from the candidate list,
      // including one beyond kSessionCandidateLimit, makes the whole request fail as not found.
      if (kept.size() != wanted.size())
        return std::unexpected(not_found_error("A selected vocabulary word"));
      return kept;
    }
  }
  return candidates;
}

}  // namespace

ScheduleUpdate schedule_review(const VocabularyItem& item, bool guided, ExerciseType type,
                               Evaluation evaluation, std::int64_t now, CountedEvidence counted,
                               Spacing spacing) {
  ScheduleUpdate update;
  update.recognition_evidence = item.recognition_evidence;
  update.recall_evidence = item.recall_evidence;
  update.production_evidence = item.production_evidence;
  update.evidence_delta = evidence_delta(guided, evaluation);
  // Only the evidence matching the exercise type moves. The easier ones are raised only on a
  // positive delta, so a guided right answer (+3) also lifts them.
  std::int64_t& target = target_evidence(update, type);
  target = moved_evidence(target, update.evidence_delta);
  if (update.evidence_delta > 0) raise_easier_evidences(update, type);

  const bool answered_well =
      evaluation == Evaluation::Correct || evaluation == Evaluation::Acceptable;
  // The interval is treated as at least 1, so a new word with interval 0 still doubles to 2 on
  // Acceptable.
  const std::int64_t interval = std::max<std::int64_t>(item.review_interval_days, 1);
  update.review_ease = item.review_ease;
  update.review_repetitions = item.review_repetitions;
  update.review_lapses = item.review_lapses;
  update.interval_days = item.review_interval_days;
  // A good answer given before the due day leaves the due time, interval, ease and counts as they
  // were; only evidence and status change. Spacing::EveryAnswer skips this branch.
  if (answered_well && spacing == Spacing::FromTheDueDay && before_due_day(item, now)) {
    update.due_at = *item.due_at;
    return with_status(update, answered_well, counted);
  }
  switch (evaluation) {
    case Evaluation::Correct:
      update.review_ease = std::min(item.review_ease + 0.1, kMaxEase);
      update.review_repetitions = plus_one(item.review_repetitions);
      // The first two correct answers give fixed intervals of 1 and then 3 days. After that, for
      // example, interval 6 with ease 2.5 raises ease to 2.6 and gives round(15.6) = 16 days.
      if (item.review_repetitions == 0) {
        update.interval_days = 1;
      } else if (item.review_repetitions == 1) {
        update.interval_days = 3;
      } else {
        update.interval_days = std::clamp<std::int64_t>(
            rounded_saturating(static_cast<double>(interval) * update.review_ease), 1,
            kMaxIntervalDays);
      }
      break;
    case Evaluation::Acceptable:
      update.review_repetitions = plus_one(item.review_repetitions);
      // The interval is capped before doubling so the product cannot overflow. For example, 200
      // days gives 400, which is cut to 365.
      update.interval_days = std::min(std::min(interval, kMaxIntervalDays) * 2, kMaxIntervalDays);
      break;
    case Evaluation::MinorIssue:
      // A minor issue lowers ease slightly and restarts at one day but keeps repetitions.
      // Incorrect also zeroes repetitions and counts a lapse.
      update.review_ease = std::max(item.review_ease - 0.05, kMinEase);
      update.interval_days = 1;
      break;
    case Evaluation::Incorrect:
      update.review_ease = std::max(item.review_ease - 0.2, kMinEase);
      update.interval_days = 1;
      update.review_repetitions = 0;
      update.review_lapses = plus_one(item.review_lapses);
      break;
  }
  // Due from the start of the day the screens name, so the word is offered all that day.
  update.due_at = local_day_start(now, static_cast<int>(update.interval_days));
  return with_status(update, answered_well, counted);
}

Result<records::ReviewGradeResult> grade_review(sqlite::Connection& conn, std::string_view id,
                                                records::ReviewOutcome outcome, std::int64_t now,
                                                CountedEvidence counted) {
  auto word = get_vocabulary(conn, id);
  if (!word) return std::unexpected(std::move(word.error()));
  // Always scheduled as an unguided active-recall answer that moves the due date on every answer,
  // whatever the date.
  const ScheduleUpdate update =
      schedule_review(*word, false, ExerciseType::ActiveRecall, outcome_evaluation(outcome), now,
                      counted, Spacing::EveryAnswer);
  // The schedule is computed before the transaction opens, so the transaction covers only the
  // vocabulary update, the status tag and the history row.
  auto tx = conn.transaction();
  if (!tx) return std::unexpected(std::move(tx.error()));
  auto updated = conn.execute(
      "UPDATE vocabulary SET review_ease = ?2, review_interval_days = ?3, review_repetitions = ?4, "
      "due_at = ?5, last_reviewed_at = ?6, status = ?7, updated_at = ?6 WHERE id = ?1",
      id, update.review_ease, update.interval_days, update.review_repetitions, update.due_at, now,
      records::status_text(update.status));
  if (!updated) return std::unexpected(std::move(updated.error()));
  if (auto synced = sync_status_tag(conn, id, update.status); !synced)
    return std::unexpected(std::move(synced.error()));
  auto logged = conn.execute(
      "INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days) "
      "VALUES (?1, ?2, ?3, ?4)",
      id, now, records::outcome_text(outcome), update.interval_days);
  if (!logged) return std::unexpected(std::move(logged.error()));
  if (auto committed = tx->commit(); !committed)
    return std::unexpected(std::move(committed.error()));
  // Read back after the commit so the result reflects the stored row, including the synced tag.
  auto graded = get_vocabulary(conn, id);
  if (!graded) return std::unexpected(std::move(graded.error()));
  return records::ReviewGradeResult{std::move(*graded), update.due_at, update.interval_days};
}

Result<VocabularyItem> reset_review(sqlite::Connection& conn, std::string_view id,
                                    std::int64_t now) {
  auto tx = conn.transaction();
  if (!tx) return std::unexpected(std::move(tx.error()));
  // Zeroes the schedule, evidence and lapses, and makes the word due now with status new.
  auto changed = conn.execute(
      "UPDATE vocabulary SET review_ease = ?3, review_interval_days = 0, review_repetitions = 0, "
      "due_at = ?2, last_reviewed_at = NULL, recognition_evidence = 0, recall_evidence = 0, "
      "production_evidence = 0, review_lapses = 0, status = 'new', updated_at = ?2 WHERE id = ?1",
      id, now, kDefaultEase);
  if (!changed) return std::unexpected(std::move(changed.error()));
  // Checked inside the transaction, before the tag sync, so an unknown id touches nothing else.
  if (*changed == 0) return std::unexpected(not_found_error("That word"));
  if (auto synced = sync_status_tag(conn, id, VocabularyStatus::New); !synced)
    return std::unexpected(std::move(synced.error()));
  if (auto committed = tx->commit(); !committed)
    return std::unexpected(std::move(committed.error()));
  return get_vocabulary(conn, id);
}

Result<FailedWords> recently_failed(sqlite::Connection& conn, std::int64_t now) {
  FailedWords failed;
  // Only the id is kept. The MAX column and the grouping just collapse repeated failures to one
  // row per word.
  auto walked = conn.for_each(
      "SELECT vocabulary_id, MAX(reviewed_at) AS failed_at FROM review_history "
      "WHERE evaluation = 'incorrect' AND reviewed_at >= ?1 GROUP BY vocabulary_id",
      [&failed](const sqlite::Row& row) { failed.insert(row.get<std::string>(0)); },
      now - kReviewWindowMs);
  if (!walked) return std::unexpected(std::move(walked.error()));
  return failed;
}

bool needs_review(const VocabularyItem& word, std::int64_t now, const FailedWords& failed,
                  CountedEvidence counted) {
  // Any one condition is enough: new or difficult status, being due, a recent failure, or a
  // weakest evidence below kWeakEvidence.
  return word.status == records::VocabularyStatus::New ||
         word.status == records::VocabularyStatus::Difficult || is_due(word, now) ||
         failed.contains(word.id) || weakest_evidence(word, counted) < kWeakEvidence;
}

void retain_words_needing_review(std::vector<VocabularyItem>& words, std::int64_t now,
                                 const FailedWords& failed, CountedEvidence counted) {
  std::erase_if(
      words, [&](const VocabularyItem& word) { return !needs_review(word, now, failed, counted); });
}

ReviewPriorityKey review_priority_key(const VocabularyItem& word, std::int64_t now,
                                      bool recently_failed, CountedEvidence counted) {
  using records::VocabularyStatus;
  const bool due = is_due(word, now);
  ReviewPriorityKey key;
  // Ranks are negated so that a word more in need gets a smaller value. Example: 3.5 days overdue
  // gives -3, because the division truncates to whole days.
  key.overdue_rank = due ? -(saturating_minus(now, *word.due_at) / kDayMs) : 0;
  key.failure_rank = recently_failed                                                        ? -2
                     : word.status == VocabularyStatus::Difficult || word.review_lapses > 0 ? -1
                                                                                            : 0;
  key.newness_rank = word.status == VocabularyStatus::New ? -2 : due ? -1 : 0;
  key.weakness_rank = weakest_evidence(word, counted) - 100;
  // Longer words rank lower. Example: "running shoes" with a part of speech gives -(13 / 10) - 2 -
  // 0 = -3. A missing part of speech costs one more.
  key.length_rank = -static_cast<std::int64_t>(char_count(word.word) / 10) -
                    whitespace_pieces(word.word) - (word.part_of_speech ? 0 : 1);
  key.last_reviewed = word.last_reviewed_at.value_or(0);
  key.id = word.id;
  return key;
}

Result<std::int64_t> count_scheduled_reviews_since(sqlite::Connection& conn, std::int64_t since) {
  return conn.query_value<std::int64_t>(
      "SELECT COUNT(*) FROM review_history WHERE reviewed_at >= ?1 AND mode = 'scheduled'", since);
}

Result<records::ReviewSession> select_review_words(sqlite::Connection& conn,
                                                   const records::ReviewSessionOptions& options,
                                                   std::int64_t size, std::int64_t now,
                                                   CountedEvidence counted) {
  // A missing limit takes the size passed in; either way it must be one of kReviewSessionSizes.
  const std::int64_t limit = options.limit.value_or(size);
  if (std::ranges::find(kReviewSessionSizes, limit) == std::end(kReviewSessionSizes))
    return std::unexpected(
        validation_error("A review session must contain 5, 10, 15 or 20 words."));
  auto failed = recently_failed(conn, now);
  if (!failed) return std::unexpected(std::move(failed.error()));
  auto candidates = query_vocabulary(
      conn, {.sort = records::VocabularySort::DueSoonest, .limit = kSessionCandidateLimit});
  if (!candidates) return std::unexpected(std::move(candidates.error()));

  records::ReviewSession session;
  session.mode = options.mode;
  session.scope = options.scope;
  // An AllDue request that carries word ids is treated as a Selected scope over those ids.
  if (session.scope.kind == ReviewScope::Kind::AllDue && options.word_ids &&
      !options.word_ids->empty())
    session.scope = {.kind = ReviewScope::Kind::Selected, .word_ids = *options.word_ids};
  auto words = scope_words(conn, std::move(*candidates), session, counted);
  if (!words) return std::unexpected(std::move(words.error()));

  // Counted after scope filtering but before the Scheduled-mode filter, so it counts the in-scope
  // words that need review in either mode.
  session.due_total = std::ranges::count_if(*words, [&](const VocabularyItem& word) {
    return needs_review(word, now, *failed, counted);
  });
  if (options.mode == records::ReviewMode::Scheduled)
    retain_words_needing_review(*words, now, *failed, counted);
  // Priority keys are computed once per word rather than on every comparison.
  std::vector<std::pair<ReviewPriorityKey, std::size_t>> order;
  order.reserve(words->size());
  for (std::size_t i = 0; i < words->size(); ++i)
    order.emplace_back(
        review_priority_key((*words)[i], now, failed->contains((*words)[i].id), counted), i);
  const auto kept = std::min(order.size(), static_cast<std::size_t>(limit));
  // Only the first kept entries are fully ordered. The index in each pair then picks the word to
  // move into the session.
  std::ranges::partial_sort(order, order.begin() + static_cast<std::ptrdiff_t>(kept));
  session.items.reserve(kept);
  for (std::size_t i = 0; i < kept; ++i)
    session.items.push_back(std::move((*words)[order[i].second]));

  // Without a given day start, the count covers the last kDayMs before now.
  auto reviewed = count_scheduled_reviews_since(conn, options.day_start.value_or(now - kDayMs));
  if (!reviewed) return std::unexpected(std::move(reviewed.error()));
  session.reviewed_today = *reviewed;
  return session;
}

Result<std::optional<records::ReviewSubmitResult>> replay_review_attempt(
    sqlite::Connection& conn, std::string_view attempt_id) {
  auto stored = conn.query_optional(
      "SELECT result_json FROM review_history WHERE attempt_id = ?1",
      [](const sqlite::Row& row) { return row.get<std::optional<std::string>>(0); }, attempt_id);
  if (!stored) return std::unexpected(std::move(stored.error()));
  // No row, or a row whose stored result is NULL, both mean there is nothing to replay.
  if (!*stored || !**stored) return std::optional<records::ReviewSubmitResult>{};
  auto value = json::parse_strict(***stored);
  // A parse failure is carried into the same error path as a read failure, so both are reported as
  // an unreadable saved result.
  auto result = value ? records::read_review_submit_result(*value)
                      : json::Read<records::ReviewSubmitResult>(std::unexpected(value.error()));
  if (!result)
    return std::unexpected(AppError{
        ErrorKind::Database, fmt::format("saved review result is unreadable: {}", result.error())});
  return std::optional(std::move(*result));
}

}  // namespace tessavol::db
