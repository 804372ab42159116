#pragma once
// The vocabulary commands: save, read, find, list, page, update, mark and delete entries.

#include <span>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> vocabulary_commands();

}  // namespace tessavol::commands
