/*
 * Exercises the offline Uzbek dictionary lookup and how its results are merged into a
 * DictionaryEntry. query_offline_dictionary reads one key's rows from a fixture database.
 * is_slashed_transcription, non_blank_text and base_form_candidates filter texts and propose base
 * forms. fill_uzbek_senses combines these to fill the entry's Uzbek senses, base form,
 * pronunciation and meaning translations. Each test builds a FixtureDictionary from rows given as
 * word, type, transcription, Uzbek text and countable, then passes that dictionary, or null, to
 * the function under test. The tests fix a cap of 24 rows read, the order of a word's own,
 * base-form and candidate rows, and how community senses follow offline ones.
 */
#include "support/offline_dictionary.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "db/local_dictionary.hpp"
#include "support/log_capture.hpp"

namespace tessavol::db {
namespace {

using records::Definition;
using records::DictionaryEntry;
using records::Meaning;
using records::Phonetic;
using records::PhoneticRegion;
using records::UzbekSense;
using ::testing::ElementsAre;
using testing::FixtureDictionary;
using testing::FixtureRow;
using testing::LogCapture;

// Collects the translations of an entry's Uzbek senses in order, so a test can check the whole
// sense list with one comparison.
std::vector<std::string> translations(const DictionaryEntry& entry) {
  std::vector<std::string> out;
  for (const auto& sense : entry.uzbek_senses) out.push_back(sense.translation);
  return out;
}

TEST(QueryOfflineDictionaryTest, ReadsTheKeysRowsInFileOrderWithoutBlankOrSlashedUzbekTexts) {
  // Rows are given as word, type, transcription, Uzbek text and countable. The "gone" row has
  // another key, the third row has a blank Uzbek text and the fourth has a slashed one, so three
  // of the six rows survive.
  FixtureDictionary dictionary({
      {"go", "verb", " /ɡəʊ/ ", "bormoq", ""},
      {"Go", "noun", "  ", " navbat ", " countable "},
      {"go", "verb", "", "   ", ""},
      {"go", "verb", "", " /ɡəʊ/ ", ""},
      {"gone", "adj", "", "ketgan", ""},
      {"go", "", "", "yurmoq", "  "},
  });
  const auto rows = query_offline_dictionary(dictionary.get(), "go");
  ASSERT_TRUE(rows.has_value());
  // Matched rows come back in file order, with the key matched regardless of case ("Go"). The
  // Uzbek text and transcription are kept untrimmed, and a blank transcription or countable
  // becomes nullopt. Result fields run word, type, Uzbek, transcription, countable.
  EXPECT_EQ(*rows, (std::vector<OfflineDictionaryRow>{
                       {"go", "verb", "bormoq", " /ɡəʊ/ ", std::nullopt},
                       {"Go", "noun", " navbat ", std::nullopt, " countable "},
                       {"go", "", "yurmoq", std::nullopt, std::nullopt}}));
  // An unknown key is not an error: the result holds an empty vector.
  EXPECT_EQ(query_offline_dictionary(dictionary.get(), "went"),
            (Result<std::vector<OfflineDictionaryRow>>(std::vector<OfflineDictionaryRow>{})));
}

TEST(QueryOfflineDictionaryTest, ReadsAtMostTwentyFourRowsBeforeDroppingAny) {
  // All twenty verb rows carry the slashed Uzbek text "/x/", so each is dropped after it is read.
  std::vector<FixtureRow> rows(20, FixtureRow{"set", "verb", "", "/x/", ""});
  for (int i = 0; i < 10; ++i)
    rows.push_back({"set", "noun", "", "to‘plam " + std::to_string(i), ""});
  FixtureDictionary dictionary(rows);
  const auto found = query_offline_dictionary(dictionary.get(), "set");
  ASSERT_TRUE(found.has_value());
  // Only 24 rows are read: the 20 slashed ones plus the first 4 nouns. Filtering therefore leaves
  // 4, and the last is number 3 rather than 9.
  ASSERT_EQ(found->size(), 4u);
  EXPECT_EQ(found->back().uzbek, "to‘plam 3");
}

TEST(IsSlashedTranscriptionTest, NeedsTwoBytesBetweenSlashes) {
  // Surrounding spaces are ignored. A text then counts as slashed when it starts and ends with '/'
  // and has at least two bytes, so "//" counts while "/" and a text with a slash at only one end
  // do not.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"/ɡəʊ/", true}, {"  /x/ ", true}, {"//", true}, {"/", false},
      {"/x", false},   {"x/", false},    {"", false}};
  for (const auto& [text, slashed] : cases)
    EXPECT_EQ(is_slashed_transcription(text), slashed) << text;
  // non_blank_text treats a tab as blank too, and returns a non-blank text untrimmed.
  EXPECT_EQ(non_blank_text(" \t"), std::nullopt);
  EXPECT_EQ(non_blank_text(" a "), " a ");
}

TEST(BaseFormCandidatesTest, TriesTheSuffixRulesInOrderWithoutShortOrRepeatedCandidates) {
  // Each expected list fixes both which candidates appear and their order. For example, "running"
  // yields "runn" and "runne" before the undoubled "run", while "bus" and "s" yield nothing.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"running", {"runn", "runne", "run"}},
      {"studies", {"study", "studi", "studie"}},
      {"added", {"add", "adde"}},
      {"happiest", {"happy", "hap", "happi", "happie"}},
      {"cats", {"cat"}},
      {"bus", {}},
      {"s", {}},
      {"quickly", {"quick"}},
  };
  for (const auto& [key, candidates] : cases)
    EXPECT_EQ(base_form_candidates(key), candidates) << key;
}

