/*
 * Table-driven checks of the text helpers, each case pairing an input with the exact expected
 * result and printing the input on failure. The cases cover Unicode edges: characters whose
 * lowercase form changes length, no-break and ideographic spaces, invalid UTF-8 and a Turkish
 * default locale. They also cover boundary inputs such as empty strings and a limit of zero.
 */
#include "text.hpp"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <clocale>

namespace tessavol {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(NormalizeWordTest, TrimsPunctuationAtTheEndsAndLowerCases) {
  // "e.g." loses only its last dot, so inner punctuation survives. "İstanbul" lowers to i plus a
  // combining dot, one character longer. No-break and ideographic spaces are trimmed like ASCII
  // spaces.
  const Pairs cases = {
      {"  ¡Hello!  ", "hello"}, {"e.g.", "e.g"},   {"don't,", "don't"}, {"ÉCOLE", "école"},
      {"--", ""},               {"", ""},          {"2nd.", "2nd"},     {"\u00A0word\u3000", "word"},
      {"İstanbul", "i̇stanbul"}, {"ΟΔΟΣ", "οδος"}, {"Ⅻ.", "ⅻ"},         {"«x»", "x"},
      {"\tRun-up!\n", "run-up"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(normalize_word(in), out) << in;
}

TEST(NormalizeWordTest, IgnoresTheProcessAndIcuDefaultLocale) {
  // The C locale and the ICU default are saved here and restored at the end, so later tests in the
  // process do not run under Turkish rules.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_ALL, "tr_TR.UTF-8");  // may be missing; ICU's default below is what matters
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale icu_saved = icu::Locale::getDefault();
  icu::Locale::setDefault(icu::Locale("tr", "TR"), status);
  EXPECT_EQ(normalize_word("ISTANBUL"), "istanbul");
  EXPECT_EQ(lowercase("TITLE"), "title");
  icu::Locale::setDefault(icu_saved, status);
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(CollapseWhitespaceTest, JoinsPiecesWithOneSpace) {
  // Runs of whitespace, em spaces included, shrink to one space and both ends are dropped.
  const Pairs cases = {
      {" a\t\tb \n c ", "a b c"},
      {" \t\n ", ""},
      {"", ""},
      {"a\u2003\u2003b", "a b"},
      {"one", "one"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(collapse_whitespace(in), out) << in;
}

TEST(SentenceContainingTest, FindsTheSentenceAroundTheFirstOccurrence) {
  struct Case {
    std::string text, word;
    std::optional<std::string> sentence;
  };
  // Matching ignores case and sentences end at . ! ?, which is why "a.m." yields only "We met at 9
  // a.". The "İİİ" and Kelvin-sign cases change length when lowered, which checks that the
  // sentence is cut from the original text.
  const std::vector<Case> cases = {
      {"It rained. The Cat sat down! Then", "cat", "The Cat sat down!"},
      {"It rained. The Cat sat down! Then", "then", "Then"},
      {"It rained. The Cat sat down! Then", "dog", std::nullopt},
      {"It rained. The Cat sat down! Then", "   ", std::nullopt},
      {"First line\nsecond WORD here", "word", "second WORD here"},
      {"We met at 9 a.m. today.", "a.m.", "We met at 9 a."},
      {"İİİ. The CAT is here.", "cat", "The CAT is here."},
      {"\u212A\u212A\u212A? Where is the dog?", "dog", "Where is the dog?"},
      {"ΣΟΦΟΣ ΟΔΟΣ. Next", "οδος", "ΣΟΦΟΣ ΟΔΟΣ."},
      {"Hello world", " world", "Hello world"},
      {"Why? .", "?", "Why?"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sentence_containing(c.text, c.word), c.sentence) << c.text << " / " << c.word;
}

TEST(FindIgnoringCaseTest, MapsTheOccurrenceBackToTheGivenText) {
  struct Case {
    std::string text, needle;
    std::optional<TextSpan> span;
  };
  // Spans are byte offsets into the given text. In "İstanbul is a big city." city starts at 19
  // because İ takes two bytes, and "Die STRAẞE" spans 4 to 12 because ẞ takes three.
  const std::vector<Case> cases = {
      {"The Cat sat", "cat", TextSpan{4, 7}},
      {"İstanbul is a big city.", "city", TextSpan{19, 23}},  // İ lowers to two characters
      {"K then kelvin", "KELVIN", TextSpan{9, 15}},             // the Kelvin sign to "k"
      {"ẞ STRASSE", "strasse", TextSpan{4, 11}},                 // ẞ to ß
      {"Die STRAẞE", "straße", TextSpan{4, 12}},           // ends inside a change
      {"İstanbul", "İstanbul", TextSpan{0, 9}},
      {"İ", "i", TextSpan{0, 2}},  // a match inside a changed character covers all of it
      {"The Cat sat", "dog", std::nullopt},
      {"The Cat sat", "", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(find_ignoring_case(c.text, c.needle), c.span) << c.text << " / " << c.needle;
}

TEST(AlphanumericCountTest, CountsLettersAndDigitsOnly) {
  // Hyphens, apostrophes and spaces are not counted, and the Roman numeral Ⅳ counts as one.
  EXPECT_EQ(alphanumeric_count("ice-cream"), 8u);
  EXPECT_EQ(alphanumeric_count("don't stop 42"), 10u);
  EXPECT_EQ(alphanumeric_count("École Ⅳ"), 6u);
  EXPECT_EQ(alphanumeric_count(" - "), 0u);
}

TEST(HtmlToTextTest, KeepsVisibleTextOneBlockPerLine) {
  // Blocks become lines, script and style bodies disappear, and an unclosed script drops the rest
  // of the input. Entities are decoded once, so "&amp;lt;" gives "&lt;", while "&copy;" stays as
  // written. A bare "<" swallows the rest of the text, but a bare ">" stays as text.
  const Pairs cases = {
      {"<p>Hello&nbsp;<b>world</b></p><p>Second</p>", "Hello world\nSecond"},
      {"<p>a</p><script>var x = 1;</script><style>p{}</style><p>b</p>", "a\nb"},
      {"<p>a</p><script>never closed", "a"},
      {"<script>if (a < b) {}</script><p>c</p>", ""},
      {"a<br/>b", "a\nb"},
      {"a<BR>b", "a\nb"},
      {"a< br >b", "a\nb"},
      {"a<span>b</span>c", "abc"},
      {"&amp;lt;", "&lt;"},
      {"&copy;", "&copy;"},
      {"x &lt; y", "x < y"},
      {"a < b", "a"},
      {"a > b", "a > b"},
      {"<h4>T</h4>  line one  \n\n  line two  ", "T\nline one\nline two"},
      {"<!-- note --><p>x</p>", "x"},
      {"<li>&quot;q&quot; &#39;s&#x27; &apos;t</li>", "\"q\" 's' 't"},
      {"<p>  a    b  </p>", "a    b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(html_to_text(in), out) << in;
}

TEST(WordCountTest, CountsPiecesWithALetterOrDigit) {
  const std::vector<std::pair<std::string, std::uint64_t>> cases = {
      {"Hello, world — 42 ...", 3}, {"", 0}, {"don't e-mail 42", 3}, {"& — ...", 0},
      {"Салом дунё", 2},            {"a\u00A0b", 2},
  };
  for (const auto& [in, count] : cases) EXPECT_EQ(word_count(in), count) << in;
}

TEST(LikePatternTest, EscapesWildcardsAndBackslash) {
  // The text is wrapped in %, and any %, _ or backslash inside it is preceded by a backslash.
  const Pairs cases = {
      {"50%", "%50\\%%"}, {"a_b", "%a\\_b%"}, {"C:\\temp", "%C:\\\\temp%"}, {"", "%%"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(like_pattern(in), out) << in;
}

TEST(ToValidUtf8Test, ReplacesEachMaximalInvalidSubpart) {
  // A U+FFFD already in the input is valid and passes through unchanged.
  const Pairs cases = {
      {"ok", "ok"},
      {"a\xff" "b", "a\uFFFD" "b"},
      {"\xe2\x82", "\uFFFD"},               // truncated sequence: one maximal subpart
      {"\xf0\x80\x80", "\uFFFD\uFFFD\uFFFD"},  // overlong lead: each byte on its own
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\uFFFD", "\uFFFD"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(to_valid_utf8(in), out);
}

TEST(IsValidUtf8Test, AcceptsOnlyTextThatDecodesWithoutReplacement) {
  // The overlong two-byte form and the encoded surrogate are rejected even though each has a
  // complete byte shape.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},          {"naïve 😀", true},     {"\uFFFD", true},      {"a\xff", false},
      {"\xe2\x82", false}, {"\xc0\xaf", false}, {"\xed\xa0\x80", false},
  };
  for (const auto& [in, valid] : cases) EXPECT_EQ(is_valid_utf8(in), valid) << in;
}

TEST(AsciiLowercaseTest, LowersOnlyAsciiCapitals) {
  // Ü and İ stay as they are, so only A to Z change.
  const Pairs cases = {{"HTTPS://X", "https://x"}, {"Ünİ-MP4", "Ünİ-mp4"}, {"", ""}};
  for (const auto& [in, out] : cases) EXPECT_EQ(ascii_lowercase(in), out) << in;
}

TEST(FirstCharsTest, KeepsWholeCharactersUpToTheLimit) {
  // The limit counts characters, not bytes: "naï" is four bytes long, and an invalid byte counts
  // as one character.
  const std::vector<std::tuple<std::string, std::size_t, std::string>> cases = {
      {"naïve", 3, "naï"}, {"ab", 5, "ab"}, {"😀😀", 1, "😀"}, {"\xff" "ab", 2, "\xff" "a"}, {"x", 0, ""},
  };
  for (const auto& [in, limit, out] : cases) EXPECT_EQ(first_chars(in, limit), out) << in;
}

TEST(PercentEncodeTest, EscapesEveryByteOutsideLettersDigitsAndTheSafeSet) {
  const struct {
    std::string in, safe, space_as, out;
  } cases[] = {
      {"a b/ü~", "-._~", "", "a%20b%2F%C3%BC~"},
      {"a b*", "*-._", "+", "a+b*"},
      {"(x)!", "-._~!()*", "", "(x)!"},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_encode(c.in, c.safe, c.space_as), c.out) << c.in;
}

TEST(TrimTest, RemovesUnicodeWhiteSpaceAtOneOrBothEnds) {
  const struct {
    // An invalid byte is not white space, so trimming from the start stops at it at once.
    std::string in, start, end, both;
  } cases[] = {
      {" \t a b \n", "a b \n", " \t a b", "a b"},
      {"\u00A0\u3000x\u2028", "x\u2028", "\u00A0\u3000x", "x"},
      {"\xff ", "\xff ", "\xff", "\xff"},
      {" \r\n ", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_start_view(c.in), c.start);
    EXPECT_EQ(trim_end_view(c.in), c.end);
    EXPECT_EQ(trim_white_space(c.in), c.both);
    EXPECT_EQ(trim_view(c.in), c.both);
  }
}

TEST(CharCountTest, CountsScalarValues) {
  // ï and é count once each, though each takes two bytes.
  EXPECT_EQ(char_count("naïve café"), 10u);
  EXPECT_EQ(char_count("😀a"), 2u);
}

TEST(NowMsTest, IsMillisecondsSinceTheEpoch) {
  const auto now = now_ms();
  EXPECT_GT(now, 1'700'000'000'000);
  EXPECT_LT(now, 4'000'000'000'000);
}

TEST(ExactNumberTest, ReadsOnlyWholeDecimalTextsWithoutALocale) {
  // The whole text must match, with at most one sign and no spaces. INT64_MAX plus one is rejected
  // rather than wrapped.
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> integers = {
      {"403", 403},       {"+200", 200},         {"-7", -7},
      {"9223372036854775807", INT64_MAX},        {"9223372036854775808", std::nullopt},
      {"", std::nullopt}, {"+", std::nullopt},   {"-", std::nullopt},
      {"+-1", std::nullopt}, {" 1", std::nullopt}, {"1x", std::nullopt}, {"1.0", std::nullopt}};
  for (const auto& [text, value] : integers) EXPECT_EQ(parse_i64(text), value) << text;
  // Exponents and a missing leading zero are accepted, but a comma decimal or a hexadecimal float
  // is not.
  const std::vector<std::pair<std::string, std::optional<double>>> reals = {
      {"0.85", 0.85},      {"+0.5", 0.5},        {"-1e-1", -0.1},       {".5", 0.5},
      {"0,5", std::nullopt}, {" 0.5", std::nullopt}, {"0.5 ", std::nullopt}, {"++1", std::nullopt},
      {"", std::nullopt},  {"0x1p3", std::nullopt}};
  for (const auto& [text, value] : reals) EXPECT_EQ(parse_f64(text), value) << text;
}

TEST(HasLetterTest, FindsAnyAlphabeticCharacter) {
  // Arabic-Indic digits are digits, not letters, so the third case is true only because of ب.
  EXPECT_TRUE(has_letter("42a"));
  EXPECT_TRUE(has_letter("ўзбек"));
  EXPECT_TRUE(has_letter("٣ب"));
  EXPECT_FALSE(has_letter("2024"));
  EXPECT_FALSE(has_letter("٣٤"));
  EXPECT_FALSE(has_letter("-_!"));
  EXPECT_FALSE(has_letter(""));
}

}  // namespace
}  // namespace tessavol
