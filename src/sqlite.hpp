#pragma once
// A thin RAII layer over the SQLite C API. Every failure is an AppError made by
// from_sqlite_error (which logs "sqlite: {}" once); a single-row query that finds nothing is
// the no-rows case (NotFound "The record").
//
//   auto changed = conn.execute("UPDATE notes SET title = ?1 WHERE id = ?2", title, id);
//   auto name = conn.query_value<std::string>("SELECT name FROM tags WHERE id = ?1", id);
//   auto tag = conn.query_row("SELECT id, name FROM tags WHERE id = ?1",
//                             [](const Row& r) { return Tag{r.get<std::string>(0), ...}; }, id);
//   auto all = conn.query("SELECT ...", mapper, params...);          // Result<std::vector<T>>
//   auto tx = conn.transaction(); ... ; return tx->commit();         // rolls back otherwise
//
// Parameters bind by position (?1, ?2, ...): any integer (bound as 64 bits), bool (0/1),
// double, text, Blob, std::nullopt / std::optional<...> (NULL when empty), and Params (a list
// built at run time, expanded in place). Statements are prepared once and kept in a cache of
// the 16 most recently used SQL texts; each is reset after its use.

#include <sqlite3.h>

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "error.hpp"

namespace tessavol::sqlite {

using Blob = std::vector<std::uint8_t>;
// One parameter or stored value known only at run time.
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;
using Params = std::vector<Value>;

// The AppError of a failure the engine reported on handle (its current message).
AppError engine_error(sqlite3* handle);
// The AppError of a failure found by this layer (wrong column type, parameter count, ...).
AppError wrapper_error(std::string message);

namespace detail {
template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
}  // namespace detail

class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
  Statement& operator=(Statement&& other) noexcept;
  ~Statement();

  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// The current row of a stepped statement. Reads are typed: a stored value of another type is
// a database failure, remembered in the row (the first one wins) and returned by the query
// once the mapper is done, so mappers can read fields plainly.
class Row {
 public:
  explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}

  // T: std::int64_t (and other integers, range-checked), bool, double, std::string, Blob,
  // Value, or std::optional of one of these (NULL gives std::nullopt).
  template <class T>
  T get(int index) const;

  bool is_null(int index) const;
  const std::optional<AppError>& failure() const { return failure_; }

 private:
  std::int64_t read_int64(int index) const;
  double read_double(int index) const;
  std::string read_text(int index) const;
  Blob read_blob(int index) const;
  Value read_value(int index) const;
  void fail(std::string message) const;
  void type_mismatch(int index) const;

  sqlite3_stmt* stmt_;
  mutable std::optional<AppError> failure_;
};

class Connection;

