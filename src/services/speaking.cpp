/*
 * Runs speaking practice with the AI teacher: it opens sessions, answers a learner's turn through
 * a Gemini request, stores live-conversation turns, transcribes recordings and writes recordings
 * to the data folder. In answer_speaking_turn a turn goes from text checks to a session lookup,
 * then the recording is saved and the learner's message inserted, then the settings, key and
 * recent history are read, the prompt and request are built, the model is called, and its reply is
 * parsed and stored as the assistant's turn. The small *_locked helpers each hold the database
 * lock for a single query only, so no lock is held during the model request. A recording is
 * written before its message row, and it is deleted again when that row cannot be inserted.
 */
#include "services/speaking.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "base64.hpp"
#include "db/database.hpp"
#include "db/settings.hpp"
#include "log.hpp"
#include "services/ai_model.hpp"
#include "services/ai_reply.hpp"
#include "services/learner_memory.hpp"
#include "services/speaking_prompts.hpp"
#include "text.hpp"
#include "unique_fd.hpp"
#include "uuid.hpp"

namespace tessavol::services {
namespace {

// Only the last 120 characters of a session's scenario reference reach the teacher's prompt.
constexpr std::size_t kScenarioMaxChars = 120;

// Sent with the audio as the only text part, so the reply should hold just the words;
// transcribe_recording still trims it.
constexpr std::string_view kTranscriptionInstruction =
    "Listen to this audio recording carefully. Transcribe exactly what the person says in "
    "English. Output ONLY the transcribed English words and punctuation, with no introductory "
    "text, no explanations, and no quotes. If the audio is completely silent or empty, output "
    "nothing.";

spdlog::logger& speaking_log() {
  return log_for("tessavol_lib::services::speaking");
}

// Reads errno, so it must be called right after the failing system call, before anything else
// (such as close) can overwrite it.
std::error_code last_error() {
  return {errno, std::generic_category()};
}

// Writes all of bytes to a new file at path (replacing one that is there); a file left half
// written is removed.
Result<void> write_new_file(const std::filesystem::path& path,
                            const std::vector<std::uint8_t>& bytes) {
  // O_TRUNC empties an existing file, O_NOFOLLOW refuses a symbolic link as the last path
  // component, O_CLOEXEC keeps the descriptor out of child processes, and 0600 makes a new file
  // readable and writable by its owner only.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return std::unexpected(from_io_error(last_error()));
  std::size_t written = 0;
  // write may accept fewer bytes than asked, so the loop resumes at the offset already written
  // until every byte is out.
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
    // A write interrupted by a signal is retried and counts as no progress.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The error is taken before closing, since close may change errno; the partial file is then
      // removed, and any failure to remove it is ignored.
      const auto error = last_error();
      fd.close();
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      return std::unexpected(from_io_error(error));
    }
    written += static_cast<std::size_t>(n);
  }
  // A failing close is treated like a failed write: the file is removed and the close error is
  // returned.
  if (fd.close() != 0) {
    const auto error = last_error();
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return std::unexpected(from_io_error(error));
  }
  return {};
}

// A recording whose message could not be stored would point nowhere: it goes.
void remove_orphan_recording(const std::optional<std::string>& path, std::string_view target) {
  if (!path) return;
  std::error_code error;
  // remove reports false with no error when the file is already gone; only a real error is logged,
  // and the function never fails its caller.
  if (!std::filesystem::remove(*path, error) && error)
    log_for(target).warn("could not remove an unused recording: {}",
                         bounded_clean_text(error.message()));
}

std::string error_text_for_log(const AppError& error) {
  return bounded_clean_text(app_error_message(error));
}

// The lock guard lives only inside this function, so the caller holds no lock once it returns; a
// failure to lock is passed back as the error.
Result<db::SpeakingSession> session_locked(AppState& state, std::string_view session_id) {
  auto db = state.db.lock();
  if (!db) return std::unexpected(std::move(db.error()));
  return db::get_speaking_session(**db, session_id);
}

