#pragma once
// Vocabulary folders: one level of order over groups. A folder holds groups only; its word
// count is derived from them. The calling command holds the database lock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/groups.hpp"
#include "error.hpp"
#include "json_read.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

struct VocabularyFolder {
  std::string id;
  std::string name;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::int64_t group_count = 0;
  std::int64_t word_count = 0;  // distinct entries in at least one group of the folder
};

// {"id", "name", "createdAt", "updatedAt", "groupCount", "wordCount"}.
json::Json to_json(const VocabularyFolder& folder);

Result<VocabularyFolder> get_folder(sqlite::Connection& conn, std::string_view id);
// Most recently changed first.
Result<std::vector<VocabularyFolder>> list_folders(sqlite::Connection& conn);
Result<bool> folder_exists(sqlite::Connection& conn, std::string_view id);
// Duplicate "The folder name "x"" when another folder (not `except`) has the name, any case.
Result<void> ensure_folder_name_free(sqlite::Connection& conn, std::string_view name,
                                     const std::optional<std::string>& except);
Result<void> touch_folder(sqlite::Connection& conn, const std::vector<std::string>& ids);

Result<VocabularyFolder> create_folder(sqlite::Connection& conn, std::string_view name);
Result<VocabularyFolder> rename_folder(sqlite::Connection& conn, std::string_view id,
                                       std::string_view name);
// Its groups stay, in no folder.
Result<void> delete_folder(sqlite::Connection& conn, std::string_view id);
// Files the group into folder_id (trimmed; absent or blank: no folder); its statistics count
// the given evidences.
Result<VocabularyGroup> set_group_folder(sqlite::Connection& conn, std::string_view group_id,
                                         const std::optional<std::string>& folder_id,
                                         CountedEvidence counted);

}  // namespace tessavol::db
