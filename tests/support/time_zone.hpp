#pragma once
// Runs a test in a time zone of its choosing, so that local days fall where the test says. The
// zone is a POSIX TZ text ("UZT-5" is five hours east of UTC, with no daylight saving); the
// previous zone comes back when the guard ends.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace tessavol::testing {

class LocalTimeZone {
 public:
  explicit LocalTimeZone(const std::string& zone) {
    if (const char* before = std::getenv("TZ")) before_ = before;
    set(zone.c_str());
  }
  ~LocalTimeZone() { set(before_ ? before_->c_str() : nullptr); }
  LocalTimeZone(const LocalTimeZone&) = delete;
  LocalTimeZone& operator=(const LocalTimeZone&) = delete;

 private:
  static void set(const char* zone) {
    if (zone)
      ::setenv("TZ", zone, 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }
  std::optional<std::string> before_;
};

}  // namespace tessavol::testing
