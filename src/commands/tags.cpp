#include "commands/tags.hpp"

#include "commands/record_bodies.hpp"
#include "db/tags.hpp"

namespace tessavol::commands {
namespace {

Answer tags_create(App& app, const Args& args) {
  auto name = args.text("name");
  if (!name) return name.error();
  auto color = args.opt_text("color");
  if (!color) return color.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::create_tag(**db, *name, *color));
}

Answer tags_update(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto name = args.opt_text("name");
  if (!name) return name.error();
  auto color = args.opt_text("color");
  if (!color) return color.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::update_tag(**db, *id, *name, *color));
}

const CommandEntry kTagCommands[] = {
    {"tags_list", sync_command<list_all<db::list_tags>>},
    {"tags_create", sync_command<tags_create>},
    {"tags_update", sync_command<tags_update>},
    {"tags_delete", sync_command<delete_by_id<db::delete_tag>>},
};

}  // namespace

std::span<const CommandEntry> tags_commands() {
  return kTagCommands;
}

}  // namespace tessavol::commands
