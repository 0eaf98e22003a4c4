// A settings folder that can't take changes (read-only, or on a full device): what is stored
// stays in force, and every change that can't be kept is refused with words that last.
#include <gtest/gtest.h>

#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "runtime/dispatch.h"
#include "runtime/runtime.h"
#include "runtime/test_loop.h"

using namespace navorin;
using namespace navorin::runtime;
namespace fs = std::filesystem;

namespace {

// Runs check in a child process; its failures, printed, end it with 1. The exit status.
int in_child(const std::function<std::string()>& check) {
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    std::string failed = check();
    std::fprintf(stderr, "%s", failed.c_str());
    std::fflush(nullptr);
    ::_exit(failed.empty() ? 0 : failed == "skip" ? 77 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs check in a child process as a user to whom folder and all it holds are read-only (root
// writes through any mode bits, so the child gives it up). The exit status, as in_child's.
int as_reader_of_read_only(const fs::path& folder, const std::function<std::string()>& check) {
  for (auto& e : fs::recursive_directory_iterator(folder))
    ::chmod(e.path().c_str(), e.is_directory() ? 0555 : 0444);
  ::chmod(folder.c_str(), 0555);
  return in_child([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::string("setuid failed");
    return check();
  });
}

// A folder whose settings store a safety depth of 7.5 m and whose saved folder holds a marker.
void store_settings(const std::string& db) {
  TestLoop t;
  t.run(cmd::SettingsOpen{db});
  t.run(cmd::SettingsSet{"boat.safety_depth", 7.5});
  t.run(cmd::MarkerAdd{47.6, -122.4, "rock", "M1"});
  t.pool.shutdown();
  std::ofstream(fs::path(db).parent_path() / "saved" / "tracks" / "t1.gpx")
      << R"(<?xml version="1.0"?><gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">)"
         R"(<trk><name>Evening</name><trkseg><trkpt lat="47.6" lon="-122.4"/><trkpt lat="47.61" lon="-122.41"/>)"
         R"(</trkseg></trk></gpx>)";
}

std::size_t files_in(const fs::path& folder) {
  std::error_code ec;
  std::size_t n = 0;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) ++n;
  return n;
}

// The same commands on a folder that can't take changes; what went wrong, empty when nothing.
std::string check_refusals(const std::string& db, const std::string& cause) {
  std::string out;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) out += what + "\n";
  };
  TestLoop t;
  t.run(cmd::SettingsOpen{db});
  auto& s = t.s();
  const auto& view = s.settings.view;
  expect(view.ready, "the stored settings are not in force");
  expect(*s.setting("boat.safety_depth") == 7.5, "the stored safety depth is not in force");
  expect(view.last_error == "Settings changes can't be saved: " + cause,
         "the open said: " + view.last_error.value_or("nothing"));
  expect(s.markers.size() == 1, "the stored marker is not listed");

  // One sentence, with the cause.
  t.run(cmd::SettingsSet{"boat.safety_depth", 3.0});
  const std::string refused = "Setting not changed: the settings can't be saved (" + cause + ")";
  expect(s.notice && s.notice->text == refused, "the change was told as: " + (s.notice ? s.notice->text : "nothing"));
  expect(*s.setting("boat.safety_depth") == 7.5, "the safety depth changed");

  // The route lives in the settings: its edits are refused, and that lasts.
  t.run(cmd::RouteAdd{47.6, -122.4});
  t.run(cmd::RouteAdd{47.7, -122.5});
  t.run(cmd::RouteSave{0, std::string("Harbor run")});
  t.pool.shutdown();
  const std::string route = "Couldn't change the route: the settings can't be saved (" + cause + ")";
  expect(s.saved_error == route, "the route edits were told as: " + s.saved_error.value_or("nothing"));
  expect(routes::read_route_points(s.setting("nav.route")).empty(), "the route holds points nothing keeps");
  expect(files_in(fs::path(db).parent_path() / "saved" / "routes") == 0, "a route was saved");

