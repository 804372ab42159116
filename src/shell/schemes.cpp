/*
 * Serves WebKit's two custom schemes. The app scheme answers from the embedded, brotli-compressed
 * asset table. The asset scheme reads a disk file once local_asset_path and servable_local_file
 * have accepted the path. Both kinds of answer go through respond, which sets the status, content
 * type, length and extra headers, and memory_stream wraps bodies held in memory. register_schemes
 * installs both handlers once per process with the shell as their data, and marks both schemes
 * secure and CORS-enabled.
 */
#include "shell/schemes.hpp"

#include <fmt/format.h>

#include <memory>

#include "log.hpp"

namespace tessavol::shell {
namespace {

struct Headers {
  const char* name;
  std::string value;
};

// The content type is set on the response and also in its header list. length becomes
// Content-Length and must equal the body's byte count. Callers release their own stream reference
// afterwards.
void respond(WebKitURISchemeRequest* request, guint status, std::string_view reason,
             std::string_view mime, GInputStream* body, gint64 length,
             std::initializer_list<Headers> headers) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, status, std::string(reason).c_str());
  webkit_uri_scheme_response_set_content_type(response, std::string(mime).c_str());
  SoupMessageHeaders* http = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(http, "Content-Type", std::string(mime).c_str());
  soup_message_headers_set_content_length(http, length);
  for (const auto& header : headers)
    soup_message_headers_append(http, header.name, header.value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, http);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

GInputStream* memory_stream(std::string bytes) {
  // The bytes are moved to the heap so GBytes can free them together with the stream without
  // copying them.
  auto* owned = new std::string(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(
      owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  return stream;
}

void respond_text(WebKitURISchemeRequest* request, guint status, std::string_view reason,
                  std::initializer_list<Headers> headers) {
  // The body is the reason phrase itself; for example, 404 sends "Not Found", which is 9 bytes.
  GInputStream* body = memory_stream(std::string(reason));
  respond(request, status, reason, "text/plain", body, static_cast<gint64>(reason.size()), headers);
  g_object_unref(body);
}

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& shell = *static_cast<Shell*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A missing or empty path is looked up as "/".
  const AssetEntry* entry = find_asset(shell.assets, path == nullptr || *path == '\0' ? "/" : path);
  if (entry == nullptr) return respond_text(request, 404, "Not Found", {});
  // The asset is decompressed again on every request.
  auto bytes = decompress_asset(entry->brotli);
  if (!bytes) {
    log_for("tessavol_lib")
        .error("embedded asset {} cannot be decoded: {}", entry->path, bytes.error());
    return respond_text(request, 500, "Internal Server Error", {});
  }
  const auto mime = mime_type_for(entry->path);
  const auto length = static_cast<gint64>(bytes->size());
  GInputStream* body = memory_stream(std::move(*bytes));
  // Only HTML pages carry the Content-Security-Policy built at start-up.
  if (mime == "text/html")
    respond(request, 200, "OK", mime, body, length,
            {{"Content-Security-Policy", shell.content_security_policy}});
  else
    respond(request, 200, "OK", mime, body, length, {});
  g_object_unref(body);
}

// Only the media and readable files the interface opens, never the database or other files.
void on_asset_request(WebKitURISchemeRequest* request, gpointer) {
  // Every answer, 404 and 403 included, names the app origin so the page's fetches can read the
  // status.
  const Headers cors{"Access-Control-Allow-Origin", std::string(kAppOrigin)};
  const char* path = webkit_uri_scheme_request_get_path(request);
  const auto local = local_asset_path(path == nullptr ? "" : path);
  std::error_code error;
  // 404 covers paths that local_asset_path rejects or that do not exist; 403 covers existing files
  // that servable_local_file refuses.
  if (!local || !std::filesystem::exists(*local, error))
    return respond_text(request, 404, "Not Found", {cors});
  const auto file = servable_local_file(*local);
  if (!file) return respond_text(request, 403, "Forbidden", {cors});
  GFile* handle = g_file_new_for_path(file->c_str());
  GError* failure = nullptr;
  GFileInputStream* stream = g_file_read(handle, nullptr, &failure);
  g_object_unref(handle);
  const auto size = std::filesystem::file_size(*file, error);
  // A failed open or size lookup answers 404 after releasing whichever object exists.
  if (stream == nullptr || error) {
    if (failure != nullptr) g_error_free(failure);
    if (stream != nullptr) g_object_unref(stream);
    return respond_text(request, 404, "Not Found", {cors});
  }
  respond(request, 200, "OK", mime_type_for(file->native()), G_INPUT_STREAM(stream),
          static_cast<gint64>(size), {cors});
  g_object_unref(stream);
}

}  // namespace

void register_schemes(Shell& shell, WebKitWebContext* context) {
  // After the first call, later calls do nothing, whatever context they pass.
  static bool registered = false;
  if (registered) return;
  registered = true;
  const std::string app(kAppScheme);
  const std::string asset(kAssetScheme);
  webkit_web_context_register_uri_scheme(context, app.c_str(), on_app_request, &shell, nullptr);
  webkit_web_context_register_uri_scheme(context, asset.c_str(), on_asset_request, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const auto& scheme : {app, asset}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
}

}  // namespace tessavol::shell
