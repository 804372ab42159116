/*
 * Checks how Uzbek glosses are gathered for an English lookup. parse_dictionary_section reads the
 * part-of-speech groups of a Google translate reply, and word_by_word_queries lists terms to
 * translate one at a time when that section yields nothing. The Glossing fixture runs lookup_word
 * against faked online services and a fixture dictionary. It fixes when glosses are asked for,
 * that every gloss is stored in learned_senses, how glosses merge after the entry's own Uzbek
 * senses, and how MyMemory stands in for a failed translation.
 */
#include "services/glosses.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/dictionary.hpp"
#include "support/lookup_app.hpp"
#include "support/offline_dictionary.hpp"

namespace tessavol::services {
namespace {

using db::Gloss;
using records::DictionaryEntry;
using records::DictionaryProvider;
using testing::FakeReply;
using testing::FixtureDictionary;
using testing::free_dictionary_body;
using testing::kEnrichPath;
using testing::kFreeDictionaryPath;
using testing::kGooglePath;
using testing::kMyMemoryPath;

TEST(DictionarySectionTest, GivesOneGlossPerTermOfEachGroupWithItsPartOfSpeech) {
  // Within a group, terms are trimmed, and non-string or blank terms are dropped. A part of speech
  // that is not a string becomes empty, and one such as " Adv " is trimmed and read as "adverb".
  // Groups with no term list, no terms or the wrong shape give nothing, and a null, missing or
  // unparsable section gives no glosses.
  const std::vector<std::pair<std::string, std::vector<Gloss>>> cases = {
      {R"([[["yugur"]], [["noun", ["yugurish", " chopish ", 5, "  ", "qochish"]],
                         ["verb", ["yugurmoq", "chopmoq"]]]])",
       {{"noun", "yugurish"},
        {"noun", "chopish"},
        {"noun", "qochish"},
        {"verb", "yugurmoq"},
        {"verb", "chopmoq"}}},
      {R"([null, [[7, ["a"]], ["adj."], "x", ["Adjective", []], [" Adv ", ["b"]]]])",
       {{"", "a"}, {"adverb", "b"}}},
      {R"([[["yugur"]], null])", {}},
      {R"([[["yugur"]]])", {}},
      {R"({"a": 1})", {}},
      {"not json", {}},
  };
  for (const auto& [body, glosses] : cases)
    EXPECT_EQ(parse_dictionary_section(body), glosses) << body;
}

TEST(WordByWordQueriesTest, TakesTheWordAndNewSynonymsUpToFour) {
  DictionaryEntry entry{.word = "quick"};
  entry.meanings.push_back({.part_of_speech = "adj",
                            .definitions = {{.definition = "d", .synonyms = {"Rapid", "swift"}}},
                            .synonyms = {"fast", "QUICK", " ", "Fast"},
                            .antonyms = {"slow"}});
  entry.meanings.push_back({.part_of_speech = "adverb", .synonyms = {"speedily", "briskly"}});
  // The word is trimmed and queried first, and synonyms that are blank or equal to an earlier term
  // up to case are dropped. The meaning's own synonyms come before those of its definitions, and
  // the antonym is not asked. The list stops at four, so the adverb's synonyms are never reached,
  // and each term here is tagged "adjective", read from "adj".
  EXPECT_EQ(word_by_word_queries(" quick ", entry), (std::vector<Gloss>{{"adjective", "quick"},
                                                                        {"adjective", "fast"},
                                                                        {"adjective", "Rapid"},
                                                                        {"adjective", "swift"}}));
  // An entry without meanings gives just the word with an empty part of speech; a blank word gives
  // nothing.
  EXPECT_EQ(word_by_word_queries("go", DictionaryEntry{}), (std::vector<Gloss>{{"", "go"}}));
  EXPECT_TRUE(word_by_word_queries(" ", DictionaryEntry{}).empty());
}

struct Glossing : ::testing::Test, testing::LookupApp {
  Result<records::LookupResult> fetch(const std::string& word) {
    // The offline dictionary opened into the state, if any, is passed so its senses count toward
    // the entry.
    OfflineDictionary* dictionary = t.state().dictionary ? &*t.state().dictionary : nullptr;
    return lookup_word(t.state(), word, std::nullopt, DictionaryProvider::FreeDictionary, 5000,
                       dictionary, History::Record);
  }
  std::string stored() {
    // Joins every stored gloss as part_of_speech:translation in insertion order, giving an empty
    // string when none is stored.
    return t.text(
        "SELECT ifnull(group_concat(part_of_speech || ':' || translation, '|'), '') FROM "
        "(SELECT * FROM learned_senses ORDER BY id)");
  }
  std::vector<std::string> translations(const DictionaryEntry& entry) {
    std::vector<std::string> out;
    for (const auto& sense : entry.uzbek_senses) out.push_back(sense.translation);
    return out;
  }
};

TEST_F(Glossing, AnEntryWithThreeUzbekSensesAsksNoGlossesAndOneWithTwoDoes) {
  // "run" has three offline senses, enough to skip the gloss request. "walk" has two and still
  // triggers it.
  FixtureDictionary dictionary({{"run", "verb", "", "yugurmoq", ""},
                                {"run", "noun", "", "yugurish", ""},
                                {"run", "verb", "", "boshqarmoq", ""},
                                {"walk", "verb", "", "yurmoq", ""},
                                {"walk", "noun", "", "sayr", ""}});
  dictionary.open_in(t.state());
  online.reply(std::string(kFreeDictionaryPath) + "run", 200,
               free_dictionary_body("run", "verb", "d"));
  online.reply(std::string(kFreeDictionaryPath) + "walk", 200,
               free_dictionary_body("walk", "verb", "d"));
  ASSERT_TRUE(fetch("run").has_value());
  EXPECT_EQ(online.requests(kGooglePath).size(), 0u);
  ASSERT_TRUE(fetch("walk").has_value());
  EXPECT_FALSE(online.requests(kGooglePath).empty());
}

