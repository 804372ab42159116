#pragma once
// Vocabulary groups: hand-built sets of entries with their statistics, the shared rules for
// collection names and id lists, and bulk membership changes. The calling command holds the
// database lock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "json_read.hpp"
#include "records/vocabulary.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

using records::CountedEvidence;

struct GroupStats {
  std::int64_t word_count = 0;
  std::int64_t due_count = 0;
  std::int64_t weak_count = 0;
  std::int64_t strong_count = 0;
};

struct VocabularyGroup {
  std::string id;
  std::string name;
  std::optional<std::string> folder_id;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  GroupStats stats;
};

struct BulkMembershipResult {
  std::int64_t requested = 0;  // distinct word ids after normalisation
  std::int64_t affected = 0;
};

// {"id", "name", "folderId", "createdAt", "updatedAt", "stats": {"wordCount", "dueCount",
// "weakCount", "strongCount"}}.
json::Json to_json(const VocabularyGroup& group);
json::Json to_json(const BulkMembershipResult& result);

inline constexpr std::size_t kMaxIdList = 2000;

// Collapsed white space, 1 to 60 characters; subject "vocabulary group" or "folder".
Result<std::string> normalize_collection_name(std::string_view name, std::string_view subject);
// Trimmed, repeats dropped (first kept), no blanks, at most 2000 ids.
Result<std::vector<std::string>> normalize_id_list(const std::vector<std::string>& ids,
                                                   std::string_view subject);

// The statistics count the given evidences (due, weak and strong words).
Result<VocabularyGroup> get_group(sqlite::Connection& conn, std::string_view id,
                                  CountedEvidence counted);
// Most recently changed first.
Result<std::vector<VocabularyGroup>> list_groups(sqlite::Connection& conn, CountedEvidence counted);
Result<bool> group_exists(sqlite::Connection& conn, std::string_view id);
Result<std::string> group_name(sqlite::Connection& conn, std::string_view id);
// The normalised list, every group existing (NotFound "That vocabulary group").
Result<std::vector<std::string>> require_groups(sqlite::Connection& conn,
                                                const std::vector<std::string>& ids);
// The normalised list, every entry existing (NotFound "Vocabulary word <id>").
Result<std::vector<std::string>> require_vocabulary_ids(sqlite::Connection& conn,
                                                        const std::vector<std::string>& ids);
// Answers 1 when the entry joined the group, 0 when it was in it already (the old time stays).
Result<std::int64_t> add_membership(sqlite::Connection& conn, std::string_view group_id,
                                    std::string_view vocabulary_id, std::int64_t created_at);
Result<void> touch_groups(sqlite::Connection& conn, const std::vector<std::string>& ids);

Result<VocabularyGroup> create_group(sqlite::Connection& conn, std::string_view name);
Result<VocabularyGroup> rename_group(sqlite::Connection& conn, std::string_view id,
                                     std::string_view name, CountedEvidence counted);
// Also forgets the group as the remembered active group.
Result<void> delete_group(sqlite::Connection& conn, std::string_view id);

Result<BulkMembershipResult> add_words_to_group(sqlite::Connection& conn, std::string_view group_id,
                                                const std::vector<std::string>& word_ids);
Result<BulkMembershipResult> remove_words_from_group(sqlite::Connection& conn,
                                                     std::string_view group_id,
                                                     const std::vector<std::string>& word_ids);
Result<BulkMembershipResult> move_words_between_groups(sqlite::Connection& conn,
                                                       std::string_view from_group_id,
                                                       std::string_view to_group_id,
                                                       const std::vector<std::string>& word_ids);

}  // namespace tessavol::db
