#pragma once
// One program per data folder: two writers on one database silently replace each other's saves.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "error.hpp"
#include "unique_fd.hpp"

namespace tessavol {

// Takes the advisory lock on the data folder (created when missing) for as long as the answered
// handle lives. The kernel lets go of it on any exit, so a crash never leaves a stale lock.
// Answers nullopt when another program still holds it after waiting up to `patience` (a
// program that is just closing lets go within moments).
Result<std::optional<UniqueFd>> lock_data_dir(const std::filesystem::path& data_dir,
                                              std::chrono::milliseconds patience);

// The desktop-wide name of the program that owns this data folder, through which a second start
// hands over to it: the identifier and a digest of the folder's path.
std::string instance_id(const std::filesystem::path& data_dir);

}  // namespace tessavol
