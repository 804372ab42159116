#include "services/auth.hpp"

#include "db/accounts.hpp"
#include "json_read.hpp"
#include "text.hpp"

namespace tessavol::services {

namespace {

int base64url_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64url_no_pad(std::string_view text) {
  if (text.size() % 4 == 1) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (const char c : text) {
    const int value = base64url_value(c);
    if (value < 0) return std::nullopt;
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> bit_count));
      bits &= (1u << bit_count) - 1;
    }
  }
  if (bits != 0) return std::nullopt;  // the last character carried bits beyond the data
  return bytes;
}

std::optional<std::string> account_id_from_token(std::string_view token) {
  const auto first_dot = token.find('.');
  if (first_dot == std::string_view::npos) return std::nullopt;
  std::string_view payload = token.substr(first_dot + 1);
  payload = payload.substr(0, payload.find('.'));
  const auto bytes = decode_base64url_no_pad(payload);
  if (!bytes) return std::nullopt;
  const auto claims = json::parse_strict(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  if (!claims) return std::nullopt;
  const auto fields = json::Fields::of(*claims);
  if (!fields) return std::nullopt;
  const auto sub = fields->find("sub");
  if (!sub || *sub == nullptr || !(*sub)->is_string()) return std::nullopt;
  std::string id = db::sanitize_account_id(trim_white_space((*sub)->get<std::string>()));
  if (id.empty()) return std::nullopt;
  return id;
}

}  // namespace tessavol::services
