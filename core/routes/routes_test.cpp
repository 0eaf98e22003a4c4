/*
 * Runs the route, marker, saved-file, import and export handlers against real files in temporary
 * folders, with a fake core holding the state in plain fields. A test typically fills the fields,
 * calls handlers through the RoutesHost, then compares the state with what is on disk. Tests that
 * save call load_saved_files first, because that call fills saved_dir and creates the folders.
 * Expected names, times and messages are spelled out literally, so a change to a wording, a file
 * name rule or a limit shows up here.
 */
#include "routes/routes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>
#include <fstream>
#include <map>
#include <numeric>
#include <set>

#include "base/base.h"
#include "routes/tracks.h"

namespace navorin::routes {
namespace {

namespace fs = std::filesystem;

// A host over plain fields and a settings map, as the runtime gives one over CoreState.
struct FakeCore {
  std::mutex mutex;
  std::optional<std::string> saved_dir, saved_error, suggested;
  std::vector<MarkerView> markers;
  std::vector<SavedRouteView> saved_routes;
  // The transparent comparator lets find() take the string_view the setting callback receives,
  // without building a string.
  std::map<std::string, nlohmann::json, std::less<>> settings;
  std::optional<std::string> settings_path;
  std::optional<LatLon> position;
  // Counts accepted set_setting calls, so a test can tell a refused edit, which stores nothing,
  // from one that stored the same value again.
  int writes = 0;
  // The host points into this object and its lambdas capture this, so the core must outlive the
  // host and stay where it is. Members not assigned here keep their null or empty defaults; a
  // handler that needs one of them needs a fuller host, as ImportCore gives.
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
      // The pointer leads into the map's own node. It survives the insertion of other keys, but
      // storing the same key again changes the value behind it.
      return it == settings.end() ? nullptr : &it->second;
    };
    h.settings_path = [this] { return settings_path; };
    h.fresh_position = [this] { return position; };
    h.set_setting = [this](const std::string& k, const nlohmann::json& v) -> std::optional<std::string> {
      // The lock must be free here: a held lock would deadlock a real set_setting.
      EXPECT_TRUE(mutex.try_lock());
      mutex.unlock();
      settings[k] = v;
      ++writes;
      // None means the change was accepted. This host never refuses a setting, so the refusal
      // answer of set_setting isn't reached through it.
      return std::nullopt;
    };
    return h;
  }
  // A setting that was never written and one stored as "" both read as an empty route.
  std::string route() { return settings.count("nav.route") ? settings["nav.route"].get<std::string>() : ""; }
};

// Owns one fresh folder for the length of a test. The tests declare it before the core, so it is
// destroyed after the core and the host that refer to paths inside it.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    char t[] = "/tmp/navorin-routes-XXXXXX";
    path = ::mkdtemp(t);
  }
  // remove_all deletes a symbolic link itself and doesn't follow it, so a link left by a test
  // can't lead the cleanup out of the folder.
  ~TempDir() { fs::remove_all(path); }
};

// The core's saved folder opened beside a settings.db in `d`, its files read.
template <class Core>
RoutesHost opened(Core& c, const TempDir& d) {
  // host() isn't virtual and ImportCore hides it with its own. Taking Core as a template parameter
  // picks the right one; a FakeCore& would give a host without the import members.
  auto h = c.host();
  // Setting this after host() works because the lambda reads the field at each call, but it has to
  // come before load_saved_files, which derives the "saved" folder from it. The database file
  // itself needn't exist.
  c.settings_path = (d.path / "settings.db").string();
  load_saved_files(h);
  return h;
}

unsigned mode_of(const fs::path& p) {
  struct stat st;
  ::stat(p.c_str(), &st);
  // The mask keeps the nine permission bits and drops the file type, so a folder compares as 0700
  // and a file as 0600.
  return st.st_mode & 0777;
}
// A file that can't be opened gives an empty string, not a failure.
std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  return {std::istreambuf_iterator<char>(f), {}};
}

