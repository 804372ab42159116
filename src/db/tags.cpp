/*
 * Reads, creates, edits and deletes tags, links tags to vocabulary entries, and keeps each entry's
 * built-in status tag in step with its learning status. Every read selects the same six columns
 * (id, name, color, is_system, created_at, usage_count) and turns them into a Tag through
 * read_tag_row. create_tag is the single path for new tags: it validates the name, returns any tag
 * already holding that name in another letter case, chooses a colour, inserts the row and reads it
 * back through get_tag. resolve_tag_names feeds names through create_tag, and sync_status_tag
 * rebuilds an entry's tag list and hands it to set_vocabulary_tags, which replaces all of the
 * entry's links at once.
 */
#include "db/tags.hpp"

#include <algorithm>
#include <cctype>

#include "text.hpp"
#include "uuid.hpp"

namespace tessavol::db {
namespace {

// Measured with char_count on the name after its white space is collapsed, so a 41-character name
// is rejected.
constexpr std::uint64_t kTagNameLimit = 40;

// These must be the same ids that status_tag_id returns. sync_status_tag strips all three before
// adding one back, so after a sync an entry carries at most one of them.
constexpr std::string_view kStatusTagIds[] = {"tag-sys-new", "tag-sys-difficult",
                                              "tag-sys-learned"};

// Learning has no tag, so syncing an entry to Learning leaves it with none of the three.
std::optional<std::string_view> status_tag_id(records::VocabularyStatus status) {
  switch (status) {
    case records::VocabularyStatus::New:
      return "tag-sys-new";
    case records::VocabularyStatus::Learning:
      return std::nullopt;
    case records::VocabularyStatus::Difficult:
      return "tag-sys-difficult";
    case records::VocabularyStatus::Learned:
      return "tag-sys-learned";
  }
  return std::nullopt;
}

// Lengths are compared first, so strings of different size are unequal without scanning. Otherwise
// bytes are compared after std::tolower, so "Verbs" equals "verbs".
bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// The query callbacks receive only a row, so this fixes the first column at 0.
Tag read_tag_row(const sqlite::Row& row) {
  return tag_from_row(row);
}

}  // namespace

// The usage column is read as a generic Value so that a NULL or non-integer there gives 0 instead
// of a failed read. With first = 2, columns 2 to 7 are read.
Tag tag_from_row(const sqlite::Row& row, int first) {
  const auto usage = row.get<sqlite::Value>(first + 5);
  const auto* count = std::get_if<std::int64_t>(&usage);
  return Tag{row.get<std::string>(first),      row.get<std::string>(first + 1),
             row.get<std::string>(first + 2),  row.get<bool>(first + 3),
             row.get<std::int64_t>(first + 4), count != nullptr ? *count : 0};
}

// Only the entry's membership matters here, so usage_count is the constant 0. Ordering puts system
// tags first (is_system DESC), then names without regard to case.
Result<std::vector<Tag>> load_vocabulary_tags(sqlite::Connection& conn,
                                              std::string_view vocabulary_id) {
  return conn.query(
      "SELECT t.id, t.name, t.color, t.is_system, t.created_at, 0 AS usage_count FROM "
      "vocabulary_tags vt "
      "JOIN tags t ON t.id = vt.tag_id WHERE vt.vocabulary_id = ?1 ORDER BY t.is_system DESC, "
      "t.name "
      "COLLATE NOCASE ASC",
      read_tag_row, vocabulary_id);
}

// The LEFT JOIN keeps tags that no entry uses. COUNT(vt.vocabulary_id) skips the NULLs that join
// produces, so such a tag counts 0, not 1.
Result<std::vector<Tag>> list_tags(sqlite::Connection& conn) {
  return conn.query(
      "SELECT t.id, t.name, t.color, t.is_system, t.created_at, COUNT(vt.vocabulary_id) AS "
      "usage_count "
      "FROM tags t LEFT JOIN vocabulary_tags vt ON vt.tag_id = t.id GROUP BY t.id "
      "ORDER BY t.is_system DESC, t.name COLLATE NOCASE ASC",
      read_tag_row);
}

Result<Tag> get_tag(sqlite::Connection& conn, std::string_view id) {
  auto tag = conn.query_optional(
      "SELECT id, name, color, is_system, created_at, 0 AS usage_count FROM tags WHERE id = ?1",
      read_tag_row, id);
  if (!tag) return std::unexpected(std::move(tag.error()));
  // A missing row becomes a NotFound error, while a failed read keeps its own error.
  // set_vocabulary_tags relies on telling these two apart.
  if (!*tag) return std::unexpected(not_found_error("That tag"));
  return std::move(**tag);
}

// COLLATE NOCASE makes the lookup ignore case for ASCII letters, so "VERBS" finds "verbs". This is
// what makes names unique regardless of case.
Result<std::optional<Tag>> find_tag_by_name(sqlite::Connection& conn, std::string_view name) {
  return conn.query_optional(
      "SELECT id, name, color, is_system, created_at, 0 AS usage_count FROM tags WHERE name = ?1 "
      "COLLATE NOCASE",
      read_tag_row, name);
}

Result<std::string> validate_tag_name(std::string_view name) {
  std::string collapsed = collapse_whitespace(name);
  if (collapsed.empty()) return std::unexpected(validation_error("A tag needs a name."));
  if (char_count(collapsed) > kTagNameLimit)
    return std::unexpected(validation_error("That tag name is too long."));
  return collapsed;
}

std::string normalize_tag_color(std::string_view color) {
  std::string trimmed = trim_white_space(color);
  std::string_view digits(trimmed);
  if (digits.starts_with('#')) digits.remove_prefix(1);
  const bool hex =
      std::ranges::all_of(digits, [](unsigned char c) { return std::isxdigit(c) != 0; });
  // An empty string passes all_of but has size 0, so it gets the fallback. "#a1b" becomes "#A1B",
  // "12345" (five digits) falls back, and "##abc" keeps a "#" after one is removed, fails the hex
  // test and falls back.
  if (!hex || (digits.size() != 3 && digits.size() != 6)) return std::string(kFallbackTagColor);
  std::string out = "#";
  for (unsigned char c : digits) out.push_back(static_cast<char>(std::toupper(c)));
  return out;
}

Result<Tag> create_tag(sqlite::Connection& conn, std::string_view name,
                       const std::optional<std::string>& color) {
  auto valid = validate_tag_name(name);
  if (!valid) return std::unexpected(std::move(valid.error()));
  auto existing = find_tag_by_name(conn, *valid);
  if (!existing) return std::unexpected(std::move(existing.error()));
  // A matching tag is returned as it is stored; a colour given for it is ignored.
  if (*existing) return std::move(**existing);

  std::string chosen;
  if (color) {
    chosen = normalize_tag_color(*color);
  } else {
    auto count = conn.query_value<std::int64_t>("SELECT COUNT(*) FROM tags");
    if (!count) return std::unexpected(std::move(count.error()));
    // The count includes the system tags. With 10 tags, 10 % 8 = 2 picks "#F5A524".
    chosen = kTagPalette[static_cast<std::size_t>(*count % kTagPalette.size())];
  }
  auto id = random_uuid_v4();
  if (!id) return std::unexpected(std::move(id.error()));
  auto inserted = conn.execute(
      "INSERT INTO tags (id, name, color, is_system, created_at) VALUES (?1, ?2, ?3, 0, ?4)", *id,
      *valid, chosen, now_ms());
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  // The tag is read back so the caller gets the stored row, with usage_count 0.
  return get_tag(conn, *id);
}

Result<std::vector<std::string>> resolve_tag_names(sqlite::Connection& conn,
                                                   const std::vector<std::string>& names) {
  std::vector<std::string> ids;
  for (const auto& name : names) {
    // Blank names are skipped here because create_tag would reject them with a validation error.
    if (trim_white_space(name).empty()) continue;
    auto tag = create_tag(conn, name, std::nullopt);
    if (!tag) return std::unexpected(std::move(tag.error()));
    // Names that differ only in case resolve to the same tag, so ["Verbs", "verbs"] yields one id,
    // in the position where it was first seen.
    if (std::ranges::find(ids, tag->id) == ids.end()) ids.push_back(std::move(tag->id));
  }
  return ids;
}

Result<void> set_vocabulary_tags(sqlite::Connection& conn, std::string_view vocabulary_id,
                                 const std::vector<std::string>& tag_ids) {
  // All links are deleted before any are added, so an id list that is empty or fully skipped
  // leaves the entry with no tags.
  auto cleared =
      conn.execute("DELETE FROM vocabulary_tags WHERE vocabulary_id = ?1", vocabulary_id);
  if (!cleared) return std::unexpected(std::move(cleared.error()));
  for (const auto& tag_id : tag_ids) {
    // Only a tag that does not exist is skipped: a failed read must fail the save, or the
    // entry would silently lose the tags deleted above.
    auto tag = get_tag(conn, tag_id);
    if (!tag && tag.error().kind == ErrorKind::NotFound) continue;
    if (!tag) return std::unexpected(std::move(tag.error()));
    // ON CONFLICT DO NOTHING makes a repeated id in tag_ids harmless.
    auto inserted = conn.execute(
        "INSERT INTO vocabulary_tags (vocabulary_id, tag_id) VALUES (?1, ?2) ON CONFLICT DO "
        "NOTHING",
        vocabulary_id, tag_id);
    if (!inserted) return std::unexpected(std::move(inserted.error()));
  }
  return {};
}

Result<void> sync_status_tag(sqlite::Connection& conn, std::string_view vocabulary_id,
                             records::VocabularyStatus status) {
  auto current = load_vocabulary_tags(conn, vocabulary_id);
  if (!current) return std::unexpected(std::move(current.error()));
  std::vector<std::string> kept;
  for (auto& tag : *current)
    if (std::ranges::find(kStatusTagIds, tag.id) == std::end(kStatusTagIds))
      kept.push_back(std::move(tag.id));
  // An entry tagged [custom, tag-sys-new] that moves to Learned ends up with [custom,
  // tag-sys-learned].
  if (auto chosen = status_tag_id(status)) kept.emplace_back(*chosen);
  return set_vocabulary_tags(conn, vocabulary_id, kept);
}

Result<Tag> update_tag(sqlite::Connection& conn, std::string_view id,
                       const std::optional<std::string>& name,
                       const std::optional<std::string>& color) {
  auto tag = get_tag(conn, id);
  if (!tag) return std::unexpected(std::move(tag.error()));
  std::string new_name = tag->name;
  // For a system tag the given name is dropped without an error, and new_name stays the stored
  // name.
  if (name && !tag->is_system) {
    auto valid = validate_tag_name(*name);
    if (!valid) return std::unexpected(std::move(valid.error()));
    new_name = std::move(*valid);
  }
  // A rename that changes only letter case, or no rename at all, skips the lookup. Any other new
  // name is refused if another tag already holds it in any case.
  if (!same_ignoring_ascii_case(new_name, tag->name)) {
    auto holder = find_tag_by_name(conn, new_name);
    if (!holder) return std::unexpected(std::move(holder.error()));
    if (*holder && (*holder)->id != tag->id)
      return std::unexpected(validation_error("A tag with that name already exists."));
  }
  // An unusable colour becomes the fallback colour instead of an error.
  const std::string new_color = color ? normalize_tag_color(*color) : tag->color;
  auto updated =
      conn.execute("UPDATE tags SET name = ?2, color = ?3 WHERE id = ?1", id, new_name, new_color);
  if (!updated) return std::unexpected(std::move(updated.error()));
  return get_tag(conn, id);
}

Result<void> delete_tag(sqlite::Connection& conn, std::string_view id) {
  auto tag = get_tag(conn, id);
  if (!tag) return std::unexpected(std::move(tag.error()));
  // A missing id has already failed with NotFound at this point, so only an existing built-in tag
  // reaches this check.
  if (tag->is_system) return std::unexpected(validation_error("Built-in tags cannot be deleted."));
  auto deleted = conn.execute("DELETE FROM tags WHERE id = ?1", id);
  if (!deleted) return std::unexpected(std::move(deleted.error()));
  return {};
}

}  // namespace tessavol::db
