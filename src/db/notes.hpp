#pragma once
// The learner's notes: HTML from the editor with a plain-text shadow for counts and search.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

struct Note {
  std::string id;
  std::string title;
  std::string content_html;
  std::string content_text;
  std::int64_t word_count = 0;
  std::int64_t char_count = 0;
  bool is_favorite = false;
  bool is_listening = false;
  std::optional<std::string> audio_path;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

struct NoteSummary {
  std::string id;
  std::string title;
  std::string excerpt;
  std::int64_t word_count = 0;
  bool is_favorite = false;
  bool is_listening = false;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

struct NoteCreate {
  std::optional<std::string> title{};
  std::optional<std::string> content_html{};
  std::optional<std::string> content_text{};  // derived from the HTML when absent
  std::optional<bool> is_listening{};
};

// Absent fields keep the stored value.
struct NotePatch {
  std::optional<std::string> title{};
  std::optional<std::string> content_html{};
  std::optional<std::string> content_text{};
  std::optional<bool> is_favorite{};
  std::optional<bool> is_listening{};
};

enum class NoteSort { RecentlyModified, RecentlyCreated, Title };

struct NoteListQuery {
  std::optional<std::string> query{};
  std::optional<NoteSort> sort{};
  std::optional<bool> favorites_only{};
  std::optional<bool> listening_only{};
  std::optional<std::int64_t> limit{};
};

// The eleven columns of a note row in record order, and the record of such a row.
inline constexpr std::string_view kNoteColumns =
    "id, title, content_html, content_text, word_count, char_count, is_favorite, is_listening, "
    "audio_path, created_at, updated_at";
Note note_from_row(const sqlite::Row& row);

inline constexpr std::size_t kNoteTitleMaxChars = 300;
inline constexpr std::size_t kNoteHtmlMaxBytes = 4'194'304;

// The HTML size is checked first, so a note too large in both ways gets the size message.
Result<void> validate_note(std::string_view title, std::string_view html);

// The collapsed plain text, cut to 180 characters followed by "…" when longer.
std::string note_excerpt(std::string_view content_text);

Result<Note> get_note(sqlite::Connection& db, std::string_view id);
Result<Note> create_note(sqlite::Connection& db, const NoteCreate& input);
Result<Note> update_note(sqlite::Connection& db, std::string_view id, const NotePatch& patch);
Result<std::vector<NoteSummary>> list_notes(sqlite::Connection& db, const NoteListQuery& query);
Result<void> delete_note(sqlite::Connection& db, std::string_view id);
// A copy with " (copy)" after the title ("Untitled (copy)" for a blank one), never a favourite.
Result<Note> duplicate_note(sqlite::Connection& db, std::string_view id);
// Stores the path unchanged; nullopt clears it.
Result<Note> set_note_audio_path(sqlite::Connection& db, std::string_view id,
                                 const std::optional<std::string>& path);

}  // namespace tessavol::db