TEST(Route, TextAndEdits) {
  EXPECT_EQ(route_text({{47.5, -122.4}, {47.6, -122.5}}), "[[47.5,-122.4],[47.6,-122.5]]");
  // Whole degrees keep a decimal point: 1 and 2 are written as 1.0 and 2.0.
  EXPECT_EQ(route_text({{1, 2}}), "[[1.0,2.0]]");
  EXPECT_TRUE(parse_route_text("[[1,2],[3]]").empty());
  EXPECT_TRUE(parse_route_text("[[1,2]] x").empty());
  // Latitude 95 is dropped and 89 stays. Reading is wider than editing here: 89 passes, while an
  // edit already refuses 85.000001.
  EXPECT_EQ(parse_route_text(" [[89,2],[95,0]] \n").size(), 1u);
  std::vector<LatLon> two{{1, 1}, {2, 2}};
  EXPECT_EQ(apply_route_edit(two, RouteAdd{85.0, 0})->size(), 3u);
  EXPECT_FALSE(apply_route_edit(two, RouteAdd{85.000001, 0}));
  EXPECT_FALSE(apply_route_edit(two, RouteAdd{0, 180.5}));
  // Inserting at an index equal to the size appends, so 2 is accepted on two points and 3 is
  // refused. Move and delete need an existing point, so for them 2 is already too large.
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
  // Index 5 doesn't exist in a route of two points. The edit is dropped before anything is stored,
  // so the count stays at the two writes of the two adds.
  handle_route_edit(h, RouteDelete{5});
  EXPECT_EQ(c.writes, 2);
  // Clearing treats the leave time differently by this flag: while the route is followed "1000"
  // stays, and once it isn't, clearing empties the route, the leave time and the link to the saved
  // file.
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
  // Without place names the suggestion is the word with date and time. Two different places give
  // "A to B", and the same place at both ends is named once.
  EXPECT_EQ(suggest_saved_name("Route", std::nullopt, std::nullopt, 0, t), "Route Jan 5, 2025, 09:05");
  EXPECT_EQ(suggest_saved_name("Route", "A", "B", 0, t), "A to B, Jan 5, 2025");
  EXPECT_EQ(suggest_saved_name("Route", "A", "A", 0, t), "A, Jan 5, 2025");
  // A name that is just the default for this very minute would repeat the date already in the
  // stem, so it shrinks to "Route". One minute later it no longer matches and is kept whole,
  // without the colon, which file names here don't carry.
  EXPECT_EQ(saved_file_stem("Route Jan 5, 2025, 09:05", 0, t), "2025-01-05 0905 Route");
  EXPECT_EQ(saved_file_stem("Route Jan 5, 2025, 09:05", 0, t + 60), "2025-01-05 0906 Route Jan 5, 2025, 0905");
  // The offset is in minutes: 60 turns 09:05 UTC into 10:05 in the stem.
  EXPECT_EQ(saved_file_stem("Harbor run", 60, t), "2025-01-05 1005 Harbor run");
  EXPECT_EQ(clean_file_stem("Harbor..."), "Harbor");
  EXPECT_EQ(clean_file_stem("/:*?"), "");
  EXPECT_EQ(clean_file_stem(std::string(300, 'a')).size(), 80u);
  // An id becomes a file name inside the saved folder, so separators and the dot names must be
  // refused; they would lead out of that folder.
  for (auto bad : {"", ".", "..", "a/b", "a:b", "a\\b"}) EXPECT_FALSE(valid_saved_id(bad)) << bad;
  EXPECT_TRUE(valid_saved_id("2025-01-05 0905 Harbor"));
  // The count is in characters, not bytes: the accented letter takes two bytes, so two characters
  // give three bytes and no sequence is cut in half.
  EXPECT_EQ(take_chars("h\xC3\xA9llo", 2), "h\xC3\xA9");
  EXPECT_EQ(polyline_length({{0, 0}}), 0);
  // One degree of arc on a sphere of 6371 km radius: 6371000 * pi / 180 is about 111195 m.
  EXPECT_NEAR(great_circle_distance({0, 0}, {0, 1}), 111195, 1);
  // Between equal points there is no direction; the result is defined as 0. The next check fixes
  // the range: due west is 270, not -90.
  EXPECT_EQ(initial_bearing({1, 1}, {1, 1}), 0);
  EXPECT_NEAR(initial_bearing({0, 0}, {0, -1}), 270, 1e-9);
}

// A link left at a name counts as taken (its target is not written through); with every name
// taken nothing is written and no temporary file stays.
TEST(Naming, FreeNamesNeverReplace) {
  TempDir d;
  auto saved = save_new_gpx_file(d.path.string(), "A", "one");
  ASSERT_TRUE(saved) << saved.message();
  EXPECT_EQ(*saved, "A");
  // The link's target doesn't exist, so a check that follows links would take "A (2)" for free and
  // create elsewhere.txt through it. The save has to move on to "A (3)".
  fs::create_symlink(d.path / "elsewhere.txt", d.path / "A (2).gpx");
  saved = save_new_gpx_file(d.path.string(), "A", "two");
  ASSERT_TRUE(saved) << saved.message();
  EXPECT_EQ(*saved, "A (3)");
  EXPECT_FALSE(fs::exists(d.path / "elsewhere.txt"));
  EXPECT_EQ(*read_text_file((d.path / "A.gpx").string(), 100), "one");
  EXPECT_EQ(*read_text_file((d.path / "A (3).gpx").string(), 100), "two");
  for (int n = 4; n <= 999; ++n) std::ofstream(d.path / ("A (" + std::to_string(n) + ").gpx")) << "x";
  saved = save_new_gpx_file(d.path.string(), "A", "three");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.message(), "every file name for A is taken");
  std::size_t files = 0;
  // A leftover temporary file, named with a leading dot, would add 1000 and break the sum. The 999
  // expected are A, the link "(2)", "(3)" and the 996 files made by the loop.
  for (auto& e : fs::directory_iterator(d.path)) files += e.path().filename().string().starts_with(".") ? 1000 : 1;
  EXPECT_EQ(files, 999u);
}