TEST(FillUzbekSensesTest, WithoutADictionaryOrWithAnOverLongKeyNothingChanges) {
  // The entry carries a meaning so the comparison would also catch any change to its meanings.
  const DictionaryEntry entry{.word = "book", .meanings = {{.part_of_speech = "noun"}}};
  DictionaryEntry copy = entry;
  // With no dictionary the call leaves the entry exactly as given.
  fill_uzbek_senses(copy, nullptr);
  EXPECT_EQ(copy, entry);
  // A row exists for the 81-character word, so the empty result comes from the key's length and
  // not from a missing row.
  FixtureDictionary dictionary({{std::string(81, 'a'), "noun", "", "uzun", ""}});
  DictionaryEntry long_word{.word = std::string(81, 'a')};
  fill_uzbek_senses(long_word, &dictionary.get());
  EXPECT_TRUE(long_word.uzbek_senses.empty());
}

TEST(FillUzbekSensesTest, AFailingQueryIsLoggedAndLeavesTheEntry) {
  FixtureDictionary dictionary({{"book", "noun", "", "kitob", ""}});
  {
    // Dropping the countable column from the fixture's database file makes the lookup's query
    // fail. The inner block closes this connection before the lookup runs.
    auto conn =
        sqlite::Connection::open(dictionary.resource_dir() / "resources" / "dictionary_uz.db");
    ASSERT_TRUE(conn && conn->execute_batch("ALTER TABLE dictionary DROP COLUMN countable"));
  }
  LogCapture log;
  DictionaryEntry entry{.word = "Books"};
  // The mixed-case word shows that the logged lookup key is lowercased ("books").
  fill_uzbek_senses(entry, &dictionary.get());
  // On a failed query nothing is filled, not even a base form.
  EXPECT_EQ(entry, DictionaryEntry{.word = "Books"});
  EXPECT_THAT(
      log.of("tessavol_lib::db::local_dictionary"),
      ElementsAre("WARN|offline dictionary lookup failed for books: Could not read or write "
                  "local data: no such column: countable"));
}

TEST(FillUzbekSensesTest, AWordWithoutRowsTakesTheRowsOfItsFirstCandidateAsItsBaseForm) {
  FixtureDictionary dictionary({
      {"city", "noun", "/ˈsɪti/", "shahar", "countable"},
      {"run", "verb", "/rʌn/", "yugurmoq", ""},
      {"runne", "noun", "", "never chosen", ""},
  });
  DictionaryEntry cities{.word = "Cities"};
  // "cities" has no rows of its own, so its candidates are tried, and "city" is the first with
  // rows.
  fill_uzbek_senses(cities, &dictionary.get());
  EXPECT_EQ(cities.base_form, "city");
  EXPECT_EQ(translations(cities), std::vector<std::string>{"shahar"});
  // The chosen row's countable column is copied into the sense.
  EXPECT_EQ(cities.uzbek_senses[0].countable, "countable");

  DictionaryEntry running{.word = "running"};
  // The candidates of "running" are tried as runn, runne, run. "runn" has no rows and "runne"
  // does, so "run" is not reached even though it has rows.
  fill_uzbek_senses(running, &dictionary.get());
  EXPECT_EQ(running.base_form, "runne");  // the first candidate with rows wins
  EXPECT_EQ(translations(running), std::vector<std::string>{"never chosen"});
}

