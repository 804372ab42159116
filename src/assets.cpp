/*
 * Serves the embedded interface and the learner's local files for the asset scheme. find_asset
 * resolves a request path in a table of brotli streams, with two fallbacks. decompress_asset
 * inflates the chosen stream into a string, and mime_type_for picks a type from the path's
 * extension. For local files, local_asset_path percent-decodes a URL path into an absolute path,
 * and servable_local_file then resolves links and admits only regular files of the dialog kinds.
 * Both the MIME lookup and the local-kind check compare the lowercase extension that
 * lower_extension yields.
 */
#include "assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace tessavol {
namespace {

// Pairs a lowercase extension, without its dot, with its MIME type; lookups scan the table
// linearly by extension.
struct MimeEntry {
  std::string_view extension;
  std::string_view type;
};

// Keys must be lowercase, because lower_extension folds case before the search; the first matching
// entry wins.
constexpr MimeEntry kMimeTypes[] = {
    {"html", "text/html"},         {"htm", "text/html"},
    {"js", "text/javascript"},     {"mjs", "text/javascript"},
    {"css", "text/css"},           {"json", "application/json"},
    {"map", "application/json"},   {"wasm", "application/wasm"},
    {"svg", "image/svg+xml"},      {"png", "image/png"},
    {"jpg", "image/jpeg"},         {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},          {"webp", "image/webp"},
    {"avif", "image/avif"},        {"ico", "image/vnd.microsoft.icon"},
    {"woff", "font/woff"},         {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},           {"otf", "font/otf"},
    {"txt", "text/plain"},         {"md", "text/markdown"},
    {"markdown", "text/markdown"}, {"aff", "text/plain"},
    {"dic", "text/plain"},         {"pdf", "application/pdf"},
    {"mp4", "video/mp4"},          {"mkv", "video/x-matroska"},
    {"webm", "video/webm"},        {"mov", "video/quicktime"},
    {"mp3", "audio/mpeg"},         {"wav", "audio/wav"},
    {"m4a", "audio/mp4"},          {"aac", "audio/aac"},
    {"ogg", "audio/ogg"},          {"flac", "audio/flac"},
};

// The media and readable kinds of the interface's file dialogs.
constexpr std::string_view kLocalKinds[] = {"mp4", "mkv", "webm", "mov", "mp3", "wav", "m4a",
                                            "aac", "ogg", "flac", "pdf", "txt", "md",  "markdown"};

// The text after the last dot, ASCII-lowercased, or empty when there is no dot or the last dot
// sits in a folder name. For example, "/a.b/Song.MP3" gives "mp3", and "/a.b/song" gives ""
// because the dot comes before the last slash.
std::string lower_extension(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot == path.npos || (slash != path.npos && dot < slash)) return {};
  std::string ext(path.substr(dot + 1));
  // Only A to Z are folded; every other byte passes through unchanged.
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return ext;
}

// The value of one hexadecimal digit in either case, or -1, which makes local_asset_path keep a
// malformed escape as literal text.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const AssetEntry* find_asset(AssetTable table, std::string_view path) {
  // An exact, case-sensitive match on the entry's path.
  const auto lookup = [table](std::string_view wanted) -> const AssetEntry* {
    const auto it = std::ranges::find(table, wanted, &AssetEntry::path);
    return it == table.end() ? nullptr : &*it;
  };
  if (const auto* entry = lookup(path)) return entry;
  // Lets "/about" match a stored "/about.html".
  if (const auto* entry = lookup(std::string(path) + ".html")) return entry;
  // Any unmatched path falls back to the entry page; the result is null only if the table lacks
  // that too.
  return lookup("/index.html");
}

std::expected<std::string, std::string> decompress_asset(std::span<const std::uint8_t> brotli) {
  // The unique_ptr owns the decoder state, so every return, including the error returns, destroys
  // it.
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::unexpected(std::string("out of memory"));
  std::string out;
  std::size_t available_in = brotli.size();
  const std::uint8_t* next_in = brotli.data();
  while (true) {
    // Output is drained in 64 KiB pieces on the stack, and each pass appends whatever the decoder
    // produced.
    std::uint8_t chunk[65536];
    std::size_t available_out = sizeof chunk;
    std::uint8_t* next_out = chunk;
    const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    // Appended before the result is tested, because the call that ends in success or error may
    // still have written bytes.
    out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - available_out);
    // Success with input left over means bytes follow a complete stream; they are refused, not
    // ignored.
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0)
        return std::unexpected(std::string("data after the end of the stream"));
      return out;
    }
    if (result == BROTLI_DECODER_RESULT_ERROR)
      return std::unexpected(
          std::string(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))));
    // All input was consumed without the stream ending. The one remaining result, more output
    // needed, loops for another chunk.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
      return std::unexpected(std::string("the stream is truncated"));
  }
}

// "/App.JS" gives "text/javascript"; a path without an extension looks up "" and gets the
// fallback.
std::string_view mime_type_for(std::string_view path) {
  const auto ext = lower_extension(path);
  const auto it = std::ranges::find(kMimeTypes, std::string_view(ext), &MimeEntry::extension);
  return it == std::end(kMimeTypes) ? "application/octet-stream" : it->type;
}

// The leading slash is dropped before decoding, so "/%2Fhome%2Fme%2Fa.mp3" becomes
// "/home/me/a.mp3", not "//home/me/a.mp3". A slash is added back only when the decoded text lacks
// one.
std::optional<std::filesystem::path> local_asset_path(std::string_view url_path) {
  if (url_path.starts_with('/')) url_path.remove_prefix(1);
  std::string decoded;
  for (std::size_t i = 0; i < url_path.size(); ++i) {
    // Both hex digits must exist; a "%" near the end, or one followed by non-hex characters, is
    // kept as is.
    if (url_path[i] == '%' && i + 2 < url_path.size()) {
      const int high = hex_value(url_path[i + 1]);
      const int low = hex_value(url_path[i + 2]);
      if (high >= 0 && low >= 0) {
        // Decoded bytes are not scanned again, so "%2525" yields "%25", not "%".
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    decoded += url_path[i];
  }
  if (!decoded.starts_with('/')) decoded.insert(decoded.begin(), '/');
  if (decoded.find('\0') != decoded.npos) return std::nullopt;
  return std::filesystem::path(decoded);
}

std::optional<std::filesystem::path> servable_local_file(const std::filesystem::path& path) {
  std::error_code error;
  // canonical follows every link and ".." and fails on a missing file, so the extension checked
  // below is the real file's, not a link's.
  auto real = std::filesystem::canonical(path, error);
  // Folders, devices and other non-regular files are refused; the second error test catches a
  // failure of is_regular_file itself.
  if (error || !std::filesystem::is_regular_file(real, error) || error) return std::nullopt;
  const auto ext = lower_extension(real.native());
  // Only kLocalKinds pass, a narrower set than the MIME table: a real "notes.MD" passes,
  // "page.html" does not.
  if (std::ranges::find(kLocalKinds, std::string_view(ext)) == std::end(kLocalKinds))
    return std::nullopt;
  return real;
}

}  // namespace tessavol
