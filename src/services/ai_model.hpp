#pragma once
// The client of the generative AI model service (its generateContent method). Callers build the
// request body; the client sends it with the learner's own key in the x-goog-api-key header
// (never in the URL, never logged), retries a server error once, falls back to the second model
// when the first is unavailable, and takes the reply text out of the answer.

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "db/settings.hpp"
#include "error.hpp"
#include "http.hpp"
#include "state.hpp"

namespace tessavol::services {

inline constexpr std::string_view kPrimaryModel = "gemini-3.6-flash";
inline constexpr std::string_view kFallbackModel = "gemini-2.5-flash";

// Where the service is reached: its base address (everything before "/{model}:generateContent"),
// the HTTP client and the pause before the retry of a server error.
struct AiModelService {
  std::string base;
  HttpClient& http;
  std::chrono::milliseconds retry_pause{400};
};
AiModelService ai_model_service(const AppState& state);

// The trimmed gemini_api_key, or the Validation asking the learner to add one.
Result<std::string> require_gemini_key(const db::Settings& settings);

// The body of any 2xx answer of one model; a 5xx is retried once after the pause.
Result<std::string> gemini_generate(const AiModelService& service, std::int64_t timeout_ms,
                                    std::string_view key, std::string_view model,
                                    const nlohmann::json& body);
// The first model, then the second only when the first was unavailable.
Result<std::string> gemini_generate_with_fallback(const AiModelService& service,
                                                  std::int64_t timeout_ms, std::string_view key,
                                                  const nlohmann::json& body);
// The text of the first candidate, refusing blocked prompts, content stops, cut answers and
// empty candidates.
Result<std::string> gemini_text_reply(const AiModelService& service, std::int64_t timeout_ms,
                                      std::string_view key, const nlohmann::json& body);

// The string "text" members of a parts array, joined with no separator.
std::string collect_part_texts(const nlohmann::json& parts);
// The joined part texts of an answer's first candidate; empty when it has none.
std::string first_candidate_text(const nlohmann::json& answer);

// A text from outside (a parser's message, an error's text) made fit for a log line or the
// learner: control characters become blanks and it is cut to a bounded length.
std::string bounded_clean_text(std::string_view text);

}  // namespace tessavol::services
