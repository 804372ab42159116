/*
 * Builds a notebook backup and restores one. Export checks that no backed-up table exceeds the
 * element limit, then reads seven tables and the settings into a BackupFile, leaving out the AI
 * key and the session token. Import validates the file, then an Importer runs fixed steps in one
 * transaction: optional clearing, tags, folders, groups, notes, vocabulary, memberships, reviews,
 * settings. The order matters because later steps translate the file's ids through maps that
 * earlier steps fill. Examples are groups needing folders, entries needing tags and notes, and
 * memberships and reviews needing groups and entries. copy_database makes a raw database copy,
 * strips the same secrets and compacts it.
 */
#include "db/backup.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "db/database.hpp"
#include "db/folders.hpp"
#include "db/groups.hpp"
#include "db/notes.hpp"
#include "db/settings.hpp"
#include "db/tags.hpp"
#include "db/vocabulary.hpp"
#include "log.hpp"
#include "records/review.hpp"
#include "text.hpp"

namespace tessavol::db {
namespace {

using records::BackupFile;
using records::BackupGroupMembership;
using records::BackupVocabularyFolder;
using records::BackupVocabularyGroup;
using records::ReviewHistoryEntry;

// Logger name for warnings about records the database refused during import.
constexpr std::string_view kLogTarget = "tessavol_lib::db::backup";

// ---- export ------------------------------------------------------------------------------

// The tables behind the seven arrays of a backup.
constexpr std::array<std::string_view, 7> kBackupTables = {"notes",
                                                           "vocabulary",
                                                           "tags",
                                                           "vocabulary_folders",
                                                           "vocabulary_groups",
                                                           "vocabulary_group_memberships",
                                                           "review_history"};

// Removed from the exported settings map by key before the file is built.
constexpr std::array<std::string_view, 2> kSettingsLeftOut = {"gemini_api_key", kAuthTokenKey};

// Counts each backed-up table and refuses the whole export as soon as one holds more than
// records::kBackupMaxElements rows, before any row is read.
Result<void> check_backup_fits(sqlite::Connection& conn) {
  for (const auto table : kBackupTables) {
    auto rows = conn.query_value<std::int64_t>(fmt::format("SELECT COUNT(*) FROM {}", table));
    if (!rows) return std::unexpected(std::move(rows.error()));
    if (*rows > static_cast<std::int64_t>(records::kBackupMaxElements))
      return std::unexpected(
          validation_error("That notebook is too large to back up in one file."));
  }
  return {};
}

// Reads columns by position, so the index order must match the column list of its SELECT in
// read_backup_content. The same holds for the group, membership and review mappers.
BackupVocabularyFolder folder_from_row(const sqlite::Row& row) {
  return {.id = row.get<std::string>(0),
          .name = row.get<std::string>(1),
          .created_at = row.get<std::int64_t>(2),
          .updated_at = row.get<std::int64_t>(3)};
}

BackupVocabularyGroup group_from_row(const sqlite::Row& row) {
  return {.id = row.get<std::string>(0),
          .name = row.get<std::string>(1),
          .folder_id = row.get<std::optional<std::string>>(2),
          .created_at = row.get<std::int64_t>(3),
          .updated_at = row.get<std::int64_t>(4)};
}

BackupGroupMembership membership_from_row(const sqlite::Row& row) {
  return {.group_id = row.get<std::string>(0),
          .vocabulary_id = row.get<std::string>(1),
          .created_at = row.get<std::int64_t>(2)};
}

// Sixteen positional columns. The review_history SELECT must list them in exactly this order.
ReviewHistoryEntry review_from_row(const sqlite::Row& row) {
  using Text = std::optional<std::string>;
  return {.vocabulary_id = row.get<std::string>(0),
          .reviewed_at = row.get<std::int64_t>(1),
          .outcome = row.get<std::string>(2),
          .interval_days = row.get<std::int64_t>(3),
          .attempt_id = row.get<Text>(4),
          .mode = row.get<Text>(5),
          .exercise_type = row.get<Text>(6),
          .evaluation = row.get<Text>(7),
          .evidence_weight = row.get<std::int64_t>(8),
          .hint_used = row.get<bool>(9),
          .guided = row.get<bool>(10),
          .answer = row.get<Text>(11),
          .feedback = row.get<Text>(12),
          .prompt_version = row.get<Text>(13),
          .model = row.get<Text>(14),
          .result_json = row.get<Text>(15)};
}

// Assigns the rows of a read to out, or answers its failure.
template <class T>
Result<void> take(std::vector<T>& out, Result<std::vector<T>> rows) {
  if (!rows) return std::unexpected(std::move(rows.error()));
  out = std::move(*rows);
  return {};
}

// Reads each table into its array of the file in a stable order (creation time, then id where
// given). It stops at the first failing read, leaving later arrays untouched.
Result<void> read_backup_content(sqlite::Connection& conn, BackupFile& file) {
  if (auto read =
          take(file.notes,
               conn.query(fmt::format("SELECT {} FROM notes ORDER BY created_at ASC", kNoteColumns),
                          note_from_row));
      !read)
    return read;
  // Vocabulary is read through query_vocabulary with kMaxVocabularyLimit as its limit, rather than
  // by a plain SELECT.
  if (auto read = take(file.vocabulary, query_vocabulary(conn, {.limit = kMaxVocabularyLimit}));
      !read)
    return read;
  if (auto read = take(file.tags, list_tags(conn)); !read) return read;
  if (auto read = take(file.folders,
                       conn.query("SELECT id, name, created_at, updated_at FROM vocabulary_folders "
                                  "ORDER BY created_at ASC, id ASC",
                                  folder_from_row));
      !read)
    return read;
  if (auto read =
          take(file.groups, conn.query("SELECT id, name, folder_id, created_at, updated_at FROM "
                                       "vocabulary_groups ORDER BY created_at ASC, id ASC",
                                       group_from_row));
      !read)
    return read;
  if (auto read = take(
          file.group_memberships,
          conn.query("SELECT group_id, vocabulary_id, created_at FROM vocabulary_group_memberships "
                     "ORDER BY created_at ASC, group_id ASC, vocabulary_id ASC",
                     membership_from_row));
      !read)
    return read;
  auto settings = load_settings_map(conn);
  if (!settings) return std::unexpected(std::move(settings.error()));
  // Erasing a key that is not present does nothing, so a notebook without a key or a session
  // exports fine.
  for (const auto key : kSettingsLeftOut) settings->erase(std::string(key));
  file.settings = std::move(*settings);
  return take(file.review_history,
              conn.query("SELECT vocabulary_id, reviewed_at, outcome, interval_days, attempt_id, "
                         "mode, exercise_type, "
                         "evaluation, evidence_weight, hint_used, guided, answer, feedback, "
                         "prompt_version, model, "
                         "result_json FROM review_history ORDER BY reviewed_at ASC",
                         review_from_row));
}

// ---- import ------------------------------------------------------------------------------

// The keys a backup may restore: the learner's preferences, never the AI key or the session.
constexpr std::array<std::string_view, 27> kRestoredSettings = {
    "theme",
    "ui_language",
    "editor_font_size",
    "editor_font_family",
    "editor_width",
    "editor_line_height",
    "spellcheck_enabled",
    "lookup_on_double_click",
    "autosave_interval_ms",
    "dictionary_provider",
    "translation_provider",
    "translation_target_lang",
    "auto_translate_on_define",
    "show_editor_stats",
    "reduce_motion",
    "cache_ttl_days",
    "request_timeout_ms",
    "translation_contact_email",
    "learner_cefr_level",
    "review_session_size",
    "remember_vocabulary_group",
    "active_vocabulary_group_id",
    "contribute_vocabulary",
    "learner_name",
    "learner_age",
    "learner_interests",
    "learner_goal",
};
// Dropped, together with the active group, from files of version 2 or older.
constexpr std::string_view kRememberGroupKey = "remember_vocabulary_group";

// After trimming, setting values are cut to 400 characters, free review texts to 4000. Attempt ids
// longer than 128 are dropped, not cut.
constexpr std::size_t kSettingValueMaxChars = 400;
constexpr std::size_t kBackupTextMaxChars = 4000;
constexpr std::size_t kAttemptIdMaxChars = 128;
// The warnings list keeps at most this many problems plus one overflow line.
constexpr std::size_t kProblemListLength = 50;

// Replace mode runs these in this order inside the import transaction. Tags with is_system = 1 are
// kept. review_history and the settings other than the active group are not among these deletions.
constexpr std::array<std::string_view, 6> kReplaceDeletions = {
    "DELETE FROM vocabulary_groups",
    "DELETE FROM vocabulary_folders",
    "DELETE FROM settings WHERE key = 'active_vocabulary_group_id'",
    "DELETE FROM vocabulary",
    "DELETE FROM notes",
    "DELETE FROM tags WHERE is_system = 0",
};

// Eleven parameters in this order. insert_note passes word and character counts computed from
// content_text rather than taken from the file.
constexpr std::string_view kNoteInsert =
    "INSERT INTO notes (id, title, content_html, content_text, word_count, char_count, "
    "is_favorite, is_listening, "
    "audio_path, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";

// Thirty-one parameters. insert_entry must pass its values in exactly this column order.
constexpr std::string_view kEntryInsert =
    "INSERT INTO vocabulary (id, word, normalized_word, translation, definition, part_of_speech, "
    "example, "
    "pronunciation, audio_url, uk_pronunciation, us_pronunciation, uk_audio_url, us_audio_url, "
    "context_sentence, "
    "personal_note, verb_forms, source_note_id, status, is_favorite, review_ease, "
    "review_interval_days, "
    "review_repetitions, due_at, last_reviewed_at, recognition_evidence, recall_evidence, "
    "production_evidence, "
    "review_lapses, created_at, updated_at, senses) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
    "?10, ?11, ?12, ?13, "
    "?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31)";

// A row whose attempt_id already exists inserts nothing and reports 0 rows. import_reviews turns
// that into a duplicate warning. Rows with a null attempt_id are never matched by this conflict
// clause.
constexpr std::string_view kReviewInsert =
    "INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days, attempt_id, "
    "mode, exercise_type, "
    "evaluation, evidence_weight, hint_used, guided, answer, feedback, prompt_version, model, "
    "result_json) VALUES "
    "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16) "
    "ON CONFLICT(attempt_id) WHERE attempt_id IS NOT NULL DO NOTHING";

// A time of the file, or now when it is missing (0 or less).
std::int64_t time_or(std::int64_t written, std::int64_t fallback) {
  // For example, created_at 0 becomes now, and updated_at 0 then falls back to that created_at.
  return written >= 1 ? written : fallback;
}

// For example, ("Could not restore the word ", "cat") gives Could not restore the word "cat".
std::string quoted_problem(std::string_view before, std::string_view value) {
  return fmt::format("{}\"{}\".", before, value);
}

// Whether the statement that just failed broke a constraint of its own row. Any other failure
// (a full disk, an I/O error, no memory, a refused statement) may already have ended the
// transaction, so the import must not go on after it.
bool broke_a_constraint(const sqlite::Connection& conn) {
  // The low byte of the extended code is the primary result code, so every constraint variant
  // (unique, foreign key, check and so on) counts here.
  return (sqlite3_extended_errcode(conn.handle()) & 0xFF) == SQLITE_CONSTRAINT;
}

// The database's refusal of one record, to report and skip; any other failure is the error
// that ends the import.
Result<std::optional<AppError>> refusal_of(const sqlite::Connection& conn,
                                           const Result<std::int64_t>& inserted) {
  // Three outcomes: success gives an empty optional; a constraint failure gives the error as a
  // value to report and skip; any other failure becomes an error that ends the import.
  if (inserted) return std::nullopt;
  if (broke_a_constraint(conn)) return inserted.error();
  return std::unexpected(inserted.error());
}

// Whether reader takes text as the name of one of its variants.
template <class Reader>
bool names_a_variant(std::string_view text, Reader&& reader) {
  // Wraps the text as a JSON string and asks the reader to parse it. A value back means the text
  // names a known variant.
  return reader(json::Json(text)).has_value();
}

using IdMap = std::unordered_map<std::string, std::string>;

// A folder or a group of the file: how it is matched to an existing one and what is said when
// it cannot be restored.
struct CollectionKind {
  // Word used in messages such as the name check's.
  std::string_view subject;
  // Checks whether an id already exists in the matching table.
  Result<bool> (*exists)(sqlite::Connection&, std::string_view);
  // Case-insensitive lookup of an existing row by name.
  std::string_view id_by_name_sql;
  // Warning recorded when a row has no usable name or id.
  std::string_view problem;
};

constexpr CollectionKind kFolderKind = {
    "folder", folder_exists, "SELECT id FROM vocabulary_folders WHERE name = ?1 COLLATE NOCASE",
    "Skipped a vocabulary folder with no valid name or id."};
constexpr CollectionKind kGroupKind = {
    "vocabulary group", group_exists,
    "SELECT id FROM vocabulary_groups WHERE name = ?1 COLLATE NOCASE",
    "Skipped a vocabulary group with no valid name or id."};

// Single use: run moves the summary out, and the maps hold state for one file only. Each map goes
// from an id as written in the file to the id of the matching row in the database.
class Importer {
 public:
  Importer(sqlite::Connection& conn, const BackupFile& file, BackupImportMode mode)
      : conn_(conn), file_(file), now_(now_ms()) {
    summary_.mode = mode;
  }

