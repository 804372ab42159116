#pragma once
// The speaking practice rows: sessions, their messages, the mistakes found in the learner's
// English and the vocabulary suggested at the end, with their JSON form; and the learner facts
// kept across sessions. Every function taking a connection runs under the caller's db lock;
// save_assistant_turn takes the lock itself.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "json_read.hpp"
#include "sqlite.hpp"
#include "state.hpp"

namespace tessavol::db {

struct SpeakingSession {
  std::string id{};
  std::string mode{};
  std::optional<std::string> scenario_id{};
  std::int64_t started_at = 0;
  std::optional<std::int64_t> ended_at{};
  std::optional<double> fluency_score{};
  std::optional<double> vocabulary_score{};
  std::optional<double> grammar_score{};
  std::optional<double> pronunciation_score{};
  std::optional<double> overall_score{};
  std::optional<std::string> cefr_level{};
  std::optional<std::string> summary{};
  std::optional<std::string> strengths{};
  std::optional<std::string> improvements{};
  std::optional<std::string> title{};
};

struct SpeakingMessage {
  std::int64_t id = 0;
  std::string session_id{};
  std::string role{};
  std::string content{};
  std::optional<std::string> audio_path{};
  std::int64_t created_at = 0;
};

struct SpeakingError {
  std::int64_t id = 0;
  std::string session_id{};
  std::optional<std::int64_t> message_id{};
  std::string error_text{};
  std::string correction{};
  std::optional<std::string> explanation_uz{};
  std::string error_type{};
  std::int64_t created_at = 0;
};

struct SpeakingSuggestion {
  std::int64_t id = 0;
  std::string word{};
  std::optional<std::string> reason_uz{};
  std::optional<std::string> example{};
  std::optional<std::string> cefr{};
  bool added = false;
};

struct SpeakingSessionDetail {
  SpeakingSession session{};
  std::vector<SpeakingMessage> messages{};
  std::vector<SpeakingError> errors{};
  std::vector<SpeakingSuggestion> suggestions{};
};

// A mistake as the teacher or the transcript review reported it, already cleaned.
struct CleanedError {
  std::string error_text{};
  std::string correction{};
  std::optional<std::string> explanation_uz{};
  std::string error_type{};  // "grammar", "vocabulary" or "pronunciation"

  bool operator==(const CleanedError&) const = default;
};

inline constexpr std::string_view kSessionColumns =
    "id, mode, scenario_id, started_at, ended_at, fluency_score, vocabulary_score, grammar_score, "
    "pronunciation_score, overall_score, cefr_level, summary, strengths, improvements, title";
inline constexpr std::string_view kMessageColumns =
    "id, session_id, role, content, audio_path, created_at";
inline constexpr std::string_view kErrorColumns =
    "id, session_id, message_id, error_text, correction, explanation_uz, error_type, created_at";
inline constexpr std::string_view kSuggestionColumns = "id, word, reason_uz, example, cefr, added";

SpeakingSession speaking_session_from_row(const sqlite::Row& row);
SpeakingMessage speaking_message_from_row(const sqlite::Row& row);
SpeakingError speaking_error_from_row(const sqlite::Row& row);
SpeakingSuggestion speaking_suggestion_from_row(const sqlite::Row& row);

json::Json to_json(const SpeakingSession& session);
json::Json to_json(const SpeakingMessage& message);
json::Json to_json(const SpeakingError& error);
json::Json to_json(const SpeakingSuggestion& suggestion);
// The fifteen session keys, then messages, errors and suggestions.
json::Json to_json(const SpeakingSessionDetail& detail);
// errorText, correction, explanationUz, errorType.
json::Json to_json(const CleanedError& error);

// NotFound "That speaking session" when no session has the id.
Result<SpeakingSession> get_speaking_session(sqlite::Connection& conn, std::string_view session_id);
// Oldest first.
Result<std::vector<SpeakingMessage>> load_session_messages(sqlite::Connection& conn,
                                                           std::string_view session_id);
// The newest limit messages, oldest first.
Result<std::vector<SpeakingMessage>> load_recent_messages(sqlite::Connection& conn,
                                                          std::string_view session_id,
                                                          std::int64_t limit);
Result<std::vector<SpeakingError>> load_session_errors(sqlite::Connection& conn,
                                                       std::string_view session_id);
Result<std::vector<SpeakingSuggestion>> list_session_suggestions(sqlite::Connection& conn,
                                                                 std::string_view session_id);
Result<SpeakingSessionDetail> load_session_detail(sqlite::Connection& conn,
                                                  std::string_view session_id);
// Newest first, at most limit.
Result<std::vector<SpeakingSession>> list_speaking_sessions(sqlite::Connection& conn,
                                                            std::int64_t limit);

// Stores a session with only its id, mode, scenario and start time, and reads it back.
Result<SpeakingSession> insert_speaking_session(sqlite::Connection& conn, std::string_view id,
                                                std::string_view mode,
                                                const std::optional<std::string>& scenario_id);
// Trims the role (a blank one is refused); the content is stored as given.
Result<SpeakingMessage> insert_speaking_message(sqlite::Connection& conn,
                                                std::string_view session_id, std::string_view role,
                                                std::string_view content,
                                                const std::optional<std::string>& audio_path);
Result<SpeakingError> insert_speaking_error(sqlite::Connection& conn, std::string_view session_id,
                                            std::optional<std::int64_t> message_id,
                                            const CleanedError& error);
// The teacher's message and the mistakes of the learner's message, all or nothing.
Result<SpeakingMessage> save_assistant_turn(AppState& state, std::string_view session_id,
                                            std::string_view answer,
                                            const std::vector<CleanedError>& errors,
                                            std::int64_t learner_message_id);

// NotFound "That practice session" when nothing was deleted or renamed.
Result<void> delete_speaking_session(sqlite::Connection& conn, std::string_view session_id);
// A title of blanks clears it.
Result<void> rename_speaking_session(sqlite::Connection& conn, std::string_view session_id,
                                     std::string_view title);
// NotFound "That practice suggestion" when no suggestion has the id.
Result<void> mark_suggestion_added(sqlite::Connection& conn, std::int64_t suggestion_id);

// Learner facts: no two equal contents (ASCII case ignored), the newest 50 kept.
inline constexpr std::int64_t kMaxLearnerFacts = 50;
inline constexpr std::size_t kLearnerFactMaxChars = 200;
Result<void> remember_learner_fact(sqlite::Connection& conn, std::string_view kind,
                                   std::string_view content);
Result<void> replace_level_fact(sqlite::Connection& conn);

}  // namespace tessavol::db
