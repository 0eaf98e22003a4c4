// charts.db: one row per installed cell. Bound parameters only.
#include <limits>

#include "charts/charts.h"

namespace navorin::charts {

namespace {

// Keeps the record of installed charts in an SQLite table, keyed by source and name together. A
// store is opened first, for writing, for reading only or in memory; the other calls then take it,
// prepare their own statement and bind their values. What they read passes through row(), which
// checks the number ranges, and database errors come back as a ChartsError. Only the writable and
// in-memory opens create the table, so a read-only open fails where it doesn't exist yet.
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
// The order here is the one row() reads by index, 0 to 6. Callers append their own WHERE or ORDER
// BY.
constexpr const char* kColumns = "SELECT source, name, edition, update_no, issue_date, size, installed_at FROM installed";

ChartsError db_error(const Error& e) { return ChartsError::db(e.message); }

// Reads the row the statement stands on, so step() must have returned true just before. An edition
// or update number out of range fails the row instead of being cut short.
Outcome<InstalledChart> row(const sqlite::Statement& s) {
  InstalledChart c;
  c.source = std::string(s.column_text(0));
  c.name = std::string(s.column_text(1));
  auto u32 = [&](int col) -> std::optional<std::uint32_t> {
    std::int64_t v = s.column_int(col);
    // SQLite integers are signed 64-bit. Without this check 4294967296 would be narrowed to
    // edition 0.
    if (v < 0 || v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(v);
  };
  auto ed = u32(2);
  auto up = u32(3);
  if (!ed) return ChartsError::db("out of range integral type conversion attempted (column edition)");
  if (!up) return ChartsError::db("out of range integral type conversion attempted (column update_no)");
  c.edition = *ed;
  c.update_no = *up;
  c.issue_date = std::string(s.column_text(4));
  std::int64_t size = s.column_int(5);
  // A negative size reads as 0; cast directly, -1 would become 18446744073709551615 bytes.
  c.size = size < 0 ? 0 : static_cast<std::uint64_t>(size);
  c.installed_at = std::string(s.column_text(6));
  return c;
}

}  // namespace

// Name, edition and update joined by slashes, such as "US4MD81M/3/2". The source is not part of
// it.
std::string cell_list_entry(const InstalledChart& c) {
  return c.name + "/" + std::to_string(c.edition) + "/" + std::to_string(c.update_no);
}

Outcome<ChartStore> open_store_at(const std::string& uri, int flags) {
  auto db = sqlite::Database::open(uri, flags, sqlite::kChartBusyTimeoutMs);
  if (!db) return db_error(db.error());
  // Both statements can run again on an existing store. They write to the file, which is why the
  // read-only path below doesn't come through here.
  std::string sql = std::string("PRAGMA journal_mode = WAL; ") + kCreate + ";";
  if (auto r = db->exec(sql.c_str()); !r) return db_error(r.error());
  ChartStore store;
  store.db_ = std::move(*db);
  return store;
}

Outcome<ChartStore> open_chart_store(const std::string& path, bool read_only) {
  if (!read_only)
    return open_store_at(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  // Escaping keeps a "?" or "#" in the path from being read as the start of the URI's query or
  // fragment.
  const std::string file = "file:" + sqlite::uri_escaped(path);
  // A store in WAL mode is read through its shared-memory file, which a folder that can't be
  // written may not have; then it is read as it stands on disk.
  std::optional<ChartsError> failure;
  // The order matters: immutable turns off locking and ignores the write-ahead log, so it may miss
  // recent rows and is only the second choice.
  for (const char* how : {"?mode=ro", "?immutable=1"}) {
    auto db = sqlite::Database::open(file + how, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                     sqlite::kChartBusyTimeoutMs);
    if (!db) {
      failure = db_error(db.error());
      continue;
    }
    // SQLite puts off reading the file until the first query, so a successful open proves little.
    // The count forces that read and shows that the table exists; its value isn't used.
    if (auto n = db->query_int("SELECT count(*) FROM installed"); !n) {
      failure = db_error(n.error());
      continue;
    }
    ChartStore store;
    store.db_ = std::move(*db);
    return store;
  }
  // Set whenever the loop runs out, since each pass either returns or records its error. The
  // caller gets the error of the second attempt.
  return *failure;
}

Outcome<ChartStore> open_chart_store_in_memory() {
  return open_store_at(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
}

// One row that fails its range check fails the whole list, so no partial result is returned.
Outcome<std::vector<InstalledChart>> list_installed(ChartStore& store) {
  auto st = store.db().prepare(std::string(kColumns) + " ORDER BY name");
  if (!st) return db_error(st.error());
  std::vector<InstalledChart> out;
  for (;;) {
    auto step = st->step();
    if (!step) return db_error(step.error());
    if (!*step) break;
    auto r = row(*st);
    if (!r) return r.error();
    out.push_back(std::move(*r));
  }
  return out;
}

Outcome<std::optional<InstalledChart>> get_installed(ChartStore& store, const std::string& source,
                                                     const std::string& name) {
  auto st = store.db().prepare(std::string(kColumns) + " WHERE source = ?1 AND name = ?2");
  if (!st) return db_error(st.error());
  st->bind(1, std::string_view(source));
  st->bind(2, std::string_view(name));
  auto step = st->step();
  if (!step) return db_error(step.error());
  // No such row is a success with an empty optional, distinct from a database error.
  if (!*step) return std::optional<InstalledChart>();
  auto r = row(*st);
  if (!r) return r.error();
  return std::optional<InstalledChart>(std::move(*r));
}

Status upsert_installed(ChartStore& store, const InstalledChart& c) {
  // Replaces the whole row when source and name already exist. The values go by position, so the
  // binds must follow the column order of kCreate.
  auto st = store.db().prepare("INSERT OR REPLACE INTO installed VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  if (!st) return db_error(st.error());
  st->bind(1, std::string_view(c.source));
  st->bind(2, std::string_view(c.name));
  st->bind(3, std::int64_t{c.edition});
  st->bind(4, std::int64_t{c.update_no});
  st->bind(5, std::string_view(c.issue_date));
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // Sizes above 9223372036854775807 are stored as that number; a plain cast would make them
  // negative, and row() would read them back as 0.
  st->bind(6, static_cast<std::int64_t>(std::min(c.size, kMax)));
  st->bind(7, std::string_view(c.installed_at));
  if (auto r = st->run(); !r) return db_error(r.error());
  return ok();
}

// Deleting a row that isn't there counts as success.
Status delete_installed(ChartStore& store, const std::string& source, const std::string& name) {
  auto st = store.db().prepare("DELETE FROM installed WHERE source = ?1 AND name = ?2");
  if (!st) return db_error(st.error());
  st->bind(1, std::string_view(source));
  st->bind(2, std::string_view(name));
  if (auto r = st->run(); !r) return db_error(r.error());
  return ok();
}

}  // namespace navorin::charts
