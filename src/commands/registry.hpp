#pragma once
// The table of commands, gathered from the subject files in registration order.

#include <vector>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::vector<CommandEntry> all_commands();

}  // namespace tessavol::commands
