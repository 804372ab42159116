/*
 * Manages vocabulary groups, their per-group statistics and their word memberships. group_query
 * builds one aggregate SELECT over left joins of memberships and words, so a group without words
 * still yields a row of zero counts. Which evidences count is chosen through
 * needs_review_predicate and weakest_evidence_sql. Every membership change first passes its group
 * and word ids through require_groups and require_vocabulary_ids, which trim, deduplicate and
 * check existence; only then does it write, inside one transaction. A group's updated_at moves
 * only when a membership row actually changed. Group names, and folder names in folders.cpp, pass
 * through normalize_collection_name.
 */
#include "db/groups.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

#include "db/vocabulary.hpp"
#include "text.hpp"
#include "uuid.hpp"

namespace tessavol::db {
namespace {

// Counted in characters through char_count, not bytes: 60 accented letters pass, 61 do not.
constexpr std::uint64_t kCollectionNameLimit = 60;
// Ids are checked in IN lists of at most this many parameters, so 1,000 ids take three statements
// of 400, 400 and 200.
constexpr std::size_t kExistenceChunk = 400;

// One row per group with its counts, over the evidences that count. The due test is
// needs_review_predicate, whose two anonymous parameters (now, then the start of the 30-day
// review window) are ?1 and ?2 of the statement.
std::string group_query(CountedEvidence counted) {
  // Placeholders {0} to {4} take the fragments passed below. COUNT(m.vocabulary_id) skips the
  // NULLs of an empty group's single joined row, and each CASE gives 0 there, so the sums are 0
  // rather than NULL. The v.id IS NOT NULL test keeps a membership with no matching word out of
  // the due and weak counts. The statement stops before WHERE and GROUP BY so callers can add them
  // and bind their own ?3.
  return fmt::format(
      "SELECT g.id, g.name, g.folder_id, g.created_at, g.updated_at, "
      "COUNT(m.vocabulary_id) AS word_count, "
      "SUM(CASE WHEN v.id IS NOT NULL AND {0} THEN 1 ELSE 0 END) AS due_count, "
      "SUM(CASE WHEN v.id IS NOT NULL AND {1} < {2} THEN 1 ELSE 0 END) AS weak_count, "
      "SUM(CASE WHEN v.status = 'learned' AND {1} >= {3} AND v.review_interval_days >= {4} "
      "THEN 1 ELSE 0 END) AS strong_count "
      "FROM vocabulary_groups g "
      "LEFT JOIN vocabulary_group_memberships m ON m.group_id = g.id "
      "LEFT JOIN vocabulary v ON v.id = m.vocabulary_id",
      needs_review_predicate(counted), weakest_evidence_sql(counted), kWeakEvidence,
      kLearnedEvidence, kLearnedIntervalDays);
}

// A conflicting row is skipped and reports 0 changed rows, so re-adding a member does not count as
// affected.
constexpr std::string_view kMembershipInsert =
    "INSERT INTO vocabulary_group_memberships (group_id, vocabulary_id, created_at) VALUES (?1, "
    "?2, ?3) "
    "ON CONFLICT DO NOTHING";
constexpr std::string_view kMembershipDelete =
    "DELETE FROM vocabulary_group_memberships WHERE group_id = ?1 AND vocabulary_id = ?2";

// Columns 5 to 8 are the word, due, weak and strong counts, in group_query's order.
VocabularyGroup group_from_row(const sqlite::Row& row) {
  return VocabularyGroup{row.get<std::string>(0),
                         row.get<std::string>(1),
                         row.get<std::optional<std::string>>(2),
                         row.get<std::int64_t>(3),
                         row.get<std::int64_t>(4),
                         GroupStats{row.get<std::int64_t>(5), row.get<std::int64_t>(6),
                                    row.get<std::int64_t>(7), row.get<std::int64_t>(8)}};
}

AppError group_not_found() {
  return not_found_error("That vocabulary group");
}

AppError group_name_taken(std::string_view name) {
  return duplicate_error(fmt::format("The group name \"{}\"", name));
}

struct Membership {
  std::string group_id;
  std::vector<std::string> word_ids;
};

// The checks shared by adding and removing words, all before anything is written.
Result<Membership> require_membership(sqlite::Connection& conn, std::string_view group_id,
                                      const std::vector<std::string>& word_ids) {
  // require_groups on a one-element list trims the id and fails on a blank or unknown one. On
  // success, front() therefore always exists and holds the trimmed id.
  auto groups = require_groups(conn, {std::string(group_id)});
  if (!groups) return std::unexpected(std::move(groups.error()));
  // An unknown word id fails the whole request before any write.
  auto words = require_vocabulary_ids(conn, word_ids);
  if (!words) return std::unexpected(std::move(words.error()));
  return Membership{std::move(groups->front()), std::move(*words)};
}

// Runs change (group id, word id, now) -> rows changed for each word in one transaction and
// touches the group when any row changed.
template <class Change>
Result<BulkMembershipResult> change_each_membership(sqlite::Connection& conn,
                                                    const Membership& membership, Change&& change) {
  // requested is the count after trimming and deduplication, so ["a", " a ", "b"] gives 2.
  BulkMembershipResult result{static_cast<std::int64_t>(membership.word_ids.size()), 0};
  auto tx = conn.transaction();
  if (!tx) return std::unexpected(std::move(tx.error()));
  // One timestamp serves every row of the batch.
  const std::int64_t now = now_ms();
  for (const auto& word_id : membership.word_ids) {
    Result<std::int64_t> changed = change(membership.group_id, word_id, now);
    if (!changed) return std::unexpected(std::move(changed.error()));
    result.affected += *changed;
  }
  // A batch that changed nothing, such as re-adding existing members, leaves updated_at as it was.
  if (result.affected > 0) {
    if (auto touched = touch_groups(conn, {membership.group_id}); !touched)
      return std::unexpected(std::move(touched.error()));
  }
  if (auto committed = tx->commit(); !committed)
    return std::unexpected(std::move(committed.error()));
  return result;
}

}  // namespace

json::Json to_json(const VocabularyGroup& group) {
  json::Json stats = json::Json::object();
  stats["wordCount"] = group.stats.word_count;
  stats["dueCount"] = group.stats.due_count;
  stats["weakCount"] = group.stats.weak_count;
  stats["strongCount"] = group.stats.strong_count;
  json::Json out = json::Json::object();
  out["id"] = group.id;
  out["name"] = group.name;
  // A group in no folder gives folderId null.
  out["folderId"] = json::or_null(group.folder_id);
  out["createdAt"] = group.created_at;
  out["updatedAt"] = group.updated_at;
  out["stats"] = std::move(stats);
  return out;
}

json::Json to_json(const BulkMembershipResult& result) {
  json::Json out = json::Json::object();
  out["requested"] = result.requested;
  out["affected"] = result.affected;
  return out;
}

Result<std::string> normalize_collection_name(std::string_view name, std::string_view subject) {
  // White space is collapsed before the checks, so "  My   words " is stored as "My words".
  // subject only shapes the error messages.
  std::string collapsed = collapse_whitespace(name);
  if (collapsed.empty())
    return std::unexpected(validation_error(fmt::format("A {} needs a name.", subject)));
  if (char_count(collapsed) > kCollectionNameLimit)
    return std::unexpected(validation_error(fmt::format("That {} name is too long.", subject)));
  return collapsed;
}

// Ids are trimmed and duplicates are dropped, keeping each first appearance. A blank id fails at
// once. kMaxIdList applies to the distinct count, so repeats of one id never push a list over it.
Result<std::vector<std::string>> normalize_id_list(const std::vector<std::string>& ids,
                                                   std::string_view subject) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  for (const auto& id : ids) {
    std::string trimmed = trim_white_space(id);
    if (trimmed.empty())
      return std::unexpected(validation_error(fmt::format("A {} id is missing.", subject)));
    if (!seen.insert(trimmed).second) continue;
    out.push_back(std::move(trimmed));
  }
  if (out.size() > kMaxIdList)
    return std::unexpected(validation_error("Too many words were selected at once."));
  return out;
}

