#include "services/google_sign_in.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include "base64.hpp"
#include "db/settings.hpp"
#include "log.hpp"
#include "services/auth.hpp"
#include "text.hpp"
#include "unique_fd.hpp"
#include "uuid.hpp"

namespace tessavol::services {
namespace {

// No OAuth client is registered for this build; GOOGLE_OAUTH_CLIENT_ID and
// GOOGLE_OAUTH_CLIENT_SECRET supply one.
constexpr std::string_view kBuiltInClientId = "";
constexpr std::string_view kBuiltInClientSecret = "";

// A single recv reads at most this many bytes, so only a request line that fits within them is
// parsed.
constexpr std::size_t kMaxRequestBytes = 4096;
// Bounds how long one silent connection can hold up the loop. The sign-in deadline is checked only
// between connections, so a wait can run up to this long past it.
constexpr int kReadTimeoutSeconds = 5;

spdlog::logger& auth_log() {
  return log_for("tessavol_lib::services::auth");
}

AppError not_set_up() {
  return validation_error("Google sign-in isn't set up on this computer yet.");
}

std::string system_error_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

std::optional<std::string> trimmed_text(std::string_view text) {
  std::string trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

// A value that is not valid UTF-8 or is blank counts as unset, so the built-in value is used in
// its place.
std::optional<std::string> env_text(const EnvReader& env, std::string_view name) {
  const auto value = env(name);
  if (!value || !is_valid_utf8(*value)) return std::nullopt;
  return trimmed_text(*value);
}

// A fresh random version-4 UUID as 32 lower-case hexadecimal digits.
Result<std::string> random_hex_uuid() {
  // Hyphens are taken out of the generated UUID text; an error from random_uuid_v4 is passed
  // through unchanged.
  auto uuid = random_uuid_v4();
  if (!uuid) return uuid;
  std::erase(*uuid, '-');
  return uuid;
}

// Owns the listening socket; port is the one the system assigned, read back after bind.
struct Listener {
  UniqueFd fd{};
  std::uint16_t port = 0;
};

Result<Listener> open_listener() {
  // Port 0 lets the system pick a free port, and INADDR_LOOPBACK means only connections from this
  // machine reach the listener.
  Listener listener{.fd = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  // A failed socket call leaves fd empty and is reported here with the same message, so errno
  // names whichever of socket, bind or listen failed.
  if (!listener.fd ||
      ::bind(listener.fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.fd.get(), SOMAXCONN) != 0)
    return std::unexpected(internal_error(
        fmt::format("could not open a local sign-in port: {}", system_error_text(errno))));
  socklen_t length = sizeof address;
  if (::getsockname(listener.fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return std::unexpected(internal_error(
        fmt::format("could not read the local sign-in port: {}", system_error_text(errno))));
  listener.port = ntohs(address.sin_port);
  return listener;
}

// Keys are appended as they are and so must already be fit for a URL. Only values go through
// percent_encode, with "-._~" as the kept characters.
std::string authorization_url(std::string_view endpoint, const NameValues& pairs) {
  std::string url(endpoint);
  char joiner = '?';
  for (const auto& [key, value] : pairs) {
    url.push_back(joiner);
    url += key;
    url.push_back('=');
    url += percent_encode(value, "-._~");
    joiner = '&';
  }
  return url;
}

void send_page(const UniqueFd& connection, LoopbackPage page) {
  const std::string response = loopback_response(page);
  (void)::send(connection.get(), response.data(), response.size(), MSG_NOSIGNAL);
}

// The lengths are compared first because CRYPTO_memcmp compares a fixed count of bytes. The
// content is compared in time that does not depend on where the bytes differ.
bool same_secret(std::string_view received, std::string_view expected) {
  return received.size() == expected.size() &&
         CRYPTO_memcmp(received.data(), expected.data(), expected.size()) == 0;
}

// Serves loopback requests until one carries an error or a code with the expected state.
// The state is compared before the browser is told anything, so a forged redirect never
// sees the success page.
Result<std::string> wait_for_code(const UniqueFd& listener, std::string_view expected_state,
                                  std::chrono::steady_clock::time_point deadline,
                                  std::chrono::milliseconds poll) {
  while (true) {
    if (std::chrono::steady_clock::now() >= deadline)
      return std::unexpected(validation_error("Google sign-in timed out. Please try again."));
    // The listener is non-blocking, so with no pending connection accept4 fails at once with
    // EAGAIN or EWOULDBLOCK, and the loop sleeps for poll.
    UniqueFd connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection) {
      const int error = errno;
      // An interrupted call or a connection aborted before it was accepted is treated as
      // transient. Any other error ends the sign-in.
      if (error != EAGAIN && error != EWOULDBLOCK && error != EINTR && error != ECONNABORTED)
        return std::unexpected(internal_error(
            fmt::format("the local sign-in listener failed: {}", system_error_text(error))));
      std::this_thread::sleep_for(poll);
      continue;
    }
    const timeval read_timeout{.tv_sec = kReadTimeoutSeconds, .tv_usec = 0};
    (void)::setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &read_timeout,
                       sizeof read_timeout);
    std::array<char, kMaxRequestBytes> buffer{};
    const ssize_t received = ::recv(connection.get(), buffer.data(), buffer.size(), 0);
    // A connection that sends nothing, or whose read times out, gets a neutral page, and the wait
    // goes on.
    if (received <= 0) {
      send_page(connection, LoopbackPage::Neutral);
      continue;
    }
    const RedirectParams params =
        parse_redirect_request(std::string_view(buffer.data(), static_cast<std::size_t>(received)));
    // An error parameter ends the wait at once, before any state check, and its text is put into
    // the message shown to the user.
    if (params.error) {
      send_page(connection, LoopbackPage::Neutral);
      auth_log().warn("Google denied the sign-in redirect: {}", *params.error);
      return std::unexpected(validation_error(
          fmt::format("Google sign-in didn't complete ({}). Please try again.", *params.error)));
    }
    // Requests without both a non-empty code and a state, such as a browser's favicon request, get
    // the neutral page and do not end the wait.
    if (params.code && !params.code->empty() && params.state) {
      if (!same_secret(*params.state, expected_state)) {
        send_page(connection, LoopbackPage::Failed);
        return std::unexpected(
            validation_error("Google sign-in could not be verified. Please try again."));
      }
      send_page(connection, LoopbackPage::Success);
      return *params.code;
    }
    send_page(connection, LoopbackPage::Neutral);
  }
}

struct Pkce {
  std::string verifier{};
  std::string challenge{};
  std::string state{};
};

// All three random values are drawn before any failure is checked. The verifier is two 32-digit
// values joined into 64 characters, and the state is a separate random value.
Result<Pkce> new_pkce() {
  auto first = random_hex_uuid();
  auto second = random_hex_uuid();
  auto state = random_hex_uuid();
  for (const auto* part : {&first, &second, &state})
    if (!*part) return std::unexpected(part->error());
  Pkce pkce{.verifier = *first + *second, .state = std::move(*state)};
  pkce.challenge = pkce_challenge(pkce.verifier);
  return pkce;
}

Result<std::string> exchange_google_code(AppState& state, const GoogleClient& client,
                                         std::string_view code, std::string_view verifier,
                                         std::string_view redirect_uri) {
  // The redirect_uri must be the very same string that was sent to the authorization endpoint.
  const NameValues form = {{"client_id", client.id},
                           {"code", std::string(code)},
                           {"code_verifier", std::string(verifier)},
                           {"grant_type", "authorization_code"},
                           {"redirect_uri", std::string(redirect_uri)},
                           {"client_secret", client.secret}};
  auto reply = post_form(state.services.google_token, form,
                         db::state_settings(state).request_timeout_ms, state.http());
  if (!reply) return std::unexpected(reply.error());
  // The token endpoint's body is logged trimmed, and the status is turned into the user-facing
  // error by map_google_status.
  if (reply->status < 200 || reply->status > 299) {
    auth_log().warn("Google token exchange failed: HTTP {} — {}", reply->status,
                    trim_white_space(reply->body));
    return std::unexpected(map_google_status(reply->status));
  }
  // A 2xx reply must still carry an id_token; read_reply_text reports the given message when it
  // does not.
  return read_reply_text(reply->body, "id_token", "Google's sign-in response carried no id token");
}

}  // namespace

// The id and the secret each fall back to the built-in value on their own; both must end up
// non-blank, or sign-in counts as not set up.
std::optional<GoogleClient> google_client(const EnvReader& env) {
  auto id = env_text(env, "GOOGLE_OAUTH_CLIENT_ID");
  if (!id) id = trimmed_text(kBuiltInClientId);
  auto secret = env_text(env, "GOOGLE_OAUTH_CLIENT_SECRET");
  if (!secret) secret = trimmed_text(kBuiltInClientSecret);
  if (!id || !secret) return std::nullopt;
  return GoogleClient{.id = std::move(*id), .secret = std::move(*secret)};
}

Result<AuthUser> google_sign_in(AppState& state, const GoogleSignInOptions& options) {
  const auto client = google_client(state.env);
  if (!client) return std::unexpected(not_set_up());
  auto listener = open_listener();
  if (!listener) return std::unexpected(listener.error());
  // The redirect URI uses the numeric loopback address and the listener's port, and it has no
  // path.
  const std::string redirect_uri = fmt::format("http://127.0.0.1:{}", listener->port);
  auto pkce = new_pkce();
  if (!pkce) return std::unexpected(pkce.error());
  const std::string url =
      authorization_url(state.services.google_authorize, {{"client_id", client->id},
                                                          {"redirect_uri", redirect_uri},
                                                          {"response_type", "code"},
                                                          {"scope", "openid email profile"},
                                                          {"code_challenge", pkce->challenge},
                                                          {"code_challenge_method", "S256"},
                                                          {"state", pkce->state},
                                                          {"prompt", "select_account"}});
  // An open_url that is missing or returns false ends the sign-in before any waiting starts.
  if (!options.open_url || !options.open_url(url))
    return std::unexpected(internal_error(
        "could not open the browser for Google sign-in: no application opened the link"));
  // The non-blocking mode lets accept4 return at once, so the loop can check the deadline and
  // sleep for poll between attempts. A failed F_GETFL leaves the socket as it is.
  const int flags = ::fcntl(listener->fd.get(), F_GETFL);
  if (flags >= 0) (void)::fcntl(listener->fd.get(), F_SETFL, flags | O_NONBLOCK);
  auto code = wait_for_code(listener->fd, pkce->state,
                            std::chrono::steady_clock::now() + options.wait, options.poll);
  // Closing the listener right after the wait means no more redirects are accepted while the code
  // is being exchanged.
  listener->fd.close();
  if (!code) return std::unexpected(code.error());
  auto id_token = exchange_google_code(state, *client, *code, pkce->verifier, redirect_uri);
  if (!id_token) return std::unexpected(id_token.error());
  auto session =
      request_google_session(state, *id_token, db::state_settings(state).request_timeout_ms);
  if (!session) return std::unexpected(session.error());
  return finish_sign_in(state, *session);
}

// SHA-256 of the verifier in unpadded base64url, as the S256 method sent in the authorization
// address asks. The 32-byte digest gives 43 characters, and an empty string comes back if hashing
// fails.
std::string pkce_challenge(std::string_view verifier) {
  std::array<std::uint8_t, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(verifier.data(), verifier.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
      1)
    return {};
  return encode_base64url_no_pad(std::span(digest.data(), length));
}

// '+' becomes a space, and a '%' without two hex digits after it is kept as it is. For example,
// "a%2Fb+c" gives "a/b c", while "%zz" stays "%zz". The decoded bytes then go through
// to_valid_utf8.
std::string percent_decode_query(std::string_view text) {
  const auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      bytes.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  return to_valid_utf8(bytes);
}

// Only the first line is looked at. Its second blank-separated token is the target, and the query
// is whatever follows the first '?'. For example, "GET /?code=4%2F0A&state=ab HTTP/1.1" gives the
// code "4/0A" and the state "ab".
RedirectParams parse_redirect_request(std::string_view request) {
  const std::string text = to_valid_utf8(request);
  const std::string_view line = std::string_view(text).substr(0, text.find('\n'));
  constexpr std::string_view kBlanks = " \t\r\n\v\f";
  const auto method_end = line.find_first_of(kBlanks, line.find_first_not_of(kBlanks));
  const auto target_begin = line.find_first_not_of(kBlanks, method_end);
  // A line with fewer than two tokens yields all three parameters unset.
  if (method_end == std::string_view::npos || target_begin == std::string_view::npos) return {};
  const std::string_view target =
      line.substr(target_begin, line.find_first_of(kBlanks, target_begin) - target_begin);
  const auto question = target.find('?');
  std::string_view query =
      question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  RedirectParams params;
  while (!query.empty()) {
    const std::string_view piece = query.substr(0, query.find('&'));
    // The last piece has no '&' after it, so the prefix removed is capped at what is left.
    query.remove_prefix(std::min(query.size(), piece.size() + 1));
    const auto equals = piece.find('=');
    const std::string_view key = piece.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : piece.substr(equals + 1);
    // Keys are matched exactly and are not decoded, and a repeated key keeps its last value. A key
    // without '=' gets an empty value.
    if (key == "code")
      params.code = percent_decode_query(value);
    else if (key == "state")
      params.state = percent_decode_query(value);
    else if (key == "error")
      params.error = percent_decode_query(value);
  }
  return params;
}

// The neutral page uses the default title and text. Content-Length counts the bytes of the HTML,
// and Connection: close tells the browser that nothing more will follow.
std::string loopback_response(LoopbackPage page) {
  std::string_view title = "Sign-in";
  std::string_view text = "You can close this tab and return to Varnu.";
  if (page == LoopbackPage::Success) {
    title = "You're signed in";
    text = "You're signed in to Varnu. You can close this tab and return to the app.";
  } else if (page == LoopbackPage::Failed) {
    title = "Sign-in failed";
    text = "Varnu could not verify this sign-in. Close this tab and try again from the app.";
  }
  const std::string html = fmt::format(
      "<!doctype html><meta charset=\"utf-8\"><title>Varnu</title>"
      "<body "
      "style=\"font-family:system-ui;text-align:center;padding-top:3rem\"><h2>{}</h2><p>{}</p>",
      title, text);
  return fmt::format(
      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
      "{}\r\nConnection: close\r\n\r\n{}",
      html.size(), html);
}

}  // namespace tessavol::services
