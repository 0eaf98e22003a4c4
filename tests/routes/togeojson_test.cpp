// Our GPX reader against @tmcw/togeojson (run in Node): for the files we write and for those
// gpsbabel writes (from the NMEA logs and from our own file), both readers give the same
// waypoints, routes and track lines, with the same names and times. togeojson leaves out
// lines of fewer than two points, lists times only for points that have one, and takes an
// unnamed route's or track's name from its first named point; the expectations follow
// those rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "routes/routes.h"
#include "run_program.h"

namespace navorin::routes {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The pair of stream iterators reads up to end of file; a file that cannot be opened gives an
// empty string, which then fails in the parser that gets it.
std::string slurp(const fs::path& p) {
  std::ifstream f(p);
  return {std::istreambuf_iterator<char>(f), {}};
}

// The braces fill the members in order, so time and name stay empty unless given; a symbol is set
// on the point afterwards.
GpxPoint pt(double lat, double lon, std::optional<double> time = {}, std::optional<std::string> name = {}) {
  return GpxPoint{lat, lon, time, name, {}, {}, {}};
}

// GeoJSON positions are [longitude, latitude], so index 0 is held against lon and index 1 against
// lat. The size assertion guards the indexing, but it returns from this helper only: the caller
// goes on.
void expect_line(const json& coords, const std::vector<GpxPoint>& points, const std::string& where) {
  ASSERT_EQ(coords.size(), points.size()) << where;
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(coords[i][0].get<double>(), points[i].lon, 1e-9) << where << " point " << i;
    EXPECT_NEAR(coords[i][1].get<double>(), points[i].lat, 1e-9) << where << " point " << i;
  }
}
// Untimed points are dropped first, so a line of three points with two times expects a list of
// two. Both sides are compared as parsed values, not as text, so another spelling of the same
// instant passes; a text that does not parse gives no value and fails.
void expect_times(const json& times, const std::vector<GpxPoint>& points, const std::string& where) {
  std::vector<double> ours;
  for (auto& p : points)
    if (p.time) ours.push_back(*p.time);
  ASSERT_EQ(times.size(), ours.size()) << where;
  for (std::size_t i = 0; i < ours.size(); ++i)
    EXPECT_EQ(parse_gpx_time(times[i].get<std::string>()), ours[i]) << where << " time " << i << ": " << times[i];
}
// A missing key becomes nullopt, so a name absent on both sides compares equal and one absent on a
// single side does not.
std::optional<std::string> text(const json& props, const char* key) {
  if (!props.contains(key)) return std::nullopt;
  return props.at(key).get<std::string>();
}
// The name togeojson gives a line: its own, else that of its first named point.
std::optional<std::string> line_name(const std::optional<std::string>& own,
                                     const std::vector<const std::vector<GpxPoint>*>& lines) {
  if (own) return own;
  for (auto* l : lines)
    for (auto& p : *l)
      if (p.name) return p.name.optional();
  return std::nullopt;
}

