/*
 * Tests how DictionaryEntry records and their nested parts are read from and written to JSON.
 * read_dictionary_entry runs through read_from against both object and positional-array input, and
 * refusals are compared on their exact error text. serialize_dictionary_entry is checked for key
 * order, nulls and empty lists, and for round trips through parse_dictionary_entry. The remaining
 * tests cover PhoneticRegion text, LookupResult output via to_json and provider_text, and the
 * has_definition_or_sense check.
 */
#include "records/dictionary.hpp"

#include <gtest/gtest.h>

#include "json_read.hpp"
#include "support/json_text.hpp"

namespace tessavol::records {
namespace {

using testing::read_from;

// A reader case holds a label printed on failure, the input text, and the entry it must produce.
struct EntryCase {
  std::string name;
  std::string json;
  DictionaryEntry expected;
};

TEST(DictionaryEntryReaderTest, ReadsMissingListsAsEmptyAndMissingOrNullOptionalsAsAbsent) {
  // Designated initialisers leave unnamed members at their defaults, so {.word = "run"} means
  // empty lists and absent optionals. The second case shows an explicit null reads the same as a
  // missing key for optional members. In the full case, a phonetic given as {} reads with both
  // strings absent and the region unspecified.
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
    // read_from parses the text and applies the given reader. The result holds either the entry or
    // an error message, which is printed when the case fails.
    const auto entry = read_from(c.json, read_dictionary_entry);
    ASSERT_TRUE(entry.has_value()) << c.name << ": " << entry.error();
    EXPECT_EQ(*entry, c.expected) << c.name;
  }
}

// A refusal case pairs an input with the exact message expected, so any change to the reader's
// error wording breaks these cases.
struct RefusalCase {
  std::string name;
  std::string json;
  std::string error;
};

TEST(DictionaryEntryReaderTest, RefusesMissingRequiredKeysNullListsWrongTypesAndRepeatedKeys) {
  // List members (meanings, phonetics, sourceUrls) refuse null even though optional members accept
  // it. A nested record reports its own missing field, and when several are missing, the first in
  // declared order is named. Arrays are accepted wherever objects are, so an empty array reports
  // the first required field. An 11-value entry array is refused against the 10 members.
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
      {"verb forms not an object", R"({"word":"run","verbForms":"run"})",
       "invalid type: string \"run\", expected struct VerbForms"},
      {"verb forms as an empty array", R"({"word":"run","verbForms":[]})", "missing field `base`"},
      {"entry as an empty array", "[]", "missing field `word`"},
      {"entry array longer than its keys", R"(["run",null,[],[],[],null,null,[],null,null,1])",
       "invalid length 11, expected struct DictionaryEntry with 10 elements"},
      {"meaning array without part of speech", R"({"word":"run","meanings":[[]]})",
       "missing field `partOfSpeech`"},
      {"phonetic array with a wrong type", R"({"word":"run","phonetics":[[1]]})",
       "invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    const auto entry = read_from(c.json, read_dictionary_entry);
    // ASSERT stops here if a case is wrongly accepted, because error() would then have nothing to
    // return.
    ASSERT_FALSE(entry.has_value()) << c.name;
    EXPECT_EQ(entry.error(), c.error) << c.name;
  }
}

// Region texts are matched exactly. A change of case or an empty string gives an unknown-variant
// error, and a non-string gives an invalid-type error.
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
  // Calling error() on the result assumes each of these texts is refused.
  for (const auto& [text, error] : refused)
    EXPECT_EQ(read_from(text, read_phonetic_region).error(), error) << text;
}

