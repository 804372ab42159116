#pragma once
// Reviewing words: what one answer does to a word's learning state, the three-button grade and
// the reset that write it, and the choice and order of the words a session offers. Functions
// taking a connection run on it (or on the caller's transaction); the calling command holds
// the database lock.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "error.hpp"
#include "records/review.hpp"
#include "records/review_submit.hpp"
#include "records/vocabulary.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

using records::Evaluation;
using records::ExerciseType;
using records::VocabularyItem;

inline constexpr std::int64_t kDayMs = 86'400'000;

struct ScheduleUpdate {
  std::int64_t recognition_evidence = 0;
  std::int64_t recall_evidence = 0;
  std::int64_t production_evidence = 0;
  std::int64_t review_lapses = 0;
  double review_ease = 2.5;
  std::int64_t review_repetitions = 0;
  std::int64_t interval_days = 1;
  std::int64_t due_at = 0;
  std::int64_t evidence_delta = 0;  // applied to the exercise's evidence before clamping
  records::VocabularyStatus status = records::VocabularyStatus::Learning;

  bool operator==(const ScheduleUpdate&) const = default;
};

// Which right answers lengthen a word's spacing (ease, interval, repetitions and due time).
// The three-button grade is the learner's own word that a review is done: every one counts.
// A session serves a weak or recently failed word every day; its right answers before the local
// day the word falls due count towards evidences and status but keep the spacing, since the
// days the spacing stands for have not passed.
enum class Spacing { EveryAnswer, FromTheDueDay };

// The learning state after one answer. Reads only the item's ease, interval, repetitions,
// lapses, evidences and due time; its status plays no part. A right answer also lifts the
// evidences easier than the card's to the card's own. A well answered word is learned when its
// interval and every counted evidence reach the learned thresholds. A new due time is the local
// midnight that begins the calendar day interval days after the answer's day.
ScheduleUpdate schedule_review(const VocabularyItem& item, bool guided, ExerciseType type,
                               Evaluation evaluation, std::int64_t now,
                               records::CountedEvidence counted, Spacing spacing);

// Schedules the word as an activeRecall answer of the outcome's evaluation and stores ease,
// interval, repetitions, due and review times and status (not evidences or lapses), its status
// tag and a history row, in one transaction. NotFound "That word" for an unknown id.
Result<records::ReviewGradeResult> grade_review(sqlite::Connection& conn, std::string_view id,
                                                records::ReviewOutcome outcome, std::int64_t now,
                                                records::CountedEvidence counted);
// Starts the word over: new, due at now, default ease, every counter and evidence zero, the
// new status tag; all or nothing. The word's history stays.
Result<VocabularyItem> reset_review(sqlite::Connection& conn, std::string_view id,
                                    std::int64_t now);

// ---- sessions ------------------------------------------------------------------------------

inline constexpr std::int64_t kReviewSessionSizes[] = {5, 10, 15, 20};
// The most words a session considers: the first of the notebook by due time.
inline constexpr std::int64_t kSessionCandidateLimit = 5000;

// Ids of the words with an incorrect answer recorded at or after now minus 30 days.
using FailedWords = std::unordered_set<std::string>;
Result<FailedWords> recently_failed(sqlite::Connection& conn, std::int64_t now);

// The in-memory twin of needs_review_predicate: new or difficult, due by now, recently failed,
// or its weakest counted evidence below 45.
bool needs_review(const VocabularyItem& word, std::int64_t now, const FailedWords& failed,
                  records::CountedEvidence counted);
void retain_words_needing_review(std::vector<VocabularyItem>& words, std::int64_t now,
                                 const FailedWords& failed, records::CountedEvidence counted);

// Smallest first: most overdue, then failed or lapsed, then new or due, then weakest (of the
// counted evidences), then longest, then least recently reviewed, then by id.
struct ReviewPriorityKey {
  std::int64_t overdue_rank = 0;
  std::int64_t failure_rank = 0;
  std::int64_t newness_rank = 0;
  std::int64_t weakness_rank = 0;
  std::int64_t length_rank = 0;
  std::int64_t last_reviewed = 0;
  std::string id;

  auto operator<=>(const ReviewPriorityKey&) const = default;
};
ReviewPriorityKey review_priority_key(const VocabularyItem& word, std::int64_t now,
                                      bool recently_failed, records::CountedEvidence counted);

// Scheduled answers (grades included, practice answers not) recorded at or after since.
Result<std::int64_t> count_scheduled_reviews_since(sqlite::Connection& conn, std::int64_t since);

// The words of a session in session order, without their cards, and its figures. size is the
// learner's session size, used when the options give none; the needs-review rule, the weak
// scope and the order count the given evidences.
Result<records::ReviewSession> select_review_words(sqlite::Connection& conn,
                                                   const records::ReviewSessionOptions& options,
                                                   std::int64_t size, std::int64_t now,
                                                   records::CountedEvidence counted);

// The result stored for an attempt id, exactly as it was answered; none when the id is not
// recorded or its row holds no result. Database "saved review result is unreadable: ..." for
// a stored text that does not read.
Result<std::optional<records::ReviewSubmitResult>> replay_review_attempt(
    sqlite::Connection& conn, std::string_view attempt_id);

}  // namespace tessavol::db