TEST(SavedRoutes, SaveOpenRenameDelete) {
  TempDir d;
  FakeCore c;
  auto h = c.host();
  // The folder "sub" doesn't exist yet, so loading has to create the missing parent as well as the
  // saved folder.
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
  // The spaces around the name are trimmed, which makes both saves want the same stem in the same
  // minute; the second takes "(2)" and the first file stays.
  handle_route_save(h, 0, "  Harbor run ", t);
  ASSERT_EQ(c.saved_routes.size(), 2u);
  // Ids are listed in descending order and a longer string sorts above its own prefix, so "(2)"
  // comes first. The link below names the route saved last.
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
  // Still two entries with the linked "(2)" at the front: the save an hour later kept the file's
  // id and did not start a new one under 10:05.
  EXPECT_EQ(c.saved_routes[0].route_points[1].lat, 47.7);

  // A rename keeps the date part of the id and changes the rest. "Evening sail" is free, so the
  // "(2)" goes, the link follows to the new id, and the entry moves behind "Harbor run" in the
  // descending order.
  handle_route_saved_rename(h, "2025-01-05 0905 Harbor run (2)", " Evening sail ");
  EXPECT_EQ(c.settings["nav.route_saved"], "2025-01-05 0905 Evening sail");
  EXPECT_EQ(c.saved_routes.size(), 2u);
  EXPECT_EQ(c.saved_routes[1].id, "2025-01-05 0905 Evening sail");
  EXPECT_EQ(c.saved_routes[1].name, "Evening sail");

  // Emptied first, so the points seen after opening can come only from the file. They are the
  // first save's 47.6, untouched by the later save that put 47.7 into the "(2)" file.
  c.settings["nav.route"] = "";
  handle_route_open(h, "2025-01-05 0905 Harbor run");
  EXPECT_EQ(c.route(), "[[47.5,-122.4],[47.6,-122.5]]");
  EXPECT_EQ(c.settings["nav.route_saved"], "2025-01-05 0905 Harbor run");
  handle_route_open(h, "..");
  handle_route_open(h, "missing");
  EXPECT_EQ(*c.saved_error, "Couldn't open the route: No such file or directory");
  // Three files to tell apart listing from opening: one with waypoints alone, one with a route
  // without points, and one with an upper-case extension. Of these the list takes just "Empty";
  // with the renamed route that makes the two entries checked below.
  std::ofstream(fs::path(*c.saved_dir) / "routes" / "wpts.gpx") << "<gpx><wpt lat='1' lon='2'/></gpx>";
  std::ofstream(fs::path(*c.saved_dir) / "routes" / "Empty.gpx") << "<gpx><rte/></gpx>";
  std::ofstream(fs::path(*c.saved_dir) / "routes" / "Upper.GPX") << "<gpx><rte/></gpx>";
  handle_route_open(h, "Empty");
  EXPECT_EQ(*c.saved_error, "Couldn't open the route: it has no route points");
  // The deleted route is the one opened above, so its link has to be cleared along with the file.
  handle_route_saved_delete(h, "2025-01-05 0905 Harbor run");
  EXPECT_EQ(c.settings["nav.route_saved"], "");
  ASSERT_EQ(c.saved_routes.size(), 2u);
  EXPECT_EQ(c.saved_routes[0].id, "Empty");  // ids sort descending by their bytes
  auto& box = c.saved_routes[0].bounds;  // no points: the empty box
  EXPECT_EQ((std::vector<double>{box.min_lat, box.min_lon, box.max_lat, box.max_lon}), (std::vector<double>{90, 180, -90, -180}));
}

// The state document gives the box of a saved route or track latitude first: smallest
// latitude, smallest longitude, largest latitude, largest longitude. Nothing of it is stored,
// so files saved before read with the same box.
TEST(SavedRoutes, BoundsAreLatitudeFirst) {
  TempDir d;
  FakeCore c;
  auto h = opened(c, d);
  // The extremes lie in different points: the smallest latitude in the second, the largest in the
  // third and the largest longitude in the first. A box built from the first and last point would
  // fail.
  std::ofstream(d.path / "saved" / "routes" / "R.gpx")
      << R"(<gpx><rte><rtept lat="47.6" lon="-122.3"/><rtept lat="47.5" lon="-122.4"/><rtept lat="47.7" lon="-122.35"/></rte></gpx>)";
  fs::create_directories(d.path / "saved" / "tracks");
  std::ofstream(d.path / "saved" / "tracks" / "T.gpx")
      << R"(<gpx><trk><trkseg><trkpt lat="-33.9" lon="151.2"/></trkseg><trkseg><trkpt lat="-33.8" lon="151.3"/></trkseg></trk></gpx>)";
  std::ofstream(d.path / "saved" / "tracks" / "Empty.gpx") << "<gpx><trk/></gpx>";
  // A second load, since the files were written after the folder was first read.
  load_saved_files(h);
  // Goes through the writer of the state document, because the order of the four numbers in the
  // output is what matters here, not the named fields.
  auto json = [](const auto& view) {
    std::string out;
    JsonWriter w(out);
    views::write(w, view);
    return nlohmann::json::parse(out)["bounds"];
  };
  ASSERT_EQ(c.saved_routes.size(), 1u);
  EXPECT_EQ(json(c.saved_routes[0]), nlohmann::json::parse("[47.5,-122.4,47.7,-122.3]"));
  // Called directly, as this host leaves its load_tracks member empty. The box of "T" has to span
  // both of its segments.
  auto tracks = load_tracks(*c.saved_dir).tracks;
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_EQ(tracks[0].id, "T");
  EXPECT_EQ(json(tracks[0]), nlohmann::json::parse("[-33.9,151.2,-33.8,151.3]"));
  EXPECT_EQ(json(tracks[1]), nlohmann::json::parse("[90.0,180.0,-90.0,-180.0]"));
}

