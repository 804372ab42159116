/*
 * Tests the vocabulary commands through NotebookTest: saving (with merging into an entry of the
 * same normalised word), patching, reading, finding by word, favourites, single and bulk deletes,
 * paging and listing. Entries are made with save and save_id. The database is read or adjusted
 * with exec, scalar and text to set times and states the commands would not, so later checks can
 * tell which rows were touched. Tables of cases drive most checks, and each refusal is checked by
 * its code or message and by what remains stored.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/notebook.hpp"

namespace tessavol::testing {
namespace {

// Joins times copies of piece; with multi-byte pieces, the byte length differs from the character
// count that the limits use.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Names of the item's tags in answer order.
std::vector<std::string> tag_names(const Json& item) {
  std::vector<std::string> names;
  for (const auto& tag : item["tags"]) names.push_back(tag["name"]);
  return names;
}

// Definition text of each sense in answer order.
std::vector<std::string> definitions(const Json& item) {
  std::vector<std::string> out;
  for (const auto& sense : item["senses"]) out.push_back(sense["definition"]);
  return out;
}

// Builds a senses array whose senses hold a definition and no other field.
Json senses_with_definitions(const std::vector<std::string>& texts) {
  Json senses = Json::array();
  for (const auto& text : texts) senses.push_back({{"definition", text}});
  return senses;
}

using VocabularySaveTest = NotebookTest;

// "run!" normalises to the same word as "Run", so the second save updates the first entry. Id,
// spelling, creation time, favourite flag, due time and recall evidence are kept, the earlier
// translation survives, the new definition is added, and only one row exists.
TEST_F(VocabularySaveTest, SameNormalizedWordMergesKeepingIdCreationFavouriteAndDueTime) {
  const Json first = save("Run", {{"translation", "yugurmoq"}});
  const std::string id = first["id"];
  call_ok("vocabulary_set_favorite", {{"id", id}, {"value", true}});
  // Sets scheduling fields by hand, since no command used here sets them, so the merge can be
  // shown to leave them alone.
  exec("UPDATE vocabulary SET due_at = 12345, recall_evidence = 60 WHERE id = '" + id + "'");

  const Json merged = save("run!", {{"definition", "to move fast"}});
  EXPECT_EQ(merged["id"], id);
  EXPECT_EQ(merged["word"], "Run");
  EXPECT_EQ(merged["createdAt"], first["createdAt"]);
  EXPECT_EQ(merged["isFavorite"], true);
  EXPECT_EQ(merged["dueAt"], 12345);
  EXPECT_EQ(merged["recallEvidence"], 60);
  EXPECT_EQ(merged["translation"], "yugurmoq");
  EXPECT_EQ(merged["definition"], "to move fast");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary"), 1);
}

// stored is the word expected in the answer; message is the refusal text expected when stored is
// empty.
struct WordCase {
  std::string name;
  std::string word;
  std::string stored;  // empty: refused with message
  std::string message;
};

// The 80-character limit counts characters, so 80 four-byte letters (320 bytes) pass and 81
// letters of any width are refused. Blank input and input with no letters or digits get their own
// messages, and inner blanks collapse. Five cases are accepted, each a distinct word, hence five
// rows.
TEST_F(VocabularySaveTest, WordLimitsCountCharactersNotBytes) {
  const std::string too_long = "That selection is too long to save as a vocabulary entry.";
  const std::vector<WordCase> cases = {
      {"80 ASCII letters", repeat("a", 80), repeat("a", 80), ""},
      {"81 ASCII letters", repeat("b", 81), "", too_long},
      {"80 Cyrillic letters", repeat("ж", 80), repeat("ж", 80), ""},
      {"81 Cyrillic letters", repeat("д", 81), "", too_long},
      {"80 four-byte letters", repeat("𝐀", 80), repeat("𝐀", 80), ""},
      {"81 four-byte letters", repeat("𝐁", 81), "", too_long},
      {"only white space", " \t\n ", "", "Select a word to save first."},
      {"dots", "...", "", "That selection has no letters to save."},
      {"a dash", "—", "", "That selection has no letters to save."},
      {"runs of blanks collapse", "  take   off ", "take off", ""},
      {"digits count as letters", "2nd", "2nd", ""},
  };
  for (const auto& c : cases) {
    const Reply reply = call("vocabulary_save", {{"input", {{"word", c.word}}}});
    if (c.stored.empty()) {
      EXPECT_EQ(reply.code(), "VALIDATION") << c.name << ": " << reply;
      EXPECT_EQ(reply.message(), c.message) << c.name;
    } else {
      ASSERT_TRUE(reply.ok()) << c.name << ": " << reply;
      EXPECT_EQ(reply.value["word"], c.stored) << c.name;
    }
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary"), 5);
}

// Only the first twelve non-blank senses are kept. The blank fourth is skipped, so meaning 13 is
// the twelfth kept one.
TEST_F(VocabularySaveTest, FifteenSensesKeepTwelveSkippingTheBlankFourth) {
  std::vector<std::string> texts;
  for (int i = 1; i <= 15; ++i) texts.push_back("meaning " + std::to_string(i));
  texts[3] = "   ";
  texts[13] = repeat("x", 5000);  // beyond the twelfth kept sense: never examined
  const Json saved = save("set", {{"senses", senses_with_definitions(texts)}});
  EXPECT_EQ(definitions(saved),
            (std::vector<std::string>{"meaning 1", "meaning 2", "meaning 3", "meaning 5",
                                      "meaning 6", "meaning 7", "meaning 8", "meaning 9",
                                      "meaning 10", "meaning 11", "meaning 12", "meaning 13"}));
}

// Within a sense, text is trimmed and a blank part of speech becomes null. Synonyms are trimmed,
// blanks dropped, duplicates removed without regard to case (the first spelling is kept), and one
// over 80 characters is dropped. The stored JSON matches the answer, with absent fields written as
// null or empty arrays.
TEST_F(VocabularySaveTest, SenseFieldsAreCleanedAndStoredCompactly) {
  const Json saved =
      save("big", {{"senses",
                    {{{"definition", "  large  "},
                      {"partOfSpeech", "  "},
                      {"synonyms", {"Big", " big ", "", "Large", "LARGE", repeat("s", 81)}},
                      {"antonyms", Json::array()}}}}});
  EXPECT_EQ(saved["senses"].dump(),
            R"([{"partOfSpeech":null,"definition":"large","translation":null,"example":null,)"
            R"("synonyms":["Big","Large"],"antonyms":[],"cefr":null}])");
  EXPECT_EQ(text("SELECT senses FROM vocabulary"),
            R"([{"partOfSpeech":null,"definition":"large","translation":null,"example":null,)"
            R"("synonyms":["Big","Large"],"antonyms":[],"cefr":null}])");
  // Senses that are all blank, and verb forms with a blank base, are stored as NULL rather than as
  // an empty array or object.
  save("empty", {{"senses", senses_with_definitions({" ", ""})},
                 {"verbForms", {{"base", " "}, {"past", "went"}, {"pastParticiple", "gone"}}}});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary WHERE word = 'empty' AND senses IS NULL AND "
                   "verb_forms IS NULL"),
            1);
}

// Input to vocabulary_save and the refusal message expected for it.
struct RefusedInputCase {
  std::string name;
  Json input;
  std::string message;
};

// Each refusal, including one raised by a tag after the entry row was inserted, leaves no
// vocabulary row and only the four built-in tags. The valid Fresh tag from the same input is not
// kept either. The limits tested are 4000 characters for translation and definition, 80 for a verb
// form and 40 for a tag name.
TEST_F(VocabularySaveTest, RefusedInputLeavesNothingBehind) {
  const std::vector<RefusedInputCase> cases = {
      {"long translation",
       {{"word", "alpha"}, {"translation", repeat("t", 4001)}},
       "That text is too long to save."},
      {"long verb",
       {{"word", "alpha"},
        {"verbForms", {{"base", repeat("v", 81)}, {"past", ""}, {"pastParticiple", ""}}}},
       "That verb is too long to save."},
      {"long definition after a valid word",
       {{"word", "alpha"}, {"senses", senses_with_definitions({"fine", repeat("d", 4001)})}},
       "A definition in this entry is too long to store."},
      {"a failing tag after the insert",
       {{"word", "alpha"}, {"tags", {"Fresh", repeat("n", 41)}}},
       "That tag name is too long."},
  };
  for (const auto& c : cases) {
    const Reply reply = call("vocabulary_save", {{"input", c.input}});
    EXPECT_EQ(reply.message(), c.message) << c.name << ": " << reply;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary"), 0) << c.name;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM tags"), 4) << c.name;
  }
}

// On merge, blank or null text, verb forms with a blank base, all-blank senses and an empty tag
// list all leave the stored values as they were. Non-blank senses replace the old ones outright,
// while given tags are added to those already there (Motion joins Verbs), with New still listed
// first.
TEST_F(VocabularySaveTest, MergeNeverClearsAField) {
  const Json verb = {{"base", "run"}, {"past", "ran"}, {"pastParticiple", "run"}};
  save("run", {{"translation", "yugurmoq"},
               {"example", "I run."},
               {"personalNote", "mine"},
               {"verbForms", verb},
               {"senses", senses_with_definitions({"one", "two", "three", "four"})},
               {"tags", {"Verbs"}}});
  const Json merged =
      save("run", {{"translation", "   "},
                   {"example", ""},
                   {"personalNote", nullptr},
                   {"verbForms", {{"base", ""}, {"past", "x"}, {"pastParticiple", "y"}}},
                   {"senses", senses_with_definitions({" ", ""})},
                   {"tags", Json::array()}});
  EXPECT_EQ(merged["translation"], "yugurmoq");
  EXPECT_EQ(merged["example"], "I run.");
  EXPECT_EQ(merged["personalNote"], "mine");
  EXPECT_EQ(merged["verbForms"], verb);
  EXPECT_EQ(definitions(merged), (std::vector<std::string>{"one", "two", "three", "four"}));
  EXPECT_EQ(tag_names(merged), (std::vector<std::string>{"New", "Verbs"}));

  const Json replaced =
      save("RUN", {{"senses", senses_with_definitions({"five", "six"})}, {"tags", {"Motion"}}});
  EXPECT_EQ(definitions(replaced), (std::vector<std::string>{"five", "six"}));
  EXPECT_EQ(tag_names(replaced), (std::vector<std::string>{"New", "Motion", "Verbs"}));
}

// New entries get the New tag, and a merge without a status keeps it. Saving as learned swaps New
// for Learned, and learning has no status tag at all.
TEST_F(VocabularySaveTest, StatusTagFollowsTheSavedStatus) {
  EXPECT_EQ(tag_names(save("walk")), (std::vector<std::string>{"New"}));
  const Json kept = save("walk", {{"translation", "yurmoq"}});
  EXPECT_EQ(kept["status"], "new");
  EXPECT_EQ(tag_names(kept), (std::vector<std::string>{"New"}));
  const Json learned = save("walk", {{"status", "learned"}});
  EXPECT_EQ(learned["status"], "learned");
  EXPECT_EQ(tag_names(learned), (std::vector<std::string>{"Learned"}));
  EXPECT_EQ(tag_names(save("swim", {{"status", "learning"}})), std::vector<std::string>{});
}

// With remember_vocabulary_group on, a save also joins the active group unless noGroup is true,
// and naming the active group again does not add it twice. An unknown group id refuses the whole
// save, so the word is not stored.
TEST_F(VocabularySaveTest, RememberedActiveGroupIsJoinedUnlessOptedOut) {
  const std::string active = create_group("Active");
  const std::string listed = create_group("Listed");
  // Both settings are written by hand, the active group id being the one created above.
  exec(
      "INSERT INTO settings (key, value, updated_at) VALUES ('remember_vocabulary_group', 'true', "
      "0), "
      "('active_vocabulary_group_id', '" +
      active + "', 0)");
  const auto group_count = [&](const Json& item) { return item["groups"].size(); };
  EXPECT_EQ(group_count(save("one", {{"groupIds", {listed}}})), 2u);
  EXPECT_EQ(group_count(save("two", {{"groupIds", {listed, active}}})), 2u);
  EXPECT_EQ(group_count(save("three", {{"groupIds", {listed}}, {"noGroup", true}})), 1u);

  const Reply missing =
      call("vocabulary_save", {{"input", {{"word", "four"}, {"groupIds", {"nope"}}}}});
  EXPECT_EQ(missing.message(), "That vocabulary group could not be found");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary WHERE word = 'four'"), 0);
}

// Saving into groups the entry already belongs to writes nothing: the group's updated_at and the
// membership's created_at stay at 1. Adding a new group raises updated_at on both groups, while
// the old membership keeps its creation time.
TEST_F(VocabularySaveTest, SavingIntoAGroupItIsInAlreadyTouchesNothing) {
  const std::string old_group = create_group("Old");
  const std::string new_group = create_group("New ones");
  save("tree", {{"groupIds", {old_group}}});
  // Setting these times to 1 makes any later write show up as a larger value.
  exec(
      "UPDATE vocabulary_groups SET updated_at = 1; UPDATE vocabulary_group_memberships SET "
      "created_at = 1");
  save("tree", {{"groupIds", {old_group}}});
  EXPECT_EQ(scalar("SELECT MAX(updated_at) FROM vocabulary_groups"), 1);
  save("tree", {{"groupIds", {old_group, new_group}}});
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary_groups WHERE updated_at > 1"), 2);
  EXPECT_EQ(scalar("SELECT created_at FROM vocabulary_group_memberships WHERE group_id = '" +
                   old_group + "'"),
            1);
}

// When no context sentence is given (a blank one counts as none), the sentence holding the word is
// taken from the note's plain text, ending punctuation included. The note id is trimmed, a blank
// title answers null, and an id naming no note is dropped along with any context.
TEST_F(VocabularySaveTest, ContextSentenceComesFromTheSourceNoteWhenNotGiven) {
  exec(
      "INSERT INTO notes (id, title, content_html, content_text, created_at, updated_at) VALUES "
      "('n1', '   ', '', 'We met at noon. The river was wide! Then we left.', 1, 1)");
  const Json taken = save("river", {{"sourceNoteId", " n1 "}, {"contextSentence", "   "}});
  EXPECT_EQ(taken["contextSentence"], "The river was wide!");
  EXPECT_EQ(taken["sourceNoteId"], "n1");
  EXPECT_EQ(taken["sourceNoteTitle"], nullptr);
  const Json gone = save("lake", {{"sourceNoteId", "deleted-note"}});
  EXPECT_EQ(gone["sourceNoteId"], nullptr);
  EXPECT_EQ(gone["contextSentence"], nullptr);
}

using VocabularyUpdateTest = NotebookTest;

// expected is the value the answer field named by key must hold after the patch.
struct PatchCase {
  std::string name;
  Json patch;
  std::string key;  // answer key checked
  Json expected;
};

// In a patch, null or a missing field keeps the stored value, empty or blank text clears it to
// null, and any other value is trimmed and set. Verb forms with a blank base clear, and an empty
// senses array clears the senses. Each case works on a fresh copy of the same entry.
TEST_F(VocabularyUpdateTest, NullLeavesEmptyAndBlankClearAndValueSets) {
  const Json verb = {{"base", "go"}, {"past", "went"}, {"pastParticiple", "gone"}};
  const std::vector<PatchCase> cases = {
      {"text null keeps", {{"translation", nullptr}}, "translation", "bormoq"},
      {"text empty clears", {{"translation", ""}}, "translation", nullptr},
      {"text blank clears", {{"translation", "   "}}, "translation", nullptr},
      {"text value sets (trimmed)", {{"translation", " ketmoq "}}, "translation", "ketmoq"},
      {"note blank clears", {{"personalNote", "  "}}, "personalNote", nullptr},
      {"verb forms not given keep", {{"translation", "x"}}, "verbForms", verb},
      {"verb forms with blank base clear",
       {{"verbForms", {{"base", ""}, {"past", "went"}, {"pastParticiple", "gone"}}}},
       "verbForms",
       nullptr},
      {"senses not given keep", Json::object(), "senses", senses_with_definitions({"move"})},
      {"senses empty clear", {{"senses", Json::array()}}, "senses", Json::array()},
      {"favourite null keeps", {{"isFavorite", nullptr}}, "isFavorite", false},
      {"favourite value sets", {{"isFavorite", true}}, "isFavorite", true},
      {"status value sets", {{"status", "difficult"}}, "status", "difficult"},
  };
  for (const auto& c : cases) {
    const std::string id = save("go", {{"translation", "bormoq"},
                                       {"personalNote", "note"},
                                       {"verbForms", verb},
                                       {"senses", senses_with_definitions({"move"})}})["id"];
    const Json updated = call_ok("vocabulary_update", {{"id", id}, {"patch", c.patch}});
    Json expected = c.expected;
    // The stored sense comes back with every field filled in, so the expected single-definition
    // sense is swapped for its full form; the empty expectation of the clearing case is left as it
    // is.
    if (c.key == "senses" && !expected.empty())
      expected = Json::parse(
          R"([{"partOfSpeech":null,"definition":"move","translation":null,"example":null,"synonyms":[],"antonyms":[],"cefr":null}])");
    EXPECT_EQ(updated[c.key], expected) << c.name;
    // Without this delete, the next case's save would merge into this entry, whose fields the
    // patch has already changed.
    call_ok("vocabulary_delete", {{"id", id}});
  }
}

// Tags and groupIds in a patch replace the whole set. An empty tag list removes even the New
// status tag, unless a status in the same patch adds its own. Group ids are trimmed and
// deduplicated, and leaving a group bumps only that group's updated_at. An unknown group id
// refuses the patch, so its word change is not applied either.
TEST_F(VocabularyUpdateTest, TagsAndGroupsBecomeExactlyTheGivenOnes) {
  const std::string g1 = create_group("G1");
  const std::string g2 = create_group("G2");
  const std::string id = save("stone", {{"tags", {"Rocks"}}, {"groupIds", {g1}}})["id"];

  const Json no_tags =
      call_ok("vocabulary_update", {{"id", id}, {"patch", {{"tags", Json::array()}}}});
  EXPECT_EQ(tag_names(no_tags), std::vector<std::string>{});
  const Json difficult =
      call_ok("vocabulary_update",
              {{"id", id}, {"patch", {{"tags", Json::array()}, {"status", "difficult"}}}});
  EXPECT_EQ(tag_names(difficult), (std::vector<std::string>{"Difficult"}));

  const Json one_group =
      call_ok("vocabulary_update", {{"id", id}, {"patch", {{"groupIds", {g2, g2 + " "}}}}});
  ASSERT_EQ(one_group["groups"].size(), 1u);
  EXPECT_EQ(one_group["groups"][0]["id"], g2);

  exec("UPDATE vocabulary_groups SET updated_at = 1");
  const Json none =
      call_ok("vocabulary_update", {{"id", id}, {"patch", {{"groupIds", Json::array()}}}});
  EXPECT_EQ(none["groups"], Json::array());
  EXPECT_GT(scalar("SELECT updated_at FROM vocabulary_groups WHERE id = '" + g2 + "'"), 1);
  EXPECT_EQ(scalar("SELECT updated_at FROM vocabulary_groups WHERE id = '" + g1 + "'"), 1);

  const Reply missing =
      call("vocabulary_update", {{"id", id}, {"patch", {{"groupIds", {"nope"}}, {"word", "x"}}}});
  EXPECT_EQ(missing.message(), "That vocabulary group could not be found");
  EXPECT_EQ(text("SELECT word FROM vocabulary"), "stone");
}

// A rename is checked against other entries' normalised words, so "walk" clashes with "Walk!" and
// the refused patch changes nothing, not even the translation. Changing the case of the entry's
// own word is allowed.
TEST_F(VocabularyUpdateTest, RenamingOntoAnotherEntrysWordIsRefused) {
  const std::string run = save("Run")["id"];
  save("Walk!");
  const Reply refused =
      call("vocabulary_update", {{"id", run}, {"patch", {{"word", "walk"}, {"translation", "x"}}}});
  EXPECT_EQ(refused.code(), "VALIDATION");
  EXPECT_EQ(refused.message(), "You already have that word in your vocabulary.");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary WHERE word = 'Run' AND translation IS NULL"),
            1);

  EXPECT_EQ(call_ok("vocabulary_update", {{"id", run}, {"patch", {{"word", "run"}}}})["word"],
            "run");
  EXPECT_EQ(call("vocabulary_update", {{"id", run}, {"patch", {{"word", ""}}}}).message(),
            "Select a word to save first.");
  EXPECT_EQ(call("vocabulary_update", {{"id", "nope"}, {"patch", Json::object()}}).message(),
            "That word could not be found");
}

using VocabularyCommandsTest = NotebookTest;

// Stored senses or verb forms that are not JSON, carry trailing text, or lack a required part (a
// definition, the past participle) read as an empty senses list and null verb forms rather than
// failing the read.
TEST_F(VocabularyCommandsTest, UnreadableStoredJsonReadsAsNothing) {
  const std::vector<std::pair<std::string, std::string>> stored = {
      {"not json", "{}"},
      {R"([{"definition":"a"}] trailing)",
       R"({"base":"go","past":"went","pastParticiple":"gone"} x)"},
      {R"([{"example":"no definition"}])", R"({"base":"go","past":"went"})"},
  };
  for (const auto& [senses, verb_forms] : stored) {
    // Each pass replaces the only row, so v1 holds the current pair; it is written raw so the
    // save's checks do not apply.
    exec(fmt::format(
        "DELETE FROM vocabulary; INSERT INTO vocabulary (id, word, normalized_word, created_at, "
        "updated_at, senses, verb_forms) VALUES ('v1', 'go', 'go', 1, 1, '{}', '{}')",
        senses, verb_forms));
    const Json item = call_ok("vocabulary_get", {{"id", "v1"}});
    EXPECT_EQ(item["senses"], Json::array()) << senses;
    EXPECT_EQ(item["verbForms"], nullptr) << verb_forms;
  }
  EXPECT_EQ(call("vocabulary_get", {{"id", "v2"}}).message(), "That word could not be found");
}

// The lookup applies the save's normalisation, so "  RUN!! " finds Run; a word with no letters, or
// an unknown word, answers null.
TEST_F(VocabularyCommandsTest, FindByWordUsesTheNormalizedKey) {
  const std::string id = save("Run")["id"];
  EXPECT_EQ(call_ok("vocabulary_find_by_word", {{"word", "  RUN!! "}})["id"], id);
  EXPECT_EQ(call_ok("vocabulary_find_by_word", {{"word", "..."}}), nullptr);
  EXPECT_EQ(call_ok("vocabulary_find_by_word", {{"word", "walk"}}), nullptr);
}

// Setting the favourite flag raises updatedAt even when the value is unchanged, which is why
// updated_at is first set to 1. A non-boolean value is refused.
TEST_F(VocabularyCommandsTest, FavouriteAndDeleteAnswerNotFoundForMissingEntries) {
  const std::string id = save("leaf")["id"];
  exec("UPDATE vocabulary SET updated_at = 1");
  const Json marked = call_ok("vocabulary_set_favorite", {{"id", id}, {"value", false}});
  EXPECT_GT(marked["updatedAt"].get<std::int64_t>(), 1);
  EXPECT_EQ(call("vocabulary_set_favorite", {{"id", "nope"}, {"value", true}}).message(),
            "That word could not be found");
  EXPECT_TRUE(call("vocabulary_set_favorite", {{"id", id}, {"value", "yes"}}).is_refusal());
  EXPECT_EQ(call_ok("vocabulary_delete", {{"id", id}}), nullptr);
  EXPECT_EQ(call("vocabulary_delete", {{"id", id}}).message(), "That word could not be found");
}

struct DeleteManyCase {
  std::string name;
  int fake_ids;           // ids naming no entry, added after the three real ones
  bool repeat_and_blank;  // one real id again with blanks around it, and an empty text
  Json expected;          // answer, or null when refused
};

// The 2000 limit counts distinct trimmed ids with blanks left out. 3 real plus 1997 fake ids pass,
// while 1998 fake ones are refused before anything is deleted, and a repeated id with spaces plus
// an empty one does not push the count over. The answer counts the entries actually deleted, so
// ids naming nothing add nothing.
TEST_F(VocabularyCommandsTest, DeleteManyTakesAtMostTwoThousandDistinctIds) {
  const std::vector<DeleteManyCase> cases = {
      {"2000 distinct ids", 1997, false, 3},
      {"2001 distinct ids", 1998, false, nullptr},
      {"2000 distinct ids with a repeat and a blank", 1997, true, 3},
      {"nothing to delete", 0, false, 3},
  };
  for (const auto& c : cases) {
    Json ids = Json::array();
    // The three real entries are saved afresh in every case, since each passing case deletes them.
    for (const char* word : {"one", "two", "three"}) ids.push_back(save_id(word));
    for (int i = 0; i < c.fake_ids; ++i) ids.push_back("fake-" + std::to_string(i));
    if (c.repeat_and_blank) {
      ids.push_back(" " + ids[0].get<std::string>() + " ");
      ids.push_back("");
    }
    const Reply reply = call("vocabulary_delete_many", {{"ids", ids}});
    if (c.expected.is_null()) {
      EXPECT_EQ(reply.message(), "Too many words were selected at once.") << c.name;
      EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary"), 3) << c.name;
      // A refused case leaves the three entries, so they are removed here before the next case
      // saves them again.
      exec("DELETE FROM vocabulary");
    } else {
      ASSERT_TRUE(reply.ok()) << c.name << ": " << reply;
      EXPECT_EQ(reply.value, c.expected) << c.name;
      EXPECT_EQ(scalar("SELECT COUNT(*) FROM vocabulary"), 0) << c.name;
    }
  }
  EXPECT_EQ(call_ok("vocabulary_delete_many", {{"ids", Json::array()}}), 0);
}

struct PageCase {
  std::string name;
  Json filter;
  std::int64_t limit;
  std::int64_t offset;
  std::size_t items;
};

// limit becomes 500 when it is missing, zero or negative, and is capped at 2000; a negative offset
// becomes 0, and offset is capped at 1000000. In each case total counts all three matches,
// whatever the page holds.
TEST_F(VocabularyCommandsTest, PageReportsItsClampedLimitAndOffsetWithTheTrueTotal) {
  for (const char* word : {"apple", "Banana", "cherry"}) save(word);
  const std::vector<PageCase> cases = {
      {"no filter", nullptr, 500, 0, 3},
      {"limit 0", {{"limit", 0}}, 500, 0, 3},
      {"limit -3", {{"limit", -3}}, 500, 0, 3},
      {"limit 10000", {{"limit", 10000}}, 2000, 0, 3},
      {"limit 2", {{"limit", 2}}, 2, 0, 2},
      {"offset 5000000", {{"offset", 5000000}}, 500, 1000000, 0},
      {"offset -7", {{"offset", -7}}, 500, 0, 3},
      {"offset 2", {{"offset", 2}, {"sort", "alphabetical"}}, 500, 2, 1},
  };
  for (const auto& c : cases) {
    Json args = Json::object();
    if (!c.filter.is_null()) args["filter"] = c.filter;
    const Json page = call_ok("vocabulary_page", args);
    EXPECT_EQ(page["total"], 3) << c.name;
    EXPECT_EQ(page["limit"], c.limit) << c.name;
    EXPECT_EQ(page["offset"], c.offset) << c.name;
    EXPECT_EQ(page["items"].size(), c.items) << c.name;
  }
  const Json last =
      call_ok("vocabulary_page", {{"filter", {{"offset", 2}, {"sort", "alphabetical"}}}});
  EXPECT_EQ(last["items"][0]["word"], "cherry");
  // The query "an" matches only Banana, so total reports one match.
  const Json filtered = call_ok("vocabulary_page", {{"filter", {{"query", "an"}, {"limit", 1}}}});
  EXPECT_EQ(filtered["total"], 1);
  EXPECT_EQ(call("vocabulary_page", {{"filter", {{"groupId", "nope"}}}}).message(),
            "That vocabulary group could not be found");
}

// created_at is rewritten to 1, 2 and 3 so the order does not rest on save times that may share a
// millisecond. A null filter means no filter, and a limit of 1 answers a single entry.
TEST_F(VocabularyCommandsTest, ListAnswersEntriesNewestFirst) {
  for (const char* word : {"first", "second", "third"}) save(word);
  exec(
      "UPDATE vocabulary SET created_at = CASE word WHEN 'first' THEN 1 WHEN 'second' THEN 2 ELSE "
      "3 END");
  const Json list = call_ok("vocabulary_list", {{"filter", nullptr}});
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["word"], "third");
  EXPECT_EQ(list[2]["word"], "first");
  EXPECT_EQ(call_ok("vocabulary_list", {{"filter", {{"limit", 1}}}}).size(), 1u);
}

}  // namespace
}  // namespace tessavol::testing