Result<VocabularyGroup> get_group(sqlite::Connection& conn, std::string_view id,
                                  CountedEvidence counted) {
  // One now feeds ?1, and the window start ?2 is now minus kReviewWindowMs; the id follows as ?3.
  // GROUP BY is needed because the counts are aggregates.
  const std::int64_t now = now_ms();
  auto group =
      conn.query_optional(fmt::format("{} WHERE g.id = ?3 GROUP BY g.id", group_query(counted)),
                          group_from_row, now, now - kReviewWindowMs, id);
  if (!group) return std::unexpected(std::move(group.error()));
  if (!*group) return std::unexpected(group_not_found());
  return std::move(**group);
}

Result<std::vector<VocabularyGroup>> list_groups(sqlite::Connection& conn,
                                                 CountedEvidence counted) {
  const std::int64_t now = now_ms();
  // Recently changed groups come first, with ties ordered by name ignoring ASCII case.
  return conn.query(
      fmt::format("{} GROUP BY g.id ORDER BY g.updated_at DESC, g.name COLLATE NOCASE ASC",
                  group_query(counted)),
      group_from_row, now, now - kReviewWindowMs);
}

Result<bool> group_exists(sqlite::Connection& conn, std::string_view id) {
  auto found = conn.query_optional(
      "SELECT 1 FROM vocabulary_groups WHERE id = ?1", [](const sqlite::Row&) { return true; }, id);
  if (!found) return std::unexpected(std::move(found.error()));
  return found->has_value();
}