TEST_F(Glossing, TheDictionarySectionIsStoredAndMergedAfterTheEntrysSenses) {
  FixtureDictionary dictionary({{"run", "verb", "", "chopmoq", ""}});
  dictionary.open_in(t.state());
  online.reply(std::string(kFreeDictionaryPath), 200, free_dictionary_body("run", "verb", "d"));
  online.reply(std::string(kGooglePath), 200,
               R"([[["yugur"]], [["noun", ["yugurish", "chopish", "poyga"]],
                                 ["verb", ["yugurmoq", "Chopmoq"]]]])");
  auto result = fetch("run");
  ASSERT_TRUE(result.has_value());
  // All five glosses of the section are stored, including "Chopmoq". In the merged entry,
  // "Chopmoq" is dropped as a case-insensitive repeat of the offline sense "chopmoq", which stays
  // first.
  EXPECT_EQ(stored(), "noun:yugurish|noun:chopish|noun:poyga|verb:yugurmoq|verb:Chopmoq");
  EXPECT_EQ(translations(result->entry),
            (std::vector<std::string>{"chopmoq", "yugurish", "chopish", "poyga", "yugurmoq"}));
  const auto requests = online.requests(kGooglePath);
  ASSERT_EQ(requests.size(), 1u);
  // Translation ("dt=t") and dictionary ("dt=bd") data are asked for in one request from English
  // to Uzbek.
  EXPECT_EQ(requests[0].target, "/translate_a/single?client=gtx&sl=en&tl=uz&dt=t&dt=bd&q=run");
}

TEST_F(Glossing, WithoutADictionarySectionAtMostFourWordsAreTranslatedWithMyMemoryAsFallback) {
  online.reply(std::string(kFreeDictionaryPath), 200,
               free_dictionary_body("ice cream", "noun", "d",
                                    {"gelato", "sorbet", "sundae", "frozen custard"}));
  online.handle(std::string(kGooglePath), [](const httplib::Request& request) {
    const std::string q = request.get_param_value("q");
    // Two dt parameters mark the section request. It answers with a translation but no section,
    // forcing the word-by-word path.
    if (request.get_param_value_count("dt") == 2) return FakeReply{200, R"([[["muzqaymoq"]]])"};
    if (q == "sorbet") return FakeReply{503, "{}"};
    if (q == "sundae") return FakeReply{200, R"([[["MUZQAYMOQ"]]])"};
    return FakeReply{200, R"([[[")" + q + R"( uz"]]])"};
  });
  online.handle(std::string(kMyMemoryPath), [](const httplib::Request& request) {
    return FakeReply{
        200, R"({"responseData":{"translatedText":")" + request.get_param_value("q") + R"( mm"}})"};
  });
  auto result = fetch("ice cream");
  ASSERT_TRUE(result.has_value());
  // The word and three synonyms are asked, and "frozen custard", the fifth query, is cut off by
  // the limit of four.
  EXPECT_EQ(online.requests(kGooglePath).size(), 5u);  // the section and four words
  EXPECT_EQ(online.requests(kMyMemoryPath).size(), 1u);
  EXPECT_EQ(online.requests(kMyMemoryPath)[0].target, "/get?q=sorbet&langpair=en%7Cuz");
  // "sorbet" fails with 503 and is translated through MyMemory instead. The section request's own
  // translation is not stored.
  EXPECT_EQ(stored(), "noun:ice cream uz|noun:gelato uz|noun:sorbet mm|noun:MUZQAYMOQ");
}

TEST_F(Glossing, TranslationsDifferingOnlyInCaseGiveOneGlossAndFailuresGiveNone) {
  online.reply(std::string(kFreeDictionaryPath), 200,
               free_dictionary_body("big", "adjective", "d", {"large", "huge"}));
  online.handle(std::string(kGooglePath), [](const httplib::Request& request) {
    const std::string q = request.get_param_value("q");
    // The section request and "huge" fail, and MyMemory then reports its quota finished, so "huge"
    // gets no gloss.
    if (request.get_param_value_count("dt") == 2 || q == "huge") return FakeReply{500, "{}"};
    return FakeReply{200, q == "big" ? R"([[["Katta"]]])" : R"([[["katta"]]])"};
  });
  online.reply(std::string(kMyMemoryPath), 200, R"({"quotaFinished":true})");
  ASSERT_TRUE(fetch("big").has_value());
  // "katta" for "large" repeats "Katta" up to case and is dropped, leaving one gloss.
  EXPECT_EQ(stored(), "adjective:Katta");
}

TEST_F(Glossing, GlossesAreStoredEvenWhenTheCommunityIsNotAsked) {
  online.reply(std::string(kFreeDictionaryPath), 200, free_dictionary_body("run", "verb", "d"));
  online.reply(std::string(kGooglePath), 200, R"([[["x"]], [["verb", ["yugurmoq"]]]])");
  set("contribute_vocabulary", "false");
  sign_in();
  ASSERT_TRUE(fetch("run").has_value());
  EXPECT_EQ(stored(), "verb:yugurmoq");
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM learned_senses WHERE contributed_at IS NULL"), 1);
  EXPECT_TRUE(online.requests(kEnrichPath).empty());
}

}  // namespace
}  // namespace tessavol::services
