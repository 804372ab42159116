#pragma once
// Command bodies shared by the subjects whose commands list, create, rename and delete named
// records (folders, groups, tags, notes). Each reads its arguments, then locks the database
// once and calls one store function that takes the connection first; records are answered
// through the to_json of their own namespace.

#include <vector>

#include "commands/mod.hpp"
#include "state.hpp"

namespace tessavol::commands {

// A record, or a list of records, answered as JSON; any body may answer through these.
template <class T>
Answer json_answer(Result<T> record) {
  if (!record) return record.error();
  return to_json(*record);
}

template <class T>
Answer json_answer(Result<std::vector<T>> records) {
  if (!records) return records.error();
  Json out = Json::array();
  for (const auto& record : *records) out.push_back(to_json(record));
  return out;
}

template <auto List>
Answer list_all(App& app, const Args&) {
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(List(**db));
}

template <auto Create>
Answer create_named(App& app, const Args& args) {
  auto name = args.text("name");
  if (!name) return name.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(Create(**db, *name));
}

template <auto Rename>
Answer rename_by_id(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto name = args.text("name");
  if (!name) return name.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return json_answer(Rename(**db, *id, *name));
}

template <auto Delete>
Answer delete_by_id(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return Answer(Delete(**db, *id));
}

}  // namespace tessavol::commands
