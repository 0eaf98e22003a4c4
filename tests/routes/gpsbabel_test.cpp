// Our GPX against gpsbabel: gpsbabel reads the files we write with the same points, names and
// times, and the GPX that gpsbabel writes from the NMEA logs reads here with the points that
// gpsbabel itself lists for them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "routes/gpx.h"
#include "run_program.h"

namespace navorin::routes {
namespace {

namespace fs = std::filesystem;

struct Row {
  double lat = 0, lon = 0;
  std::optional<double> time;
  std::string name;
};

const char* kStyle =
    "FIELD_DELIMITER TAB\nRECORD_DELIMITER NEWLINE\nBADCHARS TAB\n"
    "OFIELD LAT_DECIMAL, \"\", \"%.9f\"\nOFIELD LON_DECIMAL, \"\", \"%.9f\"\n"
    "OFIELD GMT_TIME, \"\", \"%Y-%m-%dT%H:%M:%SZ\"\nOFIELD SHORTNAME, \"\", \"%s\"\n";

class Gpsbabel : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    char t[] = "/tmp/navorin-gpsbabel-XXXXXX";
    dir = ::mkdtemp(t);
    std::ofstream(dir / "points.style") << kStyle;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs gpsbabel with the arguments, its output into a file; the exit status.
  int run(std::vector<std::string> args, const fs::path& out) {
    args.insert(args.begin(), "gpsbabel");
    return run_program(std::move(args), out);
  }
  std::vector<Row> gpsbabel_points(const fs::path& in, const std::string& format, const std::vector<std::string>& filters = {}) {
    std::vector<std::string> args{"-i", format, "-f", in.string()};
    args.insert(args.end(), filters.begin(), filters.end());
    for (std::string a : {std::string("-o"), "xcsv,style=" + (dir / "points.style").string(), std::string("-F"), std::string("-")})
      args.push_back(a);
    auto out = dir / "points.txt";
    EXPECT_EQ(run(args, out), 0);
    std::vector<Row> rows;
    std::ifstream f(out);
    std::string line;
    while (std::getline(f, line)) {
      std::stringstream ss(line);
      std::string lat, lon, time, name;
      std::getline(ss, lat, '\t');
      std::getline(ss, lon, '\t');
      std::getline(ss, time, '\t');
      std::getline(ss, name);
      Row r{std::stod(lat), std::stod(lon), parse_gpx_time(time), name};
      if (r.time && *r.time == 0) r.time.reset();  // gpsbabel's way of writing no time
      rows.push_back(r);
    }
    return rows;
  }
  static std::string slurp(const fs::path& p) {
    std::ifstream f(p);
    return {std::istreambuf_iterator<char>(f), {}};
  }
};

TEST_F(Gpsbabel, ReadsOurFilesWithTheSamePoints) {
  GpxDocument d;
  d.name = "Trip & back";
  d.time = 1700000000;
  auto pt = [](double lat, double lon, std::optional<double> time, std::optional<std::string> name) {
    return GpxPoint{lat, lon, time, name, {}, {}, {}};
  };
  d.waypoints = {pt(47.6062095, -122.3320708, 1700000000, "Dock <1>"), pt(-33.8567844, 151.2152967, std::nullopt, "Opera \"house\""),
                 pt(0, -180, std::nullopt, "Edge")};
  d.routes.push_back(GpxRoute{"Out", {}, {pt(47.6, -122.3, {}, {}), pt(47.7, -122.4, {}, "Turn")}});
  GpxTrack t{"Log", {}, {}};
  std::vector<GpxPoint> seg;
  for (int i = 0; i < 50; ++i) seg.push_back(pt(10 + i * 1e-4, 20 - i * 3e-4, 1700000000 + i * 2, {}));
  t.segments = {seg, {pt(-89.9999999, 179.9999999, 1700001000, {})}};
  d.tracks.push_back(t);
  std::ofstream(dir / "ours.gpx") << write_gpx(d);

  std::vector<GpxPoint> expected = d.waypoints;
  for (auto& p : d.routes[0].points) expected.push_back(p);
  for (auto& s : d.tracks[0].segments)
    for (auto& p : s) expected.push_back(p);
  auto rows = gpsbabel_points(dir / "ours.gpx", "gpx");
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NEAR(rows[i].lat, expected[i].lat, 1e-9) << i;
    EXPECT_NEAR(rows[i].lon, expected[i].lon, 1e-9) << i;
    EXPECT_EQ(rows[i].time, expected[i].time) << i;
    if (expected[i].name) {
      EXPECT_EQ(rows[i].name, *expected[i].name) << i;
    }
  }
  // gpsbabel's own GPX of our file reads back here with the same document content.
  auto again = dir / "again.gpx";
  ASSERT_EQ(run({"-i", "gpx", "-f", (dir / "ours.gpx").string(), "-o", "gpx,gpxver=1.1", "-F", again.string()}, dir / "log"), 0);
  auto parsed = parse_gpx(slurp(again));
  ASSERT_TRUE(std::holds_alternative<GpxDocument>(parsed));
  auto& back = std::get<GpxDocument>(parsed);
  ASSERT_EQ(back.waypoints.size(), d.waypoints.size());
  ASSERT_EQ(back.routes.size(), 1u);
  ASSERT_EQ(back.tracks.size(), 1u);
  EXPECT_EQ(back.tracks[0].segments.size(), 2u);
  for (std::size_t i = 0; i < d.waypoints.size(); ++i) {
    EXPECT_EQ(back.waypoints[i].lat, d.waypoints[i].lat);
    EXPECT_EQ(back.waypoints[i].lon, d.waypoints[i].lon);
    EXPECT_EQ(back.waypoints[i].name, d.waypoints[i].name);
    EXPECT_EQ(back.waypoints[i].time, d.waypoints[i].time);
  }
  EXPECT_EQ(back.tracks[0].segments[0], d.tracks[0].segments[0]);
}

