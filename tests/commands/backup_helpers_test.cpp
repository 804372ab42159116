/*
 * Tests the backup helpers that check a save path, write a file atomically through a staging
 * folder, and turn file errors into short phrases. The checks cover the target, the folders around
 * it, the staging folder under a separate data folder, and the warnings logged. Cases include a
 * process killed mid-write, a target on another file system, a failed rename and two threads
 * saving at once.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "commands/backup.hpp"
#include "support/file_contents.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace tessavol::commands {
namespace {

using testing::LogCapture;
using testing::names_in;
using testing::read_file;
using testing::TempDir;
using testing::write_file;

// Builds the Io error the helpers return, for comparison with their results.
AppError io(std::string text) {
  return {ErrorKind::Io, std::move(text)};
}

// None of these cases may create anything, not even folders. A NUL inside the path gives a generic
// Io error rather than a validation error.
TEST(ValidateSavePathTest, RefusesBlankPathsFoldersAndNulCharacters) {
  TempDir dir;
  const struct {
    std::string path;
    AppError error;
  } cases[] = {
      {"", validation_error("Choose where to save the file.")},
      {" \t\n ", validation_error("Choose where to save the file.")},
      {dir.path().string(), validation_error("That is a folder. Choose a file name as well.")},
      {"  " + dir.path().string() + "/  ",
       validation_error("That is a folder. Choose a file name as well.")},
      {(dir / "a").string() + std::string(1, '\0') + "b.md", io("the file could not be used")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(validate_save_path(c.path), std::unexpected(c.error)) << c.path;
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// The path is trimmed, a bare relative name passes unchanged, and missing parent folders are
// created. A parent that is a plain file, as in plain/a.md, passes here because nothing needs
// creating; the write itself fails later.
TEST(ValidateSavePathTest, AcceptsTheTrimmedPathAndCreatesMissingFolders) {
  TempDir dir;
  write_file(dir / "plain", "x");
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"notes.md", "notes.md"},
      {"  " + (dir / "a.md").string() + " \n", (dir / "a.md").string()},
      {(dir / "x/y/z/a.md").string(), (dir / "x/y/z/a.md").string()},
      {(dir / "plain/a.md").string(), (dir / "plain/a.md").string()},
  };
  for (const auto& c : cases) EXPECT_EQ(validate_save_path(c.path), c.expected) << c.path;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "x/y/z"));
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"plain", "x"}));
}

// Creating plain/sub fails with ENOTDIR because plain is a file. The single warning names the
// folder and the system's message.
TEST(ValidateSavePathTest, FolderThatCannotBeCreatedIsAnIoErrorAndLogged) {
  TempDir dir;
  write_file(dir / "plain", "x");
  LogCapture log;
  EXPECT_EQ(validate_save_path((dir / "plain/sub/a.md").string()),
            std::unexpected(io("that folder could not be created")));
  const auto lines = log.of("tessavol_lib::commands::backup");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            "WARN|could not create " + (dir / "plain/sub").string() + ": Not a directory");
}

// The learner's folder and the program's data folder, whose staging folder the saves use.
class WriteFileAtomicallyTest : public ::testing::Test {
 protected:
  // Saves through the staging folder under the separate data folder, as the program does.
  Result<void> save(const std::filesystem::path& target, std::string_view bytes) {
    return write_file_atomically(target, bytes, staging_folder(data.path()));
  }
  std::set<std::string> staged() const { return names_in(staging_folder(data.path())); }

  TempDir dir;
  TempDir data;
};

// Each later save is shorter than the one before, so any leftover tail of the old bytes would
// show.
TEST_F(WriteFileAtomicallyTest, ReplacesTheTargetWholeAndLeavesNothingElse) {
  const auto target = dir / "notes.md";
  ASSERT_TRUE(save(target, "first version, rather long\n"));
  EXPECT_EQ(read_file(target), "first version, rather long\n");
  ASSERT_TRUE(save(target, "second"));
  EXPECT_EQ(read_file(target), "second");
  ASSERT_TRUE(save(target, ""));
  EXPECT_EQ(read_file(target), "");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"notes.md"});
  EXPECT_TRUE(staged().empty());
}

// The process dies in the middle of writing (the file-size limit kills it with SIGXFSZ): the
// target keeps its old bytes, nothing else appears in the learner's folder, and what the save
// left in the staging folder is gone after the next start.
TEST_F(WriteFileAtomicallyTest, ProcessKilledWhileWritingLeavesOnlyTheOldTarget) {
  const auto target = dir / "notebook.json";
  write_file(target, "old");
  const auto write_past_the_limit = [this, &target] {
    // Caps the files this process writes at 4096 bytes. The 1 MiB save exceeds the cap, so SIGXFSZ
    // arrives mid-write, and its default action ends the process.
    const rlimit limit{.rlim_cur = 4096, .rlim_max = 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    (void)save(target, std::string(1 << 20, 'x'));
    // Reached only if the save survived; a normal exit then fails the expectation of death by
    // signal.
    std::_Exit(0);
  };
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must see this test's folder
  EXPECT_EXIT(write_past_the_limit(), ::testing::KilledBySignal(SIGXFSZ), "");
  EXPECT_EQ(read_file(target), "old");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"notebook.json"});
  // The killed save leaves exactly one partial file in staging, which clear_staging_folder removes
  // as the next start would.
  EXPECT_EQ(staged().size(), 1u);
  clear_staging_folder(data.path());
  EXPECT_TRUE(staged().empty());
}

// A target on another file system than the staging folder is written beside itself.
TEST_F(WriteFileAtomicallyTest, TargetOnAnotherFileSystemIsStillReplacedWhole) {
  std::string other_template = "/dev/shm/tessavol-test-XXXXXX";
  struct stat shm {
  }, tmp{};
  // mkdtemp fills in the X's in place, hence the mutable string.
  if (::mkdtemp(other_template.data()) == nullptr) GTEST_SKIP() << "no /dev/shm here";
  const std::filesystem::path other = other_template;
  // Equal st_dev values mean both folders sit on one device, where the test could not reach the
  // cross-file-system path.
  if (::stat(other.c_str(), &shm) != 0 || ::stat(data.path().c_str(), &tmp) != 0 ||
      shm.st_dev == tmp.st_dev) {
    std::filesystem::remove_all(other);
    GTEST_SKIP() << "/dev/shm is on the temporary folder's file system";
  }
  const auto target = other / "notes.md";
  write_file(target, "old");
  // Results are read before the folder is removed and asserted afterwards, so a failing assertion
  // never leaves the /dev/shm folder behind.
  const auto saved = save(target, "new");
  const auto names = names_in(other);
  const auto bytes = read_file(target);
  std::filesystem::remove_all(other);
  ASSERT_TRUE(saved);
  EXPECT_EQ(bytes, "new");
  // Only the target remains: the temporary file written beside it has been renamed onto it.
  EXPECT_EQ(names, std::set<std::string>{"notes.md"});
  EXPECT_TRUE(staged().empty());
}

TEST_F(WriteFileAtomicallyTest, SavesIntoFoldersCreatedByTheCheck) {
  const auto path = validate_save_path((dir / "new/nested/notes.txt").string());
  ASSERT_TRUE(path);
  ASSERT_TRUE(save(*path, "saved"));
  EXPECT_EQ(read_file(dir / "new/nested/notes.txt"), "saved");
}

// A name ending in the temporary extension is replaced by a rename too, never rewritten in
// place: another link to the old file keeps the old bytes.
TEST_F(WriteFileAtomicallyTest, TargetWithTheTemporaryExtensionIsReplacedNotRewrittenInPlace) {
  // A rename points the name at a new file, so the hard link still reaches the old bytes.
  const auto target = dir / "draft.tmp-tessavol";
  write_file(target, "old");
  std::filesystem::create_hard_link(target, dir / "other-link");
  ASSERT_TRUE(save(target, "new"));
  EXPECT_EQ(read_file(target), "new");
  EXPECT_EQ(read_file(dir / "other-link"), "old");
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"draft.tmp-tessavol", "other-link"}));
}

// The target is a directory, so the final rename fails with EISDIR. The directory and its contents
// survive, and the staged file is removed.
TEST_F(WriteFileAtomicallyTest, FailedRenameLeavesTheTargetAndRemovesTheTemporaryFile) {
  std::filesystem::create_directory(dir / "folder");
  write_file(dir / "folder/inside", "kept");
  LogCapture log;
  EXPECT_EQ(save(dir / "folder", "bytes"), std::unexpected(io("that is a folder, not a file")));
  EXPECT_EQ(read_file(dir / "folder/inside"), "kept");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"folder"});
  EXPECT_TRUE(staged().empty());
  EXPECT_EQ(log.of("tessavol_lib::commands::backup"),
            std::vector<std::string>{"WARN|could not move into place " + (dir / "folder").string() +
                                     ": Is a directory"});
}

// ENOTDIR from a parent that is a file gives the generic phrase, and no file or folder is made.
TEST_F(WriteFileAtomicallyTest, ParentThatIsAFileFailsWithoutCreatingAnything) {
  write_file(dir / "plain", "x");
  EXPECT_EQ(save(dir / "plain/a.md", "bytes"), std::unexpected(io("the file could not be used")));
  EXPECT_EQ(read_file(dir / "plain"), "x");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"plain"});
}

TEST_F(WriteFileAtomicallyTest, FolderWithoutWritePermissionFailsAndCreatesNoFile) {
  // The superuser bypasses mode bits, so the refusal would not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may write anywhere";
  std::filesystem::create_directory(dir / "locked");
  ::chmod((dir / "locked").c_str(), 0500);
  EXPECT_EQ(save(dir / "locked/a.md", "bytes"),
            std::unexpected(io("you do not have permission to use that location")));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "locked"));
}

// Targets that differ only in their extension once shared one temporary file and could swap
// contents; every write must leave its own target holding its own bytes.
TEST_F(WriteFileAtomicallyTest, ConcurrentSavesToNamesDifferingInExtensionKeepTheirOwnContent) {
  // Stops at the first round whose save fails or whose read-back differs; each thread writes only
  // its own flag.
  const auto save_repeatedly = [this](std::string name, std::string content, bool& all_kept) {
    for (int round = 0; round < 200 && all_kept; ++round) {
      all_kept = save(dir / name, content).has_value() && read_file(dir / name) == content;
    }
  };
  bool markdown_kept = true;
  bool text_kept = true;
  // The two lengths, 4096 and 3000, make a swapped or mixed file fail the comparison. std::ref
  // lets the thread write back to this flag rather than to a copy.
  std::thread markdown(save_repeatedly, "notes.md", std::string(4096, 'm'),
                       std::ref(markdown_kept));
  std::thread text(save_repeatedly, "notes.txt", std::string(3000, 't'), std::ref(text_kept));
  markdown.join();
  text.join();
  EXPECT_TRUE(markdown_kept);
  EXPECT_TRUE(text_kept);
  EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"notes.md", "notes.txt"}));
}

// EACCES and EPERM share one phrase. Codes without a phrase of their own, such as ENOTDIR, EIO and
// EROFS, fall back to the generic one.
TEST(DescribeFileErrorTest, PhraseByKindOfFailure) {
  const std::pair<int, std::string> cases[] = {
      {ENOENT, "that file no longer exists"},
      {EACCES, "you do not have permission to use that location"},
      {EPERM, "you do not have permission to use that location"},
      {EISDIR, "that is a folder, not a file"},
      {ENOSPC, "there is not enough free space"},
      {ENOTDIR, "the file could not be used"},
      {EIO, "the file could not be used"},
      {EROFS, "the file could not be used"},
  };
  for (const auto& [code, phrase] : cases)
    EXPECT_EQ(describe_file_error({code, std::generic_category()}), phrase) << code;
}

}  // namespace
}  // namespace tessavol::commands
