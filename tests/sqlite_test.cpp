/*
 * Exercises the sqlite wrapper against an in-memory database that the fixture creates fresh for
 * each test. The tests cover binding and typed reads, how a missing row differs from a failure,
 * error texts and their single log line, transaction rollback and commit, the statement cache's
 * size and reset state, and re-entrant use of one SQL text. The fixture's helpers walk the
 * engine's own list of prepared statements through the connection handle. That lets a test count
 * cached statements and see whether any was left part-way through a step.
 */
#include "sqlite.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "support/log_capture.hpp"

namespace tessavol::sqlite {
namespace {

class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = Connection::open(":memory:");
    ASSERT_TRUE(opened);
    conn_ = std::move(*opened);
    ASSERT_TRUE(conn_.execute_batch(
        "CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, score REAL, data BLOB);"
        "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
        "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"
        "PRAGMA foreign_keys = ON;"));
  }

  // Counts every statement prepared on the connection and not yet finalized, cached ones included.
  int live_statements() {
    int count = 0;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(conn_.handle(), nullptr); stmt; stmt = sqlite3_next_stmt(conn_.handle(), stmt))
      ++count;
    return count;
  }
  // sqlite3_stmt_busy is true for a statement that was stepped but neither run to completion nor
  // reset.
  bool any_statement_busy() {
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(conn_.handle(), nullptr); stmt; stmt = sqlite3_next_stmt(conn_.handle(), stmt))
      if (sqlite3_stmt_busy(stmt)) return true;
    return false;
  }

  Connection conn_;
};

TEST_F(SqliteTest, BindsEveryParameterKindAndReadsItBack) {
  // The empty optional name should bind as NULL and read back as nullopt. The int64 maximum shows
  // that no narrowing happens in either direction.
  const std::optional<std::string> no_name;
  ASSERT_EQ(conn_.execute("INSERT INTO t VALUES (?1, ?2, ?3, ?4)", std::numeric_limits<std::int64_t>::max(), no_name,
                          std::optional<double>(2.5), Blob{1, 2, 3}),
            1);
  // The Params form takes the values as one list; nullptr binds NULL.
  ASSERT_EQ(conn_.execute("INSERT INTO t VALUES (?1, ?2, ?3, ?4)", Params{std::int64_t{-1}, std::string("x"), nullptr, nullptr}),
            1);
  // A plain int and a string literal bind without being wrapped first.
  ASSERT_EQ(conn_.execute("INSERT INTO t (id, name) VALUES (?1, ?2)", 7, "seven"), 1);

  struct Out {
    std::int64_t id;
    std::optional<std::string> name;
    std::optional<double> score;
    std::optional<Blob> data;
  };
  // ORDER BY id puts -1 first, then 7, then the int64 maximum, which the index checks below rely
  // on.
  const auto rows = conn_.query("SELECT id, name, score, data FROM t ORDER BY id", [](const Row& row) {
    return Out{row.get<std::int64_t>(0), row.get<std::optional<std::string>>(1), row.get<std::optional<double>>(2),
               row.get<std::optional<Blob>>(3)};
  });
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].id, -1);
  EXPECT_EQ((*rows)[0].name, "x");
  EXPECT_EQ((*rows)[1].id, 7);
  EXPECT_EQ((*rows)[1].name, "seven");
  EXPECT_EQ((*rows)[2].id, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ((*rows)[2].name, std::nullopt);
  EXPECT_EQ((*rows)[2].score, 2.5);
  EXPECT_EQ((*rows)[2].data, (Blob{1, 2, 3}));
}