Result<db::SpeakingMessage> insert_message_locked(AppState& state, std::string_view session_id,
                                                  std::string_view role, std::string_view content,
                                                  const std::optional<std::string>& audio_path) {
  auto db = state.db.lock();
  if (!db) return std::unexpected(std::move(db.error()));
  return db::insert_speaking_message(**db, session_id, role, content, audio_path);
}

Result<std::vector<db::SpeakingMessage>> history_locked(AppState& state,
                                                        std::string_view session_id) {
  auto db = state.db.lock();
  if (!db) return std::unexpected(std::move(db.error()));
  // At most kHistoryMessages (20) recent messages. answer_speaking_turn calls this after inserting
  // the learner's message, so the current turn is included.
  return db::load_recent_messages(**db, session_id, kHistoryMessages);
}

// The recording of a turn, or none (with a warning) when it cannot be kept.
std::optional<std::string> keep_recording(const AppState& state, std::string_view session_id,
                                          const std::optional<std::string>& audio_base64,
                                          const std::optional<std::string>& mime_type,
                                          std::string_view default_mime, std::string_view target,
                                          std::string_view warning) {
  // An absent or blank recording gives none with no warning. A failed save is logged through the
  // warning text, which takes the error as its one argument; fmt::runtime is needed because that
  // text is not a compile-time format string.
  if (!audio_base64 || trim_view(*audio_base64).empty()) return std::nullopt;
  auto path = save_recording(state.data_dir, session_id, *audio_base64,
                             mime_type.value_or(std::string(default_mime)));
  if (path) return std::move(*path);
  log_for(target).warn(fmt::runtime(warning), error_text_for_log(path.error()));
  return std::nullopt;
}

}  // namespace

std::string_view scenario_description(std::string_view mode) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kModes = {{
      {"shadowing",
       "Shadowing and pronunciation practice. The student repeats a short word or sentence after "
       "the model. Keep your own reply short, and judge the repetition closely."},
      {"part1",
       "IELTS Speaking Part 1 — a short question-and-answer warm-up about everyday topics such as "
       "work, study, home, hobbies and weather. Ask one question at a time and keep your turns "
       "short."},
      {"part2",
       "IELTS Speaking Part 2 — a cue card long turn. The student speaks for up to two minutes on "
       "the card topic, then you ask one or two follow-up questions about what they said."},
      {"part3",
       "IELTS Speaking Part 3 — a deeper analytical discussion following on from the Part 2 "
       "topic. Push for reasons, examples and comparisons, and do not accept a one-line answer."},
  }};
  // The mode is trimmed, then compared case-sensitively: " part2 " matches, "Part2" falls through
  // to the free-conversation description.
  const std::string_view trimmed = trim_view(mode);
  for (const auto& [name, description] : kModes)
    if (name == trimmed) return description;
  return "A free English conversation for speaking practice. Follow the student's lead and keep "
         "them talking.";
}

std::string_view tail_chars(std::string_view text, std::size_t n) {
  // Counts whole characters, not bytes; first_chars of the leading total−n characters gives the
  // byte length to skip. For "héllo" with n=3, total is 5, so the first 2 characters ("hé", 3
  // bytes) are skipped and "llo" is returned.
  const std::uint64_t total = char_count(text);
  if (total <= n) return text;
  return text.substr(first_chars(text, static_cast<std::size_t>(total - n)).size());
}

std::string teacher_prompt(const db::SpeakingSession& session, std::string_view level,
                           std::string_view memory) {
  std::string scenario_line;
  if (session.scenario_id) {
    // Whitespace is collapsed and every double quote becomes a single one, so the reference cannot
    // close the quotes it is placed in; a reference that ends up empty adds no line at all.
    std::string scenario = collapse_whitespace(*session.scenario_id);
    for (char& c : scenario)
      if (c == '"') c = '\'';
    const std::string_view kept = tail_chars(scenario, kScenarioMaxChars);
    if (!kept.empty()) scenario_line = fmt::format("\nScenario reference: \"{}\"", kept);
  }
  // Every occurrence of each placeholder in the template is replaced, one placeholder after
  // another; {scenario} becomes either the whole prefixed line or nothing.
  std::string prompt(kTeacherTemplate);
  replace_all(prompt, "{mode}", scenario_description(session.mode));
  replace_all(prompt, "{scenario}", scenario_line);
  replace_all(prompt, "{level}", level);
  replace_all(prompt, "{scaffold}", level_scaffold(level));
  replace_all(prompt, "{memory}", memory);
  return prompt;
}

