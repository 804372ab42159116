#pragma once
// The backup commands (backup_export, backup_inspect, backup_import, backup_database_copy) and
// saving to a file the learner chose: the destination check, the atomic write and the phrases
// for file-system failures. Note export and the backup commands all save through these.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "commands/mod.hpp"
#include "error.hpp"

namespace tessavol::commands {

// The trimmed destination, after creating its missing parent folders. Refuses a blank path,
// an existing folder and a path holding a NUL character.
Result<std::string> validate_save_path(std::string_view path);

// Replaces path with exactly bytes, or leaves it untouched: the bytes go to a new temporary
// file beside it, are flushed to disk and then renamed over it.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// A short phrase the learner can act on ("that file no longer exists", ...).
std::string describe_file_error(const std::error_code& error);

std::span<const CommandEntry> backup_commands();

}  // namespace tessavol::commands
