// Media streaming over loopback: a whole large file and many small ranges, fetched by one
// bare HTTP client from the media server and, for comparison, from another server that
// bench/run starts on the same file. Each request is one connection, as the webview's are.
//
//   TESSAVOL_BENCH_MEDIA_FILE  the file to stream (required)
//   TESSAVOL_BENCH_NGINX_PORT  a loopback port serving that file as /<file name> (optional)

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "media.hpp"

namespace tessavol {
namespace {

struct Origin {
  std::uint16_t port;
  std::string target;
  std::uint64_t size;
};

std::optional<std::filesystem::path> media_file() {
  const char* path = std::getenv("TESSAVOL_BENCH_MEDIA_FILE");
  if (path == nullptr || !std::filesystem::is_regular_file(path)) return std::nullopt;
  return std::filesystem::path(path);
}

std::optional<Origin> tessavol_origin() {
  static const std::optional<Origin> origin = []() -> std::optional<Origin> {
    const auto file = media_file();
    if (!file) return std::nullopt;
    static const MediaServer server = start_media_server();
    if (!server.address) return std::nullopt;
    (**server.registry->lock())["bench-token"] = *file;
    return Origin{server.address->port, "/media/bench-token/" + file->filename().string(),
                  std::filesystem::file_size(*file)};
  }();
  return origin;
}

std::optional<Origin> nginx_origin() {
  const auto file = media_file();
  const char* port = std::getenv("TESSAVOL_BENCH_NGINX_PORT");
  if (!file || port == nullptr) return std::nullopt;
  return Origin{static_cast<std::uint16_t>(std::atoi(port)), "/" + file->filename().string(),
                std::filesystem::file_size(*file)};
}

// One request on a fresh connection; answers the bytes received (head and body), 0 on failure.
std::uint64_t fetch(const Origin& origin, const std::string& range, std::vector<char>& buffer) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(origin.port);
  std::uint64_t received = 0;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    const std::string request = fmt::format(
        "GET {} HTTP/1.1\r\nHost: 127.0.0.1\r\n{}Connection: close\r\n\r\n", origin.target, range);
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
      for (ssize_t n; (n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;)
        received += static_cast<std::uint64_t>(n);
    }
  }
  ::close(fd);
  return received;
}

using OriginFn = std::optional<Origin> (*)();

void BM_MediaWholeFile(benchmark::State& state, OriginFn origin_of) {
  const auto origin = origin_of();
  if (!origin) return state.SkipWithError("no origin: run bench/run");
  std::vector<char> buffer(1 << 16);
  for (auto _ : state) {
    if (fetch(*origin, "", buffer) < origin->size) return state.SkipWithError("short reply");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * origin->size));
}

// 4 KiB ranges at scattered offsets, as a player seeking and probing does.
void BM_MediaSmallRanges(benchmark::State& state, OriginFn origin_of) {
  const auto origin = origin_of();
  if (!origin) return state.SkipWithError("no origin: run bench/run");
  std::vector<char> buffer(1 << 16);
  std::mt19937_64 offsets(42);
  for (auto _ : state) {
    const std::uint64_t first = offsets() % (origin->size - 4096);
    const auto range = fmt::format("Range: bytes={}-{}\r\n", first, first + 4095);
    if (fetch(*origin, range, buffer) < 4096) return state.SkipWithError("short reply");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK_CAPTURE(BM_MediaWholeFile, tessavol, tessavol_origin)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_MediaWholeFile, nginx, nginx_origin)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_MediaSmallRanges, tessavol, tessavol_origin)->UseRealTime();
BENCHMARK_CAPTURE(BM_MediaSmallRanges, nginx, nginx_origin)->UseRealTime();

}  // namespace
}  // namespace tessavol
