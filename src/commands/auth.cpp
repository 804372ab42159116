/*
 * Registers the account commands in a static table. Commands that take arguments read them on the
 * calling side and answer an argument error at once; the work then goes to answer_blocking with a
 * label, and the lambda captures copies of the values. Logout runs through sync_command instead.
 * Each service result becomes an answer, either its error or its serialized JSON.
 */
#include "commands/auth.hpp"

#include "services/auth.hpp"
#include "services/google_sign_in.hpp"
#include "state.hpp"

namespace tessavol::commands {
namespace {

// Shared by the commands that return a user: an error passes through unchanged, and a user becomes
// its serialized form.
Answer user_answer(const Result<services::AuthUser>& user) {
  if (!user) return user.error();
  return services::serialize_auth_user(*user);
}

void auth_register(const Call& call) {
  const Args& args = call.args();
  auto email = args.text("email");
  if (!email) return call.answer(email.error());
  auto password = args.text("password");
  if (!password) return call.answer(password.error());
  // The name is optional, yet opt_text can still fail, and that error is answered.
  auto display_name = args.opt_text("displayName");
  if (!display_name) return call.answer(display_name.error());
  answer_blocking(
      call, "sign up", [call, email = *email, password = *password, display_name = *display_name] {
        return user_answer(services::sign_up(*call.app().state, email, password, display_name));
      });
}

void auth_login(const Call& call) {
  const Args& args = call.args();
  auto email = args.text("email");
  if (!email) return call.answer(email.error());
  auto password = args.text("password");
  if (!password) return call.answer(password.error());
  answer_blocking(call, "sign in", [call, email = *email, password = *password] {
    return user_answer(services::sign_in(*call.app().state, email, password));
  });
}

void auth_google(const Call& call) {
  answer_blocking(call, "Google sign in", [call] {
    // The sign-in service receives the app's open_url among its options.
    return user_answer(
        services::google_sign_in(*call.app().state, {.open_url = call.app().open_url}));
  });
}

void auth_me(const Call& call) {
  answer_blocking(call, "account",
                  [call] { return user_answer(services::current_account(*call.app().state)); });
}

void auth_status(const Call& call) {
  answer_blocking(call, "session", [call]() -> Answer {
    auto status = services::session_status(*call.app().state);
    if (!status) return status.error();
    return services::serialize_auth_status(*status);
  });
}

// Sign-out ignores its arguments and runs synchronously through sync_command.
Answer auth_logout(App& app, const Args&) {
  return services::sign_out(*app.state);
}

const CommandEntry kAuthCommands[] = {
    {"auth_register", auth_register}, {"auth_login", auth_login},
    {"auth_google", auth_google},     {"auth_me", auth_me},
    {"auth_status", auth_status},     {"auth_logout", sync_command<auth_logout>},
};

}  // namespace

std::span<const CommandEntry> auth_commands() {
  return kAuthCommands;
}

}  // namespace tessavol::commands
