/*
 * Signs the learner up, in and out, and checks the stored session against the account server.
 * Sign-up and sign-in check their input locally and fetch a token. finish_sign_in then stores the
 * token in the account's own database and confirms it with request_profile. A stored token carries
 * the database generation it was read under, so a token the server refuses is deleted through
 * write_if_unswitched for that generation. Storing a token and signing out both hold
 * state.account_switch while they switch databases.
 */
#include "services/auth.hpp"

#include <fmt/format.h>
#include <unicode/utf8.h>

#include <mutex>

#include "base64.hpp"
#include "db/accounts.hpp"
#include "db/database.hpp"
#include "db/generation.hpp"
#include "db/settings.hpp"
#include "json_read.hpp"
#include "log.hpp"
#include "text.hpp"

namespace tessavol::services {

namespace {

spdlog::logger& auth_log() {
  return log_for("tessavol_lib::services::auth");
}

constexpr std::size_t kMaxEmailBytes = 254;
constexpr std::uint64_t kMinPasswordChars = 8;
constexpr std::uint64_t kMaxPasswordChars = 128;

// Walks code points with ICU's U8_NEXT. A malformed sequence gives a negative c and is skipped,
// and any code point is_white_space accepts counts, not only ASCII blanks.
bool holds_white_space(std::string_view text) {
  std::int32_t i = 0;
  const auto size = static_cast<std::int32_t>(text.size());
  while (i < size) {
    UChar32 c = 0;
    U8_NEXT(text.data(), i, size, c);
    if (c >= 0 && is_white_space(static_cast<char32_t>(c))) return true;
  }
  return false;
}

// The timeout is read from settings on every call, so a changed timeout applies to the next
// request.
std::int64_t request_timeout(AppState& state) {
  return db::state_settings(state).request_timeout_ms;
}

// Switches to the database of the account the token names and stores the token there, all
// under the account-switch lock, so a concurrent sign-in or sign-out cannot slip its switch
// between this one and the token write. Answers the generation of the database written.
Result<std::uint64_t> store_session_token(AppState& state, const std::string& token) {
  std::lock_guard serial(state.account_switch);
  // A token without a readable account id is still stored, in whichever database is current.
  if (const auto id = account_id_from_token(token)) {
    if (auto switched = db::switch_database(state, db::account_database_path(state.data_dir, *id));
        !switched)
      return std::unexpected(switched.error());
    if (auto marked = db::write_active_user(state.data_dir, *id); !marked)
      return std::unexpected(marked.error());
  } else {
    auth_log().warn("sign-in token carried no account id; leaving the database as-is");
  }
  auto db = state.db.lock();
  if (!db) return std::unexpected(db.error());
  if (auto written = db::upsert_setting(**db, db::kAuthTokenKey, token); !written)
    return std::unexpected(written.error());
  return state.db_generation.load();
}

// Deletes the refused token from the database it was read from, when it is still stored there.
Result<void> forget_token(AppState& state, const StoredToken& refused) {
  auto cleared = db::write_if_unswitched(state, refused.generation, [&](sqlite::Connection& conn) {
    return db::clear_auth_token_if(conn, refused.token);
  });
  if (!cleared) return std::unexpected(cleared.error());
  return {};
}

}  // namespace

std::optional<std::string> account_id_from_token(std::string_view token) {
  // Only the segment after the first dot is decoded: for "h.p.s" and "h.p" the payload is "p", and
  // a token with no dot has no id. The payload must decode as unpadded base64url into a strict
  // JSON object whose "sub" is a string. The trimmed, sanitized "sub" must not be empty.
  const auto first_dot = token.find('.');
  if (first_dot == std::string_view::npos) return std::nullopt;
  std::string_view payload = token.substr(first_dot + 1);
  payload = payload.substr(0, payload.find('.'));
  const auto bytes = decode_base64url_no_pad(payload);
  if (!bytes) return std::nullopt;
  const auto claims = json::parse_strict(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!claims) return std::nullopt;
  const auto fields = json::Fields::of(*claims);
  if (!fields) return std::nullopt;
  const auto sub = fields->find("sub");
  if (!sub || *sub == nullptr || !(*sub)->is_string()) return std::nullopt;
  std::string id = db::sanitize_account_id(trim_white_space((*sub)->get<std::string>()));
  if (id.empty()) return std::nullopt;
  return id;
}

Result<std::string> validate_email(std::string_view text) {
  const AppError invalid = validation_error("Enter a valid email address.");
  std::string email = lowercase(trim_white_space(text));
  if (email.empty() || email.size() > kMaxEmailBytes || holds_white_space(email))
    return std::unexpected(invalid);
  const auto at = email.find('@');
  if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
    return std::unexpected(invalid);
  const std::string_view domain = std::string_view(email).substr(at + 1);
  if (domain.size() < 3 || domain.find('.') == std::string_view::npos || domain.front() == '.' ||
      domain.back() == '.')
    return std::unexpected(invalid);
  return email;
}

Result<void> check_sign_up_password(std::string_view password) {
  // Characters are counted, not bytes, and both bounds are inclusive: 8 and 128 characters pass,
  // while 7 and 129 fail.
  const std::uint64_t chars = char_count(password);
  if (chars < kMinPasswordChars)
    return std::unexpected(validation_error(
        fmt::format("Your password must be at least {} characters.", kMinPasswordChars)));
  if (chars > kMaxPasswordChars)
    return std::unexpected(validation_error("That password is too long."));
  return {};
}

Result<void> check_sign_in_password(std::string_view password) {
  // Sign-in only rejects an empty password; the length rules apply at sign-up alone.
  if (password.empty()) return std::unexpected(validation_error("Enter your password."));
  return {};
}

Result<std::optional<StoredToken>> read_session_token(AppState& state) {
  auto db = state.db.lock();
  if (!db) return std::unexpected(db.error());
  auto token = db::get_auth_token(**db);
  if (!token) return std::unexpected(token.error());
  if (!*token) return std::optional<StoredToken>{};
  // The generation is captured with the token, so a later delete targets the database the token
  // came from.
  return StoredToken{.token = std::move(**token), .generation = state.db_generation.load()};
}

AppError expire_session(AppState& state, const StoredToken& refused) {
  // If deleting the token fails, that error is returned in place of the expiry message.
  if (auto forgotten = forget_token(state, refused); !forgotten) return forgotten.error();
  return validation_error("Your session has expired. Please sign in again.");
}

json::Json serialize_auth_status(const AuthStatus& status) {
  json::Json out = json::Json::object();
  out["authenticated"] = status.authenticated;
  // A missing user is written as null, giving {"authenticated":true,"user":null}.
  out["user"] = status.user ? serialize_auth_user(*status.user) : json::Json(nullptr);
  return out;
}

Result<AuthUser> sign_up(AppState& state, std::string_view email, std::string_view password,
                         const std::optional<std::string>& display_name) {
  auto normalized = validate_email(email);
  if (!normalized) return std::unexpected(normalized.error());
  if (auto checked = check_sign_up_password(password); !checked)
    return std::unexpected(checked.error());
  // The password is sent as typed, untrimmed, and an absent display name becomes an empty one.
  const SignUpRequest request{.email = std::move(*normalized),
                              .password = std::string(password),
                              .display_name = trim_white_space(display_name.value_or(""))};
  auto token = request_sign_up(state, request, request_timeout(state));
  if (!token) return std::unexpected(token.error());
  return finish_sign_in(state, *token);
}

Result<AuthUser> sign_in(AppState& state, std::string_view email, std::string_view password) {
  auto normalized = validate_email(email);
  if (!normalized) return std::unexpected(normalized.error());
  if (auto checked = check_sign_in_password(password); !checked)
    return std::unexpected(checked.error());
  auto token = request_sign_in(state, *normalized, password, request_timeout(state));
  if (!token) return std::unexpected(token.error());
  return finish_sign_in(state, *token);
}

Result<AuthUser> finish_sign_in(AppState& state, std::string_view token_text) {
  // The token is stored before it is confirmed. If the profile request fails for another reason,
  // the token stays stored and the error is returned. If the server refuses the token, the
  // generation from store_session_token is used to delete it again.
  const std::string token = trim_white_space(token_text);
  auto generation = store_session_token(state, token);
  if (!generation) return std::unexpected(generation.error());
  auto profile = request_profile(state, token, request_timeout(state));
  if (!profile) return std::unexpected(profile.error());
  if (auto* user = std::get_if<AuthUser>(&*profile)) return std::move(*user);
  if (auto forgotten = forget_token(state, {token, *generation}); !forgotten)
    return std::unexpected(forgotten.error());
  return std::unexpected(
      AppError{ErrorKind::BadResponse, "the server rejected the session it had just issued"});
}

Result<AuthStatus> session_status(AppState& state) {
  auto stored = read_session_token(state);
  if (!stored) return std::unexpected(stored.error());
  if (!*stored) return AuthStatus{};
  auto profile = request_profile(state, (*stored)->token, request_timeout(state));
  // Any failure other than a refusal keeps the learner signed in, with no user.
  if (!profile) {
    auth_log().warn("could not confirm the session, staying signed in: {}",
                    app_error_message(profile.error()));
    return AuthStatus{.authenticated = true};
  }
  if (auto* user = std::get_if<AuthUser>(&*profile))
    return AuthStatus{.authenticated = true, .user = std::move(*user)};
  // A refused token is deleted and the status becomes signed out with no error, unlike
  // current_account, which reports the expiry.
  if (auto forgotten = forget_token(state, **stored); !forgotten)
    return std::unexpected(forgotten.error());
  return AuthStatus{};
}

Result<AuthUser> current_account(AppState& state) {
  auto stored = read_session_token(state);
  if (!stored) return std::unexpected(stored.error());
  if (!*stored) return std::unexpected(validation_error("You are not signed in."));
  auto profile = request_profile(state, (*stored)->token, request_timeout(state));
  if (!profile) return std::unexpected(profile.error());
  if (auto* user = std::get_if<AuthUser>(&*profile)) return std::move(*user);
  return std::unexpected(expire_session(state, **stored));
}

Result<void> sign_out(AppState& state) {
  std::lock_guard serial(state.account_switch);
  // The token is cleared before the switch, so it leaves the account's database. Then the database
  // file at data_dir is reopened and the active-user marker removed.
  if (auto cleared = db::clear_auth_token_locked(state); !cleared) return cleared;
  if (auto switched = db::switch_database(state, state.data_dir / db::kDatabaseFileName); !switched)
    return switched;
  std::error_code error;
  // remove returns false with no error when the file is absent, and no_such_file_or_directory is
  // also let through, so a missing marker is not a failure.
  if (!std::filesystem::remove(state.data_dir / db::kActiveUserFileName, error) && error &&
      error != std::errc::no_such_file_or_directory)
    return std::unexpected(from_io_error(error));
  return {};
}

}  // namespace tessavol::services
