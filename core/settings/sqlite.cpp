/*
 * Implements the SQLite wrapper's ownership and error handling. A Database prepares Statements,
 * each object releases its own handle when destroyed, and failures come back as SQLite's message
 * for the connection. A Transaction only points at its Database, which must stay in place until
 * the transaction ends.
 */
#include "settings/sqlite.h"

#include <sqlite3.h>

namespace navorin::sqlite {

namespace {
// The message belongs to the connection's latest failure, so it has to be read before another call
// on that connection replaces it.
Error db_error(sqlite3* db) { return make_error(db ? sqlite3_errmsg(db) : "out of memory"); }
}  // namespace

Statement& Statement::operator=(Statement&& o) noexcept {
  // Without this test, a self-move would finalize the statement and then keep the dead pointer.
  if (this != &o) {
    sqlite3_finalize(s_);
    s_ = o.s_;
    o.s_ = nullptr;
  }
  return *this;
}

Statement::~Statement() { sqlite3_finalize(s_); }

Result<void> Statement::check_bind(int rc) {
  if (rc != SQLITE_OK) return db_error(sqlite3_db_handle(s_));
  return {};
}

Result<void> Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer may go away before
  // the statement runs.
  return check_bind(sqlite3_bind_text64(s_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Result<void> Statement::bind(int index, std::int64_t value) {
  return check_bind(sqlite3_bind_int64(s_, index, value));
}

Result<void> Statement::bind(int index, double value) { return check_bind(sqlite3_bind_double(s_, index, value)); }

Result<bool> Statement::step() {
  int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return db_error(sqlite3_db_handle(s_));
}

Result<void> Statement::run() {
  for (;;) {
    auto r = step();
    if (!r) return r.error();
    if (!*r) return {};
  }
}

void Statement::reset() {
  if (!s_) return;
  sqlite3_reset(s_);
  // Resetting keeps the old bindings, so they are cleared separately; otherwise a parameter left
  // unbound next time would reuse its last value.
  sqlite3_clear_bindings(s_);
}

std::string_view Statement::column_text(int column) const {
  // The text is fetched before its byte count, as the fetch may convert the value. The returned
  // view lasts only until the next step, reset or conversion of that column.
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
  if (!p) return {};
  return std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(s_, column)));
}

std::int64_t Statement::column_int(int column) const { return sqlite3_column_int64(s_, column); }

bool Statement::column_is_null(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }

Result<Database> Database::open(const std::string& path, int flags) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    auto e = db_error(db);
    // SQLite usually hands back a handle even when opening fails, so it is closed here, after its
    // message was read.
    sqlite3_close(db);
    return e;
  }
  sqlite3_extended_result_codes(db, 1);
  return Database(db);
}

Database& Database::operator=(Database&& o) noexcept {
  if (this != &o) {
    // The v2 close waits for statements that are still alive, so a Statement may be destroyed
    // after its Database.
    sqlite3_close_v2(db_);
    db_ = o.db_;
    o.db_ = nullptr;
  }
  return *this;
}

Database::~Database() { sqlite3_close_v2(db_); }

Result<void> Database::exec(const char* sql) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) return db_error(db_);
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
  // A query without a row is an error here, so callers can't mistake it for a value of 0.
  if (!*row) return make_error("no result");
  return st->column_int(0);
}

std::string Database::error_message() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

Result<Transaction> Transaction::begin(Database& db) {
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
  // Cleared only after a successful commit; when COMMIT fails, the pointer stays and the
  // destructor rolls back.
  db_ = nullptr;
  return {};
}

}  // namespace navorin::sqlite