// The word's own rows first, then its base form's (only its verb senses beside rows of the word's
// own); the candidates only when neither has rows; the pronunciation only from the word's own rows.
TEST(FillUzbekSensesTest, TakesTheWordsOwnRowsThenItsBaseFormsAndOnlyItsOwnSound) {
  // The word and base-form rows are interleaved. The expected lists therefore show file order
  // within each group, with the word's own rows before the base form's.
  FixtureDictionary dictionary({
      {"left", "adjective", "/left/", "chap", ""},
      {"leave", "verb", "/liːv/", "ketmoq", ""},
      {"left", "noun", "", "chap tomon", ""},
      {"leave", "noun", "", "taʼtil", ""},
      {"go", "verb", "/gəʊ/", "bormoq", ""},
      {"go", "noun", "", "navbat", ""},
      {"went", "verb", "", "bordi", ""},
      {"buy", "verb", "/baɪ/", "sotib olmoq", ""},
      {"buy", "noun", "", "xarid", ""},
      {"bet", "verb", "/bet/", "garov oʻynamoq", ""},
      {"better", "adjective", "/ˈbetə/", "yaxshiroq", ""},
      {"city", "noun", "/ˈsɪti/", "shahar", ""},
      {"study", "verb", "/ˈstʌdi/", "oʻqimoq", ""},
  });
  // One scenario: the entry before filling, the expected translations in order, and the expected
  // pronunciation and base form afterwards.
  struct Case {
    DictionaryEntry entry;
    std::vector<std::string> translations;
    std::optional<std::string> phonetic;
    std::optional<std::string> base_form;
  };
  const std::vector<Case> cases = {
      {{.word = "left"}, {"chap", "chap tomon", "ketmoq"}, "/left/", "leave"},
      {{.word = "went"}, {"bordi", "bormoq"}, std::nullopt, "go"},  // no sound of its own
      {{.word = "bought"}, {"sotib olmoq", "xarid"}, std::nullopt, "buy"},  // none of its own
      {{.word = "better"}, {"yaxshiroq"}, "/ˈbetə/", std::nullopt},  // bet is never tried
      {{.word = "cities"}, {"shahar"}, std::nullopt, "city"},
      // A base form without rows of its own: its candidates, not the word's.
      {{.word = "studied", .base_form = "studies"}, {"oʻqimoq"}, std::nullopt, "studies"},
  };
  for (const auto& c : cases) {
    DictionaryEntry entry = c.entry;
    // fill_verb_forms runs first because it supplies base forms such as "go" for "went", which no
    // suffix candidate could produce; fill_uzbek_senses then reads them.
    fill_verb_forms(entry);
    fill_uzbek_senses(entry, &dictionary.get());
    EXPECT_EQ(translations(entry), c.translations) << c.entry.word;
    EXPECT_EQ(entry.phonetic, c.phonetic) << c.entry.word;
    // A pronunciation taken from the rows is also recorded as exactly one item in phonetics.
    EXPECT_EQ(entry.phonetics.size(), c.phonetic ? 1u : 0u) << c.entry.word;
    EXPECT_EQ(entry.base_form, c.base_form) << c.entry.word;
  }
}

TEST(FillUzbekSensesTest, TheWordsOwnAndItsBaseFormsRowsTogetherStopAtTwentyFour) {
  std::vector<FixtureRow> rows;
  // Twenty of the word's own rows and ten verb rows of its base form, 30 together.
  for (int i = 0; i < 20; ++i) rows.push_back({"left", "noun", "", "o " + std::to_string(i), ""});
  for (int i = 0; i < 10; ++i) rows.push_back({"leave", "verb", "", "b " + std::to_string(i), ""});
  FixtureDictionary dictionary(rows);
  DictionaryEntry entry{.word = "left"};
  enrich_entry_locally(entry, &dictionary.get());
  // All twenty own rows are kept, and the base form's rows fill only the remaining places: 20 + 4
  // = 24.
  ASSERT_EQ(entry.uzbek_senses.size(), 24u);
  EXPECT_EQ(entry.uzbek_senses[19].translation, "o 19");
  EXPECT_EQ(entry.uzbek_senses[20].translation, "b 0");
  EXPECT_EQ(entry.uzbek_senses[23].translation, "b 3");
}

