#include "db/cache_age.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tessavol::db {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(CacheAgeTest, TheAgeSaturatesInsteadOfOverflowing) {
  EXPECT_EQ(saturating_age_ms(1000, 400), 600);
  EXPECT_EQ(saturating_age_ms(1000, 4000), -3000);
  EXPECT_EQ(saturating_age_ms(kMax, kMin), kMax);
  EXPECT_EQ(saturating_age_ms(0, kMin), kMax);
  EXPECT_EQ(saturating_age_ms(-2, kMax), kMin);
}

TEST(CacheAgeTest, StaleOnlyBeyondTheLifetimeOfAtLeastOneDay) {
  struct Case {
    std::int64_t now, fetched_at, ttl_days;
    bool stale;
  };
  const std::vector<Case> cases = {
      {kMillisPerDay, 0, 1, false},     // exactly the lifetime: fresh
      {kMillisPerDay + 1, 0, 1, true},  // one millisecond more
      {kMillisPerDay + 1, 0, 0, true},  // 0 days means one day
      {kMillisPerDay, 0, -5, false},    // negative days mean one day
      {kMillisPerDay + 1, 0, -5, true},
      {90 * kMillisPerDay, 0, 90, false},
      {0, kMillisPerDay * 1000, 1, false},  // fetched in the future: fresh
      {kMax, kMin, 3650, true},             // saturated age
      {kMax, 0, kMax, false},               // a lifetime beyond 64 bits never ends
      {kMax, 0, kMax / kMillisPerDay + 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_stale(c.now, c.fetched_at, c.ttl_days), c.stale)
        << c.now << " " << c.fetched_at << " " << c.ttl_days;
}

}  // namespace
}  // namespace tessavol::db
