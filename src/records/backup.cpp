/*
 * Turns a BackupFile into JSON text and reads one back from disk. Writing goes through
 * BackupWriter, which emits each top-level member and each array element as a separately dumped
 * value indented into place. Reading first checks the file's size, type and UTF-8 before a strict
 * parse. read_backup then builds the record through per-type readers, each passing its fields
 * through a FirstError. validate_backup separately checks the format name, the version and the
 * list lengths of a file that has already been read. User-facing errors carry fixed sentences,
 * while details go to the log.
 */
#include "records/backup.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <limits>

#include "commands/backup.hpp"
#include "commands/notes.hpp"
#include "log.hpp"
#include "records/field_defaults.hpp"
#include "records/first_error.hpp"
#include "text.hpp"
#include "unique_fd.hpp"

namespace tessavol::records {
namespace {

constexpr std::string_view kLogTarget = "tessavol_lib::commands::backup";

AppError invalid_backup(std::string text) {
  return {ErrorKind::InvalidBackup, std::move(text)};
}

AppError unusable_file(std::string_view action, std::string_view path,
                       const std::error_code& error) {
  // The path and the system message go to the log. The user sees only the text from
  // describe_file_error.
  log_for(kLogTarget).warn("could not {} {}: {}", action, path, error.message());
  return {ErrorKind::Io, commands::describe_file_error(error)};
}

// ---- writing -----------------------------------------------------------------------------

Json folder_json(const BackupVocabularyFolder& folder) {
  Json out = Json::object();
  out["id"] = folder.id;
  out["name"] = folder.name;
  out["createdAt"] = folder.created_at;
  out["updatedAt"] = folder.updated_at;
  return out;
}

Json group_json(const BackupVocabularyGroup& group) {
  Json out = Json::object();
  out["id"] = group.id;
  out["name"] = group.name;
  out["folderId"] = json::or_null(group.folder_id);
  out["createdAt"] = group.created_at;
  out["updatedAt"] = group.updated_at;
  return out;
}

Json membership_json(const BackupGroupMembership& membership) {
  Json out = Json::object();
  out["groupId"] = membership.group_id;
  out["vocabularyId"] = membership.vocabulary_id;
  out["createdAt"] = membership.created_at;
  return out;
}

Json review_json(const ReviewHistoryEntry& entry) {
  Json out = Json::object();
  out["vocabularyId"] = entry.vocabulary_id;
  out["reviewedAt"] = entry.reviewed_at;
  out["outcome"] = entry.outcome;
  out["intervalDays"] = entry.interval_days;
  out["attemptId"] = json::or_null(entry.attempt_id);
  out["mode"] = json::or_null(entry.mode);
  out["exerciseType"] = json::or_null(entry.exercise_type);
  out["evaluation"] = json::or_null(entry.evaluation);
  out["evidenceWeight"] = entry.evidence_weight;
  out["hintUsed"] = entry.hint_used;
  out["guided"] = entry.guided;
  out["answer"] = json::or_null(entry.answer);
  out["feedback"] = json::or_null(entry.feedback);
  out["promptVersion"] = json::or_null(entry.prompt_version);
  out["model"] = json::or_null(entry.model);
  out["resultJson"] = json::or_null(entry.result_json);
  return out;
}

Json settings_json(const BackupSettings& settings) {
  Json out = Json::object();
  for (const auto& [key, value] : settings) out[key] = value;
  return out;
}

// The document is written one top-level member at a time, each record through its own small
// JSON value, so a large notebook never exists as one JSON tree. The text is exactly what a
// two-space pretty print of the whole document gives.
class BackupWriter {
 public:
  // out_ starts as "{", so a size of 1 in open_member means that no member has been written yet.
  BackupWriter() { out_ = "{"; }

  void member(std::string_view key, const Json& value) {
    open_member(key);
    // Nested lines of a member start two spaces in, below the key. Invalid UTF-8 in strings is
    // replaced rather than thrown on, because of error_handler_t::replace. Passing false leaves
    // non-ASCII characters unescaped.
    append_indented(value.dump(2, ' ', false, Json::error_handler_t::replace), 2);
  }

  template <class T, class Write>
  void array_member(std::string_view key, const std::vector<T>& values, Write&& write) {
    open_member(key);
    // An empty list is written as "[]" on the key's line, matching what a pretty print gives for
    // an empty array.
    if (values.empty()) {
      out_ += "[]";
      return;
    }
    out_ += "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
      out_ += i == 0 ? "\n    " : ",\n    ";
      // Elements sit four spaces in. For example, {"a":1} dumps as "{\n  \"a\": 1\n}" and lands as
      // "{\n      \"a\": 1\n    }".
      append_indented(write(values[i]).dump(2, ' ', false, Json::error_handler_t::replace), 4);
    }
    out_ += "\n  ]";
  }

