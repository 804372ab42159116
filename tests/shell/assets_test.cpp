/*
 * Tests the embedded asset table and the serving of local files. Request paths are looked up in a
 * table of brotli-compressed entries, entries are decompressed with strict stream checks, MIME
 * types follow the file extension, local asset URLs are decoded into absolute paths, and a filter
 * decides which local files may be served. The brotli helper compresses sample text so entries
 * hold real streams. LocalFileTest builds a fresh folder of regular files, a folder and symlinks
 * for each test and deletes it afterwards.
 */
#include "assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tessavol {
namespace {

// The buffer is sized to the encoder's worst case plus some slack, then shrunk to the size the
// encoder writes back into size.
std::vector<std::uint8_t> brotli(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

class AssetTableTest : public ::testing::Test {
 protected:
  // These members are declared before table_, and members initialise in declaration order, so they
  // already hold their bytes when table_ is built from them.
  std::vector<std::uint8_t> page_ = brotli("<!doctype html><title>Varnu</title>");
  std::vector<std::uint8_t> about_ = brotli("<p>about</p>");
  std::vector<std::uint8_t> sticker_ = brotli("PNG bytes");
  std::vector<AssetEntry> table_ = {
      {"/index.html", page_},
      {"/about.html", about_},
      {"/assets/cat-3f2a.png", sticker_},
      {"/stickers/cat.png", sticker_},
  };
};

// Lookup tries the exact path, then the path with ".html" added, then falls back to /index.html:
// "/about" finds "/about.html", "/" and "/index" find the page, and matching is case-sensitive, so
// "/stickers/CAT.png" also falls back to the page.
TEST_F(AssetTableTest, FindsThePathThenItsHtmlTwinThenThePage) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "/index.html"},
      {"/about.html", "/about.html"},
      {"/about", "/about.html"},
      {"/", "/index.html"},
      {"/index", "/index.html"},
      {"/no/such/screen", "/index.html"},
      {"/assets/cat-3f2a.png", "/assets/cat-3f2a.png"},
      {"/stickers/cat.png", "/stickers/cat.png"},
      {"/stickers/CAT.png", "/index.html"},
  };
  for (const auto& [request, found] : cases) {
    const auto* entry = find_asset(table_, request);
    ASSERT_NE(entry, nullptr) << request;
    EXPECT_EQ(entry->path, found) << request;
  }
}

// Without an /index.html entry a miss has no fallback and returns nullptr.
TEST_F(AssetTableTest, AnswersNothingWithoutAPage) {
  const std::vector<AssetEntry> no_page = {{"/about.html", about_}};
  EXPECT_EQ(find_asset(no_page, "/missing"), nullptr);
}

TEST_F(AssetTableTest, StickerPlainNameDecodesToTheSameBytesAsTheHashedCopy) {
  EXPECT_EQ(decompress_asset(find_asset(table_, "/stickers/cat.png")->brotli),
            decompress_asset(find_asset(table_, "/assets/cat-3f2a.png")->brotli));
  EXPECT_EQ(decompress_asset(page_), "<!doctype html><title>Varnu</title>");
}

