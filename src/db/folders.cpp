/*
 * Stores vocabulary folders and files groups into them. Every read goes through kFolderQuery,
 * whose subqueries derive each folder's group count and distinct word count at read time. Create
 * and rename check the name with normalize_collection_name and ensure_folder_name_free before
 * writing, then read the folder back through get_folder. set_group_folder validates the group and
 * the target folder, then changes the group's folder and stamps updated_at on the folders
 * involved, all inside one transaction.
 */
#include "db/folders.hpp"

#include <fmt/format.h>

#include "text.hpp"
#include "uuid.hpp"

namespace tessavol::db {
namespace {

// Left open at the end so callers can append a WHERE or ORDER BY. A word in two groups of one
// folder is counted once: groups A {w1, w2} and B {w2, w3} give group_count 2 and word_count 3.
constexpr std::string_view kFolderQuery =
    "SELECT f.id, f.name, f.created_at, f.updated_at, "
    "(SELECT COUNT(*) FROM vocabulary_groups g WHERE g.folder_id = f.id) AS group_count, "
    "(SELECT COUNT(DISTINCT m.vocabulary_id) FROM vocabulary_groups g "
    "JOIN vocabulary_group_memberships m ON m.group_id = g.id WHERE g.folder_id = f.id) AS "
    "word_count "
    "FROM vocabulary_folders f";

// Positions follow kFolderQuery's column list; reordering one requires reordering the other.
VocabularyFolder folder_from_row(const sqlite::Row& row) {
  return VocabularyFolder{row.get<std::string>(0),  row.get<std::string>(1),
                          row.get<std::int64_t>(2), row.get<std::int64_t>(3),
                          row.get<std::int64_t>(4), row.get<std::int64_t>(5)};
}

AppError folder_not_found() {
  return not_found_error("That vocabulary folder");
}

}  // namespace

json::Json to_json(const VocabularyFolder& folder) {
  json::Json out = json::Json::object();
  out["id"] = folder.id;
  out["name"] = folder.name;
  out["createdAt"] = folder.created_at;
  out["updatedAt"] = folder.updated_at;
  out["groupCount"] = folder.group_count;
  out["wordCount"] = folder.word_count;
  return out;
}

Result<VocabularyFolder> get_folder(sqlite::Connection& conn, std::string_view id) {
  // Only the fixed clause is formatted in; the id stays a bound parameter.
  auto folder =
      conn.query_optional(fmt::format("{} WHERE f.id = ?1", kFolderQuery), folder_from_row, id);
  if (!folder) return std::unexpected(std::move(folder.error()));
  if (!*folder) return std::unexpected(folder_not_found());
  return std::move(**folder);
}

Result<std::vector<VocabularyFolder>> list_folders(sqlite::Connection& conn) {
  return conn.query(
      fmt::format("{} ORDER BY f.updated_at DESC, f.name COLLATE NOCASE ASC", kFolderQuery),
      folder_from_row);
}

Result<bool> folder_exists(sqlite::Connection& conn, std::string_view id) {
  auto found = conn.query_optional(
      "SELECT 1 FROM vocabulary_folders WHERE id = ?1", [](const sqlite::Row&) { return true; },
      id);
  if (!found) return std::unexpected(std::move(found.error()));
  return found->has_value();
}

Result<void> ensure_folder_name_free(sqlite::Connection& conn, std::string_view name,
                                     const std::optional<std::string>& except) {
  // The ?2 IS NULL branch serves create_folder, which passes no except. rename_folder passes the
  // folder's own id, so a change of case alone, such as "Verbs" to "verbs", is allowed.
  auto taken = conn.query_optional(
      "SELECT id FROM vocabulary_folders WHERE name = ?1 COLLATE NOCASE AND (?2 IS NULL OR id <> "
      "?2)",
      [](const sqlite::Row&) { return true; }, name, except);
  if (!taken) return std::unexpected(std::move(taken.error()));
  if (*taken) return std::unexpected(duplicate_error(fmt::format("The folder name \"{}\"", name)));
  return {};
}

Result<void> touch_folder(sqlite::Connection& conn, const std::vector<std::string>& ids) {
  // No transaction is opened here; set_group_folder calls this inside its own. All ids get the
  // same timestamp, and an unknown id changes nothing.
  if (ids.empty()) return {};
  const std::int64_t now = now_ms();
  for (const auto& id : ids) {
    auto touched =
        conn.execute("UPDATE vocabulary_folders SET updated_at = ?2 WHERE id = ?1", id, now);
    if (!touched) return std::unexpected(std::move(touched.error()));
  }
  return {};
}

Result<VocabularyFolder> create_folder(sqlite::Connection& conn, std::string_view name) {
  auto valid = normalize_collection_name(name, "folder");
  if (!valid) return std::unexpected(std::move(valid.error()));
  if (auto free = ensure_folder_name_free(conn, *valid, std::nullopt); !free)
    return std::unexpected(std::move(free.error()));
  auto id = random_uuid_v4();
  if (!id) return std::unexpected(std::move(id.error()));
  auto inserted = conn.execute(
      "INSERT INTO vocabulary_folders (id, name, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)",
      *id, *valid, now_ms());
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  return get_folder(conn, *id);
}

Result<VocabularyFolder> rename_folder(sqlite::Connection& conn, std::string_view id,
                                       std::string_view name) {
  // The folder is read first, so an unknown id fails as not found before the name is judged. Its
  // stored id then excludes it from the duplicate check.
  auto folder = get_folder(conn, id);
  if (!folder) return folder;
  auto valid = normalize_collection_name(name, "folder");
  if (!valid) return std::unexpected(std::move(valid.error()));
  if (auto free = ensure_folder_name_free(conn, *valid, folder->id); !free)
    return std::unexpected(std::move(free.error()));
  auto updated =
      conn.execute("UPDATE vocabulary_folders SET name = ?2, updated_at = ?3 WHERE id = ?1", id,
                   *valid, now_ms());
  if (!updated) return std::unexpected(std::move(updated.error()));
  return get_folder(conn, id);
}

Result<void> delete_folder(sqlite::Connection& conn, std::string_view id) {
  auto deleted = conn.execute("DELETE FROM vocabulary_folders WHERE id = ?1", id);
  if (!deleted) return std::unexpected(std::move(deleted.error()));
  // Zero deleted rows is the only sign that no folder had this id.
  if (*deleted == 0) return std::unexpected(folder_not_found());
  return {};
}

Result<VocabularyGroup> set_group_folder(sqlite::Connection& conn, std::string_view group_id,
                                         const std::optional<std::string>& folder_id,
                                         CountedEvidence counted) {
  // A blank or white-space id means no folder, so "  " unfiles the group.
  std::optional<std::string> target;
  if (folder_id) {
    std::string trimmed = trim_white_space(*folder_id);
    if (!trimmed.empty()) target = std::move(trimmed);
  }
  auto group = group_exists(conn, group_id);
  if (!group) return std::unexpected(std::move(group.error()));
  if (!*group) return std::unexpected(not_found_error("That vocabulary group"));
  if (target) {
    auto folder = folder_exists(conn, *target);
    if (!folder) return std::unexpected(std::move(folder.error()));
    if (!*folder) return std::unexpected(folder_not_found());
  }
  // The old folder is read before the change so both ends of the move can be touched.
  auto previous = conn.query_value<std::optional<std::string>>(
      "SELECT folder_id FROM vocabulary_groups WHERE id = ?1", group_id);
  if (!previous) return std::unexpected(std::move(previous.error()));

  auto tx = conn.transaction();
  if (!tx) return std::unexpected(std::move(tx.error()));
  auto updated =
      conn.execute("UPDATE vocabulary_groups SET folder_id = ?2, updated_at = ?3 WHERE id = ?1",
                   group_id, target, now_ms());
  if (!updated) return std::unexpected(std::move(updated.error()));
  std::vector<std::string> touched;
  // The old folder is touched even when it is also the target, and the target is added only when
  // it differs. Moving F1 to F2 touches both, F1 to F1 touches F1 once, and F1 to none touches F1.
  if (*previous) touched.push_back(**previous);
  if (target && target != *previous) touched.push_back(*target);
  if (auto done = touch_folder(conn, touched); !done)
    return std::unexpected(std::move(done.error()));
  if (auto committed = tx->commit(); !committed)
    return std::unexpected(std::move(committed.error()));
  // The group is read back after the commit, with its statistics computed over the given
  // evidences.
  return get_group(conn, group_id, counted);
}

}  // namespace tessavol::db