  // The steps run in the listed order. The first failure returns before commit, so none of the
  // import's writes are committed, including Replace mode's deletions.
  Result<BackupImportSummary> run() {
    auto tx = conn_.transaction();
    if (!tx) return std::unexpected(std::move(tx.error()));
    for (auto step :
         {&Importer::clear_content, &Importer::import_tags, &Importer::import_folders,
          &Importer::import_groups, &Importer::import_notes, &Importer::import_vocabulary,
          &Importer::import_memberships, &Importer::import_reviews, &Importer::import_settings}) {
      if (auto done = (this->*step)(); !done) return std::unexpected(std::move(done.error()));
    }
    if (auto committed = tx->commit(); !committed)
      return std::unexpected(std::move(committed.error()));
    return std::move(summary_);
  }

 private:
  // Goes through record_import_problem, so the warnings stay capped.
  void problem(std::string text) { record_import_problem(summary_.warnings, std::move(text)); }

  Result<void> clear_content() {
    if (summary_.mode != BackupImportMode::Replace) return {};
    for (const auto sql : kReplaceDeletions)
      if (auto deleted = conn_.execute(sql); !deleted)
        return std::unexpected(std::move(deleted.error()));
    return {};
  }

  Result<std::optional<std::string>> id_by_name(std::string_view sql, std::string_view name) {
    return conn_.query_optional(
        sql, [](const sqlite::Row& row) { return row.get<std::string>(0); }, name);
  }

