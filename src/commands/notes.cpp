/*
 * Converts notes between the JSON the page sends and receives and the db layer's note records, and
 * defines the note commands. Each command reads its arguments, locks the database, calls one db
 * function and answers the result through note_json or note_summary_json. A missing or malformed
 * argument returns before the lock is taken. The read_* functions hand each field read to a
 * records::FirstError, and its finish turns those reads into the result.
 */
#include "commands/notes.hpp"

#include <algorithm>

#include "db/stats.hpp"
#include "records/first_error.hpp"
#include "records/vocabulary.hpp"
#include "state.hpp"

namespace tessavol::commands {
namespace {

// read_note_sort casts the matched index straight to db::NoteSort, so this order must match the
// enum's declaration order. For example, "title" at index 2 becomes the third enumerator.
constexpr std::string_view kNoteSortTexts[] = {"recentlyModified", "recentlyCreated", "title"};

// A text not in kNoteSortTexts fails with the error from read_variant, labelled "enum NoteSort".
json::Read<db::NoteSort> read_note_sort(const Json& value) {
  auto index = records::read_variant(value, kNoteSortTexts, "enum NoteSort");
  if (!index) return std::unexpected(std::move(index.error()));
  return static_cast<db::NoteSort>(*index);
}

// A missing text becomes JSON null rather than an absent key, so the member is always present in
// the answer.
Json optional_text_json(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

}  // namespace

// The full note, with both the HTML and plain-text content. A note with no recording answers
// "audioPath": null.
Json note_json(const db::Note& note) {
  Json out = Json::object();
  out["id"] = note.id;
  out["title"] = note.title;
  out["contentHtml"] = note.content_html;
  out["contentText"] = note.content_text;
  out["wordCount"] = note.word_count;
  out["charCount"] = note.char_count;
  out["isFavorite"] = note.is_favorite;
  out["isListening"] = note.is_listening;
  out["audioPath"] = optional_text_json(note.audio_path);
  out["createdAt"] = note.created_at;
  out["updatedAt"] = note.updated_at;
  return out;
}

// The list form: an excerpt in place of the content, and no audio path or character count.
Json note_summary_json(const db::NoteSummary& summary) {
  Json out = Json::object();
  out["id"] = summary.id;
  out["title"] = summary.title;
  out["excerpt"] = summary.excerpt;
  out["wordCount"] = summary.word_count;
  out["isFavorite"] = summary.is_favorite;
  out["isListening"] = summary.is_listening;
  out["createdAt"] = summary.created_at;
  out["updatedAt"] = summary.updated_at;
  return out;
}

// Every member is read as optional, so the input object may leave any of them out. isFavorite is
// not read at creation, only by the patch.
json::Read<db::NoteCreate> read_note_create(const Json& value) {
  auto fields = json::Fields::of(value, "struct NoteCreate");
  if (!fields) return std::unexpected(fields.error());
  db::NoteCreate input;
  records::FirstError reads;
  reads.take(input.title, fields->opt_text("title"));
  reads.take(input.content_html, fields->opt_text("contentHtml"));
  reads.take(input.content_text, fields->opt_text("contentText"));
  reads.take(input.is_listening, fields->opt_bool("isListening"));
  return reads.finish(std::move(input));
}

// Reads the same text members as the create input plus isFavorite. The same reader serves both
// notes_update and notes_save.
json::Read<db::NotePatch> read_note_patch(const Json& value) {
  auto fields = json::Fields::of(value, "struct NotePatch");
  if (!fields) return std::unexpected(fields.error());
  db::NotePatch patch;
  records::FirstError reads;
  reads.take(patch.title, fields->opt_text("title"));
  reads.take(patch.content_html, fields->opt_text("contentHtml"));
  reads.take(patch.content_text, fields->opt_text("contentText"));
  reads.take(patch.is_favorite, fields->opt_bool("isFavorite"));
  reads.take(patch.is_listening, fields->opt_bool("isListening"));
  return reads.finish(std::move(patch));
}

// "sort" goes through read_note_sort. "limit" is read as any 64-bit integer here, with no bound
// checked at this point.
json::Read<db::NoteListQuery> read_note_list_query(const Json& value) {
  auto fields = json::Fields::of(value, "struct NoteListQuery");
  if (!fields) return std::unexpected(fields.error());
  db::NoteListQuery query;
  records::FirstError reads;
  reads.take(query.query, fields->opt_text("query"));
  reads.take(query.sort, fields->optional<db::NoteSort>("sort", read_note_sort));
  reads.take(query.favorites_only, fields->opt_bool("favoritesOnly"));
  reads.take(query.listening_only, fields->opt_bool("listeningOnly"));
  reads.take(query.limit, fields->opt_i64("limit"));
  return reads.finish(std::move(query));
}

namespace {

// "input" is required; a call without it fails before the database is locked.
Answer notes_create(App& app, const Args& args) {
  auto input = args.required<db::NoteCreate>("input", read_note_create);
  if (!input) return input.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto note = db::create_note(**db, *input);
  if (!note) return note.error();
  return note_json(*note);
}

Answer notes_get(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto note = db::get_note(**db, *id);
  if (!note) return note.error();
  return note_json(*note);
}

// Without a "query" argument a default NoteListQuery is used. Summaries are answered in the order
// list_notes returns them.
Answer notes_list(App& app, const Args& args) {
  auto query = args.optional<db::NoteListQuery>("query", read_note_list_query);
  if (!query) return query.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto notes = db::list_notes(**db, query->value_or(db::NoteListQuery{}));
  if (!notes) return notes.error();
  Json out = Json::array();
  for (const auto& note : *notes) out.push_back(note_summary_json(note));
  return out;
}

// Unlike notes_save, this writes the patch without counting words toward the day's statistics.
Answer notes_update(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto patch = args.required<db::NotePatch>("patch", read_note_patch);
  if (!patch) return patch.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto note = db::update_note(**db, *id, *patch);
  if (!note) return note.error();
  return note_json(*note);
}

// The editor's save: the words a save gained count toward the day's writing; removing words
// never subtracts. The note is committed before the statistics are touched, so a failing
// statistics write answers an error while the note stays saved.
Answer notes_save(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto patch = args.required<db::NotePatch>("patch", read_note_patch);
  if (!patch) return patch.error();
  // "day" may be absent, but a present value that is not text fails the call before anything is
  // written.
  auto day = args.opt_text("day");
  if (!day) return day.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();

  // The note is read before the update so its word count can be compared afterwards. An unknown id
  // fails here, before any write.
  auto old = db::get_note(**db, *id);
  if (!old) return old.error();
  auto note = db::update_note(**db, *id, *patch);
  if (!note) return note.error();
  // Only growth counts. Going from 120 to 150 words adds 30, while going from 150 to 100 gives
  // max(-50, 0) = 0.
  const std::int64_t words_added = std::max<std::int64_t>(note->word_count - old->word_count, 0);
  std::int64_t words_today = 0;
  // Without a day, no statistics are written and "wordsToday" is answered as 0.
  if (*day) {
    if (auto added = db::add_words_written(**db, **day, words_added); !added) return added.error();
    // This is the day's total after this save's words were added, read under the same lock.
    words_today = db::words_written_on(**db, **day);
  }
  Json out = Json::object();
  out["note"] = note_json(*note);
  out["wordsToday"] = words_today;
  out["wordsAdded"] = words_added;
  return out;
}

// Answers whatever delete_note returns, not a note.
Answer notes_delete(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  return db::delete_note(**db, *id);
}

// Answers the new copy made by duplicate_note, not the source note.
Answer notes_duplicate(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto note = db::duplicate_note(**db, *id);
  if (!note) return note.error();
  return note_json(*note);
}

Answer notes_set_audio_path(App& app, const Args& args) {
  auto id = args.text("id");
  if (!id) return id.error();
  // "path" may be left out; set_note_audio_path then receives an empty optional.
  auto path = args.opt_text("path");
  if (!path) return path.error();
  auto db = app.state->db.lock();
  if (!db) return db.error();
  auto note = db::set_note_audio_path(**db, *id, *path);
  if (!note) return note.error();
  return note_json(*note);
}

// Each body is wrapped by sync_command. These names are what the registry's table holds for the
// note subject.
const CommandEntry kNotesCommands[] = {
    {"notes_create", sync_command<notes_create>},
    {"notes_get", sync_command<notes_get>},
    {"notes_list", sync_command<notes_list>},
    {"notes_update", sync_command<notes_update>},
    {"notes_save", sync_command<notes_save>},
    {"notes_delete", sync_command<notes_delete>},
    {"notes_duplicate", sync_command<notes_duplicate>},
    {"notes_set_audio_path", sync_command<notes_set_audio_path>},
};

}  // namespace

// The span views a namespace-scope array, so it stays valid for the whole run.
std::span<const CommandEntry> notes_commands() { return kNotesCommands; }

}  // namespace tessavol::commands
