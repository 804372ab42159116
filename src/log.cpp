/*
 * Sends every named logger through one shared fan-out sink, which starts with standard error and
 * can gain a size-capped file and test sinks. log_for creates loggers lazily under the registry
 * mutex, and all of them share the same distribution sink. A sink added later therefore reaches
 * loggers that already exist. Every sink that uses make_line_formatter writes the single-line UTC
 * shape built by format_log_line. start_file_log creates the logs folder and opens the file sink
 * before adding it.
 */
#include "log.hpp"

#include <fcntl.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

namespace tessavol {
namespace {

std::string_view level_name(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::err: return "ERROR";
    case spdlog::level::warn: return "WARN";
    case spdlog::level::info: return "INFO";
    case spdlog::level::debug: return "DEBUG";
    case spdlog::level::trace: return "TRACE";
    // Levels without a case of their own, such as critical, are printed as "ERROR".
    default: return "ERROR";
  }
}

class LineFormatter final : public spdlog::formatter {
 public:
  void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override {
    const std::string line = format_log_line(msg);
    dest.append(line.data(), line.data() + line.size());
  }
  std::unique_ptr<spdlog::formatter> clone() const override {
    return std::make_unique<LineFormatter>();
  }
};

// A single log file: when the next line would push it past the limit, the file is deleted
// and started anew; there are no older copies.
class SingleFileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit SingleFileSink(std::filesystem::path path) : path_(std::move(path)) {}
  ~SingleFileSink() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::expected<void, std::string> open() {
    if (auto opened = open_file(); !opened) return opened;
    // A file left at or over the limit is deleted before its first new line, so writing never
    // continues in an already full file.
    if (size_ >= kLogFileLimit) return restart();
    return {};
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t buf;
    formatter_->format(msg, buf);
    // The size_ > 0 test writes a line longer than the limit into an empty file instead of
    // restarting again and again. For example, at 39,990 bytes a 20-byte line makes 40,010, which
    // is over 40,000, so the file is restarted first.
    if (size_ > 0 && size_ + buf.size() > kLogFileLimit) {
      if (!restart()) return;
    }
    const char* data = buf.data();
    std::size_t left = buf.size();
    // write may take fewer bytes than asked, so the loop repeats until the whole line is written.
    // EINTR retries, and any other error leaves the rest of the line unwritten. size_ counts only
    // the bytes actually written.
    while (left > 0) {
      const ssize_t n = ::write(fd_, data, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        return;
      }
      data += n;
      left -= static_cast<std::size_t>(n);
      size_ += static_cast<std::uintmax_t>(n);
    }
  }
  // Lines go straight to the descriptor through write, with no buffer in this sink, so flush has
  // nothing to do.
  void flush_() override {}

 private:
  std::expected<void, std::string> open_file() {
    if (fd_ >= 0) ::close(fd_);
    // O_APPEND places every write at the current end of the file. Mode 0600 limits a newly created
    // file to its owner, and O_CLOEXEC keeps the descriptor out of child processes.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return std::unexpected(std::string(std::strerror(errno)));
    struct stat st {};
    // If fstat fails, the size starts at 0, so the limit is counted only from the bytes written
    // from then on.
    size_ = ::fstat(fd_, &st) == 0 ? static_cast<std::uintmax_t>(st.st_size) : 0;
    return {};
  }
  std::expected<void, std::string> restart() {
    ::unlink(path_.c_str());
    return open_file();
  }

  std::filesystem::path path_;
  int fd_ = -1;
  std::uintmax_t size_ = 0;
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers;
  std::shared_ptr<spdlog::sinks::dist_sink_mt> sinks;

  Registry() : sinks(std::make_shared<spdlog::sinks::dist_sink_mt>()) {
    auto err = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    err->set_formatter(make_line_formatter());
    sinks->add_sink(err);
  }
};

Registry& registry() {
  static Registry* instance = new Registry();  // never destroyed: loggers may run at exit
  return *instance;
}

}  // namespace

std::unique_ptr<spdlog::formatter> make_line_formatter() { return std::make_unique<LineFormatter>(); }

std::string format_log_line(const spdlog::details::log_msg& msg) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(msg.time);
  std::tm utc{};
  // gmtime_r gives UTC. tm_year counts from 1900 and tm_mon from 0, hence the two offsets in the
  // format call.
  gmtime_r(&seconds, &utc);
  std::string line = fmt::format("[{:04}-{:02}-{:02}][{:02}:{:02}:{:02}]", utc.tm_year + 1900,
                                 utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  line.append("[").append(msg.logger_name.data(), msg.logger_name.size()).append("][");
  line.append(level_name(msg.level)).append("] ");
  line.append(msg.payload.data(), msg.payload.size());
  line.push_back('\n');
  return line;
}

spdlog::logger& log_for(std::string_view target) {
  auto& reg = registry();
  std::lock_guard lock(reg.mutex);
  auto it = reg.loggers.find(target);
  if (it == reg.loggers.end()) {
    auto logger = std::make_shared<spdlog::logger>(std::string(target), reg.sinks);
    // Records below info are dropped, and every record at info or above is flushed at once.
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::info);
    it = reg.loggers.emplace(std::string(target), std::move(logger)).first;
  }
  return *it->second;
}

std::expected<spdlog::sink_ptr, std::string> start_file_log(
    const std::filesystem::path& data_dir) {
  const auto folder = data_dir / "logs";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected(ec.message());
  auto sink = std::make_shared<SingleFileSink>(folder / "tessavol.log");
  sink->set_formatter(make_line_formatter());
  // The sink is added only after opening succeeds, so a failure leaves standard error as the only
  // target.
  if (auto opened = sink->open(); !opened) return std::unexpected(opened.error());
  add_log_sink(sink);
  return sink;
}

void add_log_sink(spdlog::sink_ptr sink) { registry().sinks->add_sink(std::move(sink)); }

void remove_log_sink(const spdlog::sink_ptr& sink) { registry().sinks->remove_sink(sink); }

}  // namespace tessavol
