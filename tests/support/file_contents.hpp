/*
 * Each helper uses binary mode, so bytes read back are exactly the bytes written, with no newline
 * translation.
 */
#pragma once
// Reading, writing and listing files in tests.

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace tessavol::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
  // trunc drops whatever the file held before.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The names directly inside a folder.
inline std::set<std::string> names_in(const std::filesystem::path& folder) {
  // The set holds bare file names in sorted order, so comparisons do not depend on the order the
  // directory lists them in.
  std::set<std::string> out;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    out.insert(entry.path().filename().string());
  return out;
}

}  // namespace tessavol::testing
