#include "routes/routes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace navorin::routes {
namespace {

namespace fs = std::filesystem;

// A host over plain fields and a settings map, as the runtime gives one over CoreState.
struct FakeCore {
  std::mutex mutex;
  std::optional<std::string> saved_dir, saved_error, suggested;
  std::vector<MarkerView> markers;
  std::vector<SavedRouteView> saved_routes;
  std::map<std::string, nlohmann::json, std::less<>> settings;
  std::optional<std::string> settings_path;
  std::optional<LatLon> position;
  int writes = 0;
  RoutesHost host() {
    RoutesHost h;
    h.mutex = &mutex;
    h.saved_dir = &saved_dir;
    h.markers = &markers;
    h.saved_routes = &saved_routes;
    h.saved_error = &saved_error;
    h.suggested_name = &suggested;
    h.setting = [this](std::string_view k) -> const nlohmann::json* {
      auto it = settings.find(k);
      return it == settings.end() ? nullptr : &it->second;
    };
    h.settings_path = [this] { return settings_path; };
    h.fresh_position = [this] { return position; };
    h.set_setting = [this](const std::string& k, const nlohmann::json& v) {
      // The lock must be free here: a held lock would deadlock a real set_setting.
      EXPECT_TRUE(mutex.try_lock());
      mutex.unlock();
      settings[k] = v;
      ++writes;
    };
    return h;
  }
  std::string route() { return settings.count("nav.route") ? settings["nav.route"].get<std::string>() : ""; }
};

struct TempDir {
  fs::path path;
  TempDir() {
    char t[] = "/tmp/navorin-routes-XXXXXX";
    path = ::mkdtemp(t);
  }
  ~TempDir() { fs::remove_all(path); }
};

unsigned mode_of(const fs::path& p) {
  struct stat st;
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}
std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(Route, TextAndEdits) {
  EXPECT_EQ(route_text({{47.5, -122.4}, {47.6, -122.5}}), "[[47.5,-122.4],[47.6,-122.5]]");
  EXPECT_EQ(route_text({{1, 2}}), "[[1.0,2.0]]");
  EXPECT_TRUE(parse_route_text("[[1,2],[3]]").empty());
  EXPECT_TRUE(parse_route_text("[[1,2]] x").empty());
  EXPECT_EQ(parse_route_text(" [[89,2],[95,0]] \n").size(), 1u);
  std::vector<LatLon> two{{1, 1}, {2, 2}};
  EXPECT_EQ(apply_route_edit(two, RouteAdd{85.0, 0})->size(), 3u);
  EXPECT_FALSE(apply_route_edit(two, RouteAdd{85.000001, 0}));
  EXPECT_FALSE(apply_route_edit(two, RouteAdd{0, 180.5}));
  EXPECT_EQ(apply_route_edit(two, RouteInsert{2, 3, 3})->back().lat, 3);
  EXPECT_FALSE(apply_route_edit(two, RouteInsert{3, 3, 3}));
  EXPECT_FALSE(apply_route_edit(two, RouteMove{2, 3, 3}));
  EXPECT_FALSE(apply_route_edit(two, RouteDelete{2}));
  EXPECT_EQ(apply_route_edit(two, RouteDelete{0})->front().lat, 2);

  FakeCore c;
  auto h = c.host();
  handle_route_edit(h, RouteAdd{10, 20});
  handle_route_edit(h, RouteAdd{11, 21});
  EXPECT_EQ(c.route(), "[[10.0,20.0],[11.0,21.0]]");
  handle_route_edit(h, RouteDelete{5});
  EXPECT_EQ(c.writes, 2);
  c.settings["nav.route_following"] = true;
  c.settings["nav.route_leave"] = "1000";
  handle_route_edit(h, RouteClear{});
  EXPECT_EQ(c.settings["nav.route_leave"], "1000");
  c.settings["nav.route_following"] = false;
  handle_route_edit(h, RouteClear{});
  EXPECT_EQ(c.route(), "");
  EXPECT_EQ(c.settings["nav.route_leave"], "");
  EXPECT_EQ(c.settings["nav.route_saved"], "");
  handle_route_follow(h, true);
  EXPECT_EQ(c.settings["nav.route_following"], false);  // an empty route is not followed
}

TEST(Naming, StemsAndNames) {
  double t = 1736067900;  // 2025-01-05 09:05 UTC
  EXPECT_EQ(suggest_saved_name("Route", std::nullopt, std::nullopt, 0, t), "Route Jan 5, 2025, 09:05");
  EXPECT_EQ(suggest_saved_name("Route", "A", "B", 0, t), "A to B, Jan 5, 2025");
  EXPECT_EQ(suggest_saved_name("Route", "A", "A", 0, t), "A, Jan 5, 2025");
  EXPECT_EQ(saved_file_stem("Route Jan 5, 2025, 09:05", 0, t), "2025-01-05 0905 Route");
  EXPECT_EQ(saved_file_stem("Route Jan 5, 2025, 09:05", 0, t + 60), "2025-01-05 0906 Route Jan 5, 2025, 0905");
  EXPECT_EQ(saved_file_stem("Harbor run", 60, t), "2025-01-05 1005 Harbor run");
  EXPECT_EQ(clean_file_stem("Harbor..."), "Harbor");
  EXPECT_EQ(clean_file_stem("/:*?"), "");
  EXPECT_EQ(clean_file_stem(std::string(300, 'a')).size(), 80u);
  for (auto bad : {"", ".", "..", "a/b", "a:b", "a\\b"}) EXPECT_FALSE(valid_saved_id(bad)) << bad;
  EXPECT_TRUE(valid_saved_id("2025-01-05 0905 Harbor"));
  EXPECT_EQ(take_chars("h\xC3\xA9llo", 2), "h\xC3\xA9");
  EXPECT_EQ(polyline_length({{0, 0}}), 0);
  EXPECT_NEAR(great_circle_distance({0, 0}, {0, 1}), 111195, 1);
  EXPECT_EQ(initial_bearing({1, 1}, {1, 1}), 0);
  EXPECT_NEAR(initial_bearing({0, 0}, {0, -1}), 270, 1e-9);
}

TEST(Naming, FreeNamesNeverReplace) {
  TempDir d;
  EXPECT_EQ(*unique_gpx_path(d.path, "A"), "A");
  std::ofstream(d.path / "A.gpx") << "x";
  EXPECT_EQ(*unique_gpx_path(d.path, "A"), "A (2)");
  for (int n = 2; n <= 999; ++n) std::ofstream(d.path / ("A (" + std::to_string(n) + ").gpx")) << "x";
  EXPECT_FALSE(unique_gpx_path(d.path, "A"));
}

TEST(SavedRoutes, SaveOpenRenameDelete) {
  TempDir d;
  FakeCore c;
  auto h = c.host();
  c.settings_path = (d.path / "sub" / "settings.db").string();
  load_saved_files(h);
  ASSERT_TRUE(c.saved_dir);
  EXPECT_EQ(mode_of(*c.saved_dir), 0700u);
  EXPECT_EQ(mode_of(*c.saved_dir + "/routes"), 0700u);
  double t = 1736067900;
  handle_route_save(h, 0, "Harbor run", t);  // empty route: nothing
  EXPECT_TRUE(c.saved_routes.empty());
  c.settings["nav.route"] = "[[47.5,-122.4],[47.6,-122.5]]";
  handle_route_save(h, 0, "Harbor run", t);
  handle_route_save(h, 0, "  Harbor run ", t);
  ASSERT_EQ(c.saved_routes.size(), 2u);
  EXPECT_EQ(c.saved_routes[0].id, "2025-01-05 0905 Harbor run (2)");
  EXPECT_EQ(c.saved_routes[1].id, "2025-01-05 0905 Harbor run");
  EXPECT_EQ(c.saved_routes[0].points, 2u);
  EXPECT_EQ(*c.saved_routes[0].saved_unix, t);
  EXPECT_EQ(c.settings["nav.route_saved"], "2025-01-05 0905 Harbor run (2)");
  auto file = fs::path(*c.saved_dir) / "routes" / "2025-01-05 0905 Harbor run.gpx";
  EXPECT_EQ(mode_of(file), 0600u);
  EXPECT_FALSE(c.saved_error);
  // Saving again without a name replaces the linked file.
  c.settings["nav.route"] = "[[47.5,-122.4],[47.7,-122.5]]";
  handle_route_save(h, 0, std::nullopt, t + 3600);
  ASSERT_EQ(c.saved_routes.size(), 2u);
  EXPECT_EQ(c.saved_routes[0].route_points[1].lat, 47.7);

  handle_route_saved_rename(h, "2025-01-05 0905 Harbor run (2)", " Evening sail ");
  EXPECT_EQ(c.settings["nav.route_saved"], "2025-01-05 0905 Evening sail");
  EXPECT_EQ(c.saved_routes.size(), 2u);
  EXPECT_EQ(c.saved_routes[1].id, "2025-01-05 0905 Evening sail");
  EXPECT_EQ(c.saved_routes[1].name, "Evening sail");

  c.settings["nav.route"] = "";
  handle_route_open(h, "2025-01-05 0905 Harbor run");
  EXPECT_EQ(c.route(), "[[47.5,-122.4],[47.6,-122.5]]");
  EXPECT_EQ(c.settings["nav.route_saved"], "2025-01-05 0905 Harbor run");
  handle_route_open(h, "..");
  handle_route_open(h, "missing");
  EXPECT_EQ(*c.saved_error, "Couldn't open the route: No such file or directory");
  std::ofstream(fs::path(*c.saved_dir) / "routes" / "wpts.gpx") << "<gpx><wpt lat='1' lon='2'/></gpx>";
  std::ofstream(fs::path(*c.saved_dir) / "routes" / "Empty.gpx") << "<gpx><rte/></gpx>";
  std::ofstream(fs::path(*c.saved_dir) / "routes" / "Upper.GPX") << "<gpx><rte/></gpx>";
  handle_route_open(h, "Empty");
  EXPECT_EQ(*c.saved_error, "Couldn't open the route: it has no route points");
  handle_route_saved_delete(h, "2025-01-05 0905 Harbor run");
  EXPECT_EQ(c.settings["nav.route_saved"], "");
  ASSERT_EQ(c.saved_routes.size(), 2u);
  EXPECT_EQ(c.saved_routes[0].id, "Empty");  // ids sort descending by their bytes
  EXPECT_EQ(c.saved_routes[0].bounds.south, 90);
}

TEST(Markers, KindsNamesKeys) {
  EXPECT_EQ(marker_name("", "rock"), "Rock");
  EXPECT_EQ(marker_name("   ", "boat"), "Marker");
  EXPECT_EQ(marker_name(std::string(250, 'x'), "fish").size(), 200u);
  GpxPoint p{1, 2, {}, {}, {}, {}, {}};
  p.type = "crab_pot";
  EXPECT_EQ(marker_kind_from_gpx(p), "crab_pot");
  p.type = "Fish";
  EXPECT_EQ(marker_kind_from_gpx(p), "marker");
  p.sym = "Fishing Area";
  EXPECT_EQ(marker_kind_from_gpx(p), "fish");
  p.sym = "Danger Area";
  EXPECT_EQ(marker_kind_from_gpx(p), "obstruction");
  MarkerView m{47.6062095, -122.3320708, 0, "marker", "M", true};
  EXPECT_EQ(cleared_marker_key(m), "47.6062095 -122.3320708 0");
  m.at_unix = 1700000000.4;
  EXPECT_EQ(cleared_marker_key(m), "47.6062095 -122.3320708 1700000000");
  auto known = mark_known_markers({{1.000005, 2.000005}, {1.00002, 2}}, {{1, 2}});
  EXPECT_TRUE(known[0].second);
  EXPECT_FALSE(known[1].second);
  nlohmann::json old = R"([{"lat":1,"lon":2,"at_unix":3}])";
  EXPECT_EQ(read_old_markers(&old).at(0).name, "Marker");
  for (auto bad : {R"([{"lat":1,"lat":1,"lon":2,"at_unix":3}])", R"([{"lat":1,"lon":2}])", R"({"lat":1})",
                   R"([{"lat":1,"lon":2,"at_unix":3,"icon":5}])"}) {
    nlohmann::json v = bad;
    EXPECT_TRUE(read_old_markers(&v).empty()) << bad;
  }
}

TEST(Markers, CommandsAndFiles) {
  TempDir d;
  FakeCore c;
  auto h = c.host();
  c.settings_path = (d.path / "settings.db").string();
  c.settings["nav.markers"] = R"([{"lat":1,"lon":2,"at_unix":3}])";
  load_saved_files(h);  // the old setting moves into markers.gpx
  ASSERT_EQ(c.markers.size(), 1u);
  EXPECT_EQ(c.settings["nav.markers"], "");
  auto dir = fs::path(*c.saved_dir);
  EXPECT_EQ(mode_of(dir / "markers.gpx"), 0600u);
  add_marker(h, "rock", "", 90, -180, 1700000000.4);
  add_marker(h, "x", "", 90.0000001, 0, 0);
  ASSERT_EQ(c.markers.size(), 2u);
  EXPECT_EQ(c.markers[1].name, "Rock");
  EXPECT_EQ(c.markers[1].at_unix, 1700000000);
  handle_marker_show(h, 0, false);
  EXPECT_EQ(slurp(dir / "markers-cleared.txt"), "1.0000000 2.0000000 3\n");
  handle_marker_rename(h, 1, "Reef");
  handle_marker_at_boat(h, 5);  // no position: nothing
  c.position = LatLon{10, 11};
  handle_marker_at_boat(h, 5);
  ASSERT_EQ(c.markers.size(), 3u);
  handle_marker_delete(h, 0);
  handle_marker_delete(h, 7);
  // What was saved comes back the same.
  FakeCore again;
  again.settings_path = c.settings_path;
  auto h2 = again.host();
  load_saved_files(h2);
  ASSERT_EQ(again.markers.size(), 2u);
  EXPECT_EQ(again.markers[0].name, "Reef");
  EXPECT_EQ(again.markers[0].icon, "rock");
  EXPECT_EQ(again.markers[1].lat, 10);
  EXPECT_FALSE(again.saved_error);
}

// A command carries the index the front end saw at the tap; a marker removed before it
// arrives must not turn it onto the next marker. The id finds the one tapped.
TEST(Markers, CommandsWithAnIdReachTheMarkerTapped) {
  TempDir d;
  FakeCore c;
  auto h = c.host();
  c.settings_path = (d.path / "settings.db").string();
  load_saved_files(h);
  for (auto name : {"A", "B", "C"}) add_marker(h, "fish", name, 1, 1, 1);
  ASSERT_EQ(c.markers.size(), 3u);
  std::uint64_t a = c.markers[0].id, b = c.markers[1].id;
  EXPECT_NE(a, 0u);
  EXPECT_EQ(std::set<std::uint64_t>({a, b, c.markers[2].id}).size(), 3u);
  handle_marker_delete(h, 0, a);      // A goes; B is now at index 0
  handle_marker_show(h, 1, false, b);  // B was tapped at index 1
  handle_marker_rename(h, 1, "Reef", b);
  ASSERT_EQ(c.markers.size(), 2u);
  EXPECT_EQ(c.markers[0].name, "Reef");
  EXPECT_FALSE(c.markers[0].shown);
  EXPECT_EQ(c.markers[1].name, "C");
  EXPECT_TRUE(c.markers[1].shown);
  handle_marker_delete(h, 1, a);  // gone already: nothing, not the marker now at 1
  EXPECT_EQ(c.markers.size(), 2u);
  handle_marker_delete(h, 1);  // without an id, the index
  ASSERT_EQ(c.markers.size(), 1u);
  EXPECT_EQ(c.markers[0].id, b);
}

TEST(Markers, UnreadableFileIsSetAsideNeverOverwritten) {
  TempDir d;
  FakeCore c;
  auto h = c.host();
  c.settings_path = (d.path / "settings.db").string();
  fs::create_directories(d.path / "saved");
  std::string precious = "<gpx><wpt lat='1' lon='2'><name>mine</name></wpt>";  // cut short
  std::ofstream(d.path / "saved" / "markers.gpx") << precious;
  load_saved_files(h);
  EXPECT_TRUE(c.markers.empty());
  EXPECT_EQ(c.saved_error->rfind("Couldn't read the markers: not readable as XML: ", 0), 0u);
  add_marker(h, "fish", "new", 1, 1, 1);
  EXPECT_FALSE(c.saved_error);
  EXPECT_EQ(slurp(d.path / "saved" / "markers-unreadable.gpx"), precious);
  EXPECT_NE(slurp(d.path / "saved" / "markers.gpx").find("new"), std::string::npos);
}

TEST(Markers, Limit) {
  FakeCore c;
  auto h = c.host();
  c.markers.resize(kMarkerLimit);
  add_marker(h, "fish", "", 1, 1, 1);
  EXPECT_EQ(c.markers.size(), kMarkerLimit);
  EXPECT_FALSE(c.saved_error);
}

}  // namespace
}  // namespace navorin::routes

