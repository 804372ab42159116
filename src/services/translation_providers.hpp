#pragma once
// The two online translation services: the Google translate web endpoint (no key, a desktop
// browser's headers) and MyMemory. Each client turns one request into a cleaned translation or
// an error; neither retries or touches the database. Base addresses come from the caller
// (AppState::services).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "http.hpp"
#include "json_read.hpp"
#include "services/dictionary_providers.hpp"

namespace tessavol::services {

inline constexpr std::string_view google_translate_label = "Google (unofficial endpoint)";
inline constexpr std::string_view mymemory_label = "MyMemory";

// What a provider is asked to translate.
struct TranslationRequest {
  std::string text{};           // the trimmed selection
  std::string source_lang{};    // "en"
  std::string target_lang{};    // an accepted lower-case code
  std::string contact_email{};  // MyMemory's "de"; empty sends none
};

// A provider's answer: never an empty text; only MyMemory gives a quality.
struct ProviderTranslation {
  std::string text{};
  std::optional<double> quality{};

  bool operator==(const ProviderTranslation&) const = default;
};

// "User-Agent" of a desktop browser, then "Accept-Language"; the endpoint refuses bare clients.
const NameValues& google_translate_headers();

// GET <base>/translate_a/single with the headers, then the query pairs in order (a key may
// repeat). Every status is answered as a reply.
Result<HttpReply> google_translate_request(std::string_view base, const NameValues& query,
                                           const NameValues& headers, std::int64_t timeout_ms,
                                           HttpClient& client = process_http());

Result<ProviderTranslation> translate_google(std::string_view base,
                                             const TranslationRequest& request,
                                             std::int64_t timeout_ms,
                                             HttpClient& client = process_http());
// The first strings of the answer's segment list, joined and cleaned.
Result<std::string> parse_google_translation(std::string_view body);

// GET <base>/get with q, langpair and (when given) de.
Result<ProviderTranslation> translate_mymemory(std::string_view base,
                                               const TranslationRequest& request,
                                               std::int64_t timeout_ms,
                                               HttpClient& client = process_http());

// Markup removed, entities decoded, white space collapsed; none when nothing is left.
inline std::optional<std::string> clean_translation(const std::optional<std::string>& text) {
  return markup_free_text(text);
}
// A JSON number, or a string holding exactly a number, clamped to 0..1; none for anything else
// and for an infinite or not-a-number value.
std::optional<double> parse_match_quality(const json::Json* value);

}  // namespace tessavol::services
