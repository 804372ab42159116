/*
 * Builds the program's one top-level GTK window around a WebKit view, routes its closing through
 * the page and through stop signals, and answers the "window" command group. create_main_window
 * styles and sizes the window, connects its delete and destroy handlers, then creates the webview
 * and stores both pointers in the shared Shell; load_main_page relies on shell.webview and so must
 * come after it. A close request emits "close-requested" to the page when a listener is registered
 * and the web process responds; otherwise the window closes directly, and on_destroy clears the
 * Shell pointers and quits the main loop. handle_window matches command strings against
 * shell.window, answers through reply, and returns false when the command is not its own or no
 * window exists.
 */
#include "shell/window.hpp"

#include <fmt/format.h>
#include <glib-unix.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <limits>

#include "app_config.hpp"
#include "log.hpp"
#include "shell/ipc.hpp"
#include "shell/schemes.hpp"

namespace tessavol::shell {
namespace {

using commands::Args;
using commands::Json;
using commands::Refusal;

// Event name emitted to the page and looked up in shell.listeners; only a listener registered
// under exactly this name lets the page hold the close.
constexpr std::string_view kCloseRequested = "close-requested";
// How long on_stop_signal lets the page work after asking it to close before the process is ended
// anyway.
constexpr guint kStopGraceSeconds = 5;

void apply_background(GtkWindow* window, const config::Rgba& color) {
  GtkCssProvider* provider = gtk_css_provider_new();
  // Config alpha is 0–255 but CSS rgba wants 0–1, so 128 becomes about 0.502; the doubled braces
  // are fmt's escape for literal CSS braces.
  const auto css = fmt::format("window.tessavol-main {{ background-color: rgba({}, {}, {}, {}); }}",
                               color.red, color.green, color.blue, color.alpha / 255.0);
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                 GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The selector in the CSS only matches once this class is on the window, so it must be added
  // alongside the provider.
  gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(window)), "tessavol-main");
  // The style context keeps its own reference to the provider, so the local one is dropped here.
  g_object_unref(provider);
}

void set_min_size(GtkWindow* window, int width, int height) {
  // Zeroed so that, with only GDK_HINT_MIN_SIZE passed, no other hint field carries a stray value.
  GdkGeometry geometry{};
  geometry.min_width = width;
  geometry.min_height = height;
  gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
}

// Closing window "main" ends the program; late answers and events find no window.
void on_destroy(GtkWidget*, gpointer data) {
  // data is the Shell handed over when create_main_window connected this handler.
  auto& shell = *static_cast<Shell*>(data);
  // With both pointers null, handle_window answers false for every command and ask_page_to_close
  // reports that no page can answer.
  shell.window = nullptr;
  shell.webview = nullptr;
  gtk_main_quit();
}

// Asks the page to close the window: it hands in what it holds, may ask the learner about an
// unsaved word (not when forced), and then closes through "plugin:window|close". False when no
// page can answer (none listens, or its process hangs): the window then closes at once.
bool ask_page_to_close(Shell& shell, bool force) {
  // The page counts as listening only if the list under that name is non-empty; a registered but
  // emptied entry closes at once.
  const auto listening = shell.listeners.find(kCloseRequested);
  if (shell.webview == nullptr || listening == shell.listeners.end() || listening->second.empty() ||
      !webkit_web_view_get_is_web_process_responsive(shell.webview))
    return false;
  // Returning true leaves the window open; the page is then responsible for closing it through the
  // close command.
  emit_to_page(shell, kCloseRequested, Json{{"force", force}});
  return true;
}

// The window manager's close (the title bar's close of a decorated window, Alt+F4).
gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  // TRUE stops GTK's default handler, which would destroy the window; FALSE lets it destroy the
  // window, which runs on_destroy.
  return ask_page_to_close(*static_cast<Shell*>(data), false) ? TRUE : FALSE;
}

// Ends the process the way the signal would have without our handler.
[[noreturn]] void end_by_signal(int number) {
  // The default disposition must be restored first, otherwise raise would only re-enter the
  // installed GLib handling.
  std::signal(number, SIG_DFL);
  std::raise(number);
  // Reached only if raise returns; 128 plus the number is the usual shell status, e.g. SIGTERM
  // (15) gives 143, and _Exit skips atexit handlers and static destructors.
  std::_Exit(128 + number);
}

