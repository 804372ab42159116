// dictionary_lookup answered from the dictionary cache (20,000 cached entries) and from the
// offline dictionary, each next to every statement one call runs, executed by SQLite alone on
// the same files. No request leaves the machine: every online address is a closed local port.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "db/cache.hpp"
#include "db/local_dictionary.hpp"
#include "notebook.hpp"
#include "records/dictionary.hpp"
#include "services/dictionary.hpp"
#include "sql_replay.hpp"
#include "text.hpp"

namespace {

using tessavol::commands::Json;
namespace bench = tessavol::bench;
namespace db = tessavol::db;

// The closed port stands in for every online service address and for VARNU_API_URL below, so any
// request a lookup tries fails on the spot.
constexpr std::string_view kClosedPort = "http://127.0.0.1:9";

// One entry stored through the cache's own writer, copied to 20,000 words.
void fill_cache(tessavol::sqlite::Connection& conn) {
  // The entry is stored under word00000 so that the SQL copy below can find it by that key and
  // rewrite that word inside its payload.
  tessavol::records::DictionaryEntry entry{.word = "word00000"};
  entry.meanings.push_back(
      {.part_of_speech = "noun",
       .definitions = {{.definition = "a word kept for the benchmark", .synonyms = {"term"}}}});
  entry.uzbek_senses.push_back({.part_of_speech = "noun", .translation = "so'z"});
  if (!db::store_cached_entry(conn, "word00000",
                              tessavol::records::DictionaryProvider::FreeDictionary, entry,
                              tessavol::now_ms()))
    throw std::runtime_error("cache fill failed");
  // For i = 1 to 19,999 the stored row is copied with word00000 replaced in both the key and the
  // payload; i = 12345 gives word12345. With the original row, that makes 20,000 cached words. The
  // provider and fetched_at come from the stored row.
  if (auto filled = conn.execute_batch(R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 19999)
INSERT INTO dictionary_cache (word, provider, payload, fetched_at)
SELECT printf('word%05d', i), provider, replace(payload, 'word00000', printf('word%05d', i)),
       fetched_at
FROM dictionary_cache, n WHERE word = 'word00000';
)sql");
      !filled)
    throw std::runtime_error(filled.error().text);
}

bench::BenchNotebook& notebook() {
  static bench::BenchNotebook shared{
      std::function<void(tessavol::sqlite::Connection&)>{fill_cache}};
  // A function-local static runs this lambda once, on the first call, after the notebook is built.
  // Every benchmark then sees the redirected services, environment and offline dictionary.
  static const bool prepared = [] {
    auto& state = *shared.app().state;
    state.services.free_dictionary = std::string(kClosedPort);
    state.services.wiktionary = std::string(kClosedPort);
    state.services.google_translate = std::string(kClosedPort);
    state.services.my_memory = std::string(kClosedPort);
    // The environment lookup answers only VARNU_API_URL, with the closed port. Every other
    // variable reads as unset.
    state.env = [](std::string_view name) -> std::optional<std::string> {
      if (name == "VARNU_API_URL") return std::string(kClosedPort);
      return std::nullopt;
    };
    // The folder two levels above TESSAVOL_DICTIONARY_DB is what open_offline_dictionary is given.
    // If opening fails, state.dictionary stays empty and both offline benchmarks skip themselves.
    const auto resources =
        std::filesystem::path(TESSAVOL_DICTIONARY_DB).parent_path().parent_path();
    if (auto opened = db::open_offline_dictionary(resources))
      state.dictionary.emplace(std::move(opened->conn), std::move(opened->path));
    return true;
  }();
  (void)prepared;
  return shared;
}

void BM_DictionaryLookupCachedCommand(benchmark::State& state) {
  auto& book = notebook();
  for (auto _ : state) {
    // The capital W is expected to fold to the cached word12345. An answer without a value, or
    // without fromCache true, skips the run rather than timing a miss.
    auto answer = book.call("dictionary_lookup", {{"word", "Word12345"}});
    if (!answer.value() || (*answer.value())["fromCache"] != true)
      return state.SkipWithError("unexpected answer");
    benchmark::DoNotOptimize(answer);
  }
}

void BM_DictionaryLookupCachedBareSql(benchmark::State& state) {
  auto& book = notebook();
  // A separate connection to the same file, so the replay does not go through the application's
  // own connection.
  bench::RawConnection raw(book.file());
  // One untimed call, recorded on the notebook's connection, supplies the statements; only their
  // replay is timed in the loop.
  bench::Replay replay(raw.handle, book.record([&] {
    book.call("dictionary_lookup", {{"word", "Word12345"}});
  }));
  for (auto _ : state) {
    if (auto failed = replay.run(); !failed.empty()) return state.SkipWithError(failed.c_str());
  }
  // Reports how many recorded statements each iteration replays.
  state.counters["statements"] = static_cast<double>(replay.size());
}

// The offline answer through the look-up job the command runs; the command itself would also
// start a background refresh per call, which is not what is measured here.
void BM_DictionaryLookupOfflineJob(benchmark::State& state) {
  auto& app_state = *notebook().app().state;
  if (!app_state.dictionary) return state.SkipWithError("no offline dictionary");
  for (auto _ : state) {
    // The job is called directly with "running". Only an answer from the Offline provider counts.
    auto answer = tessavol::services::dictionary_lookup_job(app_state, "running", false,
                                                            tessavol::services::History::Record);
    if (!answer || answer->provider != tessavol::records::DictionaryProvider::Offline)
      return state.SkipWithError("unexpected answer");
    benchmark::DoNotOptimize(answer);
  }
}

void BM_DictionaryLookupOfflineBareSql(benchmark::State& state) {
  auto& book = notebook();
  auto& app_state = *book.app().state;
  if (!app_state.dictionary) return state.SkipWithError("no offline dictionary");
  // The raw handle of the offline dictionary's connection is read once here, so the recorder below
  // can watch that connection.
  sqlite3* dictionary_handle = [&] {
    auto conn = app_state.dictionary->conn.lock();
    if (!conn) throw std::runtime_error(conn.error().text);
    return (**conn).handle();
  }();
  std::vector<bench::RecordedStatement> offline_statements;
  // The recordings nest. The outer one watches the notebook's connection and the inner one the
  // dictionary's, so one job call yields both statement lists.
  auto notebook_statements = book.record([&] {
    offline_statements = bench::record_statements(dictionary_handle, [&] {
      (void)tessavol::services::dictionary_lookup_job(app_state, "running", false,
                                                      tessavol::services::History::Record);
    });
  });
  bench::RawConnection raw(book.file());
  bench::RawConnection raw_dictionary(app_state.dictionary->path);
  bench::Replay notebook_replay(raw.handle, std::move(notebook_statements));
  bench::Replay dictionary_replay(raw_dictionary.handle, std::move(offline_statements));
  // Each iteration replays the dictionary statements, then the notebook statements, each on its
  // own raw connection; the first failure skips the run.
  for (auto _ : state) {
    if (auto failed = dictionary_replay.run(); !failed.empty())
      return state.SkipWithError(failed.c_str());
    if (auto failed = notebook_replay.run(); !failed.empty())
      return state.SkipWithError(failed.c_str());
  }
  // The counter is the sum over both connections.
  state.counters["statements"] =
      static_cast<double>(notebook_replay.size() + dictionary_replay.size());
}

BENCHMARK(BM_DictionaryLookupCachedCommand)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DictionaryLookupCachedBareSql)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DictionaryLookupOfflineJob)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DictionaryLookupOfflineBareSql)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
