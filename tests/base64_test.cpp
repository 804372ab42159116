/*
 * Table-tests the Base64 codecs. The standard decoder must accept only padded, canonical text in
 * the standard alphabet. The URL-safe decoder must accept only unpadded text whose trailing bits
 * are zero, and the URL-safe encoder must round-trip through it. Each row pairs input text with
 * the expected bytes, or with none for a rejection.
 */
#include "base64.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessavol {
namespace {

struct Case {
  std::string text;
  std::optional<std::string> bytes;
};

using Decoder = std::optional<std::vector<std::uint8_t>> (*)(std::string_view);

// Turns decoded bytes into a string so rows can be written as text; a rejection stays empty and so
// compares equal to a row expecting none.
std::optional<std::string> decoded_text(const std::string& text, Decoder decode = decode_base64) {
  const auto bytes = decode(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

TEST(Base64Test, DecodesOnlyCanonicalPaddedStandardText) {
  // In "YR==", R has value 17 and low bits 0001. 24<<2 | 17>>4 still gives 97, the byte 'a', but
  // those low bits must be zero, so the decoder must reject this non-canonical spelling of "YQ==".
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

TEST(Base64UrlTest, DecodesOnlyUnpaddedUrlSafeTextWithCleanTrailingBits) {
  const std::vector<Case> cases = {
      {"", ""},
      {"YQ", "a"},
      {"YWI", "ab"},
      {"YWJj", "abc"},
      {"-_8", "\xfb\xff"},
      {"YQ==", std::nullopt},  // padding
      {"YR", std::nullopt},    // unused bits set
      {"Y", std::nullopt},     // impossible length
      {"YW+j", std::nullopt},  // standard alphabet
      {"YW/j", std::nullopt},
      {"YW j", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decoded_text(c.text, decode_base64url_no_pad), c.bytes) << '"' << c.text << '"';
  }
}

TEST(Base64UrlTest, EncodesWithoutPaddingAndDecodesBack) {
  // The encoder writes no padding: one byte gives two characters and two bytes give three, as "a"
  // becomes "YQ".
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},         {"a", "YQ"},         {"ab", "YWI"},
      {"abc", "YWJj"},  {"abcd", "YWJjZA"},  {"\xfb\xff\xfe", "-__-"},
  };
  for (const auto& [text, encoded] : cases) {
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    EXPECT_EQ(encode_base64url_no_pad(bytes), encoded) << encoded;
    EXPECT_EQ(decode_base64url_no_pad(encoded), bytes) << encoded;
  }
}

}  // namespace
}  // namespace tessavol