nlohmann::json build_teacher_request(std::string_view system_prompt,
                                     const std::vector<db::SpeakingMessage>& history) {
  // Builds a Gemini contents entry: a role and one text part.
  const auto turn = [](std::string_view role, std::string_view text) {
    return nlohmann::json{{"role", role}, {"parts", nlohmann::json::array({{{"text", text}}})}};
  };
  // The system prompt goes in as a user turn, followed by a fixed model acknowledgement, ahead of
  // the stored history.
  nlohmann::json contents =
      nlohmann::json::array({turn("user", system_prompt), turn("model", "Understood.")});
  std::string_view last_role;
  for (const auto& message : history) {
    const std::string_view content = trim_view(message.content);
    if (content.empty()) continue;
    const std::string_view stored_role = trim_view(message.role);
    // A stored "model" or "assistant" role is sent as model; any other role, blank or unknown
    // included, is sent as user.
    const std::string_view role =
        stored_role == "model" || stored_role == "assistant" ? "model" : "user";
    if (role == last_role) {
      auto& text = contents.back()["parts"][0]["text"];
      text = text.get<std::string>() + "\n" + std::string(content);
    } else {
      contents.push_back(turn(role, content));
      last_role = role;
    }
  }
  // The request asks for a JSON reply, which parse_teacher_reply then reads.
  return {{"contents", std::move(contents)},
          {"generationConfig", {{"responseMimeType", "application/json"}, {"temperature", 0.7}}}};
}

Result<TeacherReply> parse_teacher_reply(std::string_view reply_text) {
  // The detail of an unreadable reply goes only to the log; the caller gets a general BadResponse
  // that asks for the turn to be tried again.
  auto reply = read_raw_reply(reply_text);
  if (!reply) {
    speaking_log().warn("the tutor sent unreadable JSON: {}", bounded_clean_text(reply.error()));
    return std::unexpected(
        AppError{ErrorKind::BadResponse,
                 "the AI teacher's answer could not be read. Please try that turn again."});
  }
  // The answer is cleaned and cut to kTeacherAnswerMaxChars (4000); an answer that is empty after
  // cleaning counts as a bad response, not as an empty turn.
  std::string answer = clean_text(reply->response, kTeacherAnswerMaxChars);
  if (answer.empty()) {
    speaking_log().warn("the tutor answered without a reply");
    return std::unexpected(
        AppError{ErrorKind::BadResponse, "the AI teacher sent an empty answer. Please try again."});
  }
  // The reply's errors pass through sanitize_speaking_error, with at most kTurnErrorsMax (8) kept.
  return TeacherReply{std::move(answer), first_kept<db::CleanedError>(reply->errors, kTurnErrorsMax,
                                                                      sanitize_speaking_error)};
}

std::string recording_folder_name(std::string_view session_id) {
  std::string folder;
  // Every other byte is dropped, including "/", "." and non-ASCII bytes, so "../a b" gives "ab"
  // and the folder always sits directly under speaking/.
  for (const char c : session_id) {
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
    if (kept) folder += c;
  }
  return folder.empty() ? "misc" : folder;
}

std::string_view recording_extension(std::string_view mime_type) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kExtensions = {{
      {"audio/ogg", "ogg"},
      {"audio/x-ogg", "ogg"},
      {"application/ogg", "ogg"},
      {"audio/mp4", "m4a"},
      {"audio/aac", "m4a"},
      {"audio/x-m4a", "m4a"},
      {"audio/mp3", "mp3"},
      {"audio/mpeg", "mp3"},
      {"audio/wav", "wav"},
      {"audio/wave", "wav"},
      {"audio/x-wav", "wav"},
      {"audio/vnd.wave", "wav"},
  }};
  // Parameters after ";" are dropped, and the type is trimmed and lower-cased: "Audio/OGG;
  // codecs=opus" becomes "audio/ogg", which maps to "ogg".
  const std::string essence = ascii_lowercase(trim_view(mime_type.substr(0, mime_type.find(';'))));
  for (const auto& [type, extension] : kExtensions)
    if (type == essence) return extension;
  return "webm";
}

