#pragma once

#include "shell/shell.hpp"

namespace tessavol::shell {

// "tessavol://localhost/..." serves the embedded interface; "asset://localhost/<path>" serves
// the learner's media and readable files.
void register_schemes(Shell& shell, WebKitWebContext* context);

}  // namespace tessavol::shell
