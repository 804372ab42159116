#pragma once
// partner_ws_ticket: a ticket from the account server and the WebSocket URL the page opens with it.

#include <span>
#include <string>
#include <string_view>

#include "commands/mod.hpp"
#include "state.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> partner_commands();

// "https://" (exactly) becomes "wss://", "http://" becomes "ws://"; any other base is kept.
std::string websocket_base(std::string_view base);
// {"url": "<websocket base>/ws/partner?ticket=<ticket>"}
Result<Json> partner_ticket_job(AppState& state);

}  // namespace tessavol::commands
