/*
 * Tests the vocabulary item record and its nested records (sense, verb forms, tag, group summary)
 * as written to and read from JSON. Writers are checked for all keys in declared order, with null
 * for absent values. Readers start from a minimal accepted item and change one key at a time
 * through minimal_item_with, which shows for each field whether it is required, may be null, or
 * takes a default. Error texts are compared exactly, including those raised inside nested records
 * and for duplicate keys.
 */
#include "records/vocabulary.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessavol::records {
namespace {

// On a parse failure this records a test failure and returns a default Json, so the reader under
// test still runs.
Json parse(std::string_view text) {
  auto parsed = json::parse_strict(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed ? *parsed : Json();
}

// Collects keys in the order the object yields them. The order tests compare this list against the
// writer's declared order.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// The smallest item a reader accepts: every required key and nothing else.
constexpr std::string_view kMinimalItem =
    R"({"id":"v1","word":"run","status":"learning","isFavorite":false,"reviewEase":2.5,)"
    R"("reviewIntervalDays":3,"reviewRepetitions":1,"createdAt":10,"updatedAt":20,"tags":[]})";

// An empty value_json erases key. Otherwise the key is set or replaced with the parsed value, so a
// new name adds an unknown key. Example: ("tags", "") yields the minimal item without tags.
Json minimal_item_with(std::string_view key, std::string_view value_json) {
  Json item = parse(kMinimalItem);
  if (value_json.empty()) {
    item.erase(std::string(key));
  } else {
    item[std::string(key)] = parse(value_json);
  }
  return item;
}

TEST(VocabularyRecordsTest, ItemWriterEmitsAllThirtyThreeKeysInDeclaredOrderWithNullForAbsent) {
  // Only id, word, status and the two times are set. The dumped text below shows each default:
  // null optionals, empty lists, 2.5 ease, and zeros for the interval, repetitions, evidence and
  // lapses.
  VocabularyItem item;
  item.id = "v1";
  item.word = "run";
  item.status = VocabularyStatus::Difficult;
  item.created_at = 5;
  item.updated_at = 6;
  const Json written = to_json(item);
  EXPECT_EQ(keys_of(written), (std::vector<std::string>{"id",
                                                        "word",
                                                        "translation",
                                                        "definition",
                                                        "partOfSpeech",
                                                        "example",
                                                        "pronunciation",
                                                        "audioUrl",
                                                        "ukPronunciation",
                                                        "usPronunciation",
                                                        "ukAudioUrl",
                                                        "usAudioUrl",
                                                        "verbForms",
                                                        "senses",
                                                        "contextSentence",
                                                        "personalNote",
                                                        "sourceNoteId",
                                                        "sourceNoteTitle",
                                                        "status",
                                                        "isFavorite",
                                                        "reviewEase",
                                                        "reviewIntervalDays",
                                                        "reviewRepetitions",
                                                        "dueAt",
                                                        "lastReviewedAt",
                                                        "recognitionEvidence",
                                                        "recallEvidence",
                                                        "productionEvidence",
                                                        "reviewLapses",
                                                        "createdAt",
                                                        "updatedAt",
                                                        "tags",
                                                        "groups"}));
  EXPECT_EQ(json::dump(written),
            R"({"id":"v1","word":"run","translation":null,"definition":null,"partOfSpeech":null,)"
            R"("example":null,"pronunciation":null,"audioUrl":null,"ukPronunciation":null,)"
            R"("usPronunciation":null,"ukAudioUrl":null,"usAudioUrl":null,"verbForms":null,)"
            R"("senses":[],"contextSentence":null,"personalNote":null,"sourceNoteId":null,)"
            R"("sourceNoteTitle":null,"status":"difficult","isFavorite":false,"reviewEase":2.5,)"
            R"("reviewIntervalDays":0,"reviewRepetitions":0,"dueAt":null,"lastReviewedAt":null,)"
            R"("recognitionEvidence":0,"recallEvidence":0,"productionEvidence":0,"reviewLapses":0,)"
            R"("createdAt":5,"updatedAt":6,"tags":[],"groups":[]})");
}

TEST(VocabularyRecordsTest, NestedRecordsAreWrittenInDeclaredOrder) {
  // The designated initializer leaves out the other Sense members. The text checks that senses
  // still write every key, with null or [] for those not set.
  const Sense sense{.part_of_speech = std::nullopt,
                    .definition = "to move fast",
                    .translation = "yugurmoq",
                    .example = std::nullopt,
                    .synonyms = {"sprint"},
                    .antonyms = {},
                    .cefr = "A1"};
  EXPECT_EQ(json::dump(to_json(sense)),
            R"({"partOfSpeech":null,"definition":"to move fast","translation":"yugurmoq",)"
            R"("example":null,"synonyms":["sprint"],"antonyms":[],"cefr":"A1"})");
  EXPECT_EQ(json::dump(to_json(VerbForms{"run", "ran", "run"})),
            R"({"base":"run","past":"ran","pastParticiple":"run"})");
  EXPECT_EQ(
      json::dump(to_json(Tag{"t1", "Verbs", "#8B5CF6", false, 7, 3})),
      R"({"id":"t1","name":"Verbs","color":"#8B5CF6","isSystem":false,"createdAt":7,"usageCount":3})");
  EXPECT_EQ(json::dump(to_json(VocabularyGroupSummary{"g1", "Travel"})),
            R"({"id":"g1","name":"Travel"})");
  EXPECT_EQ(json::dump(verb_forms_member(std::nullopt)), "null");
}

TEST(VocabularyRecordsTest, NonFiniteEaseIsWrittenAsNullAndThatJsonIsRefused) {
  VocabularyItem item;
  // A NaN ease is written as null, and the reader refuses null for an f64. So an item with a
  // non-finite ease does not survive a round trip.
  item.review_ease = std::numeric_limits<double>::quiet_NaN();
  const Json written = to_json(item);
  EXPECT_TRUE(written["reviewEase"].is_null());
  const auto read = read_vocabulary_item(written);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), "invalid type: null, expected f64");
}

TEST(VocabularyRecordsTest, WrittenItemReadsBackUnchanged) {
  VocabularyItem item;
  item.id = "v1";
  item.word = "take off";
  item.translation = "uchib ketmoq";
  item.verb_forms = VerbForms{"take", "took", "taken"};
  item.senses = {Sense{.definition = "leave the ground", .synonyms = {"depart"}}};
  item.status = VocabularyStatus::Learned;
  item.is_favorite = true;
  item.review_ease = 2.36;
  item.due_at = 99;
  item.recall_evidence = 70;
  item.tags = {Tag{"tag-sys-learned", "Learned", "#1F9D6B", true, 1, 0}};
  item.groups = {VocabularyGroupSummary{"g1", "Travel"}};
  // The item goes through text and back, so the strict parser is also exercised. Comparing dumped
  // text covers every key.
  const auto read = read_vocabulary_item(parse(json::dump(to_json(item))));
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(json::dump(to_json(*read)), json::dump(to_json(item)));
}

struct ItemReadCase {
  std::string name;
  Json input;
  // An empty error means the case must be accepted.
  std::string error;  // empty: accepted
};

TEST(VocabularyRecordsTest, ItemReaderAppliesRequiredAbsentAndDefaultRules) {
  const std::vector<ItemReadCase> cases = {
      {"defaults for missing evidence, senses and groups", parse(kMinimalItem), ""},
      {"tags missing", minimal_item_with("tags", ""), "missing field `tags`"},
      {"tags null", minimal_item_with("tags", "null"), "invalid type: null, expected a sequence"},
      {"senses null", minimal_item_with("senses", "null"),
       "invalid type: null, expected a sequence"},
      {"due time null is absent", minimal_item_with("dueAt", "null"), ""},
      {"due time with a fraction", minimal_item_with("dueAt", "1.5"),
       "invalid type: floating point `1.5`, expected i64"},
      {"integer beyond 64 bits", minimal_item_with("createdAt", "9223372036854775808"),
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"word null", minimal_item_with("word", "null"), "invalid type: null, expected a string"},
      {"ease from an integer", minimal_item_with("reviewEase", "3"), ""},
      {"not an object", parse("[1]"), "invalid type: sequence, expected struct VocabularyItem"},
      {"unknown keys skipped", minimal_item_with("colour", R"({"deep":[1,2]})"), ""},
      {"sense inside named", minimal_item_with("senses", "[3]"),
       "invalid type: integer `3`, expected struct Sense"},
      {"verb forms inside named", minimal_item_with("verbForms", "[]"),
       "invalid type: sequence, expected struct VerbForms"},
      {"tag inside named", minimal_item_with("tags", R"(["x"])"),
       R"(invalid type: string "x", expected struct Tag)"},
      {"group inside named", minimal_item_with("groups", "[true]"),
       "invalid type: boolean `true`, expected struct VocabularyGroupSummary"},
  };
  for (const auto& c : cases) {
    const auto read = read_vocabulary_item(c.input);
    if (c.error.empty()) {
      EXPECT_TRUE(read.has_value()) << c.name << ": " << read.error();
    } else {
      ASSERT_FALSE(read.has_value()) << c.name;
      EXPECT_EQ(read.error(), c.error) << c.name;
    }
  }
  // The minimal item shows the defaults for keys it leaves out: zero evidence and lapses, empty
  // senses and groups, and no due time.
  const auto minimal = read_vocabulary_item(parse(kMinimalItem));
  ASSERT_TRUE(minimal.has_value());
  EXPECT_EQ(minimal->recognition_evidence, 0);
  EXPECT_EQ(minimal->review_lapses, 0);
  EXPECT_TRUE(minimal->senses.empty());
  EXPECT_TRUE(minimal->groups.empty());
  EXPECT_EQ(minimal->due_at, std::nullopt);
  EXPECT_EQ(minimal->status, VocabularyStatus::Learning);
}

TEST(VocabularyRecordsTest, FirstMissingRequiredKeyInDeclaredOrderIsNamed) {
  // With both id and word missing, only id is named, since the first required key in declared
  // order is reported.
  const auto read = read_vocabulary_item(parse(R"({"tags":[],"isFavorite":true})"));
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), "missing field `id`");
  // id and word are present and the optional keys between them are skipped, so status is the next
  // required key missing.
  const auto later = read_vocabulary_item(parse(R"({"id":"a","word":"b","tags":[]})"));
  ASSERT_FALSE(later.has_value());
  EXPECT_EQ(later.error(), "missing field `status`");
}

