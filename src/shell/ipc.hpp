#pragma once

#include <nlohmann/json.hpp>

#include "shell/shell.hpp"

namespace tessavol::shell {

// The message handler "tessavol" with replies, and the page scripts (the bootstrap with this
// launch's invoke key, then each plugin's scripts in plugin order), for the app origin only.
void install_bridge(Shell& shell, WebKitUserContentManager* manager);

// Sends an event to the page's listeners; any thread. The payload travels as JSON data.
void emit_to_page(Shell& shell, std::string_view event, const nlohmann::ordered_json& payload);

// Forgets the listeners of the page being replaced.
void forget_listeners(Shell& shell);

// The "app" and "event" commands.
Plugin app_group();
Plugin event_group();

}  // namespace tessavol::shell
