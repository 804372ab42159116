#pragma once

namespace tessavol::shell {

// Assembles the application on the shell and runs the event loop; never returns.
[[noreturn]] void run();

// The e2e build's --automation: WebDriver may drive the main webview.
void allow_automation();

}  // namespace tessavol::shell