// Runs once the grace period has passed; end_by_signal never returns, so no G_SOURCE value is
// needed.
gboolean on_stop_timeout(gpointer number) {
  end_by_signal(GPOINTER_TO_INT(number));
}

// Carries the Shell and which signal arrived, as one pointer through g_unix_signal_add; each
// instance lives as long as its signal source.
struct StopSignal {
  Shell& shell;
  int number;
};

// SIGTERM (a logout or shutdown) and SIGINT close the window as its close button does, so what
// the page holds is saved first. A second signal, or a page that has not closed within a few
// seconds, ends the process at once.
gboolean on_stop_signal(gpointer data) {
  auto& [shell, number] = *static_cast<StopSignal*>(data);
  // A second signal finds stopping already set and ends the process at once; so does a first
  // signal when no page can answer.
  if (shell.stopping || !ask_page_to_close(shell, true)) end_by_signal(number);
  shell.stopping = true;
  // If the page has not closed the window within kStopGraceSeconds, on_stop_timeout ends the
  // process with the same signal.
  g_timeout_add_seconds(kStopGraceSeconds, on_stop_timeout, GINT_TO_POINTER(number));
  // The source stays installed so that a second signal reaches this handler and takes the
  // immediate path.
  return G_SOURCE_CONTINUE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // A committed load means a new document now owns the view, so listeners recorded for the
  // previous one are forgotten and ask_page_to_close cannot count them.
  if (event == WEBKIT_LOAD_COMMITTED) forget_listeners(*static_cast<Shell*>(data));
}

#ifdef TESSAVOL_E2E
// An automation session that asks for a view gets the existing main view rather than a new one.
WebKitWebView* automation_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Shell*>(data)->webview;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  // The session reports the program name and the version numbers compiled into the build.
  webkit_application_info_set_name(info, std::string(config::kMainProgram).c_str());
  webkit_application_info_set_version(info, TESSAVOL_VERSION_MAJOR, TESSAVOL_VERSION_MINOR,
                                      TESSAVOL_VERSION_PATCH);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(automation_web_view), data);
}
#endif

WebKitWebView* create_webview(Shell& shell) {
  WebKitWebContext* context = webkit_web_context_get_default();
  // Schemes go on the default context and the bridge on the manager before the view is
  // constructed, since both are passed in as construct properties.
  register_schemes(shell, context);
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  install_bridge(shell, manager);
  WebKitSettings* settings = webkit_settings_new();
#ifdef TESSAVOL_E2E
  if (shell.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &shell);
    // Xvfb has no microphone or camera; the mock devices let tests see permission decisions.
    webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
  }
#endif
  auto* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager,
                   "settings", settings, "is-controlled-by-automation", shell.automation, nullptr));
  // The view now holds its own references to manager and settings, so the local ones are released.
  g_object_unref(manager);
  g_object_unref(settings);
  const auto& bg = config::kMainWindow.background;
  // GdkRGBA wants 0–1 components, so a stored red of 255 becomes 1.0; the view then shows the
  // window colour before the page paints.
  const GdkRGBA color{bg.red / 255.0, bg.green / 255.0, bg.blue / 255.0, bg.alpha / 255.0};
  webkit_web_view_set_background_color(view, &color);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &shell);
  return view;
}

// Window geometry travels in logical pixels; the scale factor is reported apart.
Json size_json(int width, int height) {
  return Json{{"width", width}, {"height", height}};
}
Json position_json(int x, int y) {
  return Json{{"x", x}, {"y", y}};
}
// Gives {"position": {x, y}, "size": {width, height}}, the shape used for the monitor's work area.
Json rectangle_json(const GdkRectangle& r) {
  return Json{{"position", position_json(r.x, r.y)}, {"size", size_json(r.width, r.height)}};
}

GdkWindowState window_state(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // Before the window is realized there is no GdkWindow; the zero state then reads as neither
  // minimized nor fullscreen.
  return gdk == nullptr ? GdkWindowState{} : gdk_window_get_state(gdk);
}

