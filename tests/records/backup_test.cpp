/*
 * Tests reading, validating and writing backup files. Each fixture test writes text into its own
 * temporary directory, reads it back with read_backup_file and, where a refusal is expected, runs
 * validate_backup on the result. It then compares the first error against an exact AppError. Any
 * failure to parse the text collapses into one fixed message, and the parser's own reason goes
 * only to the log. Further tests pin the size limits on the whole file and on each array, the I/O
 * failures reported as ErrorKind::Io, and the exact layout write_backup produces, checked by
 * parsing the output back.
 */
#include "records/backup.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/file_contents.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace tessavol::records {
namespace {

using testing::LogCapture;
using testing::TempDir;
using testing::write_file;

// This is the one message every parse or shape failure must map to, whatever the parser's specific
// reason was.
const AppError kUnreadable = {ErrorKind::InvalidBackup,
                              "That file could not be read as a Tessavol backup. It may be from "
                              "another program, or damaged."};

// These are the four required top-level members with valid values, written without braces so
// document() can splice more members after them.
constexpr std::string_view kHeader =
    R"("format": "tessavol.backup", "version": 4, "appVersion": "1.0.3", "exportedAt": 1700000000000)";

// Wraps kHeader in braces and adds members after a comma when any are given. For example,
// document(R"("a": 1)") yields {<header>, "a": 1}, and document() alone is a header-only backup.
std::string document(std::string_view members = {}) {
  std::string text = "{";
  text.append(kHeader);
  if (!members.empty()) text.append(", ").append(members);
  return text + "}";
}

class BackupFileTest : public ::testing::Test {
 protected:
  // Every call writes the same backup.json, overwriting whatever an earlier call in the same test
  // left there.
  Result<BackupOnDisk> read_text(std::string_view text) {
    write_file(dir_ / "backup.json", text);
    return read_backup_file((dir_ / "backup.json").string());
  }
  // The error of reading then validating text, or nothing when both pass.
  std::optional<AppError> refusal(std::string_view text) {
    // A reading failure returns before validation, so validate_backup only ever sees text that
    // parsed into a BackupOnDisk.
    auto read = read_text(text);
    if (!read) return read.error();
    auto valid = validate_backup(read->file);
    if (!valid) return valid.error();
    return std::nullopt;
  }

