// review_session and review_due_count through the dispatcher on a notebook of 50,000 words,
// each next to every statement one call of it runs, executed by SQLite alone on the same file.
#include <benchmark/benchmark.h>

#include <string>

#include "notebook.hpp"
#include "sql_replay.hpp"

namespace {

using tessavol::commands::Json;

// Words in every status with spread evidences; a third due long ago, the rest due in the far
// future or never; every seventh in a group, every third tagged; 5,000 answers of the last
// days, a fifth of them incorrect.
constexpr std::string_view kFill = R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000)
INSERT INTO vocabulary (id, word, normalized_word, translation, example, part_of_speech, status,
                        due_at, recognition_evidence, recall_evidence, production_evidence,
                        review_lapses, last_reviewed_at, created_at, updated_at)
SELECT printf('entry-%05d', i), printf('word%05d', (i * 7919) % 50000),
       printf('word%05d', (i * 7919) % 50000), 'tarjima ' || i,
       'An example holding word' || printf('%05d', (i * 7919) % 50000) || '.',
       CASE WHEN i % 5 = 0 THEN NULL ELSE 'noun' END,
       CASE i % 4 WHEN 0 THEN 'new' WHEN 1 THEN 'learning' WHEN 2 THEN 'difficult' ELSE 'learned' END,
       CASE i % 3 WHEN 0 THEN 1600000000000 + i * 60000 WHEN 1 THEN 4000000000000 + i ELSE NULL END,
       (i * 37) % 101, (i * 53) % 101, (i * 71) % 101, i % 3, 1600000000000 + i,
       1700000000000 + i, 1700000000000 + i
FROM n;
INSERT INTO vocabulary_groups (id, name, created_at, updated_at) VALUES ('group-1', 'Travel', 1, 1);
INSERT INTO vocabulary_group_memberships (group_id, vocabulary_id, created_at)
  SELECT 'group-1', id, 1 FROM vocabulary WHERE rowid % 7 = 0;
INSERT INTO vocabulary_tags (vocabulary_id, tag_id)
  SELECT id, 'tag-sys-important' FROM vocabulary WHERE rowid % 3 = 0;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)
INSERT INTO review_history (vocabulary_id, reviewed_at, outcome, interval_days, mode, evaluation)
SELECT printf('entry-%05d', i * 10), CAST(strftime('%s', 'now') AS INTEGER) * 1000 - i * 60000,
       'again', 1, 'scheduled', CASE WHEN i % 5 = 0 THEN 'incorrect' ELSE 'correct' END
FROM n;
)sql";

// Built from kFill on first use and shared by all four benchmarks, so every run reads the same
// 50,000 words.
tessavol::bench::BenchNotebook& notebook() {
  static tessavol::bench::BenchNotebook shared(kFill);
  return shared;
}

// One measured command: its name, its arguments, and a check that the answer has the expected
// shape.
struct Measured {
  const char* command;
  Json args;
  bool (*plausible)(const Json& answer);
};

// A session counts as plausible only with exactly 10 cards. kFill makes about a third of the
// 50,000 words due long ago, far more than 10.
const Measured kSession = {"review_session", Json::object(), [](const Json& answer) {
                             return answer.is_object() && answer["cards"].size() == 10;
                           }};
// The due count must be a JSON integer, whatever its value.
const Measured kDueCount = {"review_due_count", Json::object(),
                            [](const Json& answer) { return answer.is_number_integer(); }};

// Times the whole dispatch. A missing value or an implausible answer skips the run instead of
// timing a failure.
void command(benchmark::State& state, const Measured& measured) {
  auto& book = notebook();
  for (auto _ : state) {
    auto answer = book.call(measured.command, measured.args);
    if (!answer.value() || !measured.plausible(*answer.value()))
      return state.SkipWithError("unexpected answer");
    benchmark::DoNotOptimize(answer);
  }
}

// One untimed call is recorded to obtain the statements it runs. The loop then replays only those
// on a raw connection of its own.
void bare_sql(benchmark::State& state, const Measured& measured) {
  auto& book = notebook();
  tessavol::bench::RawConnection raw(book.file());
  tessavol::bench::Replay replay(raw.handle,
                                 book.record([&] { book.call(measured.command, measured.args); }));
  for (auto _ : state) {
    if (auto failed = replay.run(); !failed.empty()) return state.SkipWithError(failed.c_str());
  }
  // Reports how many statements one call ran.
  state.counters["statements"] = static_cast<double>(replay.size());
}

void BM_ReviewSessionCommand(benchmark::State& state) {
  command(state, kSession);
}
void BM_ReviewSessionBareSql(benchmark::State& state) {
  bare_sql(state, kSession);
}
void BM_ReviewDueCountCommand(benchmark::State& state) {
  command(state, kDueCount);
}
void BM_ReviewDueCountBareSql(benchmark::State& state) {
  bare_sql(state, kDueCount);
}

// Real time is reported, so time spent away from the benchmark thread, such as while call waits on
// its future, is counted too.
BENCHMARK(BM_ReviewSessionCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReviewSessionBareSql)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReviewDueCountCommand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReviewDueCountBareSql)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
