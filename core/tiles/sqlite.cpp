/*
 * Runs SQLite calls and turns their result codes into Result values, with the connection's message
 * as the error text.
 */
#include "tiles/sqlite.h"

namespace navorin::sql {

Result<bool> Stmt::step() {
  int rc = sqlite3_step(s_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return make_error(sqlite3_errmsg(db_));
}

Result<void> Stmt::run() {
  for (;;) {
    auto r = step();
    if (!r) {
      reset();
      return r.error();
    }
    if (!*r) break;
  }
  // This also clears the bindings, so parameters must be bound again before the next run.
  reset();
  return {};
}

Result<Db> Db::open(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Db db;
  // SQLite can hand back a connection even when opening fails. Giving it to db first means the
  // destructor closes it on the error path too.
  db.db_ = raw;
  if (rc != SQLITE_OK) {
    std::string msg = raw ? sqlite3_errmsg(raw) : "out of memory";
    return make_error(msg);
  }
  // A locked database is retried for up to 5 seconds before a call reports busy.
  sqlite3_busy_timeout(raw, 5000);
  return db;
}

Result<void> Db::exec(const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string text = msg ? msg : sqlite3_errmsg(db_);
    // The message is allocated by SQLite, so it is copied first and then freed here.
    sqlite3_free(msg);
    return make_error(text);
  }
  return {};
}

Result<Stmt> Db::prepare(std::string_view sql) {
  sqlite3_stmt* s = nullptr;
  // The length is passed, so sql needs no terminating zero. With no tail pointer, statements after
  // the first are ignored.
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &s, nullptr) != SQLITE_OK)
    return error();
  return Stmt(db_, s);
}

Error Db::error() const { return make_error(db_ ? sqlite3_errmsg(db_) : "no database"); }

}  // namespace navorin::sql
