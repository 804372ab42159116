#include "shell/run.hpp"

#include <fmt/format.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>

#include "app_config.hpp"
#include "db/accounts.hpp"
#include "invoke_key.hpp"
#include "plugins/google-auth/google_auth.hpp"
#include "setup.hpp"
#include "shell/embedded.hpp"
#include "shell/instance.hpp"
#include "shell/ipc.hpp"
#include "shell/plugins/plugins.hpp"
#include "shell/shell.hpp"
#include "shell/window.hpp"
#include "single_instance.hpp"

namespace tessavol::shell {
namespace {

// A program on its way out still holds the data folder for a moment.
constexpr auto kClosingProgramPatience = std::chrono::seconds(2);

Shell& the_shell() {
  static Shell shell;
  return shell;
}

// Installed programs find their resources in ../share/tessavol; a build tree keeps them beside
// the program.
std::filesystem::path resource_dir() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error);
  const auto installed = program.parent_path().parent_path() / "share" / "tessavol";
  if (std::filesystem::is_directory(installed, error)) return installed;
  return program.parent_path();
}

std::optional<std::filesystem::path> data_dir() {
  Environment env;
  for (const char* name : {"XDG_DATA_HOME", "HOME"})
    if (const char* value = std::getenv(name)) env.emplace(name, value);
  return db::resolve_data_dir(env);
}

// The application context: the policy text and the checked asset table.
void* build_context(void* data) {
  auto& shell = *static_cast<Shell*>(data);
  shell.assets = embedded_assets();
  if (std::ranges::find(shell.assets, std::string_view("/index.html"), &AssetEntry::path) ==
      shell.assets.end()) {
    std::fputs(
        "error while building the application context: the embedded interface has no "
        "/index.html\n",
        stderr);
    std::exit(101);
  }
  shell.content_security_policy = config::content_security_policy(page_script_hashes());
  return nullptr;
}

void build_context_on_large_stack(Shell& shell) {
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 ||
      pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024) != 0 ||
      pthread_create(&thread, &attributes, build_context, &shell) != 0)
    abort_with("unable to create thread with 8MiB stack");
  pthread_attr_destroy(&attributes);
  pthread_join(thread, nullptr);
}

void show_error_dialog(Shell& shell, std::string_view title, std::string_view message) {
  GtkWidget* dialog = gtk_message_dialog_new(shell.window, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_OK, "%s", std::string(message).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(title).c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

// The online services' addresses. The e2e program alone lets its suite point them at fake
// servers on this machine through TESSAVOL_E2E_<SERVICE>_URL; the normal program never reads
// such variables.
ServiceBases service_bases() {
  ServiceBases bases;
#ifdef TESSAVOL_E2E
  const auto override_from = [](const char* name, std::string& base) {
    if (const char* value = std::getenv(name); value && *value) base = value;
  };
  override_from("TESSAVOL_E2E_FREE_DICTIONARY_URL", bases.free_dictionary);
  override_from("TESSAVOL_E2E_WIKTIONARY_URL", bases.wiktionary);
  override_from("TESSAVOL_E2E_GOOGLE_TRANSLATE_URL", bases.google_translate);
  override_from("TESSAVOL_E2E_MY_MEMORY_URL", bases.my_memory);
  override_from("TESSAVOL_E2E_AI_MODEL_URL", bases.ai_model);
  override_from("TESSAVOL_E2E_GOOGLE_AUTHORIZE_URL", bases.google_authorize);
  override_from("TESSAVOL_E2E_GOOGLE_TOKEN_URL", bases.google_token);
#endif
  return bases;
}

// The HTTP client of the e2e program when its suite names a test certificate authority in
// TESSAVOL_E2E_CA_FILE, so fake HTTPS servers on this machine are trusted; else the process's own.
std::shared_ptr<HttpClient> e2e_http_client() {
#ifdef TESSAVOL_E2E
  if (const char* ca = std::getenv("TESSAVOL_E2E_CA_FILE"); ca && *ca)
    return std::make_shared<HttpClient>(HttpClientOptions{.ca_file = std::filesystem::path(ca)});
#endif
  return nullptr;
}

// The loop's first turn: window "main", then setup, then the page.
gboolean first_turn(gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  create_main_window(shell);
  SetupOptions options{
      .data_dir = shell.data_dir,
      .resource_dir = shell.resource_dir,
      .show_error_dialog =
          [&shell](std::string_view title, std::string_view message) {
            show_error_dialog(shell, title, message);
          },
      .configure_webview = [&shell] { configure_webview(shell.webview); },
      .services = service_bases(),
      .http = e2e_http_client(),
  };
  if (auto done = setup(shell.app, options); !done)
    abort_with(fmt::format(
        "Failed to setup app: {}",
        fmt::format("error encountered during setup hook: {}", app_error_message(done.error()))));
  load_main_page(shell);
  return G_SOURCE_REMOVE;
}

// Before anything writes to the data folder (the log among the first): a program that already
// works on it keeps it, and this start hands over to it. A folder that cannot be locked at all
// (a file system without locks) is still used, as before.
void take_data_dir(Shell& shell) {
  auto lock = lock_data_dir(shell.data_dir, kClosingProgramPatience);
  if (!lock) {
    std::fprintf(stderr, "could not lock the data folder: %s\n",
                 app_error_message(lock.error()).c_str());
  } else if (!lock->has_value()) {
    hand_over_to_running_program(shell.data_dir);
  } else {
    shell.data_dir_lock = std::move(**lock);
  }
}

}  // namespace

void abort_with(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

void allow_automation() {
  the_shell().automation = true;
}

void run() {
  auto& shell = the_shell();
  auto key = make_invoke_key();
  if (!key) abort_with(fmt::format("failed to read the random source: {}", key.error()));
  shell.invoke_key = std::move(*key);
  shell.resource_dir = resource_dir();

  shell.plugins = {log_plugin(),         dialog_plugin(), opener_plugin(), fs_plugin(),
                   google_auth_plugin(), app_group(),     event_group(),   window_group()};
  build_context_on_large_stack(shell);

  auto folder = data_dir();
  if (!folder)
    abort_with("failed to start Tessavol: neither XDG_DATA_HOME nor HOME names the data folder");
  shell.data_dir = std::move(*folder);
  take_data_dir(shell);
  for (auto& plugin : shell.plugins) {
    if (!plugin.init) continue;
    if (auto started = plugin.init(shell); !started)
      abort_with(
          fmt::format("failed to start Tessavol: plugin {}: {}", plugin.name, started.error()));
  }
  shell.app.emit = [&shell](std::string_view event, const nlohmann::ordered_json& payload) {
    emit_to_page(shell, event, payload);
  };
  shell.app.open_url = open_in_browser;

  if (!gtk_init_check(nullptr, nullptr))
    abort_with("failed to initialise GTK: no usable display (is DISPLAY or WAYLAND_DISPLAY set?)");
  answer_second_starts(shell);
  close_on_stop_signals(shell);
  g_idle_add(first_turn, &shell);
  gtk_main();
  std::exit(0);
}

}  // namespace tessavol::shell
