/*
 * Implements the four backup commands and the file saving they share. A save goes through
 * write_file_atomically. temporary_place picks the staging folder when it shares the target's file
 * system, else the target's own folder, where an unnamed file is written, flushed, linked under a
 * random hidden name and renamed over the target. create_temporary_beside serves staging and file
 * systems without unnamed files. Export collects the notebook under the database lock and checks
 * its size; a database copy refuses the open database's own files and uses the same rename.
 */
#include "commands/backup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "commands/settings.hpp"
#include "db/backup.hpp"
#include "log.hpp"
#include "records/backup.hpp"
#include "text.hpp"
#include "unique_fd.hpp"

namespace tessavol::commands {
namespace {

// The target passed to log_for for every warning in this file.
constexpr std::string_view kLogTarget = "tessavol_lib::commands::backup";
constexpr std::string_view kTemporarySuffix = ".tmp-tessavol";
// A name collision (EEXIST) is retried with a fresh random name up to this many times; any other
// error stops at once.
constexpr int kTemporaryNameAttempts = 8;

// Must run right after the failing call, before anything else can change errno.
std::error_code last_error() {
  return {errno, std::generic_category()};
}

AppError io_error(const std::error_code& error) {
  return {ErrorKind::Io, describe_file_error(error)};
}

// A C path would end at the NUL and name another file.
bool holds_nul(std::string_view path) {
  return path.find('\0') != std::string_view::npos;
}

// A fresh hidden name beside the target, so that concurrent saves never share a file.
std::filesystem::path temporary_path_beside(const std::filesystem::path& target) {
  // Eight random bytes become sixteen hex digits, between the leading "." and the suffix.
  std::array<unsigned char, 8> random{};
  arc4random_buf(random.data(), random.size());
  std::string name = ".";
  constexpr std::string_view kHex = "0123456789abcdef";
  // High nibble first: byte 0x3c appends "3c".
  for (const auto byte : random) name.append({kHex[byte >> 4], kHex[byte & 0xF]});
  name.append(kTemporarySuffix);
  return target.parent_path() / name;
}

struct TemporaryFile {
  std::filesystem::path path;
  UniqueFd fd;
};

Result<TemporaryFile> create_temporary_beside(const std::filesystem::path& target, mode_t mode) {
  for (int attempt = 0;; ++attempt) {
    auto path = temporary_path_beside(target);
    // O_EXCL makes open fail with EEXIST rather than reuse a file, so a returned file was always
    // just created.
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd) return TemporaryFile{std::move(path), std::move(fd)};
    const auto error = last_error();
    if (errno != EEXIST || attempt + 1 == kTemporaryNameAttempts) {
      log_for(kLogTarget).warn("could not write {}: {}", path.string(), error.message());
      return std::unexpected(io_error(error));
    }
  }
}

// Writes all of bytes and flushes them to disk; answers the failure's error code.
std::error_code write_and_flush(const UniqueFd& fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // A short write advances bytes and loops; EINTR retries the same write.
    const auto written = ::write(fd.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // The contents are flushed before any rename, so the name never points at unwritten data.
  if (::fsync(fd.get()) != 0) return last_error();
  return {};
}

// A file without a name in the target's folder: a crash while it is written leaves nothing
// behind. Empty where the file system can't make one.
UniqueFd open_unnamed_beside(const std::filesystem::path& target, mode_t mode) {
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  // O_TMPFILE opens the folder itself and creates a file that has no folder entry.
  return UniqueFd(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
}

// Gives the finished unnamed file a fresh hidden name beside target, for the rename over it.
Result<std::filesystem::path> name_unnamed_beside(const UniqueFd& fd,
                                                  const std::filesystem::path& target) {
  // Linking the /proc/self/fd entry with AT_SYMLINK_FOLLOW gives the unnamed file a real name.
  const std::string handle = "/proc/self/fd/" + std::to_string(fd.get());
  for (int attempt = 0;; ++attempt) {
    auto path = temporary_path_beside(target);
    if (::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
      return path;
    const auto error = last_error();
    if (errno != EEXIST || attempt + 1 == kTemporaryNameAttempts) {
      log_for(kLogTarget).warn("could not write {}: {}", path.string(), error.message());
      return std::unexpected(io_error(error));
    }
  }
}

// Makes the rename itself durable.
void flush_folder(const std::filesystem::path& target) {
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A flush failure is only logged: the rename has already happened, so the save still stands.
  if (!fd || ::fsync(fd.get()) != 0)
    log_for(kLogTarget).warn("could not flush {}: {}", folder.string(), last_error().message());
}

// Renames the finished temporary file over target; on failure the temporary file is removed
// and target stays as it was.
Result<void> move_into_place(const std::filesystem::path& temporary,
                             const std::filesystem::path& target) {
  // rename replaces the target in one step only within one file system, which is why
  // temporary_place checks the device.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const auto error = last_error();
    log_for(kLogTarget).warn("could not move into place {}: {}", target.string(), error.message());
    ::unlink(temporary.c_str());
    return std::unexpected(io_error(error));
  }
  flush_folder(target);
  return {};
}

// Where the temporary file for target is made, as a path in that folder: the staging folder
// when it shares target's file system (a crash then leaves nothing in the learner's folder, and
// the next start clears the staging folder), else beside target itself.
std::filesystem::path temporary_place(const std::filesystem::path& staging,
                                      const std::filesystem::path& target) {
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  struct stat staged {};
  struct stat beside {};
  // mkdir accepts EEXIST, so staging is made on first use; any failure falls back to the target's
  // folder. Returning target itself tells callers, who compare place with path, to work beside it.
  if ((::mkdir(staging.c_str(), 0700) == 0 || errno == EEXIST) &&
      ::stat(staging.c_str(), &staged) == 0 && ::stat(folder.c_str(), &beside) == 0 &&
      staged.st_dev == beside.st_dev)
    return staging / target.filename();
  return target;
}

// ---- the commands ------------------------------------------------------------------------

Json write_summary(std::string_view path, std::uint64_t notes, std::uint64_t vocabulary,
                   std::uint64_t tags, std::uint64_t bytes) {
  Json out = Json::object();
  out["path"] = path;
  out["notes"] = notes;
  out["vocabulary"] = vocabulary;
  out["tags"] = tags;
  out["bytes"] = bytes;
  return out;
}

AppError too_large_notebook() {
  return validation_error("That notebook is too large to back up in one file.");
}

// The database lock is held only while the backup is collected, and a lock error is passed on.
Result<records::BackupFile> collect_locked(AppState& state) {
  auto db = state.db.lock();
  if (!db) return std::unexpected(std::move(db.error()));
  return db::collect_backup(**db, now_ms(), state.app_version);
}

Answer backup_export(App& app, const Args& args) {
  auto path = args.text("path");
  if (!path) return path.error();
  // May create missing parent folders before anything is written.
  auto target = validate_save_path(*path);
  if (!target) return target.error();
  auto file = collect_locked(*app.state);
  if (!file) return file.error();
  auto text = records::write_backup(*file);
  if (!text) return text.error();
  // A reader refuses anything larger, so such a file could never be restored.
  if (text->size() > records::kBackupMaxBytes) return too_large_notebook();
  if (auto written = write_file_atomically(*target, *text, staging_folder(app.state->data_dir));
      !written)
    return written.error();
  // The counts come from the collected file, and the byte count from the text that was written.
  return write_summary(*target, file->notes.size(), file->vocabulary.size(), file->tags.size(),
                       text->size());
}

Answer backup_inspect(App&, const Args& args) {
  auto path = args.text("path");
  if (!path) return path.error();
  // Yields the parsed file together with its size in bytes.
  auto read = records::read_backup_file(*path);
  if (!read) return read.error();
  if (auto valid = records::validate_backup(read->file); !valid) return valid.error();
  const auto& file = read->file;
  Json out = Json::object();
  out["path"] = *path;
  out["appVersion"] = file.app_version;
  out["exportedAt"] = file.exported_at;
  out["notes"] = file.notes.size();
  out["vocabulary"] = file.vocabulary.size();
  out["tags"] = file.tags.size();
  out["groups"] = file.groups.size();
  out["groupMemberships"] = file.group_memberships.size();
  out["reviewEntries"] = file.review_history.size();
  out["hasSettings"] = !file.settings.empty();
  out["bytes"] = read->bytes;
  return out;
}

json::Read<db::BackupImportMode> read_import_mode(const Json& value) {
  static constexpr std::string_view kModes[] = {"merge", "replace"};
  // read_variant gives the matched name's index in kModes, so the order matters: 0 is merge,
  // anything else replace.
  auto index = records::read_variant(value, kModes, "enum BackupImportMode");
  if (!index) return std::unexpected(std::move(index.error()));
  return *index == 0 ? db::BackupImportMode::Merge : db::BackupImportMode::Replace;
}

Answer backup_import(App& app, const Args& args) {
  auto path = args.text("path");
  if (!path) return path.error();
  auto mode = args.required<db::BackupImportMode>("mode", read_import_mode);
  if (!mode) return mode.error();
  auto read = records::read_backup_file(*path);
  if (!read) return read.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto summary = db::import_backup(**db, read->file, *mode);
  if (!summary) return summary.error();
  return db::to_json(*summary);
}

// Whether path names the open database or its -wal or -shm file, directly or through a link.
bool is_open_database_file(const std::filesystem::path& path,
                           const std::filesystem::path& database) {
  std::error_code error;
  const auto resolved = std::filesystem::weakly_canonical(path, error);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    std::filesystem::path file = database;
    file += suffix;
    if (std::filesystem::equivalent(path, file, error)) return true;
    const auto resolved_file = std::filesystem::weakly_canonical(file, error);
    // resolved is empty when canonicalizing failed; then only equivalent counts.
    if (!resolved.empty() && resolved == resolved_file) return true;
  }
  return false;
}

void remove_database_files(const std::filesystem::path& file) {
  // Removes the copy and any companion files next to it; names that do not exist are ignored.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    std::filesystem::path companion = file;
    companion += suffix;
    ::unlink(companion.c_str());
  }
}

// The copy is made in a new owner-only temporary file (it holds the learner's notebook) and
// renamed over target only once the secrets are gone and it is compacted.
Result<void> copy_database_to(sqlite::Connection& conn, const std::filesystem::path& target,
                              const std::filesystem::path& staging) {
  auto file = create_temporary_beside(temporary_place(staging, target), 0600);
  if (!file) return std::unexpected(std::move(file.error()));
  // The descriptor is closed at once, since only the reserved name is needed: copy_database writes
  // to that path itself.
  file->fd.close();
  if (auto copied = db::copy_database(conn, file->path); !copied) {
    // A failed copy leaves nothing behind in staging or beside the target.
    remove_database_files(file->path);
    return copied;
  }
  return move_into_place(file->path, target);
}

Answer backup_database_copy(App& app, const Args& args) {
  auto path = args.text("path");
  if (!path) return path.error();
  auto target = validate_save_path(*path);
  if (!target) return target.error();
  if (is_open_database_file(*target, current_database_path(*app.state)))
    return validation_error(
        "That is the open notebook's own database file. Choose another name for the copy.");
  {
    auto db = app.state->db.lock();
    if (!db) return db.error();
    if (auto copied = copy_database_to(**db, *target, staging_folder(app.state->data_dir)); !copied)
      return copied.error();
  }
  struct stat info {};
  // A failed stat reports 0 bytes; the copy has already succeeded, and the record counts stay 0.
  const std::uint64_t bytes =
      ::stat(target->c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  return write_summary(*target, 0, 0, 0, bytes);
}

const std::array<CommandEntry, 4> kCommands = {{
    {"backup_export", sync_command<backup_export>},
    {"backup_inspect", sync_command<backup_inspect>},
    {"backup_import", sync_command<backup_import>},
    {"backup_database_copy", sync_command<backup_database_copy>},
}};

}  // namespace

std::span<const CommandEntry> backup_commands() {
  return kCommands;
}

Result<std::string> validate_save_path(std::string_view path) {
  // The trimmed form is both checked and returned.
  auto trimmed = trim_white_space(path);
  if (trimmed.empty()) return std::unexpected(validation_error("Choose where to save the file."));
  if (holds_nul(trimmed))
    return std::unexpected(io_error(std::make_error_code(std::errc::invalid_argument)));

  struct stat entry {};
  // Only an existing folder is refused here; a missing path or an existing file passes.
  if (::stat(trimmed.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode))
    return std::unexpected(validation_error("That is a folder. Choose a file name as well."));

  const auto parent = std::filesystem::path(trimmed).parent_path();
  // A bare file name or an existing parent needs no folder work.
  if (parent.empty() || ::stat(parent.c_str(), &entry) == 0) return trimmed;

  std::error_code error;
  // Creates every missing level of the parent.
  std::filesystem::create_directories(parent, error);
  if (error) {
    log_for(kLogTarget).warn("could not create {}: {}", parent.string(), error.message());
    return std::unexpected(AppError{ErrorKind::Io, "that folder could not be created"});
  }
  return trimmed;
}

std::filesystem::path staging_folder(const std::filesystem::path& data_dir) {
  return data_dir / "staging";
}

void clear_staging_folder(const std::filesystem::path& data_dir) {
  std::error_code error;
  // With an error code the iterator yields nothing when staging is missing, as on first start.
  // Failed removals are skipped silently.
  for (const auto& entry : std::filesystem::directory_iterator(staging_folder(data_dir), error)) {
    if (std::filesystem::remove(entry.path(), error))
      log_for(kLogTarget)
          .info("removed {}, left by a save that did not finish", entry.path().string());
  }
}

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                   const std::filesystem::path& staging) {
  // Checked here as well, since this function takes any path, not only validated ones.
  if (holds_nul(path.native()))
    return std::unexpected(io_error(std::make_error_code(std::errc::invalid_argument)));
  const auto place = temporary_place(staging, path);
  // place equals path when staging is on another file system or could not be used.
  if (place == path) {
    // Beside the target the bytes go to a file that has no name yet, so that a crash while
    // writing leaves nothing in the learner's folder; it is named only to be renamed over the
    // target. Where the file system has no unnamed files, a hidden temporary file takes its
    // place.
    if (auto unnamed = open_unnamed_beside(path, 0666)) {
      // An empty error code converts to false, so only a real failure enters here.
      if (const auto error = write_and_flush(unnamed, bytes)) {
        log_for(kLogTarget).warn("could not write {}: {}", path.string(), error.message());
        return std::unexpected(io_error(error));
      }
      auto named = name_unnamed_beside(unnamed, path);
      if (!named) return std::unexpected(std::move(named.error()));
      // If the rename fails, move_into_place removes the named file as well.
      return move_into_place(*named, path);
    }
    // Only "unnamed files unsupported" results fall through to a named temporary file; any other
    // failure is final.
    if (errno != EOPNOTSUPP && errno != EISDIR) {
      const auto error = last_error();
      log_for(kLogTarget).warn("could not write {}: {}", path.string(), error.message());
      return std::unexpected(io_error(error));
    }
  }

  auto file = create_temporary_beside(place, 0666);
  if (!file) return std::unexpected(std::move(file.error()));
  // close is checked too; if error is still empty, the close failed, so errno is captured then.
  if (auto error = write_and_flush(file->fd, bytes); error || file->fd.close() != 0) {
    if (!error) error = last_error();
    log_for(kLogTarget).warn("could not write {}: {}", file->path.string(), error.message());
    ::unlink(file->path.c_str());
    return std::unexpected(io_error(error));
  }
  return move_into_place(file->path, path);
}

// Compares against portable errc conditions, so one phrase serves every platform's code; anything
// unmatched gets the general phrase.
std::string describe_file_error(const std::error_code& error) {
  if (error == std::errc::no_such_file_or_directory) return "that file no longer exists";
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
    return "you do not have permission to use that location";
  if (error == std::errc::is_a_directory) return "that is a folder, not a file";
  if (error == std::errc::no_space_on_device) return "there is not enough free space";
  return "the file could not be used";
}

}  // namespace tessavol::commands
