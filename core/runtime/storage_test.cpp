// Damaged storage and hostile files through the real core: commands in, the state document
// and the files on disk out.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "runtime/runtime.h"
#include "settings/test_util.h"

using namespace navorin::runtime;
using namespace std::chrono_literals;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Polls the state document until pred holds; the document it held then.
Json wait_for(Core& core, const std::function<bool(const Json&)>& pred, const std::string& what) {
  const auto limit = std::chrono::steady_clock::now() + 30s;
  Json doc;
  for (;;) {
    doc = Json::parse(core.state_json());
    if (pred(doc)) return doc;
    if (std::chrono::steady_clock::now() > limit) {
      ADD_FAILURE() << "no state document showed " << what << "; the last one: " << doc.dump().substr(0, 2000);
      return doc;
    }
    std::this_thread::sleep_for(5ms);
  }
}

void send(Core& core, const Json& command) {
  auto refused = core.command(command.dump());
  ASSERT_FALSE(refused) << refused->text();
}

std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_all(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

std::size_t waypoints_in(const std::string& gpx) {
  std::size_t n = 0;
  for (auto at = gpx.find("<wpt"); at != std::string::npos; at = gpx.find("<wpt", at + 1)) ++n;
  return n;
}

// The core keeps taking commands: a timer length set now shows in a later document.
void expect_running(Core& core, double seconds) {
  send(core, {{"cmd", "timer_set"}, {"seconds", seconds}});
  wait_for(core, [&](const Json& d) { return d["timer"]["length_s"] == seconds; }, "the timer set after it");
}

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
  for (std::size_t levels : {50'000u, 300'000u}) {
    const std::string file = dir.file("deep-" + std::to_string(levels) + ".tldash");
    write_all(file, deep_dashboards_file(levels));
    send(core, {{"cmd", "import_read"}, {"path", file}});
    auto doc = wait_for(core, [](const Json& d) { return d["import"].is_object(); }, "the import preview");
    EXPECT_EQ(doc["import"]["error"], "Couldn't read this file: it nests deeper than 128 levels") << levels;
    EXPECT_TRUE(doc["import"]["dashboards"].empty());
    send(core, {{"cmd", "import_close"}});
    wait_for(core, [](const Json& d) { return d["import"].is_null(); }, "the import closed");
    expect_running(core, timer += 60);
  }
  // A file nested as deep as allowed still reads: 128 levels in all.
  const std::string file = dir.file("within.tldash");
  write_all(file, deep_dashboards_file(125));
  send(core, {{"cmd", "import_read"}, {"path", file}});
  auto doc = wait_for(core, [](const Json& d) { return d["import"].is_object(); }, "the import preview");
  EXPECT_TRUE(doc["import"]["error"].is_null()) << doc["import"];
  EXPECT_EQ(doc["import"]["dashboards"].size(), 1u) << doc["import"];
}

// A settings folder as a sailor leaves it: brightness changed, a marker and a saved route.
struct SavedFolder {
  navorin::settings::testing::TempDir dir;
  std::string db = dir.file("settings.db");
  SavedFolder() {
    auto started = start();
    auto& core = *started.core;
    send(core, {{"cmd", "settings_open"}, {"path", db}});
    send(core, {{"cmd", "settings_set"}, {"key", "display.brightness"}, {"value", 40}});
    send(core, {{"cmd", "marker_add"}, {"lat", 47.61}, {"lon", -122.41}, {"icon", "rock"}});
    send(core, {{"cmd", "route_add"}, {"lat", 47.6}, {"lon", -122.4}});
    send(core, {{"cmd", "route_add"}, {"lat", 47.7}, {"lon", -122.5}});
    send(core, {{"cmd", "route_save"}, {"utc_offset_min", 0}, {"name", "Harbor run"}});
    wait_for(core, [](const Json& d) {
      return d["markers"].size() == 1 && d["saved_routes"].size() == 1 &&
             d["settings"]["values"]["display.brightness"] == 40;
    }, "the marker, the saved route and the brightness");
    started.core.reset();
    // As a clean shutdown leaves it: everything in the file, nothing in its log.
    // The core's last writes may still hold the file a moment (long under an emulator).
    auto raw = navorin::settings::testing::raw(db);
    EXPECT_TRUE(raw.exec("PRAGMA busy_timeout = 20000"));
    bool checkpointed = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         !checkpointed && std::chrono::steady_clock::now() < until;) {
      checkpointed = static_cast<bool>(raw.exec("PRAGMA wal_checkpoint(TRUNCATE)"));
      if (!checkpointed) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(checkpointed);
  }
  std::string markers() const { return read_all(dir.file("saved/markers.gpx")); }
};

