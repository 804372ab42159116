#pragma once
// The Google sign-in plugin. Native sign-in exists only on Android; on this platform the
// browser sign-in of the account commands is the way in.

#include "shell/shell.hpp"

namespace tessavol::shell {

Plugin google_auth_plugin();

}  // namespace tessavol::shell
