#include "routes/routes.h"  // with tracks.h, which builds on it

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "base/base.h"

namespace navorin::routes {
namespace {

namespace fs = std::filesystem;

struct TrackCore {
  std::mutex mutex;
  std::optional<std::string> saved_dir, saved_error, suggested;
  std::vector<MarkerView> markers;
  std::vector<SavedRouteView> saved_routes;
  std::map<std::string, nlohmann::json, std::less<>> settings;
  std::optional<LatLon> position;
  TracksPart part;
  std::vector<SavedTrackView> tracks;
  std::optional<TrackRecordingView> view;
  std::uint64_t version = 0;
  TracksHost host() {
    TracksHost h;
    auto& b = h.base;
    b.mutex = &mutex;
    b.saved_dir = &saved_dir;
    b.markers = &markers;
    b.saved_routes = &saved_routes;
    b.saved_error = &saved_error;
    b.suggested_name = &suggested;
    b.setting = [this](std::string_view k) -> const nlohmann::json* {
      auto it = settings.find(k);
      return it == settings.end() ? nullptr : &it->second;
    };
    b.fresh_position = [this] { return position; };
    b.set_setting = [this](const std::string& k, const nlohmann::json& v) -> std::optional<std::string> {
      settings[k] = v;
      return std::nullopt;
    };
    h.part = &part;
    h.tracks = &tracks;
    h.recording_view = &view;
    h.tracks_version = &version;
    return h;
  }
};

struct TempDir {
  fs::path path;
  TempDir() {
    char t[] = "/tmp/navorin-tracks-XXXXXX";
    path = ::mkdtemp(t);
  }
  ~TempDir() { fs::remove_all(path); }
};

TEST(TrackLog, Parsing) {
  auto r = parse_recording_log("start 100\n100 1.0000000 2.0000000\nseg\n102 1.5 2.5\nbad line here x\n103 1 2");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->start_unix, 100);
  ASSERT_EQ(r->segments.size(), 2u);
  EXPECT_EQ(r->segments[0].size(), 1u);
  EXPECT_EQ(r->segments[1].size(), 1u);  // the unfinished last line is passed over
  EXPECT_FALSE(parse_recording_log("100 1 2\n"));
  EXPECT_FALSE(parse_recording_log("start 1\nstart x\n1 2 3\n"));
  auto v = track_recording_view(r);
  EXPECT_EQ(v->points, 2u);
  EXPECT_EQ(v->first_unix, 100);
  EXPECT_EQ(v->last->lat, 1.5);
}

TEST(Tracks, RecordStopShowRenameDelete) {
  TempDir d;
  TrackCore c;
  auto h = c.host();
  c.saved_dir = d.path.string();
  c.position = LatLon{47.6, -122.4};
  handle_track_start(h, 1736067900.4);
  EXPECT_EQ(c.view->points, 1u);
  c.position = LatLon{47.6, -122.40001};  // under 20 m: not taken
  record_track_point(h, 1736067902);
  c.position = LatLon{47.61, -122.41};
  record_track_point(h, 1736067904);
  EXPECT_EQ(c.view->points, 2u);
  EXPECT_NE(tracks_geojson(c.part, c.tracks).find(R"("recording":true)"), std::string::npos);
  handle_track_stop(h, 0);
  EXPECT_FALSE(c.view);
  ASSERT_EQ(c.tracks.size(), 1u);
  // Both ends lie near one tide station: its name, and the date in front.
  EXPECT_EQ(c.tracks[0].id, "2025-01-05 0905 Lockheed Shipyard");
  EXPECT_TRUE(c.tracks[0].shown);  // a new track shows
  EXPECT_FALSE(fs::exists(d.path / "tracks" / "recording.log"));
  EXPECT_EQ((fs::status(d.path / "tracks" / (c.tracks[0].id + ".gpx")).permissions() & fs::perms::all), fs::perms(0600));
  std::string geo = tracks_geojson(c.part, c.tracks);
  EXPECT_NE(geo.find("[[-122.4,47.6],[-122.41,47.61]]"), std::string::npos) << geo;
  handle_track_rename(h, c.tracks[0].id, "Evening");
  ASSERT_EQ(c.tracks.size(), 1u);
  EXPECT_EQ(c.tracks[0].id, "2025-01-05 0905 Evening");
  EXPECT_TRUE(c.tracks[0].shown);
  handle_track_show(h, c.tracks[0].id, false);
  std::ifstream shown(d.path / "tracks" / "shown.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(shown), {}), "");
  handle_track_delete(h, c.tracks[0].id);
  EXPECT_TRUE(c.tracks.empty());
}

// A boat replayed in steps shorter than the spacing gets a point each time it has come the
// spacing from the last point: 8 m steps make a point every 4th step at 25 m and every 3rd at
// 20 m, so a recorder with its own fixed spacing fails. 0 counts as 1 m (0.6 m steps: every
// 2nd step, where no spacing at all would take every step); a value that is not a number, or
// none, as 20 m.
TEST(Tracks, PointsFollowTheTrackSpacingSetting) {
  struct Case { const char* name; std::optional<nlohmann::json> spacing; double step_m; std::size_t points; };
  const Case cases[] = {
      {"25 m", nlohmann::json(25), 8, 11},
      {"20 m", nlohmann::json(20), 8, 14},
      {"100 m", nlohmann::json(100), 8, 4},
      {"0 counts as 1 m", nlohmann::json(0), 0.6, 21},
      {"a text counts as 20 m", nlohmann::json("25"), 8, 14},
      {"null counts as 20 m", nlohmann::json(nullptr), 8, 14},
      {"none is 20 m", std::nullopt, 8, 14},
  };
  const double degrees_per_metre = 1 / great_circle_distance({0, 0}, {1, 0});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TempDir d;
    TrackCore c;
    auto h = c.host();
    c.saved_dir = d.path.string();
    if (k.spacing) c.settings["boat.track_spacing"] = *k.spacing;
    c.position = LatLon{38.9, -76.4};
    handle_track_start(h, 1000);
    for (int i = 1; i <= 40; ++i) {  // north along the meridian, one step a second
      c.position = LatLon{38.9 + i * k.step_m * degrees_per_metre, -76.4};
      record_track_point(h, 1000 + i);
    }
    ASSERT_TRUE(c.view);
    EXPECT_EQ(c.view->points, k.points);
  }
}

// The table the window's Storage page is checked against too (qml/tests/tst_storage.qml).
TEST(Tracks, ListedNamesTellTracksOfOneMinuteApart) {
  auto text = read_file("core/routes/testdata/track_names.json");
  ASSERT_TRUE(text) << text.message();
  auto table = nlohmann::json::parse(*text)["cases"];
  ASSERT_GE(table.size(), 4u);
  for (auto& c : table) {
    std::vector<SavedTrackView> tracks;
    for (auto& t : c["tracks"]) tracks.push_back({.id = t[0].get<std::string>(), .name = t[1].get<std::string>()});
    auto listed = listed_track_names(tracks);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      auto it = listed.find(tracks[i].id);
      EXPECT_EQ(it == listed.end() ? tracks[i].name : it->second, c["listed"][i].get<std::string>())
          << c["what"].get<std::string>() << ": " << tracks[i].id;
    }
  }
}

