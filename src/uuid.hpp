#pragma once
// Random identifiers drawn from the operating system's random source.

#include <array>
#include <cstdint>
#include <expected>
#include <string>

#include "error.hpp"

namespace tessavol {

// 16 random bytes; the error is the random source's failure text.
std::expected<std::array<std::uint8_t, 16>, std::string> random_16_bytes();

// A version 4 UUID in its 36-character hyphenated lower-case form.
Result<std::string> random_uuid_v4();

}  // namespace tessavol
