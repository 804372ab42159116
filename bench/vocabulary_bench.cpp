// vocabulary_page and vocabulary_save through the dispatcher on a notebook of 50,000 entries,
// each next to the main SQL it runs, executed by SQLite alone on the same file.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "commands/mod.hpp"
#include "db/database.hpp"
#include "db/vocabulary.hpp"
#include "state.hpp"

namespace {

using tessavol::commands::Json;

constexpr int kEntries = 50'000;

// The page the notebook shows when filtered by status and sorted by word, 100 at a time.
const Json kPageFilter = {
    {"status", "learning"}, {"sort", "alphabetical"}, {"limit", 100}, {"offset", 200}};

// Entries with varied status, times and texts; every fifth in a group, every third tagged.
constexpr std::string_view kFill = R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000)
INSERT INTO vocabulary (id, word, normalized_word, translation, definition, example, status, due_at,
                        created_at, updated_at, recall_evidence, senses)
SELECT printf('entry-%05d', i), printf('word%05d', (i * 7919) % 50000), printf('word%05d', (i * 7919) % 50000),
       'tarjima ' || i, 'a definition of word ' || i, 'An example sentence holding word ' || i || '.',
       CASE i % 4 WHEN 0 THEN 'new' WHEN 1 THEN 'learning' WHEN 2 THEN 'difficult' ELSE 'learned' END,
       1700000000000 + i * 60000, 1700000000000 + i, 1700000000000 + i, i % 101,
       '[{"partOfSpeech":"noun","definition":"sense","translation":null,"example":null,"synonyms":[],"antonyms":[],"cefr":"B1"}]'
FROM n;
INSERT INTO vocabulary_groups (id, name, created_at, updated_at) VALUES ('group-1', 'Travel', 1, 1);
INSERT INTO vocabulary_group_memberships (group_id, vocabulary_id, created_at)
  SELECT 'group-1', id, 1 FROM vocabulary WHERE rowid % 5 = 0;
INSERT INTO vocabulary_tags (vocabulary_id, tag_id) SELECT id, 'tag-sys-important' FROM vocabulary WHERE rowid % 3 = 0;
)sql";

struct Notebook {
  std::filesystem::path folder;
  std::filesystem::path file;
  tessavol::App app;

  Notebook() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessavol-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    file = folder / "tessavol.db";
    auto conn = tessavol::db::open_database(file);
    if (!conn) throw std::runtime_error(conn.error().text);
    if (auto filled = conn->execute_batch(kFill); !filled)
      throw std::runtime_error(filled.error().text);
    app.state = std::make_shared<tessavol::AppState>(std::move(*conn), file, folder, "bench");
  }
  ~Notebook() {
    app.state.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  Json call(const std::string& name, Json args) {
    std::promise<Json> answered;
    auto future = answered.get_future();
    tessavol::commands::IpcMessage message{name, tessavol::commands::Payload(std::move(args)),
                                           [&answered](tessavol::commands::Answer answer) {
                                             if (const auto* value = answer.value())
                                               answered.set_value(*value);
                                             else
                                               answered.set_value(Json("failed"));
                                           }};
    tessavol::commands::dispatch_command(app, message);
    return future.get();
  }
};

Notebook& notebook() {
  static Notebook shared;
  return shared;
}

// A second connection to the same file for the engine-only runs.
struct RawConnection {
  sqlite3* handle = nullptr;
  explicit RawConnection(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("open failed");
    sqlite3_exec(
        handle, "PRAGMA cache_size = -16000; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON",
        nullptr, nullptr, nullptr);
  }
  ~RawConnection() { sqlite3_close_v2(handle); }
  sqlite3_stmt* prepare(const std::string& sql) const {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(handle, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
        SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(handle));
    return stmt;
  }
};

// Steps through every row, touching each column as a reader would.
void drain(sqlite3_stmt* stmt) {
  while (sqlite3_step(stmt) == SQLITE_ROW)
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i)
      benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
  sqlite3_reset(stmt);
}

void BM_VocabularyPageCommand(benchmark::State& state) {
  auto& book = notebook();
  for (auto _ : state) {
    Json page = book.call("vocabulary_page", {{"filter", kPageFilter}});
    if (page["items"].size() != 100) state.SkipWithError("unexpected page");
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_VocabularyPageCommand)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The count and the page SELECT of the same filter, bound and stepped by SQLite alone.
void BM_VocabularyPageBareSql(benchmark::State& state) {
  RawConnection raw(notebook().file);
  sqlite3_stmt* count = raw.prepare("SELECT COUNT(*) FROM vocabulary v WHERE v.status = ?");
  sqlite3_stmt* page = raw.prepare(
      fmt::format("{} WHERE v.status = ? ORDER BY v.word COLLATE NOCASE ASC LIMIT ? OFFSET ?",
                  tessavol::db::VOCABULARY_SELECT));
  for (auto _ : state) {
    sqlite3_bind_text(count, 1, "learning", -1, SQLITE_STATIC);
    drain(count);
    sqlite3_bind_text(page, 1, "learning", -1, SQLITE_STATIC);
    sqlite3_bind_int64(page, 2, 100);
    sqlite3_bind_int64(page, 3, 200);
    drain(page);
  }
  sqlite3_finalize(count);
  sqlite3_finalize(page);
}
BENCHMARK(BM_VocabularyPageBareSql)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_VocabularySaveCommand(benchmark::State& state) {
  auto& book = notebook();
  static int next = 0;  // the framework runs each benchmark several times
  for (auto _ : state) {
    Json saved = book.call("vocabulary_save", {{"input",
                                                {{"word", fmt::format("benchsave{}", next++)},
                                                 {"translation", "tarjima"},
                                                 {"senses", {{{"definition", "a sense"}}}},
                                                 {"tags", {"Bench"}}}}});
    if (!saved.is_object()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_VocabularySaveCommand)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The entry INSERT alone, one row per iteration, committed by itself as the engine does.
void BM_VocabularySaveBareSql(benchmark::State& state) {
  RawConnection raw(notebook().file);
  sqlite3_stmt* insert = raw.prepare(
      "INSERT INTO vocabulary (id, word, normalized_word, translation, definition, part_of_speech, "
      "example, "
      "pronunciation, audio_url, context_sentence, personal_note, source_note_id, status, "
      "is_favorite, "
      "review_ease, review_interval_days, review_repetitions, due_at, last_reviewed_at, "
      "created_at, updated_at, "
      "senses, uk_pronunciation, us_pronunciation, uk_audio_url, us_audio_url, verb_forms) VALUES "
      "(?1, ?2, ?3, "
      "?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, 0, 2.5, 0, 0, ?14, NULL, ?15, ?15, ?16, ?17, "
      "?18, ?19, ?20, "
      "?21)");
  static int next = 0;  // the framework runs each benchmark several times
  for (auto _ : state) {
    const std::string id = fmt::format("raw-{}", next);
    const std::string word = fmt::format("rawsave{}", next++);
    sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, word.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, word.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, "tarjima", -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 13, "new", -1, SQLITE_STATIC);
    sqlite3_bind_int64(insert, 14, 1);
    sqlite3_bind_int64(insert, 15, 1);
    sqlite3_bind_text(insert, 16, R"([{"definition":"a sense"}])", -1, SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(raw.handle));
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
  }
  sqlite3_finalize(insert);
}
BENCHMARK(BM_VocabularySaveBareSql)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
