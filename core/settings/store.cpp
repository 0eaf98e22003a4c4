#include "settings/store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>

#include "settings/registry.h"

namespace navorin::settings {

Error no_such_setting(std::string_view key) {
  return make_error("there is no setting called " + std::string(key));
}

Error invalid_value(std::string_view key, std::string_view message) {
  return make_error(std::string(key) + " " + std::string(message));
}

std::int64_t now_millis() {
  using namespace std::chrono;
  auto since = system_clock::now().time_since_epoch();
  if (since.count() < 0) return 0;
  auto s = duration_cast<seconds>(since);
  auto ns = duration_cast<nanoseconds>(since - s).count();
  constexpr auto cap = std::numeric_limits<std::int64_t>::max();
  if (s.count() > (cap - ns / 1'000'000) / 1000) return cap;
  return s.count() * 1000 + ns / 1'000'000;
}

namespace {

// How long a change waits for another program that holds the settings file: a moment, as
// the core (and a poll of the window) waits with it.
constexpr int kSettingsBusyTimeoutMs = 1000;

constexpr const char* kCreateTables =
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE TABLE boats (id TEXT PRIMARY KEY, name TEXT NOT NULL);"
    "CREATE TABLE settings ("
    " scope TEXT NOT NULL, owner TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
    " changed_at INTEGER NOT NULL, changed_by TEXT NOT NULL,"
    " PRIMARY KEY (scope, owner, key));";

constexpr std::array<std::string_view, 4> kOldConnectionKeys{
    "connections.network", "connections.network_host", "connections.network_port", "connections.udp"};

// Four keys of an older release become one connection list per boat.
Result<void> migrate_connections(sqlite::Database& db) {
  auto select = db.prepare(
      "SELECT owner, key, value FROM settings WHERE scope = 'boat' AND key IN (?1, ?2, ?3, ?4)");
  if (!select) return select.error();
  for (int i = 0; i < 4; ++i)
    if (auto r = select->bind(i + 1, kOldConnectionKeys[static_cast<size_t>(i)]); !r) return r;
  std::map<std::string, std::map<std::string, Json>> by_owner;
  for (;;) {
    auto row = select->step();
    if (!row) return row.error();
    if (!*row) break;
    auto v = parse_json(select->column_text(2));
    if (!v) continue;
    by_owner[std::string(select->column_text(0))][std::string(select->column_text(1))] = std::move(*v);
  }
  select->reset();

  auto insert = db.prepare(
      "INSERT OR REPLACE INTO settings (scope, owner, key, value, changed_at, changed_by)"
      " VALUES ('boat', ?1, 'connections.list', ?2, ?3, 'migration')");
  if (!insert) return insert.error();
  for (const auto& [owner, values] : by_owner) {
    auto get = [&](const char* key) -> const Json* {
      auto it = values.find(key);
      return it == values.end() ? nullptr : &it->second;
    };
    Json list = Json::array();
    const Json* host = get("connections.network_host");
    if (host && host->is_string()) {
      auto cut = trim_white_space(host->get_ref<const std::string&>());
      if (!cut.empty()) {
        std::int64_t port = 10110;
        const Json* p = get("connections.network_port");
        if (p && p->is_number()) {
          double d = p->get<double>();
          if (d >= 1 && d <= 65535) port = static_cast<std::int64_t>(std::round(d));
        }
        const Json* on = get("connections.network");
        list.push_back(Json{{"type", "nmea0183_tcp"},
                            {"id", "network"},
                            {"host", std::string(cut)},
                            {"port", port},
                            {"on", on && on->is_boolean() ? on->get<bool>() : false}});
      }
    }
    const Json* udp = get("connections.udp");
    if (udp && udp->is_boolean() && udp->get<bool>())
      list.push_back(Json{{"type", "nmea0183_udp"}, {"id", "udp"}, {"port", 10110}, {"on", true}});
    if (list.empty()) continue;
    list.push_back(Json{{"type", "usb_gps"}});
    list.push_back(Json{{"type", "gpsd"}});
    sqlite::Reset done(*insert);
    if (auto r = insert->bind(1, owner); !r) return r;
    if (auto r = insert->bind(2, compact_json(list)); !r) return r;
    if (auto r = insert->bind(3, now_millis()); !r) return r;
    if (auto r = insert->run(); !r) return r;
  }

  auto remove = db.prepare("DELETE FROM settings WHERE key IN (?1, ?2, ?3, ?4)");
  if (!remove) return remove.error();
  for (int i = 0; i < 4; ++i)
    if (auto r = remove->bind(i + 1, kOldConnectionKeys[static_cast<size_t>(i)]); !r) return r;
  return remove->run();
}

// One schema step in its own transaction; user_version moves only when it commits.
template <typename Body>
Result<void> run_step(sqlite::Database& db, int number, Body body) {
  auto tx = sqlite::Transaction::begin(db);
  if (!tx) return tx.error();
  if (auto r = body(db); !r) return r;
  // The version is a constant of the program, not outside input.
  std::string pragma = "PRAGMA user_version = " + std::to_string(number);
  if (auto r = db.exec(pragma.c_str()); !r) return r;
  return tx->commit();
}

// The first id made for a key stays for good.
Result<std::string> meta_get_or_create(sqlite::Database& db, std::string_view key) {
  auto insert = db.prepare("INSERT OR IGNORE INTO meta (key, value) VALUES (?1, lower(hex(randomblob(16))))");
  if (!insert) return insert.error();
  if (auto r = insert->bind(1, key); !r) return r.error();
  if (auto r = insert->run(); !r) return r.error();
  auto select = db.prepare("SELECT value FROM meta WHERE key = ?1");
  if (!select) return select.error();
  if (auto r = select->bind(1, key); !r) return r.error();
  auto row = select->step();
  if (!row) return row.error();
  if (!*row) return make_error("the settings have no " + std::string(key));
  return std::string(select->column_text(0));
}

}  // namespace

namespace {

bool is_plain_path(const std::string& path) {
  return !path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0;
}

// The settings are the user's data: a new file is made 0600 before SQLite opens it, and its
// -wal and -shm files take the database file's mode. An existing file is left as it is.
void create_private(const std::string& path) {
  if (!is_plain_path(path)) return;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd >= 0) ::close(fd);
}

std::string folder_of(const std::string& file) {
  auto slash = file.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : file.substr(0, slash);
}

// Why an open database cannot take changes, or nothing when it can: the file or its folder
// (which must take the -wal and -shm files) is not writable.
// Why the file at `file` (or its folder) can't take changes, if it can't; `read_only` where
// SQLite opened it read-only.
std::optional<std::string> unwritable_cause_of(const std::string& file, bool read_only) {
  if (read_only || ::access(file.c_str(), W_OK) != 0) {
    int e = errno;
    return "the file " + file + " is read-only" +
           (e == EROFS ? std::string(" (") + std::strerror(e) + ")" : std::string());
  }
  std::string folder = folder_of(file);
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    return "the folder " + folder + " can't be written (" + std::strerror(errno) + ")";
  return std::nullopt;
}

std::optional<std::string> unwritable_cause(sqlite::Database& db) {
  const char* name = sqlite3_db_filename(db.handle(), "main");
  if (!name || !*name) return std::nullopt;
  return unwritable_cause_of(name, sqlite3_db_readonly(db.handle(), "main") == 1);
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool holds_bytes(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// A WAL database whose -shm file is missing and can't be made (a full device): its index is
// kept in memory instead, which needs the exclusive locking mode from the first read. Nothing
// is written: changes are refused, and the log is not checkpointed when it closes.
Result<sqlite::Database> open_index_in_memory(const std::string& file) {
  auto db = sqlite::Database::open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
  if (!db) return db.error();
  if (sqlite3_db_config(db->handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) != SQLITE_OK)
    return make_error("the settings file can't be read without changing it");
  if (auto r = db->exec("PRAGMA query_only = 1"); !r) return r.error();
  {
    auto mode = db->prepare("PRAGMA locking_mode = EXCLUSIVE");
    if (!mode) return mode.error();
    if (auto r = mode->run(); !r) return r.error();
  }
  if (auto probe = db->query_int("SELECT count(*) FROM sqlite_master"); !probe) return probe.error();
  return db;
}

// A read-only opening. A WAL database in a folder that can't take the -shm file reads with
// its index in memory where it can be opened for writing, else as an immutable file, which is
// read without its log: without_log then tells that the log's changes are left out. Nothing
// can change it meanwhile, as nothing can write there.
Result<sqlite::Database> open_read_only(const std::string& file, bool& without_log) {
  without_log = false;
  constexpr int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const bool logged = holds_bytes(file + "-wal");
  if (logged && !exists(file + "-shm"))
    if (auto db = open_index_in_memory(file)) return db;
  auto db = sqlite::Database::open(file, flags);
  if (!db) return db.error();
  auto probe = db->query_int("SELECT count(*) FROM sqlite_master");
  if (probe) return db;
  *db = sqlite::Database();
  if (logged)
    if (auto in_memory = open_index_in_memory(file)) return in_memory;
  auto immutable = sqlite::Database::open("file:" + sqlite::uri_escaped(file) + "?immutable=1", flags);
  if (immutable && immutable->query_int("SELECT count(*) FROM sqlite_master")) {
    without_log = logged;
    return immutable;
  }
  return probe.error();
}

// Another program's database is left exactly as it is. Ours holds meta, boats and settings,
// or some of them after a failed first open, or nothing yet.
Result<void> check_ours(sqlite::Database& db) {
  auto tables = db.prepare(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
  if (!tables) return tables.error();
  int ours = 0;
  bool foreign = false;
  for (;;) {
    auto row = tables->step();
    if (!row) return row.error();
    if (!*row) break;
    auto name = tables->column_text(0);
    if (name == "meta" || name == "boats" || name == "settings")
      ++ours;
    else
      foreign = true;
  }
  if (foreign && ours < 3) return make_error("this file isn't a settings database (it holds another program's tables)");
  return {};
}

// A file whose pages no longer read (cut short, bytes changed) would give defaults key by key,
// or fail at the next change; it is found at the open instead.
Result<void> check_intact(sqlite::Database& db) {
  auto check = db.prepare("PRAGMA quick_check(1)");
  if (!check) return check.error();
  auto row = check->step();
  if (!row) return row.error();
  if (!*row || check->column_text(0) != "ok") return make_error("database disk image is malformed");
  return {};
}

}  // namespace

namespace {

// Why the device holding path has no room left for SQLite's write-ahead log's index and a
// page or two, when it hasn't.
std::optional<std::string> device_full(const std::string& path) {
  if (!is_plain_path(path)) return std::nullopt;
  const std::string folder = folder_of(path);
  struct statvfs fs {};
  if (::statvfs(folder.c_str(), &fs) != 0) return std::nullopt;
  constexpr unsigned long long kNeeded = 256 * 1024;
  if (static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize >= kNeeded && fs.f_favail != 0) return std::nullopt;
  return "the device holding " + folder + " is full";
}

// A device with no room left fails a writable open (the -shm file can't grow) with SQLite's
// I/O error; the file still reads. The cause, when that is why.
std::optional<std::string> full_device_cause(const std::string& path, const std::string& error) {
  if (error.find("disk I/O error") == std::string::npos && error.find("disk is full") == std::string::npos)
    return std::nullopt;
  return device_full(path);
}

}  // namespace

Result<Store> Store::open(const std::string& path, const std::optional<std::string>& no_writing) {
  // A full device gives what is stored, read-only, and says so at once: a writable open could
  // fail for want of the -shm file, or leave the first change to fail.
  if (!no_writing && holds_bytes(path))
    if (auto full = device_full(path)) return open_read_only_store(path, *full);
  const bool existed = exists(path);
  auto store = open_writable(path, no_writing);
  if (store) return store;
  // A new file that couldn't be made whole goes, so that the next start doesn't find it empty
  // and take it for one the card lost.
  if (!existed && is_plain_path(path) && !holds_bytes(path)) {
    for (const char* side : {"-wal", "-shm"})
      if (!holds_bytes(path + side)) ::unlink((path + side).c_str());
    ::unlink(path.c_str());
  }
  // A device that filled meanwhile still gives what is stored.
  if (auto cause = full_device_cause(path, store.message())) {
    if (holds_bytes(path))
      if (auto ro = open_read_only_store(path, *cause)) return ro;
    return make_error(store.message() + " (" + *cause + ")");
  }
  return store;
}

Result<Store> Store::open_read_only_store(const std::string& file, const std::string& cause) {
  Store store;
  bool without_log = false;
  auto ro = open_read_only(file, without_log);
  if (!ro) return ro.error();
  store.db_ = std::move(*ro);
  // The file's own values are used, and the sailor learns that the latest may be missing.
  const std::string told =
      without_log ? cause + ", and the latest changes, kept in " + file + "-wal, can't be read there" : cause;
  store.read_only_ = "Settings changes can't be saved: " + told;
  store.read_only_cause_ = told;
  if (auto r = check_intact(store.db_); !r) return r.error();
  if (auto r = check_ours(store.db_); !r) return r.error();
  if (auto r = store.prepare_read_only(); !r) return r.error();
  return store;
}

Result<Store> Store::open_writable(const std::string& path, const std::optional<std::string>& no_writing) {
  if (no_writing) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return make_error(*no_writing);
    // Not even opened for writing: closing such a connection would checkpoint the log into the
    // file another copy may be writing. A file that can't take changes anyway says so first.
    char full[PATH_MAX];
    const std::string file = ::realpath(path.c_str(), full) ? std::string(full) : path;
    return open_read_only_store(file, unwritable_cause_of(file, false).value_or(*no_writing));
  }
  create_private(path);
  // The core's state lock serialises every use, so SQLite's own locking between threads is off.
  // Another program holding the file a moment (a backup, sqlite3) is waited for: failing at once,
  // the window would run without its settings, or a change would be lost.
  auto db = sqlite::Database::open(
      path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, kSettingsBusyTimeoutMs);
  if (!db) return db.error();
  if (auto cause = unwritable_cause(*db)) {
    std::string file = sqlite3_db_filename(db->handle(), "main");
    *db = sqlite::Database();
    return open_read_only_store(file, *cause);
  }
  Store store;
  store.db_ = std::move(*db);
  if (auto r = check_intact(store.db_); !r) return r.error();
  if (auto r = check_ours(store.db_); !r) return r.error();
  if (auto r = store.prepare(); !r) return r.error();
  return store;
}

// The stored values stay in force; nothing can be made, migrated or upgraded.
Result<void> Store::prepare_read_only() {
  auto fail = [this](const std::string& why) { return make_error(*read_only_ + ", and " + why); };
  auto version = db_.query_int("PRAGMA user_version");
  if (!version) return version.error();
  if (*version < kSchemaVersion) return fail("the file needs an upgrade first");
  auto select = db_.prepare("SELECT value FROM meta WHERE key = ?1");
  if (!select) return select.error();
  for (auto [key, out] : {std::pair{"device_id", &device_id_}, std::pair{"user_id", &user_id_},
                          std::pair{"active_boat", &active_boat_}}) {
    sqlite::Reset done(*select);
    if (auto r = select->bind(1, std::string_view(key)); !r) return r;
    auto row = select->step();
    if (!row) return row.error();
    if (!*row) return fail(std::string("it has no ") + key);
    *out = std::string(select->column_text(0));
  }
  return prepare_statements();
}

Result<void> Store::prepare() {
  {
    auto wal = db_.prepare("PRAGMA journal_mode = WAL");
    if (!wal) return wal.error();
    if (auto r = wal->run(); !r) return r;
  }
  auto version = db_.query_int("PRAGMA user_version");
  if (!version) return version.error();
  if (*version == 0) {
    if (auto r = run_step(db_, 1, [](sqlite::Database& db) { return db.exec(kCreateTables); }); !r) return r;
  }
  if (*version == 0 || *version == 1) {
    if (auto r = run_step(db_, 2, migrate_connections); !r) return r;
  }

  auto device = meta_get_or_create(db_, "device_id");
  if (!device) return device.error();
  auto user = meta_get_or_create(db_, "user_id");
  if (!user) return user.error();
  device_id_ = std::move(*device);
  user_id_ = std::move(*user);

  bool have_boat = false;
  {
    auto select = db_.prepare("SELECT value FROM meta WHERE key = 'active_boat'");
    if (!select) return select.error();
    auto row = select->step();
    if (!row) return row.error();
    if (*row) {
      have_boat = true;
      active_boat_ = std::string(select->column_text(0));
    }
  }
  if (!have_boat) {
    auto boat = meta_get_or_create(db_, "active_boat");
    if (!boat) return boat.error();
    active_boat_ = std::move(*boat);
    auto insert = db_.prepare("INSERT OR IGNORE INTO boats (id, name) VALUES (?1, 'My boat')");
    if (!insert) return insert.error();
    if (auto r = insert->bind(1, active_boat_); !r) return r;
    if (auto r = insert->run(); !r) return r;
  }
  return prepare_statements();
}

Result<void> Store::prepare_statements() {
  auto get = db_.prepare("SELECT value FROM settings WHERE scope = ?1 AND owner = ?2 AND key = ?3");
  if (!get) return get.error();
  auto upsert = db_.prepare(
      "INSERT INTO settings (scope, owner, key, value, changed_at, changed_by) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
      " ON CONFLICT (scope, owner, key) DO UPDATE SET"
      " value = excluded.value, changed_at = excluded.changed_at, changed_by = excluded.changed_by");
  if (!upsert) return upsert.error();
  auto remove = db_.prepare("DELETE FROM settings WHERE scope = ?1 AND owner = ?2 AND key = ?3");
  if (!remove) return remove.error();
  auto boat = db_.prepare("SELECT name FROM boats WHERE id = ?1");
  if (!boat) return boat.error();
  get_ = std::move(*get);
  upsert_ = std::move(*upsert);
  delete_ = std::move(*remove);
  boat_ = std::move(*boat);
  return {};
}

const std::string& Store::owner_for(Scope scope) const {
  switch (scope) {
    case Scope::user: return user_id_;
    case Scope::boat: return active_boat_;
    case Scope::device: return device_id_;
  }
  return user_id_;
}

Result<Json> Store::get(std::string_view key) {
  const SettingDef* def = find_setting_def(key);
  if (!def) return no_such_setting(key);
  sqlite::Reset done(get_);
  if (auto r = get_.bind(1, scope_name(def->scope)); !r) return r.error();
  if (auto r = get_.bind(2, owner_for(def->scope)); !r) return r.error();
  if (auto r = get_.bind(3, key); !r) return r.error();
  auto row = get_.step();
  if (!row) return row.error();
  if (!*row) return default_value(*def);
  // A text that no longer reads, or a value the registry has since narrowed, falls back.
  auto v = parse_json(get_.column_text(0));
  if (!v || validate_value(*def, *v)) return default_value(*def);
  return std::move(*v);
}

Result<void> Store::remove_row(const SettingDef& def) {
  sqlite::Reset done(delete_);
  if (auto r = delete_.bind(1, scope_name(def.scope)); !r) return r;
  if (auto r = delete_.bind(2, owner_for(def.scope)); !r) return r;
  if (auto r = delete_.bind(3, def.key); !r) return r;
  return delete_.run();
}

Result<void> Store::set(std::string_view key, const Json& value) {
  const SettingDef* def = find_setting_def(key);
  if (!def) return no_such_setting(key);
  if (auto message = validate_value(*def, value)) return invalid_value(key, *message);
  if (read_only_) return make_error(*read_only_);
  // A value equal to the default is no row, so the setting follows the default from then on.
  if (json_exactly_equal(value, default_value(*def))) return remove_row(*def);
  sqlite::Reset done(upsert_);
  if (auto r = upsert_.bind(1, scope_name(def->scope)); !r) return r;
  if (auto r = upsert_.bind(2, owner_for(def->scope)); !r) return r;
  if (auto r = upsert_.bind(3, def->key); !r) return r;
  if (auto r = upsert_.bind(4, compact_json(value)); !r) return r;
  if (auto r = upsert_.bind(5, now_millis()); !r) return r;
  if (auto r = upsert_.bind(6, device_id_); !r) return r;
  return upsert_.run();
}

Result<void> Store::set_erasing(std::string_view key, const Json& value) {
  if (read_only_) return set(key, value);
  // The replaced value is overwritten with zeros where it lay, and the log that still holds
  // it is emptied into the file. Only here: zeroing costs every other write too much.
  if (auto r = db_.exec("PRAGMA secure_delete = ON"); !r) return r;
  auto stored = set(key, value);
  (void)db_.exec("PRAGMA secure_delete = OFF");
  if (!stored) return stored;
  auto checkpoint = db_.prepare("PRAGMA wal_checkpoint(TRUNCATE)");
  if (!checkpoint) return checkpoint.error();
  return checkpoint->run();
}

Result<void> Store::reset(std::string_view key) {
  const SettingDef* def = find_setting_def(key);
  if (!def) return no_such_setting(key);
  if (read_only_) return make_error(*read_only_);
  return remove_row(*def);
}

Result<Json> Store::values() {
  // One read transaction for every key's read: one snapshot, and the WAL read lock taken once.
  auto tx = sqlite::Transaction::begin(db_);
  if (!tx) return tx.error();
  Json out = Json::object();
  for (const auto& def : registry()) {
    auto v = get(def.key);
    if (!v) return v.error();
    out[std::string(def.key)] = std::move(*v);
  }
  if (auto r = tx->commit(); !r) return r.error();
  return out;
}

Result<std::vector<std::pair<std::string, std::string>>> Store::unreadable() {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& def : registry()) {
    sqlite::Reset done(get_);
    if (auto r = get_.bind(1, scope_name(def.scope)); !r) return r.error();
    if (auto r = get_.bind(2, owner_for(def.scope)); !r) return r.error();
    if (auto r = get_.bind(3, def.key); !r) return r.error();
    auto row = get_.step();
    if (!row) return row.error();
    if (!*row) continue;
    std::string text(get_.column_text(0));
    auto v = parse_json(text);
    if (!v || validate_value(def, *v)) out.emplace_back(std::string(def.key), std::move(text));
  }
  return out;
}

Result<std::pair<std::string, std::string>> Store::boat_name() {
  sqlite::Reset done(boat_);
  if (auto r = boat_.bind(1, active_boat_); !r) return r.error();
  auto row = boat_.step();
  if (!row) return row.error();
  std::string name = *row ? std::string(boat_.column_text(0)) : std::string();
  return std::make_pair(active_boat_, std::move(name));
}

}  // namespace navorin::settings
