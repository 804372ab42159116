#pragma once
// The translation commands: a selection translated into one of the target languages, and the
// list of those languages for the picker.

#include <span>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> translation_commands();

}  // namespace tessavol::commands
