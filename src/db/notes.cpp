/*
 * Reads and writes note rows, each kept as editor HTML plus a plain-text copy whose word and
 * character counts are stored alongside it. get_note is the single read path: create, update,
 * duplicate and set-audio all finish by calling it, so every caller gets the row as stored.
 * create_note and update_note validate first, then derive the text and counts, then write.
 * list_notes builds its WHERE clause from the search text and filters, and returns summaries with
 * a short excerpt instead of the full HTML.
 */
#include "db/notes.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "db/typed_query.hpp"
#include "text.hpp"
#include "uuid.hpp"

namespace tessavol::db {
namespace {

// Measured in characters, not bytes; note_excerpt appends one more character, the ellipsis.
constexpr std::size_t kExcerptMaxChars = 180;
constexpr std::int64_t kDefaultListLimit = 500;
// A requested limit above this is cut down to it. A missing, zero or negative limit gets
// kDefaultListLimit instead.
constexpr std::int64_t kMaxListLimit = 5000;

AppError note_not_found() { return not_found_error("That note"); }

// The column indices follow the SELECT list built in list_notes, where column 2 is content_text.
// Every listed row has its full text read and collapsed here to make the excerpt.
NoteSummary note_summary_from_row(const sqlite::Row& row) {
  return NoteSummary{
      .id = row.get<std::string>(0),
      .title = row.get<std::string>(1),
      .excerpt = note_excerpt(row.get<std::string>(2)),
      .word_count = row.get<std::int64_t>(3),
      .is_favorite = row.get<bool>(4),
      .is_listening = row.get<bool>(5),
      .created_at = row.get<std::int64_t>(6),
      .updated_at = row.get<std::int64_t>(7),
  };
}

std::string_view order_by(NoteSort sort) {
  switch (sort) {
    case NoteSort::RecentlyModified: return "updated_at DESC, created_at DESC";
    case NoteSort::RecentlyCreated: return "created_at DESC, updated_at DESC";
    case NoteSort::Title:
      // The CASE sorts blank or whitespace-only titles after all the others. NOCASE then orders
      // the rest without regard to letter case.
      return "CASE WHEN TRIM(title) = '' THEN 1 ELSE 0 END, title COLLATE NOCASE ASC";
  }
  // Reached only for a value outside the three enumerators, which falls back to the default order.
  return "updated_at DESC, created_at DESC";
}

std::int64_t count_words(std::string_view text) {
  return static_cast<std::int64_t>(word_count(text));
}
std::int64_t count_chars(std::string_view text) {
  return static_cast<std::int64_t>(char_count(text));
}

}  // namespace

// Indices 0 to 10 follow the order of kNoteColumns, so the two must change together. audio_path is
// the only nullable column.
Note note_from_row(const sqlite::Row& row) {
  return Note{
      .id = row.get<std::string>(0),
      .title = row.get<std::string>(1),
      .content_html = row.get<std::string>(2),
      .content_text = row.get<std::string>(3),
      .word_count = row.get<std::int64_t>(4),
      .char_count = row.get<std::int64_t>(5),
      .is_favorite = row.get<bool>(6),
      .is_listening = row.get<bool>(7),
      .audio_path = row.get<std::optional<std::string>>(8),
      .created_at = row.get<std::int64_t>(9),
      .updated_at = row.get<std::int64_t>(10),
  };
}

Result<void> validate_note(std::string_view title, std::string_view html) {
  // The HTML limit is in bytes (size()) while the title limit is in characters (char_count). A
  // 300-character title with multi-byte letters passes.
  if (html.size() > kNoteHtmlMaxBytes)
    return std::unexpected(
        validation_error("This note is too large to save. Try splitting it into two notes."));
  if (char_count(title) > kNoteTitleMaxChars)
    return std::unexpected(validation_error("Note title is too long."));
  return {};
}

std::string note_excerpt(std::string_view content_text) {
  std::string collapsed = collapse_whitespace(content_text);
  if (char_count(collapsed) <= kExcerptMaxChars) return collapsed;
  // Resizes to the byte size of the first 180 characters rather than to 180 bytes, so a multi-byte
  // character is never split.
  collapsed.resize(first_chars(collapsed, kExcerptMaxChars).size());
  return collapsed + "\u2026";
}

Result<Note> get_note(sqlite::Connection& db, std::string_view id) {
  // query_optional reports a database failure in the outer result and a missing row as an empty
  // inner optional. The empty case becomes the not-found error.
  auto note = db.query_optional(
      std::string("SELECT ").append(kNoteColumns).append(" FROM notes WHERE id = ?1"),
      note_from_row, id);
  if (!note) return std::unexpected(std::move(note.error()));
  if (!*note) return std::unexpected(note_not_found());
  return std::move(**note);
}

Result<Note> create_note(sqlite::Connection& db, const NoteCreate& input) {
  const std::int64_t now = now_ms();
  auto id = random_uuid_v4();
  if (!id) return std::unexpected(std::move(id.error()));
  const std::string title = input.title.value_or("");
  const std::string html = input.content_html.value_or("");
  if (auto valid = validate_note(title, html); !valid) return std::unexpected(valid.error());
  // A caller-supplied text wins even if it disagrees with the HTML; otherwise the text is derived
  // from the HTML.
  const std::string text = input.content_text ? *input.content_text : html_to_text(html);

  // New notes are never favourites and have no audio. created_at and updated_at share ?8, so they
  // start equal.
  auto inserted = db.execute(
      "INSERT INTO notes (id, title, content_html, content_text, word_count, char_count, "
      "is_favorite, is_listening, audio_path, created_at, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, ?7, NULL, ?8, ?8)",
      *id, title, html, text, count_words(text), count_chars(text),
      input.is_listening.value_or(false), now);
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  return get_note(db, *id);
}

Result<Note> update_note(sqlite::Connection& db, std::string_view id, const NotePatch& patch) {
  auto stored = get_note(db, id);
  if (!stored) return stored;
  // Title and HTML fall back to the stored values, so the checks below see the note as it will be
  // saved.
  const std::string& title = patch.title ? *patch.title : stored->title;
  const std::string& html = patch.content_html ? *patch.content_html : stored->content_html;
  if (auto valid = validate_note(title, html); !valid) return std::unexpected(valid.error());
  // Resending identical HTML does not count as a change, so the stored text is kept and
  // html_to_text is not run.
  const bool html_changed = patch.content_html && *patch.content_html != stored->content_html;
  const std::string text = patch.content_text ? *patch.content_text
                           : html_changed      ? html_to_text(html)
                                               : stored->content_text;

  // Word and character counts are recomputed from the final text on every update. updated_at moves
  // even when the patch changes nothing.
  auto updated = db.execute(
      "UPDATE notes SET title = ?2, content_html = ?3, content_text = ?4, word_count = ?5, "
      "char_count = ?6, is_favorite = ?7, is_listening = ?8, updated_at = ?9 WHERE id = ?1",
      id, title, html, text, count_words(text), count_chars(text),
      patch.is_favorite.value_or(stored->is_favorite),
      patch.is_listening.value_or(stored->is_listening), now_ms());
  if (!updated) return std::unexpected(std::move(updated.error()));
  return get_note(db, id);
}

Result<std::vector<NoteSummary>> list_notes(sqlite::Connection& db, const NoteListQuery& query) {
  std::vector<std::string> conditions;
  sqlite::Params params;
  if (query.query) {
    const std::string trimmed = trim_white_space(*query.query);
    if (!trimmed.empty()) {
      // Both columns are matched with the same pattern, so it is bound twice, in the order the two
      // matches appear.
      const TypedQuery typed = typed_query(trimmed);
      conditions.push_back(fmt::format("({} OR {})", typed_match("title", typed),
                                       typed_match("content_text", typed)));
      params.emplace_back(typed.pattern);
      params.emplace_back(typed.pattern);
    }
  }
  if (query.favorites_only.value_or(false)) conditions.push_back("is_favorite = 1");
  if (query.listening_only.value_or(false)) conditions.push_back("is_listening = 1");

  std::string sql =
      "SELECT id, title, content_text, word_count, is_favorite, is_listening, created_at, "
      "updated_at FROM notes ";
  for (std::size_t i = 0; i < conditions.size(); ++i)
    sql.append(i == 0 ? "WHERE " : " AND ").append(conditions[i]);
  if (!conditions.empty()) sql.append(" ");
  sql.append("ORDER BY ").append(order_by(query.sort.value_or(NoteSort::RecentlyModified)));
  // The limit is pushed last to match this final placeholder. Example: limit 10000 becomes 5000,
  // and limit 0 becomes 500.
  sql.append(" LIMIT ?");

  const std::int64_t limit = query.limit && *query.limit > 0
                                 ? std::min(*query.limit, kMaxListLimit)
                                 : kDefaultListLimit;
  params.emplace_back(limit);
  return db.query(sql, note_summary_from_row, params);
}

Result<void> delete_note(sqlite::Connection& db, std::string_view id) {
  auto deleted = db.execute("DELETE FROM notes WHERE id = ?1", id);
  if (!deleted) return std::unexpected(std::move(deleted.error()));
  // execute returns the number of changed rows, so zero means no note had this id.
  if (*deleted == 0) return std::unexpected(note_not_found());
  return {};
}

Result<Note> duplicate_note(sqlite::Connection& db, std::string_view id) {
  auto stored = get_note(db, id);
  if (!stored) return stored;
  // A title of only spaces counts as blank and becomes "Untitled (copy)".
  std::string title = trim_white_space(stored->title).empty() ? "Untitled (copy)"
                                                              : stored->title + " (copy)";
  // The stored note is not used again, so its HTML and text are moved. Passing the text keeps
  // create_note from deriving it again. The favourite flag is not passed, so the copy starts
  // unfavourited.
  return create_note(db, NoteCreate{.title = std::move(title),
                                    .content_html = std::move(stored->content_html),
                                    .content_text = std::move(stored->content_text),
                                    .is_listening = stored->is_listening});
}

Result<Note> set_note_audio_path(sqlite::Connection& db, std::string_view id,
                                 const std::optional<std::string>& path) {
  // Changing the audio path also moves updated_at. A changed-row count of zero means the id is
  // unknown.
  auto updated = db.execute("UPDATE notes SET audio_path = ?2, updated_at = ?3 WHERE id = ?1",
                            id, path, now_ms());
  if (!updated) return std::unexpected(std::move(updated.error()));
  if (*updated == 0) return std::unexpected(note_not_found());
  return get_note(db, id);
}

}  // namespace tessavol::db
