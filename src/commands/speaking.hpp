#pragma once
// The speaking practice commands: sessions with the AI teacher, their turns, transcription,
// logged live turns, the session store and the learner's profile text.

#include <span>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> speaking_commands();

}  // namespace tessavol::commands