TEST(DamagedSettings, IsKeptAsideAndANewOneMadeWhileTheSavedFilesStayListed) {
  struct Damage {
    const char* name;
    std::function<void(const std::string& db)> apply;
    bool folder = false;
  };
  const Damage damages[] = {
      {"random bytes",
       [](const std::string& db) {
         std::mt19937 gen(58);
         std::string bytes(8192, '\0');
         for (auto& c : bytes) c = static_cast<char>(gen());
         write_all(db, bytes);
       }},
      {"cut in half", [](const std::string& db) { fs::resize_file(db, fs::file_size(db) / 2); }},
      {"flipped bytes",
       [](const std::string& db) {
         std::string bytes = read_all(db);
         for (std::size_t i = 100; i < 164; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0xFF);
         write_all(db, bytes);
       }},
      {"a text file", [](const std::string& db) { write_all(db, "These are my settings, honest.\n"); }},
      {"a folder in its place",
       [](const std::string& db) {
         fs::remove(db);
         fs::create_directory(db);
         write_all(db + "/note.txt", "mine");
       },
       true},
  };
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    SavedFolder saved;
    damage.apply(saved.db);
    const std::string damaged = damage.folder ? "" : read_all(saved.db);
    const std::string markers_before = saved.markers();

    auto started = start();
    auto& core = *started.core;
    send(core, {{"cmd", "settings_open"}, {"path", saved.db}});
    auto doc = wait_for(core, [](const Json& d) {
      return d["settings"]["ready"] == true && d["markers"].size() == 1 && d["saved_routes"].size() == 1;
    }, "the new settings and the saved files");
    // Kept aside, as it was, before the new file was made.
    const std::string aside = saved.dir.file("settings-unreadable.db");
    if (damage.folder)
      EXPECT_EQ(read_all(aside + "/note.txt"), "mine");
    else
      EXPECT_TRUE(read_all(aside) == damaged) << "the damaged file, as it was";
    const auto& told = doc["settings"]["last_error"];
    ASSERT_TRUE(told.is_string());
    EXPECT_NE(told.get<std::string>().find("the file is kept as settings-unreadable.db"), std::string::npos) << told;
    EXPECT_EQ(doc["notice"]["text"], told);
    EXPECT_EQ(doc["settings"]["values"]["display.brightness"], 100);
    EXPECT_EQ(saved.markers(), markers_before);

    // Changes are saved again, in the new file and beside it.
    send(core, {{"cmd", "marker_add"}, {"lat", 47.62}, {"lon", -122.42}, {"icon", "fish"}});
    send(core, {{"cmd", "settings_set"}, {"key", "display.brightness"}, {"value", 60}});
    wait_for(core, [](const Json& d) {
      return d["markers"].size() == 2 && d["settings"]["values"]["display.brightness"] == 60;
    }, "the new marker and brightness");
    EXPECT_EQ(waypoints_in(saved.markers()), 2u);
    started.core.reset();
    auto again = start();
    send(*again.core, {{"cmd", "settings_open"}, {"path", saved.db}});
    wait_for(*again.core, [](const Json& d) {
      return d["settings"]["values"]["display.brightness"] == 60 && d["markers"].size() == 2 &&
             d["settings"]["last_error"].is_null();
    }, "what was saved after the damage, after a restart");
  }
}

TEST(DamagedSettings, AFileThatCantBeOpenedRefusesChangesAndTheSavedFilesStayListed) {
  SavedFolder saved;
  // Another program's database is left exactly as it is.
  fs::remove(saved.db);
  {
    auto db = navorin::settings::testing::raw(saved.db);
    ASSERT_TRUE(db.exec("CREATE TABLE photos (name TEXT); INSERT INTO photos VALUES ('boat.jpg');"));
  }
  const std::string theirs = read_all(saved.db);
  auto started = start();
  auto& core = *started.core;
  send(core, {{"cmd", "settings_open"}, {"path", saved.db}});
  auto doc = wait_for(core, [](const Json& d) { return d["markers"].size() == 1 && d["saved_routes"].size() == 1; },
                      "the saved files beside the settings");
  EXPECT_EQ(doc["settings"]["ready"], false);
  EXPECT_EQ(doc["settings"]["last_error"],
            "Couldn't open the settings: this file isn't a settings database (it holds another program's tables)");

  // A change that can't be saved is refused, and the section keeps saying why.
  send(core, {{"cmd", "settings_set"}, {"key", "display.brightness"}, {"value", 60}});
  send(core, {{"cmd", "route_add"}, {"lat", 47.6}, {"lon", -122.4}});
  const std::string refused =
      "Setting not changed: the settings can't be opened (this file isn't a settings database (it holds another "
      "program's tables))";
  doc = wait_for(core, [&](const Json& d) { return d["settings"]["last_error"] == refused; }, "the refusal");
  EXPECT_EQ(doc["notice"]["text"], refused);
  expect_running(core, 123);
  doc = Json::parse(core.state_json());
  EXPECT_EQ(doc["settings"]["values"]["display.brightness"], 100);
  EXPECT_TRUE(doc["route"]["waypoints"].empty());
  EXPECT_EQ(doc["settings"]["last_error"], refused);

  // Markers live beside the settings, so they are still saved.
  send(core, {{"cmd", "marker_add"}, {"lat", 47.62}, {"lon", -122.42}, {"icon", "fish"}});
  doc = wait_for(core, [](const Json& d) { return d["markers"].size() == 2; }, "the new marker");
  EXPECT_TRUE(doc["saved_error"].is_null());
  EXPECT_EQ(waypoints_in(saved.markers()), 2u);
  started.core.reset();
  EXPECT_EQ(read_all(saved.db), theirs);
  EXPECT_FALSE(fs::exists(saved.dir.file("settings-unreadable.db")));
}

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
  EXPECT_EQ(told.get<std::string>().rfind("The settings file was empty", 0), 0u) << told;
  EXPECT_EQ(doc["notice"]["text"], told);
  EXPECT_EQ(doc["settings"]["values"]["display.brightness"], 100);
}

}  // namespace
