/*
 * Connects page scripts to the application's commands over WebKit's script-message channel.
 * install_bridge registers the handler and injects the bootstrap script with the invoke key
 * written in, then each plugin's page scripts. on_message refuses a message whose key does not
 * match, reads cmd and the payload, and route sends plugin command names to the named plugin and
 * all others to dispatch_command. Answers return as a JSON envelope through a ReplySlot; events
 * reach the page from the main loop after deliver_event checks the listener table.
 */
#include "shell/ipc.hpp"

#include <fmt/format.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "app_config.hpp"
#include "json_read.hpp"
#include "shell/embedded.hpp"

namespace tessavol::shell {
namespace {

using commands::Answer;
using commands::Args;
using commands::Json;
using commands::Payload;
using commands::Refusal;

constexpr char kHandlerName[] = "tessavol";
constexpr std::string_view kKeyPlaceholder = "__TESSAVOL_INVOKE_KEY__";

// The page's promise resolves with "ok" and rejects with "err" (the IPC error object or the
// plain refusal text). The shell's own refusals of a message travel bare, never as an envelope.
std::string envelope(const Answer& answer) {
  // Value, error and refusal are checked in that order, so the first present one decides the
  // envelope.
  Json out = Json::object();
  if (const auto* value = answer.value()) {
    out["ok"] = *value;
  } else if (const auto* error = answer.error()) {
    out["err"] = serialize_app_error(*error);
  } else {
    out["err"] = answer.refusal()->text;
  }
  return json::dump(out);
}

// The answer travels to the page as the reply's message text, never as a JavaScriptCore value:
// WebKit serialises a returned value in its own shared context, which it may have dropped and
// made anew since the message came in, and a string of the old context left in the new one's
// atom table is freed memory once the old context goes. The bootstrap script reads the text back.
struct ReplyText {
  WebKitScriptMessageReply* reply;
  std::string text;
};

// Runs on the main loop through g_idle_add, taking ownership of the ReplyText and releasing the
// reply reference that ReplySlot took.
gboolean deliver_reply(gpointer data) {
  std::unique_ptr<ReplyText> pending(static_cast<ReplyText*>(data));
  webkit_script_message_reply_return_error_message(pending->reply, pending->text.c_str());
  webkit_script_message_reply_unref(pending->reply);
  return G_SOURCE_REMOVE;
}

// One page message's reply, answered at most once from any thread. Dropped unanswered (a dialog
// destroyed without a response), it still settles the page's promise with a refusal.
class ReplySlot {
 public:
  explicit ReplySlot(WebKitScriptMessageReply* reply)
      : reply_(webkit_script_message_reply_ref(reply)) {}
  ReplySlot(const ReplySlot&) = delete;
  ReplySlot& operator=(const ReplySlot&) = delete;
  // The fallback refusal does nothing when answer has already run, because the stored pointer is
  // then null.
  ~ReplySlot() { answer("IPC message refused: the command gave no answer"); }

  void answer(std::string text) {
    // exchange lets only the first call from any thread take the reply; every later call finds
    // null, so at most one answer is queued for the main loop.
    if (auto* reply = reply_.exchange(nullptr))
      g_idle_add(deliver_reply, new ReplyText{reply, std::move(text)});
  }

