#pragma once
// Writing statistics and the dashboard.

#include <cstdint>
#include <span>

#include "commands/mod.hpp"
#include "error.hpp"
#include "records/vocabulary.hpp"
#include "sqlite.hpp"

namespace tessavol::commands {

// Entries that need review now over the counted evidences, each counted once; the review
// subsystem's due count too.
Result<std::int64_t> count_due_words(sqlite::Connection& db, records::CountedEvidence counted);

std::span<const CommandEntry> stats_commands();

}  // namespace tessavol::commands
