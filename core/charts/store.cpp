// charts.db: one row per installed cell. Bound parameters only.
#include <sqlite3.h>

#include <limits>

#include "charts/charts.h"

namespace navorin::charts {

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS installed (\n"
    "source TEXT NOT NULL,\n"
    "name TEXT NOT NULL,\n"
    "edition INTEGER NOT NULL,\n"
    "update_no INTEGER NOT NULL,\n"
    "issue_date TEXT NOT NULL,\n"
    "size INTEGER NOT NULL,\n"
    "installed_at TEXT NOT NULL,\n"
    "PRIMARY KEY (source, name))";
constexpr const char* kColumns = "SELECT source, name, edition, update_no, issue_date, size, installed_at FROM installed";

ChartsError db_error(sqlite3* db) { return ChartsError::db(db ? sqlite3_errmsg(db) : "out of memory"); }

struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
};

Outcome<Stmt*> prepare(sqlite3* db, Stmt& st, const std::string& sql) {
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st.s, nullptr) != SQLITE_OK) return db_error(db);
  return &st;
}

void bind_text(sqlite3_stmt* s, int i, std::string_view t) {
  sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}

std::string column_text(sqlite3_stmt* s, int c) {
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, c))) : std::string();
}

Outcome<InstalledChart> row(sqlite3_stmt* s) {
  InstalledChart c;
  c.source = column_text(s, 0);
  c.name = column_text(s, 1);
  auto u32 = [&](int col, const char* what) -> std::optional<std::uint32_t> {
    std::int64_t v = sqlite3_column_int64(s, col);
    if (v < 0 || v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    (void)what;
    return static_cast<std::uint32_t>(v);
  };
  auto ed = u32(2, "edition");
  auto up = u32(3, "update_no");
  if (!ed) return ChartsError::db("out of range integral type conversion attempted (column edition)");
  if (!up) return ChartsError::db("out of range integral type conversion attempted (column update_no)");
  c.edition = *ed;
  c.update_no = *up;
  c.issue_date = column_text(s, 4);
  std::int64_t size = sqlite3_column_int64(s, 5);
  c.size = size < 0 ? 0 : static_cast<std::uint64_t>(size);
  c.installed_at = column_text(s, 6);
  return c;
}

}  // namespace

std::string cell_list_entry(const InstalledChart& c) {
  return c.name + "/" + std::to_string(c.edition) + "/" + std::to_string(c.update_no);
}

ChartStore& ChartStore::operator=(ChartStore&& o) noexcept {
  if (this != &o) {
    sqlite3_close(db_);
    db_ = o.db_;
    o.db_ = nullptr;
  }
  return *this;
}
ChartStore::~ChartStore() { sqlite3_close(db_); }

Outcome<ChartStore> open_store_at(const std::string& uri, int flags) {
  ChartStore store;
  int rc = sqlite3_open_v2(uri.c_str(), &store.db_, flags, nullptr);
  if (rc != SQLITE_OK) return db_error(store.db_);
  sqlite3_busy_timeout(store.db_, 5000);
  char* err = nullptr;
  std::string sql = std::string("PRAGMA journal_mode = WAL; ") + kCreate + ";";
  if (sqlite3_exec(store.db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string text = err ? err : sqlite3_errmsg(store.db_);
    sqlite3_free(err);
    return ChartsError::db(text);
  }
  return store;
}

Outcome<ChartStore> open_chart_store(const std::string& path) {
  return open_store_at(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
}

Outcome<ChartStore> open_chart_store_in_memory() {
  return open_store_at(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
}

Outcome<std::vector<InstalledChart>> list_installed(ChartStore& store) {
  Stmt st;
  if (auto p = prepare(store.db(), st, std::string(kColumns) + " ORDER BY name"); !p) return p.error();
  std::vector<InstalledChart> out;
  for (;;) {
    int rc = sqlite3_step(st.s);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return db_error(store.db());
    auto r = row(st.s);
    if (!r) return r.error();
    out.push_back(std::move(*r));
  }
  return out;
}

Outcome<std::optional<InstalledChart>> get_installed(ChartStore& store, const std::string& source,
                                                     const std::string& name) {
  Stmt st;
  if (auto p = prepare(store.db(), st, std::string(kColumns) + " WHERE source = ?1 AND name = ?2"); !p)
    return p.error();
  bind_text(st.s, 1, source);
  bind_text(st.s, 2, name);
  int rc = sqlite3_step(st.s);
  if (rc == SQLITE_DONE) return std::optional<InstalledChart>();
  if (rc != SQLITE_ROW) return db_error(store.db());
  auto r = row(st.s);
  if (!r) return r.error();
  return std::optional<InstalledChart>(std::move(*r));
}

Status upsert_installed(ChartStore& store, const InstalledChart& c) {
  Stmt st;
  if (auto p = prepare(store.db(), st, "INSERT OR REPLACE INTO installed VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"); !p)
    return p.error();
  bind_text(st.s, 1, c.source);
  bind_text(st.s, 2, c.name);
  sqlite3_bind_int64(st.s, 3, c.edition);
  sqlite3_bind_int64(st.s, 4, c.update_no);
  bind_text(st.s, 5, c.issue_date);
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  sqlite3_bind_int64(st.s, 6, static_cast<std::int64_t>(std::min(c.size, kMax)));
  bind_text(st.s, 7, c.installed_at);
  if (sqlite3_step(st.s) != SQLITE_DONE) return db_error(store.db());
  return ok();
}

Status delete_installed(ChartStore& store, const std::string& source, const std::string& name) {
  Stmt st;
  if (auto p = prepare(store.db(), st, "DELETE FROM installed WHERE source = ?1 AND name = ?2"); !p) return p.error();
  bind_text(st.s, 1, source);
  bind_text(st.s, 2, name);
  if (sqlite3_step(st.s) != SQLITE_DONE) return db_error(store.db());
  return ok();
}

}  // namespace navorin::charts
