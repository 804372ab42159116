/*
 * Implements the non-template half of the RAII SQLite layer: typed column reads for Row, a
 * connection owning the handle and a most-recently-used cache of prepared statements, parameter
 * binding, stepping, transactions and online backup. Connection::prepare takes a statement out of
 * the cache or prepares a new one and wraps it in a Lease; when the Lease ends it resets the
 * statement, clears its bindings and hands it back to the front of the cache. Failures become
 * AppErrors either from the engine's current message on the handle or from a message of this
 * layer. Impl finalizes every cached statement before it closes the handle.
 */
#include "sqlite.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <list>

namespace tessavol::sqlite {

// The message is read from the handle, so this must be called right after the failing call, before
// another call on the same handle replaces it.
AppError engine_error(sqlite3* handle) {
  return from_sqlite_error({.no_rows = false, .message = sqlite3_errmsg(handle)});
}

AppError wrapper_error(std::string message) {
  return from_sqlite_error({.no_rows = false, .message = std::move(message)});
}

namespace {

AppError closed_error() { return wrapper_error("the database connection is closed"); }

// Rolls back without reporting: after a failed COMMIT the engine may already have ended the
// transaction, and the failure worth reporting is the one that caused the rollback.
void rollback_quietly(sqlite3* handle) { sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr); }

// Names used in type-mismatch messages; any other code, including SQLITE_NULL, reads as Null.
std::string_view type_name(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "Integer";
    case SQLITE_FLOAT: return "Real";
    case SQLITE_TEXT: return "Text";
    case SQLITE_BLOB: return "Blob";
    default: return "Null";
  }
}

// Only these four characters count as blank; anything else left after the first statement counts
// as a second one.
bool is_blank(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

// ---- Statement ---------------------------------------------------------------------------

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The statement this object held is finalized before it takes over the other's, so none stays
    // open.
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// ---- Row ---------------------------------------------------------------------------------

bool Row::is_null(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }

void Row::fail(std::string message) const {
  // The first failure wins; later ones are dropped. failure_ is mutable so the const readers can
  // record it.
  if (!failure_) failure_ = wrapper_error(std::move(message));
}

void Row::type_mismatch(int index) const {
  const char* name = sqlite3_column_name(stmt_, index);
  fail(fmt::format("Invalid column type {} at index: {}, name: {}",
                   type_name(sqlite3_column_type(stmt_, index)), index, name ? name : ""));
}

std::int64_t Row::read_int64(int index) const {
  // No conversion is done: a REAL 3.0 or the TEXT "3" read as an integer records a mismatch and
  // yields 0.
  if (sqlite3_column_type(stmt_, index) != SQLITE_INTEGER) {
    type_mismatch(index);
    return 0;
  }
  return sqlite3_column_int64(stmt_, index);
}

double Row::read_double(int index) const {
  const int type = sqlite3_column_type(stmt_, index);
  // An INTEGER is accepted and widened, so 7 reads as 7.0; TEXT and BLOB are mismatches.
  if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
    type_mismatch(index);
    return 0;
  }
  return sqlite3_column_double(stmt_, index);
}

std::string Row::read_text(int index) const {
  if (sqlite3_column_type(stmt_, index) != SQLITE_TEXT) {
    type_mismatch(index);
    return {};
  }
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  // The length comes from sqlite3_column_bytes, taken after the text pointer, so embedded NUL
  // bytes survive.
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

Blob Row::read_blob(int index) const {
  if (sqlite3_column_type(stmt_, index) != SQLITE_BLOB) {
    type_mismatch(index);
    return {};
  }
  const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, index));
  return Blob(bytes, bytes + sqlite3_column_bytes(stmt_, index));
}

Value Row::read_value(int index) const {
  // Dispatching on the stored type means the chosen reader always matches, and a NULL becomes
  // nullptr.
  switch (sqlite3_column_type(stmt_, index)) {
    case SQLITE_INTEGER: return read_int64(index);
    case SQLITE_FLOAT: return read_double(index);
    case SQLITE_TEXT: return read_text(index);
    case SQLITE_BLOB: return read_blob(index);
    default: return nullptr;
  }
}

// ---- Connection --------------------------------------------------------------------------

struct Connection::Impl {
  sqlite3* handle = nullptr;
  // Most recently used first.
  std::list<std::pair<std::string, Statement>> cache;

  ~Impl() {
    // Finalizing every cached statement first lets sqlite3_close_v2 close the handle instead of
    // leaving it open for unfinalized statements.
    cache.clear();  // statements are finalized before the handle closes
    sqlite3_close_v2(handle);
  }

  std::optional<Statement> take_cached(std::string_view sql) {
    // A linear scan, acceptable for a list capped at kStatementCacheSize entries.
    const auto found = std::ranges::find_if(cache, [&](const auto& entry) { return entry.first == sql; });
    if (found == cache.end()) return std::nullopt;
    // The statement leaves the cache while on loan, so two leases of one SQL text never share a
    // statement.
    Statement stmt = std::move(found->second);
    cache.erase(found);
    return stmt;
  }

