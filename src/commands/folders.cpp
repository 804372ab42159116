#include "commands/folders.hpp"

#include "db/folders.hpp"
#include "state.hpp"

namespace tessavol::commands {
namespace {

Answer folder_answer(Result<db::VocabularyFolder> folder) {
  if (!folder) return folder.error();
  return db::to_json(*folder);
}

Answer folders_list(App& app, const Args&) {
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto folders = db::list_folders(**db);
  if (!folders) return folders.error();
  Json out = Json::array();
  for (const auto& folder : *folders) out.push_back(db::to_json(folder));
  return out;
}

Answer folders_create(App& app, const Args& args) {
  auto name = args.text("name");
  if (!name) return name.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return folder_answer(db::create_folder(**db, *name));
}

Answer folders_update(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto name = args.text("name");
  if (!name) return name.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return folder_answer(db::rename_folder(**db, *id, *name));
}

Answer folders_delete(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return Answer(db::delete_folder(**db, *id));
}

Answer groups_set_folder(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto folder_id = args.opt_text("folderId");
  if (!folder_id) return folder_id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto group = db::set_group_folder(**db, *id, *folder_id);
  if (!group) return group.error();
  return db::to_json(*group);
}

const CommandEntry kFolderCommands[] = {
    {"folders_list", sync_command<folders_list>},
    {"folders_create", sync_command<folders_create>},
    {"folders_update", sync_command<folders_update>},
    {"folders_delete", sync_command<folders_delete>},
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