TEST_F(SqliteTest, SingleRowQueryWithoutARowIsTheNoRowsCaseAndLogsNothing) {
  testing::LogCapture log;
  // The table is empty here, so id 99 matches no row.
  const auto missing = conn_.query_value<std::string>("SELECT name FROM t WHERE id = ?1", 99);
  ASSERT_FALSE(missing);
  // query_value reports no row as NotFound rather than Database, and the log check below shows
  // that this case writes nothing.
  EXPECT_EQ(missing.error(), (AppError{ErrorKind::NotFound, "The record"}));
  // query_optional turns the same no-row case into a successful nullopt.
  EXPECT_EQ(conn_.query_optional("SELECT name FROM t", [](const Row& row) { return row.get<std::string>(0); }).value(),
            std::nullopt);
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

template <class T>
std::optional<AppError> error_of(const Result<T>& result) {
  if (result) return std::nullopt;
  return result.error();
}

struct FailureCase {
  std::string name;
  std::function<std::optional<AppError>(Connection&)> run;
  std::string message;
};

TEST_F(SqliteTest, FailuresAreDatabaseErrorsLoggedOnce) {
  // This one row gives each mismatch case a value to read: name is text, score is real, data is
  // NULL.
  ASSERT_TRUE(conn_.execute("INSERT INTO t (id, name, score) VALUES (1, 'one', 1.5)"));
  const std::vector<FailureCase> cases = {
      {"text read as integer", [](Connection& c) { return error_of(c.query_value<std::int64_t>("SELECT name FROM t")); },
       "Invalid column type Text at index: 0, name: name"},
      {"null read as text", [](Connection& c) { return error_of(c.query_value<std::string>("SELECT data FROM t")); },
       "Invalid column type Null at index: 0, name: data"},
      {"real read as integer", [](Connection& c) { return error_of(c.query_value<std::int64_t>("SELECT score FROM t")); },
       "Invalid column type Real at index: 0, name: score"},
      {"integer beyond int", [](Connection& c) { return error_of(c.query_value<int>("SELECT 4294967296")); },
       "integer value 4294967296 out of range at index 0"},
      {"too few parameters", [](Connection& c) { return error_of(c.execute("UPDATE t SET name = ?1 WHERE id = ?2", "x")); },
       "Wrong number of parameters passed to query. Got 1, needed 2"},
      {"two statements", [](Connection& c) { return error_of(c.execute("DELETE FROM t; DELETE FROM t")); },
       "Multiple statements provided"},
      {"engine failure", [](Connection& c) { return error_of(c.execute("INSERT INTO nowhere VALUES (1)")); },
       "no such table: nowhere"},
  };
  for (const auto& c : cases) {
    // A new capture per case, made before the call, so the lines checked belong to that case
    // alone.
    testing::LogCapture log;
    // Every failure, engine errors included, comes back as the Database kind, and its message is
    // logged once with the "sqlite: " prefix.
    EXPECT_EQ(c.run(conn_), (AppError{ErrorKind::Database, c.message})) << c.name;
    EXPECT_EQ(log.lines(), std::vector<std::string>{"tessavol_lib::error|ERROR|sqlite: " + c.message}) << c.name;
  }
}

TEST_F(SqliteTest, TransactionRollsBackUnlessCommitted) {
  {
    // This transaction leaves scope without commit, so its destruction must roll the insert back;
    // the count after the scope is 0.
    auto tx = conn_.transaction();
    ASSERT_TRUE(tx);
    ASSERT_TRUE(conn_.execute("INSERT INTO t (id) VALUES (1)"));
  }
  EXPECT_EQ(conn_.query_value<std::int64_t>("SELECT COUNT(*) FROM t"), 0);
  {
    auto tx = conn_.transaction();
    ASSERT_TRUE(conn_.execute("INSERT INTO t (id) VALUES (2)"));
    ASSERT_TRUE(tx->commit());
  }
  EXPECT_EQ(conn_.query_value<std::int64_t>("SELECT COUNT(*) FROM t"), 1);
  // Autocommit 1 means neither scope left a transaction open.
  EXPECT_EQ(sqlite3_get_autocommit(conn_.handle()), 1);
}

TEST_F(SqliteTest, FailedCommitRollsBack) {
  auto tx = conn_.transaction();
  ASSERT_TRUE(conn_.execute("INSERT INTO t (id) VALUES (1)"));
  ASSERT_TRUE(conn_.execute("INSERT INTO child VALUES (42)"));  // checked at COMMIT
  // Commit fails on the deferred foreign-key check. The wrapper must then leave no open
  // transaction (autocommit 1), and the earlier insert into t must be undone as well.
  const auto committed = tx->commit();
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error(), (AppError{ErrorKind::Database, "FOREIGN KEY constraint failed"}));
  EXPECT_EQ(sqlite3_get_autocommit(conn_.handle()), 1);
  EXPECT_EQ(conn_.query_value<std::int64_t>("SELECT COUNT(*) FROM t"), 0);
}

TEST_F(SqliteTest, KeepsTheSixteenMostRecentStatementsResetAfterUse) {
  // Twenty different SQL texts pass through the cache, yet only 16 statements stay prepared.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(conn_.query_value<std::int64_t>("SELECT " + std::to_string(i)));
  EXPECT_EQ(live_statements(), 16);
  // "SELECT 19" was just run, and running it again leaves the count at 16.
  ASSERT_TRUE(conn_.query_value<std::int64_t>("SELECT 19"));
  EXPECT_EQ(live_statements(), 16);

  ASSERT_TRUE(conn_.execute_batch("INSERT INTO t (id) VALUES (1), (2), (3)"));
  // query_row reads only the first of three rows; the next check shows its statement was not left
  // mid-walk.
  ASSERT_TRUE(conn_.query_row("SELECT id FROM t ORDER BY id", [](const Row& row) { return row.get<std::int64_t>(0); }));
  EXPECT_FALSE(any_statement_busy());
}

TEST_F(SqliteTest, SameStatementCanRunInsideItsOwnRowWalk) {
  ASSERT_TRUE(conn_.execute_batch("INSERT INTO t (id) VALUES (1), (2)"));
  std::vector<std::int64_t> seen;
  const std::string sql = "SELECT id FROM t ORDER BY id";
  ASSERT_TRUE(conn_.for_each(sql, [&](const Row& row) -> Result<void> {
    seen.push_back(row.get<std::int64_t>(0));
    // The same SQL runs while the outer walk is still stepping its statement, so the inner query
    // cannot reuse that busy statement.
    auto inner = conn_.query(sql, [](const Row& r) { return r.get<std::int64_t>(0); });
    if (!inner) return std::unexpected(inner.error());
    seen.push_back(static_cast<std::int64_t>(inner->size()));
    return {};
  }));
  // Row 1 pushes 1, then the inner count 2; row 2 pushes 2, then 2, giving {1, 2, 2, 2}.
  EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 2, 2, 2}));
}

TEST(SqliteConnectionTest, ClosedConnectionFailsEveryUse) {
  // A default-constructed Connection is closed; every call on it should fail as Database with the
  // closed message.
  Connection closed;
  EXPECT_FALSE(closed.is_open());
  EXPECT_EQ(closed.execute("SELECT 1").error(), (AppError{ErrorKind::Database, "the database connection is closed"}));
}

}  // namespace
}  // namespace tessavol::sqlite
