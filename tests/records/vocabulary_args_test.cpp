/*
 * Tests the readers of vocabulary arguments (input, patch, filter) and the page writer. Each
 * reader takes either a keyed object or a positional array of fixed length. The tests cover what
 * null means for each field, which defaults apply, which keys are skipped, and the exact refusal
 * messages, gathered through a shared helper that runs a reader over a list of inputs.
 */
#include "records/vocabulary_args.hpp"

#include <gtest/gtest.h>

namespace tessavol::records {
namespace {

// Parses test text strictly. A parse failure is reported as a test failure, and a default Json is
// returned so that the reader still runs and reports its own error.
Json parse(std::string_view text) {
  auto parsed = json::parse_strict(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? *parsed : Json();
}

struct RefusalCase {
  std::string input;
  std::string error;
};

// Runs the reader on each parsed input and expects a refusal with exactly the given text.
// ASSERT_FALSE returns from this helper only, which skips the remaining cases.
template <class Reader>
void expect_refusals(Reader reader, const std::vector<RefusalCase>& cases) {
  for (const auto& c : cases) {
    const auto read = reader(parse(c.input));
    ASSERT_FALSE(read.has_value()) << c.input;
    EXPECT_EQ(read.error(), c.error) << c.input;
  }
}

TEST(VocabularyArgsTest, InputRefusalsCarryTheReaderTexts) {
  // A null noGroup is refused with a boolean type error, while a missing one defaults to false.
  // The array form has 20 positions.
  expect_refusals(
      read_vocabulary_input,
      {
          {R"({"translation":"x"})", "missing field `word`"},
          {R"({"word":null})", "invalid type: null, expected a string"},
          {R"({"word":"a","noGroup":null})", "invalid type: null, expected a boolean"},
          {R"({"word":"a","word":"b"})", "duplicate field `word`"},
          {R"({"word":"a","status":"mastered"})",
           "unknown variant `mastered`, expected one of `new`, `learning`, `difficult`, `learned`"},
          {R"({"word":"a","verbForms":{"base":"go","past":"went"}})",
           "missing field `pastParticiple`"},
          {R"({"word":"a","senses":[{"example":"x"}]})", "missing field `definition`"},
          {R"("run")", R"(invalid type: string "run", expected struct VocabularyInput)"},
          {R"(["run"])", "invalid length 1, expected struct VocabularyInput with 20 elements"},
          {"[" + std::string(20 * 5, ' ') +
               R"("a",null,null,null,null,null,null,null,null,null,)"
               R"(null,null,null,null,null,null,null,null,null,false,1])",
           "invalid length 21, expected fewer elements in array"},
      });
}

TEST(VocabularyArgsTest, InputDefaultsAndSkipsUnknownKeys) {
  // An empty word is accepted, "colour" is skipped as unknown, a null translation reads as absent
  // and status reads from its text.
  const auto read = read_vocabulary_input(parse(
      R"({"word":"","colour":"red","isFavorite":true,"translation":null,"status":"learned"})"));
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->word, "");
  EXPECT_EQ(read->translation, std::nullopt);
  EXPECT_EQ(read->status, VocabularyStatus::Learned);
  EXPECT_FALSE(read->no_group);
  EXPECT_EQ(read->tags, std::nullopt);

  // The array form may stop before its last position (noGroup).
  const auto array = read_vocabulary_input(parse(
      R"(["run",null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,null,["Verbs"],null])"));
  ASSERT_TRUE(array.has_value()) << array.error();
  EXPECT_EQ(array->word, "run");
  EXPECT_EQ(array->tags, (std::vector<std::string>{"Verbs"}));
  EXPECT_FALSE(array->no_group);
}

TEST(VocabularyArgsTest, PatchTreatsNullAsNotGiven) {
  const auto read = read_vocabulary_patch(parse(R"({"translation":null,"isFavorite":null})"));
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->translation, std::nullopt);
  EXPECT_EQ(read->is_favorite, std::nullopt);

  // An empty string and empty arrays count as given values, unlike null. A patch can therefore set
  // a field to empty.
  const auto given = read_vocabulary_patch(parse(R"({"translation":"","senses":[],"tags":[]})"));
  ASSERT_TRUE(given.has_value());
  EXPECT_EQ(given->translation, "");
  EXPECT_EQ(given->senses, std::vector<Sense>{});
  EXPECT_EQ(given->tags, std::vector<std::string>{});

  // In the array form isFavorite stands before senses.
  const auto array = read_vocabulary_patch(parse(
      R"([null,null,null,null,null,null,null,null,null,null,null,null,null,null,"learned",true,[{"definition":"d"}],null,null])"));
  ASSERT_TRUE(array.has_value()) << array.error();
  EXPECT_EQ(array->is_favorite, true);
  EXPECT_EQ(array->senses->size(), 1u);

  expect_refusals(
      read_vocabulary_patch,
      {
          {"[null]", "invalid length 1, expected struct VocabularyPatch with 19 elements"},
          {"7", "invalid type: integer `7`, expected struct VocabularyPatch"},
          {R"({"isFavorite":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
      });
}

TEST(VocabularyArgsTest, FilterReadsBoundsUnchangedAndRefusesBadValues) {
  // Negative limit and offset are read unchanged as signed 64-bit values. Any clamping is left to
  // whatever uses the filter.
  const auto read = read_vocabulary_filter(parse(R"({"limit":-5,"offset":-1,"sort":null})"));
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->limit, -5);
  EXPECT_EQ(read->offset, -1);
  EXPECT_EQ(read->sort, std::nullopt);

  const auto sorted =
      read_vocabulary_filter(parse(R"({"sort":{"dueSoonest":null},"dueOnly":true})"));
  ASSERT_TRUE(sorted.has_value());
  EXPECT_EQ(sorted->sort, VocabularySort::DueSoonest);
  EXPECT_TRUE(sorted->due_only);

  expect_refusals(
      read_vocabulary_filter,
      {
          {R"({"limit":20.0})", "invalid type: floating point `20`, expected i64"},
          {R"({"sort":"Alphabetical"})",
           "unknown variant `Alphabetical`, expected one of `recentlyAdded`, `alphabetical`, "
           "`recentlyUpdated`, `dueSoonest`"},
          {R"({"tagIds":"a"})", R"(invalid type: string "a", expected a sequence)"},
          {"[]", "invalid length 0, expected struct VocabularyFilter with 12 elements"},
          {"true", "invalid type: boolean `true`, expected struct VocabularyFilter"},
      });
}

TEST(VocabularyArgsTest, PageIsWrittenWithItsFourKeysInOrder) {
  // An empty items list is still written as [], with total, limit and offset after it in that
  // order.
  VocabularyPage page{.items = {}, .total = 7, .limit = 500, .offset = 0};
  EXPECT_EQ(json::dump(to_json(page)), R"({"items":[],"total":7,"limit":500,"offset":0})");
}

}  // namespace
}  // namespace tessavol::records
