#pragma once
// The backup file: one JSON document holding every note, vocabulary entry, tag, folder, group,
// membership, setting and review of a notebook. Writers emit each record's keys in their fixed
// order, pretty-printed with a two-space indent; the reader is strict (json_read.hpp) and every
// refusal carries the learner's text.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/notes.hpp"
#include "error.hpp"
#include "json_read.hpp"
#include "records/vocabulary.hpp"

namespace tessavol::records {

inline constexpr std::string_view kBackupFormat = "tessavol.backup";
inline constexpr std::uint32_t kBackupVersion = 4;
// A reader takes files up to this size and arrays up to this many elements; the export
// refuses to write anything a reader would not take back.
inline constexpr std::uint64_t kBackupMaxBytes = 67'108'864;
inline constexpr std::size_t kBackupMaxElements = 200'000;

struct BackupVocabularyFolder {
  std::string id{};
  std::string name{};
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  bool operator==(const BackupVocabularyFolder&) const = default;
};

struct BackupVocabularyGroup {
  std::string id{};
  std::string name{};
  std::optional<std::string> folder_id{};
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;

  bool operator==(const BackupVocabularyGroup&) const = default;
};

struct BackupGroupMembership {
  std::string group_id{};
  std::string vocabulary_id{};
  std::int64_t created_at = 0;

  bool operator==(const BackupGroupMembership&) const = default;
};

// One review_history row without its row id. The texts are kept as written; an importer
// decides which of them it understands.
struct ReviewHistoryEntry {
  std::string vocabulary_id{};
  std::int64_t reviewed_at = 0;
  std::string outcome{};
  std::int64_t interval_days = 0;
  std::optional<std::string> attempt_id{};
  std::optional<std::string> mode{};
  std::optional<std::string> exercise_type{};
  std::optional<std::string> evaluation{};
  std::int64_t evidence_weight = 0;
  bool hint_used = false;
  bool guided = false;
  std::optional<std::string> answer{};
  std::optional<std::string> feedback{};
  std::optional<std::string> prompt_version{};
  std::optional<std::string> model{};
  std::optional<std::string> result_json{};  // the stored result document as one string

  bool operator==(const ReviewHistoryEntry&) const = default;
};

using BackupSettings = std::map<std::string, std::string>;  // ascending byte order of the key

struct BackupFile {
  std::string format{kBackupFormat};
  std::uint32_t version = kBackupVersion;
  std::string app_version{};
  std::int64_t exported_at = 0;
  std::vector<db::Note> notes{};
  std::vector<VocabularyItem> vocabulary{};
  std::vector<Tag> tags{};
  std::vector<BackupVocabularyFolder> folders{};
  std::vector<BackupVocabularyGroup> groups{};
  std::vector<BackupGroupMembership> group_memberships{};
  BackupSettings settings{};
  std::vector<ReviewHistoryEntry> review_history{};
};

json::Read<BackupFile> read_backup(const Json& value);
// The document as the export writes it. Fails only when the text cannot be produced.
Result<std::string> write_backup(const BackupFile& file);

struct BackupOnDisk {
  BackupFile file;
  std::uint64_t bytes = 0;  // the file's size before it was read
};

// Reads and parses the backup at path (trimmed). Io for a file that cannot be used,
// InvalidBackup for one too large or not a readable backup; the parser's reason is only logged.
Result<BackupOnDisk> read_backup_file(std::string_view path);
// The header and size checks every reader makes before it uses a document.
Result<void> validate_backup(const BackupFile& file);

}  // namespace tessavol::records
