#pragma once
// The three forms of a verb, as stored with an entry and inside a dictionary entry.

#include <string>

namespace tessavol::records {

struct VerbForms {
  std::string base{};
  std::string past{};
  std::string past_participle{};

  bool operator==(const VerbForms&) const = default;
};

}  // namespace tessavol::records