// In positional form, values follow the struct's declared order, and trailing values may be left
// out, reading as their defaults. For example, ["/rɑn/"] gives the text only, with no audio and
// the region unspecified. A definition with three values leaves antonyms empty, and a two-value
// Uzbek sense fills only part of speech and translation.
TEST(DictionaryEntryReaderTest, ReadsEachRecordGivenAsAnArrayOfItsValuesInDeclaredOrder) {
  const std::vector<EntryCase> cases = {
      {"word alone", R"(["run"])", {.word = "run"}},
      {"every record positional",
       R"(["ran","/ræn/",[["/ræn/","https://a.test/ran-us.mp3","us"],["/rɑn/"]],
           [["verb",[["moved fast","She ran.",["sprinted"]]],["dashed"],[],"A1",true,"yugurdi"]],
           [["verb","yugurdi",null,false,"n/a",["U yugurdi."],true,3]],
           ["run","ran","run"],"run",["https://a.test/ran"],"CC BY-SA 4.0","Wiktionary"])",
       {.word = "ran",
        .phonetic = "/ræn/",
        .phonetics = {{"/ræn/", "https://a.test/ran-us.mp3", PhoneticRegion::Us},
                      {"/rɑn/", std::nullopt, PhoneticRegion::Unspecified}},
        .meanings = {{.part_of_speech = "verb",
                      .definitions = {{"moved fast", "She ran.", {"sprinted"}, {}}},
                      .synonyms = {"dashed"},
                      .cefr = "A1",
                      .cefr_estimated = true,
                      .translation = "yugurdi"}},
        .uzbek_senses = {{"verb", "yugurdi", std::nullopt, false, "n/a", {"U yugurdi."}, true, 3}},
        .verb_forms = VerbForms{"run", "ran", "run"},
        .base_form = "run",
        .source_urls = {"https://a.test/ran"},
        .license = "CC BY-SA 4.0",
        .attribution = "Wiktionary"}},
      {"objects and arrays mixed",
       R"({"word":"go","uzbekSenses":[["verb","bormoq"]]})",
       {.word = "go", .uzbek_senses = {{.part_of_speech = "verb", .translation = "bormoq"}}}},
  };
  for (const auto& c : cases) {
    const auto entry = read_from(c.json, read_dictionary_entry);
    ASSERT_TRUE(entry.has_value()) << c.name << ": " << entry.error();
    EXPECT_EQ(*entry, c.expected) << c.name;
  }
}

// Returns an entry with every member filled. It includes non-ASCII text, embedded quotes, a
// definition given only its text, and an Uzbek sense with an empty part of speech, so one round
// trip covers each writer path.
DictionaryEntry full_entry() {
  return {.word = "o‘qimoq",
          .phonetic = "/riːd/",
          .phonetics = {{"/riːd/", "https://a.test/read-uk.mp3", PhoneticRegion::Uk},
                        {std::nullopt, std::nullopt, PhoneticRegion::Unspecified}},
          .meanings = {{.part_of_speech = "verb",
                        .definitions = {{"look at words", "I read \"books\".", {"study"}, {}},
                                        {"say aloud"}},
                        .synonyms = {"peruse"},
                        .antonyms = {"ignore"},
                        .cefr = "A1",
                        .cefr_estimated = false,
                        .translation = "o‘qimoq"}},
          .uzbek_senses = {{"verb", "o‘qimoq", "A1", true, "countable", {"Men o‘qiyman."}, true, 3},
                           {"", "mutolaa qilmoq"}},
          .verb_forms = VerbForms{"read", "read", "read"},
          .base_form = "read",
          .source_urls = {"https://a.test/read"},
          .license = "CC BY-SA 4.0",
          .attribution = "Wiktionary · CC BY-SA 4.0"};
}

