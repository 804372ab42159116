/*
 * Tests for the tag commands and the tag store: tags are created, renamed, deleted and listed
 * through the command layer, while the store functions that link tags to vocabulary entries are
 * called directly on a connection. Most tests use NotebookTest, whose fresh database already holds
 * the four built-in tags (ids starting tag-sys-). The TagStoreTest fixture first saves one entry
 * tagged Stones and reads its stored tag names back through load_vocabulary_tags. One test
 * installs a SQLite authorizer inside a transaction to make a tag read fail, and checks that the
 * save fails and the existing links are kept.
 */
#include "db/tags.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/notebook.hpp"

namespace tessavol::testing {
namespace {

using records::VocabularyStatus;

// Collects the id of each tag object in answer order, so tag lists can be compared as plain
// strings.
std::vector<std::string> tag_ids(const Json& tags) {
  std::vector<std::string> out;
  for (const auto& tag : tags) out.push_back(tag["id"]);
  return out;
}

using TagsTest = NotebookTest;

// On a fresh database each new tag given no colour takes the next palette entry, so these five
// colours must come back in this order; creating any tag before the loop would shift them.
TEST_F(TagsTest, PaletteColoursFollowTheNumberOfTagsOnAFreshDatabase) {
  const std::vector<std::string> expected = {"#8B5CF6", "#0EA5E9", "#DB2777", "#65A30D", "#4F5BD5"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Json tag = call_ok("tags_create", {{"name", "Tag " + std::to_string(i)}});
    EXPECT_EQ(tag["color"], expected[i]) << i;
    EXPECT_EQ(tag["usageCount"], 0);
    EXPECT_EQ(tag["isSystem"], false);
  }
}

// Surrounding spaces are trimmed, a missing # is added and hex digits are upper-cased, for three
// or six digits only; four digits, a doubled #, a colour name, an empty string or a non-hex digit
// all fall back to #64748B.
TEST(TagColourTest, GivenColoursAreNormalised) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {" #fff ", "#FFF"}, {"a1B2c3", "#A1B2C3"}, {"#abcd", "#64748B"},   {"##abc", "#64748B"},
      {"red", "#64748B"}, {"", "#64748B"},       {"#12345g", "#64748B"},
  };
  for (const auto& [given, expected] : cases)
    EXPECT_EQ(db::normalize_tag_color(given), expected) << given;
}

// Names are trimmed and inner runs of blanks collapsed. A later create whose name differs only in
// case answers the existing tag, and that tag's stored name and colour win over the new request's.
TEST_F(TagsTest, CreatingReusesATagOfTheSameNameInAnyCase) {
  const Json made = call_ok("tags_create", {{"name", "  Phrasal   verbs "}, {"color", "#123456"}});
  EXPECT_EQ(made["name"], "Phrasal verbs");
  EXPECT_EQ(made["color"], "#123456");
  save("give up", {{"tags", {"phrasal verbs"}}});
  const Json again = call_ok("tags_create", {{"name", "PHRASAL VERBS"}, {"color", "#FFFFFF"}});
  EXPECT_EQ(again["id"], made["id"]);
  EXPECT_EQ(again["name"], "Phrasal verbs");
  EXPECT_EQ(again["color"], "#123456");
  EXPECT_EQ(again["usageCount"], 0);
}

// A name given to tags_create and the refusal text expected for it.
struct NameCase {
  std::string name;
  std::string message;  // empty: accepted
};

// The limit is inclusive, so 40 characters pass and 41 are refused; a name of only blanks is
// refused as empty after trimming rather than as too long.
TEST_F(TagsTest, NamesHaveAtMostFortyCharacters) {
  const std::vector<NameCase> cases = {
      {std::string(40, 'n'), ""},
      {std::string(41, 'm'), "That tag name is too long."},
      {" \t ", "A tag needs a name."},
  };
  for (const auto& c : cases) {
    const Reply reply = call("tags_create", {{"name", c.name}});
    if (c.message.empty())
      EXPECT_TRUE(reply.ok()) << reply;
    else
      EXPECT_EQ(reply.message(), c.message);
  }
}

