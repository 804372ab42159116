/*
 * Chooses a file dialog's starting folder from the default path, the last chosen folder and home,
 * never from the working folder.
 */
#include "dialog_folder.hpp"

namespace tessavol {

std::filesystem::path dialog_start_folder(std::string_view default_path,
                                          const std::filesystem::path& last_used,
                                          const std::filesystem::path& home) {
  const std::filesystem::path folder = std::filesystem::path(default_path).parent_path();
  if (folder.is_absolute()) return folder;
  const auto& base = last_used.empty() ? home : last_used;
  // For example, with home "/home/me", "notes/a.md" gives "/home/me/notes" and "tessavol.db" gives
  // "/home/me".
  return folder.empty() ? base : base / folder;
}

}  // namespace tessavol