TEST_F(Gpsbabel, TheirGpxFromNmeaLogsReadsWithTheSamePoints) {
  const char* data = std::getenv("NAVORIN_SHARED_DATA");
  fs::path logs = fs::path(data ? data : "tests/data") / "nmea0183";
  int files = 0;
  for (auto& e : fs::directory_iterator(logs)) {
    if (e.path().extension() != ".nmea") continue;
    auto gpx = dir / (e.path().stem().string() + ".gpx");
    ASSERT_EQ(run({"-i", "nmea", "-f", e.path().string(), "-o", "gpx,gpxver=1.1", "-F", gpx.string()}, dir / "log"), 0);
    auto rows = gpsbabel_points(gpx, "gpx");
    auto parsed = parse_gpx(slurp(gpx));
    ASSERT_TRUE(std::holds_alternative<GpxDocument>(parsed)) << std::get<GpxError>(parsed).text();
    auto& doc = std::get<GpxDocument>(parsed);
    std::vector<GpxPoint> ours = doc.waypoints;
    for (auto& r : doc.routes) ours.insert(ours.end(), r.points.begin(), r.points.end());
    for (auto& t : doc.tracks)
      for (auto& s : t.segments) ours.insert(ours.end(), s.begin(), s.end());
    ASSERT_EQ(ours.size(), rows.size()) << e.path();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_NEAR(ours[i].lat, rows[i].lat, 1e-9);
      EXPECT_NEAR(ours[i].lon, rows[i].lon, 1e-9);
      ASSERT_EQ(ours[i].time.has_value(), rows[i].time.has_value());
      if (rows[i].time) {
        EXPECT_EQ(std::floor(*ours[i].time), *rows[i].time);
      }
    }
    if (!rows.empty()) ++files;
  }
  EXPECT_GE(files, 4);
}

}  // namespace
}  // namespace navorin::routes
