// backup_export, backup_import (replace) and backup_database_copy through the dispatcher on a
// notebook of 50,000 entries, next to the sqlite3 shell's ".backup" of the same database (the
// online backup API, 100 pages a step, on a connection of its own).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "notebook.hpp"

namespace {

using tessavol::commands::Json;

// Entries with varied texts, a tag on every third, a group holding every fifth, a review for
// every tenth, and 100 notes. Pretty-printed, 50,000 full entries come close to the 64 MiB a
// backup file may hold, so the entries carry no senses.
constexpr std::string_view kFill = R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000)
INSERT INTO vocabulary (id, word, normalized_word, translation, definition, example, status, due_at,
                        created_at, updated_at, recall_evidence)
SELECT printf('entry-%05d', i), printf('word%05d', i), printf('word%05d', i),
       'tarjima ' || i, 'a definition of word ' || i, 'An example sentence holding word ' || i || '.',
       CASE i % 4 WHEN 0 THEN 'new' WHEN 1 THEN 'learning' WHEN 2 THEN 'difficult' ELSE 'learned' END,
       1700000000000 + i * 60000, 1700000000000 + i, 1700000000000 + i, i % 101
FROM n;
INSERT INTO vocabulary_groups (id, name, created_at, updated_at) VALUES ('group-1', 'Travel', 1, 1);
INSERT INTO vocabulary_group_memberships (group_id, vocabulary_id, created_at)
  SELECT 'group-1', id, 1 FROM vocabulary WHERE rowid % 5 = 0;
INSERT INTO vocabulary_tags (vocabulary_id, tag_id) SELECT id, 'tag-sys-important' FROM vocabulary WHERE rowid % 3 = 0;
INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days, mode, evaluation)
  SELECT id, created_at + 1000, 'learned', 3, 'scheduled', 'correct' FROM vocabulary WHERE rowid % 10 = 0;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)
INSERT INTO notes (id, title, content_html, content_text, word_count, char_count, created_at, updated_at)
SELECT printf('note-%03d', i), 'Note ' || i, '<p>' || printf('%.2000c', 'x') || '</p>', printf('%.2000c', 'x'),
       1, 2000, i, i FROM n;
)sql";

tessavol::bench::BenchNotebook& notebook() {
  static tessavol::bench::BenchNotebook shared([](tessavol::sqlite::Connection& conn) {
    if (auto filled = conn.execute_batch(kFill); !filled)
      throw std::runtime_error(filled.error().text);
  });
  return shared;
}

std::string output(const std::string& name) {
  return (notebook().file().parent_path() / name).string();
}

// Empty when the command answered a value, else what went wrong.
std::string failure_of(tessavol::bench::BenchNotebook& book, const std::string& name, Json args) {
  const auto answer = book.call(name, std::move(args));
  if (answer.value() != nullptr) return {};
  return answer.error() != nullptr ? answer.error()->text : answer.refusal()->text;
}

void BM_BackupExport(benchmark::State& state) {
  auto& book = notebook();
  const std::string file = output("export.json");
  for (auto _ : state)
    if (auto failed = failure_of(book, "backup_export", {{"path", file}}); !failed.empty())
      return state.SkipWithError(failed.c_str());
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_BackupExport)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each run replaces the whole content of a second notebook with the exported file.
void BM_BackupImportReplace(benchmark::State& state) {
  const std::string file = output("import.json");
  if (auto failed = failure_of(notebook(), "backup_export", {{"path", file}}); !failed.empty())
    return state.SkipWithError(failed.c_str());
  tessavol::bench::BenchNotebook target([](tessavol::sqlite::Connection&) {});
  for (auto _ : state)
    if (auto failed = failure_of(target, "backup_import", {{"path", file}, {"mode", "replace"}});
        !failed.empty())
      return state.SkipWithError(failed.c_str());
}
BENCHMARK(BM_BackupImportReplace)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BackupDatabaseCopy(benchmark::State& state) {
  auto& book = notebook();
  const std::string file = output("copy.db");
  for (auto _ : state)
    if (auto failed = failure_of(book, "backup_database_copy", {{"path", file}}); !failed.empty())
      return state.SkipWithError(failed.c_str());
}
BENCHMARK(BM_BackupDatabaseCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the sqlite3 shell's ".backup FILE" does, on its own connection to the same database.
void BM_BackupSqliteShell(benchmark::State& state) {
  auto& book = notebook();
  const std::string file = output("shell.db");
  sqlite3* source = nullptr;
  if (sqlite3_open_v2(book.file().c_str(), &source, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return state.SkipWithError("open failed");
  for (auto _ : state) {
    std::filesystem::remove(file);
    sqlite3* destination = nullptr;
    sqlite3_open_v2(file.c_str(), &destination, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", source, "main");
    int rc = SQLITE_OK;
    while ((rc = sqlite3_backup_step(backup, 100)) == SQLITE_OK) {
    }
    sqlite3_backup_finish(backup);
    sqlite3_close_v2(destination);
    if (rc != SQLITE_DONE) {
      sqlite3_close_v2(source);
      return state.SkipWithError("backup failed");
    }
  }
  sqlite3_close_v2(source);
}
BENCHMARK(BM_BackupSqliteShell)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
