/*
 * Runs tinyproxy as a child process for the life of a TinyProxy. The constructor writes a config
 * into the object's temporary folder, spawns the program and polls the port until it accepts
 * connections; the destructor signals and reaps the child. log_text reads the log file named in
 * that config, and address builds its URL from the same port.
 */
#include "fakes/tiny_proxy.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "fakes/fake_server.hpp"

namespace tessavol::fakes {
namespace {

bool accepts_connections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

}  // namespace

TinyProxy::TinyProxy() : port_(closed_port()) {
  const auto config = folder_.path() / "tinyproxy.conf";
  std::ofstream(config) << fmt::format(
      "Port {}\nListen 127.0.0.1\nTimeout 30\nAllow 127.0.0.1\nMaxClients 20\n"
      "LogFile \"{}\"\nLogLevel Connect\nViaProxyName \"{}\"\n",
      port_, (folder_.path() / "tinyproxy.log").string(), kTestProxyName);
  std::string program = "tinyproxy", foreground = "-d", config_flag = "-c",
              config_path = config.string();
  char* argv[] = {program.data(), foreground.data(), config_flag.data(), config_path.data(),
                  nullptr};
  // With "-d" as the comment below puts it, the proxy runs in the foreground, so the destructor's
  // kill reaches it through pid_.
  if (::posix_spawnp(&pid_, "tinyproxy", nullptr, nullptr, argv, environ) != 0)
    throw std::runtime_error("could not start tinyproxy");
  // Start-up takes a moment; wait until the port answers (bounded, about five seconds).
  for (int attempt = 0; attempt < 500 && !accepts_connections(port_); ++attempt)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TinyProxy::~TinyProxy() {
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::string TinyProxy::log_text() const {
  // Gives "" when the log file does not exist yet.
  std::ifstream in(folder_.path() / "tinyproxy.log");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TinyProxy::address() const {
  return fmt::format("http://127.0.0.1:{}", port_);
}

}  // namespace tessavol::fakes
