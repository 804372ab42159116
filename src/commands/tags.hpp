#pragma once
// The tag commands: list, create, update and delete tags.

#include <span>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> tags_commands();

}  // namespace tessavol::commands
