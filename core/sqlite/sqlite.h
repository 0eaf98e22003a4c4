// The core's one wrapper over SQLite: a connection, prepared statements with bound
// parameters, and errors carried as SQLite's own message.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/base.h"

namespace navorin::sqlite {

// How long the chart databases wait for another connection's lock before failing.
inline constexpr int kChartBusyTimeoutMs = 5000;

// What a bind reports. A caller may check it or leave it: a failed bind is also kept by the
// statement and reported by its next step or run, so no failure is lost.
class Bound {
 public:
  Bound() = default;
  explicit Bound(Error e) : error_(std::move(e)) {}
  explicit operator bool() const { return !error_; }
  const Error& error() const { return *error_; }
  operator Result<void>() const { return error_ ? Result<void>(*error_) : Result<void>(); }

 private:
  std::optional<Error> error_;
};

class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* s) : s_(s) {}
  Statement(Statement&& o) noexcept : s_(o.s_), bind_error_(std::move(o.bind_error_)) { o.s_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  Bound bind(int index, std::string_view text);
  Bound bind(int index, std::int64_t value);
  Bound bind(int index, double value);
  Bound bind_blob(int index, std::string_view bytes);

  // One step: true when a row is ready, false when the statement is done.
  Result<bool> step();
  // Runs the statement to its end, ignoring rows, and resets it for the next use.
  Result<void> run();
  // Back to the start with no bindings, so that no read stays open between uses.
  void reset();

  int column_type(int column) const;  // SQLITE_INTEGER, SQLITE_TEXT, ...
  bool column_is_null(int column) const { return column_type(column) == SQLITE_NULL; }
  std::string_view column_text(int column) const;
  std::string_view column_blob(int column) const;
  std::int64_t column_int(int column) const;
  double column_double(int column) const;

  sqlite3_stmt* handle() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  Bound check_bind(int rc);
  sqlite3_stmt* s_ = nullptr;
  std::optional<Error> bind_error_;
};

// Resets a statement when the scope ends, whatever path leaves it.
class Reset {
 public:
  explicit Reset(Statement& s) : s_(s) {}
  ~Reset() { s_.reset(); }
  Reset(const Reset&) = delete;
  Reset& operator=(const Reset&) = delete;

 private:
  Statement& s_;
};

class Database {
 public:
  // Flags are SQLite's open flags (SQLITE_OPEN_*). With a busy timeout, an operation on a
  // database another connection has locked waits up to that long before it fails.
  static Result<Database> open(const std::string& path, int flags, int busy_timeout_ms = 0);

  Database() = default;
  Database(Database&& o) noexcept : db_(o.db_) { o.db_ = nullptr; }
  Database& operator=(Database&& o) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database() { close(); }
  void close();

  // A batch of statements without parameters (fixed texts of the program only).
  Result<void> exec(const char* sql);
  Result<Statement> prepare(std::string_view sql);
  // A single-value query without parameters, such as a pragma.
  Result<std::int64_t> query_int(const char* sql);

  // The connection's last error.
  Error error() const;
  bool in_transaction() const { return db_ && !sqlite3_get_autocommit(db_); }
  sqlite3* handle() const { return db_; }

 private:
  explicit Database(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

// A deferred transaction rolled back unless committed.
class Transaction {
 public:
  static Result<Transaction> begin(Database& db);
  Transaction(Transaction&& o) noexcept : db_(o.db_) { o.db_ = nullptr; }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();
  Result<void> commit();

 private:
  explicit Transaction(Database* db) : db_(db) {}
  Database* db_ = nullptr;
};

// A path as a "file:" URI's path, each byte but the plain ones escaped: a name holding "?",
// "#" or "%" opens that file, not another with parameters.
std::string uri_escaped(std::string_view path);

}  // namespace navorin::sqlite
