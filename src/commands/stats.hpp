#pragma once
// Writing statistics and the dashboard.

#include <cstdint>
#include <span>

#include "commands/mod.hpp"
#include "error.hpp"
#include "sqlite.hpp"

namespace tessavol::commands {

// Entries that need review now, each counted once; the review subsystem's due count too.
Result<std::int64_t> count_due_words(sqlite::Connection& db);

std::span<const CommandEntry> stats_commands();

}  // namespace tessavol::commands