TEST(Markers, KindsNamesKeys) {
  EXPECT_EQ(marker_name("", "rock"), "Rock");
  // A name of spaces counts as none, and an icon that isn't a known kind falls back to "Marker".
  EXPECT_EQ(marker_name("   ", "boat"), "Marker");
  EXPECT_EQ(marker_name(std::string(250, 'x'), "fish").size(), 200u);
  GpxPoint p{1, 2, {}, {}, {}, {}, {}};
  // The type is asked first and must match a kind exactly, case included. "Fish" doesn't, so the
  // symbol decides once there is one; without it the kind is "marker".
  p.type = "crab_pot";
  EXPECT_EQ(marker_kind_from_gpx(p), "crab_pot");
  p.type = "Fish";
  EXPECT_EQ(marker_kind_from_gpx(p), "marker");
  p.sym = "Fishing Area";
  EXPECT_EQ(marker_kind_from_gpx(p), "fish");
  p.sym = "Danger Area";
  EXPECT_EQ(marker_kind_from_gpx(p), "obstruction");
  // The key is latitude and longitude with seven decimals and the time in whole seconds, so
  // 1700000000.4 gives 1700000000.
  MarkerView m{47.6062095, -122.3320708, 0, "marker", "M", true};
  EXPECT_EQ(cleared_marker_key(m), "47.6062095 -122.3320708 0");
  m.at_unix = 1700000000.4;
  EXPECT_EQ(cleared_marker_key(m), "47.6062095 -122.3320708 1700000000");
  // Closeness has a tolerance: 0.000005 degrees off in both directions still counts as the same
  // marker, 0.00002 in latitude alone doesn't.
  auto known = mark_known_markers({{1.000005, 2.000005}, {1.00002, 2}}, {{1, 2}});
  EXPECT_TRUE(known[0].second);
  EXPECT_FALSE(known[1].second);
  // The literal becomes a JSON string that holds JSON text, the form the old setting has, not a
  // JSON array.
  nlohmann::json old = R"([{"lat":1,"lon":2,"at_unix":3}])";
  EXPECT_EQ(read_old_markers(&old).at(0).name, "Marker");
  // One fault voids the whole list: a repeated key, a missing time, an object in place of the
  // array, an icon that isn't a string.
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
  // Has to be in place before the load, which moves it to the file and then empties the setting,
  // so a later start doesn't take the old markers in again.
  c.settings["nav.markers"] = R"([{"lat":1,"lon":2,"at_unix":3}])";
  load_saved_files(h);  // the old setting moves into markers.gpx
  ASSERT_EQ(c.markers.size(), 1u);
  EXPECT_EQ(c.settings["nav.markers"], "");
  auto dir = fs::path(*c.saved_dir);
  EXPECT_EQ(mode_of(dir / "markers.gpx"), 0600u);
  // The limits belong to the range: 90 and -180 are accepted and 90.0000001 is refused. The empty
  // name becomes "Rock" and the time loses its fraction.
  add_marker(h, "rock", "", 90, -180, 1700000000.4);
  add_marker(h, "x", "", 90.0000001, 0, 0);
  ASSERT_EQ(c.markers.size(), 2u);
  EXPECT_EQ(c.markers[1].name, "Rock");
  EXPECT_EQ(c.markers[1].at_unix, 1700000000);
  // Hiding writes the marker's key to markers-cleared.txt, which holds position and time rather
  // than an index.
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
  // This core has no nav.markers setting, so what it lists can come only from the files.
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
  auto h = opened(c, d);
  // All three share icon, place and time, so nothing but the id, or the name, can tell them apart.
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
  // rfind with position 0 tests for a prefix; what follows is the XML parser's own wording.
  EXPECT_EQ(c.saved_error->rfind("Couldn't read the markers: not readable as XML: ", 0), 0u);
  // The next write first moves the unreadable file to markers-unreadable.gpx and then starts a new
  // markers.gpx. The error clears because this write succeeded.
  add_marker(h, "fish", "new", 1, 1, 1);
  EXPECT_FALSE(c.saved_error);
  EXPECT_EQ(slurp(d.path / "saved" / "markers-unreadable.gpx"), precious);
  EXPECT_NE(slurp(d.path / "saved" / "markers.gpx").find("new"), std::string::npos);
}

