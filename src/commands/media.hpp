#pragma once
// media_register: makes a local file playable through the loopback media server.

#include <span>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> media_commands();

}  // namespace tessavol::commands
