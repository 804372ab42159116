// A version either parses to parts that write back to exactly its text or is refused; the two
// orderings are reflexive and antisymmetric over any two versions, and the build metadata
// only breaks ties of precedence.
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "semver.hpp"

namespace {

using namespace tessavol;

std::string joined(const std::vector<std::string>& identifiers) {
  std::string text;
  for (const auto& identifier : identifiers) text += (text.empty() ? "" : ".") + identifier;
  return text;
}

std::string written(const SemVer& version) {
  std::string text = version.major + "." + version.minor + "." + version.patch;
  if (!version.pre_release.empty()) text += "-" + joined(version.pre_release);
  if (!version.build.empty()) text += "+" + joined(version.build);
  return text;
}

std::strong_ordering reversed(std::strong_ordering order) {
  return 0 <=> order;
}

void check_order(const SemVer& a, const SemVer& b) {
  if (compare_precedence(a, b) != reversed(compare_precedence(b, a))) __builtin_trap();
  if (compare_versions(a, b) != reversed(compare_versions(b, a))) __builtin_trap();
  if (compare_precedence(a, b) != 0 && compare_versions(a, b) != compare_precedence(a, b))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto version = parse_semver(text);
  if (version) {
    if (written(*version) != text) __builtin_trap();
    check_order(*version, *version);
  }
  // The input cut at its first space as two versions, so that pairs get compared too.
  const auto space = text.find(' ');
  if (space == std::string_view::npos) return 0;
  const auto a = parse_semver(text.substr(0, space));
  const auto b = parse_semver(text.substr(space + 1));
  if (a && b) check_order(*a, *b);
  return 0;
}