// Renaming a built-in tag is ignored while its colour still changes, normalised to upper case. A
// learner tag may change the case of its own name, but taking another tag's name in any case is
// refused, and an unknown id answers not found.
TEST_F(TagsTest, UpdateKeepsSystemNamesAndChecksOtherNames) {
  const Json important = call_ok(
      "tags_update", {{"id", "tag-sys-important"}, {"name", "Urgent"}, {"color", "#1a2b3c"}});
  EXPECT_EQ(important["name"], "Important");
  EXPECT_EQ(important["color"], "#1A2B3C");

  const std::string travel = call_ok("tags_create", {{"name", "travel"}})["id"];
  call_ok("tags_create", {{"name", "Food"}});
  EXPECT_EQ(call_ok("tags_update", {{"id", travel}, {"name", "TRAVEL"}})["name"], "TRAVEL");
  EXPECT_EQ(call("tags_update", {{"id", travel}, {"name", "food"}}).message(),
            "A tag with that name already exists.");
  EXPECT_EQ(call("tags_update", {{"id", "nope"}}).message(), "That tag could not be found");
}

// Built-in tags cannot be deleted. Deleting a learner tag answers null and unlinks it from
// entries, leaving this entry with only its status tag, and deleting the same id again answers not
// found.
TEST_F(TagsTest, DeletingRefusesSystemTagsAndRemovesLearnerTagsFromEntries) {
  EXPECT_EQ(call("tags_delete", {{"id", "tag-sys-learned"}}).message(),
            "Built-in tags cannot be deleted.");
  const Json entry = save("coast", {{"tags", {"Sea"}}});
  // The save created this tag, so its id is read back from the table.
  const std::string sea = text("SELECT id FROM tags WHERE name = 'Sea'");
  EXPECT_EQ(call_ok("tags_delete", {{"id", sea}}), nullptr);
  EXPECT_EQ(tag_ids(call_ok("vocabulary_get", {{"id", entry["id"]}})["tags"]),
            std::vector<std::string>{"tag-sys-new"});
  EXPECT_EQ(call("tags_delete", {{"id", sea}}).message(), "That tag could not be found");
}

// Built-in tags come first, then learner tags, each group ordered by name without regard to case
// (Apple before zebra). Apple and apple share one tag, so its usage is 2, and each status tag
// counts one entry: one is new, two is learned.
TEST_F(TagsTest, ListShowsSystemTagsFirstWithUsageCounts) {
  save("one", {{"tags", {"zebra", "Apple"}}});
  save("two", {{"tags", {"apple"}}, {"status", "learned"}});
  const Json tags = call_ok("tags_list");
  std::vector<std::pair<std::string, int>> seen;
  for (const auto& tag : tags) seen.emplace_back(tag["name"], tag["usageCount"]);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"Difficult", 0},
                                                            {"Important", 0},
                                                            {"Learned", 1},
                                                            {"New", 1},
                                                            {"Apple", 2},
                                                            {"zebra", 1}}));
}

// Fixture that saves one entry before each test and reads its tag names straight from the store.
class TagStoreTest : public NotebookTest {
 protected:
  // Saving also attaches the New status tag, so the entry starts with New and Stones.
  void SetUp() override { entry_ = save_id("pebble", {{"tags", {"Stones"}}}); }

  // A failed load is recorded as a test failure and read as an empty list, so the comparison that
  // follows still runs.
  std::vector<std::string> stored_tags() {
    auto tags = app_.with_db(
        [&](sqlite::Connection& conn) { return db::load_vocabulary_tags(conn, entry_); });
    EXPECT_TRUE(tags.has_value());
    std::vector<std::string> out;
    for (const auto& tag : tags.value_or(std::vector<records::Tag>{})) out.push_back(tag.name);
    return out;
  }

  // Id of the entry saved in SetUp, shared by every test of this fixture.
  std::string entry_;
};

