/*
 * Registers the google-auth plugin, which handles only sign_in: it first checks that a payload
 * argument is present and readable as JSON, then refuses, since native sign-in exists only on
 * Android.
 */
#include "google_auth.hpp"

namespace tessavol::shell {
namespace {

bool handle_google_auth(Shell&, std::string_view command, const commands::Args& args,
                        const Reply& reply) {
  if (command != "sign_in") return false;
  auto payload = args.required<commands::Json>(
      "payload", [](const commands::Json& value) { return json::Read<commands::Json>(value); });
  if (!payload) return reply(payload.error()), true;
  reply(commands::Refusal{"Native Google sign-in is only available on Android."});
  return true;
}

}  // namespace

Plugin google_auth_plugin() {
  return {.name = "google-auth", .handle = handle_google_auth};
}

}  // namespace tessavol::shell
