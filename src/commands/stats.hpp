#pragma once
// Writing statistics and the dashboard.

#include <cstdint>
#include <span>

#include "commands/mod.hpp"
#include "sqlite.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> stats_commands();

}  // namespace tessavol::commands