  // Each tag of the file is matched in turn. A blank id or name is skipped with a warning. An
  // existing id maps to itself. Otherwise a case-insensitive name match maps to the existing tag,
  // and failing both the tag is inserted under its own id. For example, file tag t1 "Verbs"
  // against an existing t9 "verbs" maps t1 to t9.
  Result<void> import_tags() {
    for (const auto& tag : file_.tags) {
      const std::string name = trim_white_space(tag.name);
      if (trim_view(tag.id).empty() || name.empty()) {
        problem("Skipped a tag with no name.");
        continue;
      }
      auto by_id = get_tag(conn_, tag.id);
      if (by_id) {
        tag_map_[tag.id] = tag.id;
        continue;
      }
      // Only not-found leads on to the name lookup. Any other read failure ends the import.
      if (by_id.error().kind != ErrorKind::NotFound)
        return std::unexpected(std::move(by_id.error()));
      auto by_name = id_by_name("SELECT id FROM tags WHERE name = ?1 COLLATE NOCASE", name);
      if (!by_name) return std::unexpected(std::move(by_name.error()));
      if (*by_name) {
        tag_map_[tag.id] = std::move(**by_name);
        continue;
      }
      // Only the four built-in tags may be system tags: the learner could not delete any other.
      const bool is_system = tag.is_system && is_system_tag_id(tag.id);
      // The name is inserted trimmed, the id as written, and created_at as written, with no
      // fallback to now.
      auto inserted = conn_.execute(
          "INSERT INTO tags (id, name, color, is_system, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
          tag.id, name, tag.color, is_system, tag.created_at);
      if (!inserted) return std::unexpected(std::move(inserted.error()));
      tag_map_[tag.id] = tag.id;
      ++summary_.tags_imported;
    }
    return {};
  }

