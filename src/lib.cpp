/*
 * Works out which display variables the process should gain and then sets them.
 * apply_display_environment copies the process environment into a map and passes it to
 * display_environment_changes. That function returns only the variables to add, and each is
 * written with setenv, overwriting.
 */
#include "lib.hpp"

#include <cstdlib>

#include "text.hpp"

extern char** environ;

namespace tessavol {
namespace {

// A variable that is absent or not valid UTF-8 reads as absent.
const std::string* utf8_var(const Environment& env, const std::string& name) {
  auto it = env.find(name);
  return it == env.end() || !is_valid_utf8(it->second) ? nullptr : &it->second;
}

}  // namespace

Environment display_environment_changes(const Environment& env) {
  Environment changes;
  if (!env.contains("WEBKIT_DISABLE_COMPOSITING_MODE"))
    changes["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1";
  const auto* session = utf8_var(env, "XDG_SESSION_TYPE");
  const auto* display = utf8_var(env, "DISPLAY");
  // Only the exact session value "wayland" counts. For example, XDG_SESSION_TYPE=wayland with
  // DISPLAY=:0 and no GDK_BACKEND yields GDK_BACKEND=x11,wayland, while an empty DISPLAY yields
  // nothing.
  if (session != nullptr && *session == "wayland" && display != nullptr && !display->empty() &&
      !env.contains("GDK_BACKEND"))  // never overwritten, even when empty or not UTF-8
    changes["GDK_BACKEND"] = "x11,wayland";
  return changes;
}

void apply_display_environment() {
  Environment env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view pair(*entry);
    const auto eq = pair.find('=');
    if (eq == pair.npos) continue;
    env.emplace(std::string(pair.substr(0, eq)), std::string(pair.substr(eq + 1)));
  }
  for (const auto& [name, value] : display_environment_changes(env))
    ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace tessavol
