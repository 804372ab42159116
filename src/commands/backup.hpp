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

// The program's own folder (in the data folder) where files being saved are finished.
std::filesystem::path staging_folder(const std::filesystem::path& data_dir);

// Removes what a save cut short by a crash left in the staging folder; run at start.
void clear_staging_folder(const std::filesystem::path& data_dir);

// Replaces path with exactly bytes, or leaves it untouched: the bytes are written and flushed
// to a new file in staging, then renamed over path, so that a crash at any moment leaves the
// learner's folder with the old file or the new one and nothing else. A target on another file
// system than staging gets its new file beside it instead (unnamed while written).
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                   const std::filesystem::path& staging);

// A short phrase the learner can act on ("that file no longer exists", ...).
std::string describe_file_error(const std::error_code& error);

std::span<const CommandEntry> backup_commands();

}  // namespace tessavol::commands