  // Matches a folder or group by id, then by name; answers the id of a new one to insert, or
  // nothing when it was matched (the map is then filled) or skipped.
  struct NewCollection {
    std::string id;
    std::string name;
  };
  // Same order as tags: a blank id or an invalid name is skipped with a warning; an existing id
  // maps to itself; a case-insensitive name match maps to that row. Otherwise the trimmed id and
  // the normalized name are returned for insertion. The map is keyed by the id as written in the
  // file.
  Result<std::optional<NewCollection>> match_collection(const CollectionKind& kind,
                                                        const std::string& written_id,
                                                        std::string_view written_name, IdMap& map) {
    auto name = normalize_collection_name(written_name, kind.subject);
    std::string id = trim_white_space(written_id);
    if (!name || id.empty()) {
      problem(std::string(kind.problem));
      return std::nullopt;
    }
    auto exists = kind.exists(conn_, id);
    if (!exists) return std::unexpected(std::move(exists.error()));
    if (*exists) {
      map[written_id] = std::move(id);
      return std::nullopt;
    }
    auto by_name = id_by_name(kind.id_by_name_sql, *name);
    if (!by_name) return std::unexpected(std::move(by_name.error()));
    if (*by_name) {
      map[written_id] = std::move(**by_name);
      return std::nullopt;
    }
    return NewCollection{std::move(id), std::move(*name)};
  }

  Result<void> import_folders() {
    for (const auto& folder : file_.folders) {
      auto fresh = match_collection(kFolderKind, folder.id, folder.name, folder_map_);
      if (!fresh) return std::unexpected(std::move(fresh.error()));
      if (!*fresh) continue;
      // A missing updated_at falls back to created_at, which itself falls back to the import time.
      const std::int64_t created_at = time_or(folder.created_at, now_);
      auto inserted = conn_.execute(
          "INSERT INTO vocabulary_folders (id, name, created_at, updated_at) VALUES (?1, ?2, ?3, "
          "?4)",
          (*fresh)->id, (*fresh)->name, created_at, time_or(folder.updated_at, created_at));
      if (!inserted) return std::unexpected(std::move(inserted.error()));
      // Records the new row so groups restored next can find their folder.
      folder_map_[folder.id] = std::move((*fresh)->id);
      ++summary_.folders_imported;
    }
    return {};
  }

