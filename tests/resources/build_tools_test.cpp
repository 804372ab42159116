// The build steps that turn the committed sources of resources/ into the word lists compiled in
// and the dictionary file.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "sqlite.hpp"
#include "support/temp_dir.hpp"

namespace tessavol::testing {
namespace {

// Exit status from pclose plus everything the tool printed, stderr included, so a failed assertion
// can show the tool's own message.
struct Run {
  int status;
  std::string output;
};

// Each part is put in single quotes so a path with spaces stays one shell word. 2>&1 sends error
// messages into the captured output. The pipe is read in 4096-byte chunks until fread returns 0.
Run run_tool(const std::string& tool, const std::vector<std::filesystem::path>& args) {
  std::string command = "'" + tool + "'";
  for (const auto& arg : args) command += " '" + arg.string() + "'";
  command += " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  // Status -1 fails every check that expects a zero status.
  if (pipe == nullptr) return {-1, "popen failed"};
  std::string output;
  char buffer[4096];
  while (const auto n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  return {::pclose(pipe), output};
}

void write(const std::filesystem::path& path, const std::string& text) {
  // Binary mode writes the text byte for byte, so a \r\n line ending reaches the tool unchanged.
  std::ofstream(path, std::ios::binary) << text;
}

TEST(DictionaryBuildToolTest, BuildsTheTableInFileNameAndLineOrderSkippingCommentsAndBlankLines) {
  TempDir dir;
  // b.tsv is passed before a.tsv, yet the expected ids put a.tsv's rows first, so sources are
  // taken in file-name order. The trailing \r must also be dropped for the last field to read
  // countable.
  write(dir / "b.tsv", "# second file\nbook\tnoun\t/bʊk/\tkitob\tcountable\r\n\n");
  // The line of spaces counts as blank and is skipped. An empty transcript or fifth field is
  // stored as NULL.
  write(dir / "a.tsv",
        "# first file\ngo\tverb\t/ɡəʊ/\tbormoq, ketmoq\t\n   \ngo\tnoun\t\tnavbat\tcountable\n");
  const auto db_file = dir / "out" / "dictionary_uz.db";
  std::filesystem::create_directories(db_file.parent_path());
  const auto run = run_tool(TESSAVOL_DICTIONARY_TOOL, {db_file, dir / "b.tsv", dir / "a.tsv"});
  ASSERT_EQ(run.status, 0) << run.output;
  auto conn = sqlite::Connection::open(db_file, sqlite::Connection::kReadOnly);
  ASSERT_TRUE(conn.has_value());
  auto rows = conn->query(
      "SELECT id, english, type, transcript, uzbek, countable FROM dictionary ORDER BY id",
      [](const sqlite::Row& row) {
        // Each row becomes the id and then the five columns joined by |, with NULL for an SQL
        // NULL, e.g. 2|go|noun|NULL|navbat|countable.
        std::string line = std::to_string(row.get<std::int64_t>(0));
        for (int i = 1; i < 6; ++i)
          line += "|" + row.get<std::optional<std::string>>(i).value_or("NULL");
        return line;
      });
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(*rows, (std::vector<std::string>{"1|go|verb|/ɡəʊ/|bormoq, ketmoq|NULL",
                                             "2|go|noun|NULL|navbat|countable",
                                             "3|book|noun|/bʊk/|kitob|countable"}));
  // The journal mode must be delete rather than WAL, so the built database is one file.
  EXPECT_EQ(conn->query_value<std::string>("PRAGMA journal_mode"), Result<std::string>("delete"));
  EXPECT_EQ(
      conn->query_value<std::string>(
          "SELECT sql FROM sqlite_master WHERE name = 'idx_dictionary_english'"),
      Result<std::string>("CREATE INDEX idx_dictionary_english ON dictionary(lower(english))"));
}

struct MalformedCase {
  std::string name;
  std::string source;
  std::string message;
};

TEST(DictionaryBuildToolTest, AMalformedLineFailsWithItsFileAndLineAndWritesNothing) {
  const std::vector<MalformedCase> cases = {
      {"four fields", "# c\ngo\tverb\t\tbormoq\t\nrun\tverb\tyugurmoq\t\n",
       "bad.tsv:3: expected 5 tab-separated fields, found 4"},
      {"six fields", "go\tverb\t\tbormoq\t\t\n",
       "bad.tsv:1: expected 5 tab-separated fields, found 6"},
      {"no English word", "\n \tverb\t\tbormoq\t\n", "bad.tsv:2: the English word is empty"},
      {"no Uzbek text", "go\tverb\t/ɡəʊ/\t \t\n", "bad.tsv:1: the Uzbek text is empty"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write(dir / "bad.tsv", c.source);
    const auto db_file = dir / "dictionary_uz.db";
    const auto run = run_tool(TESSAVOL_DICTIONARY_TOOL, {db_file, dir / "bad.tsv"});
    EXPECT_NE(run.status, 0) << c.name;
    // The message starts with bad.tsv, so joining it to dir gives the full source path followed by
    // :line: text, exactly as printed.
    EXPECT_EQ(run.output, (dir / c.message).string() + "\n") << c.name;
    // A failure leaves neither the database nor its .tmp sibling behind.
    EXPECT_FALSE(std::filesystem::exists(db_file)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(db_file.string() + ".tmp")) << c.name;
  }
}

TEST(WordListsBuildToolTest, CompilesSixListsAndRefusesALineThatIsNotALowerCaseWord) {
  TempDir dir;
  std::vector<std::filesystem::path> args = {dir / "lists.cpp"};
  // Every level lists apple and only a1 has levelone. Finding apple\nlevelone\n in a raw string
  // shows that a1's file was copied word per line, with a closing newline.
  for (const std::string level : {"a1", "a2", "b1", "b2", "c1", "c2"}) {
    write(dir / (level + ".txt"),
          "apple\nlevel" + std::string(level == "a1" ? "one" : "other") + "\n");
    args.push_back(dir / (level + ".txt"));
  }
  auto run = run_tool(TESSAVOL_WORD_LISTS_TOOL, args);
  ASSERT_EQ(run.status, 0) << run.output;
  std::ifstream generated(dir / "lists.cpp");
  const std::string source{std::istreambuf_iterator<char>(generated), {}};
  EXPECT_NE(source.find("R\"words(apple\nlevelone\n)words\""), std::string::npos) << source;
  EXPECT_NE(source.find("kCefrWordLists"), std::string::npos);

  for (const std::string bad : {"Apple", "ice-cream", "", "caf\u00e9", "two words"}) {
    write(dir / "b2.txt", "apple\n" + bad + "\n");
    run = run_tool(TESSAVOL_WORD_LISTS_TOOL, args);
    EXPECT_NE(run.status, 0) << bad;
    EXPECT_EQ(run.output,
              (dir / "b2.txt").string() + ":2: not a lower-case ASCII word: \"" + bad + "\"\n");
  }
}

}  // namespace
}  // namespace tessavol::testing
