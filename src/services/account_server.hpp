#pragma once
// The Varnu account server, one function per request. Each sends to api_base(state.env) plus its
// path through state.http(), tells apart the statuses its callers act on, maps every other
// non-success status with map_http_status under the caller's label, and reads the reply
// strictly. None of them touches the database: what a refused session means is the caller's
// business (the session-expiry rule in services/auth).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "error.hpp"
#include "json_read.hpp"
#include "records/dictionary.hpp"
#include "state.hpp"

namespace tessavol::services {

// The server answered 401 or 403 to the bearer token the request carried.
struct SessionRefused {
  bool operator==(const SessionRefused&) const = default;
};
template <class T>
using OrRefused = std::variant<T, SessionRefused>;

// The signed-in account as the page sees it.
struct AuthUser {
  std::string id{};
  std::string email{};
  std::string display_name{};  // empty when the server gives none

  bool operator==(const AuthUser&) const = default;
};
// {"id", "email", "displayName"}
json::Json serialize_auth_user(const AuthUser& user);

struct SignUpRequest {
  std::string email{};  // already normalized
  std::string password{};
  std::string display_name{};
};

struct VersionMeta {
  std::string version{};
  std::string min_supported{};
  bool mandatory = false;
  std::string url{};
  std::string notes{};

  bool operator==(const VersionMeta&) const = default;
};

struct ContributedSense {
  std::string word{};
  std::string uzbek{};
  std::string part_of_speech{};
};

struct ContributeCounts {
  std::int64_t accepted = 0;
  std::int64_t duplicates = 0;

  bool operator==(const ContributeCounts&) const = default;
};

inline constexpr std::string_view kAccountLabel = "Varnu account";
inline constexpr std::string_view kGoogleLabel = "Google sign-in";
inline constexpr std::string_view kCommunityLabel = "Varnu community";
inline constexpr std::string_view kPartnerLabel = "Varnu partner";
inline constexpr std::string_view kUpdateLabel = "update server";

// POST /auth/register -> the session token. 400/422: check your e-mail and password; 409: the
// e-mail is in use.
Result<std::string> request_sign_up(AppState& state, const SignUpRequest& request,
                                    std::int64_t timeout_ms);
// POST /auth/login -> the session token. 400/401/422: e-mail or password is incorrect.
Result<std::string> request_sign_in(AppState& state, std::string_view email,
                                    std::string_view password, std::int64_t timeout_ms);
// GET /auth/me with the token as bearer -> the account, or refused (401/403).
Result<OrRefused<AuthUser>> request_profile(AppState& state, std::string_view token,
                                            std::int64_t timeout_ms);
// POST /auth/google with Google's ID token -> the session token. Non-success statuses are
// logged with their body and mapped by map_google_status.
Result<std::string> request_google_session(AppState& state, std::string_view id_token,
                                           std::int64_t timeout_ms);
// POST /vocab/enrich for one normalized word -> the community senses of that word. A refused
// token is an ordinary non-success status here.
Result<std::vector<records::UzbekSense>> request_enrich(AppState& state, std::string_view token,
                                                        std::string_view word,
                                                        std::int64_t timeout_ms);
// POST /vocab/contribute -> the server's counts, or refused (401/403).
Result<OrRefused<ContributeCounts>> request_contribute(AppState& state, std::string_view token,
                                                       const std::vector<ContributedSense>& senses,
                                                       std::int64_t timeout_ms);
// POST /partner/ticket with an empty object -> the trimmed ticket, or refused (401/403).
Result<OrRefused<std::string>> request_partner_ticket(AppState& state, std::string_view token,
                                                      std::int64_t timeout_ms);
// GET /meta/version, no token -> the version record.
Result<VersionMeta> request_version(AppState& state, std::int64_t timeout_ms);

// The reply readers. A body that is not JSON is BadResponse with the parser's text.
// The trimmed string under key of a JSON object; BadResponse missing_message when the key is
// absent, given twice, not a string or blank.
Result<std::string> read_reply_text(std::string_view body, std::string_view key,
                                    std::string_view missing_message);
Result<std::string> parse_access_token(std::string_view body);
Result<AuthUser> parse_account_profile(std::string_view body);
Result<ContributeCounts> parse_contribute_counts(std::string_view body);
Result<std::string> parse_partner_ticket(std::string_view body);
// Every key optional; a key given twice, a value of another type (null too) or text after the
// object makes the reply unreadable.
Result<VersionMeta> read_version_meta(std::string_view body);
// The senses listed for word in the reply's "entries" map (or under its only key).
Result<std::vector<records::UzbekSense>> parse_enrich_reply(std::string_view body,
                                                            std::string_view word);
// One member of an enrich list; none when its "uzbek" is missing, not a string or blank.
std::optional<records::UzbekSense> parse_enrich_sense(const json::Json& value);
std::vector<records::UzbekSense> parse_enrich_entries(const json::Json& members);

// 400/401/403: the Google sign-in could not be completed; 503: not available right now; any
// other status through map_http_status with "Google sign-in".
AppError map_google_status(std::uint16_t status);

}  // namespace tessavol::services
