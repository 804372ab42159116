/*
 * Checks make_snippet, which finds the first case-insensitive match of the query in a text and
 * surrounds it with doubled markers. It keeps at most 70 characters of context on each side and
 * puts an ellipsis wherever it cut text away. Without a match it returns the trimmed text, cut to
 * 140 characters plus an ellipsis when longer. Positions are counted in characters rather than
 * bytes, and case folding must not shift the markers off the original text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/search.hpp"

namespace tessavol::db {
namespace {

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

struct SnippetCase {
  std::string name;
  std::string text;
  std::string query;
  std::string snippet;
};

// Boundary example: with 70 leading characters the whole start is kept, while 71 drops one
// character and adds a leading ellipsis. Outer whitespace is trimmed but line breaks inside the
// kept text stay.
TEST(MakeSnippetTest, MarksTheFirstMatchInsideSeventyCharactersOfContext) {
  const std::string a70 = repeat('a', 70);
  const std::string a71 = repeat('a', 71);
  const std::string b70 = repeat('b', 70);
  const std::string b71 = repeat('b', 71);
  const std::vector<SnippetCase> cases = {
      {"case-insensitive match", "The quick brown fox jumps over the lazy dog", "FOX",
       "The quick brown \u2039\u2039fox\u203A\u203A jumps over the lazy dog"},
      {"dotted capital I before the match", "\u0130stanbul is big", "is",
       "\u0130stanbul \u2039\u2039is\u203A\u203A big"},
      {"match at character 70 keeps the whole start", a70 + "XY" + b70, "xy",
       a70 + "\u2039\u2039XY\u203A\u203A" + b70},
      {"match at character 71 cuts one character", a71 + "XY" + b70, "xy",
       "\u2026" + a70 + "\u2039\u2039XY\u203A\u203A" + b70},
      {"more than seventy characters after the match", "XY" + b71, "xy",
       "\u2039\u2039XY\u203A\u203A" + b70 + "\u2026"},
      {"match at the very end", a70 + "XY", "XY", a70 + "\u2039\u2039XY\u203A\u203A"},
      {"no match gives the first 140 characters", repeat('c', 141), "zz",
       repeat('c', 140) + "\u2026"},
      {"no match in a short text", "  short text \n", "zz", "short text"},
      {"query longer than the text", "ab", "abc", "ab"},
      {"accented capital matches its lower-case form", "Caf\u00C9 and caf\u00E9", "caf\u00E9",
       "\u2039\u2039Caf\u00C9\u203A\u203A and caf\u00E9"},
      {"capital sigma lowers without context", "\u039F\u03A3 \u03BF\u03C3", "\u03BF\u03C3",
       "\u2039\u2039\u039F\u03A3\u203A\u203A \u03BF\u03C3"},
      {"white space inside stays", "  a\n\nkey b  ", "KEY", "a\n\n\u2039\u2039key\u203A\u203A b"},
  };
  for (const auto& c : cases) EXPECT_EQ(make_snippet(c.text, c.query), c.snippet) << c.name;
}

// The match at character 100 keeps characters 30 to 99 before it and 104 to 173 after it, so both
// ends of the 300-character text are cut and marked with an ellipsis.
TEST(MakeSnippetTest, MatchAtCharacter100OfAThreeHundredCharacterText) {
  std::string text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('0' + i % 10));
  text.replace(100, 4, "WXYZ");
  const std::string expected = "\u2026" + text.substr(30, 70) + "\u2039\u2039WXYZ\u203A\u203A" +
                               text.substr(104, 70) + "\u2026";
  EXPECT_EQ(make_snippet(text, "wxyz"), expected);
}

// 80 two-byte characters precede the match. Counting characters keeps the last 70 of them, where
// counting bytes would keep only 35.
TEST(MakeSnippetTest, CountsPositionsInCharactersNotBytes) {
  std::string text;
  for (int i = 0; i < 80; ++i) text += "\u00E9";
  text += "key";
  std::string kept;
  for (int i = 0; i < 70; ++i) kept += "\u00E9";
  EXPECT_EQ(make_snippet(text, "key"), "\u2026" + kept + "\u2039\u2039key\u203A\u203A");
}

}  // namespace
}  // namespace tessavol::db
