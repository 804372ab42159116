/*
 * Checks the Z85 encoder against fixed byte sequences and the per-launch invoke key built from it.
 */
#include "z85.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "invoke_key.hpp"

namespace tessavol {
namespace {

struct Z85Case {
  std::vector<std::uint8_t> bytes;
  std::optional<std::string> text;
};

// Each four bytes become five base-85 characters; an empty input gives empty text and lengths that
// are not a multiple of four give nullopt. Worked case: 0x55 is 85, which is 1·85 + 0, so the last
// two digits are 1 and 0 and the text is "00010".
TEST(Z85Test, EncodesEachFourBytesAsFiveCharactersOrRefusesOtherLengths) {
  const std::vector<Z85Case> cases = {
      {{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B}, "HelloWorld"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, "%nSc0"},
      {{0x00, 0x00, 0x00, 0x00}, "00000"},
      {{0x00, 0x00, 0x00, 0x01}, "00001"},
      {{0x00, 0x00, 0x00, 0x55}, "00010"},
      {{}, ""},
      {{0x01, 0x02, 0x03}, std::nullopt},
      {{0x01, 0x02, 0x03, 0x04, 0x05}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(z85_encode(c.bytes), c.text) << c.bytes.size() << " bytes";
}

// Twenty characters at five per four bytes means sixteen key bytes; every character must come from
// the Z85 alphabet, and two calls must give different keys.
TEST(InvokeKeyTest, IsTwentyZ85CharactersAndFreshAtEveryLaunch) {
  const auto first = make_invoke_key();
  const auto second = make_invoke_key();
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(first->size(), 20u);
  EXPECT_EQ(
      first->find_first_not_of(
          "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#"),
      std::string::npos);
  EXPECT_NE(*first, *second);
}

}  // namespace
}  // namespace tessavol
