#include "db/database.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

#include "db/migrations.hpp"
#include "log.hpp"
#include "text.hpp"

namespace tessavol::db {

namespace {

struct SystemTag {
  std::string_view id;
  std::string_view name;
  std::string_view color;
};

// "New", "Difficult", "Important", "Learned", in that order.
constexpr std::array<SystemTag, 4> kSystemTags = {{
    {"tag-sys-new", "New", "#4F5BD5"},
    {"tag-sys-difficult", "Difficult", "#E05252"},
    {"tag-sys-important", "Important", "#F5A524"},
    {"tag-sys-learned", "Learned", "#1F9D6B"},
}};

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

spdlog::logger& state_log() { return log_for("tessavol_lib::state"); }

// The database file and its companions hold the learner's session token and keys: a missing
// file is created owner-only before the engine opens it (the engine gives -wal and -shm the
// mode of the main file), and existing ones are narrowed to owner-only.
void make_private_database_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  // Any other failure is left for the engine's open to report.
  if (errno != EEXIST) return;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::path file = path;
    file += suffix;
    struct stat info {};
    if (::lstat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0077) != 0)
      ::chmod(file.c_str(), kPrivateFileMode);
  }
}

Result<void> configure(sqlite::Connection& conn) {
  if (auto set = conn.set_busy_timeout(5000); !set) return set;
  // The typed searches compare fold_apostrophes(column) with a folded query.
  if (auto added = conn.add_text_function("fold_apostrophes", fold_apostrophes); !added)
    return added;
  auto mode = conn.query_value<std::string>("PRAGMA journal_mode = WAL");
  if (!mode) return std::unexpected(std::move(mode.error()));
  return conn.execute_batch(
      "PRAGMA synchronous = NORMAL;"
      "PRAGMA foreign_keys = ON;"
      "PRAGMA temp_store = MEMORY;"
      "PRAGMA cache_size = -16000;");
}

}  // namespace

bool is_system_tag_id(std::string_view id) {
  return std::ranges::any_of(kSystemTags, [id](const SystemTag& tag) { return tag.id == id; });
}

Result<void> create_private_folders(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  std::error_code error;
  for (auto current = folder; !current.empty() && !std::filesystem::exists(current, error);
       current = current.parent_path()) {
    if (error) return std::unexpected(from_io_error(error));
    missing.push_back(current);
    if (current == current.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), kPrivateFolderMode) != 0 && errno != EEXIST)
      return std::unexpected(from_io_error(std::error_code(errno, std::generic_category())));
    ::chmod(it->c_str(), kPrivateFolderMode);  // in case the umask took the owner's bits
  }
  if (!std::filesystem::is_directory(folder, error))
    return std::unexpected(from_io_error(error ? error : std::make_error_code(std::errc::not_a_directory)));
  return {};
}

Result<sqlite::Connection> open_database(const std::filesystem::path& path) {
  if (path.has_parent_path()) {
    if (auto made = create_private_folders(path.parent_path()); !made) return std::unexpected(made.error());
  }
  make_private_database_file(path);
  auto conn = sqlite::Connection::open(path);
  if (!conn) return conn;
  if (auto configured = configure(*conn); !configured) return std::unexpected(configured.error());
  if (auto migrated = run_migrations(*conn); !migrated) return std::unexpected(migrated.error());
  if (auto seeded = seed_system_tags(*conn); !seeded) return std::unexpected(seeded.error());
  return conn;
}

Result<void> seed_system_tags(sqlite::Connection& conn) {
  const std::int64_t now = now_ms();
  for (const SystemTag& tag : kSystemTags) {
    // A learner's tag holding the name of a missing built-in one would make the insert fail on
    // the unique name and stop the start-up; that tag is left out instead.
    auto blocker = conn.query_optional(
        "SELECT id FROM tags WHERE name = ?2 COLLATE NOCASE AND id <> ?1 "
        "AND NOT EXISTS (SELECT 1 FROM tags WHERE id = ?1)",
        [](const sqlite::Row& row) { return row.get<std::string>(0); }, tag.id, tag.name);
    if (!blocker) return std::unexpected(blocker.error());
    if (*blocker) {
      state_log().warn("system tag {} not restored: its name is used by tag {}", tag.id, **blocker);
      continue;
    }
    auto inserted = conn.execute(
        "INSERT INTO tags (id, name, color, is_system, created_at) VALUES (?1, ?2, ?3, 1, ?4) "
        "ON CONFLICT(id) DO NOTHING",
        tag.id, tag.name, tag.color, now);
    if (!inserted) return std::unexpected(inserted.error());
  }
  return {};
}

Result<void> switch_database(AppState& state, std::filesystem::path path) {
  auto opened = open_database(path);
  if (!opened) return std::unexpected(opened.error());
  {
    auto db = state.db.lock();
    if (!db) return std::unexpected(db.error());  // the new connection closes on return
    // The old connection closes here, under the lock, before the new one takes its place.
    **db = sqlite::Connection();
    **db = std::move(*opened);
    state.db_generation.fetch_add(1);
  }
  {
    auto db_path = state.db_path.lock();
    if (!db_path) return std::unexpected(db_path.error());
    **db_path = path;
  }
  state_log().info("database switched to {}", path.string());
  return {};
}

}  // namespace tessavol::db