// Compares togeojson's collection with what our reader gives for the same file.
void compare(const json& fc, const GpxDocument& doc, const std::string& file) {
  // These point into fc and keep its order, since features are paired with our items by position.
  std::vector<const json*> wpts, rtes, trks;
  for (auto& f : fc.at("features")) {
    // A feature with neither route nor track type counts as a waypoint, so an unexpected kind
    // shows up as a wrong waypoint count.
    auto type = f.at("properties").value("_gpxType", "");
    (type == "rte" ? rtes : type == "trk" ? trks : wpts).push_back(&f);
  }
  ASSERT_EQ(wpts.size(), doc.waypoints.size()) << file;
  for (std::size_t i = 0; i < wpts.size(); ++i) {
    auto& f = *wpts[i];
    auto& w = doc.waypoints[i];
    std::string where = file + " waypoint " + std::to_string(i);
    ASSERT_EQ(f.at("geometry").at("type"), "Point") << where;
    // A Point has one bare position; wrapping it in an array makes it a line of one, which
    // expect_line can take.
    expect_line(json::array({f.at("geometry").at("coordinates")}), {w}, where);
    EXPECT_EQ(text(f.at("properties"), "name"), w.name) << where;
    EXPECT_EQ(text(f.at("properties"), "sym"), w.sym) << where;
    auto time = text(f.at("properties"), "time");
    EXPECT_EQ(time ? parse_gpx_time(*time) : std::nullopt, w.time) << where;
  }
  std::vector<const GpxRoute*> routes;
  for (auto& r : doc.routes)
    if (r.points.size() >= 2) routes.push_back(&r);
  ASSERT_EQ(rtes.size(), routes.size()) << file;
  for (std::size_t i = 0; i < rtes.size(); ++i) {
    std::string where = file + " route " + std::to_string(i);
    ASSERT_EQ((*rtes[i]).at("geometry").at("type"), "LineString") << where;
    expect_line((*rtes[i]).at("geometry").at("coordinates"), routes[i]->points, where);
    EXPECT_EQ(text((*rtes[i]).at("properties"), "name"), line_name(routes[i]->name, {&routes[i]->points})) << where;
  }
  // Each track is kept with only the segments that become lines, and a track left with none is
  // dropped. Segments of 50, 1 and 5 points give two lines, of 50 and 5.
  std::vector<std::pair<const GpxTrack*, std::vector<const std::vector<GpxPoint>*>>> tracks;
  for (auto& t : doc.tracks) {
    std::vector<const std::vector<GpxPoint>*> lines;
    for (auto& s : t.segments)
      if (s.size() >= 2) lines.push_back(&s);
    if (!lines.empty()) tracks.push_back({&t, lines});
  }
  ASSERT_EQ(trks.size(), tracks.size()) << file;
  for (std::size_t i = 0; i < trks.size(); ++i) {
    auto& f = *trks[i];
    auto& [track, lines] = tracks[i];
    std::string where = file + " track " + std::to_string(i);
    // The name search takes all segments, including those too short to be drawn, because a named
    // point in one of them can still name the track.
    std::vector<const std::vector<GpxPoint>*> all_segments;
    for (auto& s : track->segments) all_segments.push_back(&s);
    EXPECT_EQ(text(f.at("properties"), "name"), line_name(track->name, all_segments)) << where;
    const json& props = f.at("properties");
    const json* times = nullptr;
    if (props.contains("coordinateProperties") && props.at("coordinateProperties").contains("times"))
      times = &props.at("coordinateProperties").at("times");
    // One line has flat lists of coordinates and times; several lines nest both lists one level
    // deeper, one entry for each line.
    if (lines.size() == 1) {
      ASSERT_EQ(f.at("geometry").at("type"), "LineString") << where;
      expect_line(f.at("geometry").at("coordinates"), *lines[0], where);
      if (times) expect_times(*times, *lines[0], where);
    } else {
      ASSERT_EQ(f.at("geometry").at("type"), "MultiLineString") << where;
      ASSERT_EQ(f.at("geometry").at("coordinates").size(), lines.size()) << where;
      for (std::size_t k = 0; k < lines.size(); ++k) {
        expect_line(f.at("geometry").at("coordinates")[k], *lines[k], where + " line " + std::to_string(k));
        if (times) expect_times((*times)[k], *lines[k], where + " line " + std::to_string(k));
      }
    }
    // This checks both directions: a timed line must have times and an untimed track must have
    // none. Only drawn lines count, so a time on a lone point does not.
    bool any_time = false;
    for (auto* l : lines)
      for (auto& p : *l) any_time = any_time || p.time.has_value();
    EXPECT_EQ(times != nullptr, any_time) << where;
  }
}

