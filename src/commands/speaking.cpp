/*
 * Defines the speaking-practice commands. The first four bodies can wait on outside services: they
 * read their arguments, then give a job to answer_blocking, which answers the call when the job
 * ends. The rest are synchronous bodies wrapped by sync_command. Each of these locks the database
 * for one db call, except for logging a turn, which goes through a service, and the memory
 * context, which reads only the settings.
 */
#include "commands/speaking.hpp"

#include <algorithm>

#include "commands/record_bodies.hpp"
#include "db/settings.hpp"
#include "db/speaking.hpp"
#include "services/learner_memory.hpp"
#include "services/speaking.hpp"
#include "services/speaking_assessment.hpp"

namespace tessavol::commands {
namespace {

// Used when the list call gives no limit.
constexpr std::int64_t kDefaultSessionList = 20;
// Given limits are clamped to 0 through 100, so 500 lists 100 sessions and -3 lists 0.
constexpr std::int64_t kMaxSessionList = 100;

void speaking_start_session(const Call& call) {
  const Args& args = call.args();
  // "mode" is required and "scenarioId" may be absent. A bad argument answers the call at once,
  // without starting a job.
  auto mode = args.text("mode");
  if (!mode) return call.answer(mode.error());
  auto scenario = args.opt_text("scenarioId");
  if (!scenario) return call.answer(scenario.error());
  answer_blocking(call, "speaking session",
                  [state = call.app().state, mode = *mode, scenario = *scenario] {
                    return json_answer(services::start_speaking_session(*state, mode, scenario));
                  });
}

void speaking_send_message(const Call& call) {
  const Args& args = call.args();
  auto session_id = args.text("sessionId");
  if (!session_id) return call.answer(session_id.error());
  auto text = args.text("userText");
  if (!text) return call.answer(text.error());
  // The recording and its MIME type are optional here, so a turn may be text only.
  auto audio = args.opt_text("audioBase64");
  if (!audio) return call.answer(audio.error());
  auto mime = args.opt_text("mimeType");
  if (!mime) return call.answer(mime.error());
  answer_blocking(
      call, "teacher reply",
      [state = call.app().state, id = *session_id, text = *text, audio = *audio, mime = *mime] {
        return json_answer(services::answer_speaking_turn(*state, id, text, audio, mime));
      });
}

void speaking_end_session(const Call& call) {
  auto session_id = call.args().text("sessionId");
  if (!session_id) return call.answer(session_id.error());
  answer_blocking(call, "speaking assessment", [state = call.app().state, id = *session_id] {
    return json_answer(services::assess_session(*state, id));
  });
}

void speaking_transcribe_audio(const Call& call) {
  const Args& args = call.args();
  // Unlike sending a message, transcription requires both the audio and its MIME type.
  auto audio = args.text("audioBase64");
  if (!audio) return call.answer(audio.error());
  auto mime = args.text("mimeType");
  if (!mime) return call.answer(mime.error());
  answer_blocking(call, "transcribe audio",
                  [state = call.app().state, audio = *audio, mime = *mime]() -> Answer {
                    auto transcript = services::transcribe_recording(*state, audio, mime);
                    if (!transcript) return transcript.error();
                    // The transcript is answered as a bare JSON string.
                    return Json(*transcript);
                  });
}

// Recording a turn runs synchronously, with no job handed to the blocking path.
Answer speaking_log_turn(App& app, const Args& args) {
  auto session_id = args.text("sessionId");
  if (!session_id) return session_id.error();
  auto role = args.text("role");
  if (!role) return role.error();
  auto content = args.text("content");
  if (!content) return content.error();
  auto audio = args.opt_text("audioBase64");
  if (!audio) return audio.error();
  auto mime = args.opt_text("mimeType");
  if (!mime) return mime.error();
  return Answer(
      services::log_speaking_turn(*app.state, *session_id, *role, *content, *audio, *mime));
}

Answer speaking_list_sessions(App& app, const Args& args) {
  auto limit = args.opt_integer("limit");
  if (!limit) return limit.error();
  // For example, an absent limit gives 20 rows.
  const std::int64_t rows = limit->has_value()
                                ? std::clamp<std::int64_t>(**limit, 0, kMaxSessionList)
                                : kDefaultSessionList;
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::list_speaking_sessions(**db, rows));
}

Answer speaking_get_session(App& app, const Args& args) {
  auto session_id = args.text("sessionId");
  if (!session_id) return session_id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::load_session_detail(**db, *session_id));
}

Answer speaking_delete_session(App& app, const Args& args) {
  auto session_id = args.text("sessionId");
  if (!session_id) return session_id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return Answer(db::delete_speaking_session(**db, *session_id));
}

Answer speaking_rename_session(App& app, const Args& args) {
  auto session_id = args.text("sessionId");
  if (!session_id) return session_id.error();
  auto title = args.text("title");
  if (!title) return title.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return Answer(db::rename_speaking_session(**db, *session_id, *title));
}

Answer speaking_mark_suggestion_added(App& app, const Args& args) {
  // The suggestion id is read as an integer, unlike the text ids that the session commands take.
  auto suggestion_id = args.integer("suggestionId");
  if (!suggestion_id) return suggestion_id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return Answer(db::mark_suggestion_added(**db, *suggestion_id));
}

Answer speaking_memory_context(App& app, const Args&) {
  // Built from the settings alone, with no database lock taken here.
  return Json(services::learner_profile_text(db::state_settings(*app.state)));
}

// The first four entries are the bodies that answer through answer_blocking, so they are
// registered without sync_command.
const CommandEntry kSpeakingCommands[] = {
    {"speaking_start_session", speaking_start_session},
    {"speaking_send_message", speaking_send_message},
    {"speaking_end_session", speaking_end_session},
    {"speaking_transcribe_audio", speaking_transcribe_audio},
    {"speaking_log_turn", sync_command<speaking_log_turn>},
    {"speaking_list_sessions", sync_command<speaking_list_sessions>},
    {"speaking_get_session", sync_command<speaking_get_session>},
    {"speaking_delete_session", sync_command<speaking_delete_session>},
    {"speaking_rename_session", sync_command<speaking_rename_session>},
    {"speaking_mark_suggestion_added", sync_command<speaking_mark_suggestion_added>},
    {"speaking_memory_context", sync_command<speaking_memory_context>},
};

}  // namespace

std::span<const CommandEntry> speaking_commands() {
  return kSpeakingCommands;
}

}  // namespace tessavol::commands
