/*
 * Encodes bytes as base64url without padding and builds token-shaped strings from a fixed header,
 * the given payload and a fixed last segment.
 */
#include "support/tokens.hpp"

#include <cstdint>

namespace tessavol::testing {

std::string base64url_no_pad(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : bytes) {
    // Bits pile up and leave six at a time from the top. For "M" (0x4D), 010011 gives 'T' and two
    // bits, 01, remain.
    bits = (bits << 8) | static_cast<std::uint8_t>(c);
    count += 8;
    while (count >= 6) {
      count -= 6;
      out += kAlphabet[(bits >> count) & 63];
    }
  }
  // Leftover bits are padded on the right with zeros, so the 01 above becomes 010000, giving 'Q'
  // and the result "TQ".
  if (count > 0) out += kAlphabet[(bits << (6 - count)) & 63];
  return out;
}

std::string token_with_payload(std::string_view payload_json) {
  return base64url_no_pad(R"({"alg":"HS256","typ":"JWT"})") + "." + base64url_no_pad(payload_json) + ".c2ln";
}

}  // namespace tessavol::testing
