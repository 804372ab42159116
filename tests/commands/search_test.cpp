/*
 * Exercises the search_global command against a TestApp database that the fixture fills with
 * direct SQL inserts. The helpers write notes, vocabulary entries, and tags with their usage
 * links. search() sends a query and expects an ok reply, and column() pulls one field from every
 * hit so that order can be compared. The tests cover trimming, ASCII case folding, snippets marked
 * with ‹‹ ››, per-list limits and the truncated flag, and the ranking of notes, entries and tags.
 * They also cover literal treatment of LIKE wildcards and matching across different apostrophe
 * marks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_app.hpp"

namespace tessavol::testing {
namespace {

// Only word is needed. The other fields default to empty optionals and are passed unchanged as
// bind values to the vocabulary insert.
struct Entry {
  std::string word;
  std::optional<std::string> translation{};
  std::optional<std::string> definition{};
  std::optional<std::string> example{};
  std::optional<std::string> personal_note{};
};

class SearchCommandTest : public ::testing::Test {
 protected:
  // created_at is fixed at 1, so updated_at is the only time that note-ordering tests vary. An
  // ASSERT inside the lambda returns only from the lambda, so a failed insert is recorded but the
  // calling test keeps running.
  void add_note(const std::string& id, const std::string& title, const std::string& text, std::int64_t updated_at) {
    app_.with_db([&](sqlite::Connection& db) {
      ASSERT_TRUE(db.execute("INSERT INTO notes (id, title, content_text, created_at, updated_at) VALUES (?1, ?2, ?3, 1, ?4)",
                             id, title, text, updated_at)
                      .has_value());
    });
  }
  // Ids are n0 up to n(count-1), with updated_at equal to the index, so a higher index is a newer
  // note. Every note gets the same title, "note".
  void add_notes(int count, const std::string& text) {
    for (int i = 0; i < count; ++i) add_note("n" + std::to_string(i), "note", text, i);
  }
  // The id is the word, "#", and a 1-based running count, so the third entry "Night" becomes
  // "Night#3". normalized_word is bound to ?1, the same id, which keeps it unique even when words
  // repeat.
  void add_entry(const Entry& e) {
    app_.with_db([&](sqlite::Connection& db) {
      ASSERT_TRUE(db.execute("INSERT INTO vocabulary (id, word, normalized_word, translation, definition, example, "
                             "personal_note, created_at, updated_at) VALUES (?1, ?2, ?1, ?3, ?4, ?5, ?6, 1, 1)",
                             e.word + "#" + std::to_string(++entries_), e.word, e.translation, e.definition, e.example,
                             e.personal_note)
                      .has_value());
    });
  }
  // The tag's id and name are both the given name, with created_at 7. Each of the used_by filler
  // vocabulary rows (word 'x') is linked to the tag, which gives the tag its usage count.
  void add_tag(const std::string& name, int used_by) {
    app_.with_db([&](sqlite::Connection& db) {
      ASSERT_TRUE(db.execute("INSERT INTO tags (id, name, created_at) VALUES (?1, ?1, 7)", name).has_value());
      for (int i = 0; i < used_by; ++i) {
        const std::string word = name + "-word" + std::to_string(i);
        ASSERT_TRUE(db.execute("INSERT INTO vocabulary (id, word, normalized_word, created_at, updated_at) "
                               "VALUES (?1, 'x', ?1, 1, 1)",
                               word)
                        .has_value());
        ASSERT_TRUE(db.execute("INSERT INTO vocabulary_tags (vocabulary_id, tag_id) VALUES (?1, ?2)", word, name)
                        .has_value());
      }
    });
  }
  // A failed reply is reported without aborting, and its value is still returned, so the caller's
  // checks then fail on the content.
  Json search(Json args) {
    auto reply = app_.call("search_global", std::move(args));
    EXPECT_TRUE(reply.ok()) << reply;
    return reply.value;
  }
  // Collects hit[key] from every hit in order. Each hit is expected to carry that key as a string.
  static std::vector<std::string> column(const Json& hits, const std::string& key) {
    std::vector<std::string> out;
    for (const auto& hit : hits) out.push_back(hit[key]);
    return out;
  }

  TestApp app_;
  // Never reset, so entry ids stay unique even across cases that delete the vocabulary rows within
  // one test.
  int entries_ = 0;
};

// The stored note's title and text are a single blank, which a blank substring would match. An
// empty echoed query and empty lists show that no search ran.
TEST_F(SearchCommandTest, BlankQueryAnswersEmptyListsWithoutSearching) {
  add_note("a", " ", " ", 1);
  EXPECT_EQ(search({{"query", "   "}}).dump(), R"({"query":"","notes":[],"vocabulary":[],"tags":[],"truncated":false})");
}

// "Scatter" matches as a substring. The ids come out newest first by updated_at (3, 2, 1), while
// the newer "dog" note has no match. The snippets keep the stored case inside the marks.
TEST_F(SearchCommandTest, TrimmedQueryMatchesAsciiCaseInsensitivelyAndEchoesTheTrimmedText) {
  add_note("1", "t1", "a cat", 3);
  add_note("2", "t2", "A CAT", 2);
  add_note("3", "t3", "Scatter", 1);
  add_note("4", "t4", "dog", 4);
  const Json results = search({{"query", "  Cat "}});
  EXPECT_EQ(results["query"], "Cat");
  EXPECT_EQ(column(results["notes"], "id"), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(column(results["notes"], "snippet"),
            (std::vector<std::string>{"a \u2039\u2039cat\u203A\u203A", "A \u2039\u2039CAT\u203A\u203A",
                                      "S\u2039\u2039cat\u203A\u203Ater"}));
}

// limit is null when the key should be left out of the arguments. notes_answered and truncated are
// the expected size of the notes list and the expected flag.
struct LimitCase {
  std::string name;
  int notes;
  int entries;
  Json limit;
  std::size_t notes_answered;
  bool truncated;
};

// A null, 0 or negative limit falls back to 30, and 500 is cut to 200. truncated is true whenever
// more rows exist than are answered. In the last case the two notes fit, but 31 entries overflow
// the vocabulary list's 30, and truncated is still true.
TEST_F(SearchCommandTest, ListsAreCutAtTheLimitAndTruncationShowsTheExtraRow) {
  const std::vector<LimitCase> cases = {
      {"31 notes, default limit", 31, 0, nullptr, 30, true},
      {"exactly 30 notes", 30, 0, nullptr, 30, false},
      {"limit 0 means 30", 31, 0, 0, 30, true},
      {"negative limit means 30", 31, 0, -5, 30, true},
      {"limit at the count", 5, 0, 5, 5, false},
      {"limit one below the count", 6, 0, 5, 5, true},
      {"limit 500 is cut to 200", 201, 0, 500, 200, true},
      {"31 entries with 2 notes", 2, 31, nullptr, 2, true},
  };
  for (const auto& c : cases) {
    app_.with_db([](sqlite::Connection& db) {
      // Each case starts from empty notes and vocabulary tables so the counts of earlier cases do
      // not add up.
      ASSERT_TRUE(db.execute_batch("DELETE FROM notes; DELETE FROM vocabulary;").has_value());
    });
    add_notes(c.notes, "needle");
    for (int i = 0; i < c.entries; ++i) add_entry({.word = "needle"});
    Json args = {{"query", "needle"}};
    if (!c.limit.is_null()) args["limit"] = c.limit;
    const Json results = search(args);
    EXPECT_EQ(results["notes"].size(), c.notes_answered) << c.name;
    EXPECT_EQ(results["truncated"], c.truncated) << c.name;
    // The vocabulary list is held to the same default of 30 when no limit is sent.
    if (c.entries > 0) {
      EXPECT_EQ(results["vocabulary"].size(), 30u) << c.name;
    }
  }
}

// A title match ranks above a content match even when the content-matching note is newer (30
// against 20 and 10). Among title matches the newer note comes first. "title-new" also matches in
// its text, but matchField and snippet come from the title.
TEST_F(SearchCommandTest, TitleHitsComeBeforeNewerContentHits) {
  add_note("content-new", "other", "about the river", 30);
  add_note("title-old", "River notes", "nothing", 10);
  add_note("title-new", "The river", "river too", 20);
  const Json notes = search({{"query", "river"}})["notes"];
  EXPECT_EQ(notes.dump(),
            R"([{"id":"title-new","title":"The river","snippet":"The ‹‹river››","matchField":"title","isListening":false,"updatedAt":20},)"
            R"({"id":"title-old","title":"River notes","snippet":"‹‹River›› notes","matchField":"title","isListening":false,"updatedAt":10},)"
            R"({"id":"content-new","title":"other","snippet":"about the ‹‹river››","matchField":"content","isListening":false,"updatedAt":30}])");
}

// The expected order is word matches, then definition, then example, then personal note. Within
// one field, entries sort by word ignoring case, so "Night" comes before "zebra night" and "owl"
// before "star". "star" answers its translation even though its match is in the example. "moon"
// does not match at all.
TEST_F(SearchCommandTest, EntriesRankByTheFirstMatchingFieldThenByWordIgnoringCase) {
  add_entry({.word = "aardvark", .definition = "runs at night"});
  add_entry({.word = "zebra night"});
  add_entry({.word = "Night"});
  add_entry({.word = "moon", .translation = "tun"});
  add_entry({.word = "owl", .example = "An owl at NIGHT."});
  add_entry({.word = "bat", .personal_note = "sleeps by day, flies by night"});
  add_entry({.word = "star", .translation = "yulduz", .example = "night sky"});
  const Json vocabulary = search({{"query", "night"}})["vocabulary"];
  EXPECT_EQ(vocabulary.dump(),
            R"([{"id":"Night#3","word":"Night","translation":null,"snippet":"‹‹Night››","matchField":"word"},)"
            R"({"id":"zebra night#2","word":"zebra night","translation":null,"snippet":"zebra ‹‹night››","matchField":"word"},)"
            R"({"id":"aardvark#1","word":"aardvark","translation":null,"snippet":"runs at ‹‹night››","matchField":"definition"},)"
            R"({"id":"owl#5","word":"owl","translation":null,"snippet":"An owl at ‹‹NIGHT››.","matchField":"example"},)"
            R"({"id":"star#7","word":"star","translation":"yulduz","snippet":"‹‹night›› sky","matchField":"example"},)"
            R"({"id":"bat#6","word":"bat","translation":null,"snippet":"sleeps by day, flies by ‹‹night››","matchField":"personalNote"}])");
}

// Fourteen tags match and twelve are answered. topic-most (3 uses) comes first, then the
// single-use tags by name ignoring case (Topic-a, topic-b). The unused tags follow in plain text
// order, so topic-z10 falls between z1 and z2, and z8 and z9 are cut.
TEST_F(SearchCommandTest, TagsAreOrderedByUseThenNameAndStopAtTwelve) {
  add_tag("topic-b", 1);
  add_tag("Topic-a", 1);
  add_tag("topic-most", 3);
  for (int i = 0; i < 11; ++i) add_tag("topic-z" + std::to_string(i), 0);
  const Json tags = search({{"query", "TOPIC"}})["tags"];
  ASSERT_EQ(tags.size(), 12u);
  EXPECT_EQ(tags[0].dump(), R"({"id":"topic-most","name":"topic-most","color":"#64748B","isSystem":false,"createdAt":7,"usageCount":3})");
  EXPECT_EQ(column(tags, "name"),
            (std::vector<std::string>{"topic-most", "Topic-a", "topic-b", "topic-z0", "topic-z1", "topic-z10", "topic-z2",
                                      "topic-z3", "topic-z4", "topic-z5", "topic-z6", "topic-z7"}));
}

// "50%" must not find "500" and "a_b" must not find "axb", so % and _ are escaped. A backslash is
// matched as itself. "École" does not find "école", because case folding covers ASCII only.
TEST_F(SearchCommandTest, WildcardsInTheQueryMatchOnlyLiterally) {
  add_note("percent", "p", "grew 50% today", 1);
  add_note("digits", "d", "grew 500 today", 2);
  add_note("under", "u", "a_b", 3);
  add_note("any", "a", "axb", 4);
  add_note("slash", "s", "C:\\temp", 5);
  add_note("plain", "s", "C:temp", 6);
  add_note("accent", "e", "\u00E9cole", 7);
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"50%", {"percent"}}, {"a_b", {"under"}}, {"C:\\temp", {"slash"}}, {"\u00C9cole", {}},
  };
  for (const auto& [query, ids] : cases) EXPECT_EQ(column(search({{"query", query}})["notes"], "id"), ids) << query;
}

// The dictionary writes Uzbek oʻ and gʻ with U+02BB; learners type ', ’ or `. Each finds the
// other, the stored text comes back as written, and the snippet marks the stored characters.
TEST_F(SearchCommandTest, EveryApostropheMarkFindsEveryOther) {
  add_entry({.word = "add", .translation = "qo\u02bbshmoq"});
  add_entry({.word = "win", .translation = "g'alaba"});
  add_entry({.word = "garden", .translation = "bog\u2019", .example = "Don\u2019t pick the flowers."});
  add_entry({.word = "whisper", .translation = "qoshiq"});  // no mark: never found by one
  add_note("lesson", "O\u02bbqish", "Kitob o\u02bbqimoq", 1);
  add_note("diary", "Diary", "I don't like rain", 2);
  struct Case {
    std::string query;
    std::vector<std::string> words;
    std::vector<std::string> snippets;
    std::vector<std::string> notes;
  };
  // Each case gives the typed query, then the expected words, snippets and note ids. An acute
  // accent also counts as a mark. "don't" finds both the entry (through its example) and the note.
  // "o'qi" finds only the lesson note. "qoshmoq", with no mark, finds nothing. "SHMOQ" is marked
  // after the stored mark.
  const std::vector<Case> cases = {
      {"qo'shmoq", {"add"}, {"\u2039\u2039qo\u02bbshmoq\u203a\u203a"}, {}},
      {"QO`SHMOQ", {"add"}, {"\u2039\u2039qo\u02bbshmoq\u203a\u203a"}, {}},
      {"g\u02bbalaba", {"win"}, {"\u2039\u2039g'alaba\u203a\u203a"}, {}},
      {"g\u00b4a", {"win"}, {"\u2039\u2039g'a\u203a\u203alaba"}, {}},
      {"bog'", {"garden"}, {"\u2039\u2039bog\u2019\u203a\u203a"}, {}},
      {"don't", {"garden"}, {"\u2039\u2039Don\u2019t\u203a\u203a pick the flowers."}, {"diary"}},
      {"o'qi", {}, {}, {"lesson"}},
      {"qoshmoq", {}, {}, {}},
      {"SHMOQ", {"add"}, {"qo\u02bb\u2039\u2039shmoq\u203a\u203a"}, {}},
  };
  for (const auto& c : cases) {
    const Json results = search({{"query", c.query}});
    // The query comes back exactly as typed, mark and case included, for example "QO`SHMOQ".
    EXPECT_EQ(results["query"], c.query);
    EXPECT_EQ(column(results["vocabulary"], "word"), c.words) << c.query;
    EXPECT_EQ(column(results["vocabulary"], "snippet"), c.snippets) << c.query;
    EXPECT_EQ(column(results["notes"], "id"), c.notes) << c.query;
  }
  // A title match in a note is also marked with the stored U+02BB, even though the query typed a
  // plain apostrophe.
  EXPECT_EQ(column(search({{"query", "o'qish"}})["notes"], "snippet"),
            std::vector<std::string>{"\u2039\u2039O\u02bbqish\u203a\u203a"});
}

}  // namespace
}  // namespace tessavol::testing
