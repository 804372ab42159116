/*
 * Tests the file commands in files.hpp: note import, text reading, note export and
 * content_to_cache, along with the pure helpers split_title and is_markdown_path. The helper tests
 * are tables of inputs and expected outputs. The command tests use a fixture that writes files
 * under TestApp's data directory, calls commands by name and counts notes through the db layer.
 * The failure tests pair an IO code and a fixed user-facing message with warnings captured under
 * the files log target. They expect one warning for each failing call.
 */
#include "commands/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "db/notes.hpp"
#include "support/file_contents.hpp"
#include "support/log_capture.hpp"
#include "support/test_app.hpp"

namespace tessavol::commands {
namespace {

using testing::Json;
using testing::LogCapture;
using testing::read_file;
using testing::Reply;
using testing::TestApp;
using testing::write_file;

// The log target under which the file commands' warnings are captured.
constexpr std::string_view kFilesLog = "tessavol_lib::commands::files";

TEST(SplitTitleTest, TakesAHashTitleOffTheTopElseUsesTheFileStem) {
  const struct {
    std::string text, path, title, body;
  } cases[] = {
      {"\xEF\xBB\xBF\n\r\n  # Word\n\n  body text\n", "/x/file.txt", "Word", "body text\n"},
      {"#  Spaced  \r\nbody", "n.md", "Spaced", "body"},
      {"# Title", "a.md", "Title", ""},
      {"# \nrest", "/x/notes.txt", "notes", "# \nrest"},
      {"\n\nplain", "/x/notes.txt", "notes", "plain"},
      {"\t# T", "n.txt", "n", "\t# T"},
      {"#Title", "/x/a.tar.gz", "a.tar", "#Title"},
      {"x", "/x/.bashrc", ".bashrc", "x"},
      {"x", "/x/ story.txt", " story", "x"},
      {"x", "/x/   .txt", "Imported note", "x"},
      {"x", "/", "Imported note", "x"},
      {"x", "", "Imported note", "x"},
      {"x", "/x/na\xffme.txt", "na\uFFFDme", "x"},
  };
  for (const auto& c : cases) {
    const auto split = split_title(c.text, c.path);
    EXPECT_EQ(split.title, c.title) << c.path;
    EXPECT_EQ(split.body, c.body) << c.path;
  }
}

TEST(IsMarkdownPathTest, JudgesByTheEndOfThePathOnly) {
  // Only a final .md or .markdown counts, in any case. A trailing space or a folder named x.md
  // does not count.
  const std::pair<std::string, bool> cases[] = {
      {"a.md", true}, {"/x/A.MD", true}, {"b.Markdown", true}, {"c.txt", false},
      {"md", false},  {"x.mdx", false},  {"notes.md ", false}, {"/x.md/notes", false},
  };
  for (const auto& [path, markdown] : cases) EXPECT_EQ(is_markdown_path(path), markdown) << path;
}

class FilesCommandsTest : public ::testing::Test {
 protected:
  std::filesystem::path file(std::string_view name, std::string_view bytes) {
    const auto path = t.data_dir() / name;
    write_file(path, bytes);
    return path;
  }
  Reply import(const std::filesystem::path& path) {
    return t.call("notes_import_file", {{"path", path.string()}});
  }
  Reply open(const std::filesystem::path& path) {
    return t.call("reading_open_text", {{"path", path.string()}});
  }
  // Counts notes by listing them with a default filter.
  std::size_t note_count() {
    return t.with_db([](auto& db) { return db::list_notes(db, {}).value().size(); });
  }
  std::string create_note(std::string title, std::string html) {
    return t.with_db([&](auto& db) {
      return db::create_note(db, {.title = std::move(title),
                                  .content_html = std::move(html),
                                  .content_text = std::nullopt,
                                  .is_listening = false})
          .value()
          .id;
    });
  }
  Reply export_note(const std::string& id, const std::string& path) {
    return t.call("notes_export_file", {{"id", id}, {"path", path}});
  }

