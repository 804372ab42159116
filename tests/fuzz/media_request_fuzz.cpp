// Any bytes sent to the media server as a request get either a closed connection or one
// well-formed reply whose body, when sent, is what its head announces: the registered file,
// the requested section of it, or the error text.
#include <stdlib.h>
#include <sys/socket.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "media.hpp"
#include "unique_fd.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tessavol;

constexpr std::string_view kToken = "5f0c2a8e-3b1d-4c6f-9a7e-2d4b6c8e0f1a";
constexpr std::string_view kFileBytes = "The quick brown fox jumps over the lazy dog.";

// One registered file in a folder of its own, removed when the fuzzer exits.
struct RegisteredFile {
  RegisteredFile() {
    std::string folder_template = (fs::temp_directory_path() / "media-fuzz-XXXXXX").string();
    if (::mkdtemp(folder_template.data()) == nullptr) __builtin_trap();
    folder = folder_template;
    std::ofstream(folder / "clip.mp3", std::ios::binary) << kFileBytes;
    (**registry->lock())[std::string(kToken)] = folder / "clip.mp3";
  }
  ~RegisteredFile() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
  std::shared_ptr<MediaRegistry> registry = std::make_shared<MediaRegistry>();
};

void send_then_finish(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) break;  // the server stopped reading and closed its end
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::shutdown(fd, SHUT_WR);
}

std::string receive_all(int fd) {
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

std::optional<std::uint64_t> decimal(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct Reply {
  std::string status_line;
  std::map<std::string, std::string, std::less<>> headers;
  std::string body;
};

// The reply split into its parts; nothing when the head is malformed.
std::optional<Reply> split_reply(std::string_view bytes) {
  const auto head_end = bytes.find("\r\n\r\n");
  if (head_end == std::string_view::npos) return std::nullopt;
  Reply reply;
  reply.body = bytes.substr(head_end + 4);
  std::string_view head = bytes.substr(0, head_end + 2);
  const auto status_end = head.find("\r\n");
  reply.status_line = head.substr(0, status_end);
  head.remove_prefix(status_end + 2);
  while (!head.empty()) {
    const auto line_end = head.find("\r\n");
    const auto line = head.substr(0, line_end);
    const auto colon = line.find(": ");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    if (!reply.headers.emplace(line.substr(0, colon), line.substr(colon + 2)).second)
      return std::nullopt;
    head.remove_prefix(line_end + 2);
  }
  return reply;
}

// The head announces what the body holds; a body that was sent holds exactly that.
bool well_formed(const Reply& reply) {
  const auto length_header = reply.headers.find("Content-Length");
  if (length_header == reply.headers.end()) return false;
  const auto length = decimal(length_header->second);
  if (!length) return false;
  const bool body_sent = !reply.body.empty();
  if (body_sent && reply.body.size() != *length) return false;
  const auto range_header = reply.headers.find("Content-Range");
  const auto file_size = std::to_string(kFileBytes.size());

  if (reply.status_line == "HTTP/1.1 200 OK")
    return range_header == reply.headers.end() && *length == kFileBytes.size() &&
           (!body_sent || reply.body == kFileBytes);
  if (reply.status_line == "HTTP/1.1 206 Partial Content") {
    if (range_header == reply.headers.end()) return false;
    std::string_view range = range_header->second;
    const auto dash = range.find('-');
    const auto slash = range.find('/');
    if (!range.starts_with("bytes ") || dash == range.npos || slash == range.npos || slash < dash)
      return false;
    const auto first = decimal(range.substr(6, dash - 6));
    const auto last = decimal(range.substr(dash + 1, slash - dash - 1));
    if (!first || !last || range.substr(slash + 1) != file_size || *first > *last ||
        *last >= kFileBytes.size() || *length != *last - *first + 1)
      return false;
    return !body_sent || reply.body == kFileBytes.substr(*first, *length);
  }
  if (reply.status_line == "HTTP/1.1 416 Range Not Satisfiable")
    return range_header != reply.headers.end() && range_header->second == "bytes */" + file_size &&
           *length == 0;
  return (reply.status_line == "HTTP/1.1 404 Not Found" ||
          reply.status_line == "HTTP/1.1 405 Method Not Allowed") &&
         range_header == reply.headers.end() && *length > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const RegisteredFile file;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) __builtin_trap();
  const UniqueFd client(ends[0]);
  std::string_view request(reinterpret_cast<const char*>(data), size);
  {
    // What the socket buffer does not take at once (it nearly always takes all) is sent from
    // a thread of its own, as the server may answer before reading it all.
    const ssize_t taken =
        ::send(client.get(), request.data(), request.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    request.remove_prefix(taken > 0 ? static_cast<std::size_t>(taken) : 0);
    std::optional<std::jthread> sender;
    if (request.empty()) {
      ::shutdown(client.get(), SHUT_WR);
    } else {
      sender.emplace(send_then_finish, client.get(), request);
    }
    serve_media_connection(UniqueFd(ends[1]), file.registry);
  }
  const auto bytes = receive_all(client.get());
  if (bytes.empty()) return 0;  // closed unanswered
  const auto reply = split_reply(bytes);
  if (!reply || !well_formed(*reply)) __builtin_trap();
  return 0;
}