  // The method is rvalue-qualified and moves the text out, so the writer cannot be used
  // afterwards.
  std::string finish() && {
    out_ += "\n}";
    return std::move(out_);
  }

 private:
  void open_member(std::string_view key) {
    // Only the first member is written without a leading comma.
    out_ += out_.size() == 1 ? "\n  " : ",\n  ";
    out_ += Json(key).dump();
    out_ += ": ";
  }
  // A dumped value holds line breaks only between its own lines, never inside a string.
  void append_indented(std::string_view text, std::size_t depth) {
    for (std::size_t start = 0;;) {
      const auto end = text.find('\n', start);
      // Each piece keeps its own line feed, and depth spaces are added after it. The last piece
      // has no line feed and ends the loop.
      out_.append(text.substr(start, end == std::string_view::npos ? end : end + 1 - start));
      if (end == std::string_view::npos) return;
      out_.append(depth, ' ');
      start = end + 1;
    }
  }

  std::string out_;
};

std::string backup_text(const BackupFile& file) {
  BackupWriter writer;
  // The member order here fixes the order of keys in the written file.
  writer.member("format", file.format);
  writer.member("version", file.version);
  writer.member("appVersion", file.app_version);
  writer.member("exportedAt", file.exported_at);
  writer.array_member("notes", file.notes, commands::note_json);
  writer.array_member("vocabulary", file.vocabulary,
                      [](const VocabularyItem& item) { return to_json(item); });
  writer.array_member("tags", file.tags, [](const Tag& tag) { return to_json(tag); });
  writer.array_member("folders", file.folders, folder_json);
  writer.array_member("groups", file.groups, group_json);
  writer.array_member("groupMemberships", file.group_memberships, membership_json);
  writer.member("settings", settings_json(file.settings));
  writer.array_member("reviewHistory", file.review_history, review_json);
  return std::move(writer).finish();
}

// ---- reading -----------------------------------------------------------------------------

json::Read<std::uint32_t> read_u32(const Json& value) {
  auto number = json::read_i64(value);
  if (!number) return std::unexpected(std::move(number.error()));
  if (*number < 0 || *number > std::numeric_limits<std::uint32_t>::max())
    return std::unexpected(json::invalid_value(value, "u32"));
  return static_cast<std::uint32_t>(*number);
}

json::Read<db::Note> read_note(const Json& value) {
  auto fields = json::Fields::of(value, "struct Note");
  if (!fields) return std::unexpected(std::move(fields.error()));
  const auto& f = *fields;
  db::Note note;
  // Every field is passed to the reader, and finish yields either the note or the failure the
  // reader holds.
  FirstError reader;
  reader.take(note.id, f.text("id"));
  reader.take(note.title, f.text("title"));
  reader.take(note.content_html, f.text("contentHtml"));
  reader.take(note.content_text, f.text("contentText"));
  reader.take(note.word_count, f.i64("wordCount"));
  reader.take(note.char_count, f.i64("charCount"));
  reader.take(note.is_favorite, f.boolean("isFavorite"));
  reader.take(note.is_listening, f.boolean("isListening"));
  reader.take(note.audio_path, f.opt_text("audioPath"));
  reader.take(note.created_at, f.i64("createdAt"));
  reader.take(note.updated_at, f.i64("updatedAt"));
  return reader.finish(std::move(note));
}

json::Read<BackupVocabularyFolder> read_folder(const Json& value) {
  auto fields = json::Fields::of(value, "struct BackupVocabularyFolder");
  if (!fields) return std::unexpected(std::move(fields.error()));
  BackupVocabularyFolder folder;
  FirstError reader;
  reader.take(folder.id, fields->text("id"));
  reader.take(folder.name, fields->text("name"));
  reader.take(folder.created_at, fields->i64("createdAt"));
  reader.take(folder.updated_at, fields->i64("updatedAt"));
  return reader.finish(std::move(folder));
}

json::Read<BackupVocabularyGroup> read_group(const Json& value) {
  auto fields = json::Fields::of(value, "struct BackupVocabularyGroup");
  if (!fields) return std::unexpected(std::move(fields.error()));
  BackupVocabularyGroup group;
  FirstError reader;
  reader.take(group.id, fields->text("id"));
  reader.take(group.name, fields->text("name"));
  reader.take(group.folder_id, fields->opt_text("folderId"));
  reader.take(group.created_at, fields->i64("createdAt"));
  reader.take(group.updated_at, fields->i64("updatedAt"));
  return reader.finish(std::move(group));
}

json::Read<BackupGroupMembership> read_membership(const Json& value) {
  auto fields = json::Fields::of(value, "struct BackupGroupMembership");
  if (!fields) return std::unexpected(std::move(fields.error()));
  BackupGroupMembership membership;
  FirstError reader;
  reader.take(membership.group_id, fields->text("groupId"));
  reader.take(membership.vocabulary_id, fields->text("vocabularyId"));
  reader.take(membership.created_at, fields->i64("createdAt"));
  return reader.finish(std::move(membership));
}

json::Read<ReviewHistoryEntry> read_review(const Json& value) {
  auto fields = json::Fields::of(value, "struct ReviewHistoryEntry");
  if (!fields) return std::unexpected(std::move(fields.error()));
  const auto& f = *fields;
  ReviewHistoryEntry entry;
  FirstError reader;
  reader.take(entry.vocabulary_id, f.text("vocabularyId"));
  reader.take(entry.reviewed_at, f.i64("reviewedAt"));
  reader.take(entry.outcome, f.text("outcome"));
  reader.take(entry.interval_days, f.i64("intervalDays"));
  reader.take(entry.attempt_id, f.opt_text("attemptId"));
  reader.take(entry.mode, f.opt_text("mode"));
  reader.take(entry.exercise_type, f.opt_text("exerciseType"));
  reader.take(entry.evaluation, f.opt_text("evaluation"));
  // Unlike the fields around them, these three are read with fallback values: 0 for
  // evidenceWeight, false for hintUsed and false for guided.
  reader.take(entry.evidence_weight, read_or<std::int64_t>(f, "evidenceWeight", json::read_i64, 0));
  reader.take(entry.hint_used, bool_or_false(f, "hintUsed"));
  reader.take(entry.guided, bool_or_false(f, "guided"));
  reader.take(entry.answer, f.opt_text("answer"));
  reader.take(entry.feedback, f.opt_text("feedback"));
  reader.take(entry.prompt_version, f.opt_text("promptVersion"));
  reader.take(entry.model, f.opt_text("model"));
  reader.take(entry.result_json, f.opt_text("resultJson"));
  return reader.finish(std::move(entry));
}

json::Read<BackupSettings> read_settings(const Json& value) {
  auto fields = json::Fields::of(value, "a map");
  if (!fields) return std::unexpected(std::move(fields.error()));
  BackupSettings settings;
  for (const auto& [key, member] : value.items()) {
    // Refuses the key when the document gave it twice.
    if (auto found = fields->find(key); !found) return std::unexpected(std::move(found.error()));
    // Every setting value must be text. A single value of any other type fails the whole settings
    // map.
    auto text = json::read_text(member);
    if (!text) return std::unexpected(std::move(text.error()));
    settings.emplace(key, std::move(*text));
  }
  return settings;
}

// Reads bytes until the end of the file, refusing more than limit bytes.
std::expected<std::string, std::error_code> read_all(int fd, std::uint64_t expected_size,
                                                     std::uint64_t limit) {
  std::string text;
  // Reserving the size from stat avoids regrowing the string when the file is as large as it was
  // when measured.
  text.reserve(static_cast<std::size_t>(expected_size));
  char buffer[1 << 16];
  while (true) {
    const auto got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    if (got == 0) return text;
    // The limit is checked before appending, so text never holds more than limit bytes. With text
    // at limit - 10 and a read of 20 bytes, the result is file_too_large.
    if (text.size() + static_cast<std::size_t>(got) > limit)
      return std::unexpected(std::make_error_code(std::errc::file_too_large));
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

AppError too_large_file() {
  return invalid_backup("That file is too large to be a Tessavol backup.");
}

}  // namespace

json::Read<BackupFile> read_backup(const Json& value) {
  auto fields = json::Fields::of(value, "struct BackupFile");
  if (!fields) return std::unexpected(std::move(fields.error()));
  const auto& f = *fields;
  BackupFile file;
  FirstError reader;
  reader.take(file.format, f.text("format"));
  // The version must be a number in the u32 range. A negative or larger number fails the whole
  // read.
  reader.take(file.version, f.required<std::uint32_t>("version", read_u32));
  reader.take(file.app_version, f.text("appVersion"));
  reader.take(file.exported_at, f.i64("exportedAt"));
  // Each list is read by list_or_empty with its element reader.
  reader.take(file.notes, list_or_empty<db::Note>(f, "notes", read_note));
  reader.take(file.vocabulary,
              list_or_empty<VocabularyItem>(f, "vocabulary", read_vocabulary_item));
  reader.take(file.tags, list_or_empty<Tag>(f, "tags", read_tag));
  reader.take(file.folders, list_or_empty<BackupVocabularyFolder>(f, "folders", read_folder));
  reader.take(file.groups, list_or_empty<BackupVocabularyGroup>(f, "groups", read_group));
  reader.take(file.group_memberships,
              list_or_empty<BackupGroupMembership>(f, "groupMemberships", read_membership));
  reader.take(file.settings, read_or<BackupSettings>(f, "settings", read_settings, {}));
  reader.take(file.review_history,
              list_or_empty<ReviewHistoryEntry>(f, "reviewHistory", read_review));
  return reader.finish(std::move(file));
}

Result<std::string> write_backup(const BackupFile& file) {
  try {
    // Dumping and string growth can throw. The exception is logged and turned into an internal
    // error instead of escaping.
    return backup_text(file);
  } catch (const std::exception& error) {
    log_for(kLogTarget).error("could not serialise the backup: {}", error.what());
    return std::unexpected(internal_error("the backup could not be prepared"));
  }
}

Result<BackupOnDisk> read_backup_file(std::string_view path_text) {
  // The path is trimmed before use, so spaces around a pasted path do not matter.
  const std::string path = trim_white_space(path_text);
  // A path with an embedded NUL would be cut short by c_str, so it is refused before stat.
  if (path.find('\0') != std::string::npos)
    return std::unexpected(
        unusable_file("stat", path, std::make_error_code(std::errc::invalid_argument)));

  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return std::unexpected(unusable_file("stat", path, {errno, std::generic_category()}));
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // The size check comes before the file-type check and before any read, so a file that is too
  // large is refused without being opened.
  if (size > kBackupMaxBytes) return std::unexpected(too_large_file());
  // A folder, a pipe or a device is never a backup, and reading a pipe could wait forever.
  if (!S_ISREG(info.st_mode)) {
    const auto kind =
        S_ISDIR(info.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument;
    return std::unexpected(unusable_file("read", path, std::make_error_code(kind)));
  }

  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(unusable_file("read", path, {errno, std::generic_category()}));
  // read_all applies the same limit again while reading, since the file can change between stat
  // and read.
  auto text = read_all(fd.get(), size, kBackupMaxBytes);
  if (!text) {
    // The file grew past the limit after its size was taken.
    if (text.error() == std::errc::file_too_large) return std::unexpected(too_large_file());
    return std::unexpected(unusable_file("read", path, text.error()));
  }
  // The whole text must be valid UTF-8 before it reaches the JSON parser. Otherwise it is reported
  // as a read error with illegal_byte_sequence.
  if (!is_valid_utf8(*text))
    return std::unexpected(
        unusable_file("read", path, std::make_error_code(std::errc::illegal_byte_sequence)));

  auto parsed = json::parse_strict(*text);
  json::Read<BackupFile> file =
      parsed ? read_backup(*parsed)
             : json::Read<BackupFile>(std::unexpected(std::move(parsed.error())));
  if (!file) {
    log_for(kLogTarget).warn("{} is not a readable backup: {}", path, file.error());
    return std::unexpected(
        invalid_backup("That file could not be read as a Tessavol backup. It may be from another "
                       "program, or damaged."));
  }
  // The size recorded is the one taken from stat, not the length of the text that was read.
  return BackupOnDisk{std::move(*file), size};
}

Result<void> validate_backup(const BackupFile& file) {
  if (file.format != kBackupFormat)
    return std::unexpected(invalid_backup("That file is not a Tessavol backup."));
  // Only versions newer than kBackupVersion are refused. Older versions pass this check.
  if (file.version > kBackupVersion)
    return std::unexpected(invalid_backup(fmt::format(
        "That backup was made by a newer version of Tessavol (format {}). Please update first.",
        file.version)));
  // Each list is checked on its own against kBackupMaxElements. Settings are not counted.
  for (const std::size_t count :
       {file.notes.size(), file.vocabulary.size(), file.tags.size(), file.folders.size(),
        file.groups.size(), file.group_memberships.size(), file.review_history.size()})
    if (count > kBackupMaxElements)
      return std::unexpected(invalid_backup("That backup is too large to import."));
  return {};
}

}  // namespace tessavol::records
