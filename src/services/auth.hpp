#pragma once
// Account sessions: sign-up, sign-in and sign-out, the session token and the database of each
// account. Every sign-in ends in finish_sign_in, which switches to the account's own database
// and stores the token there; the session-expiry rule (expire_session) is shared with every
// command that sends the stored token.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "json_read.hpp"
#include "services/account_server.hpp"
#include "state.hpp"

namespace tessavol::services {

// The sanitised "sub" of a session token's payload (its second dot-separated part, base64url
// JSON); none when any step fails or the id is empty. Writes no log record.
std::optional<std::string> account_id_from_token(std::string_view token);

// Trimmed and lower-cased; Validation "Enter a valid email address." unless it is 1 to 254
// bytes without white space, with one "@", something before it and a dotted domain after it.
Result<std::string> validate_email(std::string_view text);
// Sign-up: 8 to 128 characters. Sign-in: anything but the empty text.
Result<void> check_sign_up_password(std::string_view password);
Result<void> check_sign_in_password(std::string_view password);

// The stored session token and the generation of the database it was read from.
struct StoredToken {
  std::string token{};
  std::uint64_t generation = 0;
};
// Reads auth_token under the db lock; none when signed out.
Result<std::optional<StoredToken>> read_session_token(AppState& state);
// The session-expiry rule: the server refused the stored token, so it is deleted (only while it
// is still the token stored in that same database) and the answer is Validation "Your session
// has expired. Please sign in again."; a failed delete is answered instead.
AppError expire_session(AppState& state, const StoredToken& refused);

struct AuthStatus {
  bool authenticated = false;
  std::optional<AuthUser> user{};
};
// {"authenticated", "user"}
json::Json serialize_auth_status(const AuthStatus& status);

Result<AuthUser> sign_up(AppState& state, std::string_view email, std::string_view password,
                         const std::optional<std::string>& display_name);
Result<AuthUser> sign_in(AppState& state, std::string_view email, std::string_view password);
// The common end of every sign-in: switches to the database of the account the token names,
// marks it active, stores the token there and fetches the profile. Switch and token write are
// serialised with every other account switch.
Result<AuthUser> finish_sign_in(AppState& state, std::string_view token);
// Signed in with the server's profile; signed in without a user when the server cannot be
// asked; signed out when there is no token or the server refuses it.
Result<AuthStatus> session_status(AppState& state);
// The profile of the signed-in account.
Result<AuthUser> current_account(AppState& state);
// Deletes the token, returns to the data folder's own database and removes active_user.
Result<void> sign_out(AppState& state);

}  // namespace tessavol::services
