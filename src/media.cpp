/*
 * Runs a loopback HTTP server that streams registered local files by token. The accept thread
 * takes each connection and starts a detached thread for it, which runs serve_media_connection.
 * That call reads one request line and its headers through a shared RequestReader, passes them to
 * answer_media_request, and sends the reply with send_reply, which streams file bytes in 64 KiB
 * chunks. Every thread holds its own copy of the shared registry pointer, and the registry lock is
 * held only while the file path is copied out. Every reply carries "Connection: close", so there
 * is one request per connection.
 */
#include "media.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unicode/utf8.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <expected>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "log.hpp"
#include "text.hpp"
#include "unique_fd.hpp"

namespace tessavol {
namespace {

constexpr std::size_t kReaderBuffer = 8192;
constexpr std::size_t kCopyBuffer = 65536;
// A local peer must not fill memory: a longer request line, or more header bytes, is a read
// failure.
constexpr std::size_t kMaxRequestLine = 8192;
constexpr std::size_t kMaxHeaderBytes = 65536;
constexpr time_t kReadTimeoutSeconds = 10;
constexpr std::size_t kThreadStack = 2 * 1024 * 1024;
constexpr auto kAcceptPause = std::chrono::milliseconds(50);
// Thread names are cut by the kernel at 15 bytes.
constexpr char kAcceptThreadName[] = "tessavol-media";
constexpr char kConnectionThreadName[] = "tessavol-mreq";
static_assert(sizeof(kAcceptThreadName) <= 16 && sizeof(kConnectionThreadName) <= 16);

spdlog::logger& media_log() {
  return log_for("tessavol_lib::media");
}

std::string system_error_text(int error) {
  return std::error_code(error, std::system_category()).message();
}

using Failure = std::string;  // the text of "media connection finished early: {}"

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Pieces of valid UTF-8 text between runs of Unicode white space.
std::vector<std::string_view> split_white_space(std::string_view text) {
  constexpr auto kNoWord = std::string_view::npos;
  std::vector<std::string_view> words;
  std::size_t word_start = kNoWord;
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(text.size());
  while (i < length) {
    const auto at = static_cast<std::size_t>(i);
    UChar32 c;
    U8_NEXT(text.data(), i, length, c);
    // A byte that does not decode as UTF-8 gives a negative c. It counts as part of a word, so
    // malformed text still splits instead of being dropped.
    const bool blank = c >= 0 && is_white_space(static_cast<char32_t>(c));
    if (blank && word_start != kNoWord) {
      // at is the byte offset where the blank began, so the word runs from word_start up to that
      // offset. For "GET  /x", the words are "GET" (0..3) and "/x" (5..7).
      words.push_back(text.substr(word_start, at - word_start));
      word_start = kNoWord;
    } else if (!blank && word_start == kNoWord) {
      word_start = at;
    }
  }
  // A word that runs to the end of the text has no blank after it to close it, so it is closed
  // here.
  if (word_start != kNoWord) words.push_back(text.substr(word_start));
  return words;
}

// Reads lines from a connection through an 8 KiB buffer.
class RequestReader {
 public:
  // Line means a line was produced. End means the peer sent nothing more. Failed means failure()
  // holds the reason.
  enum class Status { Line, End, Failed };

  explicit RequestReader(int fd) : fd_(fd) {}

  // One line including its line feed (or what came before the end of input). End when the
  // input ended before any byte; Failed on a read error or time-out, when the line would pass
  // limit bytes, or when it is not valid UTF-8.
  Status read_line(std::string& line, std::size_t limit) {
    line.clear();
    for (;;) {
      // The buffer and its pos_/len_ survive between calls, so bytes received after one line feed
      // stay available to the next read_line. This is why one reader serves both the request line
      // and read_headers.
      if (pos_ == len_) {
        // With SO_RCVTIMEO set, a silent peer makes recv fail after the time-out rather than block
        // forever. That failure is reported as Failed like any other error.
        const ssize_t n = ::recv(fd_, buffer_.data(), buffer_.size(), 0);
        if (n < 0) {
          if (errno == EINTR) continue;
          failure_ = system_error_text(errno);
          return Status::Failed;
        }
        // If the peer closes in the middle of a line, the partial line is still returned as a
        // Line. End is returned only when nothing at all was gathered.
        if (n == 0) break;
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
      }
      const auto* begin = buffer_.data() + pos_;
      const auto* end = buffer_.data() + len_;
      const auto* feed = std::find(begin, end, '\n');
      // take includes the line feed when one was found. For example, with "ab\ncd" in the buffer,
      // the first pass takes 3 bytes and leaves "cd" for the next call.
      const auto take = static_cast<std::size_t>(feed == end ? end - begin : feed - begin + 1);
      // The limit is checked before appending, so the line never holds more than limit bytes.
      if (line.size() + take > limit) {
        failure_ = "the request is too large";
        return Status::Failed;
      }
      line.append(begin, take);
      pos_ += take;
      if (feed != end) break;
    }
    if (line.empty()) return Status::End;
    // Comparing the text with its repaired copy detects any invalid UTF-8 sequence without needing
    // a separate validator.
    if (to_valid_utf8(line) != line) {
      failure_ = "stream did not contain valid UTF-8";
      return Status::Failed;
    }
    return Status::Line;
  }

