#pragma once
// The configuration compiled into the program: identity, window "main", the content security
// policy of the page, the plugins and the permission set of the page's plugin commands.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessavol::config {

inline constexpr std::string_view kIdentifier = "app.tessavol.desktop";
inline constexpr std::string_view kProductName = "Varnu";
inline constexpr std::string_view kMainProgram = "tessavol";
inline constexpr std::string_view kVersion = TESSAVOL_VERSION;
inline constexpr std::string_view kDescription =
    "Tessavol \u2014 writing workspace for English listening practice";

struct Rgba {
  std::uint8_t red, green, blue, alpha;
};

struct WindowConfig {
  std::string_view label;
  std::string_view page;
  std::string_view title;
  int width, height;          // logical pixels
  int min_width, min_height;  // logical pixels
  bool centred;
  bool resizable;
  bool decorations;
  bool drag_drop;
  Rgba background;
};

inline constexpr WindowConfig kMainWindow{
    .label = "main",
    .page = "index.html",
    .title = kProductName,
    .width = 1280,
    .height = 840,
    .min_width = 880,
    .min_height = 560,
    .centred = true,
    .resizable = true,
    .decorations = false,
    .drag_drop = true,
    .background = {14, 17, 22, 255},
};

// The page's policy, directives in their fixed order; script_hashes are base64 SHA-256 digests
// of the shell's own page scripts, each appended to script-src as 'sha256-<digest>'.
std::string content_security_policy(std::span<const std::string_view> script_hashes);

// The plugins in the order the shell initialises them.
inline constexpr std::string_view kPlugins[] = {"log", "dialog", "opener", "fs", "google-auth"};

// A "plugin:<plugin>|<command>" name taken apart; none without the "plugin:" prefix.
struct PluginCommand {
  std::string_view plugin;
  std::string_view command;
  bool operator==(const PluginCommand&) const = default;
};
std::optional<PluginCommand> split_plugin_command(std::string_view name);

// Every plugin name the shell answers to: its own groups (app, event, window) and the plugins.
std::span<const std::string_view> known_plugins();
// The plugin commands the page in window "main" may call.
std::span<const PluginCommand> granted_commands();

// The refusal text for a plugin command the page may not call ("Command {} not allowed by ACL",
// "plugin {} not found"); none when it is granted.
std::optional<std::string> plugin_refusal(std::string_view name);

// A permission request of the page, as the webview describes it.
struct PermissionRequest {
  bool user_media;  // a camera, microphone or screen capture request
  bool audio;       // for an audio capture device
  bool video;       // for a video capture device
};
// Microphone capture only: every other request (camera, screen, geolocation, notifications, ...)
// is denied.
bool permission_allowed(const PermissionRequest& request);

// The addresses the opener hands to the desktop: http, https, mailto and tel only.
bool opener_accepts(std::string_view url);

}  // namespace tessavol::config
