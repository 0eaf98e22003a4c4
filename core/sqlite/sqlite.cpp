/*
 * Implements the SQLite wrapper: Database opens connections and prepares statements, Statement
 * binds, steps and reads columns, and Transaction brackets work with BEGIN and COMMIT or ROLLBACK.
 * Failures become Error values carrying SQLite's message, read from the connection right after the
 * failing call, before another call can replace it. Binding errors are also kept in the statement,
 * so a caller may chain binds and check just the step or run that follows.
 */
#include "sqlite/sqlite.h"

#include <cctype>

namespace navorin::sqlite {

namespace {
Error db_error(sqlite3* db) { return make_error(db ? sqlite3_errmsg(db) : "out of memory"); }
}  // namespace

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    // Finalizing a null statement does nothing, so an empty target needs no check.
    sqlite3_finalize(s_);
    s_ = o.s_;
    bind_error_ = std::move(o.bind_error_);
    o.s_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(s_); }

Bound Statement::check_bind(int rc) {
  if (rc == SQLITE_OK) return {};
  Error e = db_error(sqlite3_db_handle(s_));
  // The first failure is kept, as later ones often just follow from it.
  if (!bind_error_) bind_error_ = e;
  return Bound(std::move(e));
}

Bound Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so text may go away after the call. Indexes
  // start at 1. A view with a null data() binds SQL NULL, not empty text.
  return check_bind(sqlite3_bind_text64(s_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Bound Statement::bind(int index, std::int64_t value) { return check_bind(sqlite3_bind_int64(s_, index, value)); }

Bound Statement::bind(int index, double value) { return check_bind(sqlite3_bind_double(s_, index, value)); }

Bound Statement::bind_blob(int index, std::string_view bytes) {
  return check_bind(sqlite3_bind_blob64(s_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
}

Result<bool> Statement::step() {
  if (bind_error_) return *bind_error_;
  int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return db_error(sqlite3_db_handle(s_));
}

Result<void> Statement::run() {
  for (;;) {
    auto r = step();
    if (!r) {
      // r already holds the error; reset clears the statement's own record of it, so the next use
      // starts clean.
      reset();
      return r.error();
    }
    if (!*r) break;
  }
  reset();
  return {};
}

void Statement::reset() {
  bind_error_.reset();
  if (!s_) return;
  sqlite3_reset(s_);
  sqlite3_clear_bindings(s_);
}

int Statement::column_type(int column) const { return sqlite3_column_type(s_, column); }

std::string_view Statement::column_text(int column) const {
  // The text is fetched before its length, since the fetch may convert the value and change its
  // size. The view lasts until the next step, reset or finalize. SQL NULL gives an empty view, so
  // use column_is_null to tell it from "".
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
  if (!p) return {};
  return std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(s_, column)));
}

std::string_view Statement::column_blob(int column) const {
  auto* p = static_cast<const char*>(sqlite3_column_blob(s_, column));
  if (!p) return {};
  return std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(s_, column)));
}

std::int64_t Statement::column_int(int column) const { return sqlite3_column_int64(s_, column); }

double Statement::column_double(int column) const { return sqlite3_column_double(s_, column); }

Result<Database> Database::open(const std::string& path, int flags, int busy_timeout_ms) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually returns a handle even on failure. The message is read from it before it is
    // closed.
    auto e = db_error(db);
    sqlite3_close(db);
    return e;
  }
  sqlite3_extended_result_codes(db, 1);
  if (busy_timeout_ms > 0) sqlite3_busy_timeout(db, busy_timeout_ms);
  return Database(db);
}

Database& Database::operator=(Database&& o) noexcept {
  if (this != &o) {
    close();
    db_ = o.db_;
    o.db_ = nullptr;
  }
  return *this;
}

void Database::close() {
  // With close_v2, a statement that outlives the Database stays valid, and SQLite frees the
  // connection once the last one is finalized.
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Result<void> Database::exec(const char* sql) {
  char* msg = nullptr;
  // Statements run in order up to the first failure. Those before it stay in effect unless a
  // transaction is open.
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    Error e = msg ? make_error(msg) : db_error(db_);
    sqlite3_free(msg);
    return e;
  }
  return {};
}

Result<Statement> Database::prepare(std::string_view sql) {
  sqlite3_stmt* s = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                              nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(s);
    return db_error(db_);
  }
  return Statement(s);
}

Result<std::int64_t> Database::query_int(const char* sql) {
  auto st = prepare(sql);
  if (!st) return st.error();
  auto row = st->step();
  if (!row) return row.error();
  if (!*row) return make_error("no result");
  return st->column_int(0);
}

Error Database::error() const { return db_ ? db_error(db_) : make_error("no database"); }

Result<Transaction> Transaction::begin(Database& db) {
  // DEFERRED takes no lock yet, so a busy database shows up at the first read or write inside.
  auto r = db.exec("BEGIN DEFERRED");
  if (!r) return r.error();
  return Transaction(&db);
}

Transaction::~Transaction() {
  if (db_) (void)db_->exec("ROLLBACK");
}

Result<void> Transaction::commit() {
  auto r = db_->exec("COMMIT");
  if (!r) return r;
  // Cleared after success alone: if COMMIT fails, the destructor still rolls back.
  db_ = nullptr;
  return {};
}

std::string uri_escaped(std::string_view path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // unsigned char keeps bytes above 127 positive for isalnum and the shift. For example "?" is
  // 0x3F and becomes "%3F".
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace navorin::sqlite
