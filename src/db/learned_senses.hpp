#pragma once
// Uzbek senses the look-up learned (machine glosses): merged into every later entry of the word
// and, until contributed_at is set, the outbox of the community contribution. The caller holds
// the db lock for every function here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "records/dictionary.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

inline constexpr std::size_t kMaxUzbekSenses = 12;

struct Gloss {
  std::string part_of_speech;
  std::string translation;

  bool operator==(const Gloss&) const = default;
};

// Stores each gloss with a non-blank translation under the trimmed word (nothing for a blank
// word), in order, at now; a word and translation already stored in any letter case are kept
// as they are. The first failure ends the batch and is answered.
Result<void> store_glosses(sqlite::Connection& db, std::string_view word,
                           const std::vector<Gloss>& glosses, std::int64_t now);

// Appends the stored senses of the entry's word (any letter case, in the order stored) whose
// translation the entry lacks, until it holds 12 Uzbek senses.
Result<void> merge_learned_senses(sqlite::Connection& db, records::DictionaryEntry& entry);

struct PendingSense {
  std::int64_t id = 0;
  std::string word;
  std::string part_of_speech;
  std::string translation;

  bool operator==(const PendingSense&) const = default;
};

// The oldest rows not yet contributed, at most limit.
Result<std::vector<PendingSense>> pending_senses(sqlite::Connection& db, std::int64_t limit);

// Sets contributed_at to now on each row still pending, in order; answers the rows changed. A
// failure stops at that id and keeps the earlier marks.
Result<std::int64_t> mark_contributed(sqlite::Connection& db, const std::vector<std::int64_t>& ids,
                                      std::int64_t now);

}  // namespace tessavol::db