TEST(FillUzbekSensesTest, AddsOneTranscriptionOnlyWhenNoPronunciationHasText) {
  FixtureDictionary dictionary(
      {{"car", "noun", "  ", "mashina", ""}, {"car", "noun", "/kɑː/", "avtomobil", ""}});
  DictionaryEntry bare{.word = "car"};
  fill_uzbek_senses(bare, &dictionary.get());
  EXPECT_EQ(bare.phonetic, "/kɑː/");
  // The added phonetic carries only the transcription, with nullopt in its second field and an
  // unspecified region.
  EXPECT_EQ(bare.phonetics,
            (std::vector<Phonetic>{{"/kɑː/", std::nullopt, PhoneticRegion::Unspecified}}));
  EXPECT_EQ(bare.base_form, std::nullopt);  // "car" is the word itself

  DictionaryEntry spoken{
      .word = "CAR", .phonetic = "/kɑr/", .phonetics = {{"/kɑr/", std::nullopt}}};
  fill_uzbek_senses(spoken, &dictionary.get());
  EXPECT_EQ(spoken.phonetic, "/kɑr/");
  EXPECT_EQ(spoken.phonetics.size(), 1u);
  EXPECT_EQ(spoken.base_form, std::nullopt);  // differs only in letter case
}

TEST(FillUzbekSensesTest, BuildsOneSensePerRowWithExamplesForTheFirstOfEachPartOfSpeech) {
  // The first row's type is a list with an empty item, "Adj" and "noun". The row type "adj" is
  // matched against the meaning named "adjective".
  FixtureDictionary dictionary({
      {"light", " , Adj, noun", "", "yengil", ""},
      {"light", "noun", "", " yorug‘lik ", "uncountable"},
      {"light", "adj", "", "och", ""},
      {"light", "", "", "nur", ""},
      {"light", "", "", "chiroq", "countable"},
  });
  // The adjective's examples include a padded one, a repeat once trimmed, and a blank one. The
  // noun has six examples, one more than can be kept.
  DictionaryEntry entry{.word = "light",
                        .meanings = {{.part_of_speech = "adjective",
                                      .definitions = {{"not heavy", " A light bag. "},
                                                      {"pale", "A light bag."},
                                                      {"bright", "  "}},
                                      .cefr = "A2",
                                      .cefr_estimated = true},
                                     {.part_of_speech = "noun",
                                      .definitions = {{"brightness", "The light is on."},
                                                      {"lamp", "e1"},
                                                      {"x", "e2"},
                                                      {"y", "e3"},
                                                      {"z", "e4"},
                                                      {"w", "e5"}}}}};
  fill_uzbek_senses(entry, &dictionary.get());
  ASSERT_EQ(entry.uzbek_senses.size(), 5u);
  const UzbekSense& first = entry.uzbek_senses[0];
  EXPECT_EQ(first.part_of_speech, "adjective");
  EXPECT_EQ(first.translation, "yengil");
  // The CEFR level and its estimated flag come from the adjective meaning, which matches this
  // row's first named part of speech.
  EXPECT_EQ(first.cefr, "A2");
  EXPECT_TRUE(first.cefr_estimated);
  EXPECT_EQ(first.countable, std::nullopt);
  // This offline sense is not a community sense and names no contributors.
  EXPECT_FALSE(first.community);
  EXPECT_EQ(first.contributors, std::nullopt);
  // Both meanings are in the row's list; examples are trimmed, distinct, five at most.
  EXPECT_EQ(first.examples,
            (std::vector<std::string>{"A light bag.", "The light is on.", "e1", "e2", "e3"}));
  EXPECT_EQ(entry.uzbek_senses[1].part_of_speech, "noun");
  // Sense 1 is the first row whose own part of speech is noun, so it gets the noun examples cut at
  // five, ending before "e5". Its translation is trimmed.
  EXPECT_EQ(entry.uzbek_senses[1].translation, "yorug‘lik");
  EXPECT_EQ(entry.uzbek_senses[1].countable, "uncountable");
  EXPECT_EQ(entry.uzbek_senses[1].examples,
            (std::vector<std::string>{"The light is on.", "e1", "e2", "e3", "e4"}));
  EXPECT_TRUE(entry.uzbek_senses[2].examples.empty());  // a second adjective
  // A row without a type names no part of speech, so no meaning gives it examples.
  EXPECT_EQ(entry.uzbek_senses[3].part_of_speech, "");
  EXPECT_TRUE(entry.uzbek_senses[3].examples.empty());
  EXPECT_TRUE(entry.uzbek_senses[4].examples.empty());
}

