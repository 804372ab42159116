#pragma once
// A real forwarding proxy for tests: Debian's tinyproxy on a free loopback port, configured
// from a file in a temporary folder, stopped when the object goes away. Requests it forwards
// carry the header "Via" naming the proxy "tessavol-test-proxy".

#include <sys/types.h>

#include <string>

#include "support/temp_dir.hpp"

namespace tessavol::fakes {

inline constexpr const char* kTestProxyName = "tessavol-test-proxy";

class TinyProxy {
 public:
  TinyProxy();
  ~TinyProxy();
  TinyProxy(const TinyProxy&) = delete;
  TinyProxy& operator=(const TinyProxy&) = delete;

  std::string address() const;   // "http://127.0.0.1:PORT"
  std::string log_text() const;  // the proxy's own log, one line per connection it made

 private:
  testing::TempDir folder_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace tessavol::fakes
