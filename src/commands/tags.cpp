/*
 * Answers the tag commands: list, create, update and delete. Each handler reads its arguments,
 * then takes the shared database lock, then calls the matching db:: function. Errors from
 * arguments, the lock or the database are passed back as the answer. Created and updated tags are
 * answered through tag_answer as tag JSON.
 */
#include "commands/tags.hpp"

#include "db/tags.hpp"
#include "state.hpp"

namespace tessavol::commands {
namespace {

// Turns a failed db call into its error answer, and a tag into its JSON.
Answer tag_answer(Result<db::Tag> tag) {
  if (!tag) return tag.error();
  return records::to_json(*tag);
}

Answer tags_list(App& app, const Args&) {
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto tags = db::list_tags(**db);
  if (!tags) return tags.error();
  return records::tags_member(*tags);
}

Answer tags_create(App& app, const Args& args) {
  auto name = args.text("name");
  if (!name) return name.error();
  // Colour is optional; an absent colour goes to db::create_tag as an empty optional.
  auto color = args.opt_text("color");
  if (!color) return color.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return tag_answer(db::create_tag(**db, *name, *color));
}

Answer tags_update(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  // Name and colour are both optional. Whichever is absent goes to db::update_tag as an empty
  // optional.
  auto name = args.opt_text("name");
  if (!name) return name.error();
  auto color = args.opt_text("color");
  if (!color) return color.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return tag_answer(db::update_tag(**db, *id, *name, *color));
}

Answer tags_delete(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  // The answer is built directly from db::delete_tag's result, so its error or success goes back
  // unchanged.
  return Answer(db::delete_tag(**db, *id));
}

const CommandEntry kTagCommands[] = {
    {"tags_list", sync_command<tags_list>},
    {"tags_create", sync_command<tags_create>},
    {"tags_update", sync_command<tags_update>},
    {"tags_delete", sync_command<tags_delete>},
};

}  // namespace

std::span<const CommandEntry> tags_commands() {
  return kTagCommands;
}

}  // namespace tessavol::commands