  // Puts the statement at the front; past kStatementCacheSize the back entry is dropped, so with
  // 16 texts cached a 17th evicts the one unused longest.
  void give_back(std::string sql, Statement stmt) {
    // A statement prepared again while its twin was on loan is simply dropped.
    if (std::ranges::any_of(cache, [&](const auto& entry) { return entry.first == sql; })) return;
    cache.emplace_front(std::move(sql), std::move(stmt));
    if (cache.size() > kStatementCacheSize) cache.pop_back();
  }
};

Connection::Lease::~Lease() {
  // A moved-from lease holds no statement and has nothing to hand back.
  if (stmt_.get() == nullptr) return;
  // Reset and cleared so that the next borrower starts from the first row with no leftover
  // parameter values.
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
  owner_->give_back(std::move(sql_), std::move(stmt_));
}

Connection::Connection() = default;
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;
Connection::~Connection() = default;

Result<Connection> Connection::open(const std::filesystem::path& path, int flags) {
  std::string name = path.native();
  // c_str would stop at the NUL and open a different, shorter path.
  if (name.find('\0') != std::string::npos) return std::unexpected(wrapper_error("path contains a NUL byte"));
  // Keeps a relative "file:..." name a plain path even in a build of the engine that reads
  // URI names by default.
  if (path.is_relative() && name.starts_with("file:")) name = "./" + name;

  sqlite3* handle = nullptr;
  // The URI flag is stripped even when a caller passes it, so every name is read as a plain path.
  const int rc = sqlite3_open_v2(name.c_str(), &handle, flags & ~SQLITE_OPEN_URI, nullptr);
  Connection conn;
  conn.impl_ = std::make_unique<Impl>();
  // The engine can hand back a handle even when opening fails; storing it in Impl first means the
  // error returns below still close it.
  conn.impl_->handle = handle;  // closed by Impl on every path
  if (rc != SQLITE_OK) {
    if (handle == nullptr) return std::unexpected(wrapper_error(sqlite3_errstr(rc)));
    return std::unexpected(engine_error(handle));
  }
  // From here on, calls on this handle report extended result codes.
  sqlite3_extended_result_codes(handle, 1);
  return conn;
}

bool Connection::is_open() const { return impl_ != nullptr && impl_->handle != nullptr; }

sqlite3* Connection::handle() const { return impl_ ? impl_->handle : nullptr; }

Result<void> Connection::set_busy_timeout(int milliseconds) {
  if (!is_open()) return std::unexpected(closed_error());
  if (sqlite3_busy_timeout(handle(), milliseconds) != SQLITE_OK) return std::unexpected(engine_error(handle()));
  return {};
}

Result<void> Connection::add_text_function(const char* name, std::string (*map)(std::string_view)) {
  if (!is_open()) return std::unexpected(closed_error());
  // A captureless lambda converts to the plain function pointer the engine expects; the caller's
  // map travels as the function's user data.
  const auto call = [](sqlite3_context* context, int, sqlite3_value** argv) {
    // A NULL argument gives NULL without calling map.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(context);
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    // sqlite3_value_text gives null for a non-NULL value only when it runs out of memory.
    if (text == nullptr) return sqlite3_result_error_nomem(context);
    const auto mapper =
        reinterpret_cast<std::string (*)(std::string_view)>(sqlite3_user_data(context));
    try {
      const std::string mapped =
          mapper(std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(argv[0]))));
      // SQLITE_TRANSIENT makes the engine copy the text before mapped is destroyed at the end of
      // this block.
      sqlite3_result_text64(context, mapped.data(), mapped.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } catch (const std::bad_alloc&) {
      sqlite3_result_error_nomem(context);
    }
  };
  const int rc = sqlite3_create_function_v2(
      handle(), name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
      reinterpret_cast<void*>(map), call, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(engine_error(handle()));
  return {};
}