  // A blank folder id gives a top-level group with no warning. A folder missing from folder_map_
  // also gives a top-level group, with a warning naming the group.
  std::optional<std::string> folder_of(const BackupVocabularyGroup& group, std::string_view name) {
    const std::string folder_id =
        group.folder_id ? trim_white_space(*group.folder_id) : std::string();
    if (folder_id.empty()) return std::nullopt;
    if (const auto found = folder_map_.find(folder_id); found != folder_map_.end())
      return found->second;
    problem(fmt::format("The group \"{}\" was restored without its folder.", name));
    return std::nullopt;
  }

  // Runs after import_folders, so every folder kept from the file is already in folder_map_.
  Result<void> import_groups() {
    for (const auto& group : file_.groups) {
      auto fresh = match_collection(kGroupKind, group.id, group.name, group_map_);
      if (!fresh) return std::unexpected(std::move(fresh.error()));
      if (!*fresh) continue;
      const std::int64_t created_at = time_or(group.created_at, now_);
      auto inserted = conn_.execute(
          "INSERT INTO vocabulary_groups (id, name, folder_id, created_at, updated_at) VALUES (?1, "
          "?2, ?3, ?4, ?5)",
          (*fresh)->id, (*fresh)->name, folder_of(group, (*fresh)->name), created_at,
          time_or(group.updated_at, created_at));
      if (!inserted) return std::unexpected(std::move(inserted.error()));
      group_map_[group.id] = std::move((*fresh)->id);
      ++summary_.groups_imported;
    }
    return {};
  }

  // Fills present_notes_ with every note id now in the database. After Replace mode's deletions
  // this set starts empty.
  Result<void> read_present_notes() {
    return conn_.for_each("SELECT id FROM notes", [this](const sqlite::Row& row) {
      present_notes_.insert(row.get<std::string>(0));
    });
  }

  Result<std::int64_t> insert_note(const db::Note& note) {
    const std::int64_t created_at = time_or(note.created_at, now_);
    return conn_.execute(kNoteInsert, note.id, note.title, note.content_html, note.content_text,
                         static_cast<std::int64_t>(word_count(note.content_text)),
                         static_cast<std::int64_t>(char_count(note.content_text)), note.is_favorite,
                         note.is_listening, note.audio_path, created_at,
                         time_or(note.updated_at, created_at));
  }

  // Per note of the file: a blank id, or an id repeated within the file, is skipped with a
  // warning. An id already in the database is skipped silently. A constraint refusal is logged,
  // warned about and skipped; any other insert failure ends the import.
  Result<void> import_notes() {
    if (auto read = read_present_notes(); !read) return read;
    std::unordered_set<std::string> seen;
    for (const auto& note : file_.notes) {
      if (trim_view(note.id).empty()) {
        problem("Skipped a note with no id.");
        ++summary_.notes_skipped;
        continue;
      }
      if (!seen.insert(note.id).second) {
        problem(fmt::format("The backup lists note {} twice.", note.id));
        ++summary_.notes_skipped;
        continue;
      }
      if (present_notes_.contains(note.id)) {
        ++summary_.notes_skipped;
        continue;
      }
      auto refused = refusal_of(conn_, insert_note(note));
      if (!refused) return std::unexpected(std::move(refused.error()));
      if (*refused) {
        log_for(kLogTarget).warn("backup: note {} rejected: {}", note.id, (*refused)->text);
        problem(quoted_problem("Could not restore the note ", backup_note_title(note.title)));
        ++summary_.notes_skipped;
        continue;
      }
      // Added so vocabulary restored later can keep a link to this note and a later repeat of the
      // id is skipped.
      present_notes_.insert(note.id);
      ++summary_.notes_imported;
    }
    return {};
  }