  const Failure& failure() const { return failure_; }

 private:
  int fd_;
  std::array<char, kReaderBuffer> buffer_;  // filled by recv before any read
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  Failure failure_;
};

struct Header {
  std::string name;  // lower-case
  std::string value;
};

struct MediaRequest {
  std::string method;  // upper-case
  std::string target;
  std::vector<Header> headers;
};

// Header lines up to the empty line or the end of input. A read failure (time-out, too many
// bytes) ends the list; what was read so far still counts.
std::vector<Header> read_headers(RequestReader& reader) {
  std::vector<Header> headers;
  std::size_t budget = kMaxHeaderBytes;
  std::string line;
  while (reader.read_line(line, budget) == RequestReader::Status::Line) {
    // read_line fails rather than exceed the budget, so line.size() never exceeds budget and this
    // subtraction cannot wrap. Together, all header lines hold at most 64 KiB.
    budget -= line.size();
    const auto content_end = line.find_last_not_of("\r\n");
    // A line made only of CR and LF bytes is the blank line that ends the headers.
    if (content_end == std::string::npos) break;
    const std::string_view content(line.data(), content_end + 1);
    const auto colon = content.find(':');
    // A line without a colon is skipped rather than ending the list.
    if (colon == std::string_view::npos) continue;
    headers.push_back({ascii_lower(trim_white_space(content.substr(0, colon))),
                       trim_white_space(content.substr(colon + 1))});
  }
  return headers;
}

struct FileSection {
  std::filesystem::path path;
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

struct MediaReply {
  int status = 200;
  bool accept_ranges = false;
  std::string content_type;
  std::uint64_t content_length = 0;
  std::optional<std::string> content_range;
  std::variant<std::monostate, std::string, FileSection> body;
};

MediaReply media_error_response(int status, std::string message) {
  MediaReply reply;
  reply.status = status;
  reply.content_type = "text/plain; charset=utf-8";
  reply.content_length = message.size();
  reply.body = std::move(message);
  return reply;
}

MediaReply no_such_media() {
  return media_error_response(404, "No such media.");
}

// The token of "/media/<token>[/<anything>]", with any query or fragment cut off first.
std::optional<std::string> media_token(std::string_view target) {
  // Cutting at '?' or '#' first means "/media/abc?x=1" gives the token "abc".
  target = target.substr(0, target.find_first_of("?#"));
  // Any number of leading slashes is accepted, so "//media/abc" also gives "abc".
  const auto start = target.find_first_not_of('/');
  if (start == std::string_view::npos) return std::nullopt;
  target.remove_prefix(start);
  const auto slash = target.find('/');
  // There must be a slash after "media". Both "/media" and "/mediax/abc" give no token.
  if (slash == std::string_view::npos || target.substr(0, slash) != "media") return std::nullopt;
  const auto rest = target.substr(slash + 1);
  const auto token = rest.substr(0, rest.find('/'));
  // "/media/" and "/media//x" give an empty token and are refused.
  if (token.empty()) return std::nullopt;
  return std::string(token);
}

std::optional<std::filesystem::path> registered_path(MediaRegistry& registry,
                                                     const std::string& token) {
  auto entries = registry.lock();
  if (!entries) return std::nullopt;
  const auto it = (*entries)->find(token);
  if (it == (*entries)->end()) return std::nullopt;
  return it->second;
}

MediaReply answer_media_request(const MediaRequest& request, MediaRegistry& registry) {
  // The method has already been upper-cased by serve_media_connection, so "get" is accepted too.
  if (request.method != "GET" && request.method != "HEAD")
    return media_error_response(405, "Only GET and HEAD are served.");
  const auto token = media_token(request.target);
  if (!token) return no_such_media();
  // The path is copied out so that no file work happens under the registry lock.
  const auto path = registered_path(registry, *token);
  if (!path) return no_such_media();
  struct stat info {};
  // A token whose file has vanished, or whose path is now a folder, is answered the same as an
  // unknown token.
  if (::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return no_such_media();
  const auto size = static_cast<std::uint64_t>(info.st_size);

  std::optional<std::string_view> range_value;
  // Only the first header named "range" is used. Names were lower-cased in read_headers, so
  // "Range" matches.
  const auto range_header = std::ranges::find(request.headers, "range", &Header::name);
  if (range_header != request.headers.end()) range_value = range_header->value;

  MediaReply reply;
  reply.accept_ranges = true;
  reply.content_type = media_content_type(*path);
  const auto range = parse_range_header(range_value, size);
  switch (range.kind) {
    case RangeRequest::Kind::WholeFile:
      reply.status = 200;
      reply.content_length = size;
      // An empty file gets a 200 with length 0 and no body.
      if (size > 0) reply.body = FileSection{*path, 0, size};
      break;
    case RangeRequest::Kind::Range:
      reply.status = 206;
      reply.content_range = fmt::format("bytes {}-{}/{}", range.first, range.last, size);
      // Both ends are inclusive. For "bytes=100-199" on a 1000-byte file, this gives 206, "bytes
      // 100-199/1000" and a length of 100.
      reply.content_length = range.last - range.first + 1;
      reply.body = FileSection{*path, range.first, reply.content_length};
      break;
    case RangeRequest::Kind::Unsatisfiable:
      reply.status = 416;
      reply.content_range = fmt::format("bytes */{}", size);
      // A 416 reply carries no body, only the file size in Content-Range.
      reply.content_length = 0;
      break;
  }
  return reply;
}

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    // Every status other than the four listed gets this phrase. Of the statuses
    // answer_media_request produces, only 416 reaches it.
    default:
      return "Range Not Satisfiable";
  }
}

std::string reply_head(const MediaReply& reply) {
  std::string head = fmt::format("HTTP/1.1 {} {}\r\n", reply.status, reason_phrase(reply.status));
  if (reply.accept_ranges) head += "Accept-Ranges: bytes\r\n";
  head += "Access-Control-Allow-Origin: *\r\n";
  head += "Cache-Control: no-store\r\n";
  head += "Connection: close\r\n";
  head += fmt::format("Content-Type: {}\r\n", reply.content_type);
  // A HEAD reply still announces the full body length, because send_reply only skips the body, not
  // the head.
  head += fmt::format("Content-Length: {}\r\n", reply.content_length);
  if (reply.content_range) head += fmt::format("Content-Range: {}\r\n", *reply.content_range);
  head += "\r\n";
  return head;
}

// MSG_NOSIGNAL: a peer that went away must cost this connection, not the process (SIGPIPE).
std::expected<void, Failure> send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error_text(errno));
    }
    data += n;
    // send may write only part of the data, so the loop advances and resends the rest.
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

