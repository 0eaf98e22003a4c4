// A small RAII wrapper over SQLite: connections, prepared statements, bound parameters.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/base.h"

namespace navorin::sql {

class Stmt {
 public:
  Stmt() = default;
  Stmt(sqlite3* db, sqlite3_stmt* s) : db_(db), s_(s) {}
  // Ownership lies in s_ alone, so nulling it is enough: finalizing a null statement does nothing.
  Stmt(Stmt&& o) noexcept : db_(o.db_), s_(o.s_) { o.s_ = nullptr; }
  Stmt& operator=(Stmt&& o) noexcept {
    if (this != &o) {
      // The statement held so far must be finalized before its pointer is overwritten, or it would
      // leak and keep its connection busy.
      sqlite3_finalize(s_);
      db_ = o.db_;
      s_ = o.s_;
      o.s_ = nullptr;
    }
    return *this;
  }
  ~Stmt() { sqlite3_finalize(s_); }

  // Parameter indexes start at 1, while the column indexes of the readers below start at 0.
  void bind(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }
  void bind(int i, double v) { sqlite3_bind_double(s_, i, v); }
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's buffer may go away before the
  // step.
  void bind(int i, std::string_view v) { sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
  void bind_blob(int i, std::string_view v) {
    sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  // SQLITE_ROW → true, SQLITE_DONE → false, otherwise an error.
  Result<bool> step();
  // Steps to the end and resets for the next use.
  Result<void> run();
  void reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
  }
  sqlite3_stmt* get() const { return s_; }
  int type(int col) const { return sqlite3_column_type(s_, col); }
  std::int64_t int64(int col) const { return sqlite3_column_int64(s_, col); }
  double real(int col) const { return sqlite3_column_double(s_, col); }
  // The view points into SQLite's memory and ends with the next step, reset or finalize. The text
  // is fetched before its byte count because the fetch may convert the value. NULL reads as an
  // empty view; type() tells it apart from empty text, if asked before the conversion.
  std::string_view text(int col) const {
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(s_, col));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, col))) : std::string_view();
  }
  // A zero-length blob also comes back as a null pointer, so it reads the same as NULL.
  std::string_view blob(int col) const {
    auto p = static_cast<const char*>(sqlite3_column_blob(s_, col));
    return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(s_, col))) : std::string_view();
  }

 private:
  sqlite3* db_ = nullptr;
  sqlite3_stmt* s_ = nullptr;
};

class Db {
 public:
  Db() = default;
  Db(Db&& o) noexcept : db_(o.db_) { o.db_ = nullptr; }
  Db& operator=(Db&& o) noexcept {
    if (this != &o) {
      close();
      db_ = o.db_;
      o.db_ = nullptr;
    }
    return *this;
  }
  ~Db() { close(); }
  void close() {
    // close_v2 puts off the real close until the last statement is finalized, so a Stmt may
    // outlive its Db.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
  }

  static Result<Db> open(const std::string& path, int flags);
  Result<void> exec(const char* sql);
  Result<Stmt> prepare(std::string_view sql);
  Error error() const;
  sqlite3* get() const { return db_; }
  // SQLite turns autocommit off at BEGIN and on again at COMMIT or ROLLBACK.
  bool in_transaction() const { return db_ && !sqlite3_get_autocommit(db_); }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace navorin::sql
