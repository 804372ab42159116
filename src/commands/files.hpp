#pragma once
// Note files and reading: importing a text or Markdown file as a note, opening one for the
// reading view, exporting a note as Markdown or plain text, and the location check of
// content_to_cache.

#include <span>
#include <string>
#include <string_view>

#include "commands/mod.hpp"

namespace tessavol::commands {

// Largest file read for import or reading; a file of exactly this size is accepted.
inline constexpr std::size_t kMaxTextFileBytes = 2'097'152;

struct TitledText {
  std::string title;
  std::string body;
};

// Takes a "# " title line off the top of the text, else titles it by the file stem of path
// ("Imported note" when that is blank).
TitledText split_title(std::string_view text, std::string_view path);

// Ends in ".md" or ".markdown", ASCII letters compared without case.
bool is_markdown_path(std::string_view path);

std::span<const CommandEntry> files_commands();

}  // namespace tessavol::commands
