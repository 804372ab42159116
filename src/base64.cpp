/*
 * Decodes both base64 alphabets through 256-entry tables built at compile time, with one bit
 * accumulator shared in decode_unpadded. decode_base64 checks the length and strips the padding
 * first, while decode_base64url_no_pad only refuses an impossible length. Encoding exists for the
 * URL alphabet without padding only.
 */
#include "base64.hpp"

#include <array>

namespace tessavol {
namespace {

constexpr std::string_view kStandardAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrlAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::int8_t kInvalid = -1;
using DecodeTable = std::array<std::int8_t, 256>;

// Each alphabet character maps to its six-bit value; every other byte, "=" included, maps to
// kInvalid.
constexpr DecodeTable make_table(std::string_view alphabet) {
  DecodeTable table{};
  table.fill(kInvalid);
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

constexpr DecodeTable kStandardTable = make_table(kStandardAlphabet);
constexpr DecodeTable kUrlTable = make_table(kUrlAlphabet);

// Decodes text without padding; the caller has checked its length.
std::optional<std::vector<std::uint8_t>> decode_unpadded(std::string_view text,
                                                         const DecodeTable& table) {
  std::vector<std::uint8_t> bytes;
  // An upper bound: every four characters give at most three bytes.
  bytes.reserve(text.size() * 3 / 4);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (const char c : text) {
    const std::int8_t value = table[static_cast<unsigned char>(c)];
    if (value == kInvalid) return std::nullopt;  // "=" inside, white space, the other alphabet
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    bit_count += 6;
    // Each character adds six bits, so at most one byte becomes ready per character; masking off
    // the emitted bits keeps the accumulator small.
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> bit_count));
      bits &= (1u << bit_count) - 1;
    }
  }
  // The bits left over belong to no byte; a canonical encoder writes them as zero.
  if (bits != 0) return std::nullopt;
  return bytes;
}

std::size_t padding_of(std::string_view text) {
  if (text.ends_with("==")) return 2;
  if (text.ends_with('=')) return 1;
  return 0;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
  // Padded text must be a multiple of four long, and padding_of strips one or two "=": "TWE="
  // decodes "TWE" to "Ma", with two zero bits left over.
  if (text.size() % 4 != 0) return std::nullopt;
  return decode_unpadded(text.substr(0, text.size() - padding_of(text)), kStandardTable);
}

std::optional<std::vector<std::uint8_t>> decode_base64url_no_pad(std::string_view text) {
  // Remainders of 0, 2 and 3 mean 0, 1 and 2 trailing bytes; a single byte encodes to two
  // characters.
  if (text.size() % 4 == 1) return std::nullopt;  // no byte count encodes to that length
  return decode_unpadded(text, kUrlTable);
}

std::string encode_base64url_no_pad(std::span<const std::uint8_t> bytes) {
  std::string out;
  // The ceiling of 4n/3: 5 bytes give (20+2)/3 = 7 characters.
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (const std::uint8_t byte : bytes) {
    bits = (bits << 8) | byte;
    bit_count += 8;
    while (bit_count >= 6) {
      bit_count -= 6;
      out.push_back(kUrlAlphabet[(bits >> bit_count) & 63]);
    }
    // Keeps only the bits not yet written.
    bits &= (1u << bit_count) - 1;
  }
  // The 2 or 4 leftover bits go to the top of a last character whose low bits are zero, the
  // canonical form the decoder demands: byte 0xFF gives "_w".
  if (bit_count > 0) out.push_back(kUrlAlphabet[(bits << (6 - bit_count)) & 63]);
  return out;
}

}  // namespace tessavol
