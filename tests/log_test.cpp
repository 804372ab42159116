/*
 * Tests that start_file_log writes records into dir/logs/tessavol.log, and how it treats the
 * file's size limit. Each test gets its own temporary folder from SetUp. It may prefill the log
 * file with write_file, and it calls start() to attach the file sink. Records then go through
 * log_for and are read back as raw text. TearDown detaches the sink before deleting the folder, so
 * the next test starts with no sink from this one.
 */
#include "log.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace tessavol {
namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name go into the folder name, so parallel test processes and
    // separate tests never share a log file.
    dir_ = fs::temp_directory_path() /
           ("tessavol-log-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes anything left by an earlier run that stopped midway, so a stale log cannot count
    // toward the size limit.
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "logs");
  }
  void TearDown() override {
    // sink_ stays null when start() failed, so nothing is removed then; otherwise the sink is
    // detached so later tests' records stop reaching this file.
    if (sink_) remove_log_sink(sink_);
    fs::remove_all(dir_);
  }
  fs::path file() const { return dir_ / "logs" / "tessavol.log"; }
  void write_file(std::size_t bytes) const { std::ofstream(file()) << std::string(bytes, 'x'); }
  std::string read_file() const {
    std::ifstream in(file());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void start() {
    auto started = start_file_log(dir_);
    // ASSERT_TRUE inside a helper returns only from start(), so a test body keeps running after a
    // failed start and then fails on its own checks.
    ASSERT_TRUE(started) << started.error();
    sink_ = *started;
  }

  fs::path dir_;
  spdlog::sink_ptr sink_;
};

TEST_F(LogFileTest, LinesCarryUtcDateTimeTargetAndLevel) {
  start();
  log_for("tessavol_lib::state").info("database ready at {}", "/tmp/x.db");
  log_for("tessavol_lib::media").warn("careful");
  log_for("tessavol_lib").error("lost");
  // No line for this record appears in the expected text, so debug records must be below the file
  // sink's level.
  log_for("tessavol_lib").debug("dropped");
  const std::regex line(
      R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[tessavol_lib::state\]\[INFO\] database ready at /tmp/x\.db
\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[tessavol_lib::media\]\[WARN\] careful
\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[tessavol_lib\]\[ERROR\] lost
)");
  EXPECT_TRUE(std::regex_match(read_file(), line)) << read_file();
}

TEST_F(LogFileTest, ALineThatWouldPassTheLimitStartsANewFile) {
  write_file(39'990);
  start();
  // "[YYYY-MM-DD][HH:MM:SS][t][INFO] " is 32 bytes; with "x" and the line feed, 34 > 10 left.
  log_for("t").info("x");
  const std::string content = read_file();
  // The 39,990 old bytes are gone: the file holds only the new 34-byte line, so the old content
  // was discarded rather than kept ahead of it.
  EXPECT_EQ(content.size(), 34u);
  EXPECT_TRUE(content.ends_with("[t][INFO] x\n")) << content;
}

TEST_F(LogFileTest, AFullFileAtStartIsReplacedByAnEmptyOne) {
  // A file already exactly at the limit is emptied at start, before any record is written.
  write_file(kLogFileLimit);
  start();
  EXPECT_EQ(fs::file_size(file()), 0u);
}

TEST_F(LogFileTest, AFileBelowTheLimitKeepsItsContent) {
  write_file(100);
  start();
  log_for("t").info("y");
  EXPECT_EQ(read_file().substr(0, 100), std::string(100, 'x'));
  EXPECT_TRUE(read_file().ends_with("[t][INFO] y\n"));
}

TEST_F(LogFileTest, ARecordLongerThanTheLimitIsWrittenWholeIntoAnEmptyFile) {
  write_file(10);
  start();
  log_for("t").info("{}", std::string(50'000, 'z'));
  // 50,000 message bytes plus the 32-byte prefix described in the limit test plus one line feed:
  // the record is neither cut nor split, and the 10 old bytes are dropped.
  EXPECT_EQ(fs::file_size(file()), 50'000u + 32 + 1);
}

}  // namespace
}  // namespace tessavol
