#pragma once
// The global search command.

#include <span>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> search_commands();

}  // namespace tessavol::commands
