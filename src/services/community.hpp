#pragma once
// The community vocabulary on the account server: its senses added to a looked-up entry, and the
// learned senses uploaded to it a batch at a time.

#include <cstdint>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "json_read.hpp"
#include "records/dictionary.hpp"
#include "state.hpp"

namespace tessavol::services {

inline constexpr std::size_t kMaxSensesForCommunity = 11;
inline constexpr std::int64_t kContributionBatch = 200;

// The community stage of a look-up: when the learner shares vocabulary and is signed in, the
// server's senses of the word are appended to the entry (no translation twice, at most 12
// senses). Every failure is one debug line; the entry is then unchanged.
void add_community_senses(AppState& state, std::string_view word, records::DictionaryEntry& entry,
                          std::int64_t timeout_ms);

struct ContributionResult {
  std::int64_t uploaded = 0;
  std::int64_t accepted = 0;
  std::int64_t duplicates = 0;

  bool operator==(const ContributionResult&) const = default;
};
// {"uploaded", "accepted", "duplicates"}
json::Json to_json(const ContributionResult& result);

// Uploads the 200 oldest senses not yet contributed and marks them; zeros when sharing is off,
// nobody is signed in or nothing is pending.
Result<ContributionResult> contribute_senses(AppState& state);

// Marks the rows contributed when the open database is still the one of generation (the one the
// rows were read from); answers the rows changed, 0 when the database was switched meanwhile.
Result<std::int64_t> mark_senses_contributed(AppState& state, std::uint64_t generation,
                                             const std::vector<std::int64_t>& ids);

}  // namespace tessavol::services
