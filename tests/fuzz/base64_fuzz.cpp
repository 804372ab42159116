// Both strict decoders take only canonical text: what decodes is exactly as long as the text
// promises and, for base64url, encodes back to the same text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base64.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessavol;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto bytes = decode_base64(text)) {
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    if (text.size() % 4 != 0 || bytes->size() != text.size() / 4 * 3 - padding) __builtin_trap();
  }
  if (const auto bytes = decode_base64url_no_pad(text)) {
    if (bytes->size() != text.size() * 3 / 4) __builtin_trap();
    if (encode_base64url_no_pad(*bytes) != text) __builtin_trap();
  }
  return 0;
}
