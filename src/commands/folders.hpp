#pragma once
// The folder commands, and filing a group into a folder.

#include <span>

#include "commands/mod.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> folders_commands();
// groups_set_folder, registered after the group commands.
std::span<const CommandEntry> group_folder_commands();

}  // namespace tessavol::commands
