#pragma once
// The embedded interface as a table of brotli streams, and the rules for the files that the
// asset scheme serves from the learner's disk.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessavol {

struct AssetEntry {
  std::string_view path;                 // "/index.html", "/assets/index-3f2a.js", ...
  std::span<const std::uint8_t> brotli;  // one brotli stream of the file
};
using AssetTable = std::span<const AssetEntry>;

// The entry for a request path: the path itself, else the path with ".html", else
// "/index.html"; null only when the table has none of them.
const AssetEntry* find_asset(AssetTable table, std::string_view path);

// The whole file of a stored stream; the error is the decoder's description.
std::expected<std::string, std::string> decompress_asset(std::span<const std::uint8_t> brotli);

// The MIME type for a path's extension (letter case ignored); "application/octet-stream"
// when the extension is not known.
std::string_view mime_type_for(std::string_view path);

// The local file named by the path of an asset URL ("/%2Fhome%2Fme%2Fa.mp3" or "/home/me/a.mp3"),
// percent-decoded and always absolute; none when the decoded text holds a NUL.
std::optional<std::filesystem::path> local_asset_path(std::string_view url_path);

// The real path (links followed) of a file the asset scheme may serve: a regular file whose
// real name has one of the media or readable extensions the interface opens; none otherwise.
std::optional<std::filesystem::path> servable_local_file(const std::filesystem::path& path);

}  // namespace tessavol
