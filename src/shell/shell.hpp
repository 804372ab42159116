#pragma once
// The webview shell: one GTK window with one WebKit webview, the schemes that serve the page,
// the IPC bridge and the plugins. Everything here runs on the main thread unless it says so.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "assets.hpp"
#include "commands/mod.hpp"
#include "lib.hpp"
#include "unique_fd.hpp"

namespace tessavol::shell {

// Sends one answer to the page; may be called from any thread, the answer reaches the page on
// the main thread.
using Reply = std::function<void(commands::Answer)>;

struct Shell;

// A group of commands under "plugin:<name>|": the shell's own groups (app, event, window) and
// the plugins.
struct Plugin {
  std::string_view name;
  // Runs once while the application is built; an error ends the start-up.
  std::function<std::expected<void, std::string>(Shell&)> init = {};
  // Answers a granted command; false when the plugin has no such command.
  std::function<bool(Shell&, std::string_view command, const commands::Args& args,
                     const Reply& reply)>
      handle = {};
  // Names of the embedded page scripts this plugin places in the page.
  std::vector<std::string_view> page_scripts = {};
};

struct Shell {
  App app;
  std::string invoke_key;
  std::string content_security_policy;
  AssetTable assets;
  std::filesystem::path data_dir;
  std::filesystem::path resource_dir;
  std::vector<Plugin> plugins;  // in initialisation order
  bool automation = false;      // the e2e build's --automation

  GtkWindow* window = nullptr;
  WebKitWebView* webview = nullptr;
  bool always_on_top = false;  // GTK 3 keeps no readable state of its own for this
  std::filesystem::path last_dialog_folder;  // where the learner last chose a file in this run
  bool stopping = false;                     // a stop signal came and the page is closing
  UniqueFd data_dir_lock;                    // held for the process's life
  GApplication* instance = nullptr;          // answers a second start on the same data folder

  // Event name -> the page's listener ids; cleared when a new page is committed.
  std::map<std::string, std::set<std::int64_t>, std::less<>> listeners;
  std::int64_t next_listener = 1;
};

// The page's origin and the scheme of local files.
inline constexpr std::string_view kAppScheme = "tessavol";
inline constexpr std::string_view kAppOrigin = "tessavol://localhost";
inline constexpr std::string_view kAssetScheme = "asset";

// Prints the message to standard error and aborts the process.
[[noreturn]] void abort_with(std::string_view message);

}  // namespace tessavol::shell