// Four tracks recorded within one minute, exported: each <name> is the name it is listed
// under, the files keeping the names they were stored with.
TEST(Tracks, ExportNamesTracksAsListed) {
  TempDir d;
  TrackCore c;
  auto h = c.host();
  h.base.saved_tracks = &c.tracks;
  std::string notice;
  h.base.post_notice = [&notice](std::string text) { notice = std::move(text); };
  c.saved_dir = d.path.string();
  for (int i = 0; i < 4; ++i) {
    c.position = LatLon{47.6, -122.4};
    handle_track_start(h, 1736067900 + 10 * i);
    c.position = LatLon{47.61, -122.41};
    record_track_point(h, 1736067904 + 10 * i);
    handle_track_stop(h, 0);
  }
  ASSERT_EQ(c.tracks.size(), 4u);
  std::vector<std::string> ids;
  for (auto& t : c.tracks) ids.push_back(t.id);
  std::sort(ids.begin(), ids.end());
  const std::string name = c.tracks[0].name;
  handle_export(h.base, (d.path / "out.gpx").string(), {}, ids, {}, {}, 1736068000);
  ASSERT_FALSE(c.saved_error) << *c.saved_error;
  EXPECT_EQ(notice, "Exported 4 tracks to out.gpx");
  auto doc = parse_gpx(*read_file((d.path / "out.gpx").string()));
  ASSERT_TRUE(std::holds_alternative<GpxDocument>(doc));
  std::vector<std::string> names;
  for (auto& t : std::get<GpxDocument>(doc).tracks) names.push_back(t.name.value_or(""));
  EXPECT_EQ(names, (std::vector<std::string>{name, name + " (2)", name + " (3)", name + " (4)"}));
  for (auto& t : c.tracks) EXPECT_EQ(t.name, name);
}

