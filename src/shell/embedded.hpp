#pragma once
// What the build embeds into the program: the interface's asset table and the shell's own
// page scripts with the SHA-256 digests that the content security policy lists.

#include <span>
#include <string_view>

#include "assets.hpp"

namespace tessavol::shell {

struct PageScript {
  std::string_view name;  // bootstrap, dialogs, links
  std::string_view text;
};

AssetTable embedded_assets();
std::span<const PageScript> page_scripts();  // in the order they are placed in the page
std::span<const std::string_view> page_script_hashes();

}  // namespace tessavol::shell