// Streams the section in chunks through one buffer; a file that shrank ends the reply short.
std::expected<void, Failure> send_file_section(int fd, const FileSection& section) {
  const UniqueFd file(::open(section.path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::unexpected(system_error_text(errno));
  // A section that starts past the end of the file reads 0 bytes at once and ends with nothing
  // sent.
  if (::lseek(file.get(), static_cast<off_t>(section.offset), SEEK_SET) < 0)
    return std::unexpected(system_error_text(errno));
  const auto buffer = std::make_unique_for_overwrite<char[]>(kCopyBuffer);
  std::uint64_t left = section.length;
  while (left > 0) {
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kCopyBuffer));
    const ssize_t n = ::read(file.get(), buffer.get(), want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_error_text(errno));
    }
    // If the file ends before length bytes, the loop stops here. The peer gets fewer bytes than
    // Content-Length announced and then sees the connection close.
    if (n == 0) break;
    if (auto sent = send_all(fd, buffer.get(), static_cast<std::size_t>(n)); !sent) return sent;
    left -= static_cast<std::uint64_t>(n);
  }
  return {};
}

std::expected<void, Failure> send_reply(int fd, const MediaReply& reply, bool head_only) {
  const std::string head = reply_head(reply);
  // A failed head send is returned as is. For HEAD, a successful head send is the whole reply.
  if (auto sent = send_all(fd, head.data(), head.size()); !sent || head_only) return sent;
  if (const auto* text = std::get_if<std::string>(&reply.body))
    return send_all(fd, text->data(), text->size());
  if (const auto* section = std::get_if<FileSection>(&reply.body))
    return send_file_section(fd, *section);
  // A body holding std::monostate (an empty file or a 416) sends nothing after the head.
  return {};
}