TEST(VocabularyRecordsTest, KeyGivenTwiceIsRefused) {
  // parse() must accept this text, so the repeated word reaches the reader, which reports it
  // instead of keeping one value.
  const auto read = read_vocabulary_item(parse(
      R"({"id":"v1","word":"a","word":"b","status":"new","isFavorite":false,"reviewEase":2.5,)"
      R"("reviewIntervalDays":0,"reviewRepetitions":0,"createdAt":1,"updatedAt":1,"tags":[]})"));
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), "duplicate field `word`");
  const auto sense = read_sense(parse(R"({"definition":"a","cefr":"A1","cefr":"B2"})"));
  ASSERT_FALSE(sense.has_value());
  EXPECT_EQ(sense.error(), "duplicate field `cefr`");
}

struct StatusCase {
  std::string json;
  std::optional<VocabularyStatus> status;
  std::string error;
};

TEST(VocabularyRecordsTest, StatusIsReadFromItsExactTextOnly) {
  // The tail shared by every unknown-status message. It lists the four names in enum order.
  const std::string listed = "expected one of `new`, `learning`, `difficult`, `learned`";
  const std::vector<StatusCase> cases = {
      {R"("new")", VocabularyStatus::New, ""},
      {R"("learning")", VocabularyStatus::Learning, ""},
      {R"("difficult")", VocabularyStatus::Difficult, ""},
      {R"("learned")", VocabularyStatus::Learned, ""},
      {R"({"learned":null})", VocabularyStatus::Learned, ""},
      {R"("Learned")", std::nullopt, "unknown variant `Learned`, " + listed},
      {R"("mastered")", std::nullopt, "unknown variant `mastered`, " + listed},
      {"3", std::nullopt, "invalid type: integer `3`, expected enum VocabularyStatus"},
  };
  for (const auto& c : cases) {
    const auto read = read_status(parse(c.json));
    if (c.status) {
      ASSERT_TRUE(read.has_value()) << c.json << ": " << read.error();
      EXPECT_EQ(*read, *c.status);
      // Writing back always gives the plain string, so the expected text for the object form is
      // "learned" rather than the input.
      EXPECT_EQ(json::dump(Json(status_text(*read))),
                c.json.starts_with("{") ? R"("learned")" : c.json);
    } else {
      ASSERT_FALSE(read.has_value()) << c.json;
      EXPECT_EQ(read.error(), c.error);
    }
  }
}

