#include "base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessavol {
namespace {

struct Case {
  std::string text;
  std::optional<std::string> bytes;
};

std::optional<std::string> decoded_text(const std::string& text) {
  const auto bytes = decode_base64(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

TEST(Base64Test, DecodesOnlyCanonicalPaddedStandardText) {
  const std::vector<Case> cases = {
      {"", ""},
      {"YQ==", "a"},
      {"YWI=", "ab"},
      {"YWJj", "abc"},
      {"YWJjZA==", "abcd"},
      {"+/8=", "\xfb\xff"},
      {"YQ", std::nullopt},  // padding missing
      {"YWI", std::nullopt},
      {"YQ=", std::nullopt},    // padding short
      {"YQ===", std::nullopt},  // padding too long
      {"Y===", std::nullopt},
      {"====", std::nullopt},
      {"YR==", std::nullopt},  // unused bits set: not canonical
      {"YWJ=", std::nullopt},
      {"Y=Jj", std::nullopt},  // padding inside
      {"YQ==YQ==", std::nullopt},
      {"YW Jj", std::nullopt},  // white space inside
      {"YWJj\n", std::nullopt},
      {"-_8=", std::nullopt},  // the URL-safe alphabet
      {"YW*j", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(decoded_text(c.text), c.bytes) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tessavol