 private:
  std::atomic<WebKitScriptMessageReply*> reply_;
};

Reply make_reply(WebKitScriptMessageReply* reply) {
  auto slot = std::make_shared<ReplySlot>(reply);
  // The lambda holds the shared slot, so the slot and its fallback answer live until the last copy
  // of the Reply is gone.
  return [slot](Answer answer) { slot->answer(envelope(answer)); };
}

std::optional<std::string> string_property(JSCValue* object, const char* name) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::optional<std::string> text;
  if (jsc_value_is_string(value)) {
    char* raw = jsc_value_to_string(value);
    text = raw;
    g_free(raw);
  }
  g_object_unref(value);
  return text;
}

// The arguments: "json" (a JSON text) or "bytes" (base64 of a bytes payload); an empty object
// when neither. (Typed arrays do not survive the message channel, hence base64.)
std::expected<Payload, std::string> read_payload(JSCValue* message) {
  // json is looked at first, so a message with both properties is read as JSON and its bytes
  // ignored.
  if (auto text = string_property(message, "json")) {
    auto parsed = json::parse_strict(*text);
    if (!parsed) return std::unexpected(parsed.error());
    return Payload(std::move(*parsed));
  }
  if (auto encoded = string_property(message, "bytes")) {
    gsize length = 0;
    guchar* data = g_base64_decode(encoded->c_str(), &length);
    std::vector<std::uint8_t> bytes(data, data + length);
    g_free(data);
    return Payload(std::move(bytes));
  }
  return Payload(Json::object());
}

bool key_matches(const std::string& given, const std::string& expected) {
  // The size check comes first because CRYPTO_memcmp compares a fixed length, and its running time
  // does not depend on where the bytes differ.
  return given.size() == expected.size() &&
         CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

void route(Shell& shell, std::string name, Payload payload, const Reply& reply) {
  // Names that split_plugin_command accepts go to plugins: a refusal from plugin_refusal wins
  // first, then the plugin found by name must handle the command and return true, or the page gets
  // "Command … not found".
  if (const auto call = config::split_plugin_command(name)) {
    if (auto refusal = config::plugin_refusal(name)) return reply(Refusal{std::move(*refusal)});
    const auto plugin = std::ranges::find(shell.plugins, call->plugin, &Plugin::name);
    const Args args(std::string(call->command), std::move(payload));
    if (plugin == shell.plugins.end() || !plugin->handle ||
        !plugin->handle(shell, call->command, args, reply))
      reply(Refusal{fmt::format("Command {} not found", name)});
    return;
  }
  commands::IpcMessage message{name, std::move(payload), reply};
  // Other names go to dispatch_command, which gets the reply inside the message and reports false
  // when no command matches.
  if (!commands::dispatch_command(shell.app, message))
    reply(Refusal{fmt::format("Command {} not found", name)});
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
  auto& shell = *static_cast<Shell*>(data);
  // The key is checked before anything else is read; a message that is not an object or has no key
  // is refused directly, without a ReplySlot.
  const auto key = jsc_value_is_object(message) ? string_property(message, "key") : std::nullopt;
  if (!key || !key_matches(*key, shell.invoke_key)) {
    webkit_script_message_reply_return_error_message(reply,
                                                     "IPC message refused: invalid invoke key");
    return TRUE;
  }
  auto command = string_property(message, "cmd");
  if (!command) {
    webkit_script_message_reply_return_error_message(reply, "IPC message refused: no command name");
    return TRUE;
  }
  auto payload = read_payload(message);
  if (!payload) {
    const auto text =
        fmt::format("IPC message refused: the arguments are not JSON: {}", payload.error());
    webkit_script_message_reply_return_error_message(reply, text.c_str());
    return TRUE;
  }
  // Only from here on does the reply go through a ReplySlot, so a handler that drops its Reply
  // still settles the page's promise.
  route(shell, std::move(*command), std::move(*payload), make_reply(reply));
  return TRUE;
}

void add_script(WebKitUserContentManager* manager, const std::string& text) {
  const std::string origin = fmt::format("{}/*", kAppOrigin);
  const char* allow[] = {origin.c_str(), nullptr};
  // Scripts run in the top frame only, at document start and only for pages under kAppOrigin, so
  // they are in place before any page code.
  WebKitUserScript* script =
      webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

std::string page_script(std::string_view name) {
  const auto scripts = page_scripts();
  const auto it = std::ranges::find(scripts, name, &PageScript::name);
  if (it == scripts.end()) abort_with(fmt::format("the page script {} is not embedded", name));
  return std::string(it->text);
}

struct PendingEvent {
  Shell* shell;
  std::string event;
  std::string payload;
};

gboolean deliver_event(gpointer data) {
  std::unique_ptr<PendingEvent> pending(static_cast<PendingEvent*>(data));
  auto& shell = *pending->shell;
  const auto it = shell.listeners.find(pending->event);
  // The event is dropped when the webview is gone or nothing listens, so an emit before any listen
  // is lost.
  if (shell.webview == nullptr || it == shell.listeners.end() || it->second.empty())
    return G_SOURCE_REMOVE;
  // Event and payload are passed as string arguments of the call, so neither is spliced into the
  // script text; the payload is already dumped JSON.
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "event", "s", pending->event.c_str());
  g_variant_dict_insert(&arguments, "payload", "s", pending->payload.c_str());
  constexpr char kBody[] = "window.__TESSAVOL__.deliver(event, payload);";
  webkit_web_view_call_async_javascript_function(shell.webview, kBody, -1,
                                                 g_variant_dict_end(&arguments), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
  return G_SOURCE_REMOVE;
}

bool handle_event(Shell& shell, std::string_view command, const Args& args, const Reply& reply) {
  auto event = args.text("event");
  if (!event) {
    reply(event.error());
    return true;
  }
  if (command == "listen") {
    // One counter serves all events, so ids are unique across events; unlisten still needs both
    // the event and the id.
    const auto id = shell.next_listener++;
    shell.listeners[*event].insert(id);
    reply(Json(id));
  } else if (command == "unlisten") {
    auto id = args.integer("id");
    // The comma expression replies with the error and still returns true, marking the command as
    // handled.
    if (!id) return reply(id.error()), true;
    if (auto it = shell.listeners.find(*event); it != shell.listeners.end()) it->second.erase(*id);
    reply(Json(nullptr));
  } else if (command == "emit") {
    auto payload =
        args.optional<Json>("payload", [](const Json& v) { return json::Read<Json>(v); });
    if (!payload) return reply(payload.error()), true;
    shell.app.emit(*event, payload->value_or(Json(nullptr)));
    reply(Json(nullptr));
  } else {
    return false;
  }
  return true;
}

bool handle_app(Shell&, std::string_view command, const Args&, const Reply& reply) {
  if (command == "name") {
    reply(Json(config::kProductName));
  } else if (command == "version") {
    reply(Json(config::kVersion));
  } else if (command == "identifier") {
    reply(Json(config::kIdentifier));
  } else {
    return false;
  }
  return true;
}

}  // namespace

void install_bridge(Shell& shell, WebKitUserContentManager* manager) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName,
                                                                         nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::tessavol", G_CALLBACK(on_message),
                   &shell);
  std::string bootstrap = page_script("bootstrap");
  const auto at = bootstrap.find(kKeyPlaceholder);
  if (at == std::string::npos) abort_with("the bootstrap script has no place for the invoke key");
  // The key is written as a quoted, escaped JSON string in place of the first placeholder only.
  bootstrap.replace(at, kKeyPlaceholder.size(), json::dump(Json(shell.invoke_key)));
  add_script(manager, bootstrap);
  for (const auto& plugin : shell.plugins)
    for (const auto name : plugin.page_scripts) add_script(manager, page_script(name));
}

void emit_to_page(Shell& shell, std::string_view event, const nlohmann::ordered_json& payload) {
  // The payload is serialised now and delivery queued on the main loop, so a later change to the
  // payload is not seen.
  auto* pending = new PendingEvent{&shell, std::string(event), json::dump(payload)};
  g_idle_add(deliver_event, pending);
}

void forget_listeners(Shell& shell) {
  // Events still queued find no listeners after this and are dropped.
  shell.listeners.clear();
}

Plugin app_group() {
  return {.name = "app", .handle = handle_app};
}
Plugin event_group() {
  return {.name = "event", .handle = handle_event};
}

}  // namespace tessavol::shell
