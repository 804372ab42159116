/*
 * Tests the lock that stops two running copies from using one data folder, and the instance id
 * derived from a folder path. lock_data_dir fails with an error only when the folder cannot be
 * made; otherwise it returns an optional holder that stays empty when another holder keeps the
 * lock past the wait time. Resetting a holder releases its lock for the next caller.
 */
#include "single_instance.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include "support/temp_dir.hpp"

namespace tessavol {
namespace {

using namespace std::chrono_literals;
using testing::TempDir;

TEST(LockDataDirTest, OneHolderPerFolderUntilItLetsGo) {
  TempDir dir;
  const auto folder = dir / "data" / "app.tessavol.desktop";
  // The outer value reports whether the call worked at all, the inner one whether this caller got
  // the lock.
  auto first = lock_data_dir(folder, 0ms);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(first->has_value()) << "a missing folder is created and locked";
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  // Waits up to 200 ms for the first holder, then gives up with an empty holder rather than an
  // error.
  auto second = lock_data_dir(folder, 200ms);
  ASSERT_TRUE(second.has_value());
  EXPECT_FALSE(second->has_value()) << "a second program must not write to the same folder";

  auto other = lock_data_dir(dir / "other", 0ms);
  ASSERT_TRUE(other.has_value());
  EXPECT_TRUE(other->has_value()) << "another folder is another program's";

  first->reset();
  auto after_exit = lock_data_dir(folder, 0ms);
  ASSERT_TRUE(after_exit.has_value());
  EXPECT_TRUE(after_exit->has_value()) << "the lock goes with its holder";
}

TEST(LockDataDirTest, WaitsForAProgramThatIsClosing) {
  TempDir dir;
  auto closing = lock_data_dir(dir.path(), 0ms);
  ASSERT_TRUE(closing.has_value() && closing->has_value());
  // The release comes after 300 ms while the main thread waits up to 5000 ms, so the lock must be
  // taken during the wait, not on the first try.
  std::thread exit([&closing] {
    std::this_thread::sleep_for(300ms);
    closing->reset();
  });
  auto next = lock_data_dir(dir.path(), 5000ms);
  exit.join();
  ASSERT_TRUE(next.has_value());
  EXPECT_TRUE(next->has_value());
}

TEST(LockDataDirTest, AFolderThatCannotBeMadeIsAnIoError) {
  TempDir dir;
  const auto file = dir / "file";
  { std::ofstream(file) << "x"; }
  // A path below a regular file cannot be created, which is reported as an Io error rather than an
  // empty holder.
  auto locked = lock_data_dir(file / "data", 0ms);
  ASSERT_FALSE(locked.has_value());
  EXPECT_EQ(locked.error().kind, ErrorKind::Io);
}

// The id is a fixed prefix followed by f and sixteen hex digits; the path is normalised first, so
// a "./" step gives the same id, while another folder gives another id.
TEST(InstanceIdTest, OneValidBusNamePerFolder) {
  const auto a = instance_id("/home/aziz/.local/share/app.tessavol.desktop");
  EXPECT_TRUE(std::regex_match(a, std::regex(R"(app\.tessavol\.desktop\.f[0-9a-f]{16})"))) << a;
  EXPECT_EQ(a, instance_id("/home/aziz/.local/share/./app.tessavol.desktop"));
  EXPECT_NE(a, instance_id("/tmp/e2e/data/app.tessavol.desktop"));
}

}  // namespace
}  // namespace tessavol