TEST(DictionaryEntryWriterTest, WritesEveryKeyInDeclaredOrderWithNullsAndEmptyLists) {
  // Every member is written even when empty, with optionals as null and lists as [], in declared
  // order and with no whitespace.
  EXPECT_EQ(
      serialize_dictionary_entry({.word = "run"}),
      R"({"word":"run","phonetic":null,"phonetics":[],"meanings":[],"uzbekSenses":[],)"
      R"("verbForms":null,"baseForm":null,"sourceUrls":[],"license":null,"attribution":null})");
  // The default phonetic {} must write its region as "unspecified". The two senses show
  // contributors written as null when absent and as a number when set.
  const DictionaryEntry nested{
      .word = "go",
      .phonetics = {{}},
      .meanings = {{.part_of_speech = "verb", .definitions = {{.definition = "move"}}}},
      .uzbek_senses = {{.part_of_speech = "verb", .translation = "bormoq"},
                       {.part_of_speech = "verb", .translation = "ketmoq", .contributors = 3}}};
  EXPECT_EQ(
      serialize_dictionary_entry(nested),
      R"({"word":"go","phonetic":null,"phonetics":[{"text":null,"audio":null,"region":"unspecified"}],)"
      R"("meanings":[{"partOfSpeech":"verb","definitions":[{"definition":"move","example":null,)"
      R"("synonyms":[],"antonyms":[]}],"synonyms":[],"antonyms":[],"cefr":null,"cefrEstimated":false,)"
      R"("translation":null}],"uzbekSenses":[{"partOfSpeech":"verb","translation":"bormoq","cefr":null,)"
      R"("cefrEstimated":false,"countable":null,"examples":[],"community":false,"contributors":null},)"
      R"({"partOfSpeech":"verb","translation":"ketmoq","cefr":null,"cefrEstimated":false,)"
      R"("countable":null,"examples":[],"community":false,"contributors":3}],"verbForms":null,)"
      R"("baseForm":null,"sourceUrls":[],"license":null,"attribution":null})");
}

TEST(DictionaryEntryWriterTest, WritesNonAsciiAsItIsAndReadsBackAnEqualEntry) {
  const std::string text = serialize_dictionary_entry(full_entry());
  EXPECT_NE(text.find("\"word\":\"o‘qimoq\""), std::string::npos) << text;
  EXPECT_NE(text.find("Wiktionary · CC BY-SA 4.0"), std::string::npos) << text;
  // The writer output is a single line.
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // Reading the written text back must give an entry equal to the original, and the same holds
  // below for a minimal entry with everything empty or absent.
  EXPECT_EQ(parse_dictionary_entry(text), full_entry());
  const DictionaryEntry empty{.word = "run"};
  EXPECT_EQ(parse_dictionary_entry(serialize_dictionary_entry(empty)), empty);
}

TEST(DictionaryEntryReaderTest, RefusesAPayloadThatIsNotJson) {
  // Text that is not JSON, including an empty string, gives no value rather than an entry.
  EXPECT_FALSE(parse_dictionary_entry("not json").has_value());
  EXPECT_FALSE(parse_dictionary_entry("").has_value());
}

TEST(LookupResultWriterTest, WritesTheEntryAndTheAnswerFieldsInOrder) {
  // The expected JSON below shows the positional order of a LookupResult: entry, provider,
  // fromCache, stale, fetchedAt.
  const LookupResult offline{
      {.word = "go"}, DictionaryProvider::Offline, false, false, 1700000000123};
  EXPECT_EQ(
      json::dump(to_json(offline)),
      R"({"entry":)" + serialize_dictionary_entry({.word = "go"}) +
          R"(,"provider":"offline","fromCache":false,"stale":false,"fetchedAt":1700000000123})");
  // A negative fetchedAt must pass through unchanged.
  const LookupResult cached{{.word = "go"}, DictionaryProvider::Wiktionary, true, true, -5};
  const auto written = to_json(cached);
  EXPECT_EQ(written["provider"], "wiktionary");
  EXPECT_EQ(written["fromCache"], true);
  EXPECT_EQ(written["stale"], true);
  EXPECT_EQ(written["fetchedAt"], -5);
  // Provider names are written in lower camel case.
  EXPECT_EQ(provider_text(DictionaryProvider::FreeDictionary), "freeDictionary");
}

// An entry counts as usable once any meaning has at least one definition or there is at least one
// Uzbek sense. A meaning with no definitions does not count, while a sense with an empty part of
// speech does.
TEST(DictionaryEntryTest, IsUsableWithADefinitionOrAnUzbekSense) {
  EXPECT_FALSE(has_definition_or_sense({.word = "x"}));
  EXPECT_FALSE(has_definition_or_sense({.word = "x", .meanings = {{.part_of_speech = "noun"}}}));
  EXPECT_TRUE(has_definition_or_sense(
      {.word = "x", .meanings = {{.part_of_speech = "noun", .definitions = {{"a thing"}}}}}));
  EXPECT_TRUE(has_definition_or_sense({.word = "x", .uzbek_senses = {{"", "narsa"}}}));
}

}  // namespace
}  // namespace tessavol::records
