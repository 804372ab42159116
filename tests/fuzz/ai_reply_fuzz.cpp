// Any text is either a teacher's reply or refused with a text, and every mistake the reader
// keeps is cleaned within its bounds; the same text as a recording either decodes to exactly
// the bytes its length and padding promise or is refused.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base64.hpp"
#include "services/ai_reply.hpp"
#include "text.hpp"

namespace {

using namespace tessavol;

void check_reply(std::string_view text) {
  const auto reply = services::read_raw_reply(text);
  if (!reply) {
    if (reply.error().empty()) __builtin_trap();
    return;
  }
  for (const auto& raw : reply->errors) {
    const auto cleaned = services::sanitize_speaking_error(raw);
    if (!cleaned) continue;
    if (cleaned->error_text.empty() || cleaned->correction.empty()) __builtin_trap();
    if (char_count(cleaned->error_text) > 300 || char_count(cleaned->correction) > 300)
      __builtin_trap();
    if (cleaned->explanation_uz && char_count(*cleaned->explanation_uz) > 800) __builtin_trap();
    if (cleaned->error_type != "grammar" && cleaned->error_type != "vocabulary" &&
        cleaned->error_type != "pronunciation")
      __builtin_trap();
  }
}

void check_base64(std::string_view text) {
  const auto bytes = decode_base64(text);
  if (!bytes) return;
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  if (text.size() % 4 != 0 || bytes->size() != text.size() / 4 * 3 - padding) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_reply(text);
  check_base64(text);
  return 0;
}
