/*
 * Declares two plugins: log starts the file log in the data folder during start-up, and any
 * failure stops start-up; fs has only a name.
 */
#include "log.hpp"

#include "shell/plugins/plugins.hpp"

namespace tessavol::shell {

Plugin log_plugin() {
  return {.name = "log", .init = [](Shell& shell) -> std::expected<void, std::string> {
            auto sink = start_file_log(shell.data_dir);
            if (!sink) return std::unexpected(sink.error());
            return {};
          }};
}

Plugin fs_plugin() {
  return {.name = "fs"};
}

}  // namespace tessavol::shell
