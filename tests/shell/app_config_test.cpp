/*
 * Pins the fixed shell configuration to exact values: the content security policy text, which
 * plugin commands the webview may call and the refusal texts for the rest, which URLs the opener
 * accepts, which media permission requests pass, and the main window's settings. Each test
 * compares whole strings or sets of values, so any change to a policy or grant has to be mirrored
 * in the expected text here.
 */
#include "app_config.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tessavol::config {
namespace {

// The given hashes follow 'self' in script-src in their given order, each wrapped as 'sha256-…'
// with its text kept unchanged, including +, / and =.
TEST(ContentSecurityPolicyTest, ListsTheDirectivesInOrderWithTheScriptHashesAfterSelf) {
  const std::string_view hashes[] = {"AAAA+/=", "BBBB"};
  EXPECT_EQ(content_security_policy(hashes),
            "default-src 'self'; "
            "script-src 'self' 'sha256-AAAA+/=' 'sha256-BBBB'; "
            "style-src 'self' 'unsafe-inline'; "
            "img-src 'self' data: asset:; "
            "font-src 'self' data:; "
            "media-src 'self' data: blob: asset: http://127.0.0.1:* https://api.dictionaryapi.dev "
            "https://upload.wikimedia.org https://translate.google.com https://*.googleapis.com; "
            "connect-src 'self' asset: http://127.0.0.1:* ws://127.0.0.1:* ws://localhost:* wss: "
            "https://generativelanguage.googleapis.com wss://generativelanguage.googleapis.com; "
            "object-src 'none'; "
            "base-uri 'self'; "
            "form-action 'none'; "
            "frame-src https://www.youtube.com; "
            "worker-src 'self' blob:");
  // With no hashes script-src is just 'self', with no stray space before its semicolon.
  EXPECT_TRUE(
      content_security_policy({}).starts_with("default-src 'self'; script-src 'self'; style-src"));
}

// A nullopt refusal means the command is allowed. Two refusal forms appear: an unknown plugin
// yields "plugin X not found", with the name matched case-sensitively so Window is unknown; a
// known plugin with an ungranted command yields "Command … not allowed by ACL" quoting the whole
// input. plugin:window without a bar gets the ACL text, and plugin: yields an empty name, hence
// the double space.
TEST(PermissionSetTest, RefusesWhatIsNotGrantedWithTheShellsTexts) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"plugin:window|start_dragging", std::nullopt},
      {"plugin:window|toggle_maximize", std::nullopt},
      {"plugin:window|set_min_size", std::nullopt},
      {"plugin:window|inner_size", std::nullopt},
      {"plugin:window|current_monitor", std::nullopt},
      {"plugin:dialog|message", std::nullopt},
      {"plugin:dialog|open", std::nullopt},
      {"plugin:dialog|save", std::nullopt},
      {"plugin:opener|open_url", std::nullopt},
      {"plugin:event|listen", std::nullopt},
      {"plugin:app|version", std::nullopt},
      {"plugin:window|destroy", "Command plugin:window|destroy not allowed by ACL"},
      {"plugin:window|hide", "Command plugin:window|hide not allowed by ACL"},
      {"plugin:window|show", "Command plugin:window|show not allowed by ACL"},
      {"plugin:window|set_title", "Command plugin:window|set_title not allowed by ACL"},
      {"plugin:dialog|confirm", "Command plugin:dialog|confirm not allowed by ACL"},
      {"plugin:dialog|ask", "Command plugin:dialog|ask not allowed by ACL"},
      {"plugin:opener|open_path", "Command plugin:opener|open_path not allowed by ACL"},
      {"plugin:fs|read_file", "Command plugin:fs|read_file not allowed by ACL"},
      {"plugin:log|log", "Command plugin:log|log not allowed by ACL"},
      {"plugin:google-auth|sign_in", "Command plugin:google-auth|sign_in not allowed by ACL"},
      {"plugin:Window|close", "plugin Window not found"},
      {"plugin:shell|execute", "plugin shell not found"},
      {"plugin:window", "Command plugin:window not allowed by ACL"},
      {"plugin:", "plugin  not found"},
  };
  for (const auto& [name, refusal] : cases) EXPECT_EQ(plugin_refusal(name), refusal) << name;
}

