#pragma once
// check_for_update: the account server's version record against the running version.

#include <optional>
#include <span>
#include <string_view>

#include "commands/mod.hpp"
#include "semver.hpp"
#include "services/account_server.hpp"
#include "state.hpp"

namespace tessavol::commands {

std::span<const CommandEntry> updates_commands();

// The trimmed text as a semantic version; none when blank or not one.
std::optional<SemVer> parse_version(std::string_view text);
// {"updateAvailable", "mandatory", "currentVersion", "latestVersion", "url", "notes"}.
Json update_info(std::string_view running_version, const services::VersionMeta& meta);
Result<Json> update_check_job(AppState& state);

}  // namespace tessavol::commands
