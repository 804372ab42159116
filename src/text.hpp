#pragma once
// Small pure text helpers used by every subject. All text is UTF-8; a character is a Unicode
// scalar value. Lower-casing is the full Unicode mapping in the root locale, never the
// process locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessavol {

// The key under which words are stored and compared: trimmed, stripped of leading and
// trailing non-alphanumeric characters, lower-cased; empty when there is no word.
std::string normalize_word(std::string_view text);
// Runs of white space become one space; ends trimmed.
std::string collapse_whitespace(std::string_view text);
// Milliseconds since the Unix epoch; 0 for a clock set before 1970.
std::int64_t now_ms();
// The Unix ms of the local midnight that begins the day holding ms, or the calendar day
// days_after days later, in the process's time zone (the page's dates use the same one). A
// daylight-saving change in between moves no day. ms plus that many 24-hour days when the day
// cannot be worked out.
std::int64_t local_day_start(std::int64_t ms, int days_after = 0);
// Where needle first occurs in text under full lower-casing of both: the byte range of text
// itself, whole characters, even where lower-casing changes byte lengths before or inside it.
// None for an empty needle or no occurrence.
struct TextSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const TextSpan&) const = default;
};
std::optional<TextSpan> find_ignoring_case(std::string_view text, std::string_view needle);
// The sentence of text in which word first occurs (case-insensitive), trimmed.
std::optional<std::string> sentence_containing(std::string_view text, std::string_view word);
// The plain-text shadow of note HTML.
std::string html_to_text(std::string_view html);
// Pieces between white space that hold at least one alphanumeric character.
std::uint64_t word_count(std::string_view text);
// "%text%" with "%", "_" and "\" escaped, for LIKE ... ESCAPE '\'.
std::string like_pattern(std::string_view text);
// The marks that stand for an apostrophe, and for the Uzbek ʻ in oʻ and gʻ: ' ʻ ʼ ‘ ’ ` ´.
// Keyboards give learners different ones, so typed text is compared with stored text with
// every one of them read as "'".
bool is_apostrophe_mark(char32_t c);
std::string fold_apostrophes(std::string_view text);
// Every occurrence of pattern (not empty) replaced, scanning left to right.
void replace_all(std::string& text, std::string_view pattern, std::string_view replacement);
// Every byte outside the ASCII letters and digits and extra_safe becomes "%XX"; a space
// becomes space_as when that is given.
std::string percent_encode(std::string_view text, std::string_view extra_safe,
                           std::string_view space_as = {});

// Exact decimal numbers, read without a locale and only when the whole text is the number:
// base 10 with an optional "+" or "-" and digits only, within 64 bits; and a real number as
// from_chars reads it, after an optional single "+".
std::optional<std::int64_t> parse_i64(std::string_view text);
std::optional<double> parse_f64(std::string_view text);

// Shared character tests and conversions.
bool is_white_space(char32_t c);
bool is_alphanumeric(char32_t c);
std::string lowercase(std::string_view text);          // full mapping, root locale
std::string ascii_lowercase(std::string_view text);    // A-Z only; every other byte kept
std::string trim_white_space(std::string_view text);   // Unicode White_Space at both ends
std::string_view trim_view(std::string_view text);        // White_Space at both ends
std::string_view trim_start_view(std::string_view text);  // White_Space at the start only
std::string_view trim_end_view(std::string_view text);    // White_Space at the end only
std::uint64_t char_count(std::string_view text);       // Unicode scalar values
std::uint64_t alphanumeric_count(std::string_view text);  // characters is_alphanumeric holds for
bool has_letter(std::string_view text);  // some character is Alphabetic, ASCII letters included
// The first limit characters of text, all of it when shorter (an invalid sequence counts as one).
std::string_view first_chars(std::string_view text, std::size_t limit);
// Each character for which keep answers false becomes replacement; the others stay as they are.
std::string replace_chars_unless(std::string_view text, bool (*keep)(char32_t),
                                 std::string_view replacement);
bool is_valid_utf8(std::string_view bytes);
// Decodes bytes as UTF-8, each maximal invalid subpart becoming U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace tessavol