// A marker reaches the state only once it is on disk: a failed write shows nothing and says
// why; a successful one is in markers.gpx by the time the list shows it.
TEST(Markers, StateShowsOnlyWhatIsOnDisk) {
  TempDir d;
  FakeCore c;
  auto h = opened(c, d);
  add_marker(h, "rock", "Reef", 1, 1, 1);
  ASSERT_EQ(c.markers.size(), 1u);
  // A folder where the write's temporary file goes makes every markers.gpx write fail.
  auto blocker = d.path / "saved" / "markers.gpx.part";
  fs::create_directories(blocker);
  std::string before = slurp(d.path / "saved" / "markers.gpx");
  struct Case {
    const char* what;
    std::function<void()> run;
  } cases[] = {{"add", [&] { add_marker(h, "fish", "", 2, 2, 2); }},
               {"hide", [&] { handle_marker_show(h, 0, false); }},
               {"rename", [&] { handle_marker_rename(h, 0, "Ledge"); }},
               {"delete", [&] { handle_marker_delete(h, 0); }}};
  for (auto& k : cases) {
    // Reset for each case, so the message checked below comes from this command and not from the
    // one before.
    c.saved_error.reset();
    k.run();
    ASSERT_EQ(c.markers.size(), 1u) << k.what;
    EXPECT_EQ(c.markers[0].name, "Reef") << k.what;
    EXPECT_TRUE(c.markers[0].shown) << k.what;
    ASSERT_TRUE(c.saved_error) << k.what;
    EXPECT_EQ(c.saved_error->rfind("Couldn't save the markers: cannot create", 0), 0u) << *c.saved_error;
    EXPECT_EQ(slurp(d.path / "saved" / "markers.gpx"), before) << k.what;
  }
  fs::remove(blocker);

  // Each time the list grows, markers.gpx already holds every marker it shows.
  std::atomic<bool> done{false};
  // Plain counters are enough: while the thread runs nothing else touches them, and early is read
  // after join(). seen starts at 1 for the marker "Reef".
  std::size_t seen = 1, early = 0;
  std::thread watch([&] {
    while (!done) {
      // Holding the lock keeps the list still while the file is read. The file is written before
      // the list is stored, so it may be ahead of the list but must not be behind it.
      std::lock_guard l(c.mutex);
      if (c.markers.size() == seen) continue;
      seen = c.markers.size();
      auto doc = parse_gpx(slurp(d.path / "saved" / "markers.gpx"));
      auto* g = std::get_if<GpxDocument>(&doc);
      if (!g || g->waypoints.size() < seen) ++early;
    }
  });
  for (int i = 0; i < 20; ++i) add_marker(h, "fish", "", 10 + i * 0.01, 10, 3);
  done = true;
  watch.join();
  EXPECT_EQ(early, 0u);
  EXPECT_EQ(c.markers.size(), 21u);
  EXPECT_FALSE(c.saved_error);
}

TEST(Markers, Limit) {
  FakeCore c;
  auto h = c.host();
  // Filled directly, with no saved folder set. The refusal at the limit is silent: the size stays
  // and no error is set.
  c.markers.resize(kMarkerLimit);
  add_marker(h, "fish", "", 1, 1, 1);
  EXPECT_EQ(c.markers.size(), kMarkerLimit);
  EXPECT_FALSE(c.saved_error);
}

}  // namespace
}  // namespace navorin::routes

