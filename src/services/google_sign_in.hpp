#pragma once
// Google sign-in for a desktop program (OAuth 2.0 for installed applications, RFC 8252): the
// consent page opens in the learner's own browser, which Google sends back to a listener on a
// loopback port of this process; PKCE (RFC 7636, S256) and a state value protect the exchange.
// Google's ID token is then traded for a Varnu session, and the sign-in ends like every other.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "error.hpp"
#include "http.hpp"
#include "services/account_server.hpp"
#include "state.hpp"

namespace tessavol::services {

// Opens a URL in the learner's browser; false when nothing could open it.
using UrlOpener = std::function<bool(std::string_view url)>;

struct GoogleSignInOptions {
  UrlOpener open_url{};
  std::chrono::milliseconds wait{std::chrono::seconds(300)};  // for the browser's redirect
  std::chrono::milliseconds poll{100};                        // between two looks at the listener
};

struct GoogleClient {
  std::string id{};
  std::string secret{};
};
// Each value from GOOGLE_OAUTH_CLIENT_ID / GOOGLE_OAUTH_CLIENT_SECRET when set, valid text and
// not blank (trimmed), else the built-in one; none when either ends up empty.
std::optional<GoogleClient> google_client(const EnvReader& env);

// One whole attempt, from opening the browser to finish_sign_in. The listener lives only
// for the attempt.
Result<AuthUser> google_sign_in(AppState& state, const GoogleSignInOptions& options);

// base64url (no padding) of the SHA-256 digest of the verifier.
std::string pkce_challenge(std::string_view verifier);
// "+" as a space, "%XX" as its byte (a "%" without two hex digits stays), then UTF-8 with
// invalid sequences replaced.
std::string percent_decode_query(std::string_view text);

// What the loopback listener read from one request.
struct RedirectParams {
  std::optional<std::string> code{};
  std::optional<std::string> state{};
  std::optional<std::string> error{};

  bool operator==(const RedirectParams&) const = default;
};
// The code, state and error of the query of the request line's target.
RedirectParams parse_redirect_request(std::string_view request);

enum class LoopbackPage { Success, Neutral, Failed };
// The complete HTTP response the browser is given for one request.
std::string loopback_response(LoopbackPage page);

}  // namespace tessavol::services