// Cutting two bytes off the end reports a truncated stream, one extra zero byte after a complete
// stream reports trailing data, and bytes that are not a stream at all fail without a fixed
// message being checked.
TEST(AssetDecodeTest, RefusesBrokenStreams) {
  auto stream = brotli("hello, hello, hello");
  const std::vector<std::uint8_t> truncated(stream.begin(), stream.end() - 2);
  EXPECT_EQ(decompress_asset(truncated), std::unexpected(std::string("the stream is truncated")));
  auto trailing = stream;
  trailing.push_back(0);
  EXPECT_EQ(decompress_asset(trailing),
            std::unexpected(std::string("data after the end of the stream")));
  const std::vector<std::uint8_t> garbage = {0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(decompress_asset(garbage).has_value());
}

// The type comes from the text after the last dot of the final path component, compared regardless
// of letter case; the dot in the folder "assets.d" does not count, and a path ending in a slash or
// with an unknown or missing extension gets application/octet-stream.
TEST(MimeTypeTest, FollowsTheExtensionIgnoringLetterCase) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/index.html", "text/html"},
      {"/assets/index-3f2a.js", "text/javascript"},
      {"/assets/pdf.worker-9c1d.mjs", "text/javascript"},
      {"/assets/index-77aa.css", "text/css"},
      {"/assets/inter-latin-wght-normal.woff2", "font/woff2"},
      {"/stickers/cat.JPG", "image/jpeg"},
      {"/stickers/dog.avif", "image/avif"},
      {"/stickers/fox.png", "image/png"},
      {"/assets/logo.svg", "image/svg+xml"},
      {"/dict/en.aff", "text/plain"},
      {"/dict/en.dic", "text/plain"},
      {"/dict/README.md", "text/markdown"},
      {"/home/me/talk.mp4", "video/mp4"},
      {"/home/me/talk.mkv", "video/x-matroska"},
      {"/home/me/talk.webm", "video/webm"},
      {"/home/me/talk.mov", "video/quicktime"},
      {"/home/me/song.mp3", "audio/mpeg"},
      {"/home/me/song.WAV", "audio/wav"},
      {"/home/me/song.m4a", "audio/mp4"},
      {"/home/me/song.aac", "audio/aac"},
      {"/home/me/song.ogg", "audio/ogg"},
      {"/home/me/song.flac", "audio/flac"},
      {"/home/me/book.pdf", "application/pdf"},
      {"/home/me/notes.txt", "text/plain"},
      {"/home/me/notes.markdown", "text/markdown"},
      {"/assets/data.bin", "application/octet-stream"},
      {"/assets.d/noextension", "application/octet-stream"},
      {"/assets/", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(mime_type_for(path), type) << path;
}

// The leading slash is dropped and the rest percent-decoded: %2F becomes a slash, %20 a space,
// UTF-8 byte escapes become their characters, %25 a percent sign, an invalid escape such as %zz
// stays as written, and a decoded NUL byte rejects the whole path.
TEST(LocalAssetPathTest, DecodesTheUrlPathToAnAbsolutePath) {
  const std::vector<std::pair<std::string, std::optional<std::filesystem::path>>> cases = {
      {"/%2Fhome%2Fme%2FMy%20Song.mp3", "/home/me/My Song.mp3"},
      {"/home/me/a.mp3", "/home/me/a.mp3"},
      {"/%2Fhome%2Fme%2F%D0%BA%D0%BD%D0%B8%D0%B3%D0%B0.pdf",
       "/home/me/\u043a\u043d\u0438\u0433\u0430.pdf"},
      {"/%2Fhome%2Fme%2F100%25.txt", "/home/me/100%.txt"},
      {"/%2Fhome%2Fme%2Fbad%zz.txt", "/home/me/bad%zz.txt"},
      {"/%2Fhome%2Fme%2Fa.mp3%00.db", std::nullopt},
  };
  for (const auto& [url, path] : cases) EXPECT_EQ(local_asset_path(url), path) << url;
}

class LocalFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the run's random seed with the fixture's address, so tests in parallel
    // runs never share a folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("tessavol-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
    for (const auto* name : {"song.mp3", "Talk.MKV", "book.pdf", "notes.md", "tessavol.db",
                             "active_user", "key.pem", "story.txt.db"})
      std::ofstream(dir_ / name) << "x";
    std::filesystem::create_directory(dir_ / "folder.mp4");
    // One symlink gives a served extension to a file that is refused; the other gives a
    // refused-looking name to a served file.
    std::filesystem::create_symlink(dir_ / "tessavol.db", dir_ / "disguised.mp3");
    std::filesystem::create_symlink(dir_ / "song.mp3", dir_ / "link-to-song.txt");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// Regular files with media or readable extensions are served, letter case ignored as in Talk.MKV;
// database, key and extensionless files, a name ending in .db after another extension, folders and
// missing files are refused. Symlinks are judged by their target, so disguised.mp3 is refused
// while link-to-song.txt is served as the canonical path of song.mp3.
TEST_F(LocalFileTest, ServesOnlyRegularFilesOfTheMediaAndReadableKinds) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"song.mp3", true},     {"Talk.MKV", true},       {"book.pdf", true},
      {"notes.md", true},     {"tessavol.db", false},   {"active_user", false},
      {"key.pem", false},     {"story.txt.db", false},  {"folder.mp4", false},
      {"missing.mp3", false}, {"disguised.mp3", false}, {"link-to-song.txt", true},
  };
  for (const auto& [name, served] : cases) {
    const auto file = servable_local_file(dir_ / name);
    EXPECT_EQ(file.has_value(), served) << name;
  }
  EXPECT_EQ(servable_local_file(dir_ / "link-to-song.txt"),
            std::filesystem::canonical(dir_ / "song.mp3"));
}

}  // namespace
}  // namespace tessavol