// Answers JSON null when the window is unrealized or no monitor is found; name is null when GDK
// reports no model.
Json current_monitor(GtkWindow* window) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (gdk == nullptr) return nullptr;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk), gdk);
  if (monitor == nullptr) return nullptr;
  GdkRectangle geometry;
  GdkRectangle work_area;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &work_area);
  const char* model = gdk_monitor_get_model(monitor);
  return Json{{"name", model == nullptr ? Json(nullptr) : Json(model)},
              {"position", position_json(geometry.x, geometry.y)},
              {"size", size_json(geometry.width, geometry.height)},
              {"workArea", rectangle_json(work_area)},
              {"scaleFactor", gdk_monitor_get_scale_factor(monitor)}};
}

void start_dragging(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int x = 0;
  int y = 0;
  // The pointer's current position stands in for a button press, and button 1 with
  // GDK_CURRENT_TIME starts the move as if pressed now.
  gdk_device_get_position(pointer, nullptr, &x, &y);
  gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME);
}

// A pixel count that GTK accepts: within int and, for sizes, at least 1.
commands::Args::Arg<int> pixels(const Args& args, std::string_view key, bool size) {
  auto value = args.integer(key);
  if (!value) return std::unexpected(value.error());
  const std::int64_t low = size ? 1 : std::numeric_limits<int>::min();
  if (*value < low || *value > std::numeric_limits<int>::max())
    return std::unexpected(Refusal{fmt::format(
        "invalid args `{}` for command `{}`: {} is out of range", key, args.command(), *value)});
  return static_cast<int>(*value);
}

// Reads two pixel values and hands them to apply; answers null or the refusal.
template <class Apply>
void with_pair(const Args& args, std::string_view a, std::string_view b, bool size,
               const Reply& reply, Apply apply) {
  // The first key's refusal is answered and apply is never called; the second key is checked only
  // when the first passes.
  auto first = pixels(args, a, size);
  if (!first) return reply(first.error());
  auto second = pixels(args, b, size);
  if (!second) return reply(second.error());
  apply(*first, *second);
  reply(Json(nullptr));
}

// Reads the boolean argument "value"; apply runs only when it is present and boolean, and null is
// answered afterwards.
template <class Apply>
void with_flag(const Args& args, const Reply& reply, Apply apply) {
  auto value = args.boolean("value");
  if (!value) return reply(value.error());
  apply(*value);
  reply(Json(nullptr));
}

