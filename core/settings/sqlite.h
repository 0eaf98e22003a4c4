// A small RAII wrapper over SQLite: one connection, prepared statements with bound
// parameters, and errors carried as SQLite's own message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/base.h"

struct sqlite3;
struct sqlite3_stmt;

namespace navorin::sqlite {

class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* s) : s_(s) {}
  Statement(Statement&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  Result<void> bind(int index, std::string_view text);
  Result<void> bind(int index, std::int64_t value);
  Result<void> bind(int index, double value);

  // One step: true when a row is ready, false when the statement is done.
  Result<bool> step();
  // Runs the statement to its end, ignoring rows.
  Result<void> run();
  // Back to the start with no bindings, so that no read stays open between uses.
  void reset();

  std::string_view column_text(int column) const;
  std::int64_t column_int(int column) const;
  bool column_is_null(int column) const;

  explicit operator bool() const { return s_ != nullptr; }

 private:
  Result<void> check_bind(int rc);
  sqlite3_stmt* s_ = nullptr;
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
  // Flags are SQLite's open flags (SQLITE_OPEN_*).
  static Result<Database> open(const std::string& path, int flags);

  Database() = default;
  Database(Database&& o) noexcept : db_(o.db_) { o.db_ = nullptr; }
  Database& operator=(Database&& o) noexcept;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();

  // A batch of statements without parameters (fixed texts of the program only).
  Result<void> exec(const char* sql);
  Result<Statement> prepare(std::string_view sql);
  // A single-value query without parameters, such as a pragma.
  Result<std::int64_t> query_int(const char* sql);

  std::string error_message() const;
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

}  // namespace navorin::sqlite
