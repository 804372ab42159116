#pragma once
// Tags: the four built-in ones and the learner's own, the tags of an entry, and the status
// tag that follows an entry's learning status. The calling command holds the database lock;
// nothing here opens a transaction, so the caller's transaction covers these writes.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "records/vocabulary.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

using records::Tag;

// Colours given to tags created without one, by the number of tags that exist (mod 8).
inline constexpr std::array<std::string_view, 8> kTagPalette = {
    "#4F5BD5", "#1F9D6B", "#F5A524", "#E05252", "#8B5CF6", "#0EA5E9", "#DB2777", "#65A30D"};
inline constexpr std::string_view kFallbackTagColor = "#64748B";

// A row whose columns from `first` on are id, name, color, is_system, created_at and
// usage_count; a usage count that is not an integer reads as 0.
Tag tag_from_row(const sqlite::Row& row, int first = 0);

Result<std::vector<Tag>> load_vocabulary_tags(sqlite::Connection& conn,
                                              std::string_view vocabulary_id);
// Every tag with the number of entries carrying it; system tags first, then by name.
Result<std::vector<Tag>> list_tags(sqlite::Connection& conn);
// NotFound "That tag" when no tag has the id.
Result<Tag> get_tag(sqlite::Connection& conn, std::string_view id);
Result<std::optional<Tag>> find_tag_by_name(sqlite::Connection& conn, std::string_view name);

Result<std::string> validate_tag_name(std::string_view name);
// "#" and 3 or 6 upper-case hexadecimal digits, else the fallback colour.
std::string normalize_tag_color(std::string_view color);

// The existing tag of that name (ignoring case) unchanged, or a new one.
Result<Tag> create_tag(sqlite::Connection& conn, std::string_view name,
                       const std::optional<std::string>& color);
// Tag ids for names (blank ones skipped, missing tags created), first-seen order, no repeats.
Result<std::vector<std::string>> resolve_tag_names(sqlite::Connection& conn,
                                                   const std::vector<std::string>& names);
// Replaces the entry's tags by those of tag_ids that exist.
Result<void> set_vocabulary_tags(sqlite::Connection& conn, std::string_view vocabulary_id,
                                 const std::vector<std::string>& tag_ids);
// Gives the entry the system tag of its status (none for learning) and drops the other two.
Result<void> sync_status_tag(sqlite::Connection& conn, std::string_view vocabulary_id,
                             records::VocabularyStatus status);

// A name given for a system tag is ignored; colours of system tags can change.
Result<Tag> update_tag(sqlite::Connection& conn, std::string_view id,
                       const std::optional<std::string>& name,
                       const std::optional<std::string>& color);
Result<void> delete_tag(sqlite::Connection& conn, std::string_view id);

}  // namespace tessavol::db
