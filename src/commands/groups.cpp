#include "commands/groups.hpp"

#include "db/groups.hpp"
#include "state.hpp"

namespace tessavol::commands {
namespace {

Answer group_answer(Result<db::VocabularyGroup> group) {
  if (!group) return group.error();
  return db::to_json(*group);
}

Answer bulk_answer(Result<db::BulkMembershipResult> result) {
  if (!result) return result.error();
  return db::to_json(*result);
}

Answer groups_list(App& app, const Args&) {
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto groups = db::list_groups(**db);
  if (!groups) return groups.error();
  Json out = Json::array();
  for (const auto& group : *groups) out.push_back(db::to_json(group));
  return out;
}

Answer groups_create(App& app, const Args& args) {
  auto name = args.text("name");
  if (!name) return name.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return group_answer(db::create_group(**db, *name));
}

Answer groups_update(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto name = args.text("name");
  if (!name) return name.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return group_answer(db::rename_group(**db, *id, *name));
}

Answer groups_delete(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return Answer(db::delete_group(**db, *id));
}

Answer groups_add_words(App& app, const Args& args) {
  auto group_id = args.text("groupId");
  if (!group_id) return group_id.error();
  auto word_ids = args.text_list("wordIds");
  if (!word_ids) return word_ids.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return bulk_answer(db::add_words_to_group(**db, *group_id, *word_ids));
}

Answer groups_remove_words(App& app, const Args& args) {
  auto group_id = args.text("groupId");
  if (!group_id) return group_id.error();
  auto word_ids = args.text_list("wordIds");
  if (!word_ids) return word_ids.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return bulk_answer(db::remove_words_from_group(**db, *group_id, *word_ids));
}

Answer groups_move_words(App& app, const Args& args) {
  auto from = args.text("fromGroupId");
  if (!from) return from.error();
  auto to = args.text("toGroupId");
  if (!to) return to.error();
  auto word_ids = args.text_list("wordIds");
  if (!word_ids) return word_ids.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return bulk_answer(db::move_words_between_groups(**db, *from, *to, *word_ids));
}

const CommandEntry kGroupCommands[] = {
    {"groups_list", sync_command<groups_list>},
    {"groups_create", sync_command<groups_create>},
    {"groups_update", sync_command<groups_update>},
    {"groups_delete", sync_command<groups_delete>},
    {"groups_add_words", sync_command<groups_add_words>},
    {"groups_remove_words", sync_command<groups_remove_words>},
    {"groups_move_words", sync_command<groups_move_words>},
};

}  // namespace

std::span<const CommandEntry> groups_commands() {
  return kGroupCommands;
}

}  // namespace tessavol::commands
