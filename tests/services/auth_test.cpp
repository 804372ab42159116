/*
 * Checks the auth service's rules with table-driven cases. It reads the account id from the second
 * dot-separated part of a token, normalises and shape-checks an email, and applies different
 * password limits for sign-up and sign-in. Tokens are built by helpers that base64url-encode a
 * JSON payload without padding, so each row changes one thing that should alter the result or make
 * parsing fail.
 */
#include "services/auth.hpp"

#include <gtest/gtest.h>

#include "support/tokens.hpp"

namespace tessavol::services {
namespace {

using testing::base64url_no_pad;
using testing::token_with_payload;

// A token and the id expected from it, or none when the token must be refused.
struct TokenCase {
  std::string name;
  std::string token;
  std::optional<std::string> id;
};

// Rows show the subject keeps only letters, digits, "-" and "_", so "  ../a b/c.d_e  " gives
// "abcd_e", and a third part is optional. Padding or non-base64url text in the second part, a
// non-object payload, a missing or non-string sub, or a subject that stripping leaves empty each
// give none.
TEST(AccountIdFromTokenTest, TakesTheSanitisedSubjectOfTheSecondPart) {
  const std::vector<TokenCase> cases = {
      {"plain subject", token_with_payload(R"({"sub":"user-42","exp":1})"), "user-42"},
      {"subject with blanks and path characters",
       token_with_payload(R"({"sub":"  ../a b/c.d_e  "})"), "abcd_e"},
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

// The input is trimmed, tabs included, and lower-cased, non-ASCII letters too. The result must be
// at most 254 bytes and hold exactly one "@" with a non-empty local part. It may contain no space
// or no-break space, and its domain needs a dot that is neither first nor last.
TEST(ValidateEmailTest, TrimsLowerCasesAndChecksTheShape) {
  const std::string invalid = "Enter a valid email address.";
  const std::string local_250(250, 'a');
  struct Case {
    std::string given;
    std::optional<std::string> normalized;  // none: refused
  };
  const std::vector<Case> cases = {
      {"  Ann.Lee@Example.COM \t", "ann.lee@example.com"},
      {"ÄNN@b.co", "änn@b.co"},
      {local_250 + "@b.c", local_250 + "@b.c"},  // 254 bytes
      {local_250 + "a@b.c", std::nullopt},       // 255 bytes
      {"a@b.c", "a@b.c"},                        // a three-byte domain with a dot inside
      {"a b@c.d", std::nullopt},
      {"a\u00a0b@c.de", std::nullopt},  // no-break space inside
      {"a@@b.co", std::nullopt},
      {"a@b@c.co", std::nullopt},
      {"@b.co", std::nullopt},
      {"a@bco", std::nullopt},
      {"a@.bc", std::nullopt},
      {"a@bc.", std::nullopt},
      {"a@b.", std::nullopt},
      {"a@.b", std::nullopt},
      {"a@bc", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto result = validate_email(c.given);
    if (c.normalized) {
      EXPECT_EQ(result, *c.normalized) << c.given;
    } else {
      ASSERT_FALSE(result.has_value()) << c.given;
      EXPECT_EQ(result.error(), validation_error(invalid)) << c.given;
    }
  }
}

// Sign-up counts characters, not bytes: eight two-byte letters pass while seven fail. 128 "x" pass
// and 129 fail. Sign-in refuses only an empty password, so three blanks pass untrimmed.
TEST(PasswordRulesTest, SignUpCountsCharactersSignInRefusesOnlyEmpty) {
  const auto too_short = validation_error("Your password must be at least 8 characters.");
  const auto too_long = validation_error("That password is too long.");
  std::string eight_letters;
  for (int i = 0; i < 8; ++i) eight_letters += "ў";  // two bytes each
  EXPECT_TRUE(check_sign_up_password(eight_letters).has_value());
  EXPECT_EQ(check_sign_up_password("1234567"), std::unexpected(too_short));
  EXPECT_EQ(check_sign_up_password("ўўўўўўў"), std::unexpected(too_short));
  EXPECT_TRUE(check_sign_up_password(std::string(128, 'x')).has_value());
  EXPECT_EQ(check_sign_up_password(std::string(129, 'x')), std::unexpected(too_long));
  EXPECT_TRUE(check_sign_in_password("   ").has_value());
  EXPECT_EQ(check_sign_in_password(""), std::unexpected(validation_error("Enter your password.")));
}

}  // namespace
}  // namespace tessavol::services