using ThreadBody = std::move_only_function<void()>;

struct NamedThread {
  const char* name;
  ThreadBody body;
};

void* run_named_thread(void* arg) {
  // The unique_ptr takes the object that start_detached_thread released. When the body returns,
  // the object is destroyed, and with it everything the body captured, such as the connection.
  const std::unique_ptr<NamedThread> thread(static_cast<NamedThread*>(arg));
  ::pthread_setname_np(::pthread_self(), thread->name);
  thread->body();
  return nullptr;
}

// Starts a detached thread with a 2 MiB stack; answers 0 or the system's error number. On
// failure the body is dropped unrun (closing whatever it owns).
int start_detached_thread(const char* name, ThreadBody body) {
  auto thread = std::make_unique<NamedThread>(name, std::move(body));
  pthread_attr_t attributes;
  if (const int error = ::pthread_attr_init(&attributes); error != 0) return error;
  int error = ::pthread_attr_setstacksize(&attributes, kThreadStack);
  if (error == 0) error = ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t id;
  // thread.get() is passed while thread still owns the object. Ownership moves only after
  // pthread_create has succeeded.
  if (error == 0) error = ::pthread_create(&id, &attributes, &run_named_thread, thread.get());
  ::pthread_attr_destroy(&attributes);
  if (error == 0) thread.release();  // the thread owns it now
  return error;
}

[[noreturn]] void media_accept_loop(UniqueFd listener, std::shared_ptr<MediaRegistry> registry) {
  for (;;) {
    // The loop runs for the life of the process and holds the listener throughout, so the socket
    // is never closed.
    UniqueFd connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection) {
      media_log().warn("media server refused a connection: {}", system_error_text(errno));
      // The pause keeps an accept failure that repeats from spinning this thread at full speed.
      std::this_thread::sleep_for(kAcceptPause);
      continue;
    }
    const int error = start_detached_thread(
        kConnectionThreadName, [connection = std::move(connection), registry]() mutable {
          serve_media_connection(std::move(connection), registry);
        });
    if (error != 0)
      media_log().warn("could not start a media connection: {}", system_error_text(error));
  }
}

struct Listener {
  UniqueFd socket;
  SocketAddress address;
};

std::expected<Listener, int> bind_loopback() {
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket) return std::unexpected(errno);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port. getsockname below reads the port it chose.
  address.sin_port = 0;
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket.get(), SOMAXCONN) != 0)
    return std::unexpected(errno);
  socklen_t length = sizeof address;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return std::unexpected(errno);
  std::array<char, INET_ADDRSTRLEN> ip{};
  ::inet_ntop(AF_INET, &address.sin_addr, ip.data(), ip.size());
  // The address is in network byte order, so the port is converted before it is stored.
  return Listener{std::move(socket), {ip.data(), ntohs(address.sin_port)}};
}