  t.run(cmd::MarkerAdd{47.62, -122.42, "fish", "M2"});
  expect(s.markers.size() == 1, "a marker nothing keeps is listed");
  expect(s.saved_error && s.saved_error->rfind("Couldn't save the markers: ", 0) == 0,
         "the marker was told as: " + s.saved_error.value_or("nothing"));

  // A track is shown at once, and the sailor learns that it won't be after a restart.
  t.run(cmd::TrackShow{"t1", true});
  expect(s.tracks.size() == 1 && s.tracks[0].shown, "the saved track is not shown");
  expect(s.saved_error && s.saved_error->rfind("Couldn't keep which tracks are shown for the next start: ", 0) == 0,
         "showing the track was told as: " + s.saved_error.value_or("nothing"));
  // A recording that can't be kept is refused when it starts, not lost when it stops.
  t.run(cmd::TrackStart{});
  const std::string tracks = (fs::path(db).parent_path() / "saved" / "tracks").string();
  expect(!s.track_recording, "a track nothing can keep is recording");
  expect(s.saved_error && s.saved_error->rfind("Couldn't start the track: it can't be kept in " + tracks + " (", 0) == 0,
         "the track's start was told as: " + s.saved_error.value_or("nothing"));
  expect(s.notice && s.saved_error && s.notice->text == *s.saved_error,
         "the track's start was not told where it was started: " + (s.notice ? s.notice->text : "nothing"));
  return out;
}

