/*
 * A spdlog sink is attached when the capture is built and detached when it is destroyed. While
 * attached it stores each record as "logger|LEVEL|message". of() filters those lines by logger
 * name.
 */
#include "support/log_capture.hpp"

namespace tessavol::testing {

class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  std::vector<std::string> lines() {
    // Takes the same mutex that base_sink holds around sink_it_, so the copy never meets a
    // half-added line.
    std::lock_guard lock(mutex_);
    return lines_;
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // Every level other than err, warn and debug, such as trace or critical, is written as INFO.
    const char* level = msg.level == spdlog::level::err    ? "ERROR"
                        : msg.level == spdlog::level::warn ? "WARN"
                        : msg.level == spdlog::level::debug ? "DEBUG"
                                                           : "INFO";
    lines_.push_back(std::string(msg.logger_name.data(), msg.logger_name.size()) + "|" + level + "|" +
                     std::string(msg.payload.data(), msg.payload.size()));
  }
  void flush_() override {}

 private:
  std::vector<std::string> lines_;
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { add_log_sink(sink_); }

LogCapture::~LogCapture() { remove_log_sink(sink_); }

std::vector<std::string> LogCapture::lines() const { return sink_->lines(); }

std::vector<std::string> LogCapture::of(const std::string& target) const {
  std::vector<std::string> found;
  // The "|" after the target keeps a name from matching a longer one. Target "a" with line
  // "a|WARN|x" yields "WARN|x", but "ab|WARN|x" is skipped.
  for (const std::string& line : lines())
    if (line.starts_with(target + "|")) found.push_back(line.substr(target.size() + 1));
  return found;
}

}  // namespace tessavol::testing
