/*
 * Tests parse_range_header and media_content_type as pure functions, then a live MediaServer
 * serving registered files over loopback HTTP. The server starts once per suite and is never
 * stopped. Each test writes files into its own TempDir and registers each path under a random UUID
 * token in the server's locked registry. Requests go out through the http_request, round_trip and
 * Connection helpers. The tests compare status lines, headers, exact bytes and header order, and
 * cover HEAD, methods, target parsing, size bounds, aborted clients, parallel streams, thread
 * names, inherited descriptors and curl.
 */
#include "media.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "log.hpp"
#include "support/file_contents.hpp"
#include "support/http_client.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"
#include "uuid.hpp"

namespace tessavol {
namespace {

namespace fs = std::filesystem;
using testing::http_request;
using testing::split_reply;
using testing::write_file;
using Kind = RangeRequest::Kind;

// Each byte equals its offset as a digit, so any body shows at a glance which range was sent.
constexpr std::string_view kTen = "0123456789";

// Bytes that differ from offset to offset, so a misplaced section shows.
std::string patterned_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // Byte i is (7i + i/251) mod 256: offset 250 holds 214 and offset 251 holds 222. The i/251 term
  // keeps the pattern from repeating every 256 bytes, so a section shifted by a multiple of 256 no
  // longer matches.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return bytes;
}

// A syntax error (non-digit, extra dash, no dash, wrong unit case or inner spaces) gives the whole
// file. A well-formed range that cannot be met gives Unsatisfiable: a start at or past the size, a
// start after the end, or a zero or empty suffix. An end past the size clamps to the last byte.
// Only the first comma-separated range counts, and any size-0 file is always WholeFile.
TEST(MediaRangeHeaderTest, OnlyTheFirstByteRangeCountsAndBadPartsFallBackAsSpecified) {
  struct Case {
    std::optional<std::string_view> value;
    std::uint64_t size;
    RangeRequest expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 10, {Kind::WholeFile}},
      {"bytes=0-", 10, {Kind::Range, 0, 9}},
      {"bytes=2-5", 10, {Kind::Range, 2, 5}},
      {"bytes=5-5", 10, {Kind::Range, 5, 5}},
      {"bytes=-3", 10, {Kind::Range, 7, 9}},
      {"bytes=-10", 10, {Kind::Range, 0, 9}},
      {"bytes=-20", 10, {Kind::Range, 0, 9}},
      {"bytes=-0", 10, {Kind::Unsatisfiable}},
      {"bytes=-", 10, {Kind::Unsatisfiable}},
      {"bytes=-x", 10, {Kind::Unsatisfiable}},
      {"bytes=10-", 10, {Kind::Unsatisfiable}},
      {"bytes=12-20", 10, {Kind::Unsatisfiable}},
      {"bytes=5-100", 10, {Kind::Range, 5, 9}},
      {"bytes=5-2", 10, {Kind::Unsatisfiable}},
      {"bytes=x-5", 10, {Kind::WholeFile}},
      {"bytes=+-5", 10, {Kind::WholeFile}},
      {"bytes=2-y", 10, {Kind::WholeFile}},
      {"bytes=2-5-7", 10, {Kind::WholeFile}},
      {"bytes=+2-+4", 10, {Kind::Range, 2, 4}},
      {"bytes=18446744073709551616-", 10, {Kind::WholeFile}},
      {"bytes=0-18446744073709551615", 10, {Kind::Range, 0, 9}},
      {"bytes=1-2,5-6", 10, {Kind::Range, 1, 2}},
      {"bytes=1-2, junk", 10, {Kind::Range, 1, 2}},
      {"  bytes= 3-4 ,", 10, {Kind::Range, 3, 4}},
      {"bytes=3 - 4", 10, {Kind::WholeFile}},
      {"bytes=3", 10, {Kind::WholeFile}},
      {"Bytes=0-1", 10, {Kind::WholeFile}},
      {"items=0-1", 10, {Kind::WholeFile}},
      {"", 10, {Kind::WholeFile}},
      {"bytes=0-", 0, {Kind::WholeFile}},
      {"bytes=-5", 0, {Kind::WholeFile}},
      {"bytes=-0", 0, {Kind::WholeFile}},
  };
  for (const auto& c : cases) {
    // value_or labels a missing header, so an absent value and an empty one can be told apart in a
    // failure message.
    EXPECT_EQ(parse_range_header(c.value, c.size), c.expected)
        << c.value.value_or("(absent)") << " of " << c.size;
  }
}

