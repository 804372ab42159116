#pragma once
// The application as the shell and the commands see it: the state that setup builds, the media
// server, and the way events reach the page.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tessavol {

struct AppState;
struct MediaServer;

using EventEmitter = std::function<void(std::string_view event, const nlohmann::ordered_json& payload)>;

struct App {
  std::shared_ptr<AppState> state;   // set once by setup, before any command runs
  std::shared_ptr<MediaServer> media;
  EventEmitter emit;                 // sends an event to the page
  // Opens a URL in the learner's default browser; false when nothing could open it.
  std::function<bool(std::string_view url)> open_url;
};

// main's display rules, applied to a copy of the environment so tests can call them:
// WEBKIT_DISABLE_COMPOSITING_MODE=1 unless present; GDK_BACKEND=x11,wayland on Wayland with a
// usable X display and no GDK_BACKEND. A missing key means "absent"; values are raw bytes.
using Environment = std::map<std::string, std::string>;
Environment display_environment_changes(const Environment& env);
// Applies display_environment_changes to the process environment.
void apply_display_environment();

}  // namespace tessavol
