// Any document is either read as a backup or refused with a text; a backup that is read writes
// out to a text that reads back to the same backup, so an export of an import loses nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "json_read.hpp"
#include "records/backup.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessavol;
  const auto value =
      json::parse_strict(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  const auto file = records::read_backup(*value);
  if (!file) {
    if (file.error().empty()) __builtin_trap();
    return 0;
  }
  if (const auto valid = records::validate_backup(*file); !valid && valid.error().text.empty())
    __builtin_trap();

  const auto written = records::write_backup(*file);
  if (!written) __builtin_trap();
  const auto again = json::parse_strict(*written);
  if (!again) __builtin_trap();
  const auto reread = records::read_backup(*again);
  if (!reread) __builtin_trap();
  const auto rewritten = records::write_backup(*reread);
  if (!rewritten || *rewritten != *written) __builtin_trap();
  return 0;
}
