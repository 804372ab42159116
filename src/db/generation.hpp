#pragma once
// Writes that must land in the database they were read from. A job that reads the open
// database, waits for the network and then writes back remembers AppState::db_generation as it
// was under the db lock of its read; an account switch meanwhile makes its write a no-op.

#include <cstdint>

#include "error.hpp"
#include "state.hpp"

namespace tessavol::db {

// Runs write (sqlite::Connection& -> Result<...>) under the db lock and answers true when the
// open database is still the one of generation; answers false, writing nothing, when it was
// replaced since.
template <class Write>
Result<bool> write_if_unswitched(AppState& state, std::uint64_t generation, Write&& write) {
  auto db = state.db.lock();
  if (!db) return std::unexpected(db.error());
  if (state.db_generation.load() != generation) return false;
  if (auto written = write(**db); !written) return std::unexpected(written.error());
  return true;
}

}  // namespace tessavol::db
