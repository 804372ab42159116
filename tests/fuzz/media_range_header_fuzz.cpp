// Any "range" header and file size give the whole file, a section inside the file, or
// "unsatisfiable", and an empty file is always served whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "media.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Kind = tessavol::RangeRequest::Kind;
  FuzzedDataProvider input(data, size);
  const auto file_size = input.ConsumeIntegral<std::uint64_t>();
  const bool present = input.ConsumeBool();
  const std::string value = input.ConsumeRemainingBytesAsString();

  const auto range = tessavol::parse_range_header(
      present ? std::optional<std::string_view>(value) : std::nullopt, file_size);
  switch (range.kind) {
    case Kind::Range:
      if (file_size == 0 || range.first > range.last || range.last >= file_size) __builtin_trap();
      break;
    case Kind::WholeFile:
    case Kind::Unsatisfiable:
      if (range.first != 0 || range.last != 0) __builtin_trap();
      if (range.kind == Kind::Unsatisfiable && file_size == 0) __builtin_trap();
      break;
  }
  if (!present && range.kind != Kind::WholeFile) __builtin_trap();
  return 0;
}
