/*
 * Turns the stored sign-in session into a partner WebSocket URL. partner_ticket_job reads the
 * session token, asks the account server for a ticket within the configured request timeout, and
 * puts the ticket into the URL's query. partner_ws_ticket runs that job through answer_blocking,
 * so the network wait happens off the command's own path.
 */
#include "commands/partner.hpp"

#include <fmt/format.h>

#include "db/settings.hpp"
#include "services/account_server.hpp"
#include "services/auth.hpp"

namespace tessavol::commands {
namespace {

void partner_ws_ticket(const Call& call) {
  answer_blocking(call, "partner connection",
                  [call] { return Answer(partner_ticket_job(*call.app().state)); });
}

const CommandEntry kPartnerCommands[] = {
    {"partner_ws_ticket", partner_ws_ticket},
};

}  // namespace

std::span<const CommandEntry> partner_commands() {
  return kPartnerCommands;
}

std::string websocket_base(std::string_view base) {
  if (base.starts_with("https://")) return "wss://" + std::string(base.substr(8));
  if (base.starts_with("http://")) return "ws://" + std::string(base.substr(7));
  return std::string(base);
}

Result<Json> partner_ticket_job(AppState& state) {
  auto stored = services::read_session_token(state);
  if (!stored) return std::unexpected(stored.error());
  // No stored session means no sign-in, which is answered as a validation error rather than a
  // failed request.
  if (!*stored) return std::unexpected(validation_error("You are not signed in."));
  auto ticket = services::request_partner_ticket(state, (*stored)->token,
                                                 db::state_settings(state).request_timeout_ms);
  if (!ticket) return std::unexpected(ticket.error());
  const auto* value = std::get_if<std::string>(&*ticket);
  // A ticket that is not a string makes expire_session run on the stored session, and its result
  // is answered as the error.
  if (value == nullptr) return std::unexpected(services::expire_session(state, **stored));
  Json answer = Json::object();
  answer["url"] =
      fmt::format("{}/ws/partner?ticket={}", websocket_base(api_base(state.env)), *value);
  return answer;
}

}  // namespace tessavol::commands
