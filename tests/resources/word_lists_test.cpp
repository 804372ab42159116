// The graded word lists compiled into the program.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "db/local_dictionary.hpp"

namespace tessavol::db {
namespace {

// Splits the list at index level into words, with no empty trailing word: apple\nzoo\n gives apple
// and zoo. level must be a valid index of kCefrWordLists.
std::vector<std::string> words_of_level(std::size_t level) {
  std::vector<std::string> words;
  std::string_view list = kCefrWordLists[level];
  while (!list.empty()) {
    const auto end = std::min(list.find('\n'), list.size());
    words.emplace_back(list.substr(0, end));
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return words;
}

// Expected word count of one level, with its first six and last three words.
struct LevelShape {
  std::size_t size;
  std::vector<std::string> first;
  std::vector<std::string> last;
};

TEST(GradedWordListsTest, HaveTheirFixedSizesAndBoundaries) {
  const std::vector<LevelShape> levels = {
      {629, {"a", "about", "after", "again", "all", "always"}, {"young", "your", "zoo"}},
      {406,
       {"accident", "activity", "actor", "add", "address", "adult"},
       {"magic", "main", "manager"}},
      {924,
       {"absolutely", "accept", "account", "achieve", "active", "actual"},
       {"worth", "wound", "wrestle"}},
      {346,
       {"abandon", "abstract", "abuse", "accommodate", "accomplish", "accumulate"},
       {"whereas", "withstand", "yield"}},
      {411,
       {"abrupt", "absurd", "abundance", "adjacent", "adverse", "affluent"},
       {"withhold", "zeal", "zenith"}},
      {149,
       {"abstruse", "anachronism", "antipathy", "apocryphal", "arcane", "ascetic"},
       {"vituperative", "wanton", "winsome"}},
  };
  for (std::size_t level = 0; level < levels.size(); ++level) {
    const auto words = words_of_level(level);
    const auto& shape = levels[level];
    // The size is asserted first so the six-word and three-word slices cannot run past a shorter
    // list.
    ASSERT_EQ(words.size(), shape.size) << cefr_text(static_cast<int>(level));
    EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + 6), shape.first);
    EXPECT_EQ(std::vector<std::string>(words.end() - 3, words.end()), shape.last);
  }
}

TEST(GradedWordListsTest, AreAlphabeticalLowerCaseAsciiAndDisjoint) {
  std::set<std::string> all;
  std::size_t total = 0;
  for (std::size_t level = 0; level < kCefrWordLists.size(); ++level) {
    const auto words = words_of_level(level);
    for (std::size_t i = 0; i < words.size(); ++i) {
      // The regex needs at least one letter, so an empty line in a list also fails.
      EXPECT_THAT(words[i], ::testing::MatchesRegex("[a-z]+")) << level;
      if (i > 0) {
        // Strict less-than between neighbours means each list is sorted and holds no repeats.
        EXPECT_LT(words[i - 1], words[i]) << "not alphabetical in level " << level;
      }
    }
    total += words.size();
    all.insert(words.begin(), words.end());
  }
  // 2865 is 629 + 406 + 924 + 346 + 411 + 149, the six sizes above. The set having the same size
  // shows that no word sits in two lists.
  EXPECT_EQ(total, 2865u);
  EXPECT_EQ(all.size(), 2865u) << "a word is in two lists";
}

TEST(GradedWordListsTest, PlaceTheWordsTheLevelRulesDependOn) {
  EXPECT_EQ(guess_cefr_level("information"), (CefrGuess{0, false}));
  // These words must be in no list, so none of them gets a level from a list entry.
  for (const char* word : {"celebration", "understanding", "nation", "ice-cream"})
    for (std::size_t level = 0; level < kCefrWordLists.size(); ++level)
      EXPECT_THAT(words_of_level(level), ::testing::Not(::testing::Contains(word))) << word;
}

}  // namespace
}  // namespace tessavol::db
