#pragma once
// The engine-only reference of a command: the statements one call of the command ran, recorded
// on its connection with their bound values, then prepared once on another connection and run
// again by SQLite alone. The reference follows the command's code as it changes.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace tessavol::bench {

using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

struct RecordedStatement {
  std::string sql;               // as prepared, with its parameters
  std::vector<SqlValue> values;  // the values bound to them, by parameter number
};

// Runs call and answers every statement it started on db, in order; throws when a statement's
// values cannot be read back. call must finish its work before it returns (a dispatched
// command: wait for its answer).
std::vector<RecordedStatement> record_statements(sqlite3* db, const std::function<void()>& call);

// The recorded statements prepared on db; run() binds, steps every row reading each column by
// its type, and resets, statement by statement. rewrite, when given, maps each text value first
// (a save needs a fresh word and id every time).
class Replay {
 public:
  Replay(sqlite3* db, std::vector<RecordedStatement> statements);
  ~Replay();
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;

  // Answers an error message, empty on success.
  std::string run(const std::function<std::string(const std::string&)>& rewrite = {});
  std::size_t size() const { return statements_.size(); }

 private:
  sqlite3* db_;
  std::vector<RecordedStatement> statements_;
  std::vector<sqlite3_stmt*> prepared_;
};

}  // namespace tessavol::bench
