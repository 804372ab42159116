#include "records/dictionary.hpp"

#include <gtest/gtest.h>

namespace tessavol::records {
namespace {

template <class T>
json::Read<T> read_from(std::string_view text, json::Read<T> (*reader)(const json::Json&)) {
  auto parsed = json::parse_strict(text);
  if (!parsed) return std::unexpected(parsed.error());
  return reader(*parsed);
}

struct EntryCase {
  std::string name;
  std::string json;
  DictionaryEntry expected;
};

TEST(DictionaryEntryReaderTest, ReadsMissingListsAsEmptyAndMissingOrNullOptionalsAsAbsent) {
  const std::vector<EntryCase> cases = {
      {"only word", R"({"word":"run"})", {.word = "run"}},
      {"null phonetic and verb forms",
       R"({"word":"run","phonetic":null,"verbForms":null,"baseForm":null,"license":null,"attribution":null})",
       {.word = "run"}},
      {"unknown keys anywhere are skipped",
       R"({"word":"run","extra":{"deep":[1,2]},"meanings":[{"partOfSpeech":"verb","new":true,
           "definitions":[{"definition":"move fast","x":null}]}]})",
       {.word = "run",
        .meanings = {{.part_of_speech = "verb", .definitions = {{.definition = "move fast"}}}}}},
      {"every field",
       R"({"word":"ran","phonetic":"/ræn/",
           "phonetics":[{"text":"/ræn/","audio":"https://a.test/ran-uk.mp3","region":"uk"},{"region":"us"},{}],
           "meanings":[{"partOfSpeech":"verb","definitions":[{"definition":"moved fast","example":"She ran.",
              "synonyms":["sprinted"],"antonyms":["walked"]}],"synonyms":["dashed"],"antonyms":["crawled"],
              "cefr":"A1","cefrEstimated":true,"translation":"yugurdi"}],
           "uzbekSenses":[{"partOfSpeech":"verb","translation":"yugurmoq","cefr":"A1","cefrEstimated":true,
              "countable":"n/a","examples":["U yugurdi."],"community":true,"contributors":3}],
           "verbForms":{"base":"run","past":"ran","pastParticiple":"run"},
           "baseForm":"run","sourceUrls":["https://a.test/run"],"license":"CC BY-SA 3.0","attribution":"Wiktionary"})",
       {.word = "ran",
        .phonetic = "/ræn/",
        .phonetics = {{"/ræn/", "https://a.test/ran-uk.mp3", PhoneticRegion::Uk},
                      {std::nullopt, std::nullopt, PhoneticRegion::Us},
                      {std::nullopt, std::nullopt, PhoneticRegion::Unspecified}},
        .meanings = {{.part_of_speech = "verb",
                      .definitions = {{"moved fast", "She ran.", {"sprinted"}, {"walked"}}},
                      .synonyms = {"dashed"},
                      .antonyms = {"crawled"},
                      .cefr = "A1",
                      .cefr_estimated = true,
                      .translation = "yugurdi"}},
        .uzbek_senses = {{"verb", "yugurmoq", "A1", true, "n/a", {"U yugurdi."}, true, 3}},
        .verb_forms = VerbForms{"run", "ran", "run"},
        .base_form = "run",
        .source_urls = {"https://a.test/run"},
        .license = "CC BY-SA 3.0",
        .attribution = "Wiktionary"}},
      {"missing flags read as false",
       R"({"word":"go","meanings":[{"partOfSpeech":"verb"}],"uzbekSenses":[{"partOfSpeech":"verb","translation":"bormoq"}]})",
       {.word = "go",
        .meanings = {{.part_of_speech = "verb"}},
        .uzbek_senses = {{.part_of_speech = "verb", .translation = "bormoq"}}}},
  };
  for (const auto& c : cases) {
    const auto entry = read_from(c.json, read_dictionary_entry);
    ASSERT_TRUE(entry.has_value()) << c.name << ": " << entry.error();
    EXPECT_EQ(*entry, c.expected) << c.name;
  }
}

struct RefusalCase {
  std::string name;
  std::string json;
  std::string error;
};

