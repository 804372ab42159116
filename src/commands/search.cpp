/*
 * Runs one global search over notes, vocabulary and tags and shapes the hits as JSON.
 * search_global reads the query and an optional limit, locks the database and passes both to
 * db::search_global. The result is converted by search_results_json, which uses one helper per
 * kind of hit.
 */
#include "commands/search.hpp"

#include "db/search.hpp"
#include "state.hpp"

namespace tessavol::commands {
namespace {

Json note_hit_json(const db::NoteSearchHit& hit) {
  Json out = Json::object();
  out["id"] = hit.id;
  out["title"] = hit.title;
  out["snippet"] = hit.snippet;
  // The matched field is answered as the text given by db::match_field_text.
  out["matchField"] = db::match_field_text(hit.match_field);
  out["isListening"] = hit.is_listening;
  out["updatedAt"] = hit.updated_at;
  return out;
}

Json vocabulary_hit_json(const db::VocabularySearchHit& hit) {
  Json out = Json::object();
  out["id"] = hit.id;
  out["word"] = hit.word;
  // A word without a translation answers null, so the member is always present.
  out["translation"] = hit.translation ? Json(*hit.translation) : Json(nullptr);
  out["snippet"] = hit.snippet;
  out["matchField"] = db::match_field_text(hit.match_field);
  return out;
}

// "truncated" is passed through from the db result. Tag hits are shaped by records::tags_member
// rather than by a helper here.
Json search_results_json(const db::SearchResults& results) {
  Json notes = Json::array();
  for (const auto& hit : results.notes) notes.push_back(note_hit_json(hit));
  Json vocabulary = Json::array();
  for (const auto& hit : results.vocabulary) vocabulary.push_back(vocabulary_hit_json(hit));
  Json out = Json::object();
  out["query"] = results.query;
  out["notes"] = std::move(notes);
  out["vocabulary"] = std::move(vocabulary);
  out["tags"] = records::tags_member(results.tags);
  out["truncated"] = results.truncated;
  return out;
}

Answer search_global(App& app, const Args& args) {
  auto query = args.text("query");
  if (!query) return query.error();
  // "limit" is optional and goes to the search unchanged, including when it is absent.
  auto limit = args.opt_integer("limit");
  if (!limit) return limit.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto results = db::search_global(**db, *query, *limit);
  if (!results) return results.error();
  return search_results_json(*results);
}

const CommandEntry kSearchCommands[] = {
    {"search_global", sync_command<search_global>},
};

}  // namespace

std::span<const CommandEntry> search_commands() { return kSearchCommands; }

}  // namespace tessavol::commands
