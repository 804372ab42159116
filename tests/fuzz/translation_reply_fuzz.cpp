// Any answer of either translation service is either a cleaned, non-empty translation (with a
// quality within 0..1 when there is one) or an error with a text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/translation_providers.hpp"

namespace {

using namespace tessavol;

template <class T>
void require_answer_or_error(const Result<T>& answer) {
  if (!answer && answer.error().text.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);

  const auto google = services::parse_google_translation(body);
  require_answer_or_error(google);
  if (google && google->empty()) __builtin_trap();

  const auto mymemory = services::read_mymemory_answer(body);
  require_answer_or_error(mymemory);
  if (mymemory) {
    if (mymemory->text.empty()) __builtin_trap();
    if (mymemory->quality && !(*mymemory->quality >= 0.0 && *mymemory->quality <= 1.0))
      __builtin_trap();
  }
  return 0;
}