// All twelve listed window actions must appear in the granted list, and per-plugin counts must be
// three dialog commands, one opener command and none for fs, log or google-auth.
TEST(PermissionSetTest, GrantsTwelveWindowActionsAndThreeDialogsOnly) {
  const std::vector<std::string_view> actions = {
      "close",           "maximize",       "minimize",          "unmaximize",
      "toggle_maximize", "start_dragging", "set_always_on_top", "set_decorations",
      "set_focus",       "set_min_size",   "set_position",      "set_size"};
  for (const auto action : actions)
    EXPECT_NE(std::ranges::find(granted_commands(), PluginCommand{"window", action}),
              granted_commands().end())
        << action;
  // Counts granted entries whose plugin field equals the given name, projecting each entry through
  // its plugin member.
  const auto count = [](std::string_view plugin) {
    return std::ranges::count(granted_commands(), plugin, &PluginCommand::plugin);
  };
  EXPECT_EQ(count("dialog"), 3);
  EXPECT_EQ(count("opener"), 1);
  EXPECT_EQ(count("fs"), 0);
  EXPECT_EQ(count("log"), 0);
  EXPECT_EQ(count("google-auth"), 0);
}

// Splits at the first bar only, so "a|b|c" gives plugin a and command "b|c"; names without the
// exact lowercase "plugin:" prefix give nullopt.
TEST(PluginCommandTest, SplitsThePluginPrefixAtTheBar) {
  EXPECT_EQ(split_plugin_command("plugin:dialog|open"), (PluginCommand{"dialog", "open"}));
  EXPECT_EQ(split_plugin_command("plugin:a|b|c"), (PluginCommand{"a", "b|c"}));
  EXPECT_EQ(split_plugin_command("notes_get"), std::nullopt);
  EXPECT_EQ(split_plugin_command("Plugin:dialog|open"), std::nullopt);
}

// Only http, https, mailto and tel schemes are accepted, with the scheme matched regardless of
// letter case; a leading space, an empty string, other schemes or a bare path are refused.
TEST(OpenerTest, OpensWebMailAndPhoneAddressesOnly) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"https://varnu.app/help", true},    {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM", true},       {"mailto:help@varnu.app", true},
      {"tel:+998901234567", true},         {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},      {"tessavol://localhost/", false},
      {"asset://localhost/%2Fetc", false}, {"/etc/passwd", false},
      {" https://example.com", false},     {"", false},
  };
  for (const auto& [url, accepted] : cases) EXPECT_EQ(opener_accepts(url), accepted) << url;
}

// Only a capture request for the microphone alone passes; adding the camera, the camera alone, a
// capture with neither device, or any request that is not a capture is refused.
TEST(PermissionRequestTest, AllowsMicrophoneOnlyCapture) {
  struct Case {
    PermissionRequest request;
    bool allowed;
    const char* what;
  };
  const std::vector<Case> cases = {
      {{true, true, false}, true, "microphone"},
      {{true, false, true}, false, "camera"},
      {{true, true, true}, false, "microphone and camera"},
      {{true, false, false}, false, "screen"},
      {{false, false, false}, false, "geolocation or notifications"},
      {{false, true, false}, false, "not a capture request"},
  };
  for (const auto& c : cases) EXPECT_EQ(permission_allowed(c.request), c.allowed) << c.what;
}

// The main window opens at 1280 by 840 with a minimum of 880 by 560, has no system decorations,
// and paints an opaque background of red 14, green 17, blue 22.
TEST(WindowConfigTest, MainIsVarnuAt1280By840OnTheDarkBackground) {
  EXPECT_EQ(kMainWindow.label, "main");
  EXPECT_EQ(kMainWindow.title, "Varnu");
  EXPECT_EQ(std::pair(kMainWindow.width, kMainWindow.height), std::pair(1280, 840));
  EXPECT_EQ(std::pair(kMainWindow.min_width, kMainWindow.min_height), std::pair(880, 560));
  EXPECT_FALSE(kMainWindow.decorations);
  const auto bg = kMainWindow.background;
  EXPECT_EQ((std::vector<int>{bg.red, bg.green, bg.blue, bg.alpha}),
            (std::vector<int>{14, 17, 22, 255}));
}

}  // namespace
}  // namespace tessavol::config
