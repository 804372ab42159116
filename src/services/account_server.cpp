/*
 * Speaks to the account server over HTTP for sign-up, sign-in, Google sign-in, the profile, word
 * enrichment and contribution, partner tickets and version metadata. Each request builds a JSON
 * body, sends it to api_base plus a path, and maps the reply status to an AppError. The body then
 * goes to a parse_* or read_* function, and every one of those starts with parse_body. Requests
 * that carry the stored bearer token go through read_bearer_reply, which reports 401 and 403 as
 * SessionRefused instead of an error, so callers can treat a rejected session separately.
 */
#include "services/account_server.hpp"

#include <fmt/format.h>

#include "http.hpp"
#include "log.hpp"
#include "text.hpp"

namespace tessavol::services {
namespace {

spdlog::logger& auth_log() {
  return log_for("tessavol_lib::services::auth");
}

bool is_success(std::uint16_t status) {
  return status >= 200 && status <= 299;
}
bool is_refusal(std::uint16_t status) {
  return status == 401 || status == 403;
}

std::string url_of(AppState& state, std::string_view path) {
  return api_base(state.env) + std::string(path);
}

// The parser's text without the input it quotes: a reply cut short inside a string would
// otherwise put part of a session token into the log and the error.
Result<json::Json> parse_body(std::string_view body) {
  auto parsed = json::parse_strict(body);
  if (!parsed) {
    const std::string& message = parsed.error();
    // The message is cut at "; last read:" and only the part before it is kept; when the marker is
    // absent, find returns npos and substr keeps the whole message.
    return std::unexpected(from_json_error(message.substr(0, message.find("; last read:"))));
  }
  return std::move(*parsed);
}

// The trimmed string under key; none when absent, given twice, not a string or blank.
std::optional<std::string> trimmed_member(const json::Json& value, std::string_view key) {
  // The lookup uses Fields, so a value that is not an object gives none.
  const auto fields = json::Fields::of(value);
  if (!fields) return std::nullopt;
  const auto found = fields->find(key);
  if (!found || *found == nullptr || !(*found)->is_string()) return std::nullopt;
  std::string text = trim_white_space((*found)->get<std::string>());
  if (text.empty()) return std::nullopt;
  return text;
}

// The reply of a request that carried the stored token: refused, or read by parse.
template <class T, class Parse>
Result<OrRefused<T>> read_bearer_reply(const Result<HttpReply>& reply, std::string_view label,
                                       Parse&& parse) {
  if (!reply) return std::unexpected(reply.error());
  // Refusal is checked before the success range, so 401 and 403 never reach map_http_status.
  if (is_refusal(reply->status)) return OrRefused<T>(SessionRefused{});
  if (!is_success(reply->status)) return std::unexpected(map_http_status(reply->status, label));
  auto value = parse(reply->body);
  if (!value) return std::unexpected(std::move(value.error()));
  return OrRefused<T>(std::move(*value));
}

// An optional member of the version record: absent gives fallback, anything but the type asked
// (null included) is refused.
template <class T, class Reader>
json::Read<T> version_member(const json::Fields& fields, std::string_view key, Reader&& reader,
                             T fallback) {
  auto found = fields.find(key);
  if (!found) return std::unexpected(std::move(found.error()));
  // Example: a reply with no "mandatory" member gives false, while a present member always goes to
  // reader.
  if (*found == nullptr) return fallback;
  return reader(**found);
}

}  // namespace

json::Json serialize_auth_user(const AuthUser& user) {
  json::Json out = json::Json::object();
  out["id"] = user.id;
  out["email"] = user.email;
  out["displayName"] = user.display_name;
  return out;
}

Result<std::string> request_sign_up(AppState& state, const SignUpRequest& request,
                                    std::int64_t timeout_ms) {
  const nlohmann::json body = {{"email", request.email},
                               {"password", request.password},
                               {"display_name", request.display_name}};
  auto reply =
      post_json(url_of(state, "/auth/register"), body, std::nullopt, timeout_ms, state.http());
  if (!reply) return std::unexpected(reply.error());
  // Sign-up separates bad input (400 and 422) from an existing account (409), and both get
  // user-facing messages instead of the shared mapping.
  if (reply->status == 400 || reply->status == 422)
    return std::unexpected(validation_error("Check your email and password, then try again."));
  if (reply->status == 409) return std::unexpected(duplicate_error("That email"));
  if (!is_success(reply->status))
    return std::unexpected(map_http_status(reply->status, kAccountLabel));
  return parse_access_token(reply->body);
}

Result<std::string> request_sign_in(AppState& state, std::string_view email,
                                    std::string_view password, std::int64_t timeout_ms) {
  const nlohmann::json body = {{"email", email}, {"password", password}};
  auto reply =
      post_json(url_of(state, "/auth/login"), body, std::nullopt, timeout_ms, state.http());
  if (!reply) return std::unexpected(reply.error());
  // Sign-in counts 401 as bad credentials, so a wrong password reads as a validation error.
  if (reply->status == 400 || reply->status == 401 || reply->status == 422)
    return std::unexpected(validation_error("Email or password is incorrect."));
  if (!is_success(reply->status))
    return std::unexpected(map_http_status(reply->status, kAccountLabel));
  return parse_access_token(reply->body);
}

Result<OrRefused<AuthUser>> request_profile(AppState& state, std::string_view token,
                                            std::int64_t timeout_ms) {
  const NameValues headers = {{"Authorization", "Bearer " + std::string(token)}};
  return read_bearer_reply<AuthUser>(
      get_with_headers(url_of(state, "/auth/me"), headers, {}, timeout_ms, state.http()),
      kAccountLabel, parse_account_profile);
}

Result<std::string> request_google_session(AppState& state, std::string_view id_token,
                                           std::int64_t timeout_ms) {
  const nlohmann::json body = {{"id_token", id_token}};
  auto reply =
      post_json(url_of(state, "/auth/google"), body, std::nullopt, timeout_ms, state.http());
  if (!reply) return std::unexpected(reply.error());
  if (!is_success(reply->status)) {
    // The trimmed server body is logged next to the status, while the caller receives only the
    // mapped error.
    auth_log().warn("server /auth/google rejected the sign-in: HTTP {} — {}", reply->status,
                    trim_white_space(reply->body));
    return std::unexpected(map_google_status(reply->status));
  }
  return parse_access_token(reply->body);
}

Result<std::vector<records::UzbekSense>> request_enrich(AppState& state, std::string_view token,
                                                        std::string_view word,
                                                        std::int64_t timeout_ms) {
  // A single word is sent as a one-element "words" array, and the reply is then searched for that
  // word.
  const nlohmann::json body = {{"words", nlohmann::json::array({word})}};
  auto reply =
      post_json_bearer(url_of(state, "/vocab/enrich"), body, token, timeout_ms, state.http());
  if (!reply) return std::unexpected(reply.error());
  if (!is_success(reply->status))
    return std::unexpected(map_http_status(reply->status, kCommunityLabel));
  return parse_enrich_reply(reply->body, word);
}

Result<OrRefused<ContributeCounts>> request_contribute(AppState& state, std::string_view token,
                                                       const std::vector<ContributedSense>& senses,
                                                       std::int64_t timeout_ms) {
  // Each sense becomes an object with word, uzbek and part_of_speech keys, kept in the order
  // given.
  nlohmann::json list = nlohmann::json::array();
  for (const auto& sense : senses)
    list.push_back(
        {{"word", sense.word}, {"uzbek", sense.uzbek}, {"part_of_speech", sense.part_of_speech}});
  const nlohmann::json body = {{"senses", std::move(list)}};
  return read_bearer_reply<ContributeCounts>(
      post_json_bearer(url_of(state, "/vocab/contribute"), body, token, timeout_ms, state.http()),
      kCommunityLabel, parse_contribute_counts);
}

Result<OrRefused<std::string>> request_partner_ticket(AppState& state, std::string_view token,
                                                      std::int64_t timeout_ms) {
  return read_bearer_reply<std::string>(
      post_json_bearer(url_of(state, "/partner/ticket"), nlohmann::json::object(), token,
                       timeout_ms, state.http()),
      kPartnerLabel, parse_partner_ticket);
}

Result<VersionMeta> request_version(AppState& state, std::int64_t timeout_ms) {
  // The version request carries no token, so it has no refusal case; any status outside 2xx is
  // mapped with kUpdateLabel.
  auto reply = get_json(url_of(state, "/meta/version"), {}, timeout_ms, state.http());
  if (!reply) return std::unexpected(reply.error());
  if (!is_success(reply->status))
    return std::unexpected(map_http_status(reply->status, kUpdateLabel));
  return read_version_meta(reply->body);
}

Result<std::string> read_reply_text(std::string_view body, std::string_view key,
                                    std::string_view missing_message) {
  auto value = parse_body(body);
  if (!value) return std::unexpected(value.error());
  auto text = trimmed_member(*value, key);
  if (!text) return std::unexpected(AppError{ErrorKind::BadResponse, std::string(missing_message)});
  return std::move(*text);
}

Result<std::string> parse_access_token(std::string_view body) {
  return read_reply_text(body, "access_token", "the sign-in response carried no token");
}

Result<AuthUser> parse_account_profile(std::string_view body) {
  auto value = parse_body(body);
  if (!value) return std::unexpected(value.error());
  // id and email are both required after trimming, and either one missing or blank fails the
  // reply.
  AuthUser user{.id = trimmed_member(*value, "id").value_or(""),
                .email = trimmed_member(*value, "email").value_or("")};
  if (user.id.empty() || user.email.empty())
    return std::unexpected(AppError{ErrorKind::BadResponse, "the account response was incomplete"});
  if (const auto fields = json::Fields::of(*value)) {
    // A missing or null profile leaves display_name empty rather than failing the reply.
    if (const auto profile = fields->find("profile"); profile && *profile != nullptr)
      user.display_name = trimmed_member(**profile, "display_name").value_or("");
  }
  return user;
}

Result<ContributeCounts> parse_contribute_counts(std::string_view body) {
  auto value = parse_body(body);
  if (!value) return std::unexpected(value.error());
  const AppError missing{ErrorKind::BadResponse, "the contribute response was missing its counts"};
  const auto fields = json::Fields::of(*value);
  if (!fields) return std::unexpected(missing);
  const auto accepted = fields->i64("accepted");
  const auto duplicates = fields->i64("duplicates");
  // If either count fails to read as an integer, the same missing-counts error is returned.
  if (!accepted || !duplicates) return std::unexpected(missing);
  return ContributeCounts{.accepted = *accepted, .duplicates = *duplicates};
}

Result<std::string> parse_partner_ticket(std::string_view body) {
  return read_reply_text(body, "ticket", "the partner ticket response carried no ticket");
}

Result<VersionMeta> read_version_meta(std::string_view body) {
  auto value = parse_body(body);
  if (!value) return std::unexpected(value.error());
  // The lambda keeps json::Read errors so that they are turned into an AppError once, by
  // from_json_error.
  const auto read = [&]() -> json::Read<VersionMeta> {
    auto fields = json::Fields::of(*value, "struct VersionMeta");
    if (!fields) return std::unexpected(fields.error());
    VersionMeta meta;
    for (auto [key, target] :
         {std::pair{"version", &meta.version}, std::pair{"min_supported", &meta.min_supported},
          std::pair{"url", &meta.url}, std::pair{"notes", &meta.notes}}) {
      // An absent text member becomes "", so a reply holding only "version" still reads, while a
      // member of the wrong type fails the whole record.
      auto text = version_member<std::string>(*fields, key, json::read_text, "");
      if (!text) return std::unexpected(text.error());
      *target = std::move(*text);
    }
    auto mandatory = version_member<bool>(*fields, "mandatory", json::read_bool, false);
    if (!mandatory) return std::unexpected(mandatory.error());
    meta.mandatory = *mandatory;
    return meta;
  };
  auto meta = read();
  if (!meta) return std::unexpected(from_json_error(meta.error()));
  return std::move(*meta);
}

Result<std::vector<records::UzbekSense>> parse_enrich_reply(std::string_view body,
                                                            std::string_view word) {
  auto value = parse_body(body);
  if (!value) return std::unexpected(value.error());
  const AppError no_map{ErrorKind::BadResponse, "the enrich response carried no entries map"};
  const auto fields = json::Fields::of(*value);
  if (!fields) return std::unexpected(no_map);
  const auto entries = fields->find("entries");
  if (!entries || *entries == nullptr || !(*entries)->is_object()) return std::unexpected(no_map);
  const auto members = json::Fields::of(**entries);
  // The word is trimmed and lowercased before lookup, so " Apple " finds the key "apple".
  auto listed = members->find(lowercase(trim_white_space(word)));
  if (!listed) return std::unexpected(from_json_error(listed.error()));
  const json::Json* senses = *listed;
  // When the word's key is absent but the map holds exactly one entry, that entry is used whatever
  // its key.
  if (senses == nullptr && (*entries)->size() == 1) senses = &(*entries)->begin().value();
  // A missing or non-array entry yields an empty list rather than an error.
  if (senses == nullptr || !senses->is_array()) return std::vector<records::UzbekSense>{};
  return parse_enrich_entries(*senses);
}

std::optional<records::UzbekSense> parse_enrich_sense(const json::Json& value) {
  auto uzbek = trimmed_member(value, "uzbek");
  // A sense with no non-blank "uzbek" text gives none, and parse_enrich_entries drops it.
  if (!uzbek) return std::nullopt;
  records::UzbekSense sense{.part_of_speech = trimmed_member(value, "part_of_speech").value_or(""),
                            .translation = std::move(*uzbek),
                            .community = true};
  // At most one example is kept, taken from the "example" string.
  if (auto example = trimmed_member(value, "example"))
    sense.examples.push_back(std::move(*example));
  const auto fields = json::Fields::of(value);
  // contributors is set only when the member reads as an integer; otherwise it keeps the struct's
  // default.
  if (auto count = fields->i64("contributors")) sense.contributors = *count;
  return sense;
}

std::vector<records::UzbekSense> parse_enrich_entries(const json::Json& members) {
  std::vector<records::UzbekSense> senses;
  for (const auto& member : members)
    if (auto sense = parse_enrich_sense(member)) senses.push_back(std::move(*sense));
  return senses;
}

AppError map_google_status(std::uint16_t status) {
  // 400, 401 and 403 all become one retry message and 503 becomes ProviderUnavailable; every other
  // status falls to the shared mapping under kGoogleLabel.
  if (status == 400 || status == 401 || status == 403)
    return validation_error("Google sign-in could not be completed. Please try again.");
  if (status == 503)
    return {ErrorKind::ProviderUnavailable,
            "Google sign-in isn't available right now. Please try again."};
  return map_http_status(status, kGoogleLabel);
}

}  // namespace tessavol::services
