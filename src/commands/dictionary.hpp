#pragma once
// The dictionary commands: prefix suggestions from the offline dictionary and the lookup
// history lists.

#include <span>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> dictionary_commands();

}  // namespace tessavol::commands