namespace navorin::routes {
namespace {

struct ImportCore : FakeCore {
  std::optional<GpxDocument> import_doc;
  std::optional<std::string> import_json;
  std::vector<std::string> notices;
  RoutesHost host() {
    auto h = FakeCore::host();
    h.import_document = &import_doc;
    h.set_import_json = [this](std::optional<std::string> j) { import_json = std::move(j); };
    h.post_notice = [this](std::string t) { notices.push_back(std::move(t)); };
    return h;
  }
  nlohmann::json preview() { return import_json ? nlohmann::json::parse(*import_json) : nlohmann::json(); }
};

TEST(Import, RefusesWhatIsNotARegularFileOrTooLarge) {
  TempDir d;
  ImportCore c;
  auto h = c.host();
  ::mkfifo((d.path / "fifo.gpx").c_str(), 0600);
  fs::create_directories(d.path / "folder.gpx");
  {
    std::ofstream big(d.path / "big.gpx");
    big.seekp(static_cast<std::streamoff>(kGpxImportLimit));
    big << 'x';  // one byte beyond the limit
  }
  struct Case {
    std::string file, error;
  } cases[] = {{"fifo.gpx", "Couldn't read this file: it is not a regular file"},
               {"folder.gpx", "Couldn't read this file: it is not a regular file"},
               {"big.gpx", "Couldn't read this file: it's too large"},
               {"missing.gpx", "Couldn't read this file: No such file or directory"}};
  for (auto& k : cases) {
    handle_import_read(h, (d.path / k.file).string());
    EXPECT_EQ(c.preview()["error"], k.error) << k.file;
    EXPECT_EQ(c.preview()["file_name"], k.file);
  }
  std::ofstream(d.path / "x.gpx") << "<kml/>";
  handle_import_read(h, (d.path / "x.gpx").string());
  EXPECT_EQ(c.preview()["error"], "Couldn't read this file: not a GPX file");
  handle_import_close(h);
  EXPECT_FALSE(c.import_json);
}

TEST(Import, PreviewAddAndExport) {
  TempDir d;
  ImportCore c;
  auto h = c.host();
  c.settings_path = (d.path / "settings.db").string();
  load_saved_files(h);
  c.markers.push_back(MarkerView{1, 1, 5, "marker", "Old", true});
  std::ofstream(d.path / "trip.gpx") << R"(<gpx><metadata><name>Harbour</name></metadata>
    <wpt lat="1.000005" lon="1.000005"/><wpt lat="2" lon="2"><name>New</name><sym>Fishing Area</sym></wpt>
    <wpt lat="2.000001" lon="2"/>
    <rte><rtept lat="1" lon="1"/><rtept lat="1.1" lon="1"/></rte><rte><name>One</name><rtept lat="1" lon="1"/></rte>
    <trk><trkseg><trkpt lat="3" lon="3"><time>2024-01-05T10:00:00Z</time></trkpt><trkpt lat="3.1" lon="3"/></trkseg></trk></gpx>)";
  handle_import_read(h, (d.path / "trip.gpx").string());
  auto p = c.preview();
  EXPECT_EQ(p["routes"][0]["name"], "Harbour");
  EXPECT_EQ(p["routes"][1]["points"], 1);
  EXPECT_EQ(p["markers"][0]["here"], true);
  EXPECT_EQ(p["markers"][1]["icon"], "fish");
  EXPECT_TRUE(p["error"].is_null());
  handle_import_add(h, {0, 1, 7}, {0}, {0, 1, 2}, 0, 1736067900.4);
  EXPECT_FALSE(c.import_json);
  EXPECT_EQ(c.notices.back(), "Added 1 route, 1 track and 1 marker");
  ASSERT_EQ(c.markers.size(), 2u);
  EXPECT_EQ(c.markers[1].at_unix, 1736067900);
  EXPECT_EQ(c.saved_routes.size(), 1u);
  EXPECT_TRUE(fs::exists(d.path / "saved" / "tracks" / "2024-01-05 1000 Harbour.gpx"));
  handle_import_add(h, {0}, {}, {}, 0, 0);  // nothing open: nothing at all
  EXPECT_EQ(c.notices.size(), 1u);

