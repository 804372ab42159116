/*
 * Tests the notes_* commands through TestApp calls, checking the reply JSON and exact validation
 * messages, and reading the database back with direct SQL where a reply cannot show the effect.
 * The fixture wraps creating, listing and row counting; insert_notes writes rows straight into the
 * notes table inside one transaction so that thousands of notes can be set up quickly. The tests
 * cover the title and HTML size limits, how counts and plain text are derived, list limits,
 * queries, filters, sorting and excerpts, duplication, missing ids, the audio path, and the
 * writing statistics kept by notes_save. The last tests also check which effects survive a failed
 * statistics write or a note deletion.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/test_app.hpp"

namespace tessavol::testing {
namespace {

// These are compared character for character with each refused reply's message.
constexpr const char* kTooLarge = "This note is too large to save. Try splitting it into two notes.";
constexpr const char* kTitleTooLong = "Note title is too long.";

// Appends piece times times; a count of zero gives an empty string.
std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

class NotesCommandTest : public ::testing::Test {
 protected:
  Json create(Json input) {
    // The fields are sent nested under the "input" key; on failure a test failure is recorded and
    // the reply's value is returned anyway.
    auto reply = app_.call("notes_create", {{"input", std::move(input)}});
    EXPECT_TRUE(reply.ok()) << reply;
    return reply.value;
  }
  std::int64_t count_rows(std::string_view table) {
    return app_.scalar("SELECT COUNT(*) FROM " + std::string(table));
  }
  // Inserts count notes directly, titled "n<i>", all with the given plain text.
  void insert_notes(int count, const std::string& text) {
    app_.with_db([&](sqlite::Connection& db) {
      // All inserts share one transaction so that thousands of rows commit together; an ASSERT
      // failure inside the lambda returns only from the lambda.
      auto tx = db.transaction();
      ASSERT_TRUE(tx.has_value());
      // Both timestamps are bound to ?4, which is the loop index, so each row counts as both
      // created and updated later than the one before it, and ids run "id-0", "id-1" and so on.
      for (int i = 0; i < count; ++i)
        ASSERT_TRUE(db.execute("INSERT INTO notes (id, title, content_text, created_at, updated_at) "
                               "VALUES (?1, ?2, ?3, ?4, ?4)",
                               "id-" + std::to_string(i), "n" + std::to_string(i), text, i)
                        .has_value());
      ASSERT_TRUE(tx->commit().has_value());
    });
  }
  std::vector<std::string> list_titles(Json query) {
    auto reply = app_.call("notes_list", {{"query", std::move(query)}});
    EXPECT_TRUE(reply.ok()) << reply;
    std::vector<std::string> titles;
    for (const auto& note : reply.value) titles.push_back(note["title"]);
    return titles;
  }

  TestApp app_;
};

TEST_F(NotesCommandTest, EmptyInputCreatesAnEmptyNoteWithEqualTimes) {
  const Json note = create(Json::object());
  std::vector<std::string> keys;
  // The keys are compared in order, so the order of fields in the reply is part of what this test
  // checks.
  for (const auto& [key, value] : note.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "title", "contentHtml", "contentText", "wordCount",
                                            "charCount", "isFavorite", "isListening", "audioPath",
                                            "createdAt", "updatedAt"}));
  // Thirty-six characters is the length of a hyphenated UUID text.
  EXPECT_EQ(note["id"].get<std::string>().size(), 36u);
  EXPECT_EQ(note["title"], "");
  EXPECT_EQ(note["contentHtml"], "");
  EXPECT_EQ(note["contentText"], "");
  EXPECT_EQ(note["wordCount"], 0);
  EXPECT_EQ(note["charCount"], 0);
  EXPECT_EQ(note["isFavorite"], false);
  EXPECT_EQ(note["isListening"], false);
  EXPECT_TRUE(note["audioPath"].is_null());
  EXPECT_EQ(note["createdAt"], note["updatedAt"]);
}

struct LimitCase {
  std::string name;
  std::string title;
  std::string html;
  std::string message;  // empty: accepted
};

TEST_F(NotesCommandTest, TitleIsLimitedInCharactersAndHtmlInBytesWithTheSizeMessageFirst) {
  // 4,194,304 bytes is exactly 4 × 1024 × 1024, the largest HTML that is accepted.
  const std::string html_at_limit = repeat("x", 4'194'304);
  // 300 'é' characters take 600 bytes yet pass, which shows the title limit counts characters
  // while the HTML limit counts bytes. When both limits are exceeded, the size message is the one
  // reported.
  const std::vector<LimitCase> cases = {
      {"300 two-byte characters", repeat("\u00E9", 300), "", ""},
      {"301 ASCII characters", repeat("t", 301), "", kTitleTooLong},
      {"301 two-byte characters", repeat("\u00E9", 301), "", kTitleTooLong},
      {"HTML of exactly 4 MiB", "t", html_at_limit, ""},
      {"HTML one byte over 4 MiB", "t", html_at_limit + "x", kTooLarge},
      {"both too long", repeat("t", 301), html_at_limit + "x", kTooLarge},
  };
  // Each rejected create and update must leave this stored note exactly as notes_get showed it
  // before the attempt.
  const Json stored = create({{"title", "kept"}, {"contentHtml", "<p>kept</p>"}});
  for (const auto& c : cases) {
    const Json fields = {{"title", c.title}, {"contentHtml", c.html}};
    const Json before = app_.call("notes_get", {{"id", stored["id"]}}).value;
    auto created = app_.call("notes_create", {{"input", fields}});
    auto updated = app_.call("notes_update", {{"id", stored["id"]}, {"patch", fields}});
    if (c.message.empty()) {
      EXPECT_TRUE(created.ok()) << c.name << ": " << created;
      EXPECT_TRUE(updated.ok()) << c.name << ": " << updated;
      // After an accepted update, the stored note is put back to its original fields, so the next
      // case starts from the same small note.
      app_.call("notes_update", {{"id", stored["id"]}, {"patch", {{"title", "kept"}, {"contentHtml", "<p>kept</p>"}}}});
    } else {
      for (const auto* reply : {&created, &updated}) {
        EXPECT_EQ(reply->code(), "VALIDATION") << c.name;
        EXPECT_EQ(reply->message(), c.message) << c.name;
      }
      auto after = app_.call("notes_get", {{"id", stored["id"]}});
      EXPECT_EQ(after.value, before) << c.name;
    }
  }
}

TEST_F(NotesCommandTest, CountsAreTakenFromThePlainTextInCharacters) {
  // When contentText is sent, it wins over the HTML. "naïve café" counts as 10 characters even
  // though 'ï' and 'é' take two bytes each.
  const Json from_text = create({{"contentHtml", "<p>ignored</p>"}, {"contentText", "na\u00EFve caf\u00E9"}});
  EXPECT_EQ(from_text["charCount"], 10);
  EXPECT_EQ(from_text["wordCount"], 2);
  // The tags are dropped, &nbsp; becomes a space and the paragraph break becomes a newline, so
  // "naïve café\nok" counts 5 + 1 + 4 + 1 + 2 = 13 characters and 3 words.
  const Json from_html = create({{"contentHtml", "<p>na\u00EFve&nbsp;<b>caf\u00E9</b></p><p>ok</p>"}});
  EXPECT_EQ(from_html["contentText"], "na\u00EFve caf\u00E9\nok");
  EXPECT_EQ(from_html["charCount"], 13);
  EXPECT_EQ(from_html["wordCount"], 3);
}

struct PatchCase {
  std::string name;
  Json patch;
  std::string text;
  std::int64_t words;
};

TEST_F(NotesCommandTest, PlainTextIsDerivedOnlyWhenTheHtmlChangesAndNoTextIsSent) {
  // The stored text has three words while the HTML has two, so a word count of 3 shows that the
  // counts follow the stored text, not the HTML.
  const std::vector<PatchCase> cases = {
      {"same HTML keeps the stored text", {{"contentHtml", "<p>one two</p>"}}, "stored shadow text", 3},
      {"sent text wins over unchanged HTML", {{"contentHtml", "<p>one two</p>"}, {"contentText", "sent"}}, "sent", 1},
      {"changed HTML is derived", {{"contentHtml", "<p>a b c d</p>"}}, "a b c d", 4},
      {"empty patch keeps everything", Json::object(), "stored shadow text", 3},
  };
  for (const auto& c : cases) {
    // A fresh note is created for each case, so no case sees another case's patch.
    const Json note = create({{"contentHtml", "<p>one two</p>"}, {"contentText", "stored shadow text"}});
    auto reply = app_.call("notes_update", {{"id", note["id"]}, {"patch", c.patch}});
    ASSERT_TRUE(reply.ok()) << c.name << ": " << reply;
    EXPECT_EQ(reply.value["contentText"], c.text) << c.name;
    EXPECT_EQ(reply.value["wordCount"], c.words) << c.name;
    // An update must never move the creation time.
    EXPECT_EQ(reply.value["createdAt"], note["createdAt"]) << c.name;
  }
}

TEST_F(NotesCommandTest, ListLimitDefaultsTo500AndIsCutTo5000) {
  // Inserting one row more than the cap makes a cut to 5000 observable.
  insert_notes(5001, "text");
  // A limit of zero or below falls back to the default of 500, and anything above 5000 is clamped
  // to 5000.
  const std::vector<std::pair<Json, std::size_t>> cases = {
      {Json::object(), 500}, {{{"limit", 0}}, 500}, {{{"limit", -1}}, 500},
      {{{"limit", 7}}, 7},   {{{"limit", 9999}}, 5000},
  };
  for (const auto& [query, expected] : cases) EXPECT_EQ(list_titles(query).size(), expected) << query.dump();
  // With no query argument at all, the default limit still applies.
  auto absent = app_.call("notes_list");
  EXPECT_EQ(absent.value.size(), 500u);
}

TEST_F(NotesCommandTest, ListQueryMatchesLiterallyAndIgnoresOnlyAsciiCase) {
  create({{"title", "A"}, {"contentText", "grew 50% this year"}});
  create({{"title", "B"}, {"contentText", "grew 500 this year"}});
  create({{"title", "C"}, {"contentText", "a_b and C:\\temp"}});
  create({{"title", "D"}, {"contentText", "axb and C:temp"}});
  create({{"title", "E"}, {"contentText", "\u00C9cole"}});
  create({{"title", "F"}, {"contentText", "Kitob o\u02bbqimoq"}});
  // '%' and '_' match only themselves, not as wildcards, so "50%" skips "500" and "a_b" skips
  // "axb". Only ASCII letters fold case, so "école" misses "École". A blank query matches every
  // note.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"50%", {"A"}}, {"a_b", {"C"}}, {"C:\\temp", {"C"}}, {"GREW", {"A", "B"}},
      {"\u00E9cole", {}}, {"  ", {"A", "B", "C", "D", "E", "F"}},
      // Apostrophe marks are one another, but a mark left out is not.
      {"o'qimoq", {"F"}}, {"O\u2019QI", {"F"}}, {"oqimoq", {}},
  };
  for (const auto& [text, titles] : cases) {
    auto found = list_titles({{"query", text}});
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, titles) << text;
  }
}

TEST_F(NotesCommandTest, ListFiltersAndSorts) {
  const Json zeta = create({{"title", "zeta"}, {"isListening", true}});
  create({{"title", "   "}});
  const Json alpha = create({{"title", "Alpha"}});
  create({{"title", "beta"}});
  app_.call("notes_update", {{"id", alpha["id"]}, {"patch", {{"isFavorite", true}}}});
  app_.call("notes_update", {{"id", zeta["id"]}, {"patch", {{"isFavorite", true}}}});
  // Title sorting ignores ASCII case, so "Alpha" comes before "beta", and the blank title sorts
  // after all the others.
  EXPECT_EQ(list_titles({{"sort", "title"}}), (std::vector<std::string>{"Alpha", "beta", "zeta", "   "}));
  EXPECT_EQ(list_titles({{"favoritesOnly", true}, {"sort", "title"}}), (std::vector<std::string>{"Alpha", "zeta"}));
  // The two filters combine, so only a note that is both a favorite and listening is listed.
  EXPECT_EQ(list_titles({{"favoritesOnly", true}, {"listeningOnly", true}}), (std::vector<std::string>{"zeta"}));
  // An unknown sort name is refused while the arguments are parsed, and the message lists the
  // three accepted names.
  auto bad = app_.call("notes_list", {{"query", {{"sort", "newest"}}}});
  EXPECT_EQ(bad.refusal,
            "invalid args `query` for command `notes_list`: unknown variant `newest`, expected one of "
            "`recentlyModified`, `recentlyCreated`, `title`");
}

TEST_F(NotesCommandTest, ExcerptIsTheCollapsedTextCutAfter180Characters) {
  // Up to 180 characters are kept whole; longer text is cut to 180 characters followed by '…'.
  // Whitespace runs collapse to a single space first, so 179 'w's plus one space already reach 180
  // characters, and the 'x' is cut.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {repeat("\u00E9", 180), repeat("\u00E9", 180)},
      {repeat("\u00E9", 181), repeat("\u00E9", 180) + "\u2026"},
      {repeat("w", 179) + "  \n x", repeat("w", 179) + " " + "\u2026"},
      {"a\n   b", "a b"},
  };
  for (const auto& [text, excerpt] : cases) {
    const Json note = create({{"title", "x"}, {"contentText", text}});
    auto list = app_.call("notes_list");
    ASSERT_TRUE(list.ok()) << list;
    EXPECT_EQ(list.value[0]["excerpt"], excerpt);
    // Deleting each note keeps exactly one note in the list, so index 0 is always the current
    // case's note.
    app_.call("notes_delete", {{"id", note["id"]}});
  }
}

TEST_F(NotesCommandTest, DuplicateAddsCopyToTheTitleAndStartsFresh) {
  // A blank title becomes "Untitled", and a trailing space is kept before " (copy)". The 293 'é'
  // plus the 7 characters of " (copy)" make exactly 300 characters.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"   ", "Untitled (copy)"},
      {"", "Untitled (copy)"},
      {"Essay ", "Essay  (copy)"},
      {repeat("\u00E9", 293), repeat("\u00E9", 293) + " (copy)"},
  };
  for (const auto& [title, copy_title] : cases) {
    const Json note = create({{"title", title}, {"contentHtml", "<p>x y</p>"}, {"contentText", "own text"}, {"isListening", true}});
    app_.call("notes_update", {{"id", note["id"]}, {"patch", {{"isFavorite", true}}}});
    app_.call("notes_set_audio_path", {{"id", note["id"]}, {"path", "/a.mp3"}});
    auto copy = app_.call("notes_duplicate", {{"id", note["id"]}});
    ASSERT_TRUE(copy.ok()) << copy;
    EXPECT_EQ(copy.value["title"], copy_title);
    EXPECT_NE(copy.value["id"], note["id"]);
    EXPECT_EQ(copy.value["contentHtml"], "<p>x y</p>");
    EXPECT_EQ(copy.value["contentText"], "own text");
    EXPECT_EQ(copy.value["isListening"], true);
    // The copy keeps the content and the listening flag but starts as a non-favorite with no audio
    // path.
    EXPECT_EQ(copy.value["isFavorite"], false);
    EXPECT_TRUE(copy.value["audioPath"].is_null());
  }
  // With 294 characters, the copy's title would reach 301 characters, so the duplicate is refused
  // and no row is added.
  const Json long_title = create({{"title", repeat("\u00E9", 294)}});
  const auto before = count_rows("notes");
  auto refused = app_.call("notes_duplicate", {{"id", long_title["id"]}});
  EXPECT_EQ(refused.message(), kTitleTooLong);
  EXPECT_EQ(count_rows("notes"), before);
}

TEST_F(NotesCommandTest, MissingNotesAreThatNote) {
  const std::vector<std::pair<std::string, Json>> cases = {
      {"notes_get", {{"id", "nope"}}},
      {"notes_update", {{"id", "nope"}, {"patch", Json::object()}}},
      {"notes_save", {{"id", "nope"}, {"patch", Json::object()}, {"day", "2025-03-07"}}},
      {"notes_delete", {{"id", "nope"}}},
      {"notes_duplicate", {{"id", "nope"}}},
      {"notes_set_audio_path", {{"id", "nope"}, {"path", "/a.mp3"}}},
  };
  // Every command that takes a note id answers with this same NOT_FOUND body, carried in the
  // reply's value.
  for (const auto& [command, args] : cases) {
    auto reply = app_.call(command, args);
    EXPECT_EQ(reply.value.dump(), R"({"code":"NOT_FOUND","message":"That note could not be found","transient":false})")
        << command;
  }
}

TEST_F(NotesCommandTest, SetAudioPathStoresThePathAndNullClearsIt) {
  const Json note = create(Json::object());
  // The path is stored exactly as given; the "../" in it is not resolved.
  auto set = app_.call("notes_set_audio_path", {{"id", note["id"]}, {"path", "relative/../clip.mp4"}});
  EXPECT_EQ(set.value["audioPath"], "relative/../clip.mp4");
  auto cleared = app_.call("notes_set_audio_path", {{"id", note["id"]}, {"path", nullptr}});
  EXPECT_TRUE(cleared.value["audioPath"].is_null());
  app_.call("notes_set_audio_path", {{"id", note["id"]}, {"path", "x.mp3"}});
  // Leaving the path key out clears the stored path, the same as sending an explicit null.
  auto absent = app_.call("notes_set_audio_path", {{"id", note["id"]}});
  EXPECT_TRUE(absent.value["audioPath"].is_null());
}

struct SaveCase {
  std::string name;
  std::string text;
  Json day;
  std::int64_t words_added;
  std::int64_t words_today;
};

TEST_F(NotesCommandTest, SaveCountsOnlyGainedWordsOnAWellShapedDay) {
  const Json note = create({{"contentText", "one two three"}});
  // wordsAdded is the gain over the previous word count and is never negative: 3 to 8 words adds
  // 5, and 8 to 2 adds 0. wordsToday adds up per day, 5 + 0 + 7 = 12, and the next day's row
  // starts again at 1. Without a day, or with the malformed "2025-3-07", the gain is still
  // reported but nothing is recorded.
  const std::vector<SaveCase> cases = {
      {"five words gained", "1 2 3 4 5 6 7 8", "2025-03-07", 5, 5},
      {"words removed add nothing", "1 2", "2025-03-07", 0, 5},
      {"seven words gained", "1 2 3 4 5 6 7 8 9", "2025-03-07", 7, 12},
      {"another day gets its own row", "1 2 3 4 5 6 7 8 9 10", "2025-03-08", 1, 1},
      {"no day touches nothing", "1 2 3 4 5 6 7 8 9 10 11", nullptr, 1, 0},
      {"short day key records nothing", "1 2 3 4 5 6 7 8 9 10 11 12", "2025-3-07", 1, 0},
  };
  for (const auto& c : cases) {
    Json args = {{"id", note["id"]}, {"patch", {{"contentText", c.text}}}};
    if (!c.day.is_null()) args["day"] = c.day;
    auto reply = app_.call("notes_save", args);
    ASSERT_TRUE(reply.ok()) << c.name << ": " << reply;
    EXPECT_EQ(reply.value["note"]["contentText"], c.text) << c.name;
    EXPECT_EQ(reply.value["wordsAdded"], c.words_added) << c.name;
    EXPECT_EQ(reply.value["wordsToday"], c.words_today) << c.name;
  }
  // Only the two well-formed days wrote statistics rows.
  EXPECT_EQ(count_rows("writing_stats"), 2);
}

TEST_F(NotesCommandTest, SaveCommitsTheNoteBeforeAFailingStatisticsWrite) {
  const Json note = create({{"contentText", "one"}});
  app_.with_db([](sqlite::Connection& db) {
    // The trigger aborts every insert into writing_stats with the given message.
    ASSERT_TRUE(db.execute_batch("CREATE TRIGGER stats_broken BEFORE INSERT ON writing_stats "
                                 "BEGIN SELECT RAISE(ABORT, 'stats unavailable'); END")
                    .has_value());
  });
  auto reply = app_.call("notes_save", {{"id", note["id"]}, {"patch", {{"contentText", "one two"}}}, {"day", "2025-03-07"}});
  EXPECT_EQ(reply.code(), "DATABASE");
  EXPECT_EQ(reply.message(), "Could not read or write local data: stats unavailable");
  auto stored = app_.call("notes_get", {{"id", note["id"]}});
  // The changed text survives the failed statistics insert, so the note write is committed before
  // the statistics write is attempted.
  EXPECT_EQ(stored.value["contentText"], "one two");
}

TEST_F(NotesCommandTest, DeletingANoteKeepsItsWordsWithoutTheReference) {
  const Json note = create({{"title", "source"}});
  app_.with_db([&](sqlite::Connection& db) {
    // This vocabulary row points its source_note_id at the note that is deleted next.
    ASSERT_TRUE(db.execute("INSERT INTO vocabulary (id, word, normalized_word, source_note_id, created_at, updated_at) "
                           "VALUES ('w1', 'cat', 'cat', ?1, 1, 1)",
                           note["id"].get<std::string>())
                    .has_value());
  });
  auto deleted = app_.call("notes_delete", {{"id", note["id"]}});
  ASSERT_TRUE(deleted.ok()) << deleted;
  // A successful delete answers with a null value.
  EXPECT_TRUE(deleted.value.is_null());
  app_.with_db([](sqlite::Connection& db) {
    auto source = db.query_value<std::optional<std::string>>("SELECT source_note_id FROM vocabulary WHERE id = 'w1'");
    ASSERT_TRUE(source.has_value());
    // The word row remains after the delete, with its reference to the note set to NULL.
    EXPECT_EQ(*source, std::nullopt);
  });
  EXPECT_EQ(count_rows("notes"), 0);
}

}  // namespace
}  // namespace tessavol::testing
