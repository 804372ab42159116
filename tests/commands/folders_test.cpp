/*
 * Exercises the folder commands through the NotebookTest fixture's call helpers and direct SQL. It
 * checks which folders' updated_at advance when a group is filed, and that a refused filing leaves
 * folder_id as it was. It checks how folders_list counts groups and distinct words, and that
 * deleting a folder unfiles its groups. It also checks how folder names are tidied, limited in
 * length and kept unique regardless of case. The table-driven test creates folders A and B afresh
 * in each round and empties both tables at the end, so no round sees another's rows.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "support/notebook.hpp"

namespace tessavol::testing {
namespace {

using FoldersTest = NotebookTest;

// One filing scenario, traced from the group's starting folder to the folderId reply and the set
// of folders whose timestamp moved.
struct MoveCase {
  std::string name;
  std::string from;  // "", "A" or "B": where the group sits before
  // A discarded value is neither string nor null, so the loop below leaves the folderId key out of
  // the arguments entirely.
  Json target;       // the folderId argument: "A", "B", a blank text, null or absent (discarded)
  std::string after;
  // Listed in alphabetical order because the check walks a std::map, so A always precedes B.
  std::vector<std::string> touched;  // folders whose updated_at moved
};

// Moving A to B touches both folders, while filing back into the same folder or unfiling from A
// touches only A. With no folder before or after, no folder is touched, yet the group's updatedAt
// still advances.
TEST_F(FoldersTest, FilingAGroupTouchesTheFoldersItLeftAndJoined) {
  const std::vector<MoveCase> cases = {
      {"none to A", "", "A", "A", {"A"}},
      {"A to B", "A", "B", "B", {"A", "B"}},
      {"A to A", "A", " A ", "A", {"A"}},
      {"A to none (null)", "A", nullptr, "", {"A"}},
      {"A to none (blank)", "A", "  ", "", {"A"}},
      {"A to none (absent)", "A", Json(Json::value_t::discarded), "", {"A"}},
      {"none to none", "", "", "", {}},
  };
  for (const auto& c : cases) {
    // Folders are recreated each round because the last line of the loop deletes them together
    // with the group.
    std::map<std::string, std::string> folders = {
        {"A", call_ok("folders_create", {{"name", "A"}})["id"]},
        {"B", call_ok("folders_create", {{"name", "B"}})["id"]}};
    const std::string group = create_group("G");
    if (!c.from.empty())
      call_ok("groups_set_folder", {{"id", group}, {"folderId", folders[c.from]}});
    // Every timestamp is reset to 1 after setup, so the earlier filing into c.from cannot count.
    // Any value above 1 afterwards can only come from the call under test.
    exec(
        "UPDATE vocabulary_folders SET updated_at = 1; UPDATE vocabulary_groups SET updated_at = "
        "1");

    Json args = {{"id", group}};
    if (c.target.is_string()) {
      // Each folder name inside the text is replaced by that folder's id, and surrounding spaces
      // are kept. For example, " A " becomes " <id of A> ", so the command itself must trim it to
      // find A.
      std::string target = c.target;
      for (const auto& [name, id] : folders)
        if (target.find(name) != std::string::npos)
          target.replace(target.find(name), name.size(), id);
      args["folderId"] = target;
    } else if (c.target.is_null()) {
      args["folderId"] = nullptr;
    }
    const Json filed = call_ok("groups_set_folder", args);
    EXPECT_EQ(filed["folderId"], c.after.empty() ? Json(nullptr) : Json(folders[c.after]))
        << c.name;
    // The reply's updatedAt must exceed the reset value of 1 in every case, including "none to
    // none".
    EXPECT_GT(filed["updatedAt"].get<std::int64_t>(), 1) << c.name;
    std::vector<std::string> touched;
    for (const auto& [name, id] : folders)
      if (scalar("SELECT updated_at FROM vocabulary_folders WHERE id = '" + id + "'") > 1)
        touched.push_back(name);
    EXPECT_EQ(touched, c.touched) << c.name;
    exec("DELETE FROM vocabulary_groups; DELETE FROM vocabulary_folders");
  }
}

// Unknown ids are rejected with a not-found message, and the earlier filing into Home must survive
// both refusals.
TEST_F(FoldersTest, RefusedFilingChangesNothing) {
  const std::string folder = call_ok("folders_create", {{"name", "Home"}})["id"];
  const std::string group = create_group("G");
  call_ok("groups_set_folder", {{"id", group}, {"folderId", folder}});
  EXPECT_EQ(call("groups_set_folder", {{"id", group}, {"folderId", "nope"}}).message(),
            "That vocabulary folder could not be found");
  EXPECT_EQ(call("groups_set_folder", {{"id", "nope"}, {"folderId", folder}}).message(),
            "That vocabulary group could not be found");
  EXPECT_EQ(text("SELECT folder_id FROM vocabulary_groups"), folder);
}

// Both groups sit in Home, "shared" belongs to both and "single" only to G1. The folder counts 2
// distinct words, while the groups' own counts add up to 2 + 1 = 3, because "shared" counts once
// in each group.
TEST_F(FoldersTest, WordCountCountsEachEntryOnceAndDeletingFreesTheGroups) {
  const std::string folder = call_ok("folders_create", {{"name", "Home"}})["id"];
  const std::string g1 = create_group("G1");
  const std::string g2 = create_group("G2");
  for (const auto& group : {g1, g2})
    call_ok("groups_set_folder", {{"id", group}, {"folderId", folder}});
  save("shared", {{"groupIds", {g1, g2}}});
  save("single", {{"groupIds", {g1}}});
  const Json listed = call_ok("folders_list");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["groupCount"], 2);
  EXPECT_EQ(listed[0]["wordCount"], 2);
  EXPECT_EQ(call_ok("groups_list")[0]["stats"]["wordCount"].get<int>() +
                call_ok("groups_list")[1]["stats"]["wordCount"].get<int>(),
            3);

  // Deleting answers null, and the groups survive with folderId null. A second delete of the same
  // id is not found.
  EXPECT_EQ(call_ok("folders_delete", {{"id", folder}}), nullptr);
  EXPECT_EQ(call_ok("folders_list"), Json::array());
  for (const auto& group : call_ok("groups_list")) EXPECT_EQ(group["folderId"], nullptr);
  EXPECT_EQ(call("folders_delete", {{"id", folder}}).message(),
            "That vocabulary folder could not be found");
}

TEST_F(FoldersTest, NamesAreLimitedAndUniqueIgnoringCase) {
  // Leading and trailing spaces are dropped and the inner run of spaces collapses to one, giving
  // "School year".
  const Json made = call_ok("folders_create", {{"name", " School  year "}});
  // The reply is compared as exact serialized text, which fixes both the key order and the field
  // set. updatedAt is formatted from createdAt, so the two must be equal on creation.
  EXPECT_EQ(made.dump(),
            fmt::format(R"({{"id":"{}","name":"School year","createdAt":{},"updatedAt":{},)"
                        R"("groupCount":0,"wordCount":0}})",
                        made["id"].get<std::string>(), made["createdAt"].get<std::int64_t>(),
                        made["createdAt"].get<std::int64_t>()));
  // The duplicate check ignores case, and the message quotes the requested name as typed, not the
  // stored one.
  const Reply taken = call("folders_create", {{"name", "school YEAR"}});
  EXPECT_EQ(taken.code(), "DUPLICATE");
  EXPECT_EQ(taken.message(), "The folder name \"school YEAR\" is already in use");
  // Renaming a folder to a case variant of its own name does not collide with itself and stores
  // the new spelling.
  EXPECT_EQ(call_ok("folders_update", {{"id", made["id"]}, {"name", "SCHOOL year"}})["name"],
            "SCHOOL year");
  // The length limit lies exactly between 60 and 61 characters.
  EXPECT_TRUE(call("folders_create", {{"name", std::string(60, 'f')}}).ok());
  EXPECT_EQ(call("folders_create", {{"name", std::string(61, 'f')}}).message(),
            "That folder name is too long.");
  EXPECT_EQ(call("folders_create", {{"name", ""}}).message(), "A folder needs a name.");
  EXPECT_EQ(call("folders_update", {{"id", "nope"}, {"name", "x"}}).message(),
            "That vocabulary folder could not be found");
}

}  // namespace
}  // namespace tessavol::testing
