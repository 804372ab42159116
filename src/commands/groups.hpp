#pragma once
// The vocabulary group commands: list, create, rename, delete, and add, remove or move words.

#include <span>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> groups_commands();

}  // namespace tessavol::commands