  // Each test gets a fresh directory, so files never carry over between tests.
  TempDir dir_;
};

TEST_F(BackupFileTest, HeaderAloneIsAValidEmptyBackup) {
  // Whitespace before and after the document must be accepted.
  auto read = read_text("  \n" + document() + "\n\t ");
  ASSERT_TRUE(read) << read.error().text;
  EXPECT_TRUE(validate_backup(read->file));
  const auto& file = read->file;
  EXPECT_EQ(file.app_version, "1.0.3");
  EXPECT_EQ(file.exported_at, 1700000000000);
  // Every collection left out of a header-only document must read as empty.
  EXPECT_TRUE(file.notes.empty() && file.vocabulary.empty() && file.tags.empty() &&
              file.folders.empty() && file.groups.empty() && file.group_memberships.empty() &&
              file.settings.empty() && file.review_history.empty());
  // The byte count covers the whole file, including the three whitespace characters on each side,
  // hence the + 6.
  EXPECT_EQ(read->bytes, document().size() + 6);
}

TEST_F(BackupFileTest, RefusesWhatIsNotAReadableBackup) {
  // The cases cover: empty text, a non-object, trailing content, a missing exportedAt, and
  // duplicated format or exportedAt keys. They also cover version as a string, negative, or one
  // past the 32-bit unsigned range; a fractional exportedAt; and a non-string format. Then come
  // collections of the wrong type, mistyped or duplicated settings and tag fields, an unknown
  // status, vocabulary without tags, a note lacking a member the reader needs, a membership
  // without createdAt, history without intervalDays, and a non-boolean hintUsed.
  const std::string cases[] = {
      "",
      "[]",
      "not json",
      document() + " x",
      document() + "{}",
      R"({"format": "tessavol.backup", "version": 4, "appVersion": "1.0.3"})",
      document(R"("format": "tessavol.backup")"),
      document(R"("exportedAt": 5)"),
      R"({"format": "tessavol.backup", "version": "4", "appVersion": "1", "exportedAt": 1})",
      R"({"format": "tessavol.backup", "version": -1, "appVersion": "1", "exportedAt": 1})",
      R"({"format": "tessavol.backup", "version": 4294967296, "appVersion": "1", "exportedAt": 1})",
      R"({"format": "tessavol.backup", "version": 4, "appVersion": "1", "exportedAt": 1.5})",
      R"({"format": 1, "version": 4, "appVersion": "1", "exportedAt": 1})",
      document(R"("notes": {})"),
      document(R"("settings": {"theme": 1})"),
      document(R"("settings": {"theme": "dark", "theme": "light"})"),
      document(R"("settings": [])"),
      document(
          R"("tags": [{"id": "t", "name": "a", "color": "#fff", "isSystem": false, "createdAt": 1, "id": "u"}])"),
      document(
          R"("tags": [{"id": "t", "name": "a", "color": "#fff", "isSystem": "no", "createdAt": 1}])"),
      document(
          R"("vocabulary": [{"id": "v", "word": "w", "status": "new", "isFavorite": false, "reviewEase": 2.5,
                 "reviewIntervalDays": 0, "reviewRepetitions": 0, "createdAt": 1, "updatedAt": 1}])"),
      document(
          R"("vocabulary": [{"id": "v", "word": "w", "status": "forgotten", "isFavorite": false,
                 "reviewEase": 2.5, "reviewIntervalDays": 0, "reviewRepetitions": 0, "createdAt": 1,
                 "updatedAt": 1, "tags": []}])"),
      document(
          R"("notes": [{"id": "n", "title": "t", "contentHtml": "", "contentText": "", "wordCount": 0,
                 "charCount": 0, "isFavorite": false, "isListening": false, "createdAt": 1}])"),
      document(R"("groupMemberships": [{"groupId": "g", "vocabularyId": "v"}])"),
      document(R"("reviewHistory": [{"vocabularyId": "v", "reviewedAt": 1, "outcome": "again"}])"),
      document(
          R"("reviewHistory": [{"vocabularyId": "v", "reviewedAt": 1, "outcome": "again", "intervalDays": 0,
                 "hintUsed": 1}])"),
  };
  // Every case must fail with kUnreadable, whether the read or the validation step caught it.
  for (const auto& text : cases) EXPECT_EQ(refusal(text), kUnreadable) << text;
}

TEST_F(BackupFileTest, TheParsersReasonIsLoggedNeverShown) {
  // The capture must exist before refusal runs, so the warning logged during reading is recorded.
  LogCapture log;
  const auto path = (dir_ / "backup.json").string();
  // Passing format through document() repeats the key, which is a parse failure whose detail must
  // reach only the log.
  EXPECT_EQ(refusal(document(R"("format": "x")")), kUnreadable);
  EXPECT_EQ(log.of("tessavol_lib::commands::backup"),
            std::vector<std::string>{"WARN|" + path +
                                     " is not a readable backup: duplicate field `format`"});
}

