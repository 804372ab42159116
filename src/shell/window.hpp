#pragma once

#include "shell/shell.hpp"

namespace tessavol::shell {

// Creates window "main" with its webview (schemes, IPC bridge, page scripts) and shows it.
void create_main_window(Shell& shell);
// Starts loading the interface's page in the main webview.
void load_main_page(Shell& shell);
// Media capture: media stream, MediaSource and Web Audio on; microphone-only requests allowed,
// every other permission request denied; a terminated web process is logged and reloaded.
void configure_webview(WebKitWebView* webview);

// SIGTERM and SIGINT close window "main" the way its close button does.
void close_on_stop_signals(Shell& shell);

// The "window" commands.
Plugin window_group();

}  // namespace tessavol::shell
