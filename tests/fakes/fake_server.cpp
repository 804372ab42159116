/*
 * Provides test servers on loopback. FakeServer wraps an httplib server, plain or TLS with
 * certificates from make_test_certificates, records every request and serves on its own thread.
 * ScriptedServer is a bare socket server that records each request head, sends one fixed reply and
 * keeps connections open until it is destroyed. Helpers give a closed port, an environment reader
 * over a map and an HTTP client with an empty environment. FakeServer routes are added before
 * start, which binds and launches the thread; the destructor stops the loop and joins it.
 */
#include "fakes/fake_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tessavol::fakes {
namespace {

int bind_loopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  port = ntohs(address.sin_port);
  return fd;
}

// argv needs mutable char pointers, so the program name and args are copied into strings that
// outlive the spawn. Output and errors go to /dev/null. A failed start, or a nonzero or abnormal
// exit, throws with the subcommand's name.
void run_openssl(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = "openssl";
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (auto& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  ::posix_spawn_file_actions_init(&quiet);
  ::posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, "openssl", &quiet, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) throw std::runtime_error("could not start openssl");
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("openssl failed: " + args.front());
}

}  // namespace

TestCertificates make_test_certificates(const std::filesystem::path& folder) {
  const TestCertificates files{folder / "ca.pem", folder / "server.pem", folder / "server.key"};
  const auto ca_key = (folder / "ca.key").string();
  const auto request = (folder / "server.csr").string();
  const auto extensions = (folder / "server.ext").string();
  std::ofstream(extensions) << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
  run_openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
               "-nodes", "-days", "2", "-subj", "/CN=Tessavol Test CA", "-keyout", ca_key, "-out",
               files.ca_cert.string()});
  run_openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
               "-subj", "/CN=127.0.0.1", "-keyout", files.server_key.string(), "-out", request});
  run_openssl({"x509", "-req", "-in", request, "-CA", files.ca_cert.string(), "-CAkey", ca_key,
               "-CAcreateserial", "-days", "2", "-extfile", extensions, "-out",
               files.server_cert.string()});
  return files;
}

// A missing header reads as an empty string; has_header tells that apart from an empty value.
std::string RecordedRequest::header(const std::string& name) const {
  const auto it = headers.find(name);
  return it == headers.end() ? "" : it->second;
}

bool RecordedRequest::has_header(const std::string& name) const {
  return headers.contains(name);
}

FakeServer::FakeServer() : server_(std::make_unique<httplib::Server>()) {}

FakeServer::FakeServer(const TestCertificates& tls)
    : server_(
          std::make_unique<httplib::SSLServer>(tls.server_cert.c_str(), tls.server_key.c_str())),
      tls_(true) {}

// Binds a free loopback port, throwing if none is bound, and runs the listen loop on thread_.
// port_, and so base_url, is set only by this call.
void FakeServer::start() {
  // Recorded before the reply is written, so a client that has its reply sees the record.
  server_->set_post_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    std::lock_guard lock(mutex_);
    requests_.push_back(
        {request.method, request.target, request.headers, request.body, request.remote_port});
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("fake server could not bind");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

FakeServer::~FakeServer() {
  // A server that was never started has no thread to stop.
  if (!thread_.joinable()) return;
  while (!server_->is_running()) std::this_thread::yield();
  server_->stop();
  thread_.join();
}

std::string FakeServer::base_url() const {
  return fmt::format("{}://127.0.0.1:{}", tls_ ? "https" : "http", port_);
}

std::vector<RecordedRequest> FakeServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Listens with a backlog of 8 and accepts on its own thread until the destructor shuts the socket.
ScriptedServer::ScriptedServer(std::string reply) : reply_(std::move(reply)) {
  listen_fd_ = bind_loopback(port_);
  ::listen(listen_fd_, 8);
  thread_ = std::thread([this] { serve(); });
}

ScriptedServer::~ScriptedServer() {
  ::shutdown(listen_fd_, SHUT_RDWR);  // wakes the blocked accept
  thread_.join();
  ::close(listen_fd_);
  // Accepted connections stay open until here, so a client that got no reply, or only part of one,
  // is not sent a close.
  for (const int fd : held_) ::close(fd);
}

// Reads each connection until the blank line that ends the head, or until the peer closes; the
// body is not read. The head is stored with its last line's CRLF but without the blank line. An
// empty reply_ sends nothing.
void ScriptedServer::serve() {
  for (;;) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    // accept fails once the destructor shuts down the listening socket, which ends the loop.
    if (fd < 0) return;
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      head.append(buffer, static_cast<std::size_t>(n));
    }
    {
      std::lock_guard lock(mutex_);
      held_.push_back(fd);
      heads_.push_back(head.substr(0, head.find("\r\n\r\n") + 2));
    }
    if (!reply_.empty()) (void)::send(fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
  }
}

std::vector<std::string> ScriptedServer::heads() {
  std::lock_guard lock(mutex_);
  return heads_;
}

std::string ScriptedServer::base_url() const {
  return fmt::format("http://127.0.0.1:{}", port_);
}

// Binds a port and closes it at once, giving a port number that nothing listens on, for
// connection-refused cases.
int closed_port() {
  int port = 0;
  ::close(bind_loopback(port));
  return port;
}

// Names not in values read as nullopt, so env_of({}) reports every variable unset.
EnvReader env_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    const auto it = values.find(std::string(name));
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

// Uses an empty environment and no CA file.
HttpClient direct_http_client() {
  return HttpClient({.env = env_of({}), .ca_file = std::nullopt});
}

}  // namespace tessavol::fakes
