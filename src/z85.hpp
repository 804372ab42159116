#pragma once
// Z85 (the ZeroMQ base-85 text form): four bytes become five printable characters.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tessavol {

// The Z85 text of bytes; none when the length is not a multiple of four.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace tessavol
