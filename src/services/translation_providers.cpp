/*
 * Turns one translation request into cleaned text from one of two HTTP services. translate_google
 * sends a fixed query with browser headers, and parse_google_translation joins the first string of
 * each segment in the answer's first array. translate_mymemory sends q, langpair and optionally
 * de, and read_mymemory_answer checks the quota flag, the in-body status and responseData before
 * cleaning the text and reading a match quality. Both map a non-success HTTP status through
 * map_http_status with their own label, and both give NoResult when cleaning leaves nothing.
 * Nothing is kept between calls; problems are only logged.
 */
#include "services/translation_providers.hpp"

#include <algorithm>
#include <cmath>

#include "log.hpp"
#include "text.hpp"

namespace tessavol::services {
namespace {

using json::Json;

// Shared messages: unparseable JSON gives kUnreadableAnswer, a missing answer structure
// kMissingTranslation, and text that cleans to nothing kNotTranslated.
constexpr std::string_view kUnreadableAnswer = "the translation service sent an unreadable answer";
constexpr std::string_view kMissingTranslation = "the translation was missing from the answer";
constexpr std::string_view kNotTranslated = "this text could not be translated";

spdlog::logger& translation_log() {
  return log_for("tessavol_lib::services::translation");
}

// The member under key of an object; none when absent, given twice or not an object.
const Json* member(const Json& object, std::string_view key) {
  const auto fields = json::Fields::of(object);
  if (!fields) return nullptr;
  const auto found = fields->find(key);
  return found ? *found : nullptr;
}

AppError unreadable_answer() {
  return {ErrorKind::BadResponse, std::string(kUnreadableAnswer)};
}

// MyMemory's status inside the body: a JSON integer within 64 bits, or a string holding exactly
// a decimal integer; anything else reads as 200.
std::int64_t body_status(const Json* value) {
  // Falling back to 200 means only a readable status other than 200 fails the answer; the string "
  // 429 " is trimmed to "429" and read as 429, which body_status_error turns into a Quota error.
  if (value == nullptr) return 200;
  if (value->is_number_integer()) {
    if (auto status = json::read_i64(*value)) return *status;
    return 200;
  }
  if (value->is_string())
    return parse_i64(trim_view(value->get_ref<const std::string&>())).value_or(200);
  return 200;
}

// 403 becomes a BadResponse that points at the contact email, 429 a Quota error, and any other
// non-200 status ProviderUnavailable.
AppError body_status_error(std::int64_t status) {
  if (status == 403)
    return {ErrorKind::BadResponse,
            "the translation service rejected the request. Check the contact email in Settings"};
  if (status == 429) return {ErrorKind::Quota, "the free translation service is rate limiting us"};
  return {ErrorKind::ProviderUnavailable, "the translation service refused the request"};
}

Result<ProviderTranslation> read_mymemory_answer(std::string_view body_text) {
  auto body = json::parse_strict(body_text);
  if (!body) {
    translation_log().warn("MyMemory sent unparseable JSON: {}", body.error());
    return std::unexpected(unreadable_answer());
  }
  // A missing or non-string responseDetails becomes empty, so the case-insensitive search for the
  // quota phrase then finds nothing.
  const Json* details_member = member(*body, "responseDetails");
  const std::string details = details_member && details_member->is_string()
                                  ? details_member->get<std::string>()
                                  : std::string();
  const Json* quota_finished = member(*body, "quotaFinished");
  // Quota is checked before the status, so an exhausted allowance is reported as Quota even when
  // responseStatus is also something other than 200.
  if ((quota_finished && quota_finished->is_boolean() && quota_finished->get<bool>()) ||
      find_ignoring_case(details, "ALL AVAILABLE FREE")) {
    translation_log().warn("MyMemory quota exhausted: {}", details);
    return std::unexpected(AppError{
        ErrorKind::Quota,
        "today's free translation allowance is used up. Add a contact email in Settings to raise "
        "it, or switch translation provider"});
  }
  if (const auto status = body_status(member(*body, "responseStatus")); status != 200) {
    translation_log().warn("MyMemory reported status {} in a {}-in-body response: {}", status,
                           status, details);
    return std::unexpected(body_status_error(status));
  }
  const Json* data = member(*body, "responseData");
  // An absent responseData is a BadResponse; a present one that is not an object, or has no string
  // translatedText, hands nullopt to clean_translation.
  if (data == nullptr)
    return std::unexpected(AppError{ErrorKind::BadResponse, std::string(kMissingTranslation)});
  const Json* translated = member(*data, "translatedText");
  auto text = clean_translation(translated && translated->is_string()
                                    ? std::optional<std::string>(translated->get<std::string>())
                                    : std::nullopt);
  if (!text) return std::unexpected(AppError{ErrorKind::NoResult, std::string(kNotTranslated)});
  // Text that begins with either prefix after cleaning is logged as a refusal and returned as
  // ProviderUnavailable instead of a translation; the check is case-sensitive.
  if (text->starts_with("MYMEMORY WARNING") || text->starts_with("PLEASE SELECT")) {
    translation_log().warn("MyMemory refused: {}", *text);
    return std::unexpected(AppError{ErrorKind::ProviderUnavailable,
                                    "the translation service could not handle this text"});
  }
  // The quality is read from responseData's match, so a missing or unreadable one leaves the
  // translation without a quality instead of failing it.
  return ProviderTranslation{std::move(*text), parse_match_quality(member(*data, "match"))};
}

}  // namespace

// Built on the first call and returned by reference, so every request shares the same two headers.
const NameValues& google_translate_headers() {
  static const NameValues headers = {
      {"User-Agent",
       "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
       "Chrome/128.0.0.0 Safari/537.36"},
      {"Accept-Language", "en-US,en;q=0.9"},
  };
  return headers;
}

Result<HttpReply> google_translate_request(std::string_view base, const NameValues& query,
                                           const NameValues& headers, std::int64_t timeout_ms,
                                           HttpClient& client) {
  return get_with_headers(std::string(base) + "/translate_a/single", headers, query, timeout_ms,
                          client);
}

Result<ProviderTranslation> translate_google(std::string_view base,
                                             const TranslationRequest& request,
                                             std::int64_t timeout_ms, HttpClient& client) {
  // Only sl, tl and q vary; parse_google_translation expects the answer's first element to be an
  // array of segments.
  const NameValues query = {{"client", "gtx"},
                            {"sl", request.source_lang},
                            {"tl", request.target_lang},
                            {"dt", "t"},
                            {"q", request.text}};
  auto reply =
      google_translate_request(base, query, google_translate_headers(), timeout_ms, client);
  if (!reply) return std::unexpected(std::move(reply.error()));
  // A transport failure passes its error through unchanged; a non-success status is mapped with
  // the Google label before the body is read.
  if (!is_success_status(reply->status))
    return std::unexpected(map_http_status(reply->status, google_translate_label));
  auto text = parse_google_translation(reply->body);
  if (!text) return std::unexpected(std::move(text.error()));
  return ProviderTranslation{std::move(*text), std::nullopt};
}

Result<std::string> parse_google_translation(std::string_view body) {
  auto answer = json::parse_strict(body);
  if (!answer) {
    translation_log().warn("Google endpoint sent unparseable JSON: {}", answer.error());
    return std::unexpected(unreadable_answer());
  }
  // The answer must be a non-empty array whose first element is an array; an object or any other
  // shape is a missing translation.
  if (!answer->is_array() || answer->empty() || !(*answer)[0].is_array())
    return std::unexpected(AppError{ErrorKind::BadResponse, std::string(kMissingTranslation)});
  std::string joined;
  // Segments that are not arrays, are empty or start with a non-string are skipped: [[["a
  // ","x"],["b","y"],[null]]] joins to "a b" before cleaning.
  for (const auto& segment : (*answer)[0])
    if (segment.is_array() && !segment.empty() && segment[0].is_string())
      joined += segment[0].get_ref<const std::string&>();
  // A list with no usable segments joins to an empty string, which also ends here as NoResult.
  auto text = clean_translation(joined);
  if (!text) return std::unexpected(AppError{ErrorKind::NoResult, std::string(kNotTranslated)});
  return std::move(*text);
}

Result<ProviderTranslation> translate_mymemory(std::string_view base,
                                               const TranslationRequest& request,
                                               std::int64_t timeout_ms, HttpClient& client) {
  NameValues query = {{"q", request.text},
                      {"langpair", request.source_lang + "|" + request.target_lang}};
  // The de pair is added after q and langpair, and only for a non-empty email.
  if (!request.contact_email.empty()) query.emplace_back("de", request.contact_email);
  auto reply = get_json(std::string(base) + "/get", query, timeout_ms, client);
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (!is_success_status(reply->status))
    return std::unexpected(map_http_status(reply->status, mymemory_label));
  return read_mymemory_answer(reply->body);
}

std::optional<double> parse_match_quality(const Json* value) {
  std::optional<double> quality;
  // A JSON number is read as a double; a string must parse whole as a number, so "0.85" gives
  // 0.85.
  if (value != nullptr && value->is_number())
    quality = value->get<double>();
  else if (value != nullptr && value->is_string())
    quality = parse_f64(value->get_ref<const std::string&>());
  // Dropping non-finite values first keeps an infinite match from clamping to 1 and a NaN from
  // passing through clamp unchanged; finite values are clamped, so 1.5 becomes 1 and -0.2 becomes
  // 0.
  if (!quality || !std::isfinite(*quality)) return std::nullopt;
  return std::clamp(*quality, 0.0, 1.0);
}

}  // namespace tessavol::services
