#include "services/auth.hpp"

#include <gtest/gtest.h>

#include "support/tokens.hpp"

namespace tessavol::services {
namespace {

using testing::base64url_no_pad;
using testing::token_with_payload;

struct DecodeCase {
  std::string text;
  std::optional<std::string> bytes;
};

TEST(Base64UrlTest, DecodesOnlyUnpaddedUrlSafeTextWithCleanTrailingBits) {
  const std::vector<DecodeCase> cases = {
      {"", ""},
      {"YQ", "a"},
      {"YWI", "ab"},
      {"YWJj", "abc"},
      {"-_8", "\xfb\xff"},
      {"YQ==", std::nullopt},   // padding
      {"YR", std::nullopt},     // unused bits set
      {"Y", std::nullopt},      // impossible length
      {"YW+j", std::nullopt},   // standard alphabet
      {"YW/j", std::nullopt},
      {"YW j", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_base64url_no_pad(c.text);
    const auto as_text =
        decoded ? std::optional<std::string>(std::string(decoded->begin(), decoded->end())) : std::nullopt;
    EXPECT_EQ(as_text, c.bytes) << c.text;
  }
}

struct TokenCase {
  std::string name;
  std::string token;
  std::optional<std::string> id;
};

TEST(AccountIdFromTokenTest, TakesTheSanitisedSubjectOfTheSecondPart) {
  const std::vector<TokenCase> cases = {
      {"plain subject", token_with_payload(R"({"sub":"user-42","exp":1})"), "user-42"},
      {"subject with blanks and path characters", token_with_payload(R"({"sub":"  ../a b/c.d_e  "})"), "abcd_e"},
      {"two parts only", "x." + base64url_no_pad(R"({"sub":"u1"})"), "u1"},
      {"no dot", base64url_no_pad(R"({"sub":"u1"})"), std::nullopt},
      {"padded part", "x." + base64url_no_pad(R"({"sub":"u1"})") + "=.y", std::nullopt},
      {"not base64url", "x.!!!.y", std::nullopt},
      {"not JSON", "x." + base64url_no_pad("sub=u1") + ".y", std::nullopt},
      {"not an object", "x." + base64url_no_pad(R"(["u1"])") + ".y", std::nullopt},
      {"no subject", token_with_payload(R"({"user":"u1"})"), std::nullopt},
      {"subject not a string", token_with_payload(R"({"sub":42})"), std::nullopt},
      {"subject of punctuation only", token_with_payload(R"({"sub":"./.."})"), std::nullopt},
      {"empty second part", "x..y", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(account_id_from_token(c.token), c.id) << c.name;
}

}  // namespace
}  // namespace tessavol::services