// Only the last extension counts and is lower-cased first. A name that is only an extension, a
// trailing dot, an unknown extension or a non-ASCII byte gives application/octet-stream.
TEST(MediaContentTypeTest, ComesFromTheLowerCasedExtension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a.mp4", "video/mp4"},
      {"a.M4V", "video/mp4"},
      {"a.mkv", "video/x-matroska"},
      {"a.mov", "video/quicktime"},
      {"a.avi", "video/x-msvideo"},
      {"a.ogv", "video/ogg"},
      {"a.webm", "video/webm"},
      {"/x/y/Song.MP3", "audio/mpeg"},
      {"a.wav", "audio/wav"},
      {"a.m4a", "audio/mp4"},
      {"a.aac", "audio/aac"},
      {"a.ogg", "audio/ogg"},
      {"a.oga", "audio/ogg"},
      {"a.opus", "audio/ogg"},
      {"a.wma", "audio/x-ms-wma"},
      {"a.flac", "audio/flac"},
      {"a.pdf", "application/pdf"},
      {"a.txt", "application/octet-stream"},
      {"a.tar.mp3", "audio/mpeg"},
      {"noext", "application/octet-stream"},
      {".mp3", "application/octet-stream"},
      {"a.", "application/octet-stream"},
      {"a.mp\xff", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(media_content_type(path), type) << path;
}

// Every test registers files in its own TempDir with the one shared server, so tests differ only
// by token.
class MediaServerTest : public ::testing::Test {
 protected:
  // The server runs for the rest of the process, as in the application.
  static void SetUpTestSuite() { server_ = new MediaServer(start_media_server()); }

  static std::uint16_t port() { return server_->address->port; }

  // Writes the file and registers it; answers its token.
  std::string add_file(const std::string& name, std::string_view bytes) {
    write_file(dir_ / name, bytes);
    return add_path(dir_ / name);
  }
  // A file of zero bytes far larger than the socket buffers, so its stream is still running.
  std::string add_large_file(const std::string& name) {
    // resize_file extends the empty file to 256 << 20 = 268,435,456 bytes of zeros, enough that a
    // stream cannot finish before the test acts on it.
    write_file(dir_ / name, "");
    fs::resize_file(dir_ / name, 256ull << 20);
    return add_path(dir_ / name);
  }
  static std::string add_path(const fs::path& path) {
    // The token is a fresh random v4 UUID, and the server looks files up by token alone.
    auto token = random_uuid_v4();
    (**server_->registry->lock())[*token] = path;
    return *token;
  }

  static MediaServer* server_;
  testing::TempDir dir_;
};

MediaServer* MediaServerTest::server_ = nullptr;

// The address must exist and be loopback, and a nonzero port shows the system assigned one.
TEST_F(MediaServerTest, ListensOnLoopbackWithASystemChosenPort) {
  ASSERT_TRUE(server_->address.has_value());
  EXPECT_EQ(server_->address->ip, "127.0.0.1");
  EXPECT_NE(server_->address->port, 0);
}

TEST_F(MediaServerTest, RangesAnswerStatusContentRangeLengthAndExactBytes) {
  const auto token = add_file("ten.wav", kTen);
  struct Case {
    std::string range;  // the header line, empty for none
    std::string status;
    std::string content_range;
    std::string content_length;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"", "HTTP/1.1 200 OK", "(none)", "10", "0123456789"},
      {"Range: bytes=0-\r\n", "HTTP/1.1 206 Partial Content", "bytes 0-9/10", "10", "0123456789"},
      {"Range: bytes=2-5\r\n", "HTTP/1.1 206 Partial Content", "bytes 2-5/10", "4", "2345"},
      {"Range: bytes=-3\r\n", "HTTP/1.1 206 Partial Content", "bytes 7-9/10", "3", "789"},
      {"Range: bytes=-20\r\n", "HTTP/1.1 206 Partial Content", "bytes 0-9/10", "10", "0123456789"},
      {"Range: bytes=-0\r\n", "HTTP/1.1 416 Range Not Satisfiable", "bytes */10", "0", ""},
      {"Range: bytes=-\r\n", "HTTP/1.1 416 Range Not Satisfiable", "bytes */10", "0", ""},
      {"Range: bytes=-x\r\n", "HTTP/1.1 416 Range Not Satisfiable", "bytes */10", "0", ""},
      {"Range: bytes=10-\r\n", "HTTP/1.1 416 Range Not Satisfiable", "bytes */10", "0", ""},
      {"Range: bytes=14-20\r\n", "HTTP/1.1 416 Range Not Satisfiable", "bytes */10", "0", ""},
      {"Range: bytes=8-100\r\n", "HTTP/1.1 206 Partial Content", "bytes 8-9/10", "2", "89"},
      {"Range: bytes=6-3\r\n", "HTTP/1.1 416 Range Not Satisfiable", "bytes */10", "0", ""},
      {"Range: bytes=a-3\r\n", "HTTP/1.1 200 OK", "(none)", "10", "0123456789"},
      {"Range: bytes=3-b\r\n", "HTTP/1.1 200 OK", "(none)", "10", "0123456789"},
      {"Range: bytes=1-2,6-7\r\n", "HTTP/1.1 206 Partial Content", "bytes 1-2/10", "2", "12"},
      {"Range: pages=1-2\r\n", "HTTP/1.1 200 OK", "(none)", "10", "0123456789"},
      {"Range: bytes=4\r\n", "HTTP/1.1 200 OK", "(none)", "10", "0123456789"},
      {"RANGE:   bytes=4-4  \r\n", "HTTP/1.1 206 Partial Content", "bytes 4-4/10", "1", "4"},
      {"Range: bytes=1-1\r\nRange: bytes=2-2\r\n", "HTTP/1.1 206 Partial Content", "bytes 1-1/10",
       "1", "1"},
      {"X-Not-A-Header-Line\r\nRange: bytes=3-3\r\n", "HTTP/1.1 206 Partial Content",
       "bytes 3-3/10", "1", "3"},
  };
  for (const auto& c : cases) {
    const auto reply = http_request(port(), "GET", "/media/" + token + "/ten.wav", c.range);
    EXPECT_EQ(reply.status_line(), c.status) << c.range;
    EXPECT_EQ(reply.header("Content-Range"), c.content_range) << c.range;
    EXPECT_EQ(reply.header("Content-Length"), c.content_length) << c.range;
    EXPECT_EQ(reply.header("Accept-Ranges"), "bytes") << c.range;
    EXPECT_EQ(reply.header("Content-Type"), "audio/wav") << c.range;
    EXPECT_EQ(reply.body, c.body) << c.range;
  }
}

