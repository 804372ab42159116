#pragma once
// The loopback HTTP server that lets the page stream and seek in the learner's local audio and
// video files without copying them. A file is reachable only through the random token it was
// registered under: GET and HEAD of /media/<token>/<name>, one request per connection.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "guarded.hpp"
#include "unique_fd.hpp"

namespace tessavol {

struct SocketAddress {
  std::string ip;
  std::uint16_t port = 0;

  std::string text() const;  // "127.0.0.1:43121"
};

// Token -> registered file path. Entries are only ever added.
using MediaRegistry = Guarded<std::map<std::string, std::filesystem::path, std::less<>>>;

struct MediaServer {
  std::optional<SocketAddress> address;  // absent when the server could not start
  std::shared_ptr<MediaRegistry> registry = std::make_shared<MediaRegistry>();
};

// Binds 127.0.0.1 on a port the system chooses and starts the accept thread. A failure is
// logged and leaves the address absent; the registry exists either way.
MediaServer start_media_server();

// What a "range" header asks of a file of a given size; first and last are inclusive.
struct RangeRequest {
  enum class Kind { WholeFile, Range, Unsatisfiable };
  Kind kind = Kind::WholeFile;
  std::uint64_t first = 0;
  std::uint64_t last = 0;

  bool operator==(const RangeRequest&) const = default;
};
RangeRequest parse_range_header(std::optional<std::string_view> value, std::uint64_t size);

// Reads one request from the connection, answers it and closes the connection. The accept
// thread runs it on a thread of its own for every connection.
void serve_media_connection(UniqueFd connection, const std::shared_ptr<MediaRegistry>& registry);

// The Content-Type for a file, from its extension.
std::string_view media_content_type(const std::filesystem::path& path);

}  // namespace tessavol
