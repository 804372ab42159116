#pragma once
// Whether a stored answer has outlived the cache lifetime. The arithmetic saturates instead of
// overflowing: a clock set back or a fetch time from the future gives a negative age (fresh), and
// a lifetime too long to count in milliseconds never expires.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tessavol::db {

inline constexpr std::int64_t kMillisPerDay = 86'400'000;

// now - fetched_at, held at the bounds of a signed 64-bit integer.
constexpr std::int64_t saturating_age_ms(std::int64_t now, std::int64_t fetched_at) {
  std::int64_t age = 0;
  if (__builtin_sub_overflow(now, fetched_at, &age))
    return fetched_at < 0 ? std::numeric_limits<std::int64_t>::max()
                          : std::numeric_limits<std::int64_t>::min();
  return age;
}

// Stale exactly when older than max(ttl_days, 1) days; an age equal to the lifetime is fresh.
constexpr bool is_stale(std::int64_t now, std::int64_t fetched_at, std::int64_t ttl_days) {
  std::int64_t ttl_ms = 0;
  if (__builtin_mul_overflow(std::max<std::int64_t>(ttl_days, 1), kMillisPerDay, &ttl_ms))
    return false;
  return saturating_age_ms(now, fetched_at) > ttl_ms;
}

}  // namespace tessavol::db