Result<std::string> save_recording(const std::filesystem::path& data_dir,
                                   std::string_view session_id, std::string_view base64,
                                   std::string_view mime_type) {
  // The checks run in order: blank text, undecodable base64, empty decoded bytes, more than
  // kRecordingMaxBytes (26,214,400). Each one fails before any folder or file is made.
  const std::string_view text = trim_view(base64);
  if (text.empty()) return std::unexpected(validation_error("The recording was empty."));
  const auto bytes = decode_base64(text);
  if (!bytes) return std::unexpected(validation_error("The recording could not be decoded."));
  if (bytes->empty()) return std::unexpected(validation_error("The recording was empty."));
  if (bytes->size() > kRecordingMaxBytes)
    return std::unexpected(validation_error("That recording is too large to save."));
  const auto folder = data_dir / "speaking" / recording_folder_name(session_id);
  if (auto made = db::create_private_folders(folder); !made) return std::unexpected(made.error());
  // A random UUID names the file, so turns in one session never share a file; write_new_file would
  // replace one with the same name.
  auto name = random_uuid_v4();
  if (!name) return std::unexpected(std::move(name.error()));
  const auto path = folder / fmt::format("{}.{}", *name, recording_extension(mime_type));
  if (auto written = write_new_file(path, *bytes); !written)
    return std::unexpected(written.error());
  // The path is returned as valid UTF-8 because it is stored as the message's audio path.
  return to_valid_utf8(path.string());
}

Result<db::SpeakingSession> start_speaking_session(AppState& state, std::string_view mode,
                                                   const std::optional<std::string>& scenario_id) {
  // The lock is held for the whole call, including the mode check and the id generation.
  auto db = state.db.lock();
  if (!db) return std::unexpected(std::move(db.error()));
  const std::string trimmed_mode = trim_white_space(mode);
  if (trimmed_mode.empty())
    return std::unexpected(validation_error("A speaking session needs a mode."));
  auto id = random_uuid_v4();
  if (!id) return std::unexpected(std::move(id.error()));
  std::optional<std::string> scenario;
  // A scenario id that is blank after trimming is stored as none.
  if (scenario_id) scenario = trim_white_space(*scenario_id);
  if (scenario && scenario->empty()) scenario.reset();
  return db::insert_speaking_session(**db, *id, trimmed_mode, scenario);
}

json::Json to_json(const SpeakingTurnResult& result) {
  json::Json errors = json::Json::array();
  for (const auto& error : result.errors) errors.push_back(db::to_json(error));
  // "scores" is always null; the ids are those of the learner's stored message and the teacher's
  // stored message.
  return {
      {"response", result.response},
      {"errors", std::move(errors)},
      {"userMessageId", result.user_message_id},
      {"aiMessageId", result.ai_message_id},
      {"scores", nullptr},
  };
}

