/*
 * Keeps one program per data folder through a GApplication named from the folder's instance id.
 * The first program registers the name and answers activate by presenting its window. A later
 * start runs an application under the same name, which passes activation to the registered one;
 * its own activate handler runs only when nothing answered, showing a notice, and the process then
 * exits with the run status.
 */
#include "shell/instance.hpp"

#include <cstdio>
#include <cstdlib>

#include "log.hpp"
#include "single_instance.hpp"

namespace tessavol::shell {
namespace {

constexpr char kAlreadyOpen[] = "Varnu is already open.";

void on_second_start(GApplication*, gpointer data) {
  // The window may still be null before the main window exists; the activation is then ignored.
  if (auto* window = static_cast<Shell*>(data)->window) gtk_window_present(window);
}

// No program answered on the session bus (there may be none): say so plainly.
void on_no_answer(GApplication*, gpointer) {
  std::fprintf(stderr, "%s\n", kAlreadyOpen);
  // Without a usable display the notice goes to stderr only.
  if (!gtk_init_check(nullptr, nullptr)) return;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", kAlreadyOpen);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           "Switch to its window to go on with your work.");
  gtk_window_set_title(GTK_WINDOW(dialog), "Varnu");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace

void answer_second_starts(Shell& shell) {
  shell.instance =
      g_application_new(instance_id(shell.data_dir).c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(shell.instance, "activate", G_CALLBACK(on_second_start), &shell);
  GError* error = nullptr;
  if (!g_application_register(shell.instance, nullptr, &error)) {
    log_for("tessavol_lib").warn("a second start cannot reach this window: {}", error->message);
    g_error_free(error);
  }
}

void hand_over_to_running_program(const std::filesystem::path& data_dir) {
  GApplication* app = g_application_new(instance_id(data_dir).c_str(), G_APPLICATION_DEFAULT_FLAGS);
  g_signal_connect(app, "activate", G_CALLBACK(on_no_answer), nullptr);
  const int status = g_application_run(app, 0, nullptr);
  g_object_unref(app);
  std::exit(status);
}

}  // namespace tessavol::shell
