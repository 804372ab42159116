#pragma once
// The one-time start-up of the application's state, run by the window shell before any
// command is served.

#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "error.hpp"
#include "lib.hpp"
#include "state.hpp"

namespace tessavol {

struct SetupOptions {
  std::filesystem::path data_dir;      // resolved by the shell (resolve_data_dir)
  std::filesystem::path resource_dir;  // where resources/dictionary_uz.db is looked up
  // Shows a modal error dialog and returns when the learner has dismissed it.
  std::function<void(std::string_view title, std::string_view message)> show_error_dialog;
  // Configures window "main"'s webview for microphone capture; empty when there is no window.
  std::function<void()> configure_webview;
  // The online services' addresses; only the e2e program changes them.
  ServiceBases services{};
  // An HTTP client in place of the process's own; only the e2e program gives one (trusting its
  // suite's test certificate authority).
  std::shared_ptr<HttpClient> http{};
};

// Chooses and opens the active account's database, opens the offline dictionary and builds
// app.state. A database that cannot be opened is shown in a dialog and returned as the error
// that ends the process.
Result<void> setup(App& app, const SetupOptions& options);

}  // namespace tessavol
