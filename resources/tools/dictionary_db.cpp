// Build-time builder of the offline English-Uzbek dictionary: tab-separated source files become
// the SQLite file the program reads (table dictionary: id, english, type, transcript, uzbek,
// countable; ids in source order, files taken in name order).
//
//   tessavol_dictionary_db <output.db> <file.tsv>...
//
// Each line holds five fields: english, type, transcript, uzbek, countable. Lines starting with
// "#" and blank lines are skipped. A line with another field count, or without its English word
// or its Uzbek text, fails the build with its file and line number; nothing is written then.

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Row {
  std::string english, type, transcript, uzbek, countable;
};

struct Source {
  std::string file;
  int line = 0;
};

bool is_blank(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c == ' ' || c == '\t'; });
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const auto tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

bool fail(const Source& at, std::string_view why) {
  std::cerr << at.file << ":" << at.line << ": " << why << "\n";
  return false;
}

bool read_rows(const std::string& path, std::vector<Row>& rows) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail({path, 0}, "cannot be read");
  std::string line;
  for (Source at{path, 1}; std::getline(in, line); ++at.line) {
    if (line.ends_with('\r')) line.pop_back();
    if (line.starts_with('#') || is_blank(line)) continue;
    auto fields = split_tabs(line);
    if (fields.size() != 5)
      return fail(at, "expected 5 tab-separated fields, found " + std::to_string(fields.size()));
    if (is_blank(fields[0])) return fail(at, "the English word is empty");
    if (is_blank(fields[3])) return fail(at, "the Uzbek text is empty");
    rows.push_back({std::move(fields[0]), std::move(fields[1]), std::move(fields[2]),
                    std::move(fields[3]), std::move(fields[4])});
  }
  return true;
}

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinalizeStatement {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

bool write_database(const std::string& path, const std::vector<Row>& rows) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open(path.c_str(), &raw);
  const std::unique_ptr<sqlite3, CloseDatabase> db(raw);
  const auto failed = [&db, &path] {
    std::cerr << path << ": " << sqlite3_errmsg(db.get()) << "\n";
    return false;
  };
  if (opened != SQLITE_OK) return failed();
  if (sqlite3_exec(db.get(),
                   "PRAGMA journal_mode = DELETE;"
                   "BEGIN;"
                   "CREATE TABLE dictionary (id INTEGER PRIMARY KEY, english TEXT NOT NULL, "
                   "type TEXT, transcript TEXT, uzbek TEXT NOT NULL, countable TEXT);",
                   nullptr, nullptr, nullptr) != SQLITE_OK)
    return failed();
  sqlite3_stmt* prepared = nullptr;
  if (sqlite3_prepare_v2(db.get(),
                         "INSERT INTO dictionary (id, english, type, transcript, uzbek, countable) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                         -1, &prepared, nullptr) != SQLITE_OK)
    return failed();
  const std::unique_ptr<sqlite3_stmt, FinalizeStatement> insert(prepared);
  // Empty optional fields are stored as NULL.
  const auto bind = [&insert](int index, const std::string& text) {
    return text.empty() ? sqlite3_bind_null(insert.get(), index)
                        : sqlite3_bind_text(insert.get(), index, text.data(),
                                            static_cast<int>(text.size()), SQLITE_TRANSIENT);
  };
  sqlite3_int64 id = 0;
  for (const auto& row : rows) {
    if (sqlite3_bind_int64(insert.get(), 1, ++id) != SQLITE_OK || bind(2, row.english) ||
        bind(3, row.type) || bind(4, row.transcript) || bind(5, row.uzbek) ||
        bind(6, row.countable) || sqlite3_step(insert.get()) != SQLITE_DONE)
      return failed();
    sqlite3_reset(insert.get());
  }
  if (sqlite3_exec(db.get(),
                   "CREATE INDEX idx_dictionary_english ON dictionary(lower(english));"
                   "COMMIT;",
                   nullptr, nullptr, nullptr) != SQLITE_OK)
    return failed();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: tessavol_dictionary_db <output.db> <file.tsv>...\n";
    return 2;
  }
  std::vector<std::string> sources(argv + 2, argv + argc);
  std::ranges::sort(sources, {}, [](const std::string& path) {
    return std::filesystem::path(path).filename().string();
  });
  std::vector<Row> rows;
  for (const auto& source : sources)
    if (!read_rows(source, rows)) return 1;
  // Built beside the target and moved over it, so a failed build never leaves half a file.
  const std::string temporary = std::string(argv[1]) + ".tmp";
  std::filesystem::remove(temporary);
  if (!write_database(temporary, rows)) {
    std::filesystem::remove(temporary);
    return 1;
  }
  std::error_code error;
  std::filesystem::rename(temporary, argv[1], error);
  if (error) {
    std::cerr << argv[1] << ": " << error.message() << "\n";
    return 1;
  }
  return 0;
}
