#pragma once
// Speaking practice with the AI teacher: opening a session, answering a learner's turn with a
// teacher's turn, keeping the recordings of turns, transcribing a recording and storing a turn
// of a live conversation held elsewhere.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/speaking.hpp"
#include "error.hpp"
#include "json_read.hpp"
#include "state.hpp"

namespace tessavol::services {

inline constexpr std::size_t kLearnerTurnMaxChars = 2000;
inline constexpr std::size_t kTeacherAnswerMaxChars = 4000;
inline constexpr std::size_t kTurnErrorsMax = 8;
inline constexpr std::int64_t kHistoryMessages = 20;
inline constexpr std::size_t kRecordingMaxBytes = 26'214'400;

// The description of a session mode put into the teacher's prompt.
std::string_view scenario_description(std::string_view mode);
// The last n characters of text (whole characters).
std::string_view tail_chars(std::string_view text, std::size_t n);

std::string teacher_prompt(const db::SpeakingSession& session, std::string_view level,
                           std::string_view memory);
// The prompt and an acknowledgement, then the history as alternating turns (blank messages
// skipped, consecutive messages of one side merged).
nlohmann::json build_teacher_request(std::string_view system_prompt,
                                     const std::vector<db::SpeakingMessage>& history);

struct TeacherReply {
  std::string answer;
  std::vector<db::CleanedError> errors;
};
Result<TeacherReply> parse_teacher_reply(std::string_view reply_text);

// The folder of a session's recordings: the session id's ASCII letters, digits, "_" and "-",
// or "misc" when none is left.
std::string recording_folder_name(std::string_view session_id);
// The file extension of a recording's MIME type ("webm" when not known).
std::string_view recording_extension(std::string_view mime_type);
// Decodes the recording and writes it to speaking/<folder>/<uuid>.<ext> in the data folder;
// answers the file's full path.
Result<std::string> save_recording(const std::filesystem::path& data_dir,
                                   std::string_view session_id, std::string_view base64,
                                   std::string_view mime_type);

Result<db::SpeakingSession> start_speaking_session(AppState& state, std::string_view mode,
                                                   const std::optional<std::string>& scenario_id);

struct SpeakingTurnResult {
  std::string response;
  std::vector<db::CleanedError> errors;
  std::int64_t user_message_id = 0;
  std::int64_t ai_message_id = 0;
};
json::Json to_json(const SpeakingTurnResult& result);

Result<SpeakingTurnResult> answer_speaking_turn(AppState& state, std::string_view session_id,
                                                std::string_view learner_text,
                                                const std::optional<std::string>& audio_base64,
                                                const std::optional<std::string>& mime_type);

// The English words of a recording; empty for a blank recording or an answer without text.
Result<std::string> transcribe_recording(AppState& state, std::string_view base64,
                                         std::string_view mime_type);

// Stores a turn of a live conversation (nothing for blank content), with its recording when
// one is given and can be saved.
Result<void> log_speaking_turn(AppState& state, std::string_view session_id, std::string_view role,
                               std::string_view content,
                               const std::optional<std::string>& audio_base64,
                               const std::optional<std::string>& mime_type);

}  // namespace tessavol::services
