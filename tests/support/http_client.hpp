#pragma once
// A bare HTTP/1.1 client over loopback for the media server tests: it writes exactly the bytes
// it is given and reads until the server closes, so every byte of the reply can be checked.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessavol::testing {

// A connected socket, closed on destruction.
class Connection {
 public:
  explicit Connection(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
      throw std::runtime_error("could not connect to the media server");
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { ::close(fd_); }

  void send_text(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n < 0) throw std::runtime_error("could not send to the media server");
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  // Tells the server that nothing more will come.
  void finish_sending() const { ::shutdown(fd_, SHUT_WR); }

  // At most limit bytes; fewer when the server closes first. A reset after the reply ends it.
  std::string receive(std::size_t limit = SIZE_MAX) const {
    std::string bytes;
    char buffer[65536];
    while (bytes.size() < limit) {
      const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, limit - bytes.size()), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

 private:
  int fd_;
};

// Everything the server sends back for one request.
inline std::string round_trip(std::uint16_t port, std::string_view request) {
  Connection connection(port);
  connection.send_text(request);
  return connection.receive();
}

struct HttpReply {
  std::string head;  // status line and header lines, each ending in CR LF, without the empty line
  std::string body;

  std::string status_line() const { return head.substr(0, head.find("\r\n")); }
  // The value of the named header (exact name), or "(none)".
  std::string header(std::string_view name) const {
    const std::string key = "\r\n" + std::string(name) + ": ";
    const auto at = head.find(key);
    if (at == std::string::npos) return "(none)";
    const auto begin = at + key.size();
    return head.substr(begin, head.find("\r\n", begin) - begin);
  }
};

inline HttpReply split_reply(const std::string& bytes) {
  const auto end = bytes.find("\r\n\r\n");
  if (end == std::string::npos) return {bytes, ""};
  return {bytes.substr(0, end + 2), bytes.substr(end + 4)};
}

inline HttpReply http_request(std::uint16_t port, std::string_view method, std::string_view target,
                              std::string_view headers = "") {
  return split_reply(round_trip(port, std::string(method) + " " + std::string(target) +
                                          " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                          std::string(headers) + "\r\n"));
}

}  // namespace tessavol::testing