  TestApp t;
};

TEST_F(FilesCommandsTest, FileOfExactlyTheLimitIsImportedAndOneByteMoreIsRefused) {
  // A file of exactly kMaxTextFileBytes passes both import and reading.
  const auto at_limit = file("limit.txt", std::string(kMaxTextFileBytes, 'a'));
  const auto reply = import(at_limit);
  ASSERT_TRUE(reply.ok()) << reply.message();
  EXPECT_EQ(reply.value["title"], "limit");
  EXPECT_EQ(reply.value["contentHtml"], "<p>" + std::string(kMaxTextFileBytes, 'a') + "</p>");
  EXPECT_EQ(open(at_limit).value["body"], std::string(kMaxTextFileBytes, 'a'));

  const auto over = file("over.txt", std::string(kMaxTextFileBytes + 1, 'a'));
  // One extra byte is refused with a different message for each command. The note count of 1 shows
  // that the refused import created nothing.
  EXPECT_EQ(import(over).message(), "That file is too large to import as a note.");
  EXPECT_EQ(open(over).message(), "That file is too large to open for reading.");
  EXPECT_EQ(import(over).code(), "VALIDATION");
  EXPECT_EQ(note_count(), 1u);
}

// Opening is checked on the open file: a folder, a pipe without a writer and a device are
// refused at once instead of blocking or reading without end.
TEST_F(FilesCommandsTest, FoldersPipesAndDevicesAreRefusedAsUnreadable) {
  const auto fifo = t.data_dir() / "pipe.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::filesystem::path path;
    std::string reason;
  } cases[] = {
      {t.data_dir(), "Is a directory"},
      {fifo, "Invalid argument"},
      {"/dev/zero", "Invalid argument"},
  };
  for (const auto& c : cases) {
    LogCapture log;
    // Import and reading report the same IO error, and each logs its own warning, which is why the
    // two captured lines are identical.
    for (const auto& reply : {import(c.path), open(c.path)}) {
      EXPECT_EQ(reply.code(), "IO") << c.path;
      EXPECT_EQ(reply.message(), "File operation failed: that file could not be read") << c.path;
    }
    const auto warning = "WARN|could not read " + c.path.string() + ": " + c.reason;
    EXPECT_EQ(log.of(std::string(kFilesLog)), (std::vector<std::string>{warning, warning}));
  }
  EXPECT_EQ(note_count(), 0u);
}

TEST_F(FilesCommandsTest, FileWithoutReadPermissionIsUnreadable) {
  // The superuser ignores file modes, so the permission check cannot fail when running as root.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser may read anything";
  const auto locked = file("locked.txt", "secret");
  ::chmod(locked.c_str(), 0);
  LogCapture log;
  for (const auto& reply : {import(locked), open(locked)})
    EXPECT_EQ(reply.message(), "File operation failed: that file could not be read");
  const auto warning = "WARN|could not read " + locked.string() + ": Permission denied";
  EXPECT_EQ(log.of(std::string(kFilesLog)), (std::vector<std::string>{warning, warning}));
}

TEST_F(FilesCommandsTest, MissingFileAndNulInThePathCannotBeOpened) {
  const auto missing = (t.data_dir() / "missing.txt").string();
  // The path holds an embedded NUL byte after a real file's name, and it must fail like a missing
  // file instead of opening that file.
  const auto with_nul = file("a", "x").string() + std::string(1, '\0') + "b.txt";
  for (const auto& path : {missing, with_nul}) {
    LogCapture log;
    for (const auto& command : {"notes_import_file", "reading_open_text"}) {
      const auto reply = t.call(command, {{"path", path}});
      EXPECT_EQ(reply.code(), "IO");
      EXPECT_EQ(reply.message(), "File operation failed: that file could not be opened");
    }
    EXPECT_EQ(log.of(std::string(kFilesLog)).size(), 2u);
  }
  // A missing file fails at stat, so its warning reads "could not stat", unlike the "could not
  // read" warnings for files that exist.
  LogCapture log;
  import(missing);
  EXPECT_EQ(
      log.of(std::string(kFilesLog)),
      std::vector<std::string>{"WARN|could not stat " + missing + ": No such file or directory"});
}

TEST_F(FilesCommandsTest, ImportDecodesConvertsAndTitlesTheFile) {
  const struct {
    std::string name, bytes, title, html, text;
  } cases[] = {
      {"bad.txt",
       "a\xff"
       "b\xe2\x82"
       "c\xf0\x80\x80",
       "bad", "<p>a\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFD</p>", "a\uFFFDb\uFFFDc\uFFFD\uFFFD\uFFFD"},
      {"bom.txt", "\xEF\xBB\xBF\n\n# Word\n\n\nFirst para", "Word", "<p>First para</p>",
       "First para"},
      {"plain.txt", "x < y\n\n", "plain", "<p>x &lt; y</p>", "x < y"},
      {"quotes.txt", "He said \"hi\" & 'bye'\r\n  indented\r\n", "quotes",
       "<p>He said \"hi\" &amp; 'bye'</p><p>  indented</p>", "He said \"hi\" & 'bye'\nindented"},
      {"blank.txt", "\n \n\t\n", "blank", "<p></p>", ""},
      {"notes.MD", "# Title\n\n- a\n- **b** <i>", "Title",
       "<ul><li><p>a</p></li><li><p><strong>b</strong> &lt;i&gt;</p></li></ul>", "a\nb <i>"},
      {"head.markdown", "# \n", "head", "<p>#</p>", "#"},
  };
  for (const auto& c : cases) {
    const auto reply = import(file(c.name, c.bytes));
    ASSERT_TRUE(reply.ok()) << c.name << ": " << reply;
    EXPECT_EQ(reply.value["title"], c.title) << c.name;
    EXPECT_EQ(reply.value["contentHtml"], c.html) << c.name;
    EXPECT_EQ(reply.value["contentText"], c.text) << c.name;
    EXPECT_EQ(reply.value["isListening"], false);
    EXPECT_EQ(reply.value["isFavorite"], false);
  }
}

TEST_F(FilesCommandsTest, ImportedNoteTooLargeForTheStoreIsRefusedAndNothingIsCreated) {
  // The file is within the size limit, but escaping each < as &lt; makes the HTML larger than the
  // store accepts, so no note is created.
  const auto reply = import(file("big.txt", std::string(kMaxTextFileBytes, '<')));
  EXPECT_EQ(reply.message(), "This note is too large to save. Try splitting it into two notes.");
  EXPECT_EQ(note_count(), 0u);
}

TEST_F(FilesCommandsTest, ReadingAnswersMarkdownAsPlainTextAndPlainTextUnchanged) {
  const auto markdown = file("read.md", "# T\n\nSome **bold** [link](http://a) & <b>\n- item");
  // Leading spaces before # still make a title, as in split_title, and plain text keeps its
  // markdown characters unchanged.
  const auto plain = file("read.txt", "  # not a title\nline *two*\n");
  const struct {
    std::string path;
    Json expected;
  } cases[] = {
      {markdown.string(), {{"title", "T"}, {"body", "Some bold link & <b>\nitem"}}},
      {"  " + markdown.string() + " \n", {{"title", "T"}, {"body", "Some bold link & <b>\nitem"}}},
      {plain.string(), {{"title", "not a title"}, {"body", "line *two*\n"}}},
  };
  for (const auto& c : cases) {
    const auto reply = t.call("reading_open_text", {{"path", c.path}});
    ASSERT_TRUE(reply.ok()) << reply;
    EXPECT_EQ(reply.value.dump(), c.expected.dump()) << c.path;
  }
}

TEST_F(FilesCommandsTest, ExportWritesMarkdownAndPlainTextByteForByte) {
  const auto essay = create_note("  Essay  ",
                                 "<h2>Intro</h2><p>Hello <strong>world</strong> &amp; you</p>"
                                 "<ol><li><p>one</p></li><li><p>two</p></li></ol>");
  // A blank title is exported with no heading line at all.
  const auto untitled = create_note(" ", "<p>Just text</p><p>More</p>");
  const auto empty = create_note("T", "");
  const struct {
    std::string id, name, format, bytes;
  } cases[] = {
      {essay, "essay.md", "markdown",
       "# Essay\n\n## Intro\n\nHello **world** & you\n\n1. one\n2. two\n"},
      {essay, "essay.TXT", "txt", "Essay\n\nIntro\nHello world & you\none\ntwo\n"},
      {untitled, "untitled.markdown", "markdown", "Just text\n\nMore\n"},
      {untitled, "untitled.txt", "txt", "Just text\nMore"},
      {empty, "empty.md", "markdown", "# T\n\n\n"},
      {empty, "empty", "txt", "T\n\n\n"},
  };
  for (const auto& c : cases) {
    const auto path = (t.data_dir() / c.name).string();
    const auto reply = export_note(c.id, path);
    ASSERT_TRUE(reply.ok()) << reply;
    EXPECT_EQ(reply.value.dump(),
              Json({{"path", path}, {"format", c.format}, {"bytes", c.bytes.size()}}).dump());
    EXPECT_EQ(read_file(path), c.bytes) << c.name;
  }
}

TEST_F(FilesCommandsTest, ExportSavesIntoMissingNestedFolders) {
  const auto id = create_note("Note", "<p>x</p>");
  const auto path = t.data_dir() / "a/b/c/note.md";
  const auto reply = export_note(id, path.string());
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(read_file(path), "# Note\n\nx\n");
}

// The file is written at the trimmed path, while the format is judged on the path as given.
TEST_F(FilesCommandsTest, ExportWritesToTheTrimmedPathInTheFormatOfTheGivenPath) {
  const auto id = create_note("Note", "<p>x</p>");
  const auto path = t.data_dir() / "note.md";
  // The spaces mean the given path does not end in .md, so the 8 bytes "Note\n\nx\n" are written
  // as txt.
  const auto reply = export_note(id, "  " + path.string() + "  ");
  ASSERT_TRUE(reply.ok()) << reply;
  EXPECT_EQ(reply.value.dump(),
            Json({{"path", path.string()}, {"format", "txt"}, {"bytes", 8}}).dump());
  EXPECT_EQ(read_file(path), "Note\n\nx\n");
}

TEST_F(FilesCommandsTest, ExportChecksTheDestinationBeforeTheNote) {
  const auto id = create_note("Note", "<p>x</p>");
  // The destination is checked before the note. A blank path or a folder is refused even for an
  // unknown id, and only a valid path reaches NOT_FOUND.
  const struct {
    std::string id, path, code, message;
  } cases[] = {
      {"no-such-note", "  ", "VALIDATION", "Choose where to save the file."},
      {id, t.data_dir().string(), "VALIDATION", "That is a folder. Choose a file name as well."},
      {"no-such-note", (t.data_dir() / "x.md").string(), "NOT_FOUND",
       "That note could not be found"},
  };
  for (const auto& c : cases) {
    const auto reply = export_note(c.id, c.path);
    EXPECT_EQ(reply.code(), c.code) << c.path;
    EXPECT_EQ(reply.message(), c.message) << c.path;
  }
  // No refused export leaves a file behind.
  EXPECT_FALSE(std::filesystem::exists(t.data_dir() / "x.md"));
}

TEST_F(FilesCommandsTest, ConcurrentExportsToNamesDifferingInExtensionKeepTheirOwnContent) {
  const auto id = create_note("Shared", "<p>" + std::string(5000, 'w') + "</p>");
  const auto markdown_bytes = "# Shared\n\n" + std::string(5000, 'w') + "\n";
  const auto text_bytes = "Shared\n\n" + std::string(5000, 'w') + "\n";
  const auto export_repeatedly = [&](std::string name, const std::string& expected,
                                     bool& all_kept) {
    const auto path = (t.data_dir() / name).string();
    // Each thread stops at the first failed or mismatched round, and it writes only its own flag.
    for (int round = 0; round < 100 && all_kept; ++round)
      all_kept = export_note(id, path).ok() && read_file(path) == expected;
  };
  bool markdown_kept = true;
  bool text_kept = true;
  std::thread markdown(export_repeatedly, "notes.md", std::cref(markdown_bytes),
                       std::ref(markdown_kept));
  std::thread text(export_repeatedly, "notes.txt", std::cref(text_bytes), std::ref(text_kept));
  markdown.join();
  text.join();
  EXPECT_TRUE(markdown_kept);
  EXPECT_TRUE(text_kept);
}

TEST_F(FilesCommandsTest, ContentToCacheAnswersTheTrimmedLocationAndRefusesContentUris) {
  const struct {
    std::string uri;
    Json expected;  // the answer, or null for the refusal
  } cases[] = {
      {"content://media/external/1", nullptr},
      {"  content://x", nullptr},
      {"  /home/me/a b.txt \n", "/home/me/a b.txt"},
      {"Content://x", "Content://x"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const auto reply = t.call("content_to_cache", {{"uri", c.uri}});
    if (c.expected.is_null()) {
      EXPECT_EQ(reply.code(), "IO") << c.uri;
      EXPECT_EQ(reply.message(), "File operation failed: that file could not be opened");
    } else {
      ASSERT_TRUE(reply.ok()) << reply;
      EXPECT_EQ(reply.value, c.expected);
    }
  }
}

}  // namespace
}  // namespace tessavol::commands
