/*
 * Opens addresses in the default application. The open_url command launches only addresses that
 * config::opener_accepts allows. open_in_browser lets any thread run the launch on the main loop
 * and wait for its result.
 */
#include <fmt/format.h>

#include <future>
#include <string>

#include "app_config.hpp"
#include "shell/plugins/plugins.hpp"

namespace tessavol::shell {
namespace {

bool handle_opener(Shell&, std::string_view command, const commands::Args& args,
                   const Reply& reply) {
  if (command != "open_url") return false;
  auto url = args.text("url");
  if (!url) return reply(url.error()), true;
  if (!config::opener_accepts(*url))
    return reply(commands::Refusal{fmt::format("Not allowed to open url {}", *url)}), true;
  GError* error = nullptr;
  // On failure the GError text goes into the refusal before it is freed. Success answers null.
  if (!g_app_info_launch_default_for_uri(url->c_str(), nullptr, &error)) {
    reply(commands::Refusal{fmt::format("Failed to open url {}: {}", *url, error->message)});
    g_error_free(error);
    return true;
  }
  reply(commands::Json(nullptr));
  return true;
}

struct BrowserLaunch {
  std::string url{};
  std::promise<bool> opened{};
};

gboolean launch_browser(gpointer data) {
  auto* launch = static_cast<BrowserLaunch*>(data);
  GError* error = nullptr;
  const bool opened = g_app_info_launch_default_for_uri(launch->url.c_str(), nullptr, &error);
  if (error != nullptr) g_error_free(error);
  launch->opened.set_value(opened);
  return G_SOURCE_REMOVE;
}

}  // namespace

bool open_in_browser(std::string_view url) {
  // launch stays on this stack, and waiting on the future keeps it alive until launch_browser sets
  // the value. GLib runs the function at once when the calling thread can own the default context,
  // which covers calls from the main loop itself.
  BrowserLaunch launch{.url = std::string(url), .opened = {}};
  auto opened = launch.opened.get_future();
  g_main_context_invoke(nullptr, launch_browser, &launch);
  return opened.get();
}

Plugin opener_plugin() {
  return {.name = "opener", .handle = handle_opener, .page_scripts = {"links"}};
}

}  // namespace tessavol::shell
