#pragma once

#include "shell/shell.hpp"

namespace tessavol::shell {

// The log file in the data folder and standard error; no page commands.
Plugin log_plugin();
// Native message, open and save dialogs; replaces window.alert and window.confirm.
Plugin dialog_plugin();
// open_url for http, https, mailto and tel addresses; catches link clicks.
Plugin opener_plugin();
// Opens url in the default browser from any thread (the launch runs on the main loop, the caller
// waits); false when no application opened it.
bool open_in_browser(std::string_view url);
// No page commands on this platform.
Plugin fs_plugin();

}  // namespace tessavol::shell
