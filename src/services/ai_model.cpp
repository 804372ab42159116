/*
 * Calls the generative model's generateContent method and turns its answer into text or an
 * AppError. gemini_generate posts one request with the key in a header and retries a 5xx once.
 * gemini_generate_with_fallback repeats that on kFallbackModel only when kPrimaryModel ends
 * ProviderUnavailable. gemini_text_reply parses the body, rejects blocked, stopped, cut or empty
 * answers and joins the first candidate's part texts. Failures are logged to the speaking logger,
 * and any text the server supplied is first passed through bounded_clean_text.
 */
#include "services/ai_model.hpp"

#include <fmt/format.h>

#include <array>
#include <thread>

#include "log.hpp"
#include "text.hpp"

namespace tessavol::services {
namespace {

// The number of characters bounded_clean_text keeps. The cut comes before blanking, and blanking
// turns each character into at most one output character.
constexpr std::size_t kCleanTextLimit = 300;

spdlog::logger& speaking_log() {
  return log_for("tessavol_lib::services::speaking");
}

const AppError kKeyRejected{ErrorKind::Validation,
                            "Gemini rejected that API key. Check it in Settings."};
const AppError kCannotAnswer{ErrorKind::BadResponse,
                             "the AI teacher could not answer that. Try saying it another way."};

bool is_server_error(std::uint16_t status) {
  return status >= 500 && status <= 599;
}

// Key markers in the body are checked before the status, so a 400 whose body says "API key not
// valid" still becomes kKeyRejected. After that, 401 and 403 mean the key, 429 is Quota and
// 500..599 is ProviderUnavailable, the only kind that is retried or falls back. Anything else,
// such as 404, is BadResponse with its number.
AppError status_error(const HttpReply& reply) {
  speaking_log().warn("Gemini answered HTTP {}", reply.status);
  if (reply.body.find("API_KEY_INVALID") != std::string::npos ||
      reply.body.find("API key not valid") != std::string::npos)
    return kKeyRejected;
  if (reply.status == 401 || reply.status == 403) return kKeyRejected;
  if (reply.status == 429)
    return {ErrorKind::Quota,
            "the Gemini free tier is rate limiting right now. Try again in a minute."};
  if (is_server_error(reply.status))
    return {ErrorKind::ProviderUnavailable,
            fmt::format("the Gemini service returned an error ({})", reply.status)};
  return {ErrorKind::BadResponse,
          fmt::format("the Gemini service answered unexpectedly ({})", reply.status)};
}

// The member key of an object, or nullptr for anything else.
const nlohmann::json* member(const nlohmann::json* value, std::string_view key) {
  // A null or non-object value gives nullptr, so lookups can nest, as in member(member(&answer,
  // "content"), "parts").
  if (value == nullptr || !value->is_object()) return nullptr;
  const auto found = value->find(key);
  return found == value->end() ? nullptr : &*found;
}

bool is_string(const nlohmann::json* value) {
  return value != nullptr && value->is_string();
}

// gemini_text_reply turns these finish reasons into kCannotAnswer. Any other reason except
// MAX_TOKENS lets the text through.
bool is_content_stop(std::string_view reason) {
  constexpr std::array<std::string_view, 5> kReasons = {"SAFETY", "SPII", "BLOCKLIST",
                                                        "PROHIBITED_CONTENT", "RECITATION"};
  for (const auto r : kReasons)
    if (reason == r) return true;
  return false;
}

}  // namespace

AiModelService ai_model_service(const AppState& state) {
  return {.base = state.services.ai_model, .http = state.http()};
}

// A stored key of only white space counts as missing, the same as an absent key. A key of " abc "
// is returned as "abc".
Result<std::string> require_gemini_key(const db::Settings& settings) {
  std::string key = trim_white_space(settings.gemini_api_key.value_or(""));
  if (key.empty())
    return std::unexpected(
        validation_error("Add a Gemini API key in Settings to practise with the AI teacher."));
  return key;
}

Result<std::string> gemini_generate(const AiModelService& service, std::int64_t timeout_ms,
                                    std::string_view key, std::string_view model,
                                    const nlohmann::json& body) {
  const std::string url = fmt::format("{}/{}:generateContent", service.base, model);
  // At most two requests are made. A transport failure from post_json returns at once, a 2xx
  // returns its body and a non-5xx returns its mapped error. A first 5xx sleeps retry_pause and
  // tries again. status_error logs each failing status, so a retried 5xx is logged twice.
  for (int attempt = 1;; ++attempt) {
    auto reply = post_json(url, body, NameValue{"x-goog-api-key", std::string(key)}, timeout_ms,
                           service.http);
    if (!reply) return std::unexpected(std::move(reply.error()));
    if (reply->status >= 200 && reply->status <= 299) return std::move(reply->body);
    AppError error = status_error(*reply);
    if (!is_server_error(reply->status) || attempt == 2) return std::unexpected(std::move(error));
    std::this_thread::sleep_for(service.retry_pause);
  }
}

Result<std::string> gemini_generate_with_fallback(const AiModelService& service,
                                                  std::int64_t timeout_ms, std::string_view key,
                                                  const nlohmann::json& body) {
  auto first = gemini_generate(service, timeout_ms, key, kPrimaryModel, body);
  // Only a ProviderUnavailable failure reaches the second model, so a rejected key or a quota
  // error comes back from the first. A 5xx on every try makes four requests in all.
  if (first || first.error().kind != ErrorKind::ProviderUnavailable) return first;
  return gemini_generate(service, timeout_ms, key, kFallbackModel, body);
}

Result<std::string> gemini_text_reply(const AiModelService& service, std::int64_t timeout_ms,
                                      std::string_view key, const nlohmann::json& body) {
  auto text = gemini_generate_with_fallback(service, timeout_ms, key, body);
  if (!text) return text;
  nlohmann::json answer;
  try {
    answer = nlohmann::json::parse(*text);
  } catch (const nlohmann::json::exception& e) {
    speaking_log().warn("Gemini sent unreadable JSON: {}", bounded_clean_text(e.what()));
    return std::unexpected(
        AppError{ErrorKind::BadResponse, "the AI teacher sent an answer we could not read"});
  }
  // The checks run in this order: a blocked prompt, no candidates, a content stop or token limit
  // on the first candidate, then blank text. Only the first candidate is looked at, and a finish
  // reason such as STOP passes.
  const auto* block = member(member(&answer, "promptFeedback"), "blockReason");
  if (is_string(block)) {
    speaking_log().warn("Gemini blocked the prompt: {}",
                        bounded_clean_text(block->get_ref<const std::string&>()));
    return std::unexpected(kCannotAnswer);
  }
  const auto* candidates = member(&answer, "candidates");
  if (candidates == nullptr || !candidates->is_array() || candidates->empty()) {
    speaking_log().warn("Gemini returned no candidates");
    return std::unexpected(
        AppError{ErrorKind::BadResponse, "the AI teacher did not answer. Please try again."});
  }
  const auto& candidate = candidates->front();
  const auto* reason = member(&candidate, "finishReason");
  if (is_string(reason)) {
    const auto& r = reason->get_ref<const std::string&>();
    if (is_content_stop(r)) {
      speaking_log().warn("Gemini stopped for a content reason");
      return std::unexpected(kCannotAnswer);
    }
    if (r == "MAX_TOKENS") {
      speaking_log().warn("Gemini stopped at the token limit");
      return std::unexpected(AppError{
          ErrorKind::BadResponse, "the AI teacher's answer was cut short. Try a shorter turn."});
    }
  }
  std::string joined = first_candidate_text(answer);
  // Blankness is judged on the trimmed view, but the untrimmed join is returned.
  if (!trim_view(joined).empty()) return joined;
  speaking_log().warn("Gemini returned an empty candidate");
  return std::unexpected(
      AppError{ErrorKind::BadResponse, "the AI teacher sent an empty answer. Please try again."});
}

std::string collect_part_texts(const nlohmann::json& parts) {
  std::string joined;
  // Non-object parts and parts without a string "text" are skipped. For example, [{"text":"Hi
  // "},{"x":1},{"text":"there"}] gives "Hi there".
  if (!parts.is_array()) return joined;
  for (const auto& part : parts) {
    if (!part.is_object()) continue;
    const auto text = part.find("text");
    if (text != part.end() && text->is_string()) joined += text->get_ref<const std::string&>();
  }
  return joined;
}

std::string first_candidate_text(const nlohmann::json& answer) {
  const auto* candidates = member(&answer, "candidates");
  if (candidates == nullptr || !candidates->is_array() || candidates->empty()) return {};
  const auto* parts = member(member(&candidates->front(), "content"), "parts");
  return parts != nullptr ? collect_part_texts(*parts) : std::string();
}

std::string bounded_clean_text(std::string_view text) {
  const std::string valid = to_valid_utf8(text);
  const std::string_view kept = first_chars(valid, kCleanTextLimit);
  std::string clean;
  clean.reserve(kept.size());
  // In valid UTF-8, a 0xC2 lead byte is followed by a continuation byte, so testing the next byte
  // picks out U+0080..U+009F, and that pair becomes one blank. Bytes below 0x20 and DEL also
  // become blanks, so "a\tb\n" turns into "a b ".
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const auto byte = static_cast<unsigned char>(kept[i]);
    const bool c1_control =
        byte == 0xC2 && i + 1 < kept.size() && static_cast<unsigned char>(kept[i + 1]) <= 0x9F;
    if (c1_control) ++i;  // U+0080..U+009F: a two-byte sequence
    clean += (byte < 0x20 || byte == 0x7F || c1_control) ? ' ' : kept[i];
  }
  return clean;
}

}  // namespace tessavol::services
