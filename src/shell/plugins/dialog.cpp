/*
 * Runs the native file and message dialogs that page commands ask for, and answers each command
 * through its Reply once the learner responds. handle_dialog routes "message", "open" and "save".
 * Each reads its arguments in a fixed order, and the first one that fails to read is answered with
 * its error. A file chooser's reply and list flag travel in a heap ChooserCall that the response
 * handler takes over and frees. The chosen folder is stored on the shell so that later dialogs in
 * this run can start there. A message dialog carries a copied Reply that GLib frees with its
 * signal handler.
 */
#include <fmt/format.h>

#include <memory>

#include "dialog_folder.hpp"
#include "shell/plugins/plugins.hpp"

namespace tessavol::shell {
namespace {

using commands::Args;
using commands::Json;
using commands::Refusal;

// One entry in the chooser's filter list: a shown name plus the extensions it matches.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

// An array whose items each need a text "name" and a text list "extensions". The first bad item
// fails the whole read, so no partial list comes back. An empty array gives no filters.
json::Read<std::vector<FileFilter>> read_filters(const Json& value) {
  if (!value.is_array()) return std::unexpected(json::invalid_type(value, "a sequence"));
  std::vector<FileFilter> filters;
  for (const auto& item : value) {
    auto fields = json::Fields::of(item, "struct DialogFilter");
    if (!fields) return std::unexpected(fields.error());
    auto name = fields->text("name");
    if (!name) return std::unexpected(name.error());
    auto extensions = fields->text_list("extensions");
    if (!extensions) return std::unexpected(extensions.error());
    filters.push_back({std::move(*name), std::move(*extensions)});
  }
  return filters;
}

// "mp4" matches "a.mp4" and "A.MP4".
std::string any_case_pattern(std::string_view extension) {
  // Each cased character becomes a bracket class holding both cases. For example, "Mp3" traces as
  // 'M' to "[mM]", 'p' to "[pP]" and '3' unchanged, which gives "*.[mM][pP]3".
  std::string pattern = "*.";
  for (const char c : extension) {
    const auto lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Characters without case, such as digits, and the glob characters are kept as written.
    if (lower == upper || c == '[' || c == ']' || c == '*' || c == '?') {
      pattern += c;
    } else {
      pattern += fmt::format("[{}{}]", lower, upper);
    }
  }
  return pattern;
}

// Filters are added in the page's order. A filter with no extensions is still added under its
// name.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions)
      gtk_file_filter_add_pattern(gtk_filter, any_case_pattern(extension).c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
}

// Allocated once per file dialog and passed as the response handler's data. multiple decides
// whether the answer is a list or a single path.
struct ChooserCall {
  Shell& shell;
  Reply reply;
  bool multiple;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Owning the call here frees it on every path. Only an accept response fills the answer;
  // cancelling or closing answers null.
  std::unique_ptr<ChooserCall> call(static_cast<ChooserCall*>(data));
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    // Storing the folder lets dialog_start_folder open the next dialog where the learner left off.
    if (gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog))) {
      call->shell.last_dialog_folder = folder;
      g_free(folder);
    }
    Json paths = Json::array();
    // The returned names belong to the caller. Each one is copied into JSON and freed, then the
    // list itself is freed.
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = files; item != nullptr; item = item->next) {
      paths.push_back(static_cast<const char*>(item->data));
      g_free(item->data);
    }
    g_slist_free(files);
    // With multiple, the answer is the whole array, even an empty one. Otherwise it is the first
    // path, or null when none came back.
    if (call->multiple) {
      answer = std::move(paths);
    } else if (!paths.empty()) {
      answer = paths.front();
    }
  }
  call->reply(std::move(answer));
  // The native dialog made in file_dialog is released only here, so it lives until it is answered.
  g_object_unref(dialog);
}

