#pragma once
// Collects the log records written while it lives, as "target|LEVEL|message" lines.

#include <spdlog/sinks/base_sink.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "log.hpp"

namespace tessavol::testing {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  // The records of one target, as "LEVEL|message".
  std::vector<std::string> of(const std::string& target) const;

 private:
  class Sink;
  std::shared_ptr<Sink> sink_;
};

}  // namespace tessavol::testing
