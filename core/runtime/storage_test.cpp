// Damaged storage and hostile files through the real core: commands in, the state document
// and the files on disk out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <random>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "runtime/dispatch.h"
#include "runtime/runtime.h"
#include "settings/test_util.h"
#include "weather/test_grib.h"
#include "weather/weather.h"

using namespace navorin::runtime;
using namespace std::chrono_literals;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Polls the state document until pred holds; the document it held then.
Json wait_for(Core& core, const std::function<bool(const Json&)>& pred, const std::string& what) {
  // The limit runs on the steady clock, so a change of the wall clock during a test can't shorten
  // or stretch the 30 s.
  const auto limit = std::chrono::steady_clock::now() + 30s;
  Json doc;
  for (;;) {
    doc = Json::parse(core.state_json());
    // The predicate is tried before the limit is looked at, so at least one document gets its
    // chance however late the thread wakes.
    if (pred(doc)) return doc;
    if (std::chrono::steady_clock::now() > limit) {
      // ADD_FAILURE marks the test failed but doesn't throw or end it: the caller gets the last
      // document and goes on, so its later checks may fail too. The dump is cut to 2000 characters
      // to keep the log readable.
      ADD_FAILURE() << "no state document showed " << what << "; the last one: " << doc.dump().substr(0, 2000);
      return doc;
    }
    std::this_thread::sleep_for(5ms);
  }
}

// Checks only that the core took the command. A command can pass here and still be turned down
// later, in the document: the settings_set on another program's database below does just that. The
// ASSERT ends this helper, not the test that called it.
void send(Core& core, const Json& command) {
  auto refused = core.command(command.dump());
  ASSERT_FALSE(refused) << refused->text();
}

