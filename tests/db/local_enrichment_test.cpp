/*
 * Tests the local enrichment of dictionary entries. It covers a pronunciation's region, taken from
 * its audio link or its transcription, and irregular verb forms and base forms from a built-in
 * table. It also covers CEFR levels taken from graded word lists or, for other words, from word
 * length and suffix, plus part-of-speech normalization. enrich_entry_locally combines these steps
 * and is called here with nullptr as its second argument.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/local_dictionary.hpp"

namespace tessavol::db {
namespace {

using records::DictionaryEntry;
using records::Meaning;
using records::Phonetic;
using records::PhoneticRegion;
using records::VerbForms;

struct RegionCase {
  std::string name;
  Phonetic phonetic;
  PhoneticRegion region;
};

TEST(EnrichEntryLocallyTest, SetsEachPronunciationsRegionFromItsAudioThenItsTranscription) {
  // Each case gives a starting phonetic, which sometimes has a region set already, and the region
  // expected after enrichment.
  const std::vector<RegionCase> cases = {
      {"US audio mark wins over a UK one",
       {"/x/", "https://a.test/run-uk.mp3?en-us", PhoneticRegion::Uk},
       PhoneticRegion::Us},
      {"UK audio mark", {std::nullopt, "https://a.test/run-uk.mp3"}, PhoneticRegion::Uk},
      {"audio marks compared in lower case",
       {std::nullopt, "https://a.test/BRITISH/run.mp3"},
       PhoneticRegion::Uk},
      {"audio beats the transcription",
       {"/oʊ/", "https://a.test/en-gb/run.mp3"},
       PhoneticRegion::Uk},
      {"unmarked audio falls back to the transcription",
       {"/ɒn/", "https://a.test/run.mp3"},
       PhoneticRegion::Uk},
      {"US transcription", {"/ɡoʊ/", std::nullopt}, PhoneticRegion::Us},
      {"both kinds of transcription mark", {"/kɑːr/", std::nullopt}, PhoneticRegion::Unspecified},
      {"no mark at all", {"/rʌn/", std::nullopt, PhoneticRegion::Us}, PhoneticRegion::Unspecified},
      {"neither audio nor text",
       {std::nullopt, std::nullopt, PhoneticRegion::Uk},
       PhoneticRegion::Unspecified},
  };
  for (const auto& c : cases) {
    // "zzq" is in no table, so only the region step can change the entry.
    DictionaryEntry entry{.word = "zzq", .phonetics = {c.phonetic}};
    enrich_entry_locally(entry, nullptr);
    EXPECT_EQ(entry.phonetics[0].region, c.region) << c.name;
  }
}

TEST(RegionFromTranscriptionTest, NeedsMarksOfOneKindOnly) {
  // ɒ, əʊ and ɜː mark UK; oʊ, ɚ and a short ɑ mark US; a long ɑː marks neither, and a
  // transcription with both kinds gives no region.
  const std::vector<std::pair<std::string, std::optional<PhoneticRegion>>> cases = {
      {"/ɒ/", PhoneticRegion::Uk},  {"/ɡəʊ/", PhoneticRegion::Uk},
      {"/ɜː/", PhoneticRegion::Uk}, {"/oʊ/", PhoneticRegion::Us},
      {"/ɚ/", PhoneticRegion::Us},  {"/ɑ/", PhoneticRegion::Us},
      {"/ɑː/", std::nullopt},       {"/ɒ oʊ/", std::nullopt},
      {"/rʌn/", std::nullopt},      {"", std::nullopt}};
  for (const auto& [text, region] : cases)
    EXPECT_EQ(region_from_transcription(text), region) << text;
}

struct VerbCase {
  std::string word;
  std::optional<VerbForms> forms;
  std::optional<std::string> base_form;
};

TEST(FillVerbFormsTest, GivesIrregularVerbsTheirFormsAndInflectedFormsTheirBase) {
  // The word is trimmed and lowercased before lookup; base_form is set only when the word is not
  // itself the base, and regular verbs get nothing.
  const std::vector<VerbCase> cases = {
      {"went", VerbForms{"go", "went", "gone"}, "go"},
      {"go", VerbForms{"go", "went", "gone"}, std::nullopt},
      {"  Gone ", VerbForms{"go", "went", "gone"}, "go"},
      {"read", VerbForms{"read", "read", "read"}, std::nullopt},
      {"lay", VerbForms{"lay", "laid", "laid"}, std::nullopt},
      {"lain", VerbForms{"lie", "lay", "lain"}, "lie"},
      {"understood", VerbForms{"understand", "understood", "understood"}, "understand"},
      {"walked", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    DictionaryEntry entry{.word = c.word};
    fill_verb_forms(entry);
    EXPECT_EQ(entry.verb_forms, c.forms) << c.word;
    EXPECT_EQ(entry.base_form, c.base_form) << c.word;
  }
  DictionaryEntry replaced{
      .word = "go", .verb_forms = VerbForms{"x", "y", "z"}, .base_form = "kept"};
  // Existing verb forms are replaced from the table, but an existing base_form is kept.
  fill_verb_forms(replaced);
  EXPECT_EQ(replaced.verb_forms, (VerbForms{"go", "went", "gone"}));
  EXPECT_EQ(replaced.base_form, "kept");
}

TEST(IrregularVerbTableTest, HoldsTheFullTableWithEveryBaseAndForm) {
  // The table has 183 verbs, in order from "arise" to a last row whose participle is "written".
  ASSERT_EQ(irregular_verbs().size(), 183u);
  EXPECT_EQ(irregular_verbs().front().base, "arise");
  EXPECT_EQ(irregular_verbs().back().past_participle, "written");
  for (const auto& verb : irregular_verbs()) {
    // Lookup by base returns a pointer to that very element of the table, so identity is compared.
    EXPECT_EQ(irregular_verb_by_base(verb.base), &verb) << verb.base;
    ASSERT_NE(irregular_verb_by_form(verb.past), nullptr) << verb.past;
    ASSERT_NE(irregular_verb_by_form(verb.past_participle), nullptr) << verb.past_participle;
  }
  EXPECT_EQ(irregular_verb_by_form("lay")->base, "lie");  // reached only when asked directly
}

struct CefrCase {
  std::string word;
  std::optional<CefrGuess> guess;
};

TEST(GuessCefrLevelTest, UsesTheGradedListsThenTheLengthAndSuffixRule) {
  // CefrGuess is a level from 0 (A1) to 5 (C2) and whether it was estimated; listed words are not
  // estimated. By length, 3 to 4 letters give A1, 5 to 6 give A2, 7 to 9 give B1 and 10 or more
  // give B2. Then "tion", "ity" and "ment" raise the level by one up to C1, and "ing", "less" and
  // "ly" cap it at A2-level 2. For example, "zzqxity" has 7 letters, so it starts at B1 and "ity"
  // raises it to B2.
  const std::vector<CefrCase> cases = {
      {"information", CefrGuess{0, false}},
      {" Information ", CefrGuess{0, false}},  // listed words are found whatever their case
      {"zenith", CefrGuess{4, false}},
      {"winsome", CefrGuess{5, false}},
      {"celebration", CefrGuess{4, true}},    // 11 letters: B2, "tion" raises
      {"understanding", CefrGuess{2, true}},  // B2 capped by "ing"
      {"nation", CefrGuess{2, true}},         // A2 raised by "tion"
      {"zzq", CefrGuess{0, true}},
      {"zzqx", CefrGuess{0, true}},
      {"zzqxw", CefrGuess{1, true}},
      {"zzqxwv", CefrGuess{1, true}},
      {"zzqxwvk", CefrGuess{2, true}},
      {"zzqxwvkjh", CefrGuess{2, true}},
      {"zzqxwvkjhg", CefrGuess{3, true}},
      {"zzqxwvkjhgment", CefrGuess{4, true}},  // C1 at most
      {"zzqxity", CefrGuess{3, true}},
      {"zzqxwvkless", CefrGuess{2, true}},
      {"zzqxly", CefrGuess{1, true}},  // capping leaves a level below B2 as it is
      {"Zzqxwv", std::nullopt},        // capitals outside the lists: a name
      {"zz", std::nullopt},
      {"ice-cream", std::nullopt},
      {"don't", std::nullopt},
      {"two words", std::nullopt},
      {"caf\u00e9", std::nullopt},
      {"abc1", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(guess_cefr_level(c.word), c.guess) << c.word;
  EXPECT_EQ(cefr_text(0), "A1");
  EXPECT_EQ(cefr_text(5), "C2");
}

TEST(EstimateEntryCefrTest, WritesTheLevelOfTheBaseFormIntoEveryMeaning) {
  // The level of "celebration" is written into every meaning, replacing the "A1" given by the
  // online source.
  DictionaryEntry online{
      .word = "celebration",
      .meanings = {{.part_of_speech = "noun", .cefr = "A1"}, {.part_of_speech = "verb"}}};
  estimate_entry_cefr(online);
  for (const auto& meaning : online.meanings) {
    EXPECT_EQ(meaning.cefr, "C1");
    EXPECT_TRUE(meaning.cefr_estimated);
  }
  // The guess uses base_form when it is set: "Information" is a listed word, so the meaning gets
  // A1, not estimated, instead of the suffix rule's level for the word itself.
  DictionaryEntry inflected{.word = "zzqxwvkjhgment",
                            .meanings = {{.part_of_speech = "noun"}},
                            .base_form = "Information"};
  estimate_entry_cefr(inflected);
  EXPECT_EQ(inflected.meanings[0].cefr, "A1");
  EXPECT_FALSE(inflected.meanings[0].cefr_estimated);
  // A word with no guess leaves its meanings exactly as they were.
  DictionaryEntry unknown{
      .word = "ice-cream",
      .meanings = {{.part_of_speech = "noun", .cefr = "B2", .cefr_estimated = true}}};
  estimate_entry_cefr(unknown);
  EXPECT_EQ(unknown.meanings[0].cefr, "B2");
  EXPECT_TRUE(unknown.meanings[0].cefr_estimated);
  DictionaryEntry bare{.word = "nation"};
  estimate_entry_cefr(bare);
  // With no meanings there is nothing to write, so the entry stays unchanged.
  EXPECT_EQ(bare, DictionaryEntry{.word = "nation"});
}

TEST(EnrichEntryLocallyTest, AddsVerbFormsAndLevelsFromTheBaseForm) {
  DictionaryEntry entry{.word = "went", .meanings = {{.part_of_speech = "verb"}}};
  enrich_entry_locally(entry, nullptr);
  EXPECT_EQ(entry.base_form, "go");
  EXPECT_EQ(entry.verb_forms, (VerbForms{"go", "went", "gone"}));
  // The level comes from the base "go", which is found in the lists, so it is not estimated;
  // enrichment adds no Uzbek senses.
  EXPECT_EQ(entry.meanings[0].cefr, "A1");
  EXPECT_FALSE(entry.meanings[0].cefr_estimated);
  EXPECT_TRUE(entry.uzbek_senses.empty());
}

TEST(NormalizePartOfSpeechTest, MapsAbbreviationsAndKeepsOtherNames) {
  // Input is trimmed and lowercased, and known abbreviations and long names map to one name. Other
  // names, such as "phrasal verb" or a bare "n", pass through unchanged, and a blank name becomes
  // empty.
  const std::vector<std::pair<std::string, std::string>> cases = {{" Adj ", "adjective"},
                                                                  {"adv", "adverb"},
                                                                  {"det", "determiner"},
                                                                  {"num", "numeral"},
                                                                  {"aux", "verb"},
                                                                  {"prep", "preposition"},
                                                                  {"conj", "conjunction"},
                                                                  {"pron", "pronoun"},
                                                                  {"excl", "interjection"},
                                                                  {"Number", "numeral"},
                                                                  {"pl noun", "noun"},
                                                                  {"exclamation", "interjection"},
                                                                  {"plural noun", "noun"},
                                                                  {"auxiliary verb", "verb"},
                                                                  {"noun", "noun"},
                                                                  {"VERB", "verb"},
                                                                  {"phrasal verb", "phrasal verb"},
                                                                  {"n", "n"},
                                                                  {"  ", ""},
                                                                  {"", ""}};
  for (const auto& [text, name] : cases) EXPECT_EQ(normalize_part_of_speech(text), name) << text;
}

struct PosListCase {
  std::string list;
  std::string pos;
  bool contains;
};

TEST(PosListContainsTest, ComparesNormalizedPiecesOfTheList) {
  // The list is split at commas and each piece is normalized before comparing. "n" is not an
  // abbreviation, so "n, v" does not contain "verb". An empty part of speech matches any list,
  // even an empty one, while a list of only commas and blanks contains no name.
  const std::vector<PosListCase> cases = {{"n, v", "verb", false},
                                          {"noun, verb", "Verb", true},
                                          {"noun,verb", " verb ", true},
                                          {"adj", "adjective", true},
                                          {"Pl Noun", "noun", true},
                                          {"anything", "", true},
                                          {"", "", true},
                                          {"", "noun", false},
                                          {" , ,", "noun", false},
                                          {"aux", "verb", true},
                                          {"noun", "adj", false}};
  for (const auto& c : cases)
    EXPECT_EQ(pos_list_contains(c.list, c.pos), c.contains) << c.list << " / " << c.pos;
}

}  // namespace
}  // namespace tessavol::db
