#pragma once
// The end of a speaking session: the transcript and speech measurements, the review of the
// transcript for mistakes when the session holds no corrections yet, the examiner's written
// assessment with vocabulary suggestions and learner facts, all stored in one transaction.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/speaking.hpp"
#include "error.hpp"
#include "services/ai_model.hpp"
#include "services/learner_memory.hpp"
#include "state.hpp"

namespace tessavol::services {

inline constexpr std::size_t kTranscriptMaxChars = 8000;
inline constexpr std::size_t kExtractedErrorsMax = 20;
inline constexpr std::size_t kSuggestionsMax = 8;
inline constexpr std::size_t kMemoryFactsMax = 6;

struct VocabSuggestion {
  std::string word;
  std::optional<std::string> reason_uz;
  std::optional<std::string> example;
  std::optional<std::string> cefr;

  bool operator==(const VocabSuggestion&) const = default;
};

// No scores: the session's score columns are written empty.
struct SessionAssessment {
  std::optional<std::string> level;
  std::string summary;
  std::string strengths;
  std::string improvements;
  std::vector<VocabSuggestion> suggestions{};
  std::vector<MemoryFact> memory_facts{};
};

// "Teacher: ..." and "Student: ..." lines of the non-blank messages; the last 8000 characters.
std::string session_transcript(const std::vector<db::SpeakingMessage>& messages);
// "N words across T turns" and, over at least a second, "about W words per minute over ~Ss".
std::string speech_metrics(const std::vector<db::SpeakingMessage>& messages);
// The learner's mistakes in the transcript; empty (with a warning) when the call or its
// answer fails.
std::vector<db::CleanedError> extract_session_errors(const AiModelService& service,
                                                     std::int64_t timeout_ms, std::string_view key,
                                                     std::string_view transcript);
nlohmann::json build_examiner_request(std::string_view mode_description,
                                      std::string_view transcript, std::string_view level,
                                      std::string_view metrics);
Result<SessionAssessment> parse_assessment(std::string_view reply_text);
// "A1" .. "C2" after trimming and upper-casing; none for anything else.
std::optional<std::string> normalize_cefr_level(const std::optional<std::string>& level);

Result<db::SpeakingSessionDetail> finish_speaking_session(
    AppState& state, std::string_view session_id, const SessionAssessment& assessment,
    const std::vector<db::CleanedError>& extracted_errors);
Result<db::SpeakingSessionDetail> assess_session(AppState& state, std::string_view session_id);

}  // namespace tessavol::services
