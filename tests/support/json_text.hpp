#pragma once
// JSON written out as text in tests.

#include <gtest/gtest.h>

#include <string_view>

#include "json_read.hpp"

namespace tessavol::testing {

// The parsed text; a text that does not parse fails the test and reads as null.
inline json::Json parse(std::string_view text) {
  auto parsed = json::parse_strict(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? *parsed : json::Json();
}

// The text parsed and handed to reader; a text that does not parse is refused with the
// parser's message.
template <class T>
json::Read<T> read_from(std::string_view text, json::Read<T> (*reader)(const json::Json&)) {
  auto parsed = json::parse_strict(text);
  if (!parsed) return std::unexpected(parsed.error());
  return reader(*parsed);
}

}  // namespace tessavol::testing