Result<std::string> group_name(sqlite::Connection& conn, std::string_view id) {
  auto name = conn.query_optional(
      "SELECT name FROM vocabulary_groups WHERE id = ?1",
      [](const sqlite::Row& row) { return row.get<std::string>(0); }, id);
  if (!name) return std::unexpected(std::move(name.error()));
  if (!*name) return std::unexpected(group_not_found());
  return std::move(**name);
}

// Groups are checked with one query each. The first unknown one fails with the general not-found
// message, which does not include its id.
Result<std::vector<std::string>> require_groups(sqlite::Connection& conn,
                                                const std::vector<std::string>& ids) {
  auto groups = normalize_id_list(ids, "vocabulary group");
  if (!groups) return groups;
  for (const auto& id : *groups) {
    auto exists = group_exists(conn, id);
    if (!exists) return std::unexpected(std::move(exists.error()));
    if (!*exists) return std::unexpected(group_not_found());
  }
  return groups;
}

Result<std::vector<std::string>> require_vocabulary_ids(sqlite::Connection& conn,
                                                        const std::vector<std::string>& ids) {
  // An empty list skips every query and succeeds with no ids.
  auto words = normalize_id_list(ids, "vocabulary");
  if (!words) return words;
  std::unordered_set<std::string> found;
  for (std::size_t start = 0; start < words->size(); start += kExistenceChunk) {
    const std::size_t count = std::min(kExistenceChunk, words->size() - start);
    sqlite::Params chunk(words->begin() + static_cast<std::ptrdiff_t>(start),
                         words->begin() + static_cast<std::ptrdiff_t>(start + count));
    auto walked = conn.for_each(
        fmt::format("SELECT id FROM vocabulary WHERE id IN ({})", sql_placeholders(count)),
        [&found](const sqlite::Row& row) { found.insert(row.get<std::string>(0)); }, chunk);
    if (!walked) return std::unexpected(std::move(walked.error()));
  }
  // After all chunks are read, the error names the first missing id in input order.
  for (const auto& id : *words)
    if (!found.contains(id))
      return std::unexpected(not_found_error(fmt::format("Vocabulary word {}", id)));
  return words;
}

// Returns 1 for a new membership and 0 for one already present.
Result<std::int64_t> add_membership(sqlite::Connection& conn, std::string_view group_id,
                                    std::string_view vocabulary_id, std::int64_t created_at) {
  return conn.execute(kMembershipInsert, group_id, vocabulary_id, created_at);
}

Result<void> touch_groups(sqlite::Connection& conn, const std::vector<std::string>& ids) {
  // Works like touch_folder: one shared timestamp, no transaction of its own, and unknown ids
  // ignored.
  if (ids.empty()) return {};
  const std::int64_t now = now_ms();
  for (const auto& id : ids) {
    auto touched =
        conn.execute("UPDATE vocabulary_groups SET updated_at = ?2 WHERE id = ?1", id, now);
    if (!touched) return std::unexpected(std::move(touched.error()));
  }
  return {};
}

Result<VocabularyGroup> create_group(sqlite::Connection& conn, std::string_view name) {
  auto valid = normalize_collection_name(name, "vocabulary group");
  if (!valid) return std::unexpected(std::move(valid.error()));
  // No id is excluded here, so any group with this name in any ASCII case blocks the new one.
  auto taken = conn.query_optional(
      "SELECT 1 FROM vocabulary_groups WHERE name = ?1 COLLATE NOCASE",
      [](const sqlite::Row&) { return true; }, *valid);
  if (!taken) return std::unexpected(std::move(taken.error()));
  if (*taken) return std::unexpected(group_name_taken(*valid));
  auto id = random_uuid_v4();
  if (!id) return std::unexpected(std::move(id.error()));
  auto inserted = conn.execute(
      "INSERT INTO vocabulary_groups (id, name, created_at, updated_at) VALUES (?1, ?2, ?3, ?3)",
      *id, *valid, now_ms());
  if (!inserted) return std::unexpected(std::move(inserted.error()));
  // A new group has no members: every count is 0, whichever evidences count.
  return get_group(conn, *id, CountedEvidence::All);
}

