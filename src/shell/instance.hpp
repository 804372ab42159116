#pragma once
// A second start on the data folder of a running program opens no second writer: it brings the
// running program's window forward through the session bus, or says that Varnu is already open.

#include "shell/shell.hpp"

namespace tessavol::shell {

// Lets a later start on the same data folder bring window "main" forward.
void answer_second_starts(Shell& shell);

// Hands over to the program that holds the data folder, then ends the process.
[[noreturn]] void hand_over_to_running_program(const std::filesystem::path& data_dir);

}  // namespace tessavol::shell
