/*
 * Checks that a lock released during exception unwinding poisons the Guarded value, so that later
 * lock() calls give lock_poisoned_error, while a normal release keeps the written value readable.
 */
#include "guarded.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessavol {
namespace {

TEST(GuardedTest, ALockReleasedByAnExceptionPoisonsTheValue) {
  Guarded<int> value(1);
  try {
    auto lock = value.lock();
    ASSERT_TRUE(lock);
    **lock = 2;
    throw std::runtime_error("failure while holding the lock");
  } catch (const std::runtime_error&) {
  }
  auto again = value.lock();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), lock_poisoned_error());
}

TEST(GuardedTest, AnOrdinaryReleaseKeepsTheValueUsable) {
  Guarded<int> value(1);
  { **value.lock() = 5; }
  auto lock = value.lock();
  ASSERT_TRUE(lock);
  EXPECT_EQ(**lock, 5);
}

}  // namespace
}  // namespace tessavol