  // Export: a plain name in an existing folder, ".gpx" added, never replacing a file.
  fs::create_directories(d.path / "out");
  handle_export(h, (d.path / "out" / "mine").string(), {c.saved_routes[0].id, "gone"}, {}, {1, 9}, {}, 1700000000);
  EXPECT_EQ(c.notices.back(), "Exported 1 route and 1 waypoint to mine.gpx");
  auto parsed = parse_gpx(slurp(d.path / "out" / "mine.gpx"));
  ASSERT_TRUE(std::holds_alternative<GpxDocument>(parsed));
  EXPECT_EQ(std::get<GpxDocument>(parsed).routes.at(0).points.size(), 2u);
  std::ofstream(d.path / "out" / "theirs.txt") << "keep me";
  handle_export(h, (d.path / "out" / "theirs.txt").string(), {}, {}, {1}, {}, 0);
  EXPECT_EQ(*c.saved_error, "Couldn't export: a file named theirs.txt is already there");
  EXPECT_EQ(slurp(d.path / "out" / "theirs.txt"), "keep me");
  handle_export(h, (d.path / "nofolder" / "x.gpx").string(), {}, {}, {}, {}, 0);
  EXPECT_EQ(*c.saved_error, "Couldn't export: the folder is not there");
  handle_export(h, (d.path / "out" / "dash").string(), {}, {}, {}, {nlohmann::json::object(), nlohmann::json::object(), nlohmann::json::object()}, 0);
  EXPECT_EQ(c.notices.back(), "Exported 3 dashboards to dash.tldash");
  EXPECT_EQ(join_with_and({"a", "b", "c"}), "a, b and c");
}

}  // namespace
}  // namespace navorin::routes