TEST_F(BackupFileTest, FormatAndVersionAreCheckedExactly) {
  // A document that parses but names a different format gets this message instead of kUnreadable.
  const AppError not_backup = {ErrorKind::InvalidBackup, "That file is not a Tessavol backup."};
  // Format is compared exactly, with no case folding or trimming. Version 0 passes, and only
  // versions above 4 are refused, with the number in the message. A foreign format with version 9
  // reports not_backup, so format is checked before version.
  const struct {
    std::string text;
    std::optional<AppError> error;
  } cases[] = {
      {R"({"format": "Tessavol.backup", "version": 4, "appVersion": "1", "exportedAt": 1})",
       not_backup},
      {R"({"format": "tessavol.backup ", "version": 4, "appVersion": "1", "exportedAt": 1})",
       not_backup},
      {R"({"format": "tessavol.backup", "version": 0, "appVersion": "1", "exportedAt": 1})",
       std::nullopt},
      {R"({"format": "tessavol.backup", "version": 5, "appVersion": "1", "exportedAt": 1})",
       AppError{
           ErrorKind::InvalidBackup,
           "That backup was made by a newer version of Tessavol (format 5). Please update first."}},
      {R"({"format": "other", "version": 9, "appVersion": "1", "exportedAt": 1})", not_backup},
  };
  // An empty expected error means both reading and validation must pass.
  for (const auto& c : cases) EXPECT_EQ(refusal(c.text), c.error) << c.text;
}

