/*
 * Parses semantic version strings into SemVer and orders them. parse_semver splits off build
 * metadata at the first '+', then the pre-release at the first '-', and finally requires three
 * numeric parts. The comparisons walk the numbers, then the pre-release identifiers, and, in
 * compare_versions only, the build identifiers. Numbers stay as digit strings and compare by
 * length once leading zeros are stripped, so values of any size order correctly.
 */
#include "semver.hpp"

#include <algorithm>

namespace tessavol {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}
bool is_numeric(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, is_digit);
}
bool has_leading_zero(std::string_view digits) {
  return digits.size() > 1 && digits.front() == '0';
}

// This always yields at least one part: "" gives {""} and "1..2" gives {"1", "", "2"}, so empty
// pieces reach the callers' checks.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto dot = text.find('.');
    parts.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return parts;
    text.remove_prefix(dot + 1);
  }
}

// Identifiers of [0-9A-Za-z-]+; numeric ones without leading zeros when strict_numbers.
std::optional<std::vector<std::string>> parse_identifiers(std::string_view text,
                                                          bool strict_numbers) {
  std::vector<std::string> out;
  for (const auto part : split_dots(text)) {
    if (part.empty() || !std::ranges::all_of(part, is_identifier_char)) return std::nullopt;
    // Build metadata is parsed with strict_numbers false, so "001" is accepted after '+' but
    // rejected after '-'.
    if (strict_numbers && is_numeric(part) && has_leading_zero(part)) return std::nullopt;
    out.emplace_back(part);
  }
  return out;
}

// Two digit strings by value.
std::strong_ordering compare_numbers(std::string_view a, std::string_view b) {
  const auto significant = [](std::string_view digits) {
    const auto first = digits.find_first_not_of('0');
    // An all-zero string becomes empty, so "0" and "000" compare equal.
    return first == std::string_view::npos ? std::string_view() : digits.substr(first);
  };
  a = significant(a);
  b = significant(b);
  // Example: "10" against "9" has sizes 2 and 1, so 10 ranks greater with no numeric conversion.
  if (a.size() != b.size()) return a.size() <=> b.size();
  return a.compare(b) <=> 0;
}

// Numeric identifiers by value and below alphanumeric ones, which compare in ASCII order.
std::strong_ordering compare_identifier(std::string_view a, std::string_view b) {
  const bool a_numeric = is_numeric(a);
  const bool b_numeric = is_numeric(b);
  if (a_numeric && b_numeric) return compare_numbers(a, b);
  if (a_numeric != b_numeric)
    return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

// Identifier by identifier; when one list is a prefix of the other, the shorter ranks lower.
std::strong_ordering compare_identifiers(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (const auto order = compare_identifier(a[i], b[i]); order != 0) return order;
  return a.size() <=> b.size();
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  SemVer version;
  // '+' is handled before '-' so that a hyphen inside build metadata, as in "1.0.0+a-b", stays in
  // the build part.
  const auto plus = text.find('+');
  if (plus != std::string_view::npos) {
    auto build = parse_identifiers(text.substr(plus + 1), false);
    if (!build) return std::nullopt;
    version.build = std::move(*build);
    text = text.substr(0, plus);
  }
  // The first '-' starts the pre-release, so later hyphens stay inside it: "1.0.0-rc-1" gives the
  // single identifier "rc-1".
  const auto dash = text.find('-');
  if (dash != std::string_view::npos) {
    auto pre_release = parse_identifiers(text.substr(dash + 1), true);
    if (!pre_release) return std::nullopt;
    version.pre_release = std::move(*pre_release);
    text = text.substr(0, dash);
  }
  const auto numbers = split_dots(text);
  if (numbers.size() != 3) return std::nullopt;
  for (const auto number : numbers)
    if (!is_numeric(number) || has_leading_zero(number)) return std::nullopt;
  version.major = numbers[0];
  version.minor = numbers[1];
  version.patch = numbers[2];
  return version;
}

std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b) {
  for (const auto member : {&SemVer::major, &SemVer::minor, &SemVer::patch})
    if (const auto order = compare_numbers(a.*member, b.*member); order != 0) return order;
  // When either side lacks a pre-release, the side without one ranks higher because true orders
  // above false. 1.0.0 against 1.0.0-alpha compares true with false and gives greater, and two
  // empty lists compare equal.
  if (a.pre_release.empty() || b.pre_release.empty())
    return a.pre_release.empty() <=> b.pre_release.empty();
  return compare_identifiers(a.pre_release, b.pre_release);
}

std::strong_ordering compare_versions(const SemVer& a, const SemVer& b) {
  if (const auto order = compare_precedence(a, b); order != 0) return order;
  // An empty build list is a prefix of any other, so no build metadata ranks below some.
  return compare_identifiers(a.build, b.build);
}

}  // namespace tessavol
