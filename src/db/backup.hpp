#pragma once
// A notebook to and from a backup document: reading everything that goes into one, restoring
// one by replace or merge in a single transaction, and the raw page copy of the database.
// The caller holds the database lock around each of these.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "json_read.hpp"
#include "records/backup.hpp"
#include "sqlite.hpp"

namespace tessavol::db {

// Everything a backup holds, read in one go. Validation "That notebook is too large to back up
// in one file." when a table holds more rows than a backup array may.
Result<records::BackupFile> collect_backup(sqlite::Connection& conn, std::int64_t exported_at,
                                           std::string_view app_version);

enum class BackupImportMode { Merge, Replace };

struct BackupImportSummary {
  BackupImportMode mode = BackupImportMode::Merge;
  std::uint64_t notes_imported = 0;
  std::uint64_t notes_skipped = 0;
  std::uint64_t vocabulary_imported = 0;
  std::uint64_t vocabulary_skipped = 0;
  std::uint64_t tags_imported = 0;
  std::uint64_t folders_imported = 0;
  std::uint64_t groups_imported = 0;
  std::uint64_t group_memberships_imported = 0;
  std::uint64_t review_entries_imported = 0;
  bool settings_restored = false;
  std::vector<std::string> warnings;  // the problem list, at most 51 texts
};

json::Json to_json(const BackupImportSummary& summary);

// Validates the document, then restores it in one transaction: all of it, or nothing when a
// statement fails for any reason other than a constraint of a single note or entry.
Result<BackupImportSummary> import_backup(sqlite::Connection& conn, const records::BackupFile& file,
                                          BackupImportMode mode);

// Appends text while the list holds fewer than 50; the 51st is a closing sentence.
void record_import_problem(std::vector<std::string>& problems, std::string text);
// Trimmed, "Untitled" when blank, else its first 60 characters.
std::string backup_note_title(std::string_view title);
// Trimmed, absent when blank, else its first 4000 characters.
std::optional<std::string> clamp_backup_text(const std::optional<std::string>& text);
// Absent when longer than 128 characters.
std::optional<std::string> clamp_backup_attempt_id(const std::optional<std::string>& text);

// Copies every page of source into the database file at target (a file that holds nothing yet),
// 100 pages a step, then deletes the AI key there and compacts it.
Result<void> copy_database(sqlite::Connection& source, const std::filesystem::path& target);

}  // namespace tessavol::db
