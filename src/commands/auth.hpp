#pragma once
// The account commands: auth_register, auth_login, auth_google, auth_me, auth_status,
// auth_logout.

#include <span>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> auth_commands();

}  // namespace tessavol::commands
