/*
 * Checks parse_semver against the semantic versioning grammar, and the two orderings built on it.
 * compare_precedence ignores build metadata; compare_versions uses it only to break precedence
 * ties. Parsed numbers stay as text, so values beyond 64 bits must still parse and compare by
 * size.
 */
#include "semver.hpp"

#include <gtest/gtest.h>

namespace tessavol {
namespace {

TEST(SemVerParseTest, AcceptsOnlyTheExactGrammar) {
  // Leading zeros are accepted in build metadata, as in +0001. Hyphens are accepted inside
  // identifiers, even an identifier made only of hyphens.
  const std::vector<std::string> versions = {"0.0.0",
                                             "1.0.3",
                                             "10.20.30",
                                             "1.0.0-alpha",
                                             "1.0.0-alpha.1",
                                             "1.0.0-0.3.7",
                                             "1.0.0-x.7.z.92",
                                             "1.0.0-x-y-z.--",
                                             "1.0.0+20130313144700",
                                             "1.0.0-beta+exp.sha.5114f85",
                                             "1.0.0+0001",
                                             "99999999999999999999999.0.0"};
  for (const auto& text : versions) EXPECT_TRUE(parse_semver(text).has_value()) << text;
  // Refused here: empty identifiers, a v prefix, surrounding spaces, and leading zeros in the core
  // or a numeric prerelease identifier. An underscore, a non-ASCII letter and a second plus sign
  // are refused too.
  const std::vector<std::string> not_versions = {
      "",         "v1.0.4",         "1.0",          "1",
      "1.0.0.0",  "01.0.0",         "1.02.0",       "1.0.0-",
      "1.0.0-01", "1.0.0-alpha..1", "1.0.0+",       "1.0.0+a..b",
      " 1.0.3",   "1.0.3 ",         "1.0.0-al_pha", "1.0.0+build+more",
      "a.b.c",    "1..0",           "-1.0.0",       "1.0.0-é"};
  for (const auto& text : not_versions) EXPECT_FALSE(parse_semver(text).has_value()) << text;

  const auto parsed = parse_semver("1.2.3-rc.1+b.7");
  ASSERT_TRUE(parsed.has_value());
  // Core numbers are kept as strings, and prerelease and build parts as their dot-separated
  // identifiers.
  EXPECT_EQ(*parsed, (SemVer{"1", "2", "3", {"rc", "1"}, {"b", "7"}}));
}

std::strong_ordering order(const std::string& a, const std::string& b) {
  // Both parses are dereferenced unchecked, so only valid versions may be passed.
  return compare_versions(*parse_semver(a), *parse_semver(b));
}

TEST(SemVerOrderTest, FollowsThePrecedenceExamplesOfTheStandard) {
  const std::vector<std::string> ascending = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta",
                                              "1.0.0-beta",  "1.0.0-beta.2",  "1.0.0-beta.11",
                                              "1.0.0-rc.1",  "1.0.0",         "1.0.1",
                                              "1.1.0",       "2.0.0",         "2.1.0",
                                              "2.1.1",       "10.0.0"};
  // Comparing every pair covers both directions and equality on the diagonal; i <=> j gives the
  // expected ordering from list positions.
  for (std::size_t i = 0; i < ascending.size(); ++i)
    for (std::size_t j = 0; j < ascending.size(); ++j)
      EXPECT_EQ(order(ascending[i], ascending[j]), i <=> j)
          << ascending[i] << " vs " << ascending[j];
}

TEST(SemVerOrderTest, BuildMetadataOnlyBreaksTiesOfPrecedence) {
  struct Case {
    std::string a;
    std::string b;
    std::strong_ordering precedence;
    std::strong_ordering full;
  };
  const auto less = std::strong_ordering::less;
  const auto equal = std::strong_ordering::equal;
  // Numeric identifiers compare by value and below alphanumeric ones (2 < 10, 10 < a), and
  // alphanumeric ones by ASCII (B < a). +01 equals +1 even in full order. A version without build
  // metadata sorts before the same version with it, and 2^64 beats 2^64 - 1.
  const std::vector<Case> cases = {
      {"1.0.0+001", "1.0.0+20130313144700", equal, less},
      {"1.0.0", "1.0.0+build", equal, less},
      {"1.0.0+build.2", "1.0.0+build.11", equal, less},
      {"1.0.0+1", "1.0.0+a", equal, less},
      {"1.0.0+01", "1.0.0+1", equal, equal},
      {"1.0.0-beta+exp.sha.5114f85", "1.0.0-beta", equal, std::strong_ordering::greater},
      {"1.0.0-rc.1+zzz", "1.0.0", less, less},
      {"1.0.0+zzz", "1.0.1", less, less},
      {"1.0.0-2", "1.0.0-10", less, less},
      {"1.0.0-10", "1.0.0-a", less, less},
      {"1.0.0-B", "1.0.0-a", less, less},
      {"18446744073709551616.0.0", "18446744073709551615.0.0", std::strong_ordering::greater,
       std::strong_ordering::greater},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compare_precedence(*parse_semver(c.a), *parse_semver(c.b)), c.precedence)
        << c.a << " vs " << c.b;
    EXPECT_EQ(order(c.a, c.b), c.full) << c.a << " vs " << c.b;
  }
}

}  // namespace
}  // namespace tessavol