// Open and save: answers the chosen path (a list for multiple), or null when cancelled.
bool file_dialog(Shell& shell, bool save, const Args& args, const Reply& reply) {
  // A failed read still returns true, because the command exists and has been answered. Save does
  // not read "multiple" or "directory", so it always answers a single path.
  auto title = args.opt_text("title");
  if (!title) return reply(title.error()), true;
  auto default_path = args.opt_text("defaultPath");
  if (!default_path) return reply(default_path.error()), true;
  auto filters = args.optional<std::vector<FileFilter>>("filters", read_filters);
  if (!filters) return reply(filters.error()), true;
  auto multiple = save ? Args::Arg<std::optional<bool>>() : args.opt_boolean("multiple");
  if (!multiple) return reply(multiple.error()), true;
  auto directory = save ? Args::Arg<std::optional<bool>>() : args.opt_boolean("directory");
  if (!directory) return reply(directory.error()), true;

  // Save takes precedence over directory. directory true gives a folder picker; otherwise a file
  // is opened.
  const auto action = save                         ? GTK_FILE_CHOOSER_ACTION_SAVE
                      : directory->value_or(false) ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                   : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title->value_or("").c_str(), shell.window, action, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_select_multiple(chooser, multiple->value_or(false));
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, filters->value_or(std::vector<FileFilter>{}));
  const std::string default_text = default_path->value_or("");
  // The start folder is chosen from defaultPath, the last folder chosen in this run and the home
  // directory.
  const auto folder = dialog_start_folder(default_text, shell.last_dialog_folder, g_get_home_dir());
  gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  // For example, "/home/a/notes.txt" gives "notes.txt". A path ending in "/" gives an empty name
  // and nothing is pre-filled. Save suggests the name; open selects folder/name.
  const auto name = std::filesystem::path(default_text).filename();
  if (save && !name.empty()) {
    gtk_file_chooser_set_current_name(chooser, name.c_str());
  } else if (!name.empty()) {
    gtk_file_chooser_set_filename(chooser, (folder / name).c_str());
  }
  // The call returns at once, and the answer arrives later from the "response" signal.
  g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response),
                   (new ChooserCall{shell, reply, multiple->value_or(false)}));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return true;
}

// An absent or unknown kind shows as information.
GtkMessageType message_type(std::string_view kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

// Any response, including closing the window, answers true before the dialog is destroyed.
void on_message_response(GtkDialog* dialog, gint, gpointer data) {
  (*static_cast<Reply*>(data))(Json(true));
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// The reply goes with the dialog's handler, so a dialog destroyed without a response still
// settles the page's promise.
void forget_reply(gpointer data, GClosure*) {
  // The Reply copied in message_dialog is freed here when its handler is disconnected.
  delete static_cast<Reply*>(data);
}

// A message with one button; answers true once the learner dismisses it.
bool message_dialog(Shell& shell, const Args& args, const Reply& reply) {
  auto message = args.text("message");
  if (!message) return reply(message.error()), true;
  auto title = args.opt_text("title");
  if (!title) return reply(title.error()), true;
  auto kind = args.opt_text("kind");
  if (!kind) return reply(kind.error()), true;
  auto ok_label = args.opt_text("okLabel");
  if (!ok_label) return reply(ok_label.error()), true;

  // "%s" keeps the page's text from being read as a printf format.
  GtkWidget* dialog =
      gtk_message_dialog_new(shell.window, GTK_DIALOG_MODAL, message_type(kind->value_or("info")),
                             GTK_BUTTONS_NONE, "%s", message->c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), ok_label->value_or("OK").c_str(), GTK_RESPONSE_OK);
  gtk_window_set_title(GTK_WINDOW(dialog), title->value_or("").c_str());
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_response), new Reply(reply),
                        forget_reply, GConnectFlags{});
  gtk_widget_show(dialog);
  return true;
}

// False for other command names tells the caller the plugin has no such command.
bool handle_dialog(Shell& shell, std::string_view command, const Args& args, const Reply& reply) {
  if (command == "message") return message_dialog(shell, args, reply);
  if (command == "open") return file_dialog(shell, false, args, reply);
  if (command == "save") return file_dialog(shell, true, args, reply);
  return false;
}

}  // namespace

Plugin dialog_plugin() {
  return {.name = "dialog", .handle = handle_dialog, .page_scripts = {"dialogs"}};
}

}  // namespace tessavol::shell
