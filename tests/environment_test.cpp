/*
 * Checks display_environment_changes, which takes an Environment and returns only the variables to
 * add. WEBKIT_DISABLE_COMPOSITING_MODE is added as 1 only when it is absent; a present value, even
 * 0 or empty, is kept. GDK_BACKEND becomes x11,wayland only when XDG_SESSION_TYPE is exactly
 * lowercase wayland, DISPLAY is present, non-empty and valid UTF-8, and GDK_BACKEND itself is
 * absent.
 */
#include <gtest/gtest.h>

#include "lib.hpp"

namespace tessavol {
namespace {

// changes holds only the variables the function adds; an empty map means the environment is left
// as it is.
struct EnvCase {
  std::string name;
  Environment env;
  Environment changes;
};

TEST(DisplayEnvironmentTest, SetsCompositingAndTheWaylandBackendOnlyWhenAbsent) {
  const std::vector<EnvCase> cases = {
      {"empty environment", {}, {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}}},
      {"compositing already 0", {{"WEBKIT_DISABLE_COMPOSITING_MODE", "0"}}, {}},
      {"compositing empty", {{"WEBKIT_DISABLE_COMPOSITING_MODE", ""}}, {}},
      {"wayland with display",
       {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}, {"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}},
       {{"GDK_BACKEND", "x11,wayland"}}},
      {"Wayland capitalised",
       {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}, {"XDG_SESSION_TYPE", "Wayland"}, {"DISPLAY", ":0"}},
       {}},
      {"wayland with empty display",
       {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}, {"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ""}},
       {}},
      {"wayland without display",
       {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}, {"XDG_SESSION_TYPE", "wayland"}},
       {}},
      {"backend already wayland",
       {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
        {"XDG_SESSION_TYPE", "wayland"},
        {"DISPLAY", ":0"},
        {"GDK_BACKEND", "wayland"}},
       {}},
      {"backend empty",
       {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
        {"XDG_SESSION_TYPE", "wayland"},
        {"DISPLAY", ":0"},
        {"GDK_BACKEND", ""}},
       {}},
      {"display not UTF-8",
       {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}, {"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", "\xff"}},
       {}},
      {"x11 session",
       {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}, {"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}},
       {}},
  };
  // Each case names itself in the failure message, since a bare map comparison does not show which
  // input failed.
  for (const auto& c : cases) EXPECT_EQ(display_environment_changes(c.env), c.changes) << c.name;
}

}  // namespace
}  // namespace tessavol