// An empty file gets a plain 200 with no Content-Range for every range, including ones that would
// be unsatisfiable on a non-empty file. This matches the size-0 rows of the parser table.
TEST_F(MediaServerTest, AnyRangeOnAnEmptyFileGivesTheWholeEmptyFile) {
  const auto token = add_file("empty.mp3", "");
  for (const std::string range : {"", "Range: bytes=0-\r\n", "Range: bytes=-5\r\n",
                                  "Range: bytes=3-9\r\n", "Range: bytes=-0\r\n"}) {
    const auto bytes =
        testing::round_trip(port(), "GET /media/" + token + " HTTP/1.1\r\n" + range + "\r\n");
    // The whole reply is compared byte for byte, which fixes the header order and shows that no
    // Content-Range is added.
    EXPECT_EQ(bytes,
              "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nAccess-Control-Allow-Origin: *\r\n"
              "Cache-Control: no-store\r\nConnection: close\r\nContent-Type: audio/mpeg\r\n"
              "Content-Length: 0\r\n\r\n")
        << range;
  }
}

// Error replies drop Accept-Ranges and use a text/plain body whose Content-Length is counted
// exactly: "No such media." is 14 bytes and the 405 text is 29.
TEST_F(MediaServerTest, RepliesAreWrittenByteForByteWithTheirHeadersInOrder) {
  const auto token = add_file("clip.ogg", kTen);
  const std::string common =
      "Access-Control-Allow-Origin: *\r\nCache-Control: no-store\r\nConnection: close\r\n";
  const std::string plain = common + "Content-Type: text/plain; charset=utf-8\r\n";
  const std::string ranges = "Accept-Ranges: bytes\r\n" + common + "Content-Type: audio/ogg\r\n";
  struct Case {
    std::string request;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"GET /media/" + token + "/clip.ogg HTTP/1.1\r\n\r\n",
       "HTTP/1.1 200 OK\r\n" + ranges + "Content-Length: 10\r\n\r\n0123456789"},
      {"GET /media/" + token + "/clip.ogg HTTP/1.1\r\nRange: bytes=1-3\r\n\r\n",
       "HTTP/1.1 206 Partial Content\r\n" + ranges +
           "Content-Length: 3\r\nContent-Range: bytes 1-3/10\r\n\r\n123"},
      {"GET /media/" + token + "/clip.ogg HTTP/1.1\r\nRange: bytes=10-\r\n\r\n",
       "HTTP/1.1 416 Range Not Satisfiable\r\n" + ranges +
           "Content-Length: 0\r\nContent-Range: bytes */10\r\n\r\n"},
      {"GET /media/no-such-token/clip.ogg HTTP/1.1\r\n\r\n",
       "HTTP/1.1 404 Not Found\r\n" + plain + "Content-Length: 14\r\n\r\nNo such media."},
      {"POST /media/" + token + "/clip.ogg HTTP/1.1\r\nContent-Length: 0\r\n\r\n",
       "HTTP/1.1 405 Method Not Allowed\r\n" + plain +
           "Content-Length: 29\r\n\r\nOnly GET and HEAD are served."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(testing::round_trip(port(), c.request), c.reply) << c.request;
}

// HEAD must return the same status line and headers as GET, including the Content-Length of the
// body GET would send, for 200, 206, 416 and both kinds of 404.
TEST_F(MediaServerTest, HeadGetsTheHeadOfGetWithoutABodyOnEveryStatus) {
  const auto token = add_file("head.flac", kTen);
  struct Case {
    std::string target;
    std::string range;
    std::string get_body;
  };
  const std::vector<Case> cases = {
      {"/media/" + token + "/head.flac", "", "0123456789"},
      {"/media/" + token + "/head.flac", "Range: bytes=2-4\r\n", "234"},
      {"/media/" + token + "/head.flac", "Range: bytes=99-\r\n", ""},
      {"/media/unknown/head.flac", "", "No such media."},
      {"/elsewhere", "", "No such media."},
  };
  for (const auto& c : cases) {
    const auto got = http_request(port(), "GET", c.target, c.range);
    const auto head = http_request(port(), "HEAD", c.target, c.range);
    EXPECT_EQ(got.body, c.get_body) << c.target << c.range;
    EXPECT_EQ(head.head, got.head) << c.target << c.range;
    EXPECT_EQ(head.body, "") << c.target << c.range;
  }
}

// Method names match in any letter case, but only whole names, so "GETS" is refused. A request
// with an empty request line also gets 405.
TEST_F(MediaServerTest, MethodsOtherThanGetAndHeadGet405InAnyLetterCaseTheyAreServed) {
  const auto token = add_file("method.mp4", kTen);
  struct Case {
    std::string method;
    std::string status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"GET", "HTTP/1.1 200 OK", "0123456789"},
      {"get", "HTTP/1.1 200 OK", "0123456789"},
      {"gEt", "HTTP/1.1 200 OK", "0123456789"},
      {"head", "HTTP/1.1 200 OK", ""},
      {"POST", "HTTP/1.1 405 Method Not Allowed", "Only GET and HEAD are served."},
      {"PUT", "HTTP/1.1 405 Method Not Allowed", "Only GET and HEAD are served."},
      {"OPTIONS", "HTTP/1.1 405 Method Not Allowed", "Only GET and HEAD are served."},
      {"GETS", "HTTP/1.1 405 Method Not Allowed", "Only GET and HEAD are served."},
  };
  for (const auto& c : cases) {
    const auto reply = http_request(port(), c.method, "/media/" + token + "/method.mp4");
    EXPECT_EQ(reply.status_line(), c.status) << c.method;
    EXPECT_EQ(reply.body, c.body) << c.method;
  }
  // A bare blank line where the request line belongs is still answered, with 405.
  const auto empty_line = split_reply(testing::round_trip(port(), "\r\n\r\n"));
  EXPECT_EQ(empty_line.status_line(), "HTTP/1.1 405 Method Not Allowed");
}

