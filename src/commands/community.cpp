/*
 * Exposes community_contribute, which runs the community sense contribution through
 * answer_blocking and answers its result as JSON.
 */
#include "commands/community.hpp"

#include "commands/record_bodies.hpp"
#include "services/community.hpp"
#include "state.hpp"

namespace tessavol::commands {
namespace {

void community_contribute(const Call& call) {
  answer_blocking(call, "community contribution",
                  [call] { return json_answer(services::contribute_senses(*call.app().state)); });
}

const CommandEntry kCommunityCommands[] = {
    {"community_contribute", community_contribute},
};

}  // namespace

std::span<const CommandEntry> community_commands() {
  return kCommunityCommands;
}

}  // namespace tessavol::commands
