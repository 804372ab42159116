#include "db/database.hpp"

#include <gtest/gtest.h>

#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace tessavol::db {
namespace {

using testing::LogCapture;
using testing::TempDir;

struct TagRow {
  std::string id, name, color;
  std::int64_t is_system, created_at;
};

std::vector<TagRow> read_tags(sqlite::Connection& conn) {
  auto rows = conn.query("SELECT id, name, color, is_system, created_at FROM tags ORDER BY rowid",
                         [](const sqlite::Row& row) {
                           return TagRow{row.get<std::string>(0), row.get<std::string>(1), row.get<std::string>(2),
                                         row.get<std::int64_t>(3), row.get<std::int64_t>(4)};
                         });
  EXPECT_TRUE(rows.has_value());
  return rows.value_or(std::vector<TagRow>{});
}

TEST(OpenDatabaseTest, NewFileInMissingFolderGetsAllMigrationsInOrderAndTheFourBuiltInTags) {
  TempDir dir;
  LogCapture log;
  auto conn = open_database(dir / "a" / "b" / "tessavol.db");
  ASSERT_TRUE(conn.has_value()) << conn.error().text;

  EXPECT_EQ(conn->query_value<std::int64_t>("PRAGMA user_version"), 13);
  std::vector<std::string> expected;
  for (int i = 1; i <= 13; ++i) expected.push_back("INFO|applied migration " + std::to_string(i));
  EXPECT_EQ(log.of("tessavol_lib::db::migrations"), expected);

  const auto tags = read_tags(*conn);
  ASSERT_EQ(tags.size(), 4u);
  const std::vector<std::array<std::string, 3>> built_in = {{"tag-sys-new", "New", "#4F5BD5"},
                                                            {"tag-sys-difficult", "Difficult", "#E05252"},
                                                            {"tag-sys-important", "Important", "#F5A524"},
                                                            {"tag-sys-learned", "Learned", "#1F9D6B"}};
  for (std::size_t i = 0; i < tags.size(); ++i) {
    EXPECT_EQ(tags[i].id, built_in[i][0]);
    EXPECT_EQ(tags[i].name, built_in[i][1]);
    EXPECT_EQ(tags[i].color, built_in[i][2]);
    EXPECT_EQ(tags[i].is_system, 1);
    EXPECT_EQ(tags[i].created_at, tags[0].created_at);
  }
}

}  // namespace
}  // namespace tessavol::db
