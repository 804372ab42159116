/*
 * Tests the lookup-history and suggestion commands against a TestApp database. The history
 * commands are dictionary_recent, dictionary_top_searched, dictionary_clear_history and
 * dictionary_remove_history_word, and they are checked against rows inserted straight into
 * lookup_history. dictionary_suggest is checked against a FixtureDictionary opened into the app
 * state. The limit tables pair an argument object with the expected answer size, so each command's
 * default, lower clamp and upper clamp appear as separate rows. The last test alters the
 * dictionary file before opening it and expects an empty answer together with exactly one logged
 * warning.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/log_capture.hpp"
#include "support/offline_dictionary.hpp"
#include "support/test_app.hpp"
#include "text.hpp"

namespace tessavol::testing {
namespace {

using ::testing::HasSubstr;

// words "w0".."w<count-1>", word i looked up at time i.
void add_history(TestApp& app, int count) {
  // All inserts are joined into one SQL string, so the history is written by a single exec call.
  std::string sql;
  for (int i = 0; i < count; ++i)
    sql += "INSERT INTO lookup_history (word, looked_up_at) VALUES ('w" + std::to_string(i) +
           "', " + std::to_string(i) + ");";
  app.exec(sql);
}

// An argument object paired with the number of items the reply must hold.
struct LimitCase {
  Json args;
  std::size_t size;
};

TEST(DictionaryRecentTest,
     AnswersTheLatestWordsWithTenForAMissingOrNonPositiveLimitAndFiftyAtMost) {
  TestApp app;
  add_history(app, 60);
  // The 60 history rows are more than the cap of 50, so the cap can be seen. A missing, null, zero
  // or negative limit falls back to 10, and a limit of 200 is cut to 50.
  const std::vector<LimitCase> cases = {{Json::object(), 10}, {{{"limit", nullptr}}, 10},
                                        {{{"limit", 0}}, 10}, {{{"limit", -3}}, 10},
                                        {{{"limit", 3}}, 3},  {{{"limit", 200}}, 50}};
  for (const auto& c : cases) {
    const auto reply = app.call("dictionary_recent", c.args);
    ASSERT_TRUE(reply.ok()) << reply;
    EXPECT_EQ(reply.value.size(), c.size) << c.args.dump();
    // Every case starts with w59, the row with the largest looked_up_at, so the answer is newest
    // first at every limit.
    EXPECT_EQ(reply.value[0], "w59") << c.args.dump();
  }
  EXPECT_EQ(app.call("dictionary_recent", {{"limit", 2}}).value, Json({"w59", "w58"}));
}

TEST(DictionaryTopSearchedTest, CountsWordsTogetherWhateverTheirCaseMostSearchedFirst) {
  TestApp app;
  // The three spellings of go share one group, while sit and run tie at two lookups each.
  app.exec(
      "INSERT INTO lookup_history (word, looked_up_at) VALUES "
      "('go', 1), ('Go', 2), ('GO', 3), ('run', 4), ('run', 5), ('walk', 6), ('sit', 7), ('sit', "
      "8)");
  const auto reply = app.call("dictionary_top_searched", {});
  ASSERT_TRUE(reply.ok()) << reply;
  ASSERT_EQ(reply.value.size(), 4u);
  // Three spellings of go were stored, so only the lowercased word is checked; which spelling is
  // returned is left open.
  EXPECT_EQ(lowercase(reply.value[0]["word"].get<std::string>()), "go");
  EXPECT_EQ(reply.value[0]["count"], 3);
  // Equal counts: the later lookup first.
  EXPECT_EQ(reply.value[1].dump(), R"({"word":"sit","count":2})");
  // sit was looked up at times 7 and 8, later than run at 4 and 5, so sit comes before run.
  EXPECT_EQ(reply.value[2].dump(), R"({"word":"run","count":2})");
  EXPECT_EQ(reply.value[3].dump(), R"({"word":"walk","count":1})");
}

// Unlike dictionary_recent, this command raises a zero or negative limit to 1 instead of falling
// back to 10. A missing limit still gives 10, and 51 is cut to 50.
TEST(DictionaryTopSearchedTest, ClampsTheLimitToOneToFiftyWithTenWhenMissing) {
  TestApp app;
  add_history(app, 60);
  const std::vector<LimitCase> cases = {{Json::object(), 10},
                                        {{{"limit", 0}}, 1},
                                        {{{"limit", -7}}, 1},
                                        {{{"limit", 4}}, 4},
                                        {{{"limit", 51}}, 50}};
  for (const auto& c : cases) {
    const auto reply = app.call("dictionary_top_searched", c.args);
    ASSERT_TRUE(reply.ok()) << reply;
    EXPECT_EQ(reply.value.size(), c.size) << c.args.dump();
  }
}

TEST(DictionaryHistoryTest, ClearingEmptiesTheHistoryAndAnswersNull) {
  TestApp app;
  add_history(app, 5);
  const auto reply = app.call("dictionary_clear_history");
  ASSERT_TRUE(reply.ok()) << reply;
  // Clearing answers null rather than a count of the rows it removed.
  EXPECT_TRUE(reply.value.is_null());
  EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM lookup_history"), 0);
}

// The word argument, paired with how many of the four seeded rows must remain afterwards.
struct RemoveCase {
  std::string word;
  std::int64_t left;
};

// Removal trims the argument and ignores case, then matches the whole word. "hello" and "  HELLO
// \t" each delete the three hello rows and leave 1. "hello.", the prefix "hell" and an empty
// string delete nothing. Each case builds a fresh TestApp so that deletions do not carry over.
TEST(DictionaryHistoryTest, RemovingAWordTrimsItAndIgnoresCaseButNothingElse) {
  const std::vector<RemoveCase> cases = {
      {"hello", 1}, {"  HELLO \t", 1}, {"hello.", 4}, {"hell", 4}, {"", 4}};
  for (const auto& c : cases) {
    TestApp app;
    app.exec(
        "INSERT INTO lookup_history (word, looked_up_at) VALUES "
        "('hello', 1), ('Hello', 2), ('HELLO', 3), ('other', 4)");
    const auto reply = app.call("dictionary_remove_history_word", {{"word", c.word}});
    ASSERT_TRUE(reply.ok()) << reply;
    EXPECT_TRUE(reply.value.is_null());
    EXPECT_EQ(app.scalar("SELECT COUNT(*) FROM lookup_history"), c.left) << c.word;
  }
}

TEST(DictionaryHistoryTest, RefusesMissingOrMistypedArguments) {
  TestApp app;
  EXPECT_TRUE(app.call("dictionary_remove_history_word").is_refusal());
  EXPECT_TRUE(app.call("dictionary_remove_history_word", {{"word", 3}}).is_refusal());
  EXPECT_TRUE(app.call("dictionary_recent", {{"limit", "ten"}}).is_refusal());
  EXPECT_TRUE(app.call("dictionary_top_searched", {{"limit", 1.5}}).is_refusal());
  EXPECT_TRUE(app.call("dictionary_suggest").is_refusal());
  EXPECT_TRUE(app.call("dictionary_suggest", {{"prefix", "a"}, {"pos", 1}}).is_refusal());
}

// ---- suggestions ----------------------------------------------------------------------------

std::vector<FixtureRow> suggest_rows() {
  // Edge rows test the filters: bold has a blank transcript, bolt's Uzbek text is slashed and
  // bone's is blank. The zz rows are padding for the limit test.
  std::vector<FixtureRow> rows = {
      {"book", "noun", "/bʊk/", "kitob", "countable"},
      {"book", "verb", "/bʊk/", "band qilmoq", ""},
      {"bookshop", "noun", "", "kitob do‘koni", "countable"},
      {"notebook", "noun", "/ˈnəʊtbʊk/", "daftar", "countable"},
      {"kit", "noun", "", "to‘plam", "countable"},
      {"bold", "adj", "  ", "dadil", ""},
      {"boldly", "adv", "", "dadillik bilan", ""},
      {"bolt", "noun", "", "/bəʊlt/", ""},
      {"bone", "noun", "", "   ", ""},
      {"borrow", "verb", "", "qarz olmoq", ""},
  };
  // Forty zz rows are more than the upper cap of 30 on suggestions, so the cap can be observed.
  for (int i = 0; i < 40; ++i)
    rows.push_back({"zz" + std::to_string(100 + i), "noun", "", "so‘z", ""});
  return rows;
}

// Keeps only the word field of each suggestion, so orders can be compared as plain lists.
std::vector<std::string> words_of(const Json& suggestions) {
  std::vector<std::string> words;
  for (const auto& s : suggestions) words.push_back(s["word"]);
  return words;
}

TEST(DictionarySuggestTest, AnswersAnEmptyListWithoutADictionary) {
  TestApp app;
  const auto reply = app.call("dictionary_suggest", {{"prefix", "book"}});
  ASSERT_TRUE(reply.ok()) << reply;
  // When no dictionary has been opened, the command answers an empty array instead of an error.
  EXPECT_EQ(reply.value, Json::array());
}

TEST(DictionarySuggestTest, RanksExactEnglishThenPrefixThenUzbekThenInfixOneRowPerWord) {
  TestApp app;
  FixtureDictionary dictionary(suggest_rows());
  dictionary.open_in(app.state());
  // The prefix is trimmed and case-folded before matching. book has two rows (noun and verb) but
  // appears once, carrying the noun row's fields.
  const auto reply = app.call("dictionary_suggest", {{"prefix", "  BOOK "}});
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(words_of(reply.value), (std::vector<std::string>{"book", "bookshop", "notebook"}));
  EXPECT_EQ(reply.value[0].dump(),
            R"({"word":"book","partOfSpeech":"noun","ipa":"/bʊk/","uzbek":"kitob","cefr":"A1"})");
  // bookshop's empty transcript comes back as null rather than an empty string.
  EXPECT_TRUE(reply.value[1]["ipa"].is_null());

  // An Uzbek text: the exact one first, then Uzbek prefixes, then infixes.
  const auto uzbek = app.call("dictionary_suggest", {{"prefix", "kit"}});
  ASSERT_TRUE(uzbek.ok()) << uzbek;
  // kit matches an English word exactly, so it leads. book ("kitob") and bookshop ("kitob
  // do‘koni") follow because their Uzbek text starts with kit, while notebook ("daftar") does not
  // match.
  EXPECT_EQ(words_of(uzbek.value), (std::vector<std::string>{"kit", "book", "bookshop"}));
}

TEST(DictionarySuggestTest, SkipsBlankAndSlashedUzbekTextsAndKeepsOnlyRealTranscripts) {
  TestApp app;
  FixtureDictionary dictionary(suggest_rows());
  dictionary.open_in(app.state());
  const auto reply = app.call("dictionary_suggest", {{"prefix", "bo"}});
  ASSERT_TRUE(reply.ok()) << reply;
  // bolt (a slashed Uzbek text) and bone (a blank one) are left out.
  EXPECT_EQ(words_of(reply.value),
            (std::vector<std::string>{"bold", "book", "boldly", "borrow", "bookshop", "notebook"}));
  EXPECT_TRUE(reply.value[0]["ipa"].is_null());  // a blank transcript
  // The stored abbreviations adj and adv are answered as the full names adjective and adverb.
  EXPECT_EQ(reply.value[0]["partOfSpeech"], "adjective");
  EXPECT_EQ(reply.value[2]["partOfSpeech"], "adverb");
}

TEST(DictionarySuggestTest, FiltersByPartOfSpeech) {
  TestApp app;
  FixtureDictionary dictionary(suggest_rows());
  dictionary.open_in(app.state());
  // The filter is trimmed and ignores case, and it takes either the full name or the abbreviation.
  // "all", an empty string and null all mean no filter. An unknown part of speech gives an empty
  // list.
  const std::vector<std::pair<Json, std::vector<std::string>>> cases = {
      {"Adjective", {"bold"}},
      {" adj ", {"bold"}},
      {"adverb", {"boldly"}},
      {"verb", {"book", "borrow"}},
      {"noun", {"book", "bookshop", "notebook"}},
      {"all", {"bold", "book", "boldly", "borrow", "bookshop", "notebook"}},
      {"", {"bold", "book", "boldly", "borrow", "bookshop", "notebook"}},
      {nullptr, {"bold", "book", "boldly", "borrow", "bookshop", "notebook"}},
      {"pronoun", {}},
  };
  for (const auto& [pos, words] : cases) {
    const auto reply = app.call("dictionary_suggest", {{"prefix", "bo"}, {"pos", pos}});
    ASSERT_TRUE(reply.ok()) << reply;
    EXPECT_EQ(words_of(reply.value), words) << pos.dump();
  }
}

TEST(DictionarySuggestTest, LimitsToEightByDefaultAndThirtyAtMost) {
  TestApp app;
  FixtureDictionary dictionary(suggest_rows());
  dictionary.open_in(app.state());
  // A missing, zero or negative limit gives 8, 12 is honoured, and 500 is cut to 30.
  const std::vector<LimitCase> cases = {{{{"prefix", "zz"}}, 8},
                                        {{{"prefix", "zz"}, {"limit", 0}}, 8},
                                        {{{"prefix", "zz"}, {"limit", -1}}, 8},
                                        {{{"prefix", "zz"}, {"limit", 12}}, 12},
                                        {{{"prefix", "zz"}, {"limit", 500}}, 30}};
  for (const auto& c : cases) {
    const auto reply = app.call("dictionary_suggest", c.args);
    ASSERT_TRUE(reply.ok()) << reply;
    EXPECT_EQ(reply.value.size(), c.size) << c.args.dump();
  }
}

TEST(DictionarySuggestTest, ABlankOrOverLongPrefixAnswersNothing) {
  TestApp app;
  // One word is 81 letters long and the other is 80, on either side of the prefix length the
  // command accepts.
  FixtureDictionary dictionary({{std::string(81, 'a'), "noun", "", "uzun", ""},
                                {std::string(80, 'a'), "noun", "", "uzun", ""}});
  dictionary.open_in(app.state());
  EXPECT_EQ(app.call("dictionary_suggest", {{"prefix", "   "}}).value, Json::array());
  // An 81-letter prefix answers nothing, even though a word equal to it is stored.
  EXPECT_EQ(app.call("dictionary_suggest", {{"prefix", std::string(81, 'a')}}).value,
            Json::array());
  // An 80-letter prefix is accepted and matches both words, because it is also a prefix of the
  // 81-letter word.
  EXPECT_EQ(app.call("dictionary_suggest", {{"prefix", std::string(80, 'a')}}).value.size(), 2u);
}

// A SQL change applied to the dictionary file, paired with the single warning line it must cause.
struct BrokenFileCase {
  std::string change;
  std::string warning;
};

TEST(DictionarySuggestTest, AStatementThatCannotBePreparedOrReadAnswersNothingWithAWarning) {
  // Dropping the transcript column makes the suggest statement fail to prepare. The UPDATE leaves
  // a blob in english, so preparing works but reading a row fails. The UPDATE case searches with
  // the prefix that its warning names.
  const std::vector<BrokenFileCase> cases = {
      {"ALTER TABLE dictionary DROP COLUMN transcript",
       "WARN|prepare suggest failed for book: Could not read or write local data: no such column: "
       "transcript"},
      {"UPDATE dictionary SET english = x'3432'",
       "WARN|suggest query failed for 4: Could not read or write local data: Invalid column type "
       "Blob at index: 0, name: english"},
  };
  for (const auto& c : cases) {
    TestApp app;
    FixtureDictionary dictionary({{"book", "noun", "", "kitob", ""}});
    {
      // The connection lives only inside this block, so it is released before the dictionary is
      // opened into the app.
      auto conn =
          sqlite::Connection::open(dictionary.resource_dir() / "resources" / "dictionary_uz.db");
      ASSERT_TRUE(conn && conn->execute_batch(c.change));
    }
    dictionary.open_in(app.state());
    LogCapture log;
    const auto reply =
        app.call("dictionary_suggest", {{"prefix", c.change.starts_with("UPDATE") ? "4" : "book"}});
    ASSERT_TRUE(reply.ok()) << reply;
    EXPECT_EQ(reply.value, Json::array());
    // Both failures still answer an empty list, and each logs exactly one warning under the
    // local_dictionary target.
    EXPECT_THAT(log.of("tessavol_lib::db::local_dictionary"), ::testing::ElementsAre(c.warning));
  }
}

}  // namespace
}  // namespace tessavol::testing