bool handle_window(Shell& shell, std::string_view command, const Args& args, const Reply& reply) {
  GtkWindow* w = shell.window;
  // False here means the command is not handled, as for an unknown command.
  if (w == nullptr) return false;
  // Read once before dispatch, so only the minimized and fullscreen queries use it.
  const auto state = window_state(w);
  const auto done = [&reply] { reply(Json(nullptr)); };
  int a = 0;
  int b = 0;
  if (command == "title") {
    // A window without a title answers the empty string rather than null.
    reply(Json(gtk_window_get_title(w) == nullptr ? "" : gtk_window_get_title(w)));
  } else if (command == "inner_size") {
    gtk_window_get_size(w, &a, &b);
    reply(size_json(a, b));
  } else if (command == "outer_size") {
    // Stays 0×0 when the window is unrealized, so the answer is then a zero size.
    GdkRectangle frame{};
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w)))
      gdk_window_get_frame_extents(gdk, &frame);
    reply(size_json(frame.width, frame.height));
  } else if (command == "inner_position") {
    // Root coordinates of the client area; 0,0 when the window has no GdkWindow yet.
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w))) gdk_window_get_origin(gdk, &a, &b);
    reply(position_json(a, b));
  } else if (command == "outer_position") {
    gtk_window_get_position(w, &a, &b);
    reply(position_json(a, b));
  } else if (command == "scale_factor") {
    reply(Json(gtk_widget_get_scale_factor(GTK_WIDGET(w))));
  } else if (command == "current_monitor") {
    reply(current_monitor(w));
  } else if (command == "is_maximized") {
    reply(Json(static_cast<bool>(gtk_window_is_maximized(w))));
  } else if (command == "is_minimized") {
    reply(Json((state & GDK_WINDOW_STATE_ICONIFIED) != 0));
  } else if (command == "is_fullscreen") {
    reply(Json((state & GDK_WINDOW_STATE_FULLSCREEN) != 0));
  } else if (command == "is_decorated") {
    reply(Json(static_cast<bool>(gtk_window_get_decorated(w))));
  } else if (command == "is_always_on_top") {
    // Answered from shell.always_on_top, which only set_always_on_top updates, not from the
    // window's actual state.
    reply(Json(shell.always_on_top));
  } else if (command == "is_focused") {
    reply(Json(static_cast<bool>(gtk_window_is_active(w))));
  } else if (command == "is_visible") {
    reply(Json(static_cast<bool>(gtk_widget_is_visible(GTK_WIDGET(w)))));
  } else if (command == "close") {
    // The reply goes first because destroying the window runs on_destroy, which clears the Shell
    // and quits the main loop; destroy also skips delete-event, so the page is not asked again.
    done();
    gtk_widget_destroy(GTK_WIDGET(w));
  } else if (command == "maximize") {
    gtk_window_maximize(w);
    done();
  } else if (command == "unmaximize") {
    gtk_window_unmaximize(w);
    done();
  } else if (command == "toggle_maximize") {
    // Chooses the direction from the current state, so a maximized window is restored and any
    // other is maximized.
    gtk_window_is_maximized(w) ? gtk_window_unmaximize(w) : gtk_window_maximize(w);
    done();
  } else if (command == "minimize") {
    gtk_window_iconify(w);
    done();
  } else if (command == "start_dragging") {
    start_dragging(w);
    done();
  } else if (command == "set_focus") {
    gtk_window_present(w);
    done();
  } else if (command == "set_always_on_top") {
    with_flag(args, reply, [&](bool on) {
      shell.always_on_top = on;
      gtk_window_set_keep_above(w, on);
    });
  } else if (command == "set_decorations") {
    with_flag(args, reply, [&](bool on) { gtk_window_set_decorated(w, on); });
  } else if (command == "set_size") {
    // Sizes must be at least 1, while set_position below also accepts negative coordinates.
    with_pair(args, "width", "height", true, reply,
              [&](int x, int y) { gtk_window_resize(w, x, y); });
  } else if (command == "set_min_size") {
    with_pair(args, "width", "height", true, reply, [&](int x, int y) { set_min_size(w, x, y); });
  } else if (command == "set_position") {
    with_pair(args, "x", "y", false, reply, [&](int x, int y) { gtk_window_move(w, x, y); });
  } else {
    return false;
  }
  return true;
}

}  // namespace

void create_main_window(Shell& shell) {
  const auto& c = config::kMainWindow;
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // The config title is a string_view, so it is copied into a std::string to get a NUL-terminated
  // pointer.
  gtk_window_set_title(window, std::string(c.title).c_str());
  gtk_window_set_default_size(window, c.width, c.height);
  set_min_size(window, c.min_width, c.min_height);
  gtk_window_set_resizable(window, c.resizable);
  gtk_window_set_decorated(window, c.decorations);
  // Centring is a placement hint used when the window is first shown.
  if (c.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  apply_background(window, c.background);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), &shell);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), &shell);

  // The window pointer is stored before create_webview runs, so the Shell already holds it while
  // the view is built.
  shell.window = window;
  shell.webview = create_webview(shell);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(shell.webview));
  // show_all also shows the webview child, which plain gtk_widget_show would leave hidden.
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_window_present(window);
}

void load_main_page(Shell& shell) {
  // The page address is kAppOrigin and the configured page joined by a slash.
  const auto url = fmt::format("{}/{}", kAppOrigin, config::kMainWindow.page);
  webkit_web_view_load_uri(shell.webview, url.c_str());
}

void close_on_stop_signals(Shell& shell) {
  // g_unix_signal_add delivers each signal through the main loop rather than inside an
  // asynchronous handler, so on_stop_signal may call GTK and WebKit.
  for (const int number : {SIGTERM, SIGINT})
    g_unix_signal_add(number, on_stop_signal, new StopSignal{shell, number});
}

Plugin window_group() {
  // Only handle_window is supplied; it decides per command whether the group handles it.
  return {.name = "window", .handle = handle_window};
}

}  // namespace tessavol::shell