// A track that cannot be saved stays open with its log, and the next stop saves it.
TEST(Tracks, FailedSaveKeepsTheRecording) {
  TempDir d;
  TrackCore c;
  auto h = c.host();
  c.saved_dir = d.path.string();
  c.position = LatLon{1, 1};
  handle_track_start(h, 1000);
  c.position = LatLon{1.01, 1};
  record_track_point(h, 1002);
  // Every name the track could take is taken by a folder, so the save fails (also for root).
  std::vector<fs::path> blockers;
  for (int n = 1; n <= 999; ++n)
    blockers.push_back(d.path / "tracks" /
                       ("1970-01-01 0016 Track" + (n < 2 ? std::string() : " (" + std::to_string(n) + ")") + ".gpx"));
  for (auto& b : blockers) fs::create_directories(b);
  handle_track_stop(h, 0);
  ASSERT_TRUE(c.saved_error);
  EXPECT_EQ(c.saved_error->rfind("Couldn't save the track: ", 0), 0u);
  EXPECT_TRUE(c.part.recording);
  handle_track_start(h, 2000);  // a recording is open: the log is not touched
  EXPECT_EQ(c.part.recording->start_unix, 1000);
  for (auto& b : blockers) fs::remove(b);
  handle_track_stop(h, 0);
  EXPECT_FALSE(c.saved_error);
  EXPECT_EQ(c.tracks.size(), 1u);
  EXPECT_EQ(c.tracks[0].points, 2u);
}

// kill -9 while recording: the next start finds every point taken before the kill, except at
// most the one being written, and the track saves as a readable file.
TEST(Tracks, KillNineLosesAtMostTheLastInterval) {
  TempDir d;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(fds[0]);
    TrackCore c;
    auto h = c.host();
    c.saved_dir = d.path.string();
    c.position = LatLon{10, 10};
    handle_track_start(h, 1000);
    for (int i = 1;; ++i) {
      c.position = LatLon{10 + i * 0.001, 10};
      record_track_point(h, 1000 + i * 2);
      std::uint32_t n = static_cast<std::uint32_t>(c.view->points);
      if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(1);
      ::usleep(2000);
    }
  }
  ::close(fds[1]);
  std::uint32_t reported = 0, n = 0;
  while (reported < 40 && ::read(fds[0], &n, sizeof n) == sizeof n) reported = n;
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  while (::read(fds[0], &n, sizeof n) == sizeof n) reported = n;
  ::close(fds[0]);
  ASSERT_TRUE(WIFSIGNALED(status));

  auto loaded = load_tracks(d.path.string());
  ASSERT_TRUE(loaded.recording);
  std::size_t points = 0;
  for (auto& s : loaded.recording->segments) points += s.size();
  EXPECT_GE(points + 1, reported);
  EXPECT_EQ(loaded.recording->segments.size(), 2u);  // points after the restart go into a new segment
  TrackCore c;
  auto h = c.host();
  c.saved_dir = d.path.string();
  store_loaded_tracks(h, std::move(loaded));
  handle_track_stop(h, 0);
  ASSERT_EQ(c.tracks.size(), 1u);
  EXPECT_EQ(c.tracks[0].points, points);
  EXPECT_FALSE(c.saved_error);
}

}  // namespace
}  // namespace navorin::routes
