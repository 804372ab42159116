#pragma once
// Semantic versions (Semantic Versioning 2.0.0): parsing and ordering.

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessavol {

struct SemVer {
  // Numbers are kept as their digits (no leading zeros), so any length compares exactly.
  std::string major{};
  std::string minor{};
  std::string patch{};
  std::vector<std::string> pre_release{};  // the dot-separated identifiers after "-"
  std::vector<std::string> build{};        // the dot-separated identifiers after "+"

  bool operator==(const SemVer&) const = default;
};

// The exact grammar, nothing trimmed: "1.0.3", "1.0.0-rc.1+build.5"; none for "v1.0.3", "1.0",
// "01.0.0", "1.0.0-01", an empty identifier and anything else.
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence: the numbers, then the pre-release (none ranks above any). Build metadata is ignored.
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);

// Precedence, and between versions of equal precedence their build metadata, compared like
// pre-release identifiers, no build metadata ranking below some.
std::strong_ordering compare_versions(const SemVer& a, const SemVer& b);

}  // namespace tessavol