std::string bytes_of(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct Folder {
  fs::path path = fs::temp_directory_path() / ("navorin-unwritable-" + std::to_string(::getpid()));
  Folder() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() {
    ::umount2(path.c_str(), MNT_DETACH);
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(path);
  }
  std::string db() const { return (path / "settings.db").string(); }
};

TEST(UnwritableSettings, AReadOnlyFolderRefusesRouteEditsAndChangesWithWords) {
  Folder folder;
  store_settings(folder.db());
  const std::string before = bytes_of(folder.db());
  int status = as_reader_of_read_only(folder.path, [&] {
    return check_refusals(folder.db(), "the file " + folder.db() + " is read-only");
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(bytes_of(folder.db()), before);
}

// A recording carried over from the last run onto a device that has since become read-only:
// the sailor learns at opening that no more of it can be kept, and what was kept stays.
TEST(UnwritableSettings, ARecordingCarriedOntoAReadOnlyFolderSaysSoAtOpening) {
  Folder folder;
  store_settings(folder.db());
  const fs::path log = folder.path / "saved" / "tracks" / "recording.log";
  std::ofstream(log) << "start 1700000000\n1700000010 47.6000000 -122.4000000\n";
  const std::string before = bytes_of(log.string());
  int status = as_reader_of_read_only(folder.path, [&] {
    TestLoop t;
    t.run(cmd::SettingsOpen{folder.db()});
    auto& s = t.s();
    std::string out;
    if (!s.track_recording) out += "the carried-over recording is not shown as recording\n";
    const std::string told = "The track being recorded can't be kept from now on: " + log.parent_path().string();
    if (!s.notice || s.notice->text.rfind(told, 0) != 0)
      out += "the opening told: " + (s.notice ? s.notice->text : std::string("nothing")) + "\n";
    if (!s.saved_error || s.saved_error->rfind(told, 0) != 0)
      out += "the saved folder's words: " + s.saved_error.value_or("nothing") + "\n";
    return out;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(bytes_of(log.string()), before);
}

// The stored safety depth last changed by a copy that ended before it could empty SQLite's
// write-ahead log into the file: 7.5 m is in the log alone, beside the log's index (-shm)
// unless that is gone too.
void store_last_change_in_log(const std::string& db, bool keep_index) {
  store_settings(db);
  for (const char* value : {"1", "7.5"}) {
    sqlite3* raw = nullptr;
    sqlite3_open(db.c_str(), &raw);
    // The file itself holds 1 m; the log alone 7.5 m.
    if (value[0] == '7') sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const std::string sql = std::string("UPDATE settings SET value = '") + value + "' WHERE key = 'boat.safety_depth'";
    sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  if (!keep_index) fs::remove(db + "-shm");
}

void fill(const fs::path& folder) {
  std::ofstream fill(folder / "fill", std::ios::binary);
  const std::string block(4096, 'x');
  while (fill.write(block.data(), block.size()) && fill.flush()) {
  }
}

// A full device in a mount namespace of the child's own: a 400 KB tmpfs, filled.
TEST(UnwritableSettings, AFullDeviceKeepsTheStoredSettingsAndSaysItIsFull) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> store;
    bool logged;
  };
  const Case cases[] = {
      {"written into the file", store_settings, false},
      {"in the log, beside its index", [](const std::string& db) { store_last_change_in_log(db, true); }, true},
      {"in the log, its index gone", [](const std::string& db) { store_last_change_in_log(db, false); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    int status = in_child([&]() -> std::string {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", folder.path.c_str(), "tmpfs", 0, "size=400k") != 0)
        return "skip";
      c.store(folder.db());
      if (c.logged != fs::exists(folder.db() + "-wal")) return std::string("the log isn't as the case needs");
      const std::string log = c.logged ? bytes_of(folder.db() + "-wal") : std::string();
      fill(folder.path);
      const std::string full = "the device holding " + folder.path.string() + " is full";
      std::string failed = check_refusals(folder.db(), full);
      if (c.logged && bytes_of(folder.db() + "-wal") != log) failed += "the log changed\n";
      // A new file there can't be made: that says why too, and once there is room again the
      // next start makes it new without taking it for a lost one.
      const std::string fresh = (folder.path / "new.db").string();
      {
        TestLoop t;
        t.run(cmd::SettingsOpen{fresh});
        const auto& told = t.s().settings.view.last_error;
        if (t.s().settings.view.ready || !told || told->find(full) == std::string::npos)
          failed += "a new file on the full device was told as: " + told.value_or("nothing") + "\n";
      }
      fs::remove(folder.path / "fill");
      TestLoop t;
      t.run(cmd::SettingsOpen{fresh});
      const auto& view = t.s().settings.view;
      if (!view.ready || view.last_error)
        failed += "the next start with room on the device said: " + view.last_error.value_or("nothing") + "\n";
      return failed;
    });
    if (status == 77) GTEST_SKIP() << "a private mount namespace with a tmpfs can't be made here (it needs root)";
    EXPECT_EQ(status, 0);
  }
}

// A read-only device can't take the log's index: the file's own values are used, and the
// sailor learns that the latest changes, in the log, can't be read.
TEST(UnwritableSettings, AReadOnlyDeviceWithoutTheLogsIndexSaysWhatItCantRead) {
  Folder folder;
  int status = in_child([&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", folder.path.c_str(), "tmpfs", 0, "size=400k") != 0)
      return "skip";
    store_last_change_in_log(folder.db(), false);
    if (::mount("none", folder.path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return "skip";
    TestLoop t;
    t.run(cmd::SettingsOpen{folder.db()});
    const auto& view = t.s().settings.view;
    std::string failed;
    if (!view.ready || *t.s().setting("boat.safety_depth") != 1.0) failed += "the file's own values are not in force\n";
    const std::string told = "Settings changes can't be saved: the file " + folder.db() +
                             " is read-only (Read-only file system), and the latest changes, kept in " + folder.db() +
                             "-wal, can't be read there";
    if (view.last_error != told) failed += "the open said: " + view.last_error.value_or("nothing") + "\n";
    return failed;
  });
  if (status == 77) GTEST_SKIP() << "a private mount namespace with a tmpfs can't be made here (it needs root)";
  EXPECT_EQ(status, 0);
}

}  // namespace
