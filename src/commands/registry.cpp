/*
 * Builds the single command table by copying each subject's span into one vector. The order of the
 * add calls is the order of entries in the table. Nothing here checks for duplicate command names.
 */
#include "commands/registry.hpp"

#include "commands/auth.hpp"
#include "commands/backup.hpp"
#include "commands/community.hpp"
#include "commands/dictionary.hpp"
#include "commands/files.hpp"
#include "commands/folders.hpp"
#include "commands/groups.hpp"
#include "commands/media.hpp"
#include "commands/notes.hpp"
#include "commands/partner.hpp"
#include "commands/review.hpp"
#include "commands/search.hpp"
#include "commands/settings.hpp"
#include "commands/speaking.hpp"
#include "commands/stats.hpp"
#include "commands/tags.hpp"
#include "commands/translation.hpp"
#include "commands/updates.hpp"
#include "commands/vocabulary.hpp"

namespace tessavol::commands {

// Each subject file offers its commands as a list; a subject joins the table with one line.
std::vector<CommandEntry> all_commands() {
  std::vector<CommandEntry> table;
  // Captures the table by reference and appends copies of the subject's entries at its end.
  const auto add = [&table](std::span<const CommandEntry> subject) {
    table.insert(table.end(), subject.begin(), subject.end());
  };
  add(notes_commands());
  add(files_commands());
  add(media_commands());
  add(vocabulary_commands());
  add(folders_commands());
  add(groups_commands());
  add(group_folder_commands());
  add(tags_commands());
  add(dictionary_commands());
  add(translation_commands());
  add(review_commands());
  add(speaking_commands());
  add(search_commands());
  add(stats_commands());
  add(settings_commands());
  add(backup_commands());
  add(auth_commands());
  add(partner_commands());
  add(community_commands());
  add(updates_commands());
  // A fresh vector is built on every call.
  return table;
}

}  // namespace tessavol::commands