TEST(FillUzbekSensesTest, OfflineSensesComeFirstThenTheCommunitySensesNotAlreadyThere) {
  // The fourth row repeats "kitob" exactly, and both offline copies stay in the result.
  FixtureDictionary dictionary({{"book", "noun", "", "kitob", ""},
                                {"book", "noun", "", "daftar", ""},
                                {"book", "verb", "", "band qilmoq", ""},
                                {"book", "noun", "", "kitob", ""}});
  // This sense is not marked community, and it does not survive the fill: only community senses
  // are carried over from the entry.
  const UzbekSense learned{.part_of_speech = "noun", .translation = "kitobcha"};
  const UzbekSense community{
      .part_of_speech = "noun", .translation = "asar", .community = true, .contributors = 4};
  // This community sense matches the offline "kitob" except for letter case, so it is dropped as
  // already present.
  const UzbekSense same_as_offline{
      .part_of_speech = "noun", .translation = "KITOB", .community = true};
  DictionaryEntry entry{.word = "book",
                        .uzbek_senses = {learned, community, learned, same_as_offline, learned}};
  fill_uzbek_senses(entry, &dictionary.get());
  // Of the five senses the entry held, only the community sense "asar" remains, placed after the
  // four offline rows.
  EXPECT_EQ(translations(entry),
            (std::vector<std::string>{"kitob", "daftar", "band qilmoq", "kitob", "asar"}));
  // The surviving community sense is kept unchanged, contributor count included.
  EXPECT_EQ(entry.uzbek_senses.back(), community);
}

TEST(FillUzbekSensesTest, CommunitySensesStopAtTwelveSensesInAll) {
  std::vector<FixtureRow> rows;
  for (int i = 0; i < 10; ++i)
    rows.push_back({"set", "noun", "", "o‘rnatma " + std::to_string(i), ""});
  FixtureDictionary dictionary(rows);
  DictionaryEntry entry{.word = "set"};
  // Four community senses are already on the entry before the ten offline rows are read.
  for (int i = 0; i < 4; ++i)
    entry.uzbek_senses.push_back(
        {.part_of_speech = "noun", .translation = "c" + std::to_string(i), .community = true});
  fill_uzbek_senses(entry, &dictionary.get());
  // Ten offline senses come first, then community senses until twelve: 10 + 2 = 12. That keeps c0
  // and c1 and drops c2 and c3.
  ASSERT_EQ(entry.uzbek_senses.size(), 12u);
  EXPECT_EQ(entry.uzbek_senses[10].translation, "c0");
  EXPECT_EQ(entry.uzbek_senses[11].translation, "c1");
}

TEST(FillUzbekSensesTest, GivesEachUntranslatedMeaningTheUzbekTextsOfItsPartOfSpeech) {
  // The third row repeats the first once trimmed, and the last row lists both noun and adj.
  FixtureDictionary dictionary({{"light", "noun", "", "yorug‘lik", ""},
                                {"light", "adj", "", "yengil", ""},
                                {"light", "noun", "", " yorug‘lik ", ""},
                                {"light", "noun, adj", "", "chiroq", ""}});
  DictionaryEntry entry{.word = "light",
                        .meanings = {{.part_of_speech = "noun"},
                                     {.part_of_speech = "adjective"},
                                     {.part_of_speech = ""},
                                     {.part_of_speech = "verb"},
                                     {.part_of_speech = "noun", .translation = "kept"}}};
  fill_uzbek_senses(entry, &dictionary.get());
  // The distinct trimmed texts of matching rows are joined with ", " in file order, so the padded
  // repeat adds nothing.
  EXPECT_EQ(entry.meanings[0].translation, "yorug‘lik, chiroq");
  EXPECT_EQ(entry.meanings[1].translation, "yengil, chiroq");
  // A meaning with an empty part of speech takes the texts of every row.
  EXPECT_EQ(entry.meanings[2].translation, "yorug‘lik, yengil, chiroq");
  // No row names verb, so that meaning stays untranslated.
  EXPECT_EQ(entry.meanings[3].translation, std::nullopt);
  // A meaning that already has a translation keeps it.
  EXPECT_EQ(entry.meanings[4].translation, "kept");
}

TEST(FillUzbekSensesTest, AWordWhoseRowsAreAllBlankOrSlashedGetsNothing) {
  FixtureDictionary dictionary(
      {{"tsk", "interjection", "/tsk/", "/tsk/", ""}, {"tsk", "noun", "", "  ", ""}});
  DictionaryEntry entry{.word = "tsk"};
  fill_uzbek_senses(entry, &dictionary.get());
  // With no row surviving, the first row's transcription is not used either, and the entry stays
  // exactly as given.
  EXPECT_EQ(entry, DictionaryEntry{.word = "tsk"});
}

}  // namespace
}  // namespace tessavol::db