// "BEGIN DEFERRED" on creation; "ROLLBACK" on destruction unless commit() succeeded, and
// after a failed "COMMIT".
class Transaction {
 public:
  Transaction(Transaction&& other) noexcept
      : conn_(std::exchange(other.conn_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();

  Result<void> commit();

 private:
  friend class Connection;
  explicit Transaction(Connection& conn) : conn_(&conn) {}
  Connection* conn_;
};

// Wraps sqlite3_backup_*: copies every page of one open database into another.
class Backup {
 public:
  static Result<Backup> start(Connection& destination, Connection& source);
  Backup(Backup&& other) noexcept
      : backup_(std::exchange(other.backup_, nullptr)), dest_(other.dest_) {}
  Backup& operator=(Backup&&) = delete;
  ~Backup();

  // Copies up to pages pages (-1: all). Answers true when the copy is complete.
  Result<bool> step(int pages);
  int remaining() const;
  int page_count() const;

 private:
  Backup(sqlite3_backup* backup, sqlite3* dest) : backup_(backup), dest_(dest) {}
  sqlite3_backup* backup_;
  sqlite3* dest_;
};

class Connection {
 private:
  template <class Mapper>
  using mapped_raw_t = std::invoke_result_t<Mapper&, const Row&>;
  template <class T>
  struct unwrap {
    using type = T;
  };
  template <class T>
  struct unwrap<Result<T>> {
    using type = T;
  };

 public:
  template <class Mapper>
  using mapped_t = typename unwrap<mapped_raw_t<Mapper>>::type;

  static constexpr int kReadWrite = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  static constexpr int kReadOnly = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
  static constexpr std::size_t kStatementCacheSize = 16;

  // Never with SQLITE_OPEN_URI: a path that begins with "file:" is a path.
  static Result<Connection> open(const std::filesystem::path& path, int flags = kReadWrite);

  Connection();  // closed; every use fails
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;  // closes the connection it replaces
  ~Connection();

  bool is_open() const;
  sqlite3* handle() const;
  Result<void> set_busy_timeout(int milliseconds);
  // Makes name(x) an SQL function of this connection: map of the text of x, NULL for NULL.
  Result<void> add_text_function(const char* name, std::string (*map)(std::string_view));

  // Runs every statement of sql, without parameters.
  Result<void> execute_batch(std::string_view sql);

  // One statement, run to its end; answers the number of rows it changed.
  template <class... P>
  Result<std::int64_t> execute(std::string_view sql, const P&... params);

  // Every row, each made into a value by mapper (Row -> T or Result<T>).
  template <class Mapper, class... P>
  auto query(std::string_view sql, Mapper&& mapper, const P&... params)
      -> Result<std::vector<mapped_t<Mapper>>>;

  // Calls visit (Row -> void or Result<void>) for each row; a failure stops the walk.
  template <class Visit, class... P>
  Result<void> for_each(std::string_view sql, Visit&& visit, const P&... params);

  // The first row; the no-rows failure when there is none.
  template <class Mapper, class... P>
  auto query_row(std::string_view sql, Mapper&& mapper, const P&... params)
      -> Result<mapped_t<Mapper>>;

  // The first row, or std::nullopt when there is none.
  template <class Mapper, class... P>
  auto query_optional(std::string_view sql, Mapper&& mapper, const P&... params)
      -> Result<std::optional<mapped_t<Mapper>>>;

  // Column 0 of the first row; the no-rows failure when there is none.
  template <class T, class... P>
  Result<T> query_value(std::string_view sql, const P&... params);

  // Prepares sql into the statement cache without running it, so that a caller can tell a
  // statement that cannot be prepared from one that fails while it runs.
  Result<void> prepare_cached(std::string_view sql);

  Result<Transaction> transaction();

  std::int64_t last_insert_rowid() const;

 private:
  struct Impl;

  // A prepared statement on loan from the cache; reset and handed back when it ends.
  class Lease {
   public:
    Lease(Impl* owner, std::string sql, Statement stmt)
        : owner_(owner), sql_(std::move(sql)), stmt_(std::move(stmt)) {}
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = delete;
    ~Lease();
    sqlite3_stmt* get() const { return stmt_.get(); }

   private:
    Impl* owner_;
    std::string sql_;
    Statement stmt_;
  };

  Result<Lease> prepare(std::string_view sql);
  Result<Lease> prepare_bound(std::string_view sql, const Params& params);
  // SQLITE_ROW -> true, SQLITE_DONE -> false.
  Result<bool> step(sqlite3_stmt* stmt);

  template <class T>
  static void append_param(Params& out, const T& value);
  template <class... P>
  static Params collect(const P&... params) {
    Params out;
    (append_param(out, params), ...);
    return out;
  }
  template <class Result_, class Mapper>
  static Result<Result_> map_row(Mapper& mapper, const Row& row);

  std::unique_ptr<Impl> impl_;
};

// ---- templates ---------------------------------------------------------------------------

template <class T>
T Row::get(int index) const {
  if constexpr (detail::is_optional<T>) {
    if (is_null(index)) return std::nullopt;
    return T(get<typename T::value_type>(index));
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_int64(index) != 0;
  } else if constexpr (std::is_integral_v<T>) {
    const std::int64_t value = read_int64(index);
    if (!std::in_range<T>(value)) {
      fail("integer value " + std::to_string(value) + " out of range at index " + std::to_string(index));
      return T{};
    }
    return static_cast<T>(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return read_double(index);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return read_text(index);
  } else if constexpr (std::is_same_v<T, Blob>) {
    return read_blob(index);
  } else if constexpr (std::is_same_v<T, Value>) {
    return read_value(index);
  } else {
    static_assert(sizeof(T) == 0, "unsupported column type");
  }
}

template <class T>
void Connection::append_param(Params& out, const T& value) {
  if constexpr (std::is_same_v<T, Params>) {
    out.insert(out.end(), value.begin(), value.end());
  } else if constexpr (std::is_same_v<T, Value>) {
    out.push_back(value);
  } else if constexpr (std::is_same_v<T, std::nullopt_t> || std::is_same_v<T, std::nullptr_t>) {
    out.emplace_back(nullptr);
  } else if constexpr (requires { typename T::value_type; value.has_value(); } &&
                       !std::is_same_v<T, std::string> && !std::is_same_v<T, Blob>) {
    if (value.has_value())
      append_param(out, *value);
    else
      out.emplace_back(nullptr);
  } else if constexpr (std::is_same_v<T, bool>) {
    out.emplace_back(std::int64_t{value ? 1 : 0});
  } else if constexpr (std::is_integral_v<T>) {
    static_assert(sizeof(T) < 8 || std::is_signed_v<T>,
                  "64-bit unsigned values may not fit; convert explicitly");
    out.emplace_back(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    out.emplace_back(static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, Blob>) {
    out.emplace_back(value);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    out.emplace_back(std::string(std::string_view(value)));
  } else {
    static_assert(sizeof(T) == 0, "unsupported parameter type");
  }
}

template <class Result_, class Mapper>
Result<Result_> Connection::map_row(Mapper& mapper, const Row& row) {
  if constexpr (std::is_same_v<mapped_raw_t<Mapper>, Result<Result_>>) {
    auto value = mapper(row);
    if (row.failure()) return std::unexpected(*row.failure());
    return value;
  } else {
    Result_ value = mapper(row);
    if (row.failure()) return std::unexpected(*row.failure());
    return value;
  }
}

template <class... P>
Result<std::int64_t> Connection::execute(std::string_view sql, const P&... params) {
  auto stmt = prepare_bound(sql, collect(params...));
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  while (true) {
    auto stepped = step(stmt->get());
    if (!stepped) return std::unexpected(std::move(stepped.error()));
    if (!*stepped) return sqlite3_changes64(handle());
  }
}

template <class Visit, class... P>
Result<void> Connection::for_each(std::string_view sql, Visit&& visit, const P&... params) {
  auto stmt = prepare_bound(sql, collect(params...));
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  while (true) {
    auto stepped = step(stmt->get());
    if (!stepped) return std::unexpected(std::move(stepped.error()));
    if (!*stepped) return {};
    const Row row(stmt->get());
    if constexpr (std::is_same_v<std::invoke_result_t<Visit&, const Row&>, Result<void>>) {
      auto visited = visit(row);
      if (row.failure()) return std::unexpected(*row.failure());
      if (!visited) return visited;
    } else {
      visit(row);
      if (row.failure()) return std::unexpected(*row.failure());
    }
  }
}

template <class Mapper, class... P>
auto Connection::query(std::string_view sql, Mapper&& mapper, const P&... params)
    -> Result<std::vector<mapped_t<Mapper>>> {
  using T = mapped_t<Mapper>;
  std::vector<T> rows;
  auto walked = for_each(
      sql,
      [&](const Row& row) -> Result<void> {
        auto value = map_row<T>(mapper, row);
        if (!value) return std::unexpected(std::move(value.error()));
        rows.push_back(std::move(*value));
        return {};
      },
      params...);
  if (!walked) return std::unexpected(std::move(walked.error()));
  return rows;
}

template <class Mapper, class... P>
auto Connection::query_optional(std::string_view sql, Mapper&& mapper, const P&... params)
    -> Result<std::optional<mapped_t<Mapper>>> {
  using T = mapped_t<Mapper>;
  auto stmt = prepare_bound(sql, collect(params...));
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  auto stepped = step(stmt->get());
  if (!stepped) return std::unexpected(std::move(stepped.error()));
  if (!*stepped) return std::optional<T>{};
  auto value = map_row<T>(mapper, Row(stmt->get()));
  if (!value) return std::unexpected(std::move(value.error()));
  return std::optional<T>(std::move(*value));
}

template <class Mapper, class... P>
auto Connection::query_row(std::string_view sql, Mapper&& mapper, const P&... params)
    -> Result<mapped_t<Mapper>> {
  auto row = query_optional(sql, mapper, params...);
  if (!row) return std::unexpected(std::move(row.error()));
  if (!*row) return std::unexpected(from_sqlite_error({.no_rows = true, .message = "Query returned no rows"}));
  return std::move(**row);
}

template <class T, class... P>
Result<T> Connection::query_value(std::string_view sql, const P&... params) {
  return query_row(sql, [](const Row& row) { return row.get<T>(0); }, params...);
}

}  // namespace tessavol::sqlite