TEST(VocabularyRecordsTest, SenseVerbFormsAndTagReadersApplyTheirRules) {
  const auto sense = read_sense(parse(R"({"definition":"a fast pace","extra":1})"));
  ASSERT_TRUE(sense.has_value());
  // Only definition is required in a sense. The extra key is skipped and the rest take Sense's
  // defaults.
  EXPECT_EQ(*sense, (Sense{.definition = "a fast pace"}));

  const std::vector<std::pair<std::string, std::string>> refused = {
      {R"({"translation":"x"})", "missing field `definition`"},
      {R"({"definition":null})", "invalid type: null, expected a string"},
      {R"({"definition":"d","synonyms":null})", "invalid type: null, expected a sequence"},
  };
  for (const auto& [input, error] : refused) {
    const auto read = read_sense(parse(input));
    ASSERT_FALSE(read.has_value()) << input;
    EXPECT_EQ(read.error(), error) << input;
  }

  // All three verb forms are required, and none may be null.
  const auto forms = read_verb_forms(parse(R"({"base":"go","past":"went"})"));
  ASSERT_FALSE(forms.has_value());
  EXPECT_EQ(forms.error(), "missing field `pastParticiple`");
  const auto null_past =
      read_verb_forms(parse(R"({"base":"go","past":null,"pastParticiple":"gone"})"));
  ASSERT_FALSE(null_past.has_value());
  EXPECT_EQ(null_past.error(), "invalid type: null, expected a string");

  const auto tag =
      read_tag(parse(R"({"id":"t","name":"n","color":"#FFF","isSystem":false,"createdAt":4})"));
  ASSERT_TRUE(tag.has_value());
  // A missing usageCount defaults to 0, but a null one is refused. The refusal inside read_tags is
  // reported with the same text as for a single tag.
  EXPECT_EQ(tag->usage_count, 0);
  const auto tag_null_count = read_tags(parse(
      R"([{"id":"t","name":"n","color":"#FFF","isSystem":false,"createdAt":4,"usageCount":null}])"));
  ASSERT_FALSE(tag_null_count.has_value());
  EXPECT_EQ(tag_null_count.error(), "invalid type: null, expected i64");
}

}  // namespace
}  // namespace tessavol::records
