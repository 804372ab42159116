/*
 * Turns a finished speaking session into a stored assessment. assess_session reads the session,
 * its messages and any stored corrections, then builds a Teacher/Student transcript and a
 * speech-metrics line. Only when no corrections are stored does it ask the model to review the
 * transcript for mistakes, and that review falls back to an empty list if it fails. The examiner's
 * strict-JSON reply is parsed into a SessionAssessment, and finish_speaking_session writes it with
 * the errors, suggestions and learner facts in one transaction. Each read goes through
 * locked_read, so no database lock is held while the model calls run.
 */
#include "services/speaking_assessment.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "db/settings.hpp"
#include "log.hpp"
#include "services/ai_reply.hpp"
#include "services/speaking.hpp"
#include "services/speaking_prompts.hpp"
#include "text.hpp"

namespace tessavol::services {
namespace {

// Caps applied through clean_text in parse_assessment: the summary gets twice the room that
// strengths and improvements each get.
constexpr std::size_t kSummaryMaxChars = 1200;
constexpr std::size_t kAdviceMaxChars = 600;
// Caps used by sanitize_vocab_suggestion, one for the word and one shared by reason_uz and
// example.
constexpr std::size_t kSuggestionWordMaxChars = 80;
constexpr std::size_t kSuggestionTextMaxChars = 300;

spdlog::logger& speaking_log() {
  return log_for("tessavol_lib::services::speaking");
}

// Accepts both "assistant" and "model" after trimming, so speech_metrics counts only the learner's
// turns whichever label the teacher's messages carry.
bool is_teacher_role(std::string_view role) {
  const auto trimmed = trim_view(role);
  return trimmed == "assistant" || trimmed == "model";
}

std::uint64_t piece_count(std::string_view text) {
  const std::string collapsed = collapse_whitespace(text);
  if (collapsed.empty()) return 0;
  return static_cast<std::uint64_t>(std::count(collapsed.begin(), collapsed.end(), ' ')) + 1;
}

// The review prompt or the examiner's, an acknowledgement, then the transcript.
nlohmann::json transcript_request(std::string_view instructions, std::string_view transcript) {
  // One chat turn in the model's contents format: a role and a single text part.
  const auto turn = [](std::string_view role, std::string_view text) {
    return nlohmann::json{{"role", role}, {"parts", nlohmann::json::array({{{"text", text}}})}};
  };
  // The tags set the transcript apart as data, which the prompts tell the model never to treat as
  // instructions.
  const std::string block = fmt::format("<transcript>\n{}\n</transcript>", transcript);
  // A fixed "Understood." model turn sits between the instructions and the transcript. The config
  // asks for a JSON reply at temperature 0.2, and that reply is later parsed strictly.
  return {{"contents", nlohmann::json::array({turn("user", instructions),
                                              turn("model", "Understood."), turn("user", block)})},
          {"generationConfig", {{"responseMimeType", "application/json"}, {"temperature", 0.2}}}};
}

struct RawVocabSuggestion {
  std::string word;
  std::optional<std::string> reason_uz;
  std::optional<std::string> example;
  std::optional<std::string> cefr;
};

// An error from text_member for "word" fails the whole suggestion. reason_uz is accepted under
// either key spelling, and example and cefr are optional text.
json::Read<RawVocabSuggestion> read_raw_suggestion(const json::Json& value) {
  auto fields = json::Fields::of(value);
  if (!fields) return std::unexpected(std::move(fields.error()));
  auto word = text_member(*fields, "word");
  if (!word) return std::unexpected(std::move(word.error()));
  auto reason = opt_text_member(*fields, "reason_uz", "reasonUz");
  if (!reason) return std::unexpected(std::move(reason.error()));
  auto example = opt_text_member(*fields, "example");
  if (!example) return std::unexpected(std::move(example.error()));
  auto cefr = opt_text_member(*fields, "cefr");
  if (!cefr) return std::unexpected(std::move(cefr.error()));
  return RawVocabSuggestion{std::move(*word), std::move(*reason), std::move(*example),
                            std::move(*cefr)};
}

// Values exactly as the examiner's JSON gave them, before parse_assessment cleans and caps them.
struct RawAssessment {
  std::string summary;
  std::string strengths;
  std::string improvements;
  std::optional<std::string> level;
  std::vector<RawVocabSuggestion> suggestions;
  std::vector<RawMemoryFact> memory_facts;
};

// Parsing is strict, and an error in any single field returns at once. The three advice texts are
// required, level is optional, and both lists accept a snake_case or camelCase key.
json::Read<RawAssessment> read_raw_assessment(std::string_view text) {
  auto value = json::parse_strict(text);
  if (!value) return std::unexpected(std::move(value.error()));
  auto fields = json::Fields::of(*value);
  if (!fields) return std::unexpected(std::move(fields.error()));
  RawAssessment raw;
  // Pairs each key with a pointer into raw, so the three required text fields share one
  // read-and-check loop.
  for (auto [key, out] :
       {std::pair{"summary", &raw.summary}, std::pair{"strengths", &raw.strengths},
        std::pair{"improvements", &raw.improvements}}) {
    auto member = text_member(*fields, key);
    if (!member) return std::unexpected(std::move(member.error()));
    *out = std::move(*member);
  }
  auto level = opt_text_member(*fields, "level");
  if (!level) return std::unexpected(std::move(level.error()));
  raw.level = std::move(*level);
  auto suggestions = list_member<RawVocabSuggestion>(*fields, "vocabulary_suggestions",
                                                     "vocabularySuggestions", read_raw_suggestion);
  if (!suggestions) return std::unexpected(std::move(suggestions.error()));
  raw.suggestions = std::move(*suggestions);
  auto facts =
      list_member<RawMemoryFact>(*fields, "memory_facts", "memoryFacts", read_raw_memory_fact);
  if (!facts) return std::unexpected(std::move(facts.error()));
  raw.memory_facts = std::move(*facts);
  return raw;
}

// A suggestion whose cleaned word is empty is dropped. Its cefr goes through normalize_cefr_level,
// so an unknown level becomes none instead of rejecting the entry.
std::optional<VocabSuggestion> sanitize_vocab_suggestion(const RawVocabSuggestion& raw) {
  std::string word = clean_text(raw.word, kSuggestionWordMaxChars);
  if (word.empty()) return std::nullopt;
  return VocabSuggestion{
      std::move(word), clean_optional_text(raw.reason_uz, kSuggestionTextMaxChars),
      clean_optional_text(raw.example, kSuggestionTextMaxChars), normalize_cefr_level(raw.cefr)};
}

// The function-pointer parameter lets one helper serve the session, message and error reads. The
// locked handle lives only for this call, so each read takes the lock on its own.
template <class T>
Result<T> locked_read(AppState& state, Result<T> (*read)(sqlite::Connection&, std::string_view),
                      std::string_view session_id) {
  auto db = state.db.lock();
  if (!db) return std::unexpected(std::move(db.error()));
  return read(**db, session_id);
}

}  // namespace

std::string session_transcript(const std::vector<db::SpeakingMessage>& messages) {
  std::string joined;
  for (const auto& message : messages) {
    const std::string_view content = trim_view(message.content);
    if (content.empty()) continue;
    // Only a trimmed role of exactly "assistant" is labelled Teacher; every other role, including
    // "model", is labelled Student.
    const std::string_view label = trim_view(message.role) == "assistant" ? "Teacher" : "Student";
    fmt::format_to(std::back_inserter(joined), "{}: {}\n", label, content);
  }
  // Keeping the tail drops the oldest lines first, so a long session keeps its ending.
  return std::string(tail_chars(joined, kTranscriptMaxChars));
}

// The rate spans the created_at values, in milliseconds, of the first and last counted turns in
// message order. For example, 120 words in 3 turns whose first and last are 90000 ms apart gives
// 90 s and llround(120 / 1.5) = 80, shown as "about 80 words per minute over ~90s".
std::string speech_metrics(const std::vector<db::SpeakingMessage>& messages) {
  std::vector<const db::SpeakingMessage*> turns;
  std::uint64_t words = 0;
  for (const auto& message : messages) {
    if (is_teacher_role(message.role) || trim_view(message.content).empty()) continue;
    turns.push_back(&message);
    words += piece_count(message.content);
  }
  // The examiner prompt quotes this exact text as the uninformative case.
  if (words == 0) return "not enough speech to measure";
  std::string metrics = fmt::format("{} words across {} turns", words, turns.size());
  // A single turn has no span, so only the word and turn counts are reported.
  if (turns.size() >= 2) {
    const std::int64_t span =
        std::max<std::int64_t>(0, turns.back()->created_at - turns.front()->created_at);
    const double seconds = static_cast<double>(span) / 1000.0;
    // Spans under a second give no rate, which also keeps the division away from zero.
    if (seconds >= 1.0) {
      const auto per_minute = std::llround(static_cast<double>(words) / (seconds / 60.0));
      fmt::format_to(std::back_inserter(metrics), ", about {} words per minute over ~{}s",
                     per_minute, std::llround(seconds));
    }
  }
  return metrics;
}

std::vector<db::CleanedError> extract_session_errors(const AiModelService& service,
                                                     std::int64_t timeout_ms, std::string_view key,
                                                     std::string_view transcript) {
  // Uses the review prompt, not the examiner's. Any failure is logged and yields an empty list, so
  // the assessment still goes ahead without corrections.
  auto reply = gemini_text_reply(service, timeout_ms, key,
                                 transcript_request(kTranscriptReviewPrompt, transcript));
  if (!reply) {
    speaking_log().warn("live-voice error extraction failed, scoring without corrections: {}",
                        bounded_clean_text(app_error_message(reply.error())));
    return {};
  }
  auto raw = read_raw_reply(*reply);
  if (!raw) {
    speaking_log().warn("live-voice error extraction returned unreadable JSON: {}",
                        bounded_clean_text(raw.error()));
    return {};
  }
  // Each raw error passes through sanitize_speaking_error and first_kept, bounded by
  // kExtractedErrorsMax.
  return first_kept<db::CleanedError>(raw->errors, kExtractedErrorsMax, sanitize_speaking_error);
}

nlohmann::json build_examiner_request(std::string_view mode_description,
                                      std::string_view transcript, std::string_view level,
                                      std::string_view metrics) {
  // Each placeholder appears once in kExaminerTemplate and is replaced before the transcript is
  // attached as a separate turn.
  std::string instructions(kExaminerTemplate);
  replace_all(instructions, "{mode}", mode_description);
  replace_all(instructions, "{level}", level);
  replace_all(instructions, "{metrics}", metrics);
  return transcript_request(instructions, transcript);
}

// For example, " b2 " becomes "B2", while "B2+" gives none. Only ASCII a–z letters are
// upper-cased.
std::optional<std::string> normalize_cefr_level(const std::optional<std::string>& level) {
  if (!level) return std::nullopt;
  std::string upper(trim_view(*level));
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  static constexpr std::string_view kLevels[] = {"A1", "A2", "B1", "B2", "C1", "C2"};
  if (std::find(std::begin(kLevels), std::end(kLevels), upper) == std::end(kLevels))
    return std::nullopt;
  return upper;
}

Result<SessionAssessment> parse_assessment(std::string_view reply_text) {
  auto raw = read_raw_assessment(reply_text);
  if (!raw) {
    // The log keeps the parse detail, while the caller gets a generic retry message.
    speaking_log().warn("the examiner sent unreadable JSON: {}", bounded_clean_text(raw.error()));
    return std::unexpected(
        AppError{ErrorKind::BadResponse,
                 "the assessment could not be read. Please try ending the session again."});
  }
  SessionAssessment assessment{
      .level = normalize_cefr_level(raw->level),
      .summary = clean_text(raw->summary, kSummaryMaxChars),
      .strengths = clean_text(raw->strengths, kAdviceMaxChars),
      .improvements = clean_text(raw->improvements, kAdviceMaxChars),
  };
  // The reply is rejected only when the level and all three cleaned texts are empty. Suggestions
  // and facts are worked out afterwards, so they cannot save an otherwise empty assessment.
  if (!assessment.level && assessment.summary.empty() && assessment.strengths.empty() &&
      assessment.improvements.empty()) {
    speaking_log().warn("the examiner returned no usable advice or level");
    return std::unexpected(
        AppError{ErrorKind::BadResponse,
                 "the assessment came back empty. Please try ending the session again."});
  }
  // Each list is sanitised and bounded by its cap through first_kept.
  assessment.suggestions =
      first_kept<VocabSuggestion>(raw->suggestions, kSuggestionsMax, sanitize_vocab_suggestion);
  assessment.memory_facts =
      first_kept<MemoryFact>(raw->memory_facts, kMemoryFactsMax, sanitize_memory_fact);
  return assessment;
}

Result<db::SpeakingSessionDetail> finish_speaking_session(
    AppState& state, std::string_view session_id, const SessionAssessment& assessment,
    const std::vector<db::CleanedError>& extracted_errors) {
  auto db = state.db.lock();
  if (!db) return std::unexpected(std::move(db.error()));
  sqlite::Connection& conn = **db;
  // Every write below happens inside this transaction, and each failure returns before commit.
  auto tx = conn.transaction();
  if (!tx) return std::unexpected(std::move(tx.error()));
  // An empty optional is bound to all five score columns, so each is written with no value.
  const std::optional<double> no_score;
  auto updated = conn.execute(
      "UPDATE speaking_sessions SET ended_at = ?2, fluency_score = ?3, vocabulary_score = ?4, "
      "grammar_score = ?5, pronunciation_score = ?6, overall_score = ?7, cefr_level = ?8, "
      "summary = ?9, strengths = ?10, improvements = ?11 WHERE id = ?1",
      session_id, now_ms(), no_score, no_score, no_score, no_score, no_score, assessment.level,
      assessment.summary, assessment.strengths, assessment.improvements);
  if (!updated) return std::unexpected(std::move(updated.error()));
  // No changed row means the id matched no session.
  if (*updated == 0) return std::unexpected(not_found_error("That speaking session"));
  for (const auto& error : extracted_errors) {
    // These are added to any errors already stored. assess_session passes a non-empty list only
    // when none were stored.
    auto stored = db::insert_speaking_error(conn, session_id, std::nullopt, error);
    if (!stored) return std::unexpected(std::move(stored.error()));
  }
  // Old suggestions are deleted first, so assessing the same session again replaces them instead
  // of adding duplicates.
  auto cleared =
      conn.execute("DELETE FROM speaking_vocab_suggestions WHERE session_id = ?1", session_id);
  if (!cleared) return std::unexpected(std::move(cleared.error()));
  for (const auto& suggestion : assessment.suggestions) {
    auto stored = conn.execute(
        "INSERT INTO speaking_vocab_suggestions (session_id, word, reason_uz, example, cefr, "
        "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
        session_id, suggestion.word, suggestion.reason_uz, suggestion.example, suggestion.cefr,
        now_ms());
    if (!stored) return std::unexpected(std::move(stored.error()));
  }
  for (const auto& fact : assessment.memory_facts) {
    if (auto kept = db::remember_learner_fact(conn, fact.kind, fact.content); !kept)
      return std::unexpected(kept.error());
  }
  // With a level, db::replace_level_fact runs first and the level is then remembered as a "level"
  // fact. Without a level, neither call runs.
  if (assessment.level) {
    if (auto replaced = db::replace_level_fact(conn); !replaced)
      return std::unexpected(replaced.error());
    if (auto kept = db::remember_learner_fact(conn, "level", *assessment.level); !kept)
      return std::unexpected(kept.error());
  }
  // The detail is read before commit, so it shows the rows just written. A failed read returns
  // before commit.
  auto detail = db::load_session_detail(conn, session_id);
  if (!detail) return detail;
  if (auto committed = tx->commit(); !committed) return std::unexpected(committed.error());
  return detail;
}

Result<db::SpeakingSessionDetail> assess_session(AppState& state, std::string_view session_id) {
  // Looking up the session first stops an unknown id before any model call.
  auto session = locked_read(state, &db::get_speaking_session, session_id);
  if (!session) return std::unexpected(std::move(session.error()));
  auto messages = locked_read(state, &db::load_session_messages, session_id);
  if (!messages) return std::unexpected(std::move(messages.error()));
  const std::string transcript = session_transcript(*messages);
  // An empty transcript means no message had non-blank content.
  if (trim_view(transcript).empty())
    return std::unexpected(
        validation_error("There is nothing to assess yet — have a turn with the teacher first."));
  const db::Settings settings = db::state_settings(state);
  auto key = require_gemini_key(settings);
  if (!key) return std::unexpected(std::move(key.error()));
  const std::string metrics = speech_metrics(*messages);
  auto stored_errors = locked_read(state, &db::load_session_errors, session_id);
  if (!stored_errors) return std::unexpected(std::move(stored_errors.error()));
  const AiModelService service = ai_model_service(state);
  std::vector<db::CleanedError> extracted;
  // If errors are already stored, the review call is skipped, so corrections are not extracted
  // twice.
  if (stored_errors->empty())
    extracted = extract_session_errors(service, settings.request_timeout_ms, *key, transcript);
  const auto body = build_examiner_request(scenario_description(session->mode), transcript,
                                           settings.learner_cefr_level, metrics);
  // Unlike the review, a failed examiner call ends the whole assessment with its error.
  auto reply = gemini_text_reply(service, settings.request_timeout_ms, *key, body);
  if (!reply) return std::unexpected(std::move(reply.error()));
  auto assessment = parse_assessment(*reply);
  if (!assessment) return std::unexpected(std::move(assessment.error()));
  return finish_speaking_session(state, session_id, *assessment, extracted);
}

}  // namespace tessavol::services
