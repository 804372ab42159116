/*
 * Draws 16 bytes from OpenSSL's RAND_bytes and returns their Z85 text; if the generator fails, the
 * error is OpenSSL's earliest queued error text.
 */
#include "invoke_key.hpp"

#include <openssl/err.h>
#include <openssl/rand.h>

#include <array>

#include "z85.hpp"

namespace tessavol {

std::expected<std::string, std::string> make_invoke_key() {
  std::array<std::uint8_t, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    char reason[256];
    ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
    return std::unexpected(std::string(reason));
  }
  return *z85_encode(bytes);
}

}  // namespace tessavol
