/*
 * Implements the UTF-8 text helpers declared in text.hpp, using ICU for decoding, character
 * properties and root-locale lower-casing. Most helpers walk text through the Chars cursor or step
 * backward with previous_char. Both yield each character with its source byte range, so results
 * copy original bytes rather than re-encoding them. find_ignoring_case keeps ICU's edit record of
 * the lowering so that byte offsets found in the lowered copy map back to whole characters of the
 * input. The functions share no state.
 */
#include "text.hpp"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/edits.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <vector>

namespace tessavol {
namespace {

// One decoded character and the byte range [begin, end) it occupies in the source. Callers can
// then copy the original bytes, even for an ill-formed sequence.
struct Decoded {
  char32_t c;
  std::size_t begin;
  std::size_t end;
};

// Steps through text one character at a time; an invalid sequence reads as U+FFFD.
class Chars {
 public:
  explicit Chars(std::string_view text) : text_(text) {}
  // ICU's U8_NEXT indexes with int32_t, so pos_ is converted to that type and back. It advances
  // past one well-formed sequence or one maximal ill-formed subpart.
  bool next(Decoded& out) {
    if (pos_ >= text_.size()) return false;
    const auto begin = pos_;
    std::int32_t i = static_cast<std::int32_t>(pos_);
    UChar32 c;
    U8_NEXT(text_.data(), i, static_cast<std::int32_t>(text_.size()), c);
    pos_ = static_cast<std::size_t>(i);
    // A negative c marks an ill-formed sequence. It reads as U+FFFD, but begin and end still span
    // the bad bytes.
    out = {c < 0 ? U'\uFFFD' : static_cast<char32_t>(c), begin, pos_};
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The last character of text before byte position end.
bool previous_char(std::string_view text, std::size_t end, Decoded& out) {
  if (end == 0) return false;
  std::int32_t i = static_cast<std::int32_t>(end);
  UChar32 c;
  // U8_PREV moves i back to the first byte of the character ending at end, never going below 0.
  U8_PREV(text.data(), 0, i, c);
  out = {c < 0 ? U'\uFFFD' : static_cast<char32_t>(c), static_cast<std::size_t>(i), end};
  return true;
}

// Tested on single bytes. This is sound in UTF-8 because these ASCII bytes never occur inside a
// multi-byte sequence.
bool is_sentence_mark(char c) { return c == '.' || c == '!' || c == '?' || c == '\n'; }

// The empty locale string selects the root locale. When edits is given, it records which source
// spans changed length, for source_offset. On failure the text comes back unchanged.
std::string lowercase_with_edits(std::string_view text, icu::Edits* edits) {
  std::string out;
  icu::StringByteSink<std::string> sink(&out, static_cast<int32_t>(text.size()));
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8ToLower("", 0, icu::StringPiece(text.data(), static_cast<int32_t>(text.size())),
                            sink, edits, status);
  if (U_FAILURE(status)) {
    if (edits != nullptr) edits->reset();  // no edits: offsets map one to one
    return std::string(text);
  }
  return out;
}

// The offset of text that destination offset `offset` of its lower-cased copy comes from. An
// offset inside a changed character moves to that change's start, or to its end when
// toward_end is set, so a range mapped this way covers whole characters.
std::size_t source_offset(const icu::Edits& edits, std::size_t offset, bool toward_end) {
  // Walks the fine edit spans in order. Example: "İa" lowers to "i̇a", where source bytes 0..2
  // become destination bytes 0..3 (a change) and "a" maps from 2..3 to 3..4. Destination offset 3
  // gives source 2. Offset 1 gives 0, or 2 with toward_end set.
  const auto wanted = static_cast<std::int32_t>(offset);
  UErrorCode status = U_ZERO_ERROR;
  auto it = edits.getFineIterator();
  while (it.next(status)) {
    const std::int32_t destination_end = it.destinationIndex() + it.newLength();
    // With toward_end, an offset equal to a span's end stays with that span, so a range end maps
    // to the end of the preceding character. Without it, the offset moves on to the next span.
    if (toward_end ? wanted > destination_end : wanted >= destination_end) continue;
    if (!it.hasChange())
      return static_cast<std::size_t>(it.sourceIndex() + (wanted - it.destinationIndex()));
    const bool at_start = wanted == it.destinationIndex();
    return static_cast<std::size_t>(it.sourceIndex() +
                                    (toward_end && !at_start ? it.oldLength() : 0));
  }
  // An empty edit record, as after a failed lowering, yields no spans, so the offset comes back as
  // is. That matches the one-to-one copy.
  return offset;
}

}  // namespace

bool is_white_space(char32_t c) {
  // The ASCII range covers space and tab through carriage return. Other characters use ICU's
  // White_Space property, which includes for instance U+00A0 and U+2028.
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

// Beyond ASCII, Alphabetic characters count, and so do decimal digits, letter numbers and other
// numbers such as superscript digits.
bool is_alphanumeric(char32_t c) {
  if (c < 0x80)
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const auto u = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(u, UCHAR_ALPHABETIC)) return true;
  const auto type = u_charType(u);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string lowercase(std::string_view text) { return lowercase_with_edits(text, nullptr); }

// begin ends one byte past the last leading white character. An invalid byte decodes as U+FFFD,
// which is not white space, so trimming stops there.
std::string_view trim_start_view(std::string_view text) {
  Chars chars(text);
  Decoded d{};
  std::size_t begin = 0;
  while (chars.next(d) && is_white_space(d.c)) begin = d.end;
  return text.substr(begin);
}

std::string_view trim_end_view(std::string_view text) {
  std::size_t end = text.size();
  Decoded d{};
  while (previous_char(text, end, d) && is_white_space(d.c)) end = d.begin;
  return text.substr(0, end);
}

std::string_view trim_view(std::string_view text) {
  return trim_end_view(trim_start_view(text));
}

std::string trim_white_space(std::string_view text) {
  return std::string(trim_view(text));
}

// Each ill-formed subpart counts as one character, as it decodes to one U+FFFD.
std::uint64_t char_count(std::string_view text) {
  std::uint64_t count = 0;
  Chars chars(text);
  Decoded d{};
  while (chars.next(d)) ++count;
  return count;
}

bool has_letter(std::string_view text) {
  Chars chars(text);
  Decoded d{};
  while (chars.next(d))
    if (u_hasBinaryProperty(static_cast<UChar32>(d.c), UCHAR_ALPHABETIC)) return true;
  return false;
}

std::uint64_t alphanumeric_count(std::string_view text) {
  std::uint64_t count = 0;
  Chars chars(text);
  Decoded d{};
  while (chars.next(d))
    if (is_alphanumeric(d.c)) ++count;
  return count;
}

void replace_all(std::string& text, std::string_view pattern, std::string_view replacement) {
  if (text.find(pattern) == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const auto hit = text.find(pattern, pos);
    if (hit == std::string::npos) break;
    out.append(text, pos, hit - pos).append(replacement);
    // Scanning resumes after the match, so replacement text is never rescanned: "aaa" with "aa" to
    // "b" gives "ba".
    pos = hit + pattern.size();
  }
  out.append(text, pos, std::string::npos);
  text = std::move(out);
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view first_chars(std::string_view text, std::size_t limit) {
  std::int32_t i = 0;
  const auto size = static_cast<std::int32_t>(text.size());
  // U8_FWD_1 skips one character, or one truncated sequence, so the cut never splits a well-formed
  // sequence.
  for (std::size_t count = 0; count < limit && i < size; ++count) U8_FWD_1(text.data(), i, size);
  return text.substr(0, static_cast<std::size_t>(i));
}

bool is_valid_utf8(std::string_view bytes) {
  std::int32_t i = 0;
  const auto size = static_cast<std::int32_t>(bytes.size());
  while (i < size) {
    UChar32 c;
    U8_NEXT(bytes.data(), i, size, c);
    if (c < 0) return false;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  Chars chars(bytes);
  Decoded d{};
  while (chars.next(d)) {
    // U+FFFD comes back both for invalid bytes and for a genuine encoded U+FFFD. The byte check
    // tells them apart: a genuine one is copied, and an invalid subpart of any length becomes the
    // three-byte encoding.
    if (d.c == U'\uFFFD' && !(d.end - d.begin == 3 && bytes.substr(d.begin, 3) == "\xEF\xBF\xBD")) {
      out.append("\xEF\xBF\xBD");
    } else {
      out.append(bytes.substr(d.begin, d.end - d.begin));
    }
  }
  return out;
}

// Example: "  (Hello!) " trims to "(Hello!)". The scans leave begin at 'H' and end after 'o',
// giving "hello". begin left at word.size() means no alphanumeric character was found.
std::string normalize_word(std::string_view text) {
  const std::string trimmed = trim_white_space(text);
  std::string_view word(trimmed);
  Chars chars(word);
  Decoded d{};
  std::size_t begin = word.size();
  while (chars.next(d)) {
    if (is_alphanumeric(d.c)) {
      begin = d.begin;
      break;
    }
  }
  if (begin == word.size()) return {};
  std::size_t end = word.size();
  while (previous_char(word, end, d) && !is_alphanumeric(d.c)) end = d.begin;
  return lowercase(word.substr(begin, end - begin));
}

// keep is a plain function pointer, so only capture-free lambdas convert to it, as in
// fold_apostrophes.
std::string replace_chars_unless(std::string_view text, bool (*keep)(char32_t),
                                 std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  Chars chars(text);
  Decoded d{};
  while (chars.next(d)) {
    if (keep(d.c))
      out.append(text.substr(d.begin, d.end - d.begin));
    else
      out.append(replacement);
  }
  return out;
}

std::string collapse_whitespace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pending_space = false;
  Chars chars(text);
  Decoded d{};
  // pending_space is set only once out holds text, so leading white space is dropped. Trailing
  // white space sets it, but nothing follows to emit it. Example: "  a \t b " gives "a b".
  while (chars.next(d)) {
    if (is_white_space(d.c)) {
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    out.append(text.substr(d.begin, d.end - d.begin));
  }
  return out;
}

std::int64_t now_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::int64_t>(ms);
}

std::int64_t local_day_start(std::int64_t ms, int days_after) {
  // The fallback adds whole 24-hour days and ignores the time zone.
  const std::int64_t fallback = ms + std::int64_t{days_after} * 86'400'000;
  // This is floor division. For negative ms with a remainder, truncation alone would round toward
  // zero, giving the wrong second; for instance, -1 ms must become second -1.
  const auto seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  std::tm local{};
  // localtime_r is the POSIX reentrant form, so concurrent callers do not share the static tm.
  if (localtime_r(&seconds, &local) == nullptr) return fallback;
  local.tm_mday += days_after;  // mktime carries the day over into the month and year
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  local.tm_isdst = -1;  // midnight may fall on the other side of a daylight-saving change
  const std::time_t start = std::mktime(&local);
  if (start == static_cast<std::time_t>(-1)) return fallback;
  return static_cast<std::int64_t>(start) * 1000;
}

// The needle is lowered first, so one that lowers to nothing yields none. The match is a byte
// search in the lowered copy. Its start maps back to its character's start and its end forward to
// its character's end.
std::optional<TextSpan> find_ignoring_case(std::string_view text, std::string_view needle) {
  const std::string lowered_needle = lowercase(needle);
  if (lowered_needle.empty()) return std::nullopt;
  icu::Edits edits;
  const std::string lowered = lowercase_with_edits(text, &edits);
  const auto found = lowered.find(lowered_needle);
  if (found == std::string::npos) return std::nullopt;
  return TextSpan{source_offset(edits, found, false),
                  source_offset(edits, found + lowered_needle.size(), true)};
}

std::optional<std::string> sentence_containing(std::string_view text, std::string_view word) {
  if (trim_white_space(word).empty()) return std::nullopt;
  const auto found = find_ignoring_case(text, word);
  if (!found) return std::nullopt;
  const std::size_t start = found->begin;

  std::size_t begin = 0;
  for (std::size_t i = start; i > 0; --i) {
    if (is_sentence_mark(text[i - 1])) {
      begin = i;
      break;
    }
  }
  std::size_t end = text.size();
  for (std::size_t i = start; i < text.size(); ++i) {
    if (is_sentence_mark(text[i])) {
      end = i + 1;
      break;
    }
  }
  std::string sentence = trim_white_space(text.substr(begin, end - begin));
  if (sentence.empty()) return std::nullopt;
  return sentence;
}

namespace {

// Tags that break the line in the plain text. The opening form, the closing form and a
// self-closing br each emit a newline.
constexpr std::string_view kBlockNames[] = {"p",  "div", "br", "li", "h1",         "h2",
                                            "h3", "h4",  "h5", "h6", "blockquote", "pre",
                                            "tr", "hr",  "ul", "ol", "section",    "article"};

bool is_block_name(std::string_view name) {
  for (auto block : kBlockNames)
    if (block == name) return true;
  return false;
}

}  // namespace

// A single byte pass first copies text outside tags, turns block tags into newlines, and drops
// script and style bodies. Entities are decoded next. Lines are then trimmed, and empty ones are
// dropped.
std::string html_to_text(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  std::string skipping;  // the tag name that ends skipping, empty when not skipping
  std::size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c != '<') {
      if (skipping.empty()) out.push_back(c);
      ++i;
      continue;
    }
    // A '<' with no later '>' takes the rest of the input as one tag, and the loop ends.
    const auto close = html.find('>', i + 1);
    const auto tag_end = close == std::string_view::npos ? html.size() : close;
    const std::string tag = trim_white_space(html.substr(i + 1, tag_end - i - 1));
    i = close == std::string_view::npos ? html.size() : close + 1;

    std::string_view rest(tag);
    // name is the leading ASCII alphanumeric run after any slashes, lower-cased. "<BR/>" gives
    // "br", while "<!-- x -->" gives an empty name and adds nothing.
    const bool closing = rest.starts_with('/');
    while (rest.starts_with('/')) rest.remove_prefix(1);
    std::string name;
    for (char n : rest) {
      if (!((n >= 'a' && n <= 'z') || (n >= 'A' && n <= 'Z') || (n >= '0' && n <= '9'))) break;
      name.push_back(static_cast<char>(n >= 'A' && n <= 'Z' ? n - 'A' + 'a' : n));
    }
    // While skipping, only a closing tag with the same name ends the skip. Any other tag, block
    // tags included, adds nothing.
    if (!skipping.empty()) {
      if (closing && name == skipping) skipping.clear();
      continue;
    }
    if (!closing && (name == "script" || name == "style")) {
      skipping = name;
    } else if (is_block_name(name)) {
      out.push_back('\n');
    }
  }

  replace_all(out, "&nbsp;", " ");
  replace_all(out, "&quot;", "\"");
  replace_all(out, "&apos;", "'");
  replace_all(out, "&#39;", "'");
  replace_all(out, "&#x27;", "'");
  replace_all(out, "&lt;", "<");
  replace_all(out, "&gt;", ">");
  // &amp; is decoded last, so "&amp;lt;" becomes the literal "&lt;" rather than "<".
  replace_all(out, "&amp;", "&");

  std::string result;
  result.reserve(out.size());
  std::size_t start = 0;
  // Using <= handles the segment after the last newline, or the whole text when there is none.
  // start then passes out.size() and the loop stops. Example: "\n a \n\n b" gives "a\nb".
  while (start <= out.size()) {
    auto nl = out.find('\n', start);
    if (nl == std::string::npos) nl = out.size();
    const std::string line = trim_white_space(std::string_view(out).substr(start, nl - start));
    if (!line.empty()) {
      if (!result.empty()) result.push_back('\n');
      result.append(line);
    }
    start = nl + 1;
  }
  return result;
}

// A piece is counted when white space or the end closes it, and only if it held an alphanumeric
// character: "- a -" counts 1.
std::uint64_t word_count(std::string_view text) {
  std::uint64_t count = 0;
  bool in_piece = false;
  bool piece_has_word = false;
  Chars chars(text);
  Decoded d{};
  while (chars.next(d)) {
    if (is_white_space(d.c)) {
      if (in_piece && piece_has_word) ++count;
      in_piece = piece_has_word = false;
      continue;
    }
    in_piece = true;
    piece_has_word = piece_has_word || is_alphanumeric(d.c);
  }
  if (in_piece && piece_has_word) ++count;
  return count;
}

// Example: "50%_x" becomes "%50\%\_x%". The backslash matches the ESCAPE '\' clause the caller
// must use.
std::string like_pattern(std::string_view text) {
  std::string out = "%";
  out.reserve(text.size() + 4);
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('%');
  return out;
}

bool is_apostrophe_mark(char32_t c) {
  switch (c) {
    case U'\'':
    case U'\u02BB':
    case U'\u02BC':
    case U'\u2018':
    case U'\u2019':
    case U'`':
    case U'\u00B4':
      return true;
    default:
      return false;
  }
}

// Each mark, including multi-byte ones such as U+2019, becomes the single ASCII "'", so byte
// lengths can shrink.
std::string fold_apostrophes(std::string_view text) {
  return replace_chars_unless(text, [](char32_t c) { return !is_apostrophe_mark(c); }, "'");
}

// Bytes are tested one by one, so each byte of a multi-byte character is encoded: "é" gives
// "%C3%A9". A space listed in extra_safe stays raw, and with space_as empty a space becomes "%20".
std::string percent_encode(std::string_view text, std::string_view extra_safe,
                           std::string_view space_as) {
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool safe = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      extra_safe.find(ch) != std::string_view::npos;
    if (safe) {
      out.push_back(ch);
    } else if (c == ' ' && !space_as.empty()) {
      out.append(space_as);
    } else {
      constexpr std::string_view kHex = "0123456789ABCDEF";
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::optional<std::int64_t> parse_i64(std::string_view text) {
  std::string_view digits = text;
  // The shape is checked before from_chars, so a partial number, leading white space or a doubled
  // sign yields none. "+42" parses from "42", "-7" from "-7", and "--7" fails the digit check.
  // Overflow returns an error, which also yields none.
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  // from_chars takes "-" but not "+": parse from the minus sign, or from the first digit.
  const std::string_view number = text.front() == '-' ? text : digits;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_f64(std::string_view text) {
  std::string_view number = text;
  // from_chars does not accept '+', so one is stripped. "+-1" and "++1" are rejected here, while
  // "-1" is left for from_chars. from_chars does not skip white space, so " 1" yields none.
  if (number.starts_with('+')) {
    number.remove_prefix(1);
    if (number.starts_with('+') || number.starts_with('-')) return std::nullopt;
  }
  if (number.empty()) return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

}  // namespace tessavol
