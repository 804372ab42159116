#pragma once
// Strict base64 in its two alphabets (RFC 4648):
// - standard ("+" and "/"): padded to a multiple of four with "=";
// - base64url ("-" and "_") without padding, as session tokens and PKCE use it.
// A decoder refuses white space, any character outside its alphabet, an impossible length and
// a text that is not the one canonical form (the bits the last character leaves unused are zero).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tessavol {

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

std::optional<std::vector<std::uint8_t>> decode_base64url_no_pad(std::string_view text);
std::string encode_base64url_no_pad(std::span<const std::uint8_t> bytes);

}  // namespace tessavol
