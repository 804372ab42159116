/*
 * Checks db::recent_lookups against a TestApp database seeded directly through lookup_history.
 * Each test inserts rows with chosen times and then reads the list back. The results show one word
 * per case-insensitive group, newest lookup first, the requested count clamped into 1..100, and
 * equal times broken in favour of the row inserted later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/cache.hpp"
#include "support/test_app.hpp"
#include "text.hpp"

namespace tessavol::testing {
namespace {

TEST(RecentLookupsTest, NewestWordPerCaseInsensitiveGroupWithTheLimitClampedTo1To100) {
  TestApp app;
  app.with_db([](sqlite::Connection& db) {
    // The 151 inserts run in one transaction, committed before any query.
    auto tx = db.transaction();
    ASSERT_TRUE(tx.has_value());
    // 150 distinct words; word i looked up at time i, and "w0" again last of all.
    for (int i = 0; i < 150; ++i)
      ASSERT_TRUE(db.execute("INSERT INTO lookup_history (word, looked_up_at) VALUES (?1, ?2)", "w" + std::to_string(i), i)
                      .has_value());
    // "W0" falls in the same group as "w0", so this row at time 1000 makes that group the newest.
    ASSERT_TRUE(db.execute("INSERT INTO lookup_history (word, looked_up_at) VALUES ('W0', 1000)").has_value());
    ASSERT_TRUE(tx->commit().has_value());

    // Each pair is a requested limit and the size expected. Zero and negative limits give 1, and
    // 1000 gives 100 although 150 groups exist.
    const std::vector<std::pair<std::int64_t, std::size_t>> limits = {{0, 1}, {-4, 1}, {3, 3}, {100, 100}, {1000, 100}};
    for (const auto& [limit, size] : limits) {
      auto words = db::recent_lookups(db, limit);
      ASSERT_TRUE(words.has_value());
      EXPECT_EQ(words->size(), size) << limit;
    }
    auto newest = db::recent_lookups(db, 3);
    ASSERT_TRUE(newest.has_value());
    ASSERT_EQ(newest->size(), 3u);
    // Only the lowercase form is compared, so the test does not fix which spelling of the group is
    // returned.
    EXPECT_EQ(lowercase((*newest)[0]), "w0");
    // The w0 group appears once despite two rows, so the next newest are w149 and w148.
    EXPECT_EQ((*newest)[1], "w149");
    EXPECT_EQ((*newest)[2], "w148");
  });
}

TEST(RecentLookupsTest, EqualTimesAreOrderedByTheLaterRow) {
  TestApp app;
  app.with_db([](sqlite::Connection& db) {
    // Both rows share time 5, and the row inserted second is listed first.
    ASSERT_TRUE(db.execute_batch("INSERT INTO lookup_history (word, looked_up_at) VALUES ('first', 5), ('second', 5)")
                    .has_value());
    EXPECT_EQ(db::recent_lookups(db, 10), (Result<std::vector<std::string>>{std::vector<std::string>{"second", "first"}}));
  });
}

}  // namespace
}  // namespace tessavol::testing