// An unsigned 64-bit decimal with an optional leading "+".
std::optional<std::uint64_t> parse_u64(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Multiplying by 10 would overflow unless value is at most (max - digit) / 10. For example,
    // "18446744073709551616" (2^64) is rejected.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

void serve_media_connection(UniqueFd connection, const std::shared_ptr<MediaRegistry>& registry) {
  const auto finished_early = [](std::string_view why) {
    media_log().debug("media connection finished early: {}", why);
  };
  const timeval timeout{.tv_sec = kReadTimeoutSeconds, .tv_usec = 0};
  // The time-out applies to every later recv through RequestReader. A peer that stays silent for
  // 10 seconds makes read_line fail.
  if (::setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
    return finished_early(system_error_text(errno));

  RequestReader reader(connection.get());
  std::string line;
  switch (reader.read_line(line, kMaxRequestLine)) {
    case RequestReader::Status::End:
      // A peer that connects and sends nothing is closed without a log entry.
      return;
    case RequestReader::Status::Failed:
      return finished_early(reader.failure());
    case RequestReader::Status::Line:
      break;
  }
  const auto words = split_white_space(line);
  MediaRequest request;
  // A missing target becomes "", which media_token refuses, so the reply is 404. A missing method
  // becomes "", so the reply is 405. Only the first two words are used, and any protocol word is
  // ignored.
  request.method = ascii_upper(words.empty() ? "" : words[0]);
  request.target = words.size() > 1 ? words[1] : "";
  // Headers are read through the same reader, so the bytes already buffered after the request line
  // are not lost.
  request.headers = read_headers(reader);

  // Any failure to send the reply is only logged at debug level. The connection closes when this
  // function returns.
  const auto reply = answer_media_request(request, *registry);
  if (auto sent = send_reply(connection.get(), reply, request.method == "HEAD"); !sent)
    finished_early(sent.error());
}

std::string SocketAddress::text() const {
  return fmt::format("{}:{}", ip, port);
}

MediaServer start_media_server() {
  MediaServer server;
  const auto could_not_start = [](int error) {
    media_log().error(
        "local media server could not start ({}); local files will fall back to the asset protocol",
        system_error_text(error));
  };
  auto listener = bind_loopback();
  if (!listener) {
    could_not_start(listener.error());
    return server;
  }
  // The address is copied before the listener's socket is moved into the thread's lambda.
  const SocketAddress address = listener->address;
  const int error = start_detached_thread(
      kAcceptThreadName,
      [socket = std::move(listener->socket), registry = server.registry]() mutable {
        media_accept_loop(std::move(socket), std::move(registry));
      });
  if (error != 0) {
    could_not_start(error);
    return server;
  }
  media_log().info("local media server listening on http://{}", address.text());
  // The address is set only once both the bind and the thread start have succeeded, so a present
  // address means the server is accepting.
  server.address = address;
  return server;
}

RangeRequest parse_range_header(std::optional<std::string_view> value, std::uint64_t size) {
  using Kind = RangeRequest::Kind;
  constexpr RangeRequest whole_file{Kind::WholeFile};
  constexpr RangeRequest unsatisfiable{Kind::Unsatisfiable};
  const auto range = [](std::uint64_t first, std::uint64_t last) {
    return RangeRequest{Kind::Range, first, last};
  };
  if (!value) return whole_file;
  // Only the "bytes" unit is understood, and only the part before the first comma is used. Any
  // other unit means the whole file.
  const std::string trimmed = trim_white_space(*value);
  constexpr std::string_view unit = "bytes=";
  if (!std::string_view(trimmed).starts_with(unit)) return whole_file;
  const std::string_view after_unit = std::string_view(trimmed).substr(unit.size());
  const std::string first_range = trim_white_space(after_unit.substr(0, after_unit.find(',')));
  const auto dash = first_range.find('-');
  // A value with no dash, or any range on an empty file, falls back to the whole file rather than
  // to 416.
  if (dash == std::string::npos || size == 0) return whole_file;
  const std::string_view start = std::string_view(first_range).substr(0, dash);
  const std::string_view end = std::string_view(first_range).substr(dash + 1);

  if (start.empty()) {
    const auto suffix = parse_u64(end);
    if (!suffix || *suffix == 0) return unsatisfiable;
    // A suffix range counts from the end. On 1000 bytes, "-500" gives 500..999, "-2000" gives
    // 0..999, and "-0" is unsatisfiable.
    return *suffix > size ? range(0, size - 1) : range(size - *suffix, size - 1);
  }
  const auto first = parse_u64(start);
  // A start that is not a number ignores the header. A start at or past the size is unsatisfiable.
  // For example, "1000-" on 1000 bytes gives 416.
  if (!first) return whole_file;
  if (*first >= size) return unsatisfiable;
  if (end.empty()) return range(*first, size - 1);
  const auto last = parse_u64(end);
  if (!last) return whole_file;
  if (*last < *first) return unsatisfiable;
  // The end is clamped to the last byte. "0-5000" on 1000 bytes gives 0..999, and "5-3" gives 416.
  return range(*first, std::min(*last, size - 1));
}

std::string_view media_content_type(const std::filesystem::path& path) {
  static const std::map<std::string, std::string_view, std::less<>> types = {
      {"mp4", "video/mp4"},       {"m4v", "video/mp4"},       {"mkv", "video/x-matroska"},
      {"mov", "video/quicktime"}, {"avi", "video/x-msvideo"}, {"ogv", "video/ogg"},
      {"webm", "video/webm"},     {"mp3", "audio/mpeg"},      {"wav", "audio/wav"},
      {"m4a", "audio/mp4"},       {"aac", "audio/aac"},       {"ogg", "audio/ogg"},
      {"oga", "audio/ogg"},       {"opus", "audio/ogg"},      {"wma", "audio/x-ms-wma"},
      {"flac", "audio/flac"},     {"pdf", "application/pdf"},
  };
  std::string extension = path.extension().string();
  if (!extension.empty()) extension.erase(0, 1);  // the dot
  // The lookup ignores case, so "clip.MP4" gives video/mp4. A file without an extension, or with
  // an unknown one, gets application/octet-stream.
  const auto it = types.find(ascii_lower(extension));
  return it == types.end() ? "application/octet-stream" : it->second;
}

}  // namespace tessavol
