#include "db/search.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <vector>

#include "text.hpp"

namespace tessavol::db {
namespace {

constexpr std::size_t kSnippetContext = 70;
constexpr std::size_t kSnippetHead = 140;
constexpr std::string_view kEllipsis = "\u2026";

std::vector<char32_t> decode(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  std::int32_t i = 0;
  const auto size = static_cast<std::int32_t>(text.size());
  while (i < size) {
    UChar32 c;
    U8_NEXT(text.data(), i, size, c);
    out.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
  }
  return out;
}

void append(std::string& out, const std::vector<char32_t>& chars, std::size_t begin,
            std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    char bytes[U8_MAX_LENGTH];
    std::int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(chars[i]));
    out.append(bytes, static_cast<std::size_t>(length));
  }
}

// Each character's own full lower-case mapping, without context: only U+0130 maps to more
// than one character (i and a combining dot above); every other full mapping is the simple one.
void push_lowercase(std::vector<char32_t>& out, char32_t c) {
  if (c == U'\u0130') {
    out.push_back(U'i');
    out.push_back(U'\u0307');
    return;
  }
  out.push_back(static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
}

std::vector<char32_t> lowercase_chars(const std::vector<char32_t>& chars) {
  std::vector<char32_t> out;
  out.reserve(chars.size());
  for (char32_t c : chars) push_lowercase(out, c);
  return out;
}

// First position of needle in haystack (Knuth-Morris-Pratt: linear in both lengths), or npos.
std::size_t find_first(const std::vector<char32_t>& haystack, const std::vector<char32_t>& needle) {
  if (needle.empty()) return 0;
  if (needle.size() > haystack.size()) return std::string::npos;
  std::vector<std::size_t> border(needle.size(), 0);
  for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
    if (needle[i] == needle[k]) ++k;
    border[i] = k;
  }
  for (std::size_t i = 0, k = 0; i < haystack.size(); ++i) {
    while (k > 0 && haystack[i] != needle[k]) k = border[k - 1];
    if (haystack[i] == needle[k]) ++k;
    if (k == needle.size()) return i + 1 - k;
  }
  return std::string::npos;
}

// The character of the original text whose lower-case form covers position lowered_pos.
std::size_t source_position(const std::vector<char32_t>& chars, std::size_t lowered_pos) {
  std::size_t covered = 0;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    covered += chars[i] == U'\u0130' ? 2 : 1;
    if (covered > lowered_pos) return i;
  }
  return chars.size();
}

}  // namespace

std::string make_snippet(std::string_view text, std::string_view query) {
  const auto chars = decode(text);
  const std::size_t n = chars.size();
  const std::size_t query_length = char_count(query);
  const auto found = find_first(lowercase_chars(chars), lowercase_chars(decode(query)));

  std::string out;
  if (found == std::string::npos) {
    append(out, chars, 0, std::min(n, kSnippetHead));
    if (n > kSnippetHead) out.append(kEllipsis);
    return trim_white_space(out);
  }

  const std::size_t p = source_position(chars, found);
  const std::size_t start = p < kSnippetContext ? 0 : p - kSnippetContext;
  const std::size_t match_end = std::min(p + query_length, n);
  const std::size_t window_end = std::min(p + query_length + kSnippetContext, n);
  if (p > kSnippetContext) out.append(kEllipsis);
  append(out, chars, start, p);
  out.append("\u2039\u2039");
  append(out, chars, p, match_end);
  out.append("\u203A\u203A");
  append(out, chars, match_end, window_end);
  if (p + query_length + kSnippetContext < n) out.append(kEllipsis);
  return trim_white_space(out);
}

}  // namespace tessavol::db
