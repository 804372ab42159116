/*
 * Prepares a webview for audio and video capture: it turns on media stream, media source and Web
 * Audio, and connects two signal handlers. Permission requests are described as user media with
 * audio and video flags and settled by config::permission_allowed; a terminated web process is
 * logged with its reason and the view reloaded.
 */
#include <fmt/format.h>

#include "app_config.hpp"
#include "log.hpp"
#include "shell/window.hpp"

namespace tessavol::shell {
namespace {

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  // Requests that are not user media keep audio and video false, so the policy sees only that they
  // are not media requests.
  config::PermissionRequest described{WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) != FALSE,
                                      false, false};
  if (described.user_media) {
    gboolean audio = FALSE;
    gboolean video = FALSE;
    g_object_get(request, "is-for-audio-device", &audio, "is-for-video-device", &video, nullptr);
    described.audio = audio != FALSE;
    described.video = video != FALSE;
  }
  if (config::permission_allowed(described)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  // Returning TRUE marks the request as handled here, so WebKit's default handling does not run.
  return TRUE;
}

std::string reason_name(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "Crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "ExceededMemoryLimit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "TerminatedByApi";
  }
  // A reason outside the three known values is logged as its number, so it still shows in the log.
  return fmt::format("__Unknown({})", static_cast<int>(reason));
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer) {
  log_for("tessavol_lib").warn("webview process terminated ({}); reloading", reason_name(reason));
  webkit_web_view_reload(view);
}

}  // namespace

void configure_webview(WebKitWebView* webview) {
  WebKitSettings* settings = webkit_web_view_get_settings(webview);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_mediasource(settings, TRUE);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  g_signal_connect(webview, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                   nullptr);
}

}  // namespace tessavol::shell
