#pragma once
// The read-only offline English-Uzbek dictionary shipped beside the program.

#include <filesystem>
#include <optional>

#include "sqlite.hpp"

namespace tessavol::db {

// An opened dictionary file, before it moves into AppState.
struct OpenedDictionary {
  sqlite::Connection conn;
  std::filesystem::path path;
};

// resources/dictionary_uz.db inside resource_dir, opened read-only and probed; none (with a
// warning or the database error logged) when missing, unopenable or without its table.
std::optional<OpenedDictionary> open_offline_dictionary(const std::filesystem::path& resource_dir);

}  // namespace tessavol::db