// Only the first segment after "media/" is read as the token. Anything after it, a query, a
// fragment, leading slashes or "../" segments is ignored, and the token's own file is served. An
// empty first segment, a cut token, a different prefix or its case, a file path or an
// absolute-form URL gives 404.
TEST_F(MediaServerTest, TheTokenAloneSelectsTheFileAndNothingIsServedByPath) {
  const auto token = add_file("target.wav", kTen);
  write_file(dir_ / "other.wav", "not this one");
  const std::string other = (dir_ / "other.wav").string();
  struct Case {
    std::string target;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"/media/" + token + "/target.wav", "HTTP/1.1 200 OK"},
      {"/media/" + token, "HTTP/1.1 200 OK"},
      {"/media/" + token + "/", "HTTP/1.1 200 OK"},
      {"/media/" + token + "/any/other/name.mp3", "HTTP/1.1 200 OK"},
      {"/media/" + token + "/target.wav?start=3#t=10", "HTTP/1.1 200 OK"},
      {"/media/" + token + "?x=1", "HTTP/1.1 200 OK"},
      {"/media/" + token + "#frag", "HTTP/1.1 200 OK"},
      {"///media/" + token + "/target.wav", "HTTP/1.1 200 OK"},
      {"media/" + token, "HTTP/1.1 200 OK"},
      {"/media/" + token + "/../../" + other, "HTTP/1.1 200 OK"},
      {"/media//" + token, "HTTP/1.1 404 Not Found"},
      {"/media/", "HTTP/1.1 404 Not Found"},
      {"/media", "HTTP/1.1 404 Not Found"},
      {"/", "HTTP/1.1 404 Not Found"},
      {"/Media/" + token, "HTTP/1.1 404 Not Found"},
      {"/files/" + token, "HTTP/1.1 404 Not Found"},
      {"/media?/" + token, "HTTP/1.1 404 Not Found"},
      {"/media/" + token.substr(1), "HTTP/1.1 404 Not Found"},
      {"/media/" + other, "HTTP/1.1 404 Not Found"},
      {other, "HTTP/1.1 404 Not Found"},
      {"/media/..%2Fother.wav", "HTTP/1.1 404 Not Found"},
      {"http://127.0.0.1/media/" + token, "HTTP/1.1 404 Not Found"},
  };
  for (const auto& c : cases) {
    const auto reply = http_request(port(), "GET", c.target);
    EXPECT_EQ(reply.status_line(), c.status) << c.target;
    // Every 200 must carry the registered file's bytes and every 404 the fixed text, so no other
    // file can leak out through the target.
    EXPECT_EQ(reply.body, c.status.ends_with("OK") ? "0123456789" : "No such media.") << c.target;
  }
  // A request line with a method but no target is answered with 404, not dropped.
  const auto no_target = split_reply(testing::round_trip(port(), "GET\r\n\r\n"));
  EXPECT_EQ(no_target.status_line(), "HTTP/1.1 404 Not Found");
}

