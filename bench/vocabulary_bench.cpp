// vocabulary_page and vocabulary_save through the dispatcher on a notebook of 50,000 entries,
// each next to every statement one call of it runs, executed by SQLite alone on the same file.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "notebook.hpp"
#include "sql_replay.hpp"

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

tessavol::bench::BenchNotebook& notebook() {
  static tessavol::bench::BenchNotebook shared(kFill);
  return shared;
}

// The command's answer; a failure reads as the text "failed".
Json call(tessavol::bench::BenchNotebook& book, const std::string& name, Json args) {
  auto answer = book.call(name, std::move(args));
  return answer.value() ? *answer.value() : Json("failed");
}

void BM_VocabularyPageCommand(benchmark::State& state) {
  auto& book = notebook();
  for (auto _ : state) {
    Json page = call(book, "vocabulary_page", {{"filter", kPageFilter}});
    if (page["items"].size() != 100) state.SkipWithError("unexpected page");
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_VocabularyPageCommand)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Every statement of one vocabulary_page call with the same filter, by SQLite alone.
void BM_VocabularyPageBareSql(benchmark::State& state) {
  auto& book = notebook();
  tessavol::bench::RawConnection raw(book.file());
  tessavol::bench::Replay replay(raw.handle, book.record([&] {
    book.call("vocabulary_page", {{"filter", kPageFilter}});
  }));
  for (auto _ : state) {
    if (auto failed = replay.run(); !failed.empty()) return state.SkipWithError(failed.c_str());
  }
  state.counters["statements"] = static_cast<double>(replay.size());
}
BENCHMARK(BM_VocabularyPageBareSql)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A new word with a sense and a tag.
Json save_args(const std::string& word) {
  return {{"input",
           {{"word", word},
            {"translation", "tarjima"},
            {"senses", {{{"definition", "a sense"}}}},
            {"tags", {"Bench"}}}}};
}

void BM_VocabularySaveCommand(benchmark::State& state) {
  auto& book = notebook();
  static int next = 0;  // the framework runs each benchmark several times
  for (auto _ : state) {
    Json saved = call(book, "vocabulary_save", save_args(fmt::format("benchsave{}", next++)));
    if (!saved.is_object()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_VocabularySaveCommand)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Every statement of one save of a new word (its tag already made), by SQLite alone, each run
// with a fresh word and id in place of the recorded ones.
void BM_VocabularySaveBareSql(benchmark::State& state) {
  auto& book = notebook();
  static int next = 0;  // the framework runs each benchmark several times
  call(book, "vocabulary_save", save_args("benchtagmaker"));
  const std::string recorded_word = fmt::format("benchrecorded{}", next++);
  Json saved;
  auto recorded =
      book.record([&] { saved = call(book, "vocabulary_save", save_args(recorded_word)); });
  if (!saved.is_object()) return state.SkipWithError("save failed");
  const std::string recorded_id = saved["id"];
  tessavol::bench::RawConnection raw(book.file());
  tessavol::bench::Replay replay(raw.handle, std::move(recorded));
  for (auto _ : state) {
    const std::string word = fmt::format("rawsave{}", next);
    const std::string id = fmt::format("raw-{}", next++);
    const auto failed = replay.run([&](const std::string& text) {
      return text == recorded_word ? word : text == recorded_id ? id : text;
    });
    if (!failed.empty()) return state.SkipWithError(failed.c_str());
  }
  state.counters["statements"] = static_cast<double>(replay.size());
}
BENCHMARK(BM_VocabularySaveBareSql)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
