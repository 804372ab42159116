#pragma once
// Account helpers shared with start-up.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessavol::services {

// Strict base64url without padding (A-Z a-z 0-9 - _): none for any other character, a
// padding "=", an impossible length or unused bits that are not zero.
std::optional<std::vector<std::uint8_t>> decode_base64url_no_pad(std::string_view text);

// The sanitised "sub" of a session token's payload (its second dot-separated part, base64url
// JSON); none when any step fails or the id is empty. Writes no log record.
std::optional<std::string> account_id_from_token(std::string_view token);

}  // namespace tessavol::services
