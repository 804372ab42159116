/*
 * Answers check_for_update by comparing the version record served by the account server with the
 * running version. The request runs as a blocking job labelled "update check". update_check_job
 * fetches the record with the request timeout from settings. update_info turns the fetched record
 * into the answer's JSON.
 */
#include "commands/updates.hpp"

#include "db/settings.hpp"
#include "text.hpp"

namespace tessavol::commands {
namespace {

// Runs the network request off the calling thread. Its error or JSON becomes the answer.
void check_for_update(const Call& call) {
  answer_blocking(call, "update check",
                  [call] { return Answer(update_check_job(*call.app().state)); });
}

const CommandEntry kUpdatesCommands[] = {
    {"check_for_update", check_for_update},
};

}  // namespace

std::span<const CommandEntry> updates_commands() {
  return kUpdatesCommands;
}

// Trims before parsing, so " 1.4.0\n" parses like "1.4.0".
std::optional<SemVer> parse_version(std::string_view text) {
  return parse_semver(trim_view(text));
}

Json update_info(std::string_view running_version, const services::VersionMeta& meta) {
  // The running version is taken exactly as the program writes it.
  const auto running = parse_semver(running_version);
  const auto latest = parse_version(meta.version);
  // An update is offered only when both versions parse and the latest is strictly newer. Equal
  // versions, or an unreadable record, give false.
  const bool available = running && latest && compare_versions(*latest, *running) > 0;
  bool mandatory = false;
  if (available) {
    const auto minimum = parse_version(meta.min_supported);
    // Mandatory only when an update is available: either the record says so, or the running
    // version is below min_supported. For example, running 1.2.0, latest 1.4.0 and minimum 1.3.0
    // give mandatory true. An unparseable minimum leaves only the record's flag.
    mandatory = meta.mandatory || (minimum && compare_versions(*running, *minimum) < 0);
  }
  Json info = Json::object();
  info["updateAvailable"] = available;
  info["mandatory"] = mandatory;
  info["currentVersion"] = running_version;
  info["latestVersion"] = meta.version;
  // The url and the notes are sent empty when no update is available.
  info["url"] = available ? meta.url : "";
  info["notes"] = available ? meta.notes : "";
  return info;
}

Result<Json> update_check_job(AppState& state) {
  // A failed request is returned as its error; no partial JSON is answered.
  auto meta = services::request_version(state, db::state_settings(state).request_timeout_ms);
  if (!meta) return std::unexpected(meta.error());
  return update_info(state.app_version, *meta);
}

}  // namespace tessavol::commands
