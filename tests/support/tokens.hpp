#pragma once
// Session tokens shaped like the account server's: header.payload.signature, base64url.

#include <string>
#include <string_view>

namespace tessavol::testing {

std::string base64url_no_pad(std::string_view bytes);
// A token whose payload is the given JSON text.
std::string token_with_payload(std::string_view payload_json);

}  // namespace tessavol::testing
