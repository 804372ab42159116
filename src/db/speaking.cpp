/*
 * Stores and reads the speaking practice rows and learner facts in SQLite, and turns them into
 * camelCase JSON. Each SELECT is built from the header's column lists, and each from_row mapper
 * reads those columns by position. Each insert writes a row and then reads it back, so callers get
 * the id and timestamp the table holds. save_assistant_turn is the only function that takes the db
 * lock and opens a transaction itself. Learner facts are deduplicated on insert and pruned to the
 * newest kMaxLearnerFacts.
 */
#include "db/speaking.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "text.hpp"
#include "uuid.hpp"

namespace tessavol::db {
namespace {

using json::or_null;

// Built once at static initialization from kSessionColumns. Each mapper's column index is the
// position of that name in its list, so reordering a column list means changing the matching
// from_row function too.
const std::string kSelectSession =
    fmt::format("SELECT {} FROM speaking_sessions WHERE id = ?1", kSessionColumns);
// Ties on started_at fall back to id descending, so the order stays fixed; ?1 is the row limit.
const std::string kListSessions = fmt::format(
    "SELECT {} FROM speaking_sessions ORDER BY started_at DESC, id DESC LIMIT ?1", kSessionColumns);
const std::string kSelectMessages = fmt::format(
    "SELECT {} FROM speaking_messages WHERE session_id = ?1 ORDER BY created_at ASC, id ASC",
    kMessageColumns);
// Descending with LIMIT selects the newest messages; load_recent_messages reverses them to oldest
// first.
const std::string kSelectRecentMessages = fmt::format(
    "SELECT {} FROM speaking_messages WHERE session_id = ?1 ORDER BY created_at DESC, id DESC "
    "LIMIT ?2",
    kMessageColumns);
const std::string kSelectMessage =
    fmt::format("SELECT {} FROM speaking_messages WHERE id = ?1", kMessageColumns);
const std::string kSelectErrors = fmt::format(
    "SELECT {} FROM speaking_errors WHERE session_id = ?1 ORDER BY created_at ASC, id ASC",
    kErrorColumns);
const std::string kSelectError =
    fmt::format("SELECT {} FROM speaking_errors WHERE id = ?1", kErrorColumns);
// Ordered by id alone, since the selected columns carry no timestamp.
const std::string kSelectSuggestions =
    fmt::format("SELECT {} FROM speaking_vocab_suggestions WHERE session_id = ?1 ORDER BY id ASC",
                kSuggestionColumns);

}  // namespace

// Indexes 0 to 14 follow kSessionColumns; nullable columns are read as optionals.
SpeakingSession speaking_session_from_row(const sqlite::Row& row) {
  return {
      .id = row.get<std::string>(0),
      .mode = row.get<std::string>(1),
      .scenario_id = row.get<std::optional<std::string>>(2),
      .started_at = row.get<std::int64_t>(3),
      .ended_at = row.get<std::optional<std::int64_t>>(4),
      .fluency_score = row.get<std::optional<double>>(5),
      .vocabulary_score = row.get<std::optional<double>>(6),
      .grammar_score = row.get<std::optional<double>>(7),
      .pronunciation_score = row.get<std::optional<double>>(8),
      .overall_score = row.get<std::optional<double>>(9),
      .cefr_level = row.get<std::optional<std::string>>(10),
      .summary = row.get<std::optional<std::string>>(11),
      .strengths = row.get<std::optional<std::string>>(12),
      .improvements = row.get<std::optional<std::string>>(13),
      .title = row.get<std::optional<std::string>>(14),
  };
}

SpeakingMessage speaking_message_from_row(const sqlite::Row& row) {
  return {
      .id = row.get<std::int64_t>(0),
      .session_id = row.get<std::string>(1),
      .role = row.get<std::string>(2),
      .content = row.get<std::string>(3),
      .audio_path = row.get<std::optional<std::string>>(4),
      .created_at = row.get<std::int64_t>(5),
  };
}

SpeakingError speaking_error_from_row(const sqlite::Row& row) {
  return {
      .id = row.get<std::int64_t>(0),
      .session_id = row.get<std::string>(1),
      .message_id = row.get<std::optional<std::int64_t>>(2),
      .error_text = row.get<std::string>(3),
      .correction = row.get<std::string>(4),
      .explanation_uz = row.get<std::optional<std::string>>(5),
      .error_type = row.get<std::string>(6),
      .created_at = row.get<std::int64_t>(7),
  };
}

// The added column is an integer flag; any nonzero value reads as true.
SpeakingSuggestion speaking_suggestion_from_row(const sqlite::Row& row) {
  return {
      .id = row.get<std::int64_t>(0),
      .word = row.get<std::string>(1),
      .reason_uz = row.get<std::optional<std::string>>(2),
      .example = row.get<std::optional<std::string>>(3),
      .cefr = row.get<std::optional<std::string>>(4),
      .added = row.get<std::int64_t>(5) != 0,
  };
}

// or_null turns an absent optional into JSON null, so every key is always present.
json::Json to_json(const SpeakingSession& session) {
  return {
      {"id", session.id},
      {"mode", session.mode},
      {"scenarioId", or_null(session.scenario_id)},
      {"startedAt", session.started_at},
      {"endedAt", or_null(session.ended_at)},
      {"fluencyScore", or_null(session.fluency_score)},
      {"vocabularyScore", or_null(session.vocabulary_score)},
      {"grammarScore", or_null(session.grammar_score)},
      {"pronunciationScore", or_null(session.pronunciation_score)},
      {"overallScore", or_null(session.overall_score)},
      {"cefrLevel", or_null(session.cefr_level)},
      {"summary", or_null(session.summary)},
      {"strengths", or_null(session.strengths)},
      {"improvements", or_null(session.improvements)},
      {"title", or_null(session.title)},
  };
}

json::Json to_json(const SpeakingMessage& message) {
  return {
      {"id", message.id},
      {"sessionId", message.session_id},
      {"role", message.role},
      {"content", message.content},
      {"audioPath", or_null(message.audio_path)},
      {"createdAt", message.created_at},
  };
}

json::Json to_json(const SpeakingError& error) {
  return {
      {"id", error.id},
      {"sessionId", error.session_id},
      {"messageId", or_null(error.message_id)},
      {"errorText", error.error_text},
      {"correction", error.correction},
      {"explanationUz", or_null(error.explanation_uz)},
      {"errorType", error.error_type},
      {"createdAt", error.created_at},
  };
}

json::Json to_json(const SpeakingSuggestion& suggestion) {
  return {
      {"id", suggestion.id},
      {"word", suggestion.word},
      {"reasonUz", or_null(suggestion.reason_uz)},
      {"example", or_null(suggestion.example)},
      {"cefr", or_null(suggestion.cefr)},
      {"added", suggestion.added},
  };
}

// Starts from the session's own object, so its fifteen keys stay at the top level and the three
// arrays are added beside them. The generic lambda calls the matching to_json overload for each
// element; an empty list becomes [], not null.
json::Json to_json(const SpeakingSessionDetail& detail) {
  json::Json out = to_json(detail.session);
  const auto list = [](const auto& records) {
    json::Json array = json::Json::array();
    for (const auto& record : records) array.push_back(to_json(record));
    return array;
  };
  out["messages"] = list(detail.messages);
  out["errors"] = list(detail.errors);
  out["suggestions"] = list(detail.suggestions);
  return out;
}

// A cleaned error is not stored yet, so it has no id, session or time to report.
json::Json to_json(const CleanedError& error) {
  return {
      {"errorText", error.error_text},
      {"correction", error.correction},
      {"explanationUz", or_null(error.explanation_uz)},
      {"errorType", error.error_type},
  };
}

// The outer result tells a failed query apart from a missing row: a query error is passed on
// unchanged, and only an empty result becomes NotFound.
Result<SpeakingSession> get_speaking_session(sqlite::Connection& conn,
                                             std::string_view session_id) {
  auto session = conn.query_optional(kSelectSession, speaking_session_from_row, session_id);
  if (!session) return std::unexpected(std::move(session.error()));
  if (!*session) return std::unexpected(not_found_error("That speaking session"));
  return std::move(**session);
}

Result<std::vector<SpeakingMessage>> load_session_messages(sqlite::Connection& conn,
                                                           std::string_view session_id) {
  return conn.query(kSelectMessages, speaking_message_from_row, session_id);
}

// Example: messages created at times 1 to 5 with limit 3 come back as 5, 4, 3 and are reversed to
// 3, 4, 5. The reversal runs only on success; an error is returned as is.
Result<std::vector<SpeakingMessage>> load_recent_messages(sqlite::Connection& conn,
                                                          std::string_view session_id,
                                                          std::int64_t limit) {
  auto messages = conn.query(kSelectRecentMessages, speaking_message_from_row, session_id, limit);
  if (messages) std::reverse(messages->begin(), messages->end());
  return messages;
}

Result<std::vector<SpeakingError>> load_session_errors(sqlite::Connection& conn,
                                                       std::string_view session_id) {
  return conn.query(kSelectErrors, speaking_error_from_row, session_id);
}

Result<std::vector<SpeakingSuggestion>> list_session_suggestions(sqlite::Connection& conn,
                                                                 std::string_view session_id) {
  return conn.query(kSelectSuggestions, speaking_suggestion_from_row, session_id);
}

// The session is read first, so an unknown id fails with NotFound before any list is loaded. Each
// later read returns its own error and discards what was already loaded, so no partial detail is
// returned.
Result<SpeakingSessionDetail> load_session_detail(sqlite::Connection& conn,
                                                  std::string_view session_id) {
  auto session = get_speaking_session(conn, session_id);
  if (!session) return std::unexpected(std::move(session.error()));
  auto messages = load_session_messages(conn, session_id);
  if (!messages) return std::unexpected(std::move(messages.error()));
  auto errors = load_session_errors(conn, session_id);
  if (!errors) return std::unexpected(std::move(errors.error()));
  auto suggestions = list_session_suggestions(conn, session_id);
  if (!suggestions) return std::unexpected(std::move(suggestions.error()));
  return SpeakingSessionDetail{std::move(*session), std::move(*messages), std::move(*errors),
                               std::move(*suggestions)};
}

Result<std::vector<SpeakingSession>> list_speaking_sessions(sqlite::Connection& conn,
                                                            std::int64_t limit) {
  return conn.query(kListSessions, speaking_session_from_row, limit);
}

// Only started_at is set here, to now_ms. The read-back through get_speaking_session returns every
// other column as the table holds it.
Result<SpeakingSession> insert_speaking_session(sqlite::Connection& conn, std::string_view id,
                                                std::string_view mode,
                                                const std::optional<std::string>& scenario_id) {
  auto inserted = conn.execute(
      "INSERT INTO speaking_sessions (id, mode, scenario_id, started_at) VALUES (?1, ?2, ?3, ?4)",
      id, mode, scenario_id, now_ms());
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  return get_speaking_session(conn, id);
}

Result<SpeakingMessage> insert_speaking_message(sqlite::Connection& conn,
                                                std::string_view session_id, std::string_view role,
                                                std::string_view content,
                                                const std::optional<std::string>& audio_path) {
  // The role is trimmed before the blank check, so a role of only spaces is refused.
  const std::string trimmed_role = trim_white_space(role);
  if (trimmed_role.empty())
    return std::unexpected(validation_error("A speaking message needs a role."));
  auto inserted = conn.execute(
      "INSERT INTO speaking_messages (session_id, role, content, audio_path, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5)",
      session_id, trimmed_role, content, audio_path, now_ms());
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  // last_insert_rowid names the row just inserted on this connection. Reading it back relies on no
  // other insert coming in between, which the caller's db lock provides.
  return conn.query_row(kSelectMessage, speaking_message_from_row, conn.last_insert_rowid());
}

Result<SpeakingError> insert_speaking_error(sqlite::Connection& conn, std::string_view session_id,
                                            std::optional<std::int64_t> message_id,
                                            const CleanedError& error) {
  // The mistake fields are stored as the cleaned error holds them, with created_at stamped here.
  auto inserted = conn.execute(
      "INSERT INTO speaking_errors (session_id, message_id, error_text, correction, "
      "explanation_uz, error_type, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
      session_id, message_id, error.error_text, error.correction, error.explanation_uz,
      error.error_type, now_ms());
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  return conn.query_row(kSelectError, speaking_error_from_row, conn.last_insert_rowid());
}

Result<SpeakingMessage> save_assistant_turn(AppState& state, std::string_view session_id,
                                            std::string_view answer,
                                            const std::vector<CleanedError>& errors,
                                            std::int64_t learner_message_id) {
  // The lock is held for the whole turn, and a lock failure returns before any write.
  auto db = state.db.lock();
  if (!db) return std::unexpected(std::move(db.error()));
  sqlite::Connection& conn = **db;
  // Every failure below returns before commit, so no part of the turn is committed unless the
  // message and all its mistakes are stored.
  auto tx = conn.transaction();
  if (!tx) return std::unexpected(std::move(tx.error()));
  auto message = insert_speaking_message(conn, session_id, "assistant", answer, std::nullopt);
  if (!message) return std::unexpected(std::move(message.error()));
  for (const auto& error : errors) {
    // Each mistake is tied to learner_message_id, the learner's message that contained it, not to
    // the assistant message just inserted.
    auto stored = insert_speaking_error(conn, session_id, learner_message_id, error);
    if (!stored) return std::unexpected(std::move(stored.error()));
  }
  // A failed commit is returned as the turn's error, even though the message was already read
  // back.
  if (auto committed = tx->commit(); !committed)
    return std::unexpected(std::move(committed.error()));
  return message;
}

// The statement's result is the number of rows removed; zero means no session had the id.
Result<void> delete_speaking_session(sqlite::Connection& conn, std::string_view session_id) {
  auto deleted = conn.execute("DELETE FROM speaking_sessions WHERE id = ?1", session_id);
  if (!deleted) return std::unexpected(std::move(deleted.error()));
  if (*deleted == 0) return std::unexpected(not_found_error("That practice session"));
  return {};
}

Result<void> rename_speaking_session(sqlite::Connection& conn, std::string_view session_id,
                                     std::string_view title) {
  // Example: " Trip " is stored as "Trip", while "   " trims to empty and is reset so the title is
  // stored as absent.
  std::optional<std::string> stored = trim_white_space(title);
  if (stored->empty()) stored.reset();
  auto changed =
      conn.execute("UPDATE speaking_sessions SET title = ?2 WHERE id = ?1", session_id, stored);
  if (!changed) return std::unexpected(std::move(changed.error()));
  if (*changed == 0) return std::unexpected(not_found_error("That practice session"));
  return {};
}

// SQLite counts a matched row as changed even when added is already 1, so marking a suggestion
// twice still succeeds.
Result<void> mark_suggestion_added(sqlite::Connection& conn, std::int64_t suggestion_id) {
  auto changed =
      conn.execute("UPDATE speaking_vocab_suggestions SET added = 1 WHERE id = ?1", suggestion_id);
  if (!changed) return std::unexpected(std::move(changed.error()));
  if (*changed == 0) return std::unexpected(not_found_error("That practice suggestion"));
  return {};
}

Result<void> remember_learner_fact(sqlite::Connection& conn, std::string_view kind,
                                   std::string_view content) {
  // The content is trimmed and cut to kLearnerFactMaxChars. Content that is empty after trimming
  // is skipped, and the call still returns success.
  const std::string fact(first_chars(trim_view(content), kLearnerFactMaxChars));
  if (fact.empty()) return {};
  std::string fact_kind = trim_white_space(kind);
  // A blank kind is stored as "personal".
  if (fact_kind.empty()) fact_kind = "personal";
  // COLLATE NOCASE ignores ASCII case, so "Likes chess" matches "likes chess". A duplicate returns
  // success without inserting anything.
  auto known = conn.query_value<std::int64_t>(
      "SELECT EXISTS(SELECT 1 FROM learner_facts WHERE content = ?1 COLLATE NOCASE)", fact);
  if (!known) return std::unexpected(std::move(known.error()));
  if (*known != 0) return {};
  auto id = random_uuid_v4();
  if (!id) return std::unexpected(std::move(id.error()));
  auto inserted = conn.execute(
      "INSERT INTO learner_facts (id, kind, content, created_at) VALUES (?1, ?2, ?3, ?4)", *id,
      fact_kind, fact, now_ms());
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  // Runs after every insert, so the table never keeps more than kMaxLearnerFacts facts. Example:
  // the 51st fact deletes the oldest one. rowid breaks ties between facts stamped in the same
  // millisecond, so the newest insert survives.
  auto pruned = conn.execute(
      "DELETE FROM learner_facts WHERE id NOT IN (SELECT id FROM learner_facts "
      "ORDER BY created_at DESC, rowid DESC LIMIT ?1)",
      kMaxLearnerFacts);
  if (!pruned) return std::unexpected(std::move(pruned.error()));
  return {};
}

// Removes every fact of kind "level" and inserts nothing in their place.
Result<void> replace_level_fact(sqlite::Connection& conn) {
  auto deleted = conn.execute("DELETE FROM learner_facts WHERE kind = ?1", "level");
  if (!deleted) return std::unexpected(std::move(deleted.error()));
  return {};
}

}  // namespace tessavol::db
