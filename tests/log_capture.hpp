#pragma once
// Collects what the process logs while it lives, without the date and time.

#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log.hpp"

namespace tessavol {

class LogCapture {
 public:
  LogCapture() : sink_(std::make_shared<Sink>()) { add_log_sink(sink_); }
  ~LogCapture() { remove_log_sink(sink_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Each record as "[target][LEVEL] message".
  std::vector<std::string> lines() const {
    std::lock_guard lock(sink_->lines_mutex);
    return sink_->lines;
  }

 private:
  struct Sink final : spdlog::sinks::base_sink<std::mutex> {
    std::mutex lines_mutex;
    std::vector<std::string> lines;
    void sink_it_(const spdlog::details::log_msg& msg) override {
      std::string line = format_log_line(msg);
      line.erase(0, line.find("][") + 2);  // drop the date
      line.erase(0, line.find("][") + 1);  // drop the time
      if (!line.empty() && line.back() == '\n') line.pop_back();
      std::lock_guard lock(lines_mutex);
      lines.push_back(std::move(line));
    }
    void flush_() override {}
  };
  std::shared_ptr<Sink> sink_;
};

}  // namespace tessavol