  // source_note_id is kept only when that note is present, either from before or restored just
  // now; otherwise it is null. Review fields are clamped: ease to 1.3–3.0, interval to 0–365 days,
  // each evidence to 0–100, repetitions and lapses to at least 0. An ease of 5 is stored as 3.0.
  Result<std::int64_t> insert_entry(const records::VocabularyItem& item,
                                    const std::string& normalized) {
    const std::int64_t created_at = time_or(item.created_at, now_);
    const auto source_note_id = item.source_note_id && present_notes_.contains(*item.source_note_id)
                                    ? item.source_note_id
                                    : std::nullopt;
    const auto verb_forms =
        item.verb_forms ? std::optional<std::string>(json::dump(records::to_json(*item.verb_forms)))
                        : std::nullopt;
    return conn_.execute(
        kEntryInsert, item.id, trim_white_space(item.word), normalized, item.translation,
        item.definition, item.part_of_speech, item.example, item.pronunciation, item.audio_url,
        item.uk_pronunciation, item.us_pronunciation, item.uk_audio_url, item.us_audio_url,
        item.context_sentence, item.personal_note, verb_forms, source_note_id,
        records::status_text(item.status), item.is_favorite, std::clamp(item.review_ease, 1.3, 3.0),
        std::clamp<std::int64_t>(item.review_interval_days, 0, 365),
        std::max<std::int64_t>(item.review_repetitions, 0), item.due_at, item.last_reviewed_at,
        std::clamp<std::int64_t>(item.recognition_evidence, 0, 100),
        std::clamp<std::int64_t>(item.recall_evidence, 0, 100),
        std::clamp<std::int64_t>(item.production_evidence, 0, 100),
        std::max<std::int64_t>(item.review_lapses, 0), created_at,
        time_or(item.updated_at, created_at), senses_to_json(item.senses));
  }

  // Tags that were not mapped (skipped in import_tags) are left off. A repeated pair is ignored by
  // ON CONFLICT DO NOTHING.
  Result<void> link_tags(const records::VocabularyItem& item) {
    for (const auto& tag : item.tags) {
      const auto mapped = tag_map_.find(tag.id);
      if (mapped == tag_map_.end()) continue;
      auto linked = conn_.execute(
          "INSERT INTO vocabulary_tags (vocabulary_id, tag_id) VALUES (?1, ?2) ON CONFLICT DO "
          "NOTHING",
          item.id, mapped->second);
      if (!linked) return std::unexpected(std::move(linked.error()));
    }
    return {};
  }

  // Loads the ids and normalized words already stored. Each entry of the file is then matched: a
  // blank id or word is skipped with a warning; an existing id maps to itself; an existing
  // normalized word maps to that entry. Otherwise the entry is inserted. Matched entries count as
  // skipped, but their memberships and reviews still attach through word_map_.
  Result<void> import_vocabulary() {
    std::unordered_set<std::string> present;
    std::unordered_map<std::string, std::string> id_of_word;
    auto read =
        conn_.for_each("SELECT id, normalized_word FROM vocabulary", [&](const sqlite::Row& row) {
          auto id = row.get<std::string>(0);
          id_of_word.emplace(row.get<std::string>(1), id);
          present.insert(std::move(id));
        });
    if (!read) return read;

    for (const auto& item : file_.vocabulary) {
      const std::string id = trim_white_space(item.id);
      const std::string normalized = normalize_word(item.word);
      if (id.empty() || normalized.empty()) {
        problem("Skipped a vocabulary entry with no word.");
        ++summary_.vocabulary_skipped;
        continue;
      }
      if (present.contains(id)) {
        word_map_[item.id] = id;
        ++summary_.vocabulary_skipped;
        continue;
      }
      if (const auto same_word = id_of_word.find(normalized); same_word != id_of_word.end()) {
        word_map_[item.id] = same_word->second;
        ++summary_.vocabulary_skipped;
        continue;
      }
      auto refused = refusal_of(conn_, insert_entry(item, normalized));
      if (!refused) return std::unexpected(std::move(refused.error()));
      if (*refused) {
        log_for(kLogTarget).warn("backup: word {} rejected: {}", item.word, (*refused)->text);
        problem(quoted_problem("Could not restore the word ", item.word));
        ++summary_.vocabulary_skipped;
        continue;
      }
      // Records the new entry so a later entry of the file with the same id or normalized word
      // matches it instead of being inserted again.
      present.insert(item.id);
      id_of_word[normalized] = item.id;
      word_map_[item.id] = item.id;
      if (auto linked = link_tags(item); !linked) return linked;
      ++summary_.vocabulary_imported;
    }
    return {};
  }

  // Translates both ids of each membership, warning when either is unknown. The handled set drops
  // pairs that map to the same group and word twice, for example two file entries merged into one
  // existing word. The count adds what add_membership reports.
  Result<void> import_memberships() {
    std::set<std::pair<std::string, std::string>> handled;
    for (const auto& membership : file_.group_memberships) {
      const auto group = group_map_.find(membership.group_id);
      if (group == group_map_.end()) {
        problem("Skipped a membership for an unknown vocabulary group.");
        continue;
      }
      const auto word = word_map_.find(membership.vocabulary_id);
      if (word == word_map_.end()) {
        problem("Skipped a membership for an unknown vocabulary word.");
        continue;
      }
      if (!handled.emplace(group->second, word->second).second) continue;
      auto added =
          add_membership(conn_, group->second, word->second, time_or(membership.created_at, now_));
      if (!added) return std::unexpected(std::move(added.error()));
      summary_.group_memberships_imported += static_cast<std::uint64_t>(*added);
    }
    return {};
  }

