#pragma once
// Stand-in for the start-up routine until the database side provides it.

#include <filesystem>
#include <functional>
#include <string_view>

#include "error.hpp"
#include "lib.hpp"
#include "media.hpp"

namespace tessavol {

struct SetupOptions {
  std::filesystem::path data_dir;
  std::filesystem::path resource_dir;
  std::function<void(std::string_view title, std::string_view message)> show_error_dialog;
  std::function<void()> configure_webview;
};

inline Result<void> setup(App& app, const SetupOptions& options) {
  app.media = std::make_shared<MediaServer>(start_media_server());
  if (options.configure_webview) options.configure_webview();
  return {};
}

// The data folder: XDG_DATA_HOME when set, not empty and absolute, else $HOME/.local/share.
inline Result<std::filesystem::path> resolve_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "app.tessavol.desktop";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0')
    return std::unexpected(AppError{ErrorKind::Io, "could not resolve the data folder"});
  return std::filesystem::path(home) / ".local/share" / "app.tessavol.desktop";
}

}  // namespace tessavol