// A token whose path was deleted, is a folder or is a FIFO gets the same 404 as an unknown token.
TEST_F(MediaServerTest, ATokenWhoseFileIsGoneOrNotARegularFileIsNoSuchMedia) {
  const auto deleted = add_file("deleted.wav", kTen);
  fs::remove(dir_ / "deleted.wav");
  fs::create_directory(dir_ / "folder.wav");
  const auto folder = add_path(dir_ / "folder.wav");
  const auto fifo_path = dir_ / "pipe.wav";
  ASSERT_EQ(::mkfifo(fifo_path.c_str(), 0600), 0);
  const auto fifo = add_path(fifo_path);
  for (const auto& token : {deleted, folder, fifo}) {
    const auto reply = http_request(port(), "GET", "/media/" + token + "/x.wav");
    EXPECT_EQ(reply.status_line(), "HTTP/1.1 404 Not Found") << token;
    EXPECT_EQ(reply.body, "No such media.") << token;
  }
}

// The registered path is a symbolic link, and the file it points to is served.
TEST_F(MediaServerTest, ALinkedFileIsServedThroughItsLink) {
  write_file(dir_ / "real.mp3", kTen);
  fs::create_symlink(dir_ / "real.mp3", dir_ / "link.mp3");
  const auto token = add_path(dir_ / "link.mp3");
  const auto reply = http_request(port(), "GET", "/media/" + token);
  EXPECT_EQ(reply.status_line(), "HTTP/1.1 200 OK");
  EXPECT_EQ(reply.body, "0123456789");
}

