#pragma once
// Where a file dialog opens.

#include <filesystem>
#include <string_view>

namespace tessavol {

// The folder a dialog starts in for the page's default path ("tessavol.db", "/home/me/a.md" or
// empty): the folder of an absolute default path; otherwise the folder the learner last chose in
// this run (empty when none), else the learner's home, with a relative default path's own folder
// below it. Never the program's working folder.
std::filesystem::path dialog_start_folder(std::string_view default_path,
                                          const std::filesystem::path& last_used,
                                          const std::filesystem::path& home);

}  // namespace tessavol
