/*
 * Builds the page's content security policy and decides which plugin commands, permission requests
 * and opener addresses the shell lets through. A plugin command name is split by
 * split_plugin_command, then checked against the known plugins and after that against the granted
 * pairs. An unknown plugin and an ungranted command therefore get different refusal texts. The
 * lists are fixed arrays, handed out as spans over static storage.
 */
#include "app_config.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace tessavol::config {
namespace {

// Origins of the online services whose media and sockets the page uses directly.
constexpr std::string_view kMediaSources =
    "https://api.dictionaryapi.dev https://upload.wikimedia.org https://translate.google.com "
    "https://*.googleapis.com";
// Listed under connect-src in both the https and wss forms, for requests and sockets.
constexpr std::string_view kAiOrigins =
    "https://generativelanguage.googleapis.com wss://generativelanguage.googleapis.com";
// The only source allowed in frames.
constexpr std::string_view kVideoPlayer = "https://www.youtube.com";

constexpr std::string_view kKnownPlugins[] = {"app",    "event",  "window", "log",
                                              "dialog", "opener", "fs",     "google-auth"};

// Matched as whole (plugin, command) pairs through the defaulted ==; a known plugin with no pair
// here, such as fs, log or google-auth, has every command refused.
constexpr PluginCommand kGranted[] = {
    {"app", "name"},
    {"app", "version"},
    {"app", "identifier"},
    {"event", "listen"},
    {"event", "unlisten"},
    {"event", "emit"},
    // window queries
    {"window", "title"},
    {"window", "inner_size"},
    {"window", "outer_size"},
    {"window", "inner_position"},
    {"window", "outer_position"},
    {"window", "scale_factor"},
    {"window", "current_monitor"},
    {"window", "is_maximized"},
    {"window", "is_minimized"},
    {"window", "is_decorated"},
    {"window", "is_always_on_top"},
    {"window", "is_focused"},
    {"window", "is_fullscreen"},
    {"window", "is_visible"},
    // window actions
    {"window", "close"},
    {"window", "maximize"},
    {"window", "minimize"},
    {"window", "unmaximize"},
    {"window", "toggle_maximize"},
    {"window", "start_dragging"},
    {"window", "set_always_on_top"},
    {"window", "set_decorations"},
    {"window", "set_focus"},
    {"window", "set_min_size"},
    {"window", "set_position"},
    {"window", "set_size"},
    {"dialog", "message"},
    {"dialog", "open"},
    {"dialog", "save"},
    {"opener", "open_url"},
};

}  // namespace

std::string content_security_policy(std::span<const std::string_view> script_hashes) {
  std::string scripts = "'self'";
  // Each hash adds one source: two hashes give "'self' 'sha256-A' 'sha256-B'".
  for (const auto hash : script_hashes) scripts += fmt::format(" 'sha256-{}'", hash);
  return fmt::format(
      "default-src 'self'; "
      "script-src {}; "
      "style-src 'self' 'unsafe-inline'; "
      "img-src 'self' data: asset:; "
      "font-src 'self' data:; "
      "media-src 'self' data: blob: asset: http://127.0.0.1:* {}; "
      "connect-src 'self' asset: http://127.0.0.1:* ws://127.0.0.1:* ws://localhost:* wss: {}; "
      "object-src 'none'; "
      "base-uri 'self'; "
      "form-action 'none'; "
      "frame-src {}; "
      "worker-src 'self' blob:",
      scripts, kMediaSources, kAiOrigins, kVideoPlayer);
}

std::optional<PluginCommand> split_plugin_command(std::string_view name) {
  constexpr std::string_view kPrefix = "plugin:";
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  const auto bar = name.find('|');
  // Without '|' the command is empty and matches no granted pair: "plugin:app" splits to {app,
  // ""}.
  if (bar == name.npos) return PluginCommand{name, {}};
  // Only the first '|' splits, so "plugin:a|b|c" gives command "b|c".
  return PluginCommand{name.substr(0, bar), name.substr(bar + 1)};
}

std::span<const std::string_view> known_plugins() {
  return kKnownPlugins;
}
std::span<const PluginCommand> granted_commands() {
  return kGranted;
}

std::optional<std::string> plugin_refusal(std::string_view name) {
  const auto call = split_plugin_command(name);
  // A name without the "plugin:" prefix is refused with the ACL text, not as an unknown plugin.
  if (!call) return fmt::format("Command {} not allowed by ACL", name);
  if (std::ranges::find(kKnownPlugins, call->plugin) == std::end(kKnownPlugins))
    return fmt::format("plugin {} not found", call->plugin);
  if (std::ranges::find(kGranted, *call) == std::end(kGranted))
    return fmt::format("Command {} not allowed by ACL", name);
  return std::nullopt;
}

bool permission_allowed(const PermissionRequest& request) {
  // A request for audio and video together is denied too, not only a video-only one.
  return request.user_media && request.audio && !request.video;
}

bool opener_accepts(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == url.npos) return false;
  // The scheme is compared in lower case, so "HTTPS:" passes; anything with no colon at all is
  // refused.
  std::string scheme(url.substr(0, colon));
  std::ranges::transform(scheme, scheme.begin(),
                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

}  // namespace tessavol::config
