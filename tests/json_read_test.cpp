/*
 * Checks strict JSON reading. parse_strict parses text while keeping duplicate keys and enforcing
 * a nesting limit, Fields::of wraps an object for typed lookups, and i64, text, opt_text and
 * read_non_negative each return a value or an error string. dump turns values back into text.
 * Error texts are compared exactly, so any change in wording fails these tests.
 */
#include "json_read.hpp"

#include <gtest/gtest.h>

namespace tessavol::json {
namespace {

struct Outcome {
  std::string input;
  std::string expected;  // the value read, or the refusal text
};

// This runs parse, wrap and lookup of n in turn and returns the value as text or the first error
// met. Parse errors carry a "parse: " prefix to set them apart.
std::string read_i64_field(std::string_view text) {
  auto parsed = parse_strict(text);
  if (!parsed) return "parse: " + parsed.error();
  auto fields = Fields::of(*parsed);
  if (!fields) return fields.error();
  auto value = fields->i64("n");
  return value ? std::to_string(*value) : value.error();
}

// The i64 bounds are exact: the minimum and maximum pass, and one above the maximum is an invalid
// value. 1e3 counts as floating point even though it is whole. A duplicate is reported only for
// the field asked for, so repeated "other" keys still let n read as 1.
TEST(StrictJsonTest, IntegersComeOnlyFromJsonIntegersWithinSigned64Bits) {
  const std::vector<Outcome> cases = {
      {R"({"n": 42})", "42"},
      {R"({"n": -9223372036854775808})", "-9223372036854775808"},
      {R"({"n": 9223372036854775807})", "9223372036854775807"},
      {R"({"n": 9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"n": 1.5})", "invalid type: floating point `1.5`, expected i64"},
      {R"({"n": 1e3})", "invalid type: floating point `1000`, expected i64"},
      {R"({"n": "7"})", "invalid type: string \"7\", expected i64"},
      {R"({"n": null})", "invalid type: null, expected i64"},
      {R"({})", "missing field `n`"},
      {R"({"n": 1, "n": 2})", "duplicate field `n`"},
      {R"({"n": 1, "other": 2, "other": 3})", "1"},
      {R"({"n": 1, "n": 2, "n": 3})", "duplicate field `n`"},
      {R"([1])", "invalid type: sequence, expected a map"},
  };
  for (const auto& c : cases) EXPECT_EQ(read_i64_field(c.input), c.expected) << c.input;
}

// Negatives are refused with "expected u64", but a value above the i64 maximum gets "expected
// i64", so results must also fit int64_t.
TEST(StrictJsonTest, NonNegativeIntegersRefuseNegativesAsInvalidValues) {
  const std::vector<std::pair<Json, Read<std::int64_t>>> cases = {
      {Json(0), 0},
      {Json(9223372036854775807), 9223372036854775807},
      {Json(-1), std::unexpected("invalid value: integer `-1`, expected u64")},
      {Json(9223372036854775808u),
       std::unexpected("invalid value: integer `9223372036854775808`, expected i64")},
      {Json(2.0), std::unexpected("invalid type: floating point `2`, expected u64")},
      {Json("5"), std::unexpected("invalid type: string \"5\", expected u64")},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(read_non_negative(value), expected) << value;
}

// The duplicate of k19999 sits 20001 keys after its first occurrence and is still detected, while
// n and k0 read normally.
TEST(StrictJsonTest, ARepeatedKeyAfterManyOthersIsStillFound) {
  std::string text = "{";
  for (int i = 0; i < 20'000; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
  text += "\"n\": 7, \"k19999\": 0}";
  auto parsed = parse_strict(text);
  ASSERT_TRUE(parsed);
  auto fields = *Fields::of(*parsed);
  EXPECT_EQ(fields.i64("n").value(), 7);
  EXPECT_EQ(fields.i64("k19999").error(), "duplicate field `k19999`");
  EXPECT_EQ(fields.i64("k0").value(), 0);
}

// Dumping a parsed value, duplicates included, must yield text that parses and dumps identically
// again.
TEST(StrictJsonTest, WhatParsesDumpsToATextThatParsesBackToTheSameValue) {
  const std::vector<std::string> cases = {
      R"({"\u0000k":1})",
      R"({"n":1,"n":2})",
      R"({"n":1,"n":2,"n":3,"m":[{"a":null,"a":"x"}]})",
  };
  for (const auto& text : cases) {
    auto parsed = parse_strict(text);
    ASSERT_TRUE(parsed) << text;
    auto again = parse_strict(dump(*parsed));
    ASSERT_TRUE(again) << text;
    EXPECT_EQ(dump(*again), dump(*parsed)) << text;
  }
  // A key that merely begins with NUL is an ordinary key, kept with its value.
  EXPECT_EQ(dump(parse_strict(R"({"\u0000k":1})").value()), R"({"\u0000k":1})");
}

// opt_text gives nullopt for both null and a missing key but an error for a wrong type, while text
// refuses null.
TEST(StrictJsonTest, OptionalFieldsTreatNullAsAbsentButRefuseWrongTypes) {
  auto parsed = parse_strict(R"({"a": null, "b": "x", "c": true})");
  ASSERT_TRUE(parsed);
  auto fields = *Fields::of(*parsed);
  EXPECT_EQ(fields.opt_text("a").value(), std::nullopt);
  EXPECT_EQ(fields.opt_text("missing").value(), std::nullopt);
  EXPECT_EQ(fields.opt_text("b").value(), "x");
  EXPECT_EQ(fields.opt_text("c").error(), "invalid type: boolean `true`, expected a string");
  EXPECT_EQ(fields.text("a").error(), "invalid type: null, expected a string");
}

// The second argument names the expected record in the type error.
TEST(StrictJsonTest, RecordsNameThemselvesInTypeErrors) {
  auto parsed = parse_strict(R"("text")");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(Fields::of(*parsed, "struct Sense").error(),
            "invalid type: string \"text\", expected struct Sense");
}

// Only the "parse error" fragment is checked, so the rest of the parser's wording can change.
TEST(StrictJsonTest, MalformedTextIsRefusedWithTheParserMessage) {
  auto parsed = parse_strict("{\"a\": ");
  ASSERT_FALSE(parsed);
  EXPECT_NE(parsed.error().find("parse error"), std::string::npos) << parsed.error();
}

// Deeper values would overflow the stack when copied, compared or dumped.
TEST(StrictJsonTest, NestingDeeperThan128IsRefused) {
  // 128 levels parse and 129 fail. The enclosing object counts as a level, so an object around 127
  // arrays passes and one around 128 fails. The 100000-level row must be refused like any other
  // over-deep input.
  const auto arrays = [](std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
  };
  const auto objects = [](std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) text += R"({"a":)";
    return text + "null" + std::string(depth, '}');
  };
  const std::vector<Outcome> cases = {
      {arrays(128), "parsed"},
      {objects(128), "parsed"},
      {"{\"a\": " + arrays(127) + "}", "parsed"},
      {arrays(129), "recursion limit exceeded"},
      {objects(129), "recursion limit exceeded"},
      {"{\"a\": " + arrays(128) + "}", "recursion limit exceeded"},
      {arrays(100000), "recursion limit exceeded"},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_strict(c.input);
    // Only the first 40 characters are printed on failure, since the deep inputs are long.
    EXPECT_EQ(parsed ? "parsed" : parsed.error(), c.expected) << c.input.substr(0, 40);
  }
}

// dump writes the invalid byte as a replacement character rather than failing.
TEST(StrictJsonTest, DumpReplacesInvalidUtf8) {
  EXPECT_EQ(dump(Json("a\xff" "b")), "\"a\xEF\xBF\xBD" "b\"");
}

}  // namespace
}  // namespace tessavol::json
