#pragma once
// A notebook database in a fresh temporary folder for the in-process benchmarks, and calls
// through the dispatcher as the page makes them.

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "commands/mod.hpp"
#include "db/database.hpp"
#include "sql_replay.hpp"
#include "state.hpp"

namespace tessavol::bench {

// A second connection to a notebook's file for the engine-only runs, with the pragmas of the
// application's own connection.
struct RawConnection {
  sqlite3* handle = nullptr;
  explicit RawConnection(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      throw std::runtime_error("open failed");
    sqlite3_exec(
        handle,
        "PRAGMA cache_size = -16000; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON; "
        "PRAGMA temp_store = MEMORY",
        nullptr, nullptr, nullptr);
  }
  ~RawConnection() { sqlite3_close_v2(handle); }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
};

class BenchNotebook {
 public:
  // Opens a new database and lets fill write its rows before the state takes it over.
  // Fills the new database with the statements of fill_sql.
  explicit BenchNotebook(std::string_view fill_sql)
      : BenchNotebook([fill_sql](sqlite::Connection& conn) {
          if (auto filled = conn.execute_batch(fill_sql); !filled)
            throw std::runtime_error(filled.error().text);
        }) {}
  explicit BenchNotebook(const std::function<void(sqlite::Connection&)>& fill) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessavol-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    folder_ = pattern;
    file_ = folder_ / "tessavol.db";
    auto conn = db::open_database(file_);
    if (!conn) throw std::runtime_error(conn.error().text);
    fill(*conn);
    app_.state = std::make_shared<AppState>(std::move(*conn), file_, folder_, "bench");
  }
  ~BenchNotebook() {
    app_.state.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  BenchNotebook(const BenchNotebook&) = delete;
  BenchNotebook& operator=(const BenchNotebook&) = delete;

  App& app() { return app_; }
  const std::filesystem::path& file() const { return file_; }

  // The statements that work runs on the notebook's own connection.
  std::vector<RecordedStatement> record(const std::function<void()>& work) {
    sqlite3* handle = [&] {
      auto db = app_.state->db.lock();
      if (!db) throw std::runtime_error(db.error().text);
      return (**db).handle();
    }();
    return record_statements(handle, work);
  }

  // Dispatches the command and waits for its answer.
  commands::Answer call(std::string name, commands::Json args) {
    std::promise<commands::Answer> answered;
    auto future = answered.get_future();
    commands::IpcMessage message{
        std::move(name), commands::Payload(std::move(args)),
        [&answered](commands::Answer answer) { answered.set_value(std::move(answer)); }};
    commands::dispatch_command(app_, message);
    return future.get();
  }

 private:
  std::filesystem::path folder_;
  std::filesystem::path file_;
  App app_;
};

}  // namespace tessavol::bench
