/*
 * Checks Store against real SQLite files in temporary folders, from both sides: what the object
 * returns, and what a separate raw connection then finds in the file. Tests of old, damaged or
 * foreign files write them with raw SQL first and let Store::open deal with them; others call set,
 * reset or get and look at the rows behind them. Braced blocks close a connection before the file
 * is opened again or compared. The last test changes file modes and runs its checks in a child
 * process without root's rights.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>
#include <vector>

#include "settings/settings.h"
#include "settings/test_util.h"

namespace navorin::settings {
namespace {

using testing::raw;
using testing::TempDir;

// Writing a value as JSON text keeps 5 and 5.0 apart, which several tests rest on. The parse
// result is used unchecked, so the text must be valid JSON.
Json J(std::string_view text) { return *parse_json(text); }

std::int64_t query_int(const std::string& path, const char* sql) {
  auto db = raw(path);
  return *db.query_int(sql);
}

// Rows of a one-column (or concatenated) query, in order.
std::vector<std::string> rows(const std::string& path, const char* sql) {
  // st is declared after db and so is finalized before the connection closes.
  auto db = raw(path);
  auto st = db.prepare(sql);
  // column_text returns a view that the next step invalidates, so the text is copied into a string
  // of its own.
  std::vector<std::string> out;
  while (*st->step()) out.emplace_back(st->column_text(0));
  return out;
}

// regex_match needs the whole string to fit: exactly 32 lower-case hex digits with nothing before
// or after.
const std::regex kId("[0-9a-f]{32}");

TEST(Store, NewFile) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  auto store = Store::open(path);
  ASSERT_TRUE(store) << store.message();
  EXPECT_TRUE(std::regex_match(store->device_id(), kId));
  EXPECT_TRUE(std::regex_match(store->user_id(), kId));
  EXPECT_TRUE(std::regex_match(store->active_boat(), kId));
  EXPECT_NE(store->device_id(), store->user_id());
  auto boat = store->boat_name();
  ASSERT_TRUE(boat);
  EXPECT_EQ(boat->first, store->active_boat());
  EXPECT_EQ(boat->second, "My boat");

  // A new file starts at user_version 0 and goes through both schema steps, so it ends at 2 like a
  // migrated one.
  EXPECT_EQ(query_int(path, "PRAGMA user_version"), 2);
  // WAL mode is recorded in the file itself, which is why a fresh raw connection sees it.
  EXPECT_EQ(rows(path, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  EXPECT_EQ(rows(path, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (std::vector<std::string>{"boats", "meta", "settings"}));
  EXPECT_EQ(rows(path, "SELECT key FROM meta ORDER BY key"),
            (std::vector<std::string>{"active_boat", "device_id", "user_id"}));
  EXPECT_EQ(rows(path, "SELECT id || '=' || name FROM boats"),
            std::vector<std::string>{store->active_boat() + "=My boat"});
  // Defaults aren't written out: a setting has no row until it is given another value.
  EXPECT_EQ(query_int(path, "SELECT count(*) FROM settings"), 0);
}

TEST(Store, ReopenKeepsIds) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  std::string device, user, boat;
  {
    auto a = Store::open(path);
    ASSERT_TRUE(a);
    device = a->device_id(), user = a->user_id(), boat = a->active_boat();
    ASSERT_TRUE(a->set("units.depth", Json("feet")));
  }
  // The second pass shows that a plain reopen leaves the file as the next open needs it.
  for (int i = 0; i < 2; ++i) {
    auto b = Store::open(path);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->device_id(), device);
    EXPECT_EQ(b->user_id(), user);
    EXPECT_EQ(b->active_boat(), boat);
    EXPECT_EQ(*b->get("units.depth"), Json("feet"));
  }
  // An open that made its first boat again would leave a second row here.
  EXPECT_EQ(query_int(path, "SELECT count(*) FROM boats"), 1);
}

TEST(Store, ActiveBoatWithoutRowIsUsedAsItIs) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  { ASSERT_TRUE(Store::open(path)); }
  {
    auto db = raw(path);
    ASSERT_TRUE(db.exec("UPDATE meta SET value = 'elsewhere' WHERE key = 'active_boat'"));
  }
  auto store = Store::open(path);
  ASSERT_TRUE(store);
  // The id in meta is taken though boats has no row for it. boat_name then succeeds with an empty
  // name, and the one row counted below is still the boat made by the first open.
  EXPECT_EQ(store->active_boat(), "elsewhere");
  EXPECT_EQ(store->boat_name()->second, "");
  EXPECT_EQ(query_int(path, "SELECT count(*) FROM boats"), 1);
}

// A file as the first release left it: the tables of step 1, user_version 1.
void make_version_one(const std::string& path, const char* rows_sql) {
  // The function returns void because ASSERT_TRUE needs that. A failure ends this helper, not the
  // test that called it.
  auto db = raw(path);
  ASSERT_TRUE(db.exec(
      "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
      "CREATE TABLE boats (id TEXT PRIMARY KEY, name TEXT NOT NULL);"
      "CREATE TABLE settings (scope TEXT NOT NULL, owner TEXT NOT NULL, key TEXT NOT NULL,"
      " value TEXT NOT NULL, changed_at INTEGER NOT NULL, changed_by TEXT NOT NULL,"
      " PRIMARY KEY (scope, owner, key));"
      "INSERT INTO meta VALUES ('device_id', 'dddddddddddddddddddddddddddddddd'),"
      " ('user_id', 'uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu'), ('active_boat', 'boat_a');"
      "INSERT INTO boats VALUES ('boat_a', 'Wind Dancer'), ('boat_b', 'Tender');"
      "PRAGMA user_version = 1;"));
  // Runs after the tables exist, so rows_sql can insert straight into settings. The boats to use
  // as owners are boat_a, the active one, and boat_b.
  ASSERT_TRUE(db.exec(rows_sql));
}

TEST(Store, MigratesOldConnectionKeys) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  // The host is JSON text with blanks and an escaped tab around it, which are trimmed. Port 80.6
  // rounds to 81. The connection is off because there is no connections.network row. The udp row
  // belongs to a device, not to boat_a, so it adds nothing to the boat's list but is still
  // deleted.
  make_version_one(path,
                   "INSERT INTO settings VALUES"
                   " ('boat', 'boat_a', 'connections.network_host', '\"  10.0.0.5 \\t\"', 1, 'd'),"
                   " ('boat', 'boat_a', 'connections.network_port', '80.6', 1, 'd'),"
                   " ('boat', 'boat_a', 'units.x', '1', 1, 'd'),"
                   " ('boat', 'boat_a', 'boat.safety_depth', '3.5', 1, 'd'),"
                   " ('device', 'dev', 'connections.udp', 'true', 1, 'd');");
  auto store = Store::open(path);
  ASSERT_TRUE(store) << store.message();
  EXPECT_EQ(store->device_id(), "dddddddddddddddddddddddddddddddd");
  EXPECT_EQ(store->active_boat(), "boat_a");
  EXPECT_EQ(store->boat_name()->second, "Wind Dancer");
  EXPECT_EQ(query_int(path, "PRAGMA user_version"), 2);
  // The migrated connection comes first, followed by the two entries of the default list. Object
  // keys are in alphabetical order, so the text can be compared as it is.
  const char* list =
      R"([{"host":"10.0.0.5","id":"network","on":false,"port":81,"type":"nmea0183_tcp"},)"
      R"({"type":"usb_gps"},{"type":"gpsd"}])";
  // One row is expected, for boat_a: boat_b had no old keys and gets no list. changed_by holds the
  // word "migration" in place of a device id.
  EXPECT_EQ(rows(path, "SELECT value || ' ' || changed_by FROM settings WHERE key = 'connections.list'"),
            std::vector<std::string>{std::string(list) + " migration"});
  // get falls back to the default when a stored value doesn't validate, so getting this list back
  // also shows that the migration writes a valid one.
  EXPECT_EQ(compact_json(*store->get("connections.list")), list);
  // The old keys are gone in every scope; the others stay.
  EXPECT_EQ(rows(path, "SELECT key FROM settings ORDER BY key"),
            (std::vector<std::string>{"boat.safety_depth", "connections.list", "units.x"}));
  EXPECT_EQ(*store->get("boat.safety_depth"), J("3.5"));
}

// Ports of 0, above 65535 or given as text become 10110, and 2000.5 becomes 2001. A switch counts
// as on just for JSON true: "yes" leaves the network entry off, and udp set to 1 or false gives no
// entry. A host that is blank, not JSON or not text gives no entry either. With no entry at all,
// no list is written.
TEST(Store, MigrationCases) {
  struct {
    const char* name;
    const char* rows;  // values of boat_b: key, JSON text
    const char* list;  // expected list, or "" for no row
  } cases[] = {
      {"port 0", R"(('connections.network_host','"h"'),('connections.network_port','0'),('connections.network','true'))",
       R"([{"host":"h","id":"network","on":true,"port":10110,"type":"nmea0183_tcp"},{"type":"usb_gps"},{"type":"gpsd"}])"},
      {"port 70000", R"(('connections.network_host','"h"'),('connections.network_port','70000'))",
       R"([{"host":"h","id":"network","on":false,"port":10110,"type":"nmea0183_tcp"},{"type":"usb_gps"},{"type":"gpsd"}])"},
      {"text port", R"(('connections.network_host','"h"'),('connections.network_port','"2000"'))",
       R"([{"host":"h","id":"network","on":false,"port":10110,"type":"nmea0183_tcp"},{"type":"usb_gps"},{"type":"gpsd"}])"},
      {"half rounds away", R"(('connections.network_host','"h"'),('connections.network_port','2000.5'))",
       R"([{"host":"h","id":"network","on":false,"port":2001,"type":"nmea0183_tcp"},{"type":"usb_gps"},{"type":"gpsd"}])"},
      {"top port", R"(('connections.network_host','"h"'),('connections.network_port','65535'),('connections.network','"yes"'))",
       R"([{"host":"h","id":"network","on":false,"port":65535,"type":"nmea0183_tcp"},{"type":"usb_gps"},{"type":"gpsd"}])"},
      {"udp alone", R"(('connections.udp','true'))",
       R"([{"id":"udp","on":true,"port":10110,"type":"nmea0183_udp"},{"type":"usb_gps"},{"type":"gpsd"}])"},
      {"both", R"(('connections.network_host','"gw"'),('connections.udp','true'))",
       R"([{"host":"gw","id":"network","on":false,"port":10110,"type":"nmea0183_tcp"},)"
       R"({"id":"udp","on":true,"port":10110,"type":"nmea0183_udp"},{"type":"usb_gps"},{"type":"gpsd"}])"},
      {"blank host, udp false", R"(('connections.network_host','"   "'),('connections.udp','false'))", ""},
      {"host not JSON", R"(('connections.network_host','not json'),('connections.udp','1'))", ""},
      {"host not text", R"(('connections.network_host','5'))", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.file("settings.db");
    // SQLite's VALUES names its columns column1, column2.
    std::string sql = "INSERT INTO settings SELECT 'boat', 'boat_b', column1, column2, 1, 'd' FROM (VALUES " +
          std::string(c.rows) + ");";
    // An existing list of that boat is replaced by the migrated one.
    sql += "INSERT INTO settings VALUES ('boat', 'boat_b', 'connections.list', '[]', 1, 'd');";
    make_version_one(path, sql.c_str());
    auto store = Store::open(path);
    ASSERT_TRUE(store) << store.message();
    // The rows belong to boat_b while the active boat is boat_a, so this also shows that inactive
    // boats are migrated. store->get reads for the active boat, hence the raw query.
    auto got = rows(path, "SELECT value FROM settings WHERE owner = 'boat_b' AND key = 'connections.list'");
    // An empty expectation means the migration had nothing to write, so the '[]' seeded above must
    // survive.
    if (*c.list)
      EXPECT_EQ(got, std::vector<std::string>{c.list});
    else
      EXPECT_EQ(got, std::vector<std::string>{"[]"});
    // Old keys are deleted even when their values were unusable, such as the host that isn't JSON.
    EXPECT_EQ(query_int(path, "SELECT count(*) FROM settings WHERE key LIKE 'connections.%' AND key <> 'connections.list'"),
              0);
  }
}

TEST(Store, OpenFailures) {
  TempDir dir;
  // Store doesn't create missing parent folders; SQLite's own message comes through unchanged.
  auto missing = Store::open(dir.file("no/such/folder/settings.db"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.message(), "unable to open database file");

  // The file needs content to be refused: SQLite takes a zero-length file for a new, empty
  // database.
  ASSERT_TRUE(write_file_atomic(dir.file("junk.db"), std::string(4096, 'x')));
  auto junk = Store::open(dir.file("junk.db"));
  ASSERT_FALSE(junk);
  EXPECT_EQ(junk.message(), "file is not a database");

  // user_version 0 with a meta table already there: step 1 fails and nothing is committed.
  std::string odd = dir.file("odd.db");
  { ASSERT_TRUE(raw(odd).exec("CREATE TABLE meta (x)")); }
  // A lone meta table isn't taken for another program's file: the message comes from step 1
  // itself. Whatever that step did before failing is rolled back, so the version is still 0 and
  // boats doesn't exist.
  auto r = Store::open(odd);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), "table meta already exists");
  EXPECT_EQ(query_int(odd, "PRAGMA user_version"), 0);
  EXPECT_EQ(query_int(odd, "SELECT count(*) FROM sqlite_master WHERE name = 'boats'"), 0);

  // A later schema runs no step; a file at version 1 without tables fails in step 2.
  std::string later = dir.file("later.db");
  { ASSERT_TRUE(Store::open(later)); }
  { ASSERT_TRUE(raw(later).exec("PRAGMA user_version = 7")); }
  // Version 7 is above the 2 that this code writes. It must stay 7, since lowering it would make a
  // later release run its steps again.
  EXPECT_TRUE(Store::open(later));
  EXPECT_EQ(query_int(later, "PRAGMA user_version"), 7);
  std::string bare = dir.file("bare.db");
  { ASSERT_TRUE(raw(bare).exec("PRAGMA user_version = 1")); }
  auto b = Store::open(bare);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.message(), "no such table: settings");
  // The failed step 2 leaves the version at 1, so the next open would try the same step again.
  EXPECT_EQ(query_int(bare, "PRAGMA user_version"), 1);
}

TEST(Store, GetFallsBackToDefault) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  auto store = Store::open(path);
  ASSERT_TRUE(store);
  EXPECT_EQ(compact_json(*store->get("boat.safety_depth")), "5.0");
  EXPECT_EQ(compact_json(*store->get("connections.list")), R"([{"type":"usb_gps"},{"type":"gpsd"}])");
  // Writes the row through a separate connection, past the validation in set, while the Store
  // stays open. The gets below must therefore notice a row they didn't write. The columns are
  // scope, owner, key, value, changed_at and changed_by.
  auto put = [&](const char* key, const char* text) {
    auto db = raw(path);
    auto st = db.prepare("INSERT OR REPLACE INTO settings VALUES ('boat', ?1, ?2, ?3, 1, 'x')");
    ASSERT_TRUE(st->bind(1, store->active_boat()));
    ASSERT_TRUE(st->bind(2, std::string_view(key)));
    ASSERT_TRUE(st->bind(3, std::string_view(text)));
    ASSERT_TRUE(st->run());
  };
  // Three ways for a row to be unusable: "{" doesn't parse, 250 is above the limit of 200, and "7"
  // in quotes is text. Each gives the default 5.0 instead of an error. Blanks around a valid
  // number, as in the last put, do no harm.
  put("boat.safety_depth", "{");
  EXPECT_EQ(compact_json(*store->get("boat.safety_depth")), "5.0");
  put("boat.safety_depth", "250");
  EXPECT_EQ(compact_json(*store->get("boat.safety_depth")), "5.0");
  put("boat.safety_depth", "\"7\"");
  EXPECT_EQ(compact_json(*store->get("boat.safety_depth")), "5.0");
  put("boat.safety_depth", " 7.5 ");
  EXPECT_EQ(compact_json(*store->get("boat.safety_depth")), "7.5");
  // The row stays until the next set or reset.
  EXPECT_EQ(query_int(path, "SELECT count(*) FROM settings"), 1);
  // Falling back is for bad values, not bad keys: an unknown key is an error, even when it is the
  // start of a real one.
  EXPECT_EQ(store->get("boat.safety").message(), "there is no setting called boat.safety");
}

TEST(Store, SetKeepsIntegersAndFloatsApart) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  auto store = Store::open(path);
  ASSERT_TRUE(store);
  auto stored = [&] { return rows(path, "SELECT value FROM settings WHERE key = 'boat.safety_depth'"); };
  // 5 equals the default 5.0 as a number but not as JSON, so it is stored and comes back as an
  // integer.
  ASSERT_TRUE(store->set("boat.safety_depth", J("5")));
  EXPECT_EQ(stored(), std::vector<std::string>{"5"});
  EXPECT_TRUE(store->get("boat.safety_depth")->is_number_integer());
  EXPECT_EQ(compact_json(*store->get("boat.safety_depth")), "5");
  ASSERT_TRUE(store->set("boat.safety_depth", J("7.0")));
  EXPECT_EQ(stored(), std::vector<std::string>{"7.0"});
  EXPECT_TRUE(store->get("boat.safety_depth")->is_number_float());
  // Setting the exact default deletes the 7.0 row written just before, rather than storing 5.0.
  ASSERT_TRUE(store->set("boat.safety_depth", J("5.0")));  // the default: no row
  EXPECT_EQ(stored(), std::vector<std::string>{});
  EXPECT_EQ(compact_json(*store->get("boat.safety_depth")), "5.0");
  // A list equal to its default is no row either.
  ASSERT_TRUE(store->set("connections.list", J(R"([{"type":"usb_gps"},{"type":"gpsd"}])")));
  EXPECT_EQ(query_int(path, "SELECT count(*) FROM settings"), 0);
  ASSERT_TRUE(store->set("display.brightness", J("100")));
  EXPECT_EQ(rows(path, "SELECT value FROM settings WHERE key = 'display.brightness'"),
            std::vector<std::string>{"100"});
}

TEST(Store, SetWritesOwnerAndChange) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  auto store = Store::open(path);
  ASSERT_TRUE(store);
  // Taken before the first set, as the lower bound for changed_at.
  std::int64_t before = now_millis();
  ASSERT_TRUE(store->set("units.depth", Json("feet")));
  ASSERT_TRUE(store->set("map.tides", Json(true)));
  ASSERT_TRUE(store->set("anchor.radius", Json(45)));
  // This value is a string that happens to hold JSON. It must be stored as a quoted string with
  // its inner quotes escaped, not as an object.
  ASSERT_TRUE(store->set("dashboards.views", Json("{\"a\": 1}")));
  // Storing sorts object keys at each depth, but keeps array order, the member zz and the 2.0 as a
  // float.
  ASSERT_TRUE(store->set("dashboards.list",
                         J(R"([{"name":"Main","id":"main","layouts":[],"zz":{"b":1,"a":[1.5,2.0]}}])")));
  // The owner follows the setting's scope: the active boat, this device or the user. changed_by is
  // the device id in all five rows.
  EXPECT_EQ(rows(path, "SELECT scope || ' ' || owner || ' ' || key || ' ' || value || ' ' || changed_by"
                       " FROM settings ORDER BY key"),
            (std::vector<std::string>{
                "boat " + store->active_boat() + " anchor.radius 45 " + store->device_id(),
                "boat " + store->active_boat() + R"( dashboards.list [{"id":"main","layouts":[],"name":"Main",)" +
                    R"("zz":{"a":[1.5,2.0],"b":1}}] )" + store->device_id(),
                "device " + store->device_id() + R"( dashboards.views "{\"a\": 1}" )" + store->device_id(),
                "device " + store->device_id() + " map.tides true " + store->device_id(),
                "user " + store->user_id() + R"( units.depth "feet" )" + store->device_id(),
            }));
  // The smallest time being no earlier than before covers all the rows at once.
  auto at = query_int(path, "SELECT min(changed_at) FROM settings");
  EXPECT_GE(at, before);
  EXPECT_LE(at, now_millis());
  // A second set replaces the value in place.
  ASSERT_TRUE(store->set("units.depth", Json("fathoms")));
  EXPECT_EQ(rows(path, "SELECT value FROM settings WHERE key = 'units.depth'"),
            std::vector<std::string>{"\"fathoms\""});
}

// Another program holding the file a moment is waited for: the open and a change both go
// through once it lets go, rather than failing with "database is locked".
TEST(Store, WaitsForAnotherProgramHoldingTheFile) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  { ASSERT_TRUE(Store::open(path)); }
  auto other = testing::raw(path);
  // Takes the lock on the calling thread before starting the other one, so the file is surely
  // locked when the caller goes on. The new thread just waits 300 ms and lets go.
  auto hold = [&] {
    // IMMEDIATE takes the write lock at once; a plain BEGIN would lock nothing until its first
    // statement.
    EXPECT_TRUE(other.exec("BEGIN IMMEDIATE"));
    return std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      EXPECT_TRUE(other.exec("ROLLBACK"));
    });
  };
  std::thread release = hold();
  auto store = Store::open(path);
  // Joined before the assertion: a failed ASSERT returns from the test, and destroying a thread
  // that is still joinable ends the whole program. The join also ensures that other is idle before
  // hold uses it again.
  release.join();
  ASSERT_TRUE(store) << store.message();
  release = hold();
  auto set = store->set("boat.safety_depth", J("6"));
  release.join();
  ASSERT_TRUE(set) << set.message();
  EXPECT_EQ(rows(path, "SELECT value FROM settings WHERE key = 'boat.safety_depth'"), std::vector<std::string>{"6"});
}

TEST(Store, RefusalsWriteNothing) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  auto store = Store::open(path);
  ASSERT_TRUE(store);
  // The four refusals cover a word outside the allowed ones, a number just past the limit, a key
  // with other capitals and a trailing blank, which isn't normalized, and a connection whose token
  // is null.
  EXPECT_EQ(store->set("units.depth", Json("yards")).message(), "units.depth must be one of metres, feet, fathoms");
  EXPECT_EQ(store->set("boat.safety_depth", Json(200.5)).message(), "boat.safety_depth must be from 0 to 200 m");
  EXPECT_EQ(store->set("Units.Depth ", Json("feet")).message(), "there is no setting called Units.Depth ");
  EXPECT_EQ(store->set("connections.list", J(R"([{"type":"signalk","id":"sk","host":"h","port":3000,"token":null}])"))
                .message(),
            "connections.list has a signalk connection that isn't complete");
  EXPECT_EQ(query_int(path, "SELECT count(*) FROM settings"), 0);
}

TEST(Store, ResetAndValues) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  auto store = Store::open(path);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->reset("units.depth"));  // no row: still success
  ASSERT_TRUE(store->set("units.depth", Json("feet")));
  ASSERT_TRUE(store->set("boat.mast_height", Json(12)));
  ASSERT_TRUE(store->reset("units.depth"));
  EXPECT_EQ(*store->get("units.depth"), Json("metres"));
  // A missing row is no error for reset, but an unknown key is.
  EXPECT_EQ(store->reset("nope").message(), "there is no setting called nope");

  auto values = store->values();
  ASSERT_TRUE(values);
  // values has one entry for each registered setting, whether or not a row is stored.
  ASSERT_EQ(values->size(), registry().size());
  // The empty string sorts before any key, so the first comparison holds. Strictly rising keys
  // also rule out duplicates.
  std::string prev;
  for (const auto& [key, v] : values->items()) {
    EXPECT_LT(prev, key);
    prev = key;
    // Just the mast height differs from its default here, since units.depth was reset above.
    EXPECT_TRUE(json_exactly_equal(v, key == "boat.mast_height" ? Json(12) : default_value(*find_setting_def(key))))
        << key;
  }
}

}  // namespace
}  // namespace navorin::settings

namespace navorin::settings {
namespace {

using testing::raw;
using testing::TempDir;

// Gives the permission bits alone, without the file type. A file that can't be examined gives 0,
// which fails a comparison with 0600.
unsigned mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(Store, NewFilesArePrivate) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  // Under this mask a file created with the usual 0644 would stay readable by others, so 0600 must
  // come from the code under test. The mask belongs to the whole process and is put back before
  // any assertion can return.
  mode_t old = ::umask(022);
  auto store = Store::open(path);
  ::umask(old);
  ASSERT_TRUE(store) << store.message();
  ASSERT_TRUE(store->set("units.depth", Json("feet")));
  // Checked while the store is open, since SQLite removes the -wal and -shm files when the last
  // connection closes.
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(mode_of(path + "-wal"), 0600u);
  EXPECT_EQ(mode_of(path + "-shm"), 0600u);
}

std::string bytes_of(const std::string& path) { return read_file(path).value(); }

TEST(Store, AnotherProgramsDatabaseIsLeftAsItIs) {
  TempDir dir;
  // Each file resembles a settings database in some way without being one: app.db has a table
  // called settings, and versioned.db has meta and the current user_version. A matching name or
  // version must not be enough.
  struct Case {
    const char* name;
    const char* sql;
  } cases[] = {
      {"tiles.mbtiles", "CREATE TABLE metadata (name TEXT, value TEXT); CREATE TABLE tiles (z, x, y, d);"},
      {"app.db", "CREATE TABLE settings (k, v); CREATE TABLE log (t);"},
      {"versioned.db", "CREATE TABLE meta (key, value); CREATE TABLE other (x); PRAGMA user_version = 2;"},
  };
  for (const auto& c : cases) {
    std::string path = dir.file(c.name);
    { ASSERT_TRUE(raw(path).exec(c.sql)); }
    // Switching a file to WAL rewrites bytes in its header, so equal bytes show that the refusal
    // comes before any such change.
    std::string before = bytes_of(path);
    auto store = Store::open(path);
    ASSERT_FALSE(store) << c.name;
    EXPECT_EQ(store.message(), "this file isn't a settings database (it holds another program's tables)");
    EXPECT_EQ(bytes_of(path), before) << c.name;
    EXPECT_FALSE(std::filesystem::exists(path + "-wal")) << c.name;
  }
  // Our own file with a table of a later release still opens.
  std::string ours = dir.file("settings.db");
  { ASSERT_TRUE(Store::open(ours)); }
  { ASSERT_TRUE(raw(ours).exec("CREATE TABLE later (x)")); }
  EXPECT_TRUE(Store::open(ours));
}

// Runs `check` as a user who can't write what root made, in a child process (root writes
// through any mode bits). Failures are printed and end the child with 1.
void as_other_user(const std::function<std::string()>& check) {
  // EXPECT_EXIT runs the block in a child, so the change of user doesn't touch the test program.
  // The group is changed first, because without root's rights it could no longer be. Exit code 2
  // means the change of user failed, and 1 that the check did. When the tests don't run as root,
  // the user stays the same.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(2);
        std::string failed = check();
        std::fprintf(stderr, "%s", failed.c_str());
        std::exit(failed.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Store, ReadOnlyFileOrFolderKeepsTheStoredValues) {
  // The fast style simply forks, so the child works on this test's own files. The threadsafe style
  // would run the test again from its start in a new process, with another TempDir.
  GTEST_FLAG_SET(death_test_style, "fast");
  // mkdtemp makes the folder with mode 0700, so it is opened to 0755 for the other user to reach
  // the file.
  TempDir dir;
  ::chmod(dir.path.c_str(), 0755);
  std::string path = dir.file("settings.db");
  {
    auto store = Store::open(path);
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->set("boat.safety_depth", Json(7.5)));
    ASSERT_TRUE(store->set("units.depth", Json("feet")));
  }
  // Builds the function to run in the child. It collects failures as text, because assertions
  // recorded in the child wouldn't reach the parent. cause is captured by value, as the parameter
  // is gone by the time the function runs.
  auto check = [&](const std::string& cause) {
    return [&, cause]() -> std::string {
      std::string out;
      auto store = Store::open(path);
      if (!store) return "open failed: " + store.message() + "\n";
      if (!store->read_only()) out += "not read-only\n";
      else if (*store->read_only() != "Settings changes can't be saved: " + cause) out += "told: " + *store->read_only() + "\n";
      auto depth = store->get("boat.safety_depth");
      if (!depth || *depth != Json(7.5)) out += "safety depth not in force\n";
      auto units = store->values();
      if (!units || (*units)["units.depth"] != Json("feet")) out += "values not in force\n";
      // A refused set must give the same sentence as read_only(), so the user is told the cause
      // either way.
      auto set = store->set("boat.safety_depth", Json(3.0));
      if (set || !store->read_only() || set.message() != *store->read_only()) out += "set was not refused\n";
      if (store->reset("units.depth")) out += "reset was not refused\n";
      // A bad value is reported as such even when nothing could be saved, so validation must stay
      // ahead of the read-only check.
      if (store->set("units.depth", Json("yards")).message() != "units.depth must be one of metres, feet, fathoms")
        out += "validation comes first\n";
      return out;
    };
  };
  // The store above is closed by now, which moves the WAL's content into the main file, so these
  // bytes include both settings.
  std::string before = bytes_of(path);
  ::chmod(path.c_str(), 0444);
  as_other_user(check("the file " + path + " is read-only"));
  EXPECT_EQ(bytes_of(path), before);

  ::chmod(path.c_str(), 0666);
  ::chmod(dir.path.c_str(), 0555);
  // Here the file itself is writable, but SQLite can't create its -wal and -shm files beside it.
  // The cause must therefore name the folder, not the file.
  as_other_user(check("the folder " + dir.path + " can't be written (Permission denied)"));
  ::chmod(dir.path.c_str(), 0755);
  // The folder is writable again by this point, which TempDir needs in order to delete its
  // contents.
  EXPECT_EQ(bytes_of(path), before);
}

}  // namespace
}  // namespace navorin::settings
