#pragma once
// The review commands: a session of words to drill, the count of words due, the three-button
// grade and the reset of a word's learning state.

#include <span>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> review_commands();

}  // namespace tessavol::commands
