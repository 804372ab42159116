#include "commands/backup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "log.hpp"
#include "text.hpp"
#include "unique_fd.hpp"

namespace tessavol::commands {
namespace {

constexpr std::string_view kLogTarget = "tessavol_lib::commands::backup";
constexpr std::string_view kTemporarySuffix = ".tmp-tessavol";
constexpr int kTemporaryNameAttempts = 8;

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
  std::array<unsigned char, 8> random{};
  arc4random_buf(random.data(), random.size());
  std::string name = ".";
  constexpr std::string_view kHex = "0123456789abcdef";
  for (const auto byte : random) name.append({kHex[byte >> 4], kHex[byte & 0xF]});
  name.append(kTemporarySuffix);
  return target.parent_path() / name;
}

struct TemporaryFile {
  std::filesystem::path path;
  UniqueFd fd;
};

Result<TemporaryFile> create_temporary_beside(const std::filesystem::path& target) {
  for (int attempt = 0;; ++attempt) {
    auto path = temporary_path_beside(target);
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd) return TemporaryFile{std::move(path), std::move(fd)};
    const auto error = last_error();
    if (errno != EEXIST || attempt + 1 == kTemporaryNameAttempts) {
      log_for(kLogTarget).warn("could not write {}: {}", path.string(), error.message());
      return std::unexpected(io_error(error));
    }
  }
}

// Writes all of bytes and flushes them to disk; answers the failure's error code.
std::error_code write_and_flush(TemporaryFile& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(file.fd.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(file.fd.get()) != 0 || file.fd.close() != 0) return last_error();
  return {};
}

// Makes the rename itself durable.
void flush_folder(const std::filesystem::path& target) {
  const auto folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd || ::fsync(fd.get()) != 0)
    log_for(kLogTarget).warn("could not flush {}: {}", folder.string(), last_error().message());
}

}  // namespace

Result<std::string> validate_save_path(std::string_view path) {
  auto trimmed = trim_white_space(path);
  if (trimmed.empty()) return std::unexpected(validation_error("Choose where to save the file."));
  if (holds_nul(trimmed))
    return std::unexpected(io_error(std::make_error_code(std::errc::invalid_argument)));

  struct stat entry {};
  if (::stat(trimmed.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode))
    return std::unexpected(validation_error("That is a folder. Choose a file name as well."));

  const auto parent = std::filesystem::path(trimmed).parent_path();
  if (parent.empty() || ::stat(parent.c_str(), &entry) == 0) return trimmed;

  std::error_code error;
  std::filesystem::create_directories(parent, error);
  if (error) {
    log_for(kLogTarget).warn("could not create {}: {}", parent.string(), error.message());
    return std::unexpected(AppError{ErrorKind::Io, "that folder could not be created"});
  }
  return trimmed;
}

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes) {
  if (holds_nul(path.native()))
    return std::unexpected(io_error(std::make_error_code(std::errc::invalid_argument)));
  auto file = create_temporary_beside(path);
  if (!file) return std::unexpected(std::move(file.error()));

  if (const auto error = write_and_flush(*file, bytes)) {
    log_for(kLogTarget).warn("could not write {}: {}", file->path.string(), error.message());
    ::unlink(file->path.c_str());
    return std::unexpected(io_error(error));
  }
  if (::rename(file->path.c_str(), path.c_str()) != 0) {
    const auto error = last_error();
    log_for(kLogTarget).warn("could not move into place {}: {}", path.string(), error.message());
    ::unlink(file->path.c_str());
    return std::unexpected(io_error(error));
  }
  flush_folder(path);
  return {};
}

std::string describe_file_error(const std::error_code& error) {
  if (error == std::errc::no_such_file_or_directory) return "that file no longer exists";
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
    return "you do not have permission to use that location";
  if (error == std::errc::is_a_directory) return "that is a folder, not a file";
  if (error == std::errc::no_space_on_device) return "there is not enough free space";
  return "the file could not be used";
}

}  // namespace tessavol::commands
