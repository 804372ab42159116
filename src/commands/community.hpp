#pragma once
// The community contribution: the learned senses not yet shared, uploaded a batch at a time.

#include <span>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> community_commands();

}  // namespace tessavol::commands
