/*
 * Registers the folder commands, whose list, create, rename and delete bodies come from the shared
 * record_bodies templates, and the command that files a group into a folder.
 */
#include "commands/folders.hpp"

#include "commands/record_bodies.hpp"
#include "db/folders.hpp"
#include "services/review.hpp"

namespace tessavol::commands {
namespace {

Answer groups_set_folder(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto folder_id = args.opt_text("folderId");
  if (!folder_id) return folder_id.error();
  // Counted evidence is computed before the database lock is taken, so the lock covers only the
  // update. An absent or null folderId reaches set_group_folder as no folder.
  const auto counted = services::counted_evidence(*app.state);
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::set_group_folder(**db, *id, *folder_id, counted));
}

const CommandEntry kFolderCommands[] = {
    {"folders_list", sync_command<list_all<db::list_folders>>},
    {"folders_create", sync_command<create_named<db::create_folder>>},
    {"folders_update", sync_command<rename_by_id<db::rename_folder>>},
    {"folders_delete", sync_command<delete_by_id<db::delete_folder>>},
};

const CommandEntry kGroupFolderCommands[] = {
    {"groups_set_folder", sync_command<groups_set_folder>},
};

}  // namespace

std::span<const CommandEntry> folders_commands() {
  return kFolderCommands;
}
std::span<const CommandEntry> group_folder_commands() {
  return kGroupFolderCommands;
}

}  // namespace tessavol::commands