namespace navorin::routes {
namespace {

// Adds the members the import and export handlers need. Its host() starts from the base one, so
// the shared callbacks stay the same.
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
  // A closed import gives a null JSON value, so a test can look at it without checking first.
  nlohmann::json preview() { return import_json ? nlohmann::json::parse(*import_json) : nlohmann::json(); }
};

TEST(Import, RefusesWhatIsNotARegularFileOrTooLarge) {
  TempDir d;
  ImportCore c;
  auto h = c.host();
  ::mkfifo((d.path / "fifo.gpx").c_str(), 0600);
  // The pipe made above has no writer, so opening it for a plain read would block; it has to be
  // refused by its type. A folder gets the same answer.
  fs::create_directories(d.path / "folder.gpx");
  {
    std::ofstream big(d.path / "big.gpx");
    // Seeking ahead and writing one byte makes a file of 67108865 bytes without writing the bytes
    // in between.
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
  // Well-formed XML with another root element: refused for its content, after the file itself was
  // accepted.
  std::ofstream(d.path / "x.gpx") << "<kml/>";
  handle_import_read(h, (d.path / "x.gpx").string());
  EXPECT_EQ(c.preview()["error"], "Couldn't read this file: not a GPX file");
  handle_import_close(h);
  EXPECT_FALSE(c.import_json);
}

TEST(Import, PreviewAddAndExport) {
  TempDir d;
  ImportCore c;
  auto h = opened(c, d);
  c.markers.push_back(MarkerView{1, 1, 5, "marker", "Old", true});
  std::ofstream(d.path / "trip.gpx") << R"(<gpx><metadata><name>Harbour</name></metadata>
    <wpt lat="1.000005" lon="1.000005"/><wpt lat="2" lon="2"><name>New</name><sym>Fishing Area</sym></wpt>
    <wpt lat="2.000001" lon="2"/>
    <rte><rtept lat="1" lon="1"/><rtept lat="1.1" lon="1"/></rte><rte><name>One</name><rtept lat="1" lon="1"/></rte>
    <trk><trkseg><trkpt lat="3" lon="3"><time>2024-01-05T10:00:00Z</time></trkpt><trkpt lat="3.1" lon="3"/></trkseg></trk></gpx>)";
  handle_import_read(h, (d.path / "trip.gpx").string());
  auto p = c.preview();
  // The first route has no name and takes the document's; the second keeps its own and is shown
  // although it has a single point.
  EXPECT_EQ(p["routes"][0]["name"], "Harbour");
  EXPECT_EQ(p["routes"][1]["points"], 1);
  EXPECT_EQ(p["markers"][0]["here"], true);
  EXPECT_EQ(p["markers"][1]["icon"], "fish");
  EXPECT_TRUE(p["error"].is_null());
  // Index 7 doesn't exist and is skipped, and route 1 has too few points. Marker 0 is already
  // here, and marker 2 lies 0.000001 degrees from marker 1, added in the same go. That leaves one
  // of each.
  handle_import_add(h, {0, 1, 7}, {0}, {0, 1, 2}, 0, 1736067900.4);
  EXPECT_FALSE(c.import_json);
  EXPECT_EQ(c.notices.back(), "Added 1 route, 1 track and 1 marker");
  ASSERT_EQ(c.markers.size(), 2u);
  EXPECT_EQ(c.markers[1].at_unix, 1736067900);
  EXPECT_EQ(c.saved_routes.size(), 1u);
  // The file is named after the time of the track's first point, not the time of the import, and
  // after the document for want of a name of its own.
  EXPECT_TRUE(fs::exists(d.path / "saved" / "tracks" / "2024-01-05 1000 Harbour.gpx"));
  handle_import_add(h, {0}, {}, {}, 0, 0);  // nothing open: nothing at all
  EXPECT_EQ(c.notices.size(), 1u);

  // Export: a plain name in an existing folder, ".gpx" added, never replacing a file.
  fs::create_directories(d.path / "out");
  // The id "gone" and index 9 match nothing and are left out; the rest is still exported.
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
  // An export of dashboards alone gets its own extension.
  handle_export(h, (d.path / "out" / "dash").string(), {}, {}, {}, {nlohmann::json::object(), nlohmann::json::object(), nlohmann::json::object()}, 0);
  EXPECT_EQ(c.notices.back(), "Exported 3 dashboards to dash.tldash");
  EXPECT_EQ(join_with_and({"a", "b", "c"}), "a, b and c");
}

// Files from other programs: Latin-1 names (invalid UTF-8) are read with U+FFFD in place of
// each bad byte, UTF-16 with a byte-order mark in either order is read as UTF-16.
TEST(Import, ReadsLatin1AndUtf16Files) {
  TempDir d;
  ImportCore c;
  auto h = c.host();
  const std::u16string doc = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><gpx><wpt lat=\"54.3\" lon=\"10.1\"><name>Kiel F\u00f6rde \u2693 \U0001D11E</name></wpt></gpx>";
  auto utf16 = [](const std::u16string& units, bool le) {
    std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : units) {
      char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      out += le ? lo : hi;
      out += le ? hi : lo;
    }
    return out;
  };
  std::u16string lone = u"<gpx><wpt lat=\"1\" lon=\"2\"><name>x";
  lone += char16_t{0xD801};  // a high surrogate without its low half
  lone += u"y</name></wpt></gpx>";
  const std::string utf8 = "<gpx><wpt lat=\"54.3\" lon=\"10.1\"><name>Kiel F\u00f6rde \u2693 \U0001D11E</name></wpt></gpx>";
  // Split literals such as "\xF1" "a" keep the letter from being read as part of the hex escape.
  // In broken.gpx the cut sequence E2 82 and the invalid C0 AF give two replacement characters
  // each.
  struct Case {
    std::string file, bytes, name;
  } cases[] = {
      {"latin1.gpx", "<gpx><wpt lat=\"43.3\" lon=\"-1.9\"><name>Caf\xE9 Espa\xF1" "a</name></wpt></gpx>", "Caf\uFFFD Espa\uFFFDa"},
      {"broken.gpx", "<gpx><wpt lat=\"1\" lon=\"2\"><name>a\xE2\x82" "b\xC0\xAF</name></wpt></gpx>", "a\uFFFD\uFFFDb\uFFFD\uFFFD"},
      {"utf16le.gpx", utf16(doc, true), "Kiel F\u00f6rde \u2693 \U0001D11E"},
      {"utf16be.gpx", utf16(doc, false), "Kiel F\u00f6rde \u2693 \U0001D11E"},
      {"bom8.gpx", "\xEF\xBB\xBF" + utf8, "Kiel F\u00f6rde \u2693 \U0001D11E"},
      {"lone.gpx", utf16(lone, true), "x\uFFFDy"},
  };
  for (auto& k : cases) {
    std::ofstream(d.path / k.file, std::ios::binary) << k.bytes;
    handle_import_read(h, (d.path / k.file).string());
    auto p = c.preview();
    EXPECT_TRUE(p["error"].is_null()) << k.file << ": " << p["error"];
    ASSERT_EQ(p["markers"].size(), 1u) << k.file;
    EXPECT_EQ(p["markers"][0]["name"], k.name) << k.file;
  }
}

