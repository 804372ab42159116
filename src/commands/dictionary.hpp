#pragma once
// The dictionary commands: the word look-up, prefix suggestions from the offline dictionary,
// the lookup history lists and the sentence around a word.

#include <span>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> dictionary_commands();

}  // namespace tessavol::commands
