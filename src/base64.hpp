#pragma once
// Strict standard base64 (RFC 4648 alphabet with "+" and "/"): the text must be padded to a
// multiple of four with "=", hold no white space or other character, and end in the one
// canonical form (the bits the padding leaves unused are zero).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tessavol {

// The decoded bytes; none for any text that is not canonical padded base64.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace tessavol
