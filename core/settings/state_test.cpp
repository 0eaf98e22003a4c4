/*
 * Exercises opening, changing and resetting settings against real database files in temporary
 * folders, judging the outcome by the view, its serialized section, the token store and the bytes
 * on disk. A Core bundles the lock, the state and the token store that the operations share, and a
 * test drives it through open, set and reset. Once a database is open, a refused change leaves the
 * value alone but still raises the version and fills last_error, so the checks read these
 * together. Damaged files, unreadable rows and missing tables are prepared by plain file writes or
 * a raw second connection, which pass by the checks of set_setting.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "settings/settings.h"
#include "settings/test_util.h"

namespace navorin::settings {
namespace {

using testing::TempDir;

// The text must be valid JSON: the parse result is dereferenced without looking at it.
Json J(std::string_view text) { return *parse_json(text); }

// The settings state holds a pointer to the token store, so both live in one object and share its
// lifetime.
struct Core {
  std::mutex lock;
  SettingsState settings;
  connections::SignalkTokens tokens;

  // The wrappers call without holding the lock, because the operations take it themselves; holding
  // it here would lock the same mutex twice.
  void open(const std::string& path) { open_settings(lock, settings, tokens, path); }
  // The returned refusal is dropped: the tests read the reason from view.last_error, which also
  // shows whether a later success clears it.
  void set(std::string_view key, const Json& v) { set_setting(lock, settings, key, v); }
  void reset(std::string_view key) { reset_setting(lock, settings, key); }
  std::string section() {
    std::lock_guard g(lock);
    std::string out;
    append_settings_section(out, settings.view);
    return out;
  }
  // Hands out a reference without taking the lock, which is enough while one thread uses the Core.
  // Read it before the next change to the view.
  const Json& value(std::string_view key) { return view_value(settings.view, key); }
};

// A settings file at `path` holding one row as an older release (or a fault) left it: the
// active boat's `key` with `text` as it stands.
void store_raw_row(const std::string& path, std::string_view key, std::string_view text) {
  // Opening a Store first creates the tables and the active boat that the raw row needs. The block
  // closes that store before the second connection writes. A failed ASSERT returns from this
  // helper only, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
  std::string boat;
  {
    auto store = Store::open(path);
    ASSERT_TRUE(store);
    boat = store->active_boat();
  }
  auto db = testing::raw(path);
  auto insert = db.prepare("INSERT INTO settings VALUES ('boat', ?1, ?2, ?3, 1, 'old')");
  ASSERT_TRUE(insert->bind(1, boat));
  ASSERT_TRUE(insert->bind(2, key));
  ASSERT_TRUE(insert->bind(3, text));
  ASSERT_TRUE(insert->run());
}

// Built from the registry, so a new setting needs no edit in the expected strings. The registry's
// own order doesn't matter, since a Json object writes its keys sorted.
std::string defaults_object() {
  Json v = Json::object();
  for (const auto& d : registry()) v[std::string(d.key)] = default_value(d);
  return compact_json(v);
}

TEST(SettingsState, BeforeAnyOpen) {
  Core core;
  std::string expected = R"({"ready":false,"values":)" + defaults_object() +
                         R"(,"version":0,"boat":"","last_error":null})";
  EXPECT_EQ(core.section(), expected);
  // The default is a floating-point number and must be written as 5.0, not 5.
  EXPECT_NE(expected.find(R"("boat.safety_depth":5.0,)"), std::string::npos);
  core.set("units.depth", Json("feet"));
  // After an open this value would be refused with a message; before one, even last_error stays
  // null and the version stays 0.
  core.set("units.depth", Json("yards"));
  core.reset("units.depth");
  EXPECT_EQ(core.section(), expected);
  EXPECT_FALSE(core.settings.path);
}

TEST(SettingsState, OpenSetResetAndErrors) {
  TempDir dir;
  Core core;
  std::string path = dir.file("settings.db");
  core.open(path);
  EXPECT_EQ(core.section(), R"({"ready":true,"values":)" + defaults_object() +
                                R"(,"version":1,"boat":"My boat","last_error":null})");
  EXPECT_EQ(core.settings.path, path);
  // The token file's place follows from the settings path: same folder, fixed name.
  EXPECT_EQ(core.tokens.path, dir.file("signalk-tokens.json"));

  // A refused change counts too: the version goes from 1 to 2 so that the new message is noticed,
  // while the value stays at its default.
  core.set("units.depth", Json("yards"));
  EXPECT_EQ(core.settings.view.version, 2u);
  EXPECT_EQ(core.settings.view.last_error, "units.depth must be one of metres, feet, fathoms");
  EXPECT_EQ(core.value("units.depth"), "metres");

  core.set("units.depth", Json("feet"));
  EXPECT_EQ(core.settings.view.version, 3u);
  EXPECT_EQ(core.settings.view.last_error, std::nullopt);
  EXPECT_EQ(core.value("units.depth"), "feet");

  core.set("no.such", Json(1));
  EXPECT_EQ(core.settings.view.last_error, "there is no setting called no.such");
  core.reset("map.tides");  // no row: still a success that clears the message
  EXPECT_EQ(core.settings.view.version, 5u);
  EXPECT_EQ(core.settings.view.last_error, std::nullopt);

  // An integer stays an integer through the database: it comes back as 5 where the default was
  // written 5.0. The dashboard's members come back in key order, whatever order they were given
  // in.
  core.set("boat.safety_depth", Json(5));
  core.set("dashboards.list", J(R"([{"name":"Main","id":"main","layouts":[]}])"));
  std::string s = core.section();
  EXPECT_NE(s.find(R"("boat.safety_depth":5,)"), std::string::npos);
  EXPECT_NE(s.find(R"("dashboards.list":[{"id":"main","layouts":[],"name":"Main"}])"), std::string::npos);

  // A failed open keeps the open database and says why.
  core.open(dir.file("missing/settings.db"));
  EXPECT_EQ(core.settings.view.last_error, "Couldn't open the settings: unable to open database file");
  EXPECT_TRUE(core.settings.view.ready);
  // The open made version 1 and the six changes since, refused ones included, made it 7. The
  // failed open adds nothing, though it does set last_error.
  EXPECT_EQ(core.settings.view.version, 7u);
  EXPECT_EQ(core.settings.path, path);
  // The first database is still in use: the change is stored there, clears the failed open's
  // message and leaves the earlier units.depth in place.
  core.set("units.speed", Json("kmh"));
  EXPECT_EQ(core.settings.view.last_error, std::nullopt);
  EXPECT_EQ(core.value("units.speed"), "kmh");
  EXPECT_EQ(core.value("units.depth"), "feet");
}

// Tables are dropped through a second connection while the core has the file open, so that first
// the refresh and then the change itself runs into an error.
TEST(SettingsState, DatabaseErrorsDuringRefresh) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  Core core;
  core.open(path);
  core.set("units.depth", Json("feet"));
  { ASSERT_TRUE(testing::raw(path).exec("DROP TABLE boats")); }
  core.set("units.speed", Json("mph"));
  EXPECT_EQ(core.settings.view.boat, "");  // the name could not be read
  EXPECT_EQ(core.value("units.speed"), "mph");
  EXPECT_EQ(core.settings.view.last_error, std::nullopt);  // only the operation's own error shows
  { ASSERT_TRUE(testing::raw(path).exec("DROP TABLE settings")); }
  core.set("units.fuel", Json("liters"));
  EXPECT_EQ(core.settings.view.last_error, "no such table: settings");
  // One open and three changes give 4: the change that failed in the database is counted like the
  // others.
  EXPECT_EQ(core.settings.view.version, 4u);
  EXPECT_EQ(core.value("units.depth"), "feet");  // the previous values stay
  EXPECT_EQ(core.value("units.fuel"), "gallons");
}

// With no earlier database to fall back on, the view keeps the defaults and ready stays false. The
// version also stays 0, so only last_error tells this state from the one before any open.
TEST(SettingsState, FailedFirstOpenStaysClosed) {
  TempDir dir;
  Core core;
  core.open(dir.file("missing/settings.db"));
  EXPECT_EQ(core.section(), R"({"ready":false,"values":)" + defaults_object() +
                                R"(,"version":0,"boat":"","last_error":"Couldn't open the settings: unable to open database file"})");
  EXPECT_FALSE(core.tokens.path);
}

TEST(SettingsState, DamagedFilesAreKeptAsideUnderFreeNames) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  // Both rounds damage the same path. The first finds the plain name free; the second finds it
  // taken by the first round's file and must move on to "(2)" rather than overwrite it.
  for (const char* kept : {"settings-unreadable.db", "settings-unreadable (2).db"}) {
    ASSERT_TRUE(write_file_atomic(path, "not a database at all"));
    // The log has to move along with its database: left under the old name, it would lie where the
    // fresh database keeps its own log.
    ASSERT_TRUE(write_file_atomic(path + "-wal", "its log"));
    // Declared inside the loop so that the core is gone before the next round replaces the file
    // under it.
    Core core;
    core.open(path);
    EXPECT_TRUE(core.settings.view.ready);
    EXPECT_EQ(core.settings.view.last_error, "Your settings couldn't be read (it isn't a settings database): the file is kept as " +
                                                 std::string(kept) + ", and the usual settings are used.");
    // The same sentence is both the view's error and a notice: the next successful change clears
    // last_error, while the notice waits until it is posted.
    EXPECT_EQ(core.settings.notices, std::vector<std::string>{*core.settings.view.last_error});
    EXPECT_EQ(*read_file(dir.file(kept)), "not a database at all");
    EXPECT_EQ(*read_file(dir.file(std::string(kept) + "-wal")), "its log");
    core.set("units.depth", Json("feet"));
    EXPECT_EQ(core.value("units.depth"), "feet");
  }
}

TEST(SettingsState, DeeplyNestedStoredValueIsUnreadable) {
  TempDir dir;
  const std::string path = dir.file("settings.db");
  // A dashboard the checks accept, but for the depth of a member they don't look into.
  const std::string deep = R"([{"id":"d1","name":"Deep","layouts":[],"extra":)" + std::string(200, '[') +
                           std::string(200, ']') + "}]";
  // The text is well-formed JSON, nested 202 deep: the list, the dashboard and 200 arrays inside
  // it. It goes in as a raw row because it has to be in the file before the core opens it.
  ASSERT_NO_FATAL_FAILURE(store_raw_row(path, "dashboards.list", deep));
  Core core;
  core.open(path);
  EXPECT_EQ(compact_json(core.value("dashboards.list")), "[]");
  ASSERT_EQ(core.settings.notices.size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means the notice begins
  // with these words.
  EXPECT_EQ(core.settings.notices[0].rfind("Your saved dashboards couldn't be read", 0), 0u);
}

// Rows of settings whose text holds `needle`, straight from the file.
std::int64_t rows_holding(const std::string& path, const std::string& needle) {
  // Counts live rows only. Deleted text can remain in a file's free pages, which is why the token
  // tests search the raw bytes as well.
  auto db = testing::raw(path);
  auto st = db.prepare("SELECT count(*) FROM settings WHERE instr(value, ?1) > 0");
  EXPECT_TRUE(st->bind(1, needle));
  EXPECT_TRUE(*st->step());
  return st->column_int(0);
}

TEST(SettingsState, TokensNeverRestInTheDatabase) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  std::string tokens_file = dir.file("signalk-tokens.json");
  Core core;
  core.open(path);
  core.set("connections.list",
           J(R"([{"type":"signalk","id":"sk","host":"boat.local","port":3000,"token":"s3cret","client_id":"c1"},)"
             R"({"type":"gpsd"}])"));
  ASSERT_EQ(core.settings.view.last_error, std::nullopt);
  // Storing the list moved the token into its own file at once.
  EXPECT_EQ(rows_holding(path, "s3cret"), 0);
  for (const char* suffix : {"", "-wal"}) {
    auto bytes = read_file(path + suffix);
    // The write-ahead log need not exist at this moment; a file that can't be read is passed over.
    if (bytes) {
      EXPECT_EQ(bytes->find("s3cret"), std::string::npos) << "settings.db" << suffix;
    }
  }
  // Only the token leaves the entry. Its client_id stays, being the key the token is looked up by,
  // and the entry without a token is unchanged.
  EXPECT_EQ(compact_json(core.value("connections.list")),
            R"([{"client_id":"c1","host":"boat.local","id":"sk","port":3000,"type":"signalk"},{"type":"gpsd"}])");
  EXPECT_EQ(core.section().find("s3cret"), std::string::npos);
  EXPECT_EQ(connections::token_for_client(core.tokens, "c1"), "s3cret");
  auto text = read_file(tokens_file);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"c1\": \"s3cret\""), std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(tokens_file.c_str(), &st), 0);
  // Masking with 0777 leaves just the permission bits; 0600 lets the owner alone read and write
  // the tokens.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A list refused by its checks moves nothing and forgets nothing.
  core.set("connections.list", J(R"([{"type":"signalk","id":"sk","token":"other","client_id":"c2"}])"));
  EXPECT_TRUE(core.settings.view.last_error);
  EXPECT_EQ(connections::token_for_client(core.tokens, "c1"), "s3cret");
  // Tokens may be moved only once the list has passed its checks; otherwise a refused change would
  // still alter the token store.
  EXPECT_EQ(connections::token_for_client(core.tokens, "c2"), std::nullopt);
  EXPECT_EQ(rows_holding(path, "other"), 0);
}

TEST(SettingsState, OpeningMovesTokensOfAnOlderListOut) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  std::string tokens_file = dir.file("signalk-tokens.json");
  // As an older release stored it: the token inside the list.
  ASSERT_NO_FATAL_FAILURE(store_raw_row(
      path, "connections.list",
      R"([{"client_id":"c1","host":"boat.local","id":"sk","port":3000,"token":"s3cret","type":"signalk"},{"type":"gpsd"}])"));
  Core later;
  later.open(path);
  EXPECT_EQ(compact_json(later.value("connections.list")),
            R"([{"client_id":"c1","host":"boat.local","id":"sk","port":3000,"type":"signalk"},{"type":"gpsd"}])");
  EXPECT_EQ(later.section().find("s3cret"), std::string::npos);
  EXPECT_EQ(rows_holding(path, "s3cret"), 0);
  EXPECT_EQ(connections::token_for_client(later.tokens, "c1"), "s3cret");
  EXPECT_EQ(later.settings.view.version, 2u);  // the open and the stored list
  // Nor do its bytes linger in the file's free space or in the write-ahead log.
  for (const char* suffix : {"", "-wal"}) {
    auto bytes = read_file(path + suffix);
    if (bytes) {
      EXPECT_EQ(bytes->find("s3cret"), std::string::npos) << "settings.db" << suffix;
    }
  }

  // Opening again changes nothing and writes nothing.
  std::filesystem::remove(tokens_file);
  Core third;
  // The earlier core is still open on this folder; that works because cores of one process share
  // the folder's lock.
  third.open(path);
  EXPECT_EQ(third.settings.view.version, 1u);
  EXPECT_EQ(connections::token_for_client(third.tokens, "c1"), std::nullopt);  // the file was removed above
  EXPECT_FALSE(std::filesystem::exists(tokens_file));
}

// A stored list of dashboards that no longer reads is not overwritten by the next change: it is
// kept aside in a private file beside the settings, and the user is told where.
TEST(SettingsState, UnreadableValuesAreKeptAsideNotOverwritten) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  // Cut off in the middle of the tiles, so it can't be parsed at all.
  const std::string broken = R"([{"id":"d1","name":"Sailing","layouts":[{"cols":26,"rows":15,"tiles":[)";
  ASSERT_NO_FATAL_FAILURE(store_raw_row(path, "dashboards.list", broken));
  Core core;
  core.open(path);
  // The starting dashboards are used meanwhile: the list reads as empty.
  EXPECT_EQ(compact_json(core.value("dashboards.list")), "[]");
  ASSERT_EQ(core.settings.notices.size(), 1u);
  const std::string& notice = core.settings.notices[0];
  EXPECT_EQ(notice.rfind("Your saved dashboards couldn't be read: they are kept in ", 0), 0u) << notice;
  std::string kept;
  // The rest of the kept file's name isn't fixed, so it is found by its prefix.
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    if (e.path().filename().string().rfind("unreadable-dashboards.list-", 0) == 0) kept = e.path().string();
  ASSERT_FALSE(kept.empty());
  EXPECT_NE(notice.find(kept), std::string::npos);
  EXPECT_EQ(*read_file(kept), broken);
  struct stat st {};
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A change now writes a new list; the old one stays where it was kept.
  core.set("dashboards.list", J(R"([{"id":"d1","name":"New","layouts":[{"cols":2,"rows":2,"tiles":[]}]}])"));
  EXPECT_EQ(core.value("dashboards.list")[0]["name"], "New");
  EXPECT_EQ(*read_file(kept), broken);
  // Opening again finds nothing to keep aside.
  Core again;
  again.open(path);
  // The first open took the broken row out of the settings and the change stored a good one, so
  // there is nothing left to report.
  EXPECT_TRUE(again.settings.notices.empty());
  EXPECT_EQ(again.value("dashboards.list")[0]["name"], "New");
}

// A value kept aside whose row can't be cleared is still told, with why, and its copy is made
// all the same (a trigger stands in for whatever refuses the change).
TEST(SettingsState, UnreadableValueThatCantBeClearedIsStillTold) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  ASSERT_NO_FATAL_FAILURE(store_raw_row(path, "dashboards.list", "[{"));
  // The trigger aborts each DELETE on the table, which is how the broken row would be cleared; its
  // text must reach the user inside the notice.
  ASSERT_TRUE(testing::raw(path).exec("CREATE TRIGGER kept BEFORE DELETE ON settings BEGIN SELECT RAISE(ABORT, 'kept here'); END"));
  Core core;
  core.open(path);
  ASSERT_EQ(core.settings.notices.size(), 1u) << core.settings.view.last_error.value_or("no error");
  const std::string& notice = core.settings.notices[0];
  EXPECT_EQ(notice.rfind("Your saved dashboards couldn't be read: they are kept in ", 0), 0u) << notice;
  EXPECT_NE(notice.find(". It couldn't be cleared from the settings: "), std::string::npos) << notice;
  EXPECT_NE(notice.find("kept here"), std::string::npos) << notice;
  // Exactly one copy: the failed clearing must neither lose it nor lead to a second one.
  int copies = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    if (e.path().filename().string().rfind("unreadable-dashboards.list-", 0) == 0) ++copies;
  EXPECT_EQ(copies, 1);
}

TEST(SettingsState, ReadOnlyFileIsInForceAndSaysSo) {
  // The fast style forks right at EXPECT_EXIT, so the child works on the folder and file prepared
  // here. It leaves through std::exit, which doesn't destroy local objects, so the parent's
  // TempDir is not cleaned up by the child.
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir dir;
  ::chmod(dir.path.c_str(), 0755);
  std::string path = dir.file("settings.db");
  {
    // This core closes before the mode changes: permissions are checked when a file is opened, so
    // a connection already open could go on writing.
    Core core;
    core.open(path);
    core.set("boat.safety_depth", Json(7.5));
    ASSERT_EQ(core.settings.view.last_error, std::nullopt);
  }
  ::chmod(path.c_str(), 0444);
  // Root ignores permission bits, so the child first becomes an unprivileged user, group before
  // user because the group can't be changed afterwards. The folder was set to 0755 so that this
  // user can still reach the file. Each failed check adds its own bit to the exit code: 5 would
  // mean not ready (1) and a wrong message (4). The refused 3.0 must leave 7.5 in force with the
  // same message.
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(2);
        Core core;
        core.open(path);
        std::string told = "Settings changes can't be saved: the file " + path + " is read-only";
        int bad = 0;
        if (!core.settings.view.ready) bad |= 1;
        if (core.value("boat.safety_depth") != Json(7.5)) bad |= 2;
        if (core.settings.view.last_error != told) bad |= 4;
        core.set("boat.safety_depth", Json(3.0));
        if (core.value("boat.safety_depth") != Json(7.5) || core.settings.view.last_error != told) bad |= 8;
        std::exit(bad);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace navorin::settings