TEST(Togeojson, ReadsOurFilesAndGpsbabelsAsWeDo) {
  const char* node = std::getenv("NAVORIN_NODE");
  ASSERT_TRUE(node) << "NAVORIN_NODE names the node program";
  // mkdtemp writes the chosen name over the X's, so this must be a writable array. The directory
  // is removed on the last line, so an assertion failing in this body leaves its files behind.
  char t[] = "/tmp/navorin-togeojson-XXXXXX";
  fs::path dir = ::mkdtemp(t);
  std::vector<fs::path> files;

  GpxDocument d;
  // The ampersand here, and the angle brackets, quotes and non-ASCII letter below, need correct
  // escaping and encoding to survive both readers.
  d.name = "Trip & back";
  d.time = 1700000000;
  GpxPoint dock = pt(47.6062095, -122.3320708, 1700000000, "Dock <1> & \"Ålesund\"");
  dock.sym = "Anchor";
  // Together these cover both signs of latitude and longitude, the antimeridian, a point next to
  // the pole, and points with and without name or time.
  d.waypoints = {dock, pt(-33.8567844, 151.2152967, {}, "Opera"), pt(0, -180), pt(89.9999999, 179.9999999, 1700000123)};
  d.routes.push_back(GpxRoute{"Out", {}, {pt(47.6, -122.3), pt(47.7, -122.4, {}, "Turn"), pt(47.65, -122.5)}});
  d.routes.push_back(GpxRoute{{}, {}, {pt(1, 1), pt(2, 2)}});
  d.routes.push_back(GpxRoute{"Single", {}, {pt(1, 1)}});  // togeojson has no line of one point
  std::vector<GpxPoint> seg, seg2;
  for (int i = 0; i < 50; ++i) seg.push_back(pt(10 + i * 1e-4, 20 - i * 3e-4, 1700000000 + i * 2));
  for (int i = 0; i < 5; ++i) seg2.push_back(pt(-10 - i * 1e-3, -20, 1700003000 + i * 60));
  // The one-point segment between the two long ones must vanish from the lines without shifting
  // the later segment or its times.
  d.tracks.push_back(GpxTrack{"Log", {}, {seg, {pt(5, 5, 1700002000)}, seg2}});
  d.tracks.push_back(GpxTrack{"Untimed", {}, {{pt(3, 3), pt(3.001, 3.001)}}});
  files.push_back(dir / "ours.gpx");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // gpsbabel opens it.
  std::ofstream(files.back()) << write_gpx(d);

  // gpsbabel's GPX 1.1 of our file and of each NMEA log.
  files.push_back(dir / "gpsbabel-ours.gpx");
  ASSERT_EQ(run_program({"gpsbabel", "-i", "gpx", "-f", (dir / "ours.gpx").string(), "-o", "gpx,gpxver=1.1", "-F",
                 files.back().string()},
                dir / "log"),
            0);
  const char* data = std::getenv("NAVORIN_SHARED_DATA");
  // Directory order is unspecified, which does no harm: results are looked up by path, and our own
  // file stays at files[0].
  for (auto& e : fs::directory_iterator(fs::path(data ? data : "tests/data") / "nmea0183")) {
    if (e.path().extension() != ".nmea") continue;
    files.push_back(dir / (e.path().stem().string() + ".gpx"));
    ASSERT_EQ(run_program({"gpsbabel", "-i", "nmea", "-f", e.path().string(), "-o", "gpx,gpxver=1.1", "-F",
                   files.back().string()},
                  dir / "log"),
              0);
  }

  // The script path is relative, so the test depends on its working directory. One run converts
  // all files and its standard output becomes the JSON read below.
  std::vector<std::string> args{node, "tests/routes/togeojson.js"};
  for (auto& f : files) args.push_back(f.string());
  ASSERT_EQ(run_program(args, dir / "geojson.json"), 0) << "togeojson failed (is @tmcw/togeojson installed in tests/node?)";
  auto all = json::parse(slurp(dir / "geojson.json"));
  std::size_t track_points = 0;
  for (auto& f : files) {
    SCOPED_TRACE(f.filename().string());
    auto parsed = parse_gpx(slurp(f));
    // The error text is evaluated only when the assertion fails; otherwise std::get would throw on
    // the other alternative.
    ASSERT_TRUE(std::holds_alternative<GpxDocument>(parsed)) << std::get<GpxError>(parsed).text();
    auto& doc = std::get<GpxDocument>(parsed);
    for (auto& tr : doc.tracks)
      for (auto& s : tr.segments) track_points += s.size();
    // The result is keyed by the path as passed to the script. Checking first matters because
    // operator[] would insert null for a missing key.
    ASSERT_TRUE(all.contains(f.string()));
    compare(all[f.string()], doc, f.filename().string());
  }
  // Our file read by us is what we wrote; the logs gave real tracks.
  EXPECT_EQ(std::get<GpxDocument>(parse_gpx(slurp(files[0]))), d);
  // Our own file holds 50 + 1 + 5 + 2 = 58 track points, so even with gpsbabel's copy of it the
  // total stays far below 300 unless the logs contribute.
  EXPECT_GT(track_points, 300u);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace navorin::routes
