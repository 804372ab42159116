/*
 * Records the statements a call runs on a SQLite connection and replays them on another.
 * record_statements installs a statement trace whose callback, on_statement, pairs each
 * statement's prepared text with its expanded text and recovers the bound values through
 * bound_values and read_literal. The callback collects them in a Recorder under its mutex. Replay
 * prepares every recorded statement once in its constructor. Each run binds the stored values by
 * position, steps all rows and resets, in recorded order, and the destructor finalizes them.
 */
#include "sql_replay.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <string_view>

namespace tessavol::bench {
namespace {

// Shared between record_statements and the trace callback; failure keeps only the first message,
// so a later statement cannot overwrite the one that broke first.
struct Recorder {
  std::mutex mutex;
  std::vector<RecordedStatement> statements;
  std::string failure;
};

// One literal as sqlite3_expanded_sql writes a bound value: NULL, an integer, a real or 'text'
// with its quotes doubled; at moves past it.
SqlValue read_literal(std::string_view expanded, std::size_t& at) {
  if (expanded.substr(at, 4) == "NULL") {
    at += 4;
    return nullptr;
  }
  // A blob is written in its x'..' hex form; instead of being read, it makes the recording of the
  // statement fail.
  if (expanded.substr(at, 2) == "x'") throw std::runtime_error("blob parameters are not replayed");
  if (expanded[at] == '\'') {
    std::string text;
    for (++at; at < expanded.size(); ++at) {
      if (expanded[at] == '\'') {
        if (at + 1 < expanded.size() && expanded[at + 1] == '\'') {
          text.push_back('\'');
          ++at;
          continue;
        }
        ++at;
        break;
      }
      text.push_back(expanded[at]);
    }
    return text;
  }
  const std::size_t start = at;
  bool real = false;
  while (at < expanded.size() &&
         (std::isdigit(static_cast<unsigned char>(expanded[at])) != 0 ||
          std::string_view("+-.eE").find(expanded[at]) != std::string_view::npos)) {
    // A number becomes real once any '.', 'e' or 'E' appears, while a sign alone keeps it
    // integral: -12 gives int64 -12 and 1.5e3 gives double 1500.
    real = real || std::string_view(".eE").find(expanded[at]) != std::string_view::npos;
    ++at;
  }
  const std::string number(expanded.substr(start, at - start));
  // std::stod and std::stoll throw when no digits were read, for example on an unexpected token;
  // on_statement catches that and records it as the failure.
  if (real) return std::stod(number);
  return static_cast<std::int64_t>(std::stoll(number));
}

// Walks the prepared text and its expanded form side by side: they match outside the
// parameters, and each parameter (? or ?N) stands where the expanded text holds its literal.
std::vector<SqlValue> bound_values(std::string_view sql, std::string_view expanded, int count) {
  // Any parameter never met in the text stays NULL; each value is stored at number - 1, so ?3
  // lands in slot 2.
  std::vector<SqlValue> values(static_cast<std::size_t>(count), nullptr);
  std::size_t i = 0, j = 0;
  int highest = 0;
  while (i < sql.size() && j < expanded.size()) {
    const char c = sql[i];
    // Both texts hold the same quoted literal, so i and j skip its full length, quotes included; a
    // ? inside it is not taken as a parameter.
    if (c == '\'' || c == '"') {  // a quoted literal of the statement itself
      const std::size_t end = sql.find(c, i + 1);
      const std::size_t length = (end == std::string_view::npos ? sql.size() : end + 1) - i;
      i += length;
      j += length;
      continue;
    }
    if (c != '?') {
      ++i;
      ++j;
      continue;
    }
    ++i;
    int number = 0;
    while (i < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i])) != 0)
      number = number * 10 + (sql[i++] - '0');
    // A bare ? takes the number after the highest seen so far, as SQLite numbers them: in "?2, ?"
    // the bare one is 3.
    if (number == 0) number = highest + 1;
    highest = std::max(highest, number);
    SqlValue value = read_literal(expanded, j);
    if (number <= count) values[static_cast<std::size_t>(number - 1)] = std::move(value);
  }
  return values;
}

