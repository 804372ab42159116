// Whatever the browser sends to the loopback listener, the redirect reader answers valid UTF-8
// values (or none), and so does the query decoder.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/google_sign_in.hpp"
#include "text.hpp"

namespace {

void require_valid(const std::optional<std::string>& value) {
  if (value && !tessavol::is_valid_utf8(*value)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessavol::services;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto params = parse_redirect_request(text);
  require_valid(params.code);
  require_valid(params.state);
  require_valid(params.error);
  require_valid(percent_decode_query(text));
  return 0;
}
