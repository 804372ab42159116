#include "db/local_dictionary.hpp"

#include <expected>

#include "log.hpp"

namespace tessavol::db {

namespace {

spdlog::logger& dictionary_log() { return log_for("tessavol_lib::db::local_dictionary"); }

// The probe's failure is reported as a warning of its own, not as a database error.
std::expected<std::int64_t, std::string> count_senses(sqlite3* handle) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(handle, "SELECT COUNT(*) FROM dictionary", -1, &raw, nullptr) != SQLITE_OK)
    return std::unexpected(sqlite3_errmsg(handle));
  const sqlite::Statement stmt(raw);
  if (sqlite3_step(raw) != SQLITE_ROW) return std::unexpected(sqlite3_errmsg(handle));
  return sqlite3_column_int64(raw, 0);
}

}  // namespace

std::optional<OpenedDictionary> open_offline_dictionary(const std::filesystem::path& resource_dir) {
  const auto path = resource_dir / "resources" / "dictionary_uz.db";
  std::error_code error;
  if (resource_dir.empty() || !std::filesystem::exists(path, error)) {
    dictionary_log().warn("offline dictionary not found at {} \u2014 Uzbek glosses will come from the network only",
                          path.string());
    return std::nullopt;
  }
  auto conn = sqlite::Connection::open(path, sqlite::Connection::kReadOnly);
  if (!conn) return std::nullopt;
  if (!conn->set_busy_timeout(2000)) return std::nullopt;
  auto senses = count_senses(conn->handle());
  if (!senses) {
    dictionary_log().warn("{} is not a usable dictionary ({}); continuing without it", path.string(), senses.error());
    return std::nullopt;
  }
  dictionary_log().info("offline dictionary ready: {} senses in {}", *senses, path.string());
  return OpenedDictionary{std::move(*conn), path};
}

}  // namespace tessavol::db
