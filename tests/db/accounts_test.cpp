/*
 * Checks the account helpers: how an account id is reduced to a file-name-safe form, how
 * per-account paths are built from it, which environment variables pick the data folder, and how
 * the active-user marker is written. The marker tests run in a fresh temporary folder and read the
 * file back. They rely on the marker being named active_user, with an active_user.pending file
 * beside it while it is written.
 */
#include "db/accounts.hpp"

#include <gtest/gtest.h>

#include "support/file_contents.hpp"
#include "support/temp_dir.hpp"

namespace tessavol::db {
namespace {

TEST(SanitizeAccountIdTest, KeepsAsciiLettersDigitsUnderscoreAndDash) {
  // Only ASCII letters, digits, underscore and dash survive. Slashes and dots vanish, so
  // "../../etc/passwd" becomes "etcpasswd". The accented letters are not ASCII, which leaves
  // "lve". An id made only of dots and slashes ends up empty.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"user_42-x", "user_42-x"},
      {"../../etc/passwd", "etcpasswd"},
      {" a b\n", "ab"},
      {"\u00e9l\u00e8ve", "lve"},
      {"/./..", ""},
      {"", ""},
  };
  for (const auto& [id, kept] : cases) EXPECT_EQ(sanitize_account_id(id), kept) << id;
}

TEST(AccountDatabasePathTest, SanitisesTheIdAgain) {
  // The path helper is given "../x/y" raw and still reduces it to "xy", so the id can't step
  // outside the users folder.
  EXPECT_EQ(account_database_path("/data", "../x/y"), std::filesystem::path("/data/users/xy/tessavol.db"));
}

TEST(PathWithSuffixTest, AppendsToTheWholeFileName) {
  // The suffix is appended after the extension, giving tessavol.db-wal rather than replacing .db.
  // An empty suffix leaves the path as it was.
  EXPECT_EQ(path_with_suffix("/d/tessavol.db", "-wal"), std::filesystem::path("/d/tessavol.db-wal"));
  EXPECT_EQ(path_with_suffix("/d/tessavol.db", ""), std::filesystem::path("/d/tessavol.db"));
}

struct DataDirCase {
  std::string name;
  Environment env;
  std::optional<std::filesystem::path> data_dir;
};

TEST(ResolveDataDirTest, PrefersAnAbsoluteXdgDataHomeThenHome) {
  // XDG_DATA_HOME is used only when it is set, non-empty and absolute. Otherwise HOME/.local/share
  // is used. When HOME is missing or empty, the result is nullopt.
  const std::vector<DataDirCase> cases = {
      {"absolute XDG_DATA_HOME", {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/a"}}, "/x/data/app.tessavol.desktop"},
      {"empty XDG_DATA_HOME", {{"XDG_DATA_HOME", ""}, {"HOME", "/home/a"}}, "/home/a/.local/share/app.tessavol.desktop"},
      {"relative XDG_DATA_HOME", {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/a"}},
       "/home/a/.local/share/app.tessavol.desktop"},
      {"HOME only", {{"HOME", "/home/a"}}, "/home/a/.local/share/app.tessavol.desktop"},
      {"neither", {}, std::nullopt},
      {"empty HOME", {{"HOME", ""}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_data_dir(c.env), c.data_dir) << c.name;
}

TEST(WriteActiveUserTest, WritesTheSanitisedIdWithoutALineEndAndCreatesTheFolder) {
  testing::TempDir dir;
  const auto data = dir / "new" / "data";
  // The first write shows that an existing marker is replaced. The second stores " a/b.c "
  // sanitised to "abc", with no trailing newline.
  ASSERT_TRUE(write_active_user(data, "old-id"));
  ASSERT_TRUE(write_active_user(data, " a/b.c "));
  EXPECT_EQ(testing::read_file(data / "active_user"), "abc");
  // A single entry in the folder means neither write left a pending file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data), {}), 1) << "only the marker is left";
}

TEST(WriteActiveUserTest, AFileFailureIsAnIoError) {
  testing::TempDir dir;
  // A directory standing where the marker goes makes the write fail with ErrorKind::Io and the
  // system's message. The pending file must not be left over.
  std::filesystem::create_directories(dir / "data" / "active_user");
  const auto written = write_active_user(dir / "data", "u1");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), (AppError{ErrorKind::Io, "Is a directory"}));
  EXPECT_FALSE(std::filesystem::exists(dir / "data" / "active_user.pending"));
}

// The marker is never truncated in place: until the new one is complete, the old one stands.
TEST(WriteActiveUserTest, TheOldMarkerStandsUntilTheNewOneIsComplete) {
  testing::TempDir dir;
  ASSERT_TRUE(write_active_user(dir / "data", "first"));
  // With a directory at the pending path the new marker can't be written, so the marker must still
  // read "first".
  std::filesystem::create_directories(dir / "data" / "active_user.pending");  // the new one can't be written
  ASSERT_FALSE(write_active_user(dir / "data", "second"));
  EXPECT_EQ(testing::read_file(dir / "data" / "active_user"), "first");
}

}  // namespace
}  // namespace tessavol::db