Result<SpeakingTurnResult> answer_speaking_turn(AppState& state, std::string_view session_id,
                                                std::string_view learner_text,
                                                const std::optional<std::string>& audio_base64,
                                                const std::optional<std::string>& mime_type) {
  const std::string text = trim_white_space(learner_text);
  if (text.empty())
    return std::unexpected(validation_error("Say something for the teacher to answer."));
  // The limit of kLearnerTurnMaxChars (2000) counts characters of the trimmed text, not bytes.
  if (char_count(text) > kLearnerTurnMaxChars)
    return std::unexpected(validation_error(
        "That turn is too long for the teacher to answer at once. Try a shorter one."));

  // The session is looked up before anything is written, so an unknown session leaves no recording
  // and no message behind.
  auto session = session_locked(state, session_id);
  if (!session) return std::unexpected(std::move(session.error()));

  // A recording that cannot be saved only logs a warning; the turn goes on without audio.
  const auto recording = keep_recording(state, session_id, audio_base64, mime_type, "audio/webm",
                                        "tessavol_lib::services::speaking",
                                        "could not save the learner's recording: {}");
  auto learner = insert_message_locked(state, session_id, "user", text, recording);
  if (!learner) {
    remove_orphan_recording(recording, "tessavol_lib::services::speaking");
    return std::unexpected(std::move(learner.error()));
  }

  // From here on the learner's message is already stored, so a missing key, a failed request or an
  // unreadable reply returns an error but leaves that message in the session.
  const db::Settings settings = db::state_settings(state);
  auto key = require_gemini_key(settings);
  if (!key) return std::unexpected(std::move(key.error()));
  auto history = history_locked(state, session_id);
  if (!history) return std::unexpected(std::move(history.error()));

  const std::string prompt =
      teacher_prompt(*session, settings.learner_cefr_level, learner_profile_text(settings));
  const auto body = build_teacher_request(prompt, *history);
  auto reply = gemini_text_reply(ai_model_service(state), settings.request_timeout_ms, *key, body);
  if (!reply) return std::unexpected(std::move(reply.error()));
  auto teacher = parse_teacher_reply(*reply);
  if (!teacher) return std::unexpected(std::move(teacher.error()));

  // The teacher's answer and errors are stored linked to the learner's message id.
  auto stored =
      db::save_assistant_turn(state, session_id, teacher->answer, teacher->errors, learner->id);
  if (!stored) return std::unexpected(std::move(stored.error()));
  return SpeakingTurnResult{std::move(teacher->answer), std::move(teacher->errors), learner->id,
                            stored->id};
}

Result<std::string> transcribe_recording(AppState& state, std::string_view base64,
                                         std::string_view mime_type) {
  const std::string_view data = trim_view(base64);
  // A blank recording returns an empty transcript right away, with no key check and no request.
  if (data.empty()) return std::string();
  const db::Settings settings = db::state_settings(state);
  auto key = require_gemini_key(settings);
  if (!key) return std::unexpected(std::move(key.error()));
  // The MIME type is sent exactly as given; the low temperature keeps the output close to a
  // literal transcription.
  const nlohmann::json body = {
      {"contents",
       nlohmann::json::array(
           {{{"parts", nlohmann::json::array(
                           {{{"text", kTranscriptionInstruction}},
                            {{"inline_data", {{"mime_type", mime_type}, {"data", data}}}}})}}})},
      {"generationConfig", {{"temperature", 0.1}}},
  };
  auto answer = gemini_generate_with_fallback(ai_model_service(state), settings.request_timeout_ms,
                                              *key, body);
  if (!answer) return std::unexpected(std::move(answer.error()));
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(*answer);
  } catch (const nlohmann::json::exception& e) {
    speaking_log().warn("Gemini sent unreadable transcription JSON: {}",
                        bounded_clean_text(e.what()));
    return std::unexpected(
        AppError{ErrorKind::BadResponse, "the transcription could not be read. Please try again."});
  }
  // The reply's first candidate text is trimmed; a reply without text gives an empty string, not
  // an error.
  return trim_white_space(first_candidate_text(parsed));
}

Result<void> log_speaking_turn(AppState& state, std::string_view session_id, std::string_view role,
                               std::string_view content,
                               const std::optional<std::string>& audio_base64,
                               const std::optional<std::string>& mime_type) {
  const std::string text = trim_white_space(content);
  // Blank content stores nothing and succeeds, and any recording that came with it is ignored.
  if (text.empty()) return {};
  // Any role other than exactly "assistant" is stored as "user".
  const std::string_view stored_role = role == "assistant" ? "assistant" : "user";
  // The session is checked before a recording is written, so a turn for an unknown session
  // leaves no file behind.
  if (auto session = session_locked(state, session_id); !session)
    return std::unexpected(std::move(session.error()));
  const auto recording = keep_recording(state, session_id, audio_base64, mime_type, "audio/wav",
                                        "tessavol_lib::commands::speaking",
                                        "could not save the live turn's recording: {}");
  auto stored = insert_message_locked(state, session_id, stored_role, text, recording);
  if (!stored) {
    remove_orphan_recording(recording, "tessavol_lib::commands::speaking");
    return std::unexpected(std::move(stored.error()));
  }
  return {};
}

}  // namespace tessavol::services