  // The mode to store, or nothing when the entry names one this program does not know.
  std::optional<std::string> review_mode(const ReviewHistoryEntry& entry) {
    // An absent mode is stored as "scheduled". Only "scheduled" and "practice" are accepted.
    if (!entry.mode) return "scheduled";
    if (*entry.mode == "scheduled" || *entry.mode == "practice") return *entry.mode;
    problem(quoted_problem("Ignored an unknown review mode ", *entry.mode));
    return std::nullopt;
  }

  // True when the entry's exercise type and evaluation are absent or known; reports the first
  // unknown one.
  bool review_kinds_known(const ReviewHistoryEntry& entry) {
    if (entry.exercise_type &&
        !names_a_variant(*entry.exercise_type, records::read_exercise_type)) {
      problem(quoted_problem("Ignored an unknown exercise type ", *entry.exercise_type));
      return false;
    }
    if (entry.evaluation && !names_a_variant(*entry.evaluation, records::read_evaluation)) {
      problem(quoted_problem("Ignored an unknown review evaluation ", *entry.evaluation));
      return false;
    }
    return true;
  }

  // Reviews of words not in word_map_ are skipped silently. The outcome must be again, difficult
  // or learned, and the mode, exercise type and evaluation must be known; otherwise the review is
  // skipped with a warning.
  Result<void> import_reviews() {
    for (const auto& entry : file_.review_history) {
      const auto word = word_map_.find(entry.vocabulary_id);
      if (word == word_map_.end()) continue;
      if (entry.outcome != "again" && entry.outcome != "difficult" && entry.outcome != "learned") {
        problem(quoted_problem("Ignored an unknown review outcome ", entry.outcome));
        continue;
      }
      const auto mode = review_mode(entry);
      if (!mode || !review_kinds_known(entry)) continue;
      // The interval is clamped to 0–365 and the evidence weight to −100..100. The attempt id is
      // trimmed and cut to 4000 characters, then dropped if over 128. For example, a 200-character
      // id is stored as null, so that row escapes duplicate detection.
      auto inserted = conn_.execute(
          kReviewInsert, word->second, entry.reviewed_at, entry.outcome,
          std::clamp<std::int64_t>(entry.interval_days, 0, 365),
          clamp_backup_attempt_id(clamp_backup_text(entry.attempt_id)), *mode, entry.exercise_type,
          entry.evaluation, std::clamp<std::int64_t>(entry.evidence_weight, -100, 100),
          entry.hint_used, entry.guided, clamp_backup_text(entry.answer),
          clamp_backup_text(entry.feedback), clamp_backup_text(entry.prompt_version),
          clamp_backup_text(entry.model), clamp_backup_text(entry.result_json));
      if (!inserted) return std::unexpected(std::move(inserted.error()));
      if (*inserted == 0) {
        problem("Skipped a duplicate review attempt.");
        continue;
      }
      ++summary_.review_entries_imported;
    }
    return {};
  }

  // An empty settings map leaves settings_restored false. Files of version 2 or older lose the
  // group keys. Newer files have the active group remapped through group_map_, or dropped when the
  // group was not restored. Keys outside kRestoredSettings are logged and ignored. Values are
  // trimmed and cut to 400 characters.
  Result<void> import_settings() {
    if (file_.settings.empty()) return {};
    records::BackupSettings settings = file_.settings;
    const std::string active_key(kActiveGroupKey);
    if (file_.version <= 2) {
      settings.erase(std::string(kRememberGroupKey));
      settings.erase(active_key);
    } else if (const auto active = settings.find(active_key); active != settings.end()) {
      if (const auto group = group_map_.find(active->second); group != group_map_.end())
        active->second = group->second;
      else
        settings.erase(active);
    }
    for (const auto& [key, value] : settings) {
      if (std::ranges::find(kRestoredSettings, key) == kRestoredSettings.end()) {
        log_for("tessavol_lib::db::settings").warn("ignoring unknown setting in backup: {}", key);
        continue;
      }
      auto written =
          upsert_setting(conn_, key, first_chars(trim_white_space(value), kSettingValueMaxChars));
      if (!written) return written;
    }
    // Set once a non-empty map was processed, even when every key in it was ignored.
    summary_.settings_restored = true;
    return {};
  }

