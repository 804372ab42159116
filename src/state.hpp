#pragma once
// The state that setup builds once and every command shares.

#include <filesystem>
#include <optional>
#include <string>

#include "guarded.hpp"
#include "sqlite.hpp"

namespace tessavol {

// The read-only offline English-Uzbek dictionary.
struct OfflineDictionary {
  OfflineDictionary(sqlite::Connection connection, std::filesystem::path file)
      : conn(std::move(connection)), path(std::move(file)) {}

  Guarded<sqlite::Connection> conn;
  std::filesystem::path path;
};

struct AppState {
  AppState(sqlite::Connection connection, std::filesystem::path database_path, std::filesystem::path data_folder,
           std::string version)
      : db(std::move(connection)),
        db_path(std::move(database_path)),
        data_dir(std::move(data_folder)),
        app_version(std::move(version)) {}

  Guarded<sqlite::Connection> db;            // the open account database
  Guarded<std::filesystem::path> db_path;    // the file db belongs to
  std::filesystem::path data_dir;
  std::string app_version;
  std::optional<OfflineDictionary> dictionary;  // absent when the resource is missing or unusable
};

}  // namespace tessavol