TEST_F(BackupFileTest, OptionalKeysReadAsTheirDefaultsAndUnknownKeysAreIgnored) {
  // The unknown comment member must be skipped whatever it holds.
  auto read = read_text(document(R"(
    "comment": {"anything": [1, 2]},
    "vocabulary": [{"id": "v", "word": "w", "status": "learned", "isFavorite": true, "reviewEase": 3,
                    "reviewIntervalDays": 4, "reviewRepetitions": 5, "createdAt": 6, "updatedAt": 7, "tags": []}],
    "reviewHistory": [{"vocabularyId": "v", "reviewedAt": 1, "outcome": "again", "intervalDays": 2}],
    "groups": [{"id": "g", "name": "Group", "createdAt": 1, "updatedAt": 2}],
    "settings": {"zeta": "1", "alpha": "2"})"));
  ASSERT_TRUE(read) << read.error().text;
  const auto& file = read->file;
  ASSERT_EQ(file.vocabulary.size(), 1u);
  EXPECT_TRUE(file.vocabulary[0].senses.empty());
  EXPECT_TRUE(file.vocabulary[0].groups.empty());
  // The integer 3 must be accepted for the floating-point review ease.
  EXPECT_EQ(file.vocabulary[0].review_ease, 3.0);
  // recall_evidence is absent from the input, so it must read as zero.
  EXPECT_EQ(file.vocabulary[0].recall_evidence, 0);
  ASSERT_EQ(file.review_history.size(), 1u);
  EXPECT_EQ(file.review_history[0],
            (ReviewHistoryEntry{
                .vocabulary_id = "v", .reviewed_at = 1, .outcome = "again", .interval_days = 2}));
  ASSERT_EQ(file.groups.size(), 1u);
  // A group without folderId reads with no folder.
  EXPECT_EQ(file.groups[0].folder_id, std::nullopt);
  // Settings written zeta first must equal a BackupSettings built alpha first.
  EXPECT_EQ(file.settings, (BackupSettings{{"alpha", "2"}, {"zeta", "1"}}));
}

TEST_F(BackupFileTest, AFileOfExactlySixtyFourMebibytesIsReadAndOneByteMoreIsRefusedUnread) {
  std::string text = document();
  // Padding with spaces to exactly kBackupMaxBytes keeps the JSON valid, so success here shows the
  // limit is inclusive.
  text.append(kBackupMaxBytes - text.size(), ' ');
  auto read = read_text(text);
  ASSERT_TRUE(read) << read.error().text;
  EXPECT_EQ(read->bytes, kBackupMaxBytes);

  // Zero bytes would be refused as unreadable if they were read at all.
  const auto path = dir_ / "large.json";
  {
    // ftruncate grows the empty file to one byte past the limit without writing any data.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kBackupMaxBytes + 1)), 0);
    ::close(fd);
  }
  // This expected error must name the file as too large rather than unreadable.
  EXPECT_EQ(read_backup_file(path.string()),
            std::unexpected(AppError{ErrorKind::InvalidBackup,
                                     "That file is too large to be a Tessavol backup."}));
}

TEST_F(BackupFileTest, EachArrayHoldsAtMostTwoHundredThousandElements) {
  // Builds a groupMemberships array of count identical records joined by commas. The repeated ids
  // are accepted at the limit, so only the count matters.
  const auto memberships = [](std::size_t count) {
    std::string list = R"("groupMemberships": [)";
    for (std::size_t i = 0; i < count; ++i)
      list.append(i == 0 ? "" : ",").append(R"({"groupId":"g","vocabularyId":"v","createdAt":1})");
    return document(list + "]");
  };
  EXPECT_EQ(refusal(memberships(kBackupMaxElements)), std::nullopt);
  // One element past the limit gives a size error rather than kUnreadable.
  EXPECT_EQ(refusal(memberships(kBackupMaxElements + 1)),
            (AppError{ErrorKind::InvalidBackup, "That backup is too large to import."}));
}

TEST_F(BackupFileTest, FilesThatCannotBeUsedAreIoErrors) {
  // A lone 0xE9 byte makes the file invalid UTF-8, which must come back as an Io error, not as an
  // unreadable backup.
  write_file(dir_ / "latin1.json", document(R"("appVersion": "caf)") + "\xE9\"}");
  const struct {
    std::string path;
    std::string text;
  } cases[] = {
      {(dir_ / "missing.json").string(), "that file no longer exists"},
      {dir_.path().string(), "that is a folder, not a file"},
      {(dir_ / "latin1.json").string(), "the file could not be used"},
  };
  // The paths carry spaces on both sides, so read_backup_file must trim the path before opening
  // it.
  for (const auto& c : cases)
    EXPECT_EQ(read_backup_file("  " + c.path + " "),
              std::unexpected(AppError{ErrorKind::Io, c.text}))
        << c.path;
}

TEST(BackupWriterTest, WritesTwoSpaceIndentedKeysInOrderWithoutATrailingLineBreak) {
  BackupFile file;
  file.app_version = "1.0.3";
  file.exported_at = 42;
  VocabularyItem item;
  item.id = "v";
  // The word mixes non-ASCII text with double quotes, to check that the quotes are escaped and the
  // other characters are written as they are.
  item.word = "oʻzbek \"so'z\"";
  // This whole value must be written as 3.0, not 3 (checked below).
  item.review_ease = 3.0;
  Tag tag;
  tag.id = "t";
  tag.name = "T";
  tag.color = "#fff";
  item.tags.push_back(tag);
  file.vocabulary.push_back(item);
  file.settings = {{"theme", "dark"}};
  auto text = write_backup(file);
  ASSERT_TRUE(text);
  // The expected prefix fixes the member order, with notes before vocabulary and empty collections
  // written as [].
  EXPECT_TRUE(text->starts_with(
      "{\n  \"format\": \"tessavol.backup\",\n  \"version\": 4,\n  \"appVersion\": "
      "\"1.0.3\",\n  \"exportedAt\": 42,\n  \"notes\": [],\n  \"vocabulary\": [\n    {\n"
      "      \"id\": \"v\",\n      \"word\": \"oʻzbek \\\"so'z\\\"\",\n"))
      << *text;
  EXPECT_NE(text->find("\"reviewEase\": 3.0,"), std::string::npos);
  // The expected ending has settings written as an object, reviewHistory last, and no final line
  // break.
  EXPECT_TRUE(text->ends_with(
      "  \"folders\": [],\n  \"groups\": [],\n  \"groupMemberships\": [],\n  \"settings\": "
      "{\n    \"theme\": \"dark\"\n  },\n  \"reviewHistory\": []\n}"))
      << *text;

  auto parsed = json::parse_strict(*text);
  ASSERT_TRUE(parsed);
  // Dumping the parsed text again with two-space indentation must reproduce it byte for byte.
  EXPECT_EQ(parsed->dump(2), *text);
  // read_backup works on an already parsed document, and the round trip must keep the word and its
  // tag list.
  auto back = read_backup(*parsed);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->vocabulary[0].word, item.word);
  EXPECT_EQ(back->vocabulary[0].tags, item.tags);
}

}  // namespace
}  // namespace tessavol::records
