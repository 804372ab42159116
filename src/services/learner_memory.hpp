#pragma once
// What the teacher remembers about the learner: the profile block built from the learner's
// settings, and the facts the examiner proposes at the end of a session.

#include <optional>
#include <string>
#include <utility>

#include "db/settings.hpp"
#include "json_read.hpp"

namespace tessavol::services {

// One element of the examiner's memory_facts; absent members are empty.
struct RawMemoryFact {
  std::string kind;
  std::string content;
};
json::Read<RawMemoryFact> read_raw_memory_fact(const json::Json& value);

struct MemoryFact {
  std::string kind;
  std::string content;

  bool operator==(const MemoryFact&) const = default;
};
// Content trimmed and cut to 200 characters (dropped when blank); kind trimmed and lower-cased.
std::optional<MemoryFact> sanitize_memory_fact(const RawMemoryFact& raw);

// Two line feeds, the heading and one line per profile setting given; empty without any.
std::string learner_profile_text(const db::Settings& settings);

}  // namespace tessavol::services