// A file that can't be opened reads as an empty string, so a missing file and an empty one look
// the same here. Tests that need the difference ask fs::exists as well.
std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Replaces what the file held. It makes no folders, so the parent folder must be there first.
void write_all(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// Counts opening tags by plain text search, without parsing. "</wpt>" isn't counted because of its
// slash, and the search goes on one character past each hit so that it moves forward.
std::size_t waypoints_in(const std::string& gpx) {
  std::size_t n = 0;
  for (auto at = gpx.find("<wpt"); at != std::string::npos; at = gpx.find("<wpt", at + 1)) ++n;
  return n;
}

// The core keeps taking commands: a timer length set now shows in a later document.
void expect_running(Core& core, double seconds) {
  // The length must differ from the one the document already shows. With an equal one the wait
  // would be met by an old document and prove nothing.
  send(core, {{"cmd", "timer_set"}, {"seconds", seconds}});
  wait_for(core, [&](const Json& d) { return d["timer"]["length_s"] == seconds; }, "the timer set after it");
}

// Gives valid JSON nested levels + 3 deep: the outer object, the "dashboards" array and the
// dashboard object come before the brackets in "extra". With 125 levels that makes 128.
std::string deep_dashboards_file(std::size_t levels) {
  std::string deep(levels, '[');
  deep.append(levels, ']');
  return R"({"dashboards":[{"id":"d","name":"Deep","layouts":[],"extra":)" + deep +
         R"(}],"format":"tidelark-dashboards","version":1})";
}

TEST(ImportNesting, DeepDashboardsFilesAreRefusedAndTheCoreKeepsRunning) {
  navorin::settings::testing::TempDir dir;
  auto started = start();
  auto& core = *started.core;
  send(core, {{"cmd", "settings_open"}, {"path", dir.file("settings.db")}});
  double timer = 100;
  // Both depths are far past the limit of 128. The core must turn them down with a message in the
  // preview, where a reader that recursed once per level could run out of stack.
  for (std::size_t levels : {50'000u, 300'000u}) {
    const std::string file = dir.file("deep-" + std::to_string(levels) + ".tldash");
    write_all(file, deep_dashboards_file(levels));
    send(core, {{"cmd", "import_read"}, {"path", file}});
    auto doc = wait_for(core, [](const Json& d) { return d["import"].is_object(); }, "the import preview");
    EXPECT_EQ(doc["import"]["error"], "Couldn't read this file: it nests deeper than 128 levels") << levels;
    // A refused file still gives a preview object: the error is set and the list is there but
    // empty.
    EXPECT_TRUE(doc["import"]["dashboards"].empty());
    send(core, {{"cmd", "import_close"}});
    // The close has to show before the next turn, or that turn's wait for a preview could be met
    // by this turn's.
    wait_for(core, [](const Json& d) { return d["import"].is_null(); }, "the import closed");
    // Raises the length on each turn, to 160 and then 220, so each check waits for a value not
    // seen before.
    expect_running(core, timer += 60);
  }
  // A file nested as deep as allowed still reads: 128 levels in all.
  const std::string file = dir.file("within.tldash");
  // 125 brackets and the 3 levels around them make 128, the deepest nesting that is still read.
  write_all(file, deep_dashboards_file(125));
  send(core, {{"cmd", "import_read"}, {"path", file}});
  auto doc = wait_for(core, [](const Json& d) { return d["import"].is_object(); }, "the import preview");
  EXPECT_TRUE(doc["import"]["error"].is_null()) << doc["import"];
  // The deep "extra" value is no dashboard field the preview trips over: the dashboard is still
  // listed.
  EXPECT_EQ(doc["import"]["dashboards"].size(), 1u) << doc["import"];
}

// A settings folder as a sailor leaves it: brightness changed, a marker and a saved route.
struct SavedFolder {
  // Declared before db, whose initializer uses it. Members are built in the order they are
  // declared.
  navorin::settings::testing::TempDir dir;
  std::string db = dir.file("settings.db");
  // Fills the folder by running a real core through commands, then stops it, so the files are the
  // core's own work. When it returns, both the core and the raw connection are closed and a test
  // can damage the file.
  SavedFolder() {
    auto started = start();
    auto& core = *started.core;
    send(core, {{"cmd", "settings_open"}, {"path", db}});
    send(core, {{"cmd", "settings_set"}, {"key", "display.brightness"}, {"value", 40}});
    send(core, {{"cmd", "marker_add"}, {"lat", 47.61}, {"lon", -122.41}, {"icon", "rock"}});
    send(core, {{"cmd", "route_add"}, {"lat", 47.6}, {"lon", -122.4}});
    send(core, {{"cmd", "route_add"}, {"lat", 47.7}, {"lon", -122.5}});
    send(core, {{"cmd", "route_save"}, {"utc_offset_min", 0}, {"name", "Harbor run"}});
    // Commands show their effect later, so the core is stopped only once the document has all
    // three changes.
    wait_for(core, [](const Json& d) {
      return d["markers"].size() == 1 && d["saved_routes"].size() == 1 &&
             d["settings"]["values"]["display.brightness"] == 40;
    }, "the marker, the saved route and the brightness");
    started.core.reset();
    // As a clean shutdown leaves it: everything in the file, nothing in its log.
    // The core's last writes may still hold the file a moment (long under an emulator).
    auto raw = navorin::settings::testing::raw(db);
    // In milliseconds: SQLite waits up to 20 s for a lock held by another connection before it
    // reports the database busy.
    EXPECT_TRUE(raw.exec("PRAGMA busy_timeout = 20000"));
    bool checkpointed = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !checkpointed && std::chrono::steady_clock::now() < until;) {
      // TRUNCATE asks SQLite to copy the log's pages into the database file and then cut the log
      // to zero bytes. The damage done later is then done to the file that holds the data.
      checkpointed = static_cast<bool>(raw.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
      if (!checkpointed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(checkpointed);
  }
  // Reads the disk on each call, so a result kept from before can be compared with the file as it
  // is now.
  std::string markers() const { return read_all(dir.file("saved/markers.gpx")); }
};

// Each kind of damage goes through the same steps: a new folder, the damage, a start that must set
// the file aside and tell the user, changes in the new file, and a second start that must find
// them without a complaint.
TEST(DamagedSettings, IsKeptAsideAndANewOneMadeWhileTheSavedFilesStayListed) {
  // folder is set when the damage puts a folder at the database's path. There are no file bytes to
  // compare then, so the check looks at the note inside it.
  struct Damage {
    const char* name;
    std::function<void(const std::string& db)> apply;
    bool folder = false;
  };
  const Damage damages[] = {
      {"random bytes",
       [](const std::string& db) {
         // The seed is fixed, so each run writes the same 8192 bytes and a failure can be
         // repeated.
         std::mt19937 gen(58);
         std::string bytes(8192, '\0');
         for (auto& c : bytes) c = static_cast<char>(gen());
         write_all(db, bytes);
       }},
      {"cut in half", [](const std::string& db) { fs::resize_file(db, fs::file_size(db) / 2); }},
      {"flipped bytes",
       [](const std::string& db) {
         std::string bytes = read_all(db);
         // Inverts the 64 bytes from 100 to 163. A SQLite file's header is its first 100 bytes, so
         // the file still begins like a database and the damage lies just behind that. XOR with
         // 0xFF changes each byte whatever its value.
         for (std::size_t i = 100; i < 164; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0xFF);
         write_all(db, bytes);
       }},
      {"a text file", [](const std::string& db) { write_all(db, "These are my settings, honest.\n"); }},
      {"a folder in its place",
       [](const std::string& db) {
         // The file has to go first, because a folder can't be made at a path that a file holds.
         fs::remove(db);
         fs::create_directory(db);
         write_all(db + "/note.txt", "mine");
       },
       true},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    // A new folder for each kind of damage, so the name settings-unreadable.db is still free when
    // the core sets the file aside.
    SavedFolder saved;
    damage.apply(saved.db);
    // Read after the damage and before the core starts: what is set aside must equal the damaged
    // bytes, not the file as it was before.
    const std::string damaged = damage.folder ? "" : read_all(saved.db);
    const std::string markers_before = saved.markers();

    auto started = start();
    auto& core = *started.core;
    send(core, {{"cmd", "settings_open"}, {"path", saved.db}});
    // The marker and the route come from their own files beside the database, so they are listed
    // although the settings start anew.
    auto doc = wait_for(core, [](const Json& d) {
      return d["settings"]["ready"] == true && d["markers"].size() == 1 && d["saved_routes"].size() == 1;
    }, "the new settings and the saved files");
    // Kept aside, as it was, before the new file was made.
    const std::string aside = saved.dir.file("settings-unreadable.db");
    // A folder is set aside whole, with the note still in it. The files are compared inside
    // EXPECT_TRUE, so a mismatch doesn't print thousands of raw bytes.
    if (damage.folder)
      EXPECT_EQ(read_all(aside + "/note.txt"), "mine");
    else
      EXPECT_TRUE(read_all(aside) == damaged) << "the damaged file, as it was";
    // A reference into doc, so doc must not be assigned again while told is in use.
    const auto& told = doc["settings"]["last_error"];
    // Stops the test here if there is no message, because get<std::string>() on a null value would
    // throw.
    ASSERT_TRUE(told.is_string());
    EXPECT_NE(told.get<std::string>().find("the file is kept as settings-unreadable.db"), std::string::npos) << told;
    EXPECT_EQ(doc["notice"]["text"], told);
    // The saved 40 went aside with the old file, so the new one shows the default of 100.
    EXPECT_EQ(doc["settings"]["values"]["display.brightness"], 100);
    EXPECT_EQ(saved.markers(), markers_before);

    // Changes are saved again, in the new file and beside it.
    send(core, {{"cmd", "marker_add"}, {"lat", 47.62}, {"lon", -122.42}, {"icon", "fish"}});
    send(core, {{"cmd", "settings_set"}, {"key", "display.brightness"}, {"value", 60}});
    wait_for(core, [](const Json& d) {
      return d["markers"].size() == 2 && d["settings"]["values"]["display.brightness"] == 60;
    }, "the new marker and brightness");
    // The file is read with no further wait: once the document lists both markers, both must be on
    // disk.
    EXPECT_EQ(waypoints_in(saved.markers()), 2u);
    // The first core has to stop before the second opens the same folder, so that the second sees
    // only what reached the disk.
    started.core.reset();
    auto again = start();
    send(*again.core, {{"cmd", "settings_open"}, {"path", saved.db}});
    // The error is null this time: the message belongs to the start that set the file aside and
    // isn't repeated when the new file opens.
    wait_for(*again.core, [](const Json& d) {
      return d["settings"]["values"]["display.brightness"] == 60 && d["markers"].size() == 2 &&
             d["settings"]["last_error"].is_null();
    }, "what was saved after the damage, after a restart");
  }
}

// The file here is a sound database that belongs to something else, so it is neither replaced nor
// set aside. The settings stay closed and changes to them are refused, while what lives in other
// files still works.
TEST(DamagedSettings, AFileThatCantBeOpenedRefusesChangesAndTheSavedFilesStayListed) {
  SavedFolder saved;
  // Another program's database is left exactly as it is.
  fs::remove(saved.db);
  {
    // The block closes this connection, so the bytes read after it are the finished file.
    auto db = navorin::settings::testing::raw(saved.db);
    ASSERT_TRUE(db.exec("CREATE TABLE photos (name TEXT); INSERT INTO photos VALUES ('boat.jpg');"));
  }
  const std::string theirs = read_all(saved.db);
  auto started = start();
  auto& core = *started.core;
  send(core, {{"cmd", "settings_open"}, {"path", saved.db}});
  // Waits for the saved files and not for "ready", which stays false throughout this test.
  auto doc = wait_for(core, [](const Json& d) { return d["markers"].size() == 1 && d["saved_routes"].size() == 1; },
                      "the saved files beside the settings");
  EXPECT_EQ(doc["settings"]["ready"], false);
  EXPECT_EQ(doc["settings"]["last_error"],
            "Couldn't open the settings: this file isn't a settings database (it holds another program's tables)");

  // A change that can't be saved is refused, and the section keeps saying why.
  send(core, {{"cmd", "settings_set"}, {"key", "display.brightness"}, {"value", 60}});
  // Refused like the setting: the route is checked to be still empty further down.
  send(core, {{"cmd", "route_add"}, {"lat", 47.6}, {"lon", -122.4}});
  const std::string refused =
      "Setting not changed: the settings can't be opened (this file isn't a settings database (it holds another "
      "program's tables))";
  doc = wait_for(core, [&](const Json& d) { return d["settings"]["last_error"] == refused; }, "the refusal");
  EXPECT_EQ(doc["notice"]["text"], refused);
  // The timer is set after the route_add was sent. Once its length shows, the route_add has been
  // dealt with too, and the next document can prove that no waypoint was added.
  expect_running(core, 123);
  doc = Json::parse(core.state_json());
  EXPECT_EQ(doc["settings"]["values"]["display.brightness"], 100);
  EXPECT_TRUE(doc["route"]["waypoints"].empty());
  // The timer command that worked in between hasn't cleared the refusal.
  EXPECT_EQ(doc["settings"]["last_error"], refused);

  // Markers live beside the settings, so they are still saved.
  send(core, {{"cmd", "marker_add"}, {"lat", 47.62}, {"lon", -122.42}, {"icon", "fish"}});
  doc = wait_for(core, [](const Json& d) { return d["markers"].size() == 2; }, "the new marker");
  EXPECT_TRUE(doc["saved_error"].is_null());
  EXPECT_EQ(waypoints_in(saved.markers()), 2u);
  // Stopped before the comparison, so that a write made while closing would be caught as well.
  started.core.reset();
  EXPECT_EQ(read_all(saved.db), theirs);
  EXPECT_FALSE(fs::exists(saved.dir.file("settings-unreadable.db")));
}

// An empty file has no content to keep, and SQLite takes one for a new database. The settings
// therefore open ready, but the user must still hear that the old values are gone.
TEST(DamagedSettings, AnEmptyFileIsOpenedAsNewAndTheSailorIsTold) {
  SavedFolder saved;
  fs::resize_file(saved.db, 0);
  auto started = start();
  auto& core = *started.core;
  send(core, {{"cmd", "settings_open"}, {"path", saved.db}});
  auto doc = wait_for(core, [](const Json& d) { return d["settings"]["ready"] == true && d["markers"].size() == 1; },
                      "the settings open");
  const auto& told = doc["settings"]["last_error"];
  ASSERT_TRUE(told.is_string()) << doc["settings"];
  // rfind from position 0 can match only at the very start, so a result of 0 means the text begins
  // with these words.
  EXPECT_EQ(told.get<std::string>().rfind("The settings file was empty", 0), 0u) << told;
  EXPECT_EQ(doc["notice"]["text"], told);
  EXPECT_EQ(doc["settings"]["values"]["display.brightness"], 100);
}

// A gate before the saved files' next job, opened by the test: what is queued behind it waits.
// "diagnostics" with on closes it; every other command goes to the core's own dispatch.
std::shared_future<void> g_gate;
// Runs in place of the core's dispatch. The waiting is done by a job in the files queue and not
// here, so later commands still reach dispatch while the gate is closed. With "on" false, or with
// no gate set, diagnostics is passed on like any other command.
void gated_dispatch(Loop& loop, Command c) {
  if (auto* d = std::get_if<cmd::Diagnostics>(&c.as_variant()); d && d->on && g_gate.valid()) {
    // The job holds its own copy of the future, so it goes on waiting for its own gate even if
    // g_gate is given another.
    loop.files->submit([gate = g_gate] { gate.wait(); });
    return;
  }
  dispatch(loop, std::move(c));
}

// Gives an empty string when there is no notice. Looking up "text" in a null value of a const
// document would throw, so the type is checked first.
std::string notice_text(const Json& d) {
  return d["notice"].is_object() && d["notice"]["text"].is_string() ? d["notice"]["text"].get<std::string>() : "";
}

// Gives bare file names, without the path and without going into subfolders. The set makes
// comparisons independent of the order in which the folder is listed. A missing folder throws.
std::set<std::string> names_in(const std::string& folder) {
  std::set<std::string> out;
  for (auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

// Only the first of the two points has a time, which is the track's start.
std::string track_file(const std::string& name, const std::string& time) {
  return "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
         "<trk><name>" + name + "</name><trkseg><trkpt lat=\"47.6\" lon=\"-122.4\"><time>" + time +
         "</time></trkpt><trkpt lat=\"47.61\" lon=\"-122.41\"></trkpt></trkseg></trk></gpx>\n";
}

std::string route_file(const std::string& name, double lat) {
  return "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
         "<rte><name>" + name + "</name><rtept lat=\"" + std::to_string(lat) + "\" lon=\"-122.4\"/><rtept lat=\"" +
         std::to_string(lat + 0.1) + "\" lon=\"-122.5\"/></rte></gpx>\n";
}

// Leaves out files of any other kind, so a test can compare just the routes or tracks.
std::set<std::string> gpx_in(const std::string& folder) {
  auto names = names_in(folder);
  std::erase_if(names, [](const std::string& n) { return !n.ends_with(".gpx"); });
  return names;
}

// The import writes its files off the loop: a command sent after import_add is applied while
// the import still waits to run, and the files it then writes take the free "(n)" names,
// leaving the files already there as they were.
TEST(ImportOffTheLoop, ACommandAfterTheAddIsAnsweredBeforeTheImportEndsAndNoFileIsReplaced) {
  navorin::settings::testing::TempDir dir;
  const std::string tracks = dir.file("saved/tracks");
  fs::create_directories(tracks);
  // The name the import will pick first: the track's start to the minute, 09:00 with an offset of
  // 0, followed by the track's name.
  const std::string stem = tracks + "/2025-01-05 0900 Harbour loop";
  const std::string first = track_file("Mine", "2025-01-05T09:00:00Z"), third = track_file("Also mine", "2025-01-05T09:00:00Z");
  write_all(stem + ".gpx", first);
  // With the plain name and "(3)" taken, the three imported tracks must find the gaps: (2), (4)
  // and (5).
  write_all(stem + " (3).gpx", third);
  std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">";
  // Three tracks with the same name and start, so all of them want the same file name.
  for (int i = 0; i < 3; ++i)
    gpx += "<trk><name>Harbour loop</name><trkseg><trkpt lat=\"47.6\" lon=\"-122.4\"><time>2025-01-05T09:00:00Z</time>"
           "</trkpt><trkpt lat=\"47.62\" lon=\"-122.43\"></trkpt></trkseg></trk>";
  write_all(dir.file("three.gpx"), gpx + "</gpx>\n");

  std::promise<void> open;
  // Set before the diagnostics command is sent, since gated_dispatch looks at it when that command
  // arrives.
  g_gate = open.get_future().share();
  auto started = start(StartOptions{system_clock(), gated_dispatch});
  auto& core = *started.core;
  send(core, {{"cmd", "settings_open"}, {"path", dir.file("settings.db")}});
  send(core, {{"cmd", "import_read"}, {"path", dir.file("three.gpx")}});
  wait_for(core, [](const Json& d) { return d["import"].is_object() && d["import"]["tracks"].size() == 3; },
           "the preview of three tracks");
  send(core, {{"cmd", "diagnostics"}, {"on", true}});
  // Tracks are picked by their place in the preview, so the preview must be there first.
  // Json::array() is spelled out because empty braces would make a null.
  send(core, {{"cmd", "import_add"}, {"routes", Json::array()}, {"tracks", {0, 1, 2}}, {"markers", Json::array()},
              {"utc_offset_min", 0}});
  send(core, {{"cmd", "timer_set"}, {"seconds", 321}});
  // The preview is gone as soon as the add is taken, while its files are still waiting behind the
  // gate.
  auto doc = wait_for(core, [](const Json& d) { return d["timer"]["length_s"] == 321 && d["import"].is_null(); },
                      "the timer set after the add");
  EXPECT_FALSE(notice_text(doc).starts_with("Added")) << "the import ended before the command after it was answered";
  auto before = names_in(tracks);
  // shown.txt sits in the same folder but is no track, so it is taken out before counting.
  before.erase("shown.txt");
  EXPECT_EQ(before.size(), 2u) << "the import's files came before the command after it";

  open.set_value();
  doc = wait_for(core, [](const Json& d) { return notice_text(d) == "Added 3 tracks"; }, "the import's end");
  std::set<std::string> want;
  // The two files already there and the three new ones, five names in all.
  for (auto n : {"", " (2)", " (3)", " (4)", " (5)"}) want.insert("2025-01-05 0900 Harbour loop" + std::string(n) + ".gpx");
  auto have = names_in(tracks);
  have.erase("shown.txt");
  EXPECT_EQ(have, want);
  EXPECT_EQ(read_all(stem + ".gpx"), first);
  EXPECT_EQ(read_all(stem + " (3).gpx"), third);
  // The core is stopped before g_gate is cleared, because gated_dispatch reads it while the core
  // runs.
  started.core.reset();
  g_gate = {};
}

// Every command that writes the saved files leaves the loop free: behind a closed gate, a
// command sent after it is answered while its file work still waits, and that work follows.
TEST(ImportOffTheLoop, SavedFileCommandsLeaveTheLoopFree) {
  navorin::settings::testing::TempDir dir;
  const std::string tracks = dir.file("saved/tracks");
  fs::create_directories(tracks);
  // A file's name without ".gpx" is also the id that the track commands take.
  const std::string a = "2025-01-05 0900 Mine", b = "2025-01-05 1000 Other";
  write_all(tracks + "/" + a + ".gpx", track_file("Mine", "2025-01-05T09:00:00Z"));
  write_all(tracks + "/" + b + ".gpx", track_file("Other", "2025-01-05T10:00:00Z"));
  // A recording left open, resumed by the open.
  write_all(tracks + "/recording.log", "start 1736071200\n1736071200 47.6 -122.4\n1736071260 47.61 -122.41\n");
  auto started = start(StartOptions{system_clock(), gated_dispatch});
  auto& core = *started.core;
  send(core, {{"cmd", "settings_open"}, {"path", dir.file("settings.db")}});
  wait_for(core, [](const Json& d) { return d["settings"]["ready"] == true && d["track_recording"].is_object(); },
           "the settings open with the recording");
  // done looks at the disk. It must be false while the gate is closed and become true after it
  // opens, so it has to test something that only this case's command changes.
  struct Case {
    const char* what;
    Json command;
    std::function<bool()> done;
  };
  const std::string markers = dir.file("saved/markers.gpx"), out = dir.file("out.gpx");
  const std::string routes = dir.file("saved/routes"), shown = tracks + "/shown.txt";
  const std::string passage = "2025-01-05 0900 Passage", other_route = "2025-01-05 1000 Other route";
  write_all(routes + "/" + passage + ".gpx", route_file("Passage", 47.6));
  write_all(routes + "/" + other_route + ".gpx", route_file("Other route", 47.8));
  // The route that the route_save case writes.
  send(core, {{"cmd", "route_add"}, {"lat", 47.6}, {"lon", -122.4}});
  send(core, {{"cmd", "route_add"}, {"lat", 47.7}, {"lon", -122.5}});
  // Looks for part of a name: the core runs on the system clock here, so the time at the front of
  // a newly saved route's name isn't known in advance.
  auto saved_as = [&](const std::string& word) {
    for (auto& n : gpx_in(routes))
      if (n.find(word) != std::string::npos) return true;
    return false;
  };
  // The cases share one core and one folder, so their order matters. The marker is added before
  // the export that picks marker 0, and track a is exported before it is renamed. Track b is shown
  // before it is deleted, and the recording is stopped last.
  const Case cases[] = {
      {"track_show", {{"cmd", "track_show"}, {"id", b}, {"on", true}},
       [&] { return read_all(shown).find(b) != std::string::npos; }},
      {"route_save", {{"cmd", "route_save"}, {"utc_offset_min", 0}, {"name", "Harbor run"}},
       [&] { return saved_as("Harbor run"); }},
      {"route_saved_rename", {{"cmd", "route_saved_rename"}, {"id", passage}, {"name", "Evening"}},
       [&] { return saved_as("Evening"); }},
      {"route_saved_delete", {{"cmd", "route_saved_delete"}, {"id", other_route}},
       [&] { return !saved_as("Other route"); }},
      {"marker_add", {{"cmd", "marker_add"}, {"lat", 47.6}, {"lon", -122.4}, {"icon", "rock"}},
       [&] { return fs::exists(markers) && waypoints_in(read_all(markers)) == 1; }},
      {"export", {{"cmd", "export"}, {"path", out}, {"tracks", {a}}, {"markers", {0}}}, [&] { return fs::exists(out); }},
      {"track_rename", {{"cmd", "track_rename"}, {"id", a}, {"name", "Renamed"}},
       [&] { return !fs::exists(tracks + "/" + a + ".gpx"); }},
      {"track_delete", {{"cmd", "track_delete"}, {"id", b}}, [&] { return !fs::exists(tracks + "/" + b + ".gpx"); }},
      {"track_stop", {{"cmd", "track_stop"}, {"utc_offset_min", 0}}, [&] { return !fs::exists(tracks + "/recording.log"); }},
  };
  double timer = 500;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A promise can be set only once, so each case gets a new one and with it a new closed gate.
    std::promise<void> open;
    g_gate = open.get_future().share();
    send(core, {{"cmd", "diagnostics"}, {"on", true}});
    send(core, c.command);
    // Each case uses a new length, 501 and then 502 and so on, so the wait can't be met by the
    // case before it.
    send(core, {{"cmd", "timer_set"}, {"seconds", timer += 1}});
    wait_for(core, [&](const Json& d) { return d["timer"]["length_s"] == timer; }, "the timer set after it");
    EXPECT_FALSE(c.done()) << "its files were written before the command after it was answered";
    open.set_value();
    // The document is ignored: wait_for serves here only to poll the disk under its time limit.
    wait_for(core, [&](const Json&) { return c.done(); }, "its files");
  }
  started.core.reset();
  g_gate = {};
}

// A route saved while an import of a route of the same name waits behind it keeps both files,
// in command order: the import's under the name, the route's under the next.
TEST(SavedFilesQueue, ARouteSavedBehindAnImportOfTheSameNameKeepsBoth) {
  navorin::settings::testing::TempDir dir;
  write_all(dir.file("passage.gpx"), route_file("Harbor run", 50.1));
  std::promise<void> open;
  g_gate = open.get_future().share();
  // The clock stands at 2025-01-05 09:05 UTC, which gives the "0905" in the file names expected
  // below.
  auto started = start(StartOptions{std::make_shared<ManualClock>(1736067900), gated_dispatch});
  auto& core = *started.core;
  send(core, {{"cmd", "settings_open"}, {"path", dir.file("settings.db")}});
  send(core, {{"cmd", "route_add"}, {"lat", 47.6}, {"lon", -122.4}});
  send(core, {{"cmd", "route_add"}, {"lat", 47.7}, {"lon", -122.5}});
  send(core, {{"cmd", "import_read"}, {"path", dir.file("passage.gpx")}});
  wait_for(core, [](const Json& d) { return d["import"].is_object() && d["import"]["routes"].size() == 1; },
           "the preview of the route");
  send(core, {{"cmd", "diagnostics"}, {"on", true}});
  send(core, {{"cmd", "import_add"}, {"routes", {0}}, {"tracks", Json::array()}, {"markers", Json::array()},
              {"utc_offset_min", 0}});
  // Sent while the import's files are still unwritten, so a name picked now would find the plain
  // one free. It has to be picked when the job's turn comes.
  send(core, {{"cmd", "route_save"}, {"utc_offset_min", 0}, {"name", "Harbor run"}});
  // Changed after the save was asked for: the saved route is the one asked for.
  send(core, {{"cmd", "route_clear"}});
  send(core, {{"cmd", "timer_set"}, {"seconds", 321}});
  wait_for(core, [](const Json& d) { return d["timer"]["length_s"] == 321; }, "the timer set after the save");
  const std::string routes = dir.file("saved/routes");
  // The folder may not exist yet, and listing a missing one would throw, so that is asked first.
  EXPECT_TRUE(!fs::exists(routes) || gpx_in(routes).empty()) << "the route was saved ahead of the import";
  open.set_value();
  auto doc = wait_for(core, [](const Json& d) { return d["saved_routes"].size() == 2; }, "both saved routes");
  const std::string stem = "2025-01-05 0905 Harbor run";
  EXPECT_EQ(gpx_in(routes), (std::set<std::string>{stem + ".gpx", stem + " (2).gpx"}));
  // Both files have the same route name, so the latitudes tell them apart: 50.1 is only in the
  // imported route.
  EXPECT_NE(read_all(routes + "/" + stem + ".gpx").find("lat=\"50.1"), std::string::npos) << "the import's";
  const std::string mine = read_all(routes + "/" + stem + " (2).gpx");
  // 47.7 is the second waypoint of the route that was cleared after the save was asked for, so the
  // save must have kept its own copy.
  EXPECT_NE(mine.find("lat=\"47.7"), std::string::npos) << mine;
  // The setting must hold the name the file really got, with "(2)", and not the one first asked
  // for.
  EXPECT_EQ(doc["settings"]["values"]["nav.route_saved"], stem + " (2)");
  started.core.reset();
  g_gate = {};
}

// No path that makes a saved file replaces one that is there: each takes the next name.
TEST(SavedFilesQueue, NoPathReplacesAFileAtItsName) {
  navorin::settings::testing::TempDir dir;
  const std::string routes = dir.file("saved/routes"), tracks = dir.file("saved/tracks");
  fs::create_directories(routes);
  fs::create_directories(tracks);
  write_all(routes + "/2025-01-05 0800 Passage.gpx", route_file("Passage", 47.6));
  write_all(tracks + "/2025-01-05 0900 Mine.gpx", track_file("Mine", "2025-01-05T09:00:00Z"));
  write_all(dir.file("passage.gpx"), route_file("Inlet", 50.1));
  // The fixed clock makes the names of new files known beforehand: they begin with 2025-01-05
  // 0905.
  auto started = start(StartOptions{std::make_shared<ManualClock>(1736067900)});
  auto& core = *started.core;
  send(core, {{"cmd", "settings_open"}, {"path", dir.file("settings.db")}});
  send(core, {{"cmd", "route_add"}, {"lat", 47.6}, {"lon", -122.4}});
  send(core, {{"cmd", "route_add"}, {"lat", 47.7}, {"lon", -122.5}});
  wait_for(core, [](const Json& d) { return d["saved_routes"].size() == 1 && d["tracks"].size() == 1; },
           "the saved files");
  struct Case {
    const char* what;
    std::string folder, taken;  // the name the path picks first, already taken
    std::function<void()> run;
  };
  // A rename keeps the time in the file's name, 0800 or 0900, and changes only the words after it.
  // A new save, and an imported route that has no time of its own, take the clock's 0905.
  const Case cases[] = {
      {"route_save", routes, "2025-01-05 0905 Harbor run",
       [&] { send(core, {{"cmd", "route_save"}, {"utc_offset_min", 0}, {"name", "Harbor run"}}); }},
      {"route_saved_rename", routes, "2025-01-05 0800 Evening",
       [&] { send(core, {{"cmd", "route_saved_rename"}, {"id", "2025-01-05 0800 Passage"}, {"name", "Evening"}}); }},
      {"track_rename", tracks, "2025-01-05 0900 Renamed",
       [&] { send(core, {{"cmd", "track_rename"}, {"id", "2025-01-05 0900 Mine"}, {"name", "Renamed"}}); }},
      {"import", routes, "2025-01-05 0905 Inlet",
       [&] {
         send(core, {{"cmd", "import_read"}, {"path", dir.file("passage.gpx")}});
         // The add picks route 0 from the preview, so it can't be sent before the preview is
         // there.
         wait_for(core, [](const Json& d) { return d["import"].is_object(); }, "the preview");
         send(core, {{"cmd", "import_add"}, {"routes", {0}}, {"tracks", Json::array()}, {"markers", Json::array()},
                     {"utc_offset_min", 0}});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string theirs = c.folder + "/" + c.taken + ".gpx", next = c.folder + "/" + c.taken + " (2).gpx";
    // The file is put there after the core has listed the folder, so a name checked only against
    // that list would look free.
    write_all(theirs, "not ours");
    c.run();
    wait_for(core, [&](const Json&) { return fs::exists(next); }, "the file under the next name");
    EXPECT_EQ(read_all(theirs), "not ours");
    // Shows that the path's own GPX went into the next name, since the planted file has no such
    // tag.
    EXPECT_NE(read_all(next).find("<gpx"), std::string::npos);
  }
  started.core.reset();
}

// The settings open reads the saved folder in the saved files' queue: while earlier file work
// holds the queue the loop answers, and a track_start sent after the open finds the recording
// the open resumes instead of starting another.
TEST(SavedFilesQueue, TheOpenWaitsInTheQueueNotOnTheLoopAndATrackStartFollowsIt) {
  navorin::settings::testing::TempDir dir;
  const std::string tracks = dir.file("saved/tracks");
  fs::create_directories(tracks);
  // One line for the start, then one line for each point: the time in Unix seconds, the latitude
  // and the longitude. The two points are 60 s apart.
  write_all(tracks + "/recording.log", "start 1736071200\n1736071200 47.6 -122.4\n1736071260 47.61 -122.41\n");
  std::promise<void> open;
  g_gate = open.get_future().share();
  auto started = start(StartOptions{system_clock(), gated_dispatch});
  auto& core = *started.core;
  // The gate is closed before the open is sent, so the reading of the folder waits behind it.
  send(core, {{"cmd", "diagnostics"}, {"on", true}});
  send(core, {{"cmd", "settings_open"}, {"path", dir.file("settings.db")}});
  send(core, {{"cmd", "track_start"}});
  send(core, {{"cmd", "timer_set"}, {"seconds", 654}});
  auto doc = wait_for(core, [](const Json& d) { return d["timer"]["length_s"] == 654; }, "the timer set after the open");
  // Null while the gate is closed: the old recording isn't resumed yet, and the track_start hasn't
  // begun one of its own.
  EXPECT_TRUE(doc["track_recording"].is_null());
  open.set_value();
  doc = wait_for(core, [](const Json& d) { return d["track_recording"].is_object(); }, "the resumed recording");
  // The start comes from the log. A recording newly begun by the track_start would have the system
  // clock's present time and no old points.
  EXPECT_EQ(doc["track_recording"]["start_unix"], 1736071200) << doc["track_recording"];
  EXPECT_EQ(doc["track_recording"]["points"], 2) << doc["track_recording"];
  started.core.reset();
  g_gate = {};
  // Stopping the core doesn't end the recording: the log is still there with its first start line,
  // for a later open to resume.
  EXPECT_EQ(read_all(tracks + "/recording.log").rfind("start 1736071200\n", 0), 0u);
}

// An import added while the settings open still waits in the queue goes into the folder that
// open reads, once it has.
TEST(SavedFilesQueue, AnImportAddedBeforeTheOpenHasReadItsFolderLandsThere) {
  navorin::settings::testing::TempDir dir;
  write_all(dir.file("passage.gpx"), route_file("Inlet", 50.1));
  std::promise<void> open;
  g_gate = open.get_future().share();
  auto started = start(StartOptions{std::make_shared<ManualClock>(1736067900), gated_dispatch});
  auto& core = *started.core;
  send(core, {{"cmd", "diagnostics"}, {"on", true}});
  send(core, {{"cmd", "settings_open"}, {"path", dir.file("settings.db")}});
  // The preview doesn't need the files queue: it is waited for here while the gate is still
  // closed.
  send(core, {{"cmd", "import_read"}, {"path", dir.file("passage.gpx")}});
  wait_for(core, [](const Json& d) { return d["import"].is_object(); }, "the preview");
  send(core, {{"cmd", "import_add"}, {"routes", {0}}, {"tracks", Json::array()}, {"markers", Json::array()},
              {"utc_offset_min", 0}});
  open.set_value();
  wait_for(core, [](const Json& d) { return d["saved_routes"].size() == 1; }, "the imported route");
  // The route has no time in its file, so its name takes the fixed clock's 09:05.
  EXPECT_TRUE(fs::exists(dir.file("saved/routes/2025-01-05 0905 Inlet.gpx")));
  started.core.reset();
  g_gate = {};
}

// A start whose forecast listing already says what is kept leaves "pieces.json" as it was (the
// same file, never rewritten); one that names a piece no longer there is written anew.
TEST(WeatherStart, TheListingIsWrittenOnlyWhenWhatIsKeptChanged) {
  namespace w = navorin::weather;
  constexpr double kRun = 1797660000;  // the test messages' run, 2026-12-19 06:00 UTC
  std::string bytes;
  // Two messages that differ only in their number, put one after the other into a single piece.
  for (long number : {2L, 3L}) {
    w::TestGribField f;
    f.number = number;
    f.hour = 3;
    f.ni = 4, f.nj = 3, f.north = 50, f.west = 0, f.south = 48, f.east = 3;
    // 4 columns by 3 rows, so 12 values: longitudes 0 to 3 and latitudes 50 down to 48, one degree
    // apart.
    f.values.assign(12, 5.0);
    bytes += w::test_grib_message(f);
  }
  auto scanned = w::scan_grib(bytes);
  // std::get on the next line would throw if the scan had given anything but a grid.
  ASSERT_TRUE(std::holds_alternative<w::ForecastGrid>(scanned));
  // The file has to carry the name that the weather code itself derives from the grid and the run,
  // so the test asks for it instead of writing it out.
  const std::string piece = w::piece_name(std::get<w::ForecastGrid>(scanned), static_cast<std::int64_t>(kRun));
  const std::vector<w::Note> kept{{piece, static_cast<std::int64_t>(kRun), kRun + 100}};
  auto gone = kept;
  // Listed, but no such file is written below, so this entry has to disappear from the listing.
  gone.push_back({"gfs-1-gone.grb2", 1, kRun});
  struct Case {
    const char* what;
    std::vector<w::Note> listed;
    bool rewritten;
  };
  for (const auto& c : {Case{"nothing changed", kept, false}, Case{"a piece gone", gone, true}}) {
    SCOPED_TRACE(c.what);
    navorin::settings::testing::TempDir dir;
    const std::string folder = dir.file("weather"), listing = folder + "/pieces.json";
    fs::create_directories(folder);
    write_all(folder + "/" + piece, bytes);
    write_all(listing, w::notes_json(c.listed));
    // The word struct is needed because stat is also the name of the function. The values are
    // taken before the core starts, to compare with those after it has stopped.
    struct stat before {};
    ASSERT_EQ(::stat(listing.c_str(), &before), 0);

    // The clock stands one hour after the forecast's run.
    auto started = start(StartOptions{std::make_shared<ManualClock>(kRun + 3600)});
    send(*started.core, {{"cmd", "settings_open"}, {"path", dir.file("settings.db")}});
    wait_for(*started.core, [](const Json& d) { return d["weather"]["forecast"].is_object(); }, "the kept forecast");
    started.core.reset();  // the jobs still running finish first

    struct stat after {};
    ASSERT_EQ(::stat(listing.c_str(), &after), 0);
    // Both cases end with the same listing, since the entry for the missing piece is dropped.
    EXPECT_EQ(read_all(listing), w::notes_json(kept));
    bool same = after.st_ino == before.st_ino && after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    // A file swapped for a new one normally shows another inode, and one written in place another
    // time of change. Only if both are as before does the listing count as untouched.
    EXPECT_EQ(same, !c.rewritten);
  }
}

}  // namespace
