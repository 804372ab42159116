#pragma once
// The note commands and the JSON form of notes, shared with the note-file and dashboard
// commands.

#include <span>

#include "commands/mod.hpp"
#include "db/notes.hpp"

namespace tessavol::commands {

Json note_json(const db::Note& note);
Json note_summary_json(const db::NoteSummary& summary);

json::Read<db::NoteCreate> read_note_create(const Json& value);
json::Read<db::NotePatch> read_note_patch(const Json& value);
json::Read<db::NoteListQuery> read_note_list_query(const Json& value);

std::span<const CommandEntry> notes_commands();

}  // namespace tessavol::commands