// A request line past the bound, one with no line feed after 20,000 bytes, or one with bytes that
// are not UTF-8 is closed with no reply bytes at all. An 8,000-byte target still passes.
TEST_F(MediaServerTest, RequestLinesPastTheBoundOrNotUtf8AreClosedUnanswered) {
  const auto token = add_file("bounded.wav", kTen);
  const std::vector<std::string> requests = {
      "GET /media/" + token + "/" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n",
      "GET /media/" + token + std::string(20000, 'a'),  // no line feed at all
      "GET /media/" + token + "/\xff\xfe HTTP/1.1\r\n\r\n",
  };
  for (const auto& r : requests) EXPECT_EQ(testing::round_trip(port(), r), "") << r.substr(0, 40);
  // A request line just inside the bound is served.
  const std::string target = "/media/" + token + "/" + std::string(8000, 'a');
  EXPECT_EQ(http_request(port(), "GET", target).status_line(), "HTTP/1.1 200 OK");
}

TEST_F(MediaServerTest, HeadersPastTheBoundEndTheHeaderListAndTheRequestIsStillAnswered) {
  const auto token = add_file("headers.wav", kTen);
  std::string filler;
  // Each filler line is "X-Filler-N: " plus 100 bytes plus CRLF, about 115 bytes, added until the
  // total reaches 70,000, so the list runs past the bound.
  for (int i = 0; filler.size() < 70'000; ++i)
    filler += "X-Filler-" + std::to_string(i) + ": " + std::string(100, 'f') + "\r\n";
  // The range arrives after the bound, so it is never read.
  const auto late = http_request(port(), "GET", "/media/" + token, filler + "Range: bytes=0-0\r\n");
  EXPECT_EQ(late.status_line(), "HTTP/1.1 200 OK");
  EXPECT_EQ(late.body, "0123456789");
  // One header line longer than the whole bound ends the list the same way.
  const auto long_line =
      http_request(port(), "GET", "/media/" + token,
                   "Range: bytes=1-1\r\nX-Long: " + std::string(70'000, 'l') + "\r\n");
  // The Range header before the overlong line still applies, so only what came after the bound is
  // lost.
  EXPECT_EQ(long_line.status_line(), "HTTP/1.1 206 Partial Content");
  EXPECT_EQ(long_line.body, "1");
}

// The peer stops sending after one header line with no blank line, and the server answers using
// the Range it did receive.
TEST_F(MediaServerTest, AHeaderSectionCutShortByThePeerIsAnsweredWithWhatArrived) {
  const auto token = add_file("cut.wav", kTen);
  testing::Connection connection(port());
  connection.send_text("GET /media/" + token + " HTTP/1.1\r\nRange: bytes=2-3\r\n");
  connection.finish_sending();
  const auto reply = split_reply(connection.receive());
  EXPECT_EQ(reply.status_line(), "HTTP/1.1 206 Partial Content");
  EXPECT_EQ(reply.body, "23");
}

// Each departure must produce exactly one debug record in the media log. The next request on the
// same token must still be served, so the failure stays on that one connection.
TEST_F(MediaServerTest, AClientThatGoesAwayMidStreamCostsOnlyItsOwnConnection) {
  const auto token = add_large_file("abort.mkv");
  const std::string request_line = "GET /media/" + token + " HTTP/1.1\r\n";
  // A peer that closed cleanly before the reply makes the server's writes fail with EPIPE,
  // which raises SIGPIPE unless the send asks otherwise; one that closes with unread data
  // resets the connection.
  const std::vector<std::function<void()>> departures = {
      [&] {
        testing::Connection connection(port());
        connection.send_text(request_line);  // the headers end when the peer closes
      },
      [&] {
        testing::Connection connection(port());
        connection.send_text(request_line + "\r\n");
        EXPECT_EQ(connection.receive(4096).size(), 4096u);
      },
  };
  // The media logger is raised to debug only while capturing, then set back to info, so other
  // tests see the normal level.
  auto& logger = log_for("tessavol_lib::media");
  for (std::size_t i = 0; i < departures.size(); ++i) {
    std::vector<std::string> records;
    {
      testing::LogCapture log;
      logger.set_level(spdlog::level::debug);
      departures[i]();
      // The record is written by the server's connection thread, so the test polls every 5 ms for
      // up to 30 seconds rather than reading once.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while ((records = log.of("tessavol_lib::media")).empty() &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      logger.set_level(spdlog::level::info);
    }
    ASSERT_EQ(records.size(), 1u) << i;
    EXPECT_TRUE(records[0] == "DEBUG|media connection finished early: Broken pipe" ||
                records[0] == "DEBUG|media connection finished early: Connection reset by peer")
        << records[0];
    // The large file is all zeros, so bytes 0 to 3 are four NULs, served after the abort.
    EXPECT_EQ(http_request(port(), "GET", "/media/" + token, "Range: bytes=0-3\r\n").body,
              std::string(4, '\0'));
  }
}

// Eight ranged requests on a 3 << 20 = 3,145,728-byte file run at once. Meanwhile one connection
// has sent only part of a request line. Every stream must still finish with its exact bytes.
TEST_F(MediaServerTest, ParallelStreamsOfOneFileAreServedWhileAnotherConnectionWaits) {
  const std::string bytes = patterned_bytes(3 << 20);
  const auto token = add_file("parallel.webm", bytes);
  testing::Connection idle(port());  // sends nothing; must not hold anyone up
  idle.send_text("GET /media/");
  struct Stream {
    std::uint64_t first;
    std::uint64_t last;
  };
  const std::vector<Stream> streams = {
      {0, bytes.size() - 1}, {1, 1},
      {100'000, 2'500'000},  {65'535, 65'536 * 3},
      {0, bytes.size() - 1}, {bytes.size() - 70'000, bytes.size() - 1},
      {12'345, 1'234'567},   {2'000'000, bytes.size() - 1}};
  std::vector<std::future<testing::HttpReply>> replies;
  for (const auto& s : streams) {
    // s is copied into each task because the loop variable changes, while the captured references
    // stay valid because every future is collected before the test returns.
    replies.push_back(std::async(std::launch::async, [&, s] {
      return http_request(
          port(), "GET", "/media/" + token,
          "Range: bytes=" + std::to_string(s.first) + "-" + std::to_string(s.last) + "\r\n");
    }));
  }
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const auto reply = replies[i].get();
    const auto& s = streams[i];
    EXPECT_EQ(reply.status_line(), "HTTP/1.1 206 Partial Content") << i;
    // The comparison goes inside EXPECT_TRUE so a mismatch does not print megabytes of body.
    EXPECT_TRUE(reply.body == bytes.substr(s.first, s.last - s.first + 1)) << i;
  }
}

// The names of the process's threads, as the kernel keeps them.
std::vector<std::string> thread_names() {
  // Each folder under /proc/self/task is one thread, and its comm file holds that thread's name on
  // one line.
  std::vector<std::string> names;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.push_back(name);
  }
  return names;
}

// The open connection keeps a connection thread waiting for its request line. The test polls until
// "tessavol-mreq" appears, then expects both the accept thread and a connection thread by name.
TEST_F(MediaServerTest, TheAcceptAndConnectionThreadsCarryTheirNames) {
  testing::Connection waiting(port());  // its thread waits for the request line
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto names = thread_names();
  while (std::ranges::count(names, "tessavol-mreq") == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    names = thread_names();
  }
  EXPECT_GE(std::ranges::count(names, "tessavol-media"), 1);
  EXPECT_GE(std::ranges::count(names, "tessavol-mreq"), 1);
}

// Runs a shell command and answers what it wrote to standard output.
std::string run_command(const std::string& command) {
  // Reads the command's output until end of file, and fails the calling test if pclose reports a
  // nonzero status. If popen fails, the returned text matches no expected output.
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "(the command did not start)";
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return output;
}

// Receiving 1,024 bytes proves the server has the file open and a live connection. The ls child
// then lists what it inherited from the test process, and neither a socket nor the streamed file
// may appear.
TEST_F(MediaServerTest, NoSocketOrFileOfTheServerIsInheritedByChildProcesses) {
  const auto token = add_large_file("inherited.mkv");
  testing::Connection streaming(port());  // the server holds the file and the connection
  streaming.send_text("GET /media/" + token + " HTTP/1.1\r\n\r\n");
  EXPECT_EQ(streaming.receive(1024).size(), 1024u);
  // ls lists its own open descriptors: the standard three and the folder it reads.
  const auto listing = run_command("ls -l /proc/self/fd | tail -n +2");
  EXPECT_EQ(listing.find("socket:"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("inherited.mkv"), std::string::npos) << listing;
}

std::string run_curl(const std::string& arguments) {
  // --silent hides curl's progress output, and --show-error still reports failures, on standard
  // error, which is not captured.
  return run_command("curl --silent --show-error " + arguments);
}

// The file is 1 << 20 = 1,048,576 bytes. The suffix -5 becomes 1,048,571 to 1,048,575, and a start
// of 1,048,576 is one past the end, so it gives 416. Without --include, only the body is compared.
TEST_F(MediaServerTest, CurlFetchesRangesHeadsAndWholeFiles) {
  const std::string bytes = patterned_bytes(1 << 20);
  const auto token = add_file("curl.mp4", bytes);
  const std::string url = fmt::format("http://127.0.0.1:{}/media/{}/curl.mp4", port(), token);
  const std::string head =
      "Accept-Ranges: bytes\r\nAccess-Control-Allow-Origin: *\r\nCache-Control: no-store\r\n"
      "Connection: close\r\nContent-Type: video/mp4\r\n";
  struct Case {
    std::string arguments;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"--include --range 10-19 " + url,
       "HTTP/1.1 206 Partial Content\r\n" + head +
           "Content-Length: 10\r\nContent-Range: bytes 10-19/1048576\r\n\r\n" +
           bytes.substr(10, 10)},
      {"--include --range -5 " + url,
       "HTTP/1.1 206 Partial Content\r\n" + head +
           "Content-Length: 5\r\nContent-Range: bytes 1048571-1048575/1048576\r\n\r\n" +
           bytes.substr(bytes.size() - 5)},
      {"--include --range 1048576- " + url,
       "HTTP/1.1 416 Range Not Satisfiable\r\n" + head +
           "Content-Length: 0\r\nContent-Range: bytes */1048576\r\n\r\n"},
      {"--head " + url, "HTTP/1.1 200 OK\r\n" + head + "Content-Length: 1048576\r\n\r\n"},
      {"--range 1000-1048575 " + url, bytes.substr(1000)},
      {url, bytes},
  };
  // The comparison goes inside EXPECT_TRUE so a mismatch does not print the megabyte body.
  for (const auto& c : cases) EXPECT_TRUE(run_curl(c.arguments) == c.output) << c.arguments;
}

}  // namespace
}  // namespace tessavol