int on_statement(unsigned, void* context, void* statement, void* text) {
  // Statements run by triggers are reported with their text commented out: they replay with
  // the statement that fired them.
  if (std::string_view(static_cast<const char*>(text)).starts_with("--")) return 0;
  auto* stmt = static_cast<sqlite3_stmt*>(statement);
  auto& recorder = *static_cast<Recorder*>(context);
  // sqlite3_sql gives the text as prepared, with its parameter marks, which is what Replay
  // prepares again.
  RecordedStatement recorded{sqlite3_sql(stmt), {}};
  std::string failure;
  char* expanded = sqlite3_expanded_sql(stmt);
  if (expanded == nullptr) {
    failure = "cannot expand " + recorded.sql;
  } else {
    try {  // nothing may be thrown back through SQLite
      recorded.values = bound_values(recorded.sql, expanded, sqlite3_bind_parameter_count(stmt));
    } catch (const std::exception& error) {
      failure = recorded.sql + ": " + error.what();
    }
    // The expanded text is allocated by SQLite and has to be released with sqlite3_free.
    sqlite3_free(expanded);
  }
  const std::lock_guard lock(recorder.mutex);
  // Every statement is kept even when its values failed; the first failure alone is reported, by
  // record_statements after tracing ends.
  if (recorder.failure.empty()) recorder.failure = std::move(failure);
  recorder.statements.push_back(std::move(recorded));
  return 0;
}

}  // namespace

std::vector<RecordedStatement> record_statements(sqlite3* db, const std::function<void()>& call) {
  Recorder recorder;
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, on_statement, &recorder);
  call();
  // Tracing is switched off before the results are read, so only statements started while call ran
  // are recorded.
  sqlite3_trace_v2(db, 0, nullptr, nullptr);
  const std::lock_guard lock(recorder.mutex);
  if (!recorder.failure.empty()) throw std::runtime_error(recorder.failure);
  return std::move(recorder.statements);
}

Replay::Replay(sqlite3* db, std::vector<RecordedStatement> statements)
    : db_(db), statements_(std::move(statements)) {
  for (const auto& statement : statements_) {
    sqlite3_stmt* stmt = nullptr;
    // SQLITE_PREPARE_PERSISTENT tells SQLite the statement is kept and reused many times;
    // prepared_ keeps the order of statements_, so index s pairs each one with its values.
    if (sqlite3_prepare_v3(db_, statement.sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                           nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    prepared_.push_back(stmt);
  }
}

Replay::~Replay() {
  for (auto* stmt : prepared_) sqlite3_finalize(stmt);
}

std::string Replay::run(const std::function<std::string(const std::string&)>& rewrite) {
  for (std::size_t s = 0; s < prepared_.size(); ++s) {
    sqlite3_stmt* stmt = prepared_[s];
    const auto& values = statements_[s].values;
    for (std::size_t v = 0; v < values.size(); ++v) {
      // SQLite parameter indices start at 1, so value v is bound to parameter v + 1.
      const int at = static_cast<int>(v + 1);
      if (const auto* text = std::get_if<std::string>(&values[v])) {
        const std::string bound = rewrite ? rewrite(*text) : *text;
        // SQLITE_TRANSIENT makes SQLite copy the text, since bound is destroyed at the end of this
        // branch.
        sqlite3_bind_text(stmt, at, bound.data(), static_cast<int>(bound.size()), SQLITE_TRANSIENT);
      } else if (const auto* integer = std::get_if<std::int64_t>(&values[v])) {
        sqlite3_bind_int64(stmt, at, *integer);
      } else if (const auto* real = std::get_if<double>(&values[v])) {
        sqlite3_bind_double(stmt, at, *real);
      } else {
        sqlite3_bind_null(stmt, at);
      }
    }
    int status;
    while ((status = sqlite3_step(stmt)) == SQLITE_ROW) {
      for (int c = 0, n = sqlite3_column_count(stmt); c < n; ++c) {
        // Each column is read by its own type, so the work of fetching it is measured;
        // DoNotOptimize keeps the compiler from dropping the reads.
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_INTEGER:
            benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
            break;
          case SQLITE_FLOAT:
            benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
            break;
          case SQLITE_NULL:
            break;
          default:
            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
        }
      }
    }
    // The reset happens before the status check, so the statement can run again on the next call
    // even after an error; the first failing statement stops the run and leaves the rest
    // unexecuted.
    sqlite3_reset(stmt);
    if (status != SQLITE_DONE) return statements_[s].sql + ": " + sqlite3_errmsg(db_);
  }
  return {};
}

}  // namespace tessavol::bench