// One import holds at most a million points: one more is refused while reading, in words.
TEST(Import, RefusesMoreThanAMillionPoints) {
  TempDir d;
  ImportCore c;
  auto h = c.host();
  {
    std::ofstream f(d.path / "huge.gpx");
    f << "<gpx><wpt lat=\"1\" lon=\"1\"/><trk><trkseg>";
    // Starts at 1 because the waypoint is the first point. The track fills the rest up to the
    // limit, and the single route point is the one too many.
    for (std::size_t i = 1; i < kGpxImportPointLimit; ++i) f << "<trkpt lat=\"1\" lon=\"2\"/>";
    f << "</trkseg></trk><rte><rtept lat=\"1\" lon=\"1\"/></rte></gpx>";
  }
  handle_import_read(h, (d.path / "huge.gpx").string());
  EXPECT_EQ(c.preview()["error"], "Couldn't read this file: it holds more than 1,000,000 points");
  // The document is open but empty: the points read before the refusal aren't kept.
  EXPECT_EQ(c.import_doc, GpxDocument{});
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> out;
  for (auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// A track whose saved file would be larger than saved files are read is not written: the
// add says so, instead of counting a track that would never be listed.
TEST(Import, RefusesATrackTooLargeToKeep) {
  TempDir d;
  ImportCore c;
  auto h = opened(c, d);
  {
    std::ofstream f(d.path / "log.gpx");
    f << "<gpx><trk><name>Log</name><trkseg>";
    // About 64 bytes a point makes some 45 MB, within the import limit, and the count stays below
    // a million. It is the saved form, larger for each point, that passes 64 MB.
    for (int i = 0; i < 700000; ++i) f << "<trkpt lat='1' lon='2'><time>2024-01-05T10:00:00Z</time></trkpt>";
    f << "</trkseg></trk><trk><name>Short</name><trkseg><trkpt lat='1' lon='2'/><trkpt lat='1.1' lon='2'/></trkseg></trk></gpx>";
  }
  handle_import_read(h, (d.path / "log.gpx").string());
  ASSERT_TRUE(c.preview()["error"].is_null()) << c.preview()["error"];
  // The refused track doesn't stop the other: "Short" is added and counted, and the error names
  // "Log".
  handle_import_add(h, {}, {0, 1}, {}, 0, 1736067900);
  EXPECT_EQ(c.notices.back(), "Added 1 track");
  EXPECT_EQ(c.saved_error.value_or(""), "Couldn't add everything: the track Log is too large to keep (69 MB; saved files hold at most 64 MB)");
  EXPECT_EQ(names_in(d.path / "saved" / "tracks").count("2024-01-05 1000 Log.gpx"), 0u);
}

// Tracks of one name take "(2)" up to "(999)" around the names already taken, each file once;
// the rest are refused in words and the files that were there stay as they were.
TEST(Import, OneNameTakesTheFreeNumbersUpTo999) {
  TempDir d;
  ImportCore c;
  auto h = opened(c, d);
  const auto tracks = d.path / "saved" / "tracks";
  fs::create_directories(tracks);
  // Three of the 999 possible names are taken beforehand, so 996 of the 1000 tracks find one and
  // four are refused.
  for (const char* taken : {"", " (2)", " (500)"}) {
    std::ofstream f(tracks / ("2024-01-05 1000 Log" + std::string(taken) + ".gpx"));
    f << "mine" << taken;
  }
  {
    std::ofstream f(d.path / "many.gpx");
    f << "<gpx>";
    for (int i = 0; i < 1000; ++i)
      f << "<trk><name>Log</name><trkseg><trkpt lat='1' lon='2'><time>2024-01-05T10:00:00Z</time></trkpt>"
           "<trkpt lat='1.1' lon='2'/></trkseg></trk>";
    f << "</gpx>";
  }
  handle_import_read(h, (d.path / "many.gpx").string());
  std::vector<std::uint64_t> all(1000);
  std::iota(all.begin(), all.end(), 0);
  handle_import_add(h, {}, all, {}, 0, 1736067900);
  EXPECT_EQ(c.notices.back(), "Added 996 tracks");
  EXPECT_EQ(c.saved_error.value_or(""), "Couldn't add everything: every file name for Log is taken");
  auto names = names_in(tracks);
  // The folder also holds this file, which isn't a track; it is taken out before counting.
  names.erase("shown.txt");
  EXPECT_EQ(names.size(), 999u);
  for (int n = 3; n <= 999; ++n) {
    if (n == 500) continue;
    EXPECT_EQ(names.count("2024-01-05 1000 Log (" + std::to_string(n) + ").gpx"), 1u) << n;
  }
  std::ifstream kept(tracks / "2024-01-05 1000 Log (500).gpx");
  std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "mine (500)");
}

// An export touches no file but its own: a user's "<target>.part" stays, a taken name stays,
// and an export that fails while writing leaves the folder as it was.
TEST(Export, NeverTouchesTheUsersFiles) {
  TempDir d;
  ImportCore c;
  auto h = opened(c, d);
  for (int i = 0; i < 20; ++i) c.markers.push_back(MarkerView{1 + i * 0.01, 2, 5, "marker", "Mark " + std::to_string(i), true});
  std::vector<std::uint64_t> all(20);
  std::iota(all.begin(), all.end(), 0);
  fs::create_directories(d.path / "out");
  auto out = d.path / "out";
  std::ofstream(out / "trip.gpx.part") << "my notes";
  std::ofstream(out / "taken.gpx") << "keep me";
  std::ofstream(out / "taken.gpx.part") << "mine too";

  // The export must not use "trip.gpx.part" for its temporary file, since that name belongs to the
  // user here.
  handle_export(h, (out / "trip").string(), {}, {}, all, {}, 1700000000);
  EXPECT_EQ(c.notices.back(), "Exported 20 waypoints to trip.gpx");
  EXPECT_EQ(slurp(out / "trip.gpx.part"), "my notes");
  EXPECT_EQ(std::get<GpxDocument>(parse_gpx(slurp(out / "trip.gpx"))).waypoints.size(), 20u);
  EXPECT_EQ(mode_of(out / "trip.gpx"), 0600u);

  handle_export(h, (out / "taken.gpx").string(), {}, {}, all, {}, 0);
  EXPECT_EQ(*c.saved_error, "Couldn't export: a file named taken.gpx is already there");
  EXPECT_EQ(slurp(out / "taken.gpx"), "keep me");
  EXPECT_EQ(slurp(out / "taken.gpx.part"), "mine too");
  // Into a folder the export chose the name for (the device's places), a name taken since
  // then gives way to the next one.
  std::ofstream(out / "taken (2).gpx") << "and me";
  handle_export(h, (out / "taken.gpx").string(), {}, {}, {0}, {}, 0, true);
  EXPECT_EQ(c.notices.back(), "Exported 1 waypoint to taken (3).gpx");
  EXPECT_EQ(slurp(out / "taken.gpx"), "keep me");
  EXPECT_EQ(slurp(out / "taken (2).gpx"), "and me");
  fs::remove(out / "taken (2).gpx");
  fs::remove(out / "taken (3).gpx");
  const std::set<std::string> before{"trip.gpx", "trip.gpx.part", "taken.gpx", "taken.gpx.part"};
  EXPECT_EQ(names_in(out), before);

  // A write that fails part way (the file size limit stands in for a full drive).
  std::ofstream(out / "full.gpx.part") << "still mine";
  ::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write beyond the limit fails with an error instead of ending the
  // process.
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit goes down, so it can be raised again afterwards. Twenty waypoints don't
  // fit in 512 bytes, so the write fails part way.
  small.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  handle_export(h, (out / "full").string(), {}, {}, all, {}, 0);
  ::setrlimit(RLIMIT_FSIZE, &old);
  // Checked after the limit is restored, since it holds for the whole process and would also hit
  // the test's own writes, such as "full.gpx.part".
  EXPECT_EQ(*c.saved_error, "Couldn't export: File too large");
  EXPECT_EQ(slurp(out / "full.gpx.part"), "still mine");
  auto after = before;
  after.insert("full.gpx.part");
  EXPECT_EQ(names_in(out), after);
}

TEST(Import, MarkersThatCannotBeSavedAreNotAdded) {
  TempDir d;
  ImportCore c;
  auto h = opened(c, d);
  // A folder in the place of the temporary file makes the marker write fail, as in
  // StateShowsOnlyWhatIsOnDisk.
  fs::create_directories(d.path / "saved" / "markers.gpx.part");
  std::ofstream(d.path / "pts.gpx") << R"(<gpx><wpt lat="2" lon="2"><name>New</name></wpt></gpx>)";
  handle_import_read(h, (d.path / "pts.gpx").string());
  handle_import_add(h, {}, {}, {0}, 0, 5);
  EXPECT_TRUE(c.markers.empty());
  ASSERT_TRUE(c.saved_error);
  EXPECT_EQ(c.saved_error->rfind("Couldn't save the markers: ", 0), 0u) << *c.saved_error;
  // The count covers what was really kept, so the notice reports nothing added while saved_error
  // gives the reason.
  EXPECT_EQ(c.notices.back(), "Nothing new to add");
}

}  // namespace
}  // namespace navorin::routes
