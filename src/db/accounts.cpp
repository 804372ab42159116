#include "db/accounts.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

#include "db/database.hpp"
#include "db/settings.hpp"
#include "log.hpp"
#include "services/auth.hpp"
#include "text.hpp"

namespace tessavol::db {

namespace {

spdlog::logger& accounts_log() { return log_for("tessavol_lib::db::accounts"); }

std::error_code last_error() { return {errno, std::generic_category()}; }

std::optional<std::string> read_active_user(const std::filesystem::path& data_dir) {
  std::ifstream file(data_dir / kActiveUserFileName, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream content;
  content << file.rdbuf();
  if (!file.good() && !file.eof()) return std::nullopt;
  std::string text = std::move(content).str();
  if (!is_valid_utf8(text)) return std::nullopt;
  std::string id = sanitize_account_id(trim_white_space(text));
  if (id.empty()) return std::nullopt;
  return id;
}

// The account named by the session token stored in the shared file, if any.
std::optional<std::string> account_of_legacy_database(const std::filesystem::path& legacy) {
  auto conn = open_database(legacy);
  if (!conn) return std::nullopt;
  auto token = get_auth_token(*conn);
  if (!token || !*token) return std::nullopt;
  return services::account_id_from_token(**token);
}  // the connection closes here, before anything is moved

// Moves one file by a rename, or by a copy and the removal of source. When this fails,
// nothing of the file has moved: a copy whose source cannot be removed is deleted again.
Result<void> move_file(const std::filesystem::path& source, const std::filesystem::path& destination) {
  std::error_code error;
  std::filesystem::rename(source, destination, error);
  if (!error) return {};
  const bool existed = std::filesystem::exists(destination, error);
  std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing, error);
  std::error_code ignored;
  if (error) {
    if (!existed) std::filesystem::remove(destination, ignored);
    return std::unexpected(from_io_error(error));
  }
  std::filesystem::remove(source, error);
  if (error) {
    std::filesystem::remove(destination, ignored);
    return std::unexpected(from_io_error(error));
  }
  return {};
}

struct Move {
  std::filesystem::path from;
  std::filesystem::path to;
};

// Moves the shared file and its companions into the account's folder. A database split
// between two places would open without its write-ahead log (older data) or as a fresh file,
// so a failure after the first move puts back what has moved and the shared path stays whole.
Result<void> adopt_legacy_database(const std::filesystem::path& legacy, const std::filesystem::path& target) {
  if (auto made = create_private_folders(target.parent_path()); !made) return made;
  std::vector<Move> moved;
  for (const std::string_view suffix : {"", "-wal", "-shm"}) {
    Move move{path_with_suffix(legacy, suffix), path_with_suffix(target, suffix)};
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(move.from, error))) continue;
    auto done = move_file(move.from, move.to);
    if (!done) {
      for (auto back = moved.rbegin(); back != moved.rend(); ++back) {
        if (!move_file(back->to, back->from))
          accounts_log().error("could not move {} back to {}", back->to.string(), back->from.string());
      }
      return done;
    }
    moved.push_back(std::move(move));
  }
  return {};
}

}  // namespace

std::optional<std::filesystem::path> resolve_data_dir(const Environment& env) {
  std::filesystem::path base;
  if (auto xdg = env.find("XDG_DATA_HOME");
      xdg != env.end() && !xdg->second.empty() && std::filesystem::path(xdg->second).is_absolute()) {
    base = xdg->second;
  } else if (auto home = env.find("HOME"); home != env.end() && !home->second.empty()) {
    base = std::filesystem::path(home->second) / ".local" / "share";
  } else {
    return std::nullopt;
  }
  return base / kAppIdentifier;
}

std::string sanitize_account_id(std::string_view id) {
  std::string kept;
  for (const char c : id) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (allowed) kept += c;
  }
  return kept;
}

std::filesystem::path account_database_path(const std::filesystem::path& data_dir, std::string_view account_id) {
  return data_dir / "users" / sanitize_account_id(account_id) / kDatabaseFileName;
}

Result<void> write_active_user(const std::filesystem::path& data_dir, std::string_view account_id) {
  if (auto made = create_private_folders(data_dir); !made) return made;
  const std::string id = sanitize_account_id(account_id);
  // Written beside the marker and renamed over it, so a crash never leaves an empty marker that
  // would hide the signed-in account's notebook.
  const auto path = data_dir / kActiveUserFileName;
  const auto pending = path_with_suffix(path, ".pending");
  const int fd = ::open(pending.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(from_io_error(last_error()));
  std::size_t written = 0;
  while (written < id.size()) {
    const ssize_t n = ::write(fd, id.data() + written, id.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const auto error = last_error();
      ::close(fd);
      ::unlink(pending.c_str());
      return std::unexpected(from_io_error(error));
    }
    written += static_cast<std::size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  const auto sync_error = last_error();
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed || ::rename(pending.c_str(), path.c_str()) != 0) {
    const auto error = synced ? last_error() : sync_error;
    ::unlink(pending.c_str());
    return std::unexpected(from_io_error(error));
  }
  return {};
}

std::filesystem::path path_with_suffix(const std::filesystem::path& path, std::string_view suffix) {
  std::filesystem::path out = path;
  out += suffix;
  return out;
}

std::filesystem::path resolve_database_path(const std::filesystem::path& data_dir) {
  if (auto id = read_active_user(data_dir)) return account_database_path(data_dir, *id);

  const auto legacy = data_dir / kDatabaseFileName;
  std::error_code error;
  if (!std::filesystem::exists(legacy, error)) return legacy;
  const auto id = account_of_legacy_database(legacy);
  if (!id) return legacy;

  const auto target = account_database_path(data_dir, *id);
  if (!std::filesystem::exists(target, error)) {
    if (auto adopted = adopt_legacy_database(legacy, target); !adopted) {
      accounts_log().warn("could not migrate the pre-isolation database: {}", app_error_message(adopted.error()));
      return legacy;
    }
  }
  if (auto recorded = write_active_user(data_dir, *id); !recorded)
    accounts_log().warn("could not record the active account: {}", app_error_message(recorded.error()));
  accounts_log().info("adopted the pre-isolation database into the signed-in account's slot");
  return target;
}

}  // namespace tessavol::db