// The same entry is synced four times in a row. Each pass must drop the previous status tag, add
// the one for the new status (none for Learning) and leave Important and Stones alone.
TEST_F(TagStoreTest, StatusTagMatchesEachOfTheFourStatuses) {
  const std::vector<std::pair<VocabularyStatus, std::vector<std::string>>> cases = {
      {VocabularyStatus::Learning, {"Important", "Stones"}},
      {VocabularyStatus::Difficult, {"Difficult", "Important", "Stones"}},
      {VocabularyStatus::Learned, {"Important", "Learned", "Stones"}},
      {VocabularyStatus::New, {"Important", "New", "Stones"}},
  };
  // Adds a built-in tag that is not a status tag, and a Learned link that disagrees with the
  // entry's status, so the first sync (Learning) must remove both New and Learned.
  exec("INSERT INTO vocabulary_tags (vocabulary_id, tag_id) VALUES ('" + entry_ +
       "', 'tag-sys-important'), ('" + entry_ + "', 'tag-sys-learned')");
  for (const auto& [status, expected] : cases) {
    auto synced = app_.with_db(
        [&](sqlite::Connection& conn) { return db::sync_status_tag(conn, entry_, status); });
    ASSERT_TRUE(synced.has_value());
    EXPECT_EQ(stored_tags(), expected) << records::status_text(status);
  }
}

// An id that names no tag is skipped rather than failing the call. The given list replaces all the
// entry's links, so Stones and the New status tag from SetUp are gone.
TEST_F(TagStoreTest, TagIdsThatNameNoTagAreSkipped) {
  auto set = app_.with_db([&](sqlite::Connection& conn) {
    return db::set_vocabulary_tags(conn, entry_, {"no-such-tag", "tag-sys-important"});
  });
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(stored_tags(), std::vector<std::string>{"Important"});
}

// Refuses reading a tag's colour, as a damaged page would: the tag look-up fails while the
// link table (whose foreign key reads only tags.id) stays writable.
int deny_tag_colour_reads(void*, int action, const char* table, const char* column, const char*,
                          const char*) {
  // Only a read of the color column of tags is denied. A null table or column, which SQLite passes
  // for some actions, or any other column lets the statement go on.
  const bool colour = action == SQLITE_READ && table != nullptr && column != nullptr &&
                      std::string_view(table) == "tags" && std::string_view(column) == "color";
  return colour ? SQLITE_DENY : SQLITE_OK;
}

// The denied read must surface as a Database error instead of the tag being treated as missing and
// skipped. Because the error leaves the lambda, the transaction is rolled back and the stored tags
// equal those read before.
TEST_F(TagStoreTest, AFailedTagReadFailsTheSaveInsteadOfStrippingTheTags) {
  const std::vector<std::string> before = stored_tags();
  auto result = app_.with_db([&](sqlite::Connection& conn) -> Result<void> {
    auto tx = conn.transaction();
    if (!tx) return std::unexpected(tx.error());
    // The authorizer is set only after the transaction has begun and is cleared before returning,
    // so neither beginning nor rolling back is subject to it.
    sqlite3_set_authorizer(conn.handle(), deny_tag_colour_reads, nullptr);
    auto set = db::set_vocabulary_tags(conn, entry_, {"tag-sys-new"});
    sqlite3_set_authorizer(conn.handle(), nullptr, nullptr);
    return set;  // the transaction rolls back on the way out
  });
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), (AppError{ErrorKind::Database, "access to tags.color is prohibited"}));
  EXPECT_EQ(stored_tags(), before);
  // Confirms the starting tags, so the equality above cannot be met by two empty lists.
  EXPECT_EQ(before, (std::vector<std::string>{"New", "Stones"}));
}

// Names are trimmed and compared without case: Birds and " birds " give one id, the blank name is
// dropped, and stones resolves to the existing Stones tag. That leaves three ids in first-seen
// order with Stones second, and Birds and Fish are created once each.
TEST_F(TagStoreTest, ResolvingNamesCreatesMissingTagsOnceInFirstSeenOrder) {
  auto ids = app_.with_db([](sqlite::Connection& conn) {
    return db::resolve_tag_names(conn, {"Birds", " birds ", "  ", "stones", "Fish"});
  });
  ASSERT_TRUE(ids.has_value());
  ASSERT_EQ(ids->size(), 3u);
  EXPECT_EQ((*ids)[1], text("SELECT id FROM tags WHERE name = 'Stones'"));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM tags WHERE name IN ('Birds', 'Fish')"), 2);
}

}  // namespace
}  // namespace tessavol::testing
