#include "commands/media.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "../media.hpp"  // the server; "media.hpp" alone would name this folder's header
#include "log.hpp"
#include "text.hpp"
#include "uuid.hpp"

namespace tessavol::commands {
namespace {

// Bytes outside the unreserved set of URLs become "%XX".
std::string percent_encode_name(std::string_view name) {
  std::string out;
  for (const char c : name) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved)
      out.push_back(c);
    else
      fmt::format_to(std::back_inserter(out), "%{:02X}", static_cast<unsigned char>(c));
  }
  return out;
}

// The last component of the path, for the URL only (the server ignores it).
std::string media_name(const std::filesystem::path& path) {
  const auto name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return "media";
  return to_valid_utf8(name);
}

// The metadata of the path, following links; the system's error text on failure.
std::expected<struct stat, std::string> file_status(const std::string& path) {
  // The system call would stop at an embedded NUL and look at another path.
  if (path.find('\0') != std::string::npos) return std::unexpected("the path contains a NUL byte");
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return std::unexpected(std::error_code(errno, std::system_category()).message());
  return info;
}

Answer media_register(App& app, const Args& args) {
  auto path_arg = args.text("path");
  if (!path_arg) return path_arg.error();
  if (!app.media || !app.media->address)
    return internal_error("the local media server is not available");
  const std::string path = trim_white_space(*path_arg);
  const auto info = file_status(path);
  if (!info) {
    log_for("tessavol_lib::media").warn("could not open media file {}: {}", path, info.error());
    return AppError{ErrorKind::Io, "that media file could not be opened"};
  }
  if (!S_ISREG(info->st_mode)) return validation_error("that is not a media file");
  const std::string name = media_name(path);
  auto token = random_uuid_v4();
  if (!token) return token.error();
  {
    auto registry = app.media->registry->lock();
    if (!registry) return registry.error();
    (*registry)->emplace(*token, path);
  }
  return Json(fmt::format("http://{}/media/{}/{}", app.media->address->text(), *token,
                          percent_encode_name(name)));
}

const CommandEntry kMediaCommands[] = {
    {"media_register", sync_command<media_register>},
};

}  // namespace

std::span<const CommandEntry> media_commands() {
  return kMediaCommands;
}

}  // namespace tessavol::commands