Result<VocabularyGroup> rename_group(sqlite::Connection& conn, std::string_view id,
                                     std::string_view name, CountedEvidence counted) {
  // Read first so an unknown id fails as not found before the name is judged. The duplicate check
  // excludes the group itself, which allows a rename from "verbs" to "Verbs".
  auto group = get_group(conn, id, counted);
  if (!group) return group;
  auto valid = normalize_collection_name(name, "vocabulary group");
  if (!valid) return std::unexpected(std::move(valid.error()));
  auto taken = conn.query_optional(
      "SELECT id FROM vocabulary_groups WHERE name = ?1 COLLATE NOCASE AND id <> ?2",
      [](const sqlite::Row&) { return true; }, *valid, id);
  if (!taken) return std::unexpected(std::move(taken.error()));
  if (*taken) return std::unexpected(group_name_taken(*valid));
  auto updated =
      conn.execute("UPDATE vocabulary_groups SET name = ?2, updated_at = ?3 WHERE id = ?1", id,
                   *valid, now_ms());
  if (!updated) return std::unexpected(std::move(updated.error()));
  return get_group(conn, id, counted);
}

Result<void> delete_group(sqlite::Connection& conn, std::string_view id) {
  auto tx = conn.transaction();
  if (!tx) return std::unexpected(std::move(tx.error()));
  auto deleted = conn.execute("DELETE FROM vocabulary_groups WHERE id = ?1", id);
  if (!deleted) return std::unexpected(std::move(deleted.error()));
  // Zero deleted rows means no such group, and the setting is then left untouched.
  if (*deleted == 0) return std::unexpected(group_not_found());
  // Within the same transaction, the active-group setting is removed when it names this group, so
  // it does not point at the deleted row.
  auto forgotten = conn.execute(
      "DELETE FROM settings WHERE key = 'active_vocabulary_group_id' AND value = ?1", id);
  if (!forgotten) return std::unexpected(std::move(forgotten.error()));
  return tx->commit();
}

Result<BulkMembershipResult> add_words_to_group(sqlite::Connection& conn, std::string_view group_id,
                                                const std::vector<std::string>& word_ids) {
  auto membership = require_membership(conn, group_id, word_ids);
  if (!membership) return std::unexpected(std::move(membership.error()));
  return change_each_membership(
      conn, *membership,
      [&conn](const std::string& group, const std::string& word, std::int64_t now) {
        return add_membership(conn, group, word, now);
      });
}

Result<BulkMembershipResult> remove_words_from_group(sqlite::Connection& conn,
                                                     std::string_view group_id,
                                                     const std::vector<std::string>& word_ids) {
  auto membership = require_membership(conn, group_id, word_ids);
  if (!membership) return std::unexpected(std::move(membership.error()));
  return change_each_membership(
      conn, *membership, [&conn](const std::string& group, const std::string& word, std::int64_t) {
        return conn.execute(kMembershipDelete, group, word);
      });
}

Result<BulkMembershipResult> move_words_between_groups(sqlite::Connection& conn,
                                                       std::string_view from_group_id,
                                                       std::string_view to_group_id,
                                                       const std::vector<std::string>& word_ids) {
  const std::string from = trim_white_space(from_group_id);
  const std::string to = trim_white_space(to_group_id);
  // Both ids are trimmed here and again in require_groups. When they are equal, the list dedupes
  // to a single check.
  if (auto groups = require_groups(conn, {from, to}); !groups)
    return std::unexpected(std::move(groups.error()));
  auto words = require_vocabulary_ids(conn, word_ids);
  if (!words) return std::unexpected(std::move(words.error()));
  BulkMembershipResult result{static_cast<std::int64_t>(words->size()), 0};
  // Nothing is written for a move onto the same group or for an empty list, but only after
  // validation, so an unknown id still fails. requested keeps the distinct word count, and
  // affected stays 0.
  if (from == to || words->empty()) return result;

  auto tx = conn.transaction();
  if (!tx) return std::unexpected(std::move(tx.error()));
  for (const auto& word_id : *words) {
    auto removed = conn.execute(kMembershipDelete, from, word_id);
    if (!removed) return std::unexpected(std::move(removed.error()));
    if (*removed == 0) continue;  // not in the source group: not added to the target either
    // Each word takes its own timestamp. A word already in the target adds 0 rows yet still counts
    // as affected, because it left the source.
    auto added = add_membership(conn, to, word_id, now_ms());
    if (!added) return std::unexpected(std::move(added.error()));
    ++result.affected;
  }
  if (result.affected > 0) {
    // Both groups are stamped once any word has left the source.
    if (auto touched = touch_groups(conn, {from, to}); !touched)
      return std::unexpected(std::move(touched.error()));
  }
  if (auto committed = tx->commit(); !committed)
    return std::unexpected(std::move(committed.error()));
  return result;
}

}  // namespace tessavol::db