Result<void> Connection::execute_batch(std::string_view sql) {
  if (!is_open()) return std::unexpected(closed_error());
  // Copied because a string_view need not end in a NUL byte.
  const std::string text(sql);
  if (sqlite3_exec(handle(), text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
    return std::unexpected(engine_error(handle()));
  return {};
}

Result<Connection::Lease> Connection::prepare(std::string_view sql) {
  if (!is_open()) return std::unexpected(closed_error());
  // A cache hit skips preparing; the statement was already reset and cleared when its last lease
  // ended.
  if (auto cached = impl_->take_cached(sql)) return Lease(impl_.get(), std::string(sql), std::move(*cached));
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  // The SQL's length is passed, so no terminating NUL is needed; PERSISTENT tells the engine the
  // statement will be reused.
  if (sqlite3_prepare_v3(handle(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw,
                         &tail) != SQLITE_OK)
    return std::unexpected(engine_error(handle()));
  // Wrapped before the checks below so that their early returns finalize it.
  Statement stmt(raw);
  // An empty or comment-only text prepares to a null statement.
  if (raw == nullptr) return std::unexpected(wrapper_error("no SQL statement provided"));
  // "SELECT 1; " is accepted, while "SELECT 1; SELECT 2" is refused.
  if (tail != nullptr && !is_blank(std::string_view(tail, sql.data() + sql.size())))
    return std::unexpected(wrapper_error("Multiple statements provided"));
  return Lease(impl_.get(), std::string(sql), std::move(stmt));
}

Result<void> Connection::prepare_cached(std::string_view sql) {
  auto lease = prepare(sql);
  // On success the lease ends on return, which leaves the prepared statement in the cache.
  if (!lease) return std::unexpected(std::move(lease.error()));
  return {};
}

Result<Connection::Lease> Connection::prepare_bound(std::string_view sql, const Params& params) {
  auto lease = prepare(sql);
  if (!lease) return lease;
  sqlite3_stmt* stmt = lease->get();
  // The engine reports the largest parameter index, so SQL using ?1 and ?3 needs three values.
  const int needed = sqlite3_bind_parameter_count(stmt);
  if (std::cmp_not_equal(params.size(), needed))
    return std::unexpected(wrapper_error(
        fmt::format("Wrong number of parameters passed to query. Got {}, needed {}", params.size(), needed)));
  for (int i = 0; i < needed; ++i) {
    const Value& value = params[static_cast<std::size_t>(i)];
    // Values are 0-based, the engine's parameter positions 1-based: params[0] binds ?1.
    const int position = i + 1;
    int rc = SQLITE_OK;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
      rc = sqlite3_bind_int64(stmt, position, *integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
      rc = sqlite3_bind_double(stmt, position, *real);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      // SQLITE_TRANSIENT makes the engine copy the text, so params need not outlive the binding.
      rc = sqlite3_bind_text64(stmt, position, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (const auto* blob = std::get_if<Blob>(&value)) {
      rc = sqlite3_bind_blob64(stmt, position, blob->data(), blob->size(), SQLITE_TRANSIENT);
    } else {
      rc = sqlite3_bind_null(stmt, position);
    }
    if (rc != SQLITE_OK) return std::unexpected(engine_error(handle()));
  }
  return lease;
}

// Any other result code is a failure; the statement is reset later, when its lease ends.
Result<bool> Connection::step(sqlite3_stmt* stmt) {
  switch (sqlite3_step(stmt)) {
    case SQLITE_ROW: return true;
    case SQLITE_DONE: return false;
    default: return std::unexpected(engine_error(handle()));
  }
}

Result<Transaction> Connection::transaction() {
  // DEFERRED takes no database lock until the first read or write inside the transaction.
  auto begun = execute_batch("BEGIN DEFERRED");
  if (!begun) return std::unexpected(std::move(begun.error()));
  return Transaction(*this);
}

// Answers 0 when the connection is closed.
std::int64_t Connection::last_insert_rowid() const { return is_open() ? sqlite3_last_insert_rowid(handle()) : 0; }

// ---- Transaction -------------------------------------------------------------------------

Transaction::~Transaction() {
  // Reached with conn_ still set only when commit was never called; commit clears conn_, so a
  // committed transaction skips this.
  if (conn_ != nullptr && conn_->is_open()) rollback_quietly(conn_->handle());
}

Result<void> Transaction::commit() {
  // Cleared first so that, whatever COMMIT returns, the destructor does not roll back again and a
  // second commit is refused.
  Connection* conn = std::exchange(conn_, nullptr);
  if (conn == nullptr) return std::unexpected(wrapper_error("the transaction has already ended"));
  auto committed = conn->execute_batch("COMMIT");
  // A failed COMMIT can leave the transaction open, so it is rolled back here and the COMMIT
  // failure is returned.
  if (!committed && conn->is_open()) rollback_quietly(conn->handle());
  return committed;
}

// ---- Backup ------------------------------------------------------------------------------

Result<Backup> Backup::start(Connection& destination, Connection& source) {
  if (!destination.is_open() || !source.is_open()) return std::unexpected(closed_error());
  // Copies the "main" database of source into the "main" database of destination; attached
  // databases are not copied.
  sqlite3_backup* backup = sqlite3_backup_init(destination.handle(), "main", source.handle(), "main");
  // A failed init records its message on the destination handle, so the error is read from there.
  if (backup == nullptr) return std::unexpected(engine_error(destination.handle()));
  return Backup(backup, destination.handle());
}

Backup::~Backup() {
  if (backup_ != nullptr) sqlite3_backup_finish(backup_);
}

Result<bool> Backup::step(int pages) {
  // SQLITE_OK means pages remain; a negative count copies everything in one call.
  const int rc = sqlite3_backup_step(backup_, pages);
  switch (rc) {
    case SQLITE_DONE: return true;
    case SQLITE_OK: return false;
    default: return std::unexpected(wrapper_error(sqlite3_errstr(rc)));  // busy and locked too: no retry
  }
}

// Both counts are updated by each step: a page_count of 100 with 40 remaining means 60 pages are
// copied.
int Backup::remaining() const { return sqlite3_backup_remaining(backup_); }
int Backup::page_count() const { return sqlite3_backup_pagecount(backup_); }

}  // namespace tessavol::sqlite
