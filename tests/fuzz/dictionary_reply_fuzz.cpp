// Any reply of either online dictionary is read into an entry within the readers' bounds, or
// refused as no result or a bad response.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/dictionary_providers.hpp"

namespace {

using namespace tessavol;

void check(const Result<records::DictionaryEntry>& entry) {
  if (!entry) {
    const auto kind = entry.error().kind;
    if (kind != ErrorKind::NoResult && kind != ErrorKind::BadResponse) __builtin_trap();
    return;
  }
  if (entry->word.empty() || entry->meanings.empty() ||
      entry->meanings.size() > services::kMaxProviderMeanings)
    __builtin_trap();
  for (const auto& meaning : entry->meanings)
    if (meaning.definitions.empty() ||
        meaning.definitions.size() > services::kMaxProviderDefinitions)
      __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Result<HttpReply> reply =
      HttpReply{.status = 200, .body = std::string(reinterpret_cast<const char*>(data), size)};
  check(services::read_free_dictionary_reply(reply, "word", "127.0.0.1"));
  check(services::read_wiktionary_reply(reply, "word", "http://127.0.0.1:9"));
  return 0;
}
