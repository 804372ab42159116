#pragma once
// Vocabulary entries: the shared row read, validation of learner input, saving, updating and
// the one filtered listing. Every function takes the open connection; the calling command
// holds the database lock.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "records/vocabulary.hpp"
#include "records/vocabulary_args.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

using records::Sense;
using records::VerbForms;
using records::VocabularyFilter;
using records::VocabularyItem;

// The columns and join of every entry read; callers append WHERE, ORDER BY and LIMIT.
inline constexpr std::string_view VOCABULARY_SELECT =
    "SELECT v.id, v.word, v.translation, v.definition, v.part_of_speech, v.example, "
    "v.pronunciation, "
    "v.audio_url, v.uk_pronunciation, v.us_pronunciation, v.uk_audio_url, v.us_audio_url, "
    "v.verb_forms, "
    "v.context_sentence, v.personal_note, v.source_note_id, NULLIF(TRIM(n.title), '') AS "
    "source_note_title, "
    "v.status, v.is_favorite, v.review_ease, v.review_interval_days, v.review_repetitions, "
    "v.due_at, "
    "v.last_reviewed_at, v.recognition_evidence, v.recall_evidence, v.production_evidence, "
    "v.review_lapses, "
    "v.created_at, v.updated_at, v.senses FROM vocabulary v LEFT JOIN notes n ON n.id = "
    "v.source_note_id";

// A new entry with fresh review state. Parameters: id, word, normalized word, translation,
// definition, part of speech, example, pronunciation, audio URL, context sentence, personal
// note, source note id, status, due at, created and updated at, senses, UK and US
// pronunciation, UK and US audio URL, verb forms.
inline constexpr std::string_view kVocabularyInsertSql =
    "INSERT INTO vocabulary (id, word, normalized_word, translation, definition, part_of_speech, "
    "example, pronunciation, audio_url, context_sentence, personal_note, source_note_id, status, "
    "is_favorite, review_ease, review_interval_days, review_repetitions, due_at, last_reviewed_at, "
    "created_at, updated_at, senses, uk_pronunciation, us_pronunciation, uk_audio_url, "
    "us_audio_url, verb_forms) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, 0, "
    "2.5, 0, 0, ?14, NULL, ?15, ?15, ?16, ?17, ?18, ?19, ?20, ?21)";

// The learning thresholds: a word whose weakest counted evidence is below kWeakEvidence is weak
// and needs review; one held for kLearnedIntervalDays with every counted evidence at
// kLearnedEvidence or more is learned.
inline constexpr std::int64_t kWeakEvidence = 45;
inline constexpr std::int64_t kLearnedEvidence = 70;
inline constexpr std::int64_t kLearnedIntervalDays = 21;

using records::CountedEvidence;

// The least of the counted evidences.
std::int64_t weakest_evidence(std::int64_t recognition, std::int64_t recall,
                              std::int64_t production, CountedEvidence counted);
std::int64_t weakest_evidence(const VocabularyItem& word, CountedEvidence counted);
// The same over the entry v, as an SQL expression.
std::string_view weakest_evidence_sql(CountedEvidence counted);
// An entry that needs review; parameters: now, then now minus 30 days.
std::string needs_review_predicate(CountedEvidence counted);

inline constexpr std::int64_t kReviewWindowMs = 2'592'000'000;  // 30 days

// A row of VOCABULARY_SELECT, without tags and groups. Unreadable JSON columns read as empty.
VocabularyItem vocabulary_from_row(const sqlite::Row& row);
// Any text but "learning", "difficult" and "learned" reads as new.
records::VocabularyStatus parse_vocabulary_status(std::string_view text);
// With tags and groups; NotFound "That word" when no entry has the id.
Result<VocabularyItem> get_vocabulary(sqlite::Connection& conn, std::string_view id);
Result<std::optional<std::string>> find_vocabulary_id(sqlite::Connection& conn,
                                                      std::string_view normalized_word);
Result<bool> note_exists(sqlite::Connection& conn, std::string_view note_id);
// The sentence of the note's text that holds the word, when there is one of at most 4000
// characters.
Result<std::optional<std::string>> context_sentence_from_note(
    sqlite::Connection& conn, std::string_view word, const std::optional<std::string>& note_id);

// Creates the entry, or merges the input into the entry of the same normalised word.
Result<VocabularyItem> create_vocabulary(sqlite::Connection& conn,
                                         const records::VocabularyInput& input);
// Applies the given fields; an update may rename the entry and clear fields.
Result<VocabularyItem> update_vocabulary(sqlite::Connection& conn, std::string_view id,
                                         const records::VocabularyPatch& patch);

// A WHERE clause (empty, or " WHERE ..." with a leading space) and its parameters for the
// anonymous "?" placeholders, in order. Only fixed SQL fragments go into the text.
struct WhereClause {
  std::string text;
  sqlite::Params params;
};

// Listing commands bound their page sizes lower; internal callers such as the backup export
// may ask for this many entries in one call.
inline constexpr std::int64_t kMaxVocabularyLimit = 200'000;
inline constexpr std::int64_t kDefaultVocabularyLimit = 500;
inline constexpr std::int64_t kMaxVocabularyOffset = 1'000'000;

std::int64_t vocabulary_limit(const std::optional<std::int64_t>& limit);
std::int64_t vocabulary_offset(const std::optional<std::int64_t>& offset);

// "?, ?, ?" with count placeholders (count >= 1).
std::string sql_placeholders(std::size_t count);
// NotFound "That vocabulary group" when the filter names a group that does not exist.
Result<WhereClause> build_vocabulary_where(sqlite::Connection& conn,
                                           const VocabularyFilter& filter);
Result<std::vector<VocabularyItem>> list_vocabulary(sqlite::Connection& conn,
                                                    const VocabularyFilter& filter,
                                                    const WhereClause& where);
Result<std::vector<VocabularyItem>> query_vocabulary(sqlite::Connection& conn,
                                                     const VocabularyFilter& filter);

struct ValidWord {
  std::string word;        // white space collapsed, as the learner sees it
  std::string normalized;  // the entry's unique key
};

Result<ValidWord> validate_word(std::string_view word);
// Trimmed; blank becomes absent.
Result<std::optional<std::string>> optional_text(const std::optional<std::string>& text);
// The compact JSON for the verb_forms column; a blank base form gives absent.
Result<std::optional<std::string>> validate_verb_forms(const std::optional<VerbForms>& forms);
// Senses with a blank definition dropped, at most 12 kept.
Result<std::vector<Sense>> validate_senses(const std::vector<Sense>& senses);
// Trimmed, blank and over-long terms dropped, repeats (ignoring case) dropped, at most 12.
std::vector<std::string> dedupe_terms(const std::vector<std::string>& terms);
// The compact JSON array for the senses column; no senses give absent, never "[]".
std::optional<std::string> senses_to_json(const std::vector<Sense>& senses);

}  // namespace tessavol::db