TEST(DictionaryEntryReaderTest, RefusesMissingRequiredKeysNullListsWrongTypesAndRepeatedKeys) {
  const std::vector<RefusalCase> cases = {
      {"empty object", "{}", "missing field `word`"},
      {"not an object", R"("run")",
       "invalid type: string \"run\", expected struct DictionaryEntry"},
      {"word null", R"({"word":null})", "invalid type: null, expected a string"},
      {"word twice", R"({"word":"a","word":"b"})", "duplicate field `word`"},
      {"meanings null", R"({"word":"run","meanings":null})",
       "invalid type: null, expected a sequence"},
      {"phonetics null", R"({"word":"run","phonetics":null})",
       "invalid type: null, expected a sequence"},
      {"source urls null", R"({"word":"run","sourceUrls":null})",
       "invalid type: null, expected a sequence"},
      {"meaning not an object", R"({"word":"run","meanings":[3]})",
       "invalid type: integer `3`, expected struct Meaning"},
      {"meaning without part of speech", R"({"word":"run","meanings":[{}]})",
       "missing field `partOfSpeech`"},
      {"definition without text",
       R"({"word":"run","meanings":[{"partOfSpeech":"verb","definitions":[{"example":"x"}]}]})",
       "missing field `definition`"},
      {"cefrEstimated null",
       R"({"word":"run","meanings":[{"partOfSpeech":"verb","cefrEstimated":null}]})",
       "invalid type: null, expected a boolean"},
      {"region in capitals", R"({"word":"run","phonetics":[{"region":"UK"}]})",
       "unknown variant `UK`, expected one of `uk`, `us`, `unspecified`"},
      {"region null", R"({"word":"run","phonetics":[{"region":null}]})",
       "invalid type: null, expected enum PhoneticRegion"},
      {"uzbek sense without translation",
       R"({"word":"run","uzbekSenses":[{"partOfSpeech":"verb"}]})", "missing field `translation`"},
      {"uzbek sense lacking both names the first", R"({"word":"run","uzbekSenses":[{}]})",
       "missing field `partOfSpeech`"},
      {"community null",
       R"({"word":"run","uzbekSenses":[{"partOfSpeech":"v","translation":"t","community":null}]})",
       "invalid type: null, expected a boolean"},
      {"contributors not an integer",
       R"({"word":"run","uzbekSenses":[{"partOfSpeech":"v","translation":"t","contributors":1.5}]})",
       "invalid type: floating point `1.5`, expected i64"},
      {"verb forms incomplete", R"({"word":"run","verbForms":{"base":"run","past":"ran"}})",
       "missing field `pastParticiple`"},
      {"verb form null",
       R"({"word":"run","verbForms":{"base":"run","past":null,"pastParticiple":"run"}})",
       "invalid type: null, expected a string"},
      {"verb forms not an object", R"({"word":"run","verbForms":[]})",
       "invalid type: sequence, expected struct VerbForms"},
  };
  for (const auto& c : cases) {
    const auto entry = read_from(c.json, read_dictionary_entry);
    ASSERT_FALSE(entry.has_value()) << c.name;
    EXPECT_EQ(entry.error(), c.error) << c.name;
  }
}

TEST(PhoneticRegionReaderTest, ReadsOnlyTheExactTexts) {
  const std::vector<std::pair<std::string, PhoneticRegion>> accepted = {
      {R"("uk")", PhoneticRegion::Uk},
      {R"("us")", PhoneticRegion::Us},
      {R"("unspecified")", PhoneticRegion::Unspecified}};
  for (const auto& [text, region] : accepted)
    EXPECT_EQ(read_from(text, read_phonetic_region), region) << text;
  const std::vector<std::pair<std::string, std::string>> refused = {
      {R"("Us")", "unknown variant `Us`, expected one of `uk`, `us`, `unspecified`"},
      {R"("")", "unknown variant ``, expected one of `uk`, `us`, `unspecified`"},
      {"0", "invalid type: integer `0`, expected enum PhoneticRegion"},
  };
  for (const auto& [text, error] : refused)
    EXPECT_EQ(read_from(text, read_phonetic_region).error(), error) << text;
}

}  // namespace
}  // namespace tessavol::records
