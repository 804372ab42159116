// search_global over 10,000 notes of about 2 KB and 50,000 words, next to the same three
// statements run by SQLite alone on the same file (also for a query with an apostrophe, which
// folds every searched text); and notes_save of a 1 MB note through the dispatcher.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/search.hpp"
#include "notebook.hpp"
#include "text.hpp"

namespace tessavol {
namespace {

constexpr int kNotes = 10'000;
constexpr int kWords = 50'000;
constexpr std::size_t kNoteBytes = 2'000;
// "harbour" is placed in about one note in a hundred; "zqxv" is in no text (a full scan).
constexpr const char* kRareWord = "harbour";
constexpr const char* kAbsentWord = "zqxv";

const std::vector<std::string> kFiller = {"the",   "learner", "writes", "about", "river",  "morning",
                                          "quiet", "city",    "friend", "bread", "window", "letter",
                                          "slowly", "again",  "before", "because", "green", "travel"};

template <class T>
T check(Result<T> result) {
  if (!result) throw std::runtime_error(result.error().text);
  return std::move(*result);
}

void fill(sqlite::Connection& db) {
  std::mt19937 random(7);
  auto tx = check(db.transaction());
  for (int i = 0; i < kNotes; ++i) {
    std::string text;
    while (text.size() < kNoteBytes) text.append(kFiller[random() % kFiller.size()]).push_back(' ');
    if (i % 100 == 0) text.insert(text.size() / 2, std::string(kRareWord) + " ");
    const auto stamp = std::int64_t{1'700'000'000'000} + i;
    check(db.execute("INSERT INTO notes (id, title, content_html, content_text, word_count, char_count, "
               "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7)",
               "note-" + std::to_string(i), "Note " + std::to_string(i), "<p>" + text + "</p>", text,
               static_cast<std::int64_t>(word_count(text)), static_cast<std::int64_t>(text.size()), stamp));
  }
  for (int i = 0; i < kWords; ++i) {
    const std::string word = kFiller[random() % kFiller.size()] + std::to_string(i);
    check(db.execute("INSERT INTO vocabulary (id, word, normalized_word, translation, definition, example, "
               "created_at, updated_at) VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6, ?6)",
               "word-" + std::to_string(i), word, "tarjima " + std::to_string(i),
               "a meaning of " + word, i % 500 == 0 ? "near the harbour" : "an example sentence",
               std::int64_t{i}));
  }
  if (auto done = tx.commit(); !done) throw std::runtime_error(done.error().text);
}

bench::BenchNotebook& notebook() {
  static bench::BenchNotebook shared(fill);
  return shared;
}

// The command through the dispatcher: its arguments read, the three searches, the answer built.
void BM_SearchGlobal(benchmark::State& state, const char* query) {
  auto& fixture = notebook();
  for (auto _ : state) {
    auto answer = fixture.call("search_global", {{"query", query}});
    if (answer.value() == nullptr) return state.SkipWithError("search_global failed");
    benchmark::DoNotOptimize(answer);
  }
}

// The same three statements with the same parameters, stepped by the SQLite C API alone on
// its own connection to the file, reading every column of every row as text.
void BM_SearchGlobalBareSql(benchmark::State& state, const char* query) {
  auto& fixture = notebook();
  auto conn = check(sqlite::Connection::open(fixture.file(), sqlite::Connection::kReadOnly));
  if (auto added = conn.add_text_function("fold_apostrophes", fold_apostrophes); !added)
    return state.SkipWithError(added.error().text.c_str());
  sqlite3* handle = conn.handle();
  std::vector<sqlite3_stmt*> statements;
  const db::TypedQuery typed = db::typed_query(query);
  const db::SearchStatements sql = db::search_statements(typed);
  for (const std::string* text : {&sql.notes, &sql.vocabulary, &sql.tags}) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(handle, text->data(), static_cast<int>(text->size()), &stmt, nullptr);
    statements.push_back(stmt);
  }
  const std::string& pattern = typed.pattern;
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (auto* stmt : statements) {
      sqlite3_bind_text(stmt, 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_STATIC);
      if (sqlite3_bind_parameter_count(stmt) > 1) sqlite3_bind_int64(stmt, 2, 31);
      while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
          benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
          bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c));
        }
      sqlite3_reset(stmt);
    }
    benchmark::DoNotOptimize(bytes);
  }
  for (auto* stmt : statements) sqlite3_finalize(stmt);
}

// Each save sends a different 1 MB HTML body, so the plain text and counts are derived anew.
void BM_NotesSaveOneMegabyte(benchmark::State& state) {
  auto& fixture = notebook();
  auto created = fixture.call("notes_create", {{"input", commands::Json::object()}});
  const std::string id = (*created.value())["id"];
  std::string paragraph = "<p>";
  for (std::size_t i = 0; paragraph.size() < 1'000; ++i) paragraph.append(kFiller[i % kFiller.size()]).push_back(' ');
  paragraph.append("</p>");
  std::string html;
  while (html.size() < 1'000'000) html.append(paragraph);
  std::vector<std::string> bodies = {html + "<p>one</p>", html + "<p>one two</p>"};
  std::size_t turn = 0;
  for (auto _ : state) {
    auto answer = fixture.call("notes_save",
                       {{"id", id}, {"patch", {{"contentHtml", bodies[turn++ % 2]}}}, {"day", "2025-03-07"}});
    if (answer.value() == nullptr) state.SkipWithError("notes_save failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(html.size()));
}

BENCHMARK_CAPTURE(BM_SearchGlobal, rare_word, kRareWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchGlobalBareSql, rare_word, kRareWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchGlobal, absent_word, kAbsentWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchGlobalBareSql, absent_word, kAbsentWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchGlobal, common_word, "river")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchGlobalBareSql, common_word, "river")->Unit(benchmark::kMillisecond)->UseRealTime();
// A query with an apostrophe reads every searched text through fold_apostrophes.
BENCHMARK_CAPTURE(BM_SearchGlobal, apostrophe, "o'clock")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SearchGlobalBareSql, apostrophe, "o'clock")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NotesSaveOneMegabyte)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tessavol