  // Connection, file and the import's single timestamp, shared by every step of one run.
  sqlite::Connection& conn_;
  const BackupFile& file_;
  const std::int64_t now_;
  BackupImportSummary summary_;
  // Each map goes from an id as written in the file to the id used in the database. Reviews,
  // memberships, entry tags and the active group setting read them.
  IdMap tag_map_;
  IdMap folder_map_;
  IdMap group_map_;
  IdMap word_map_;
  // Note ids in the database, including notes restored by this run. insert_entry reads it to
  // decide whether to keep a source note link.
  std::unordered_set<std::string> present_notes_;
};

std::string_view mode_text(BackupImportMode mode) {
  return mode == BackupImportMode::Replace ? "replace" : "merge";
}

}  // namespace

// The size check runs first, so an oversized notebook is refused before any row is read.
Result<records::BackupFile> collect_backup(sqlite::Connection& conn, std::int64_t exported_at,
                                           std::string_view app_version) {
  if (auto fits = check_backup_fits(conn); !fits) return std::unexpected(std::move(fits.error()));
  BackupFile file;
  file.app_version = app_version;
  file.exported_at = exported_at;
  if (auto read = read_backup_content(conn, file); !read)
    return std::unexpected(std::move(read.error()));
  return file;
}

// The summary as the interface reads it, with mode as "replace" or "merge".
json::Json to_json(const BackupImportSummary& summary) {
  json::Json out = json::Json::object();
  out["mode"] = mode_text(summary.mode);
  out["notesImported"] = summary.notes_imported;
  out["notesSkipped"] = summary.notes_skipped;
  out["vocabularyImported"] = summary.vocabulary_imported;
  out["vocabularySkipped"] = summary.vocabulary_skipped;
  out["tagsImported"] = summary.tags_imported;
  out["foldersImported"] = summary.folders_imported;
  out["groupsImported"] = summary.groups_imported;
  out["groupMembershipsImported"] = summary.group_memberships_imported;
  out["reviewEntriesImported"] = summary.review_entries_imported;
  out["settingsRestored"] = summary.settings_restored;
  out["warnings"] = summary.warnings;
  return out;
}

// The whole file is validated before the transaction opens, so an invalid file writes nothing.
Result<BackupImportSummary> import_backup(sqlite::Connection& conn, const records::BackupFile& file,
                                          BackupImportMode mode) {
  if (auto valid = records::validate_backup(file); !valid)
    return std::unexpected(std::move(valid.error()));
  return Importer(conn, file, mode).run();
}

// The first 50 problems are kept. The 51st call appends one overflow line, and later calls add
// nothing, so the list never exceeds 51 entries.
void record_import_problem(std::vector<std::string>& problems, std::string text) {
  if (problems.size() < kProblemListLength)
    problems.push_back(std::move(text));
  else if (problems.size() == kProblemListLength)
    problems.emplace_back("More problems were found and skipped.");
}

// A blank title gives "Untitled". Any other title is trimmed and cut to its first 60 characters.
std::string backup_note_title(std::string_view title) {
  const std::string trimmed = trim_white_space(title);
  if (trimmed.empty()) return "Untitled";
  return std::string(first_chars(trimmed, 60));
}

// Absent or blank text becomes none. Other text is trimmed and cut to 4000 characters.
std::optional<std::string> clamp_backup_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string trimmed = trim_white_space(*text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(first_chars(trimmed, kBackupTextMaxChars));
}

// Over 128 by char_count gives none. Otherwise the id is returned unchanged.
std::optional<std::string> clamp_backup_attempt_id(const std::optional<std::string>& text) {
  if (!text || char_count(*text) > kAttemptIdMaxChars) return std::nullopt;
  return text;
}

// Opens or creates the target with a 5-second busy timeout and copies the live database with
// repeated step(100) calls until the backup reports done. The inner block ends the backup object
// before the copy is changed.
Result<void> copy_database(sqlite::Connection& source, const std::filesystem::path& target) {
  auto copy = sqlite::Connection::open(target);
  if (!copy) return std::unexpected(std::move(copy.error()));
  if (auto set = copy->set_busy_timeout(5000); !set) return set;
  {
    auto backup = sqlite::Backup::start(*copy, source);
    if (!backup) return std::unexpected(std::move(backup.error()));
    while (true) {
      auto done = backup->step(100);
      if (!done) return std::unexpected(std::move(done.error()));
      if (*done) break;
    }
  }
  // The copy is a file the learner moves around: it keeps neither the AI key nor the session.
  if (auto deleted =
          copy->execute("DELETE FROM settings WHERE key IN ('gemini_api_key', 'auth_token')");
      !deleted)
    return std::unexpected(std::move(deleted.error()));
  // VACUUM rebuilds the copy's file, so the deleted setting values do not linger in its free
  // pages.
  return copy->execute_batch("VACUUM");
}

}  // namespace tessavol::db
