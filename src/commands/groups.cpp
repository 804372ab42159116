/*
 * Exposes the vocabulary group commands. Each body reads its arguments, takes the database lock
 * once and passes the database result through json_answer. Listing and renaming first compute the
 * counted evidence from app state, outside the lock, because db::list_groups and db::rename_group
 * take it as an argument. Create and delete reuse the generic record_bodies templates.
 */
#include "commands/groups.hpp"

#include "commands/record_bodies.hpp"
#include "db/groups.hpp"
#include "services/review.hpp"

namespace tessavol::commands {
namespace {

// Group statistics count the evidences the learner can practise.
Answer groups_list(App& app, const Args&) {
  const auto counted = services::counted_evidence(*app.state);
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::list_groups(**db, counted));
}

Answer groups_update(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto name = args.text("name");
  if (!name) return name.error();
  const auto counted = services::counted_evidence(*app.state);
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::rename_group(**db, *id, *name, counted));
}

// Adding words to a group and removing them take the same arguments and answer alike.
template <auto Change>
Answer change_group_words(App& app, const Args& args) {
  // Change is a db function taking the database, the group id and the word ids. A refusal of
  // either argument ends the body before the lock is taken.
  auto group_id = args.text("groupId");
  if (!group_id) return group_id.error();
  auto word_ids = args.text_list("wordIds");
  if (!word_ids) return word_ids.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(Change(**db, *group_id, *word_ids));
}

Answer groups_move_words(App& app, const Args& args) {
  // Both group ids and the word list are checked before the lock is taken; any one of them missing
  // ends the body.
  auto from = args.text("fromGroupId");
  if (!from) return from.error();
  auto to = args.text("toGroupId");
  if (!to) return to.error();
  auto word_ids = args.text_list("wordIds");
  if (!word_ids) return word_ids.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(db::move_words_between_groups(**db, *from, *to, *word_ids));
}

const CommandEntry kGroupCommands[] = {
    {"groups_list", sync_command<groups_list>},
    {"groups_create", sync_command<create_named<db::create_group>>},
    {"groups_update", sync_command<groups_update>},
    {"groups_delete", sync_command<delete_by_id<db::delete_group>>},
    {"groups_add_words", sync_command<change_group_words<db::add_words_to_group>>},
    {"groups_remove_words", sync_command<change_group_words<db::remove_words_from_group>>},
    {"groups_move_words", sync_command<groups_move_words>},
};

}  // namespace

std::span<const CommandEntry> groups_commands() {
  return kGroupCommands;
}

}  // namespace tessavol::commands
