#include "invoke_key.hpp"

#include "uuid.hpp"
#include "z85.hpp"

namespace tessavol {

std::expected<std::string, std::string> make_invoke_key() {
  auto bytes = random_16_bytes();
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return *z85_encode(*bytes);
}

}  // namespace tessavol
