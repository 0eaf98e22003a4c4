// Our GPX against gpsbabel: gpsbabel reads the files we write with the same points, names and
// times, the GPX that gpsbabel writes from the NMEA logs reads here with the points that
// gpsbabel itself lists for them, and UTF-16, Latin-1 and Windows-1252 files import with
// gpsbabel's points and names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "routes/routes.h"
#include "run_program.h"

namespace navorin::routes {
namespace {

namespace fs = std::filesystem;

// One line of gpsbabel's listing. The name is a plain string, so a point without one can't be told
// apart from an empty name here; the tests compare names where our side has one.
struct Row {
  double lat = 0, lon = 0;
  std::optional<double> time;
  std::string name;
};

// The field order (latitude, longitude, time, name) is the order in which gpsbabel_points splits a
// line, so the two change together. BADCHARS keeps tabs out of the names, which would break that
// split. Nine decimals round by at most 5e-10 degrees, inside the 1e-9 the tests allow, and the
// times carry whole seconds.
const char* kStyle =
    "FIELD_DELIMITER TAB\nRECORD_DELIMITER NEWLINE\nBADCHARS TAB\n"
    "OFIELD LAT_DECIMAL, \"\", \"%.9f\"\nOFIELD LON_DECIMAL, \"\", \"%.9f\"\n"
    "OFIELD GMT_TIME, \"\", \"%Y-%m-%dT%H:%M:%SZ\"\nOFIELD SHORTNAME, \"\", \"%s\"\n";

class Gpsbabel : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // mkdtemp writes the folder's real name over the X's, so the template has to be a writable
    // array and not a pointer to a literal.
    char t[] = "/tmp/navorin-gpsbabel-XXXXXX";
    dir = ::mkdtemp(t);
    // The unnamed stream closes at the end of the statement, so the style is on disk before
    // gpsbabel starts. The input files below are written the same way.
    std::ofstream(dir / "points.style") << kStyle;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs gpsbabel with the arguments, its output into a file; the exit status.
  int run(std::vector<std::string> args, const fs::path& out) {
    args.insert(args.begin(), "gpsbabel");
    return run_program(std::move(args), out);
  }
  // Has gpsbabel list a file's points in kStyle, then reads the listing back, in gpsbabel's order.
  // Filters stand between input and output because gpsbabel works through its arguments from left
  // to right.
  std::vector<Row> gpsbabel_points(const fs::path& in, const std::string& format, const std::vector<std::string>& filters = {}) {
    std::vector<std::string> args{"-i", format, "-f", in.string()};
    args.insert(args.end(), filters.begin(), filters.end());
    // "-F -" sends the listing to standard output, which run() puts into points.txt.
    for (std::string a : {std::string("-o"), "xcsv,style=" + (dir / "points.style").string(), std::string("-F"), std::string("-")})
      args.push_back(a);
    auto out = dir / "points.txt";
    // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning rows can't do. After a failed run the reading still goes on.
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
      // std::stod throws on an empty or non-numeric field, so a stray heading or blank line ends
      // the test instead of becoming a point at 0, 0.
      Row r{std::stod(lat), std::stod(lon), parse_gpx_time(time), name};
      // A point truly timed 1970-01-01T00:00:00Z would lose its time here too, so test data has to
      // avoid that moment.
      if (r.time && *r.time == 0) r.time.reset();  // gpsbabel's way of writing no time
      rows.push_back(r);
    }
    return rows;
  }
  // Binary, so that byte order marks and single-byte letters reach the decoder unchanged.
  static std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
  }
};

// Waypoints, then route points, then track points: the tests pair this list with gpsbabel's rows
// by index, so the order matters as much as the content.
std::vector<GpxPoint> all_points(const GpxDocument& doc) {
  std::vector<GpxPoint> ours = doc.waypoints;
  for (auto& r : doc.routes) ours.insert(ours.end(), r.points.begin(), r.points.end());
  for (auto& t : doc.tracks)
    for (auto& s : t.segments) ours.insert(ours.end(), s.begin(), s.end());
  return ours;
}

TEST_F(Gpsbabel, ReadsOurFilesWithTheSamePoints) {
  GpxDocument d;
  d.name = "Trip & back";
  d.time = 1700000000;
  auto pt = [](double lat, double lon, std::optional<double> time, std::optional<std::string> name) {
    return GpxPoint{lat, lon, time, name, {}, {}, {}};
  };
  // The names hold characters that XML must escape, and the last point sits on latitude 0 and
  // longitude -180, where a zero or a limit could be mistaken for a missing or invalid value.
  d.waypoints = {pt(47.6062095, -122.3320708, 1700000000, "Dock <1>"), pt(-33.8567844, 151.2152967, std::nullopt, "Opera \"house\""),
                 pt(0, -180, std::nullopt, "Edge")};
  d.routes.push_back(GpxRoute{"Out", {}, {pt(47.6, -122.3, {}, {}), pt(47.7, -122.4, {}, "Turn")}});
  GpxTrack t{"Log", {}, {}};
  std::vector<GpxPoint> seg;
  // The last of the fifty, i = 49, is at 10.0049, 19.9853 and 98 s after the first.
  for (int i = 0; i < 50; ++i) seg.push_back(pt(10 + i * 1e-4, 20 - i * 3e-4, 1700000000 + i * 2, {}));
  t.segments = {seg, {pt(-89.9999999, 179.9999999, 1700001000, {})}};
  d.tracks.push_back(t);
  std::ofstream(dir / "ours.gpx") << write_gpx(d);

  // 3 waypoints, 2 route points and 50 + 1 track points: 56 rows expected, in the order gpsbabel
  // lists them.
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
    // Exact, unlike the listing above: the coordinates must come through two writes and two reads
    // unchanged.
    EXPECT_EQ(back.waypoints[i].lat, d.waypoints[i].lat);
    EXPECT_EQ(back.waypoints[i].lon, d.waypoints[i].lon);
    EXPECT_EQ(back.waypoints[i].name, d.waypoints[i].name);
    EXPECT_EQ(back.waypoints[i].time, d.waypoints[i].time);
  }
  EXPECT_EQ(back.tracks[0].segments[0], d.tracks[0].segments[0]);
}

// A UTF-16 file (either byte order, with its mark), and a file whose declaration names
// ISO-8859-1 or Windows-1252, give gpsbabel's points and names exactly.
TEST_F(Gpsbabel, ImportsUtf16AndSingleByteFilesWithTheirPointsAndNames) {
  // The last character of the first name lies beyond U+FFFF and takes two UTF-16 units, so the
  // decoder has to join a surrogate pair.
  const std::u16string doc16 =
      u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<gpx version=\"1.1\" creator=\"x\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
      u"<wpt lat=\"54.3231\" lon=\"10.1394\"><name>Kiel F\u00f6rde \u2693 \U0001D11E</name></wpt>\n"
      u"<rte><rtept lat=\"54.33\" lon=\"10.15\"><name>\u00c5r\u00f8</name></rtept></rte>\n"
      u"<trk><trkseg><trkpt lat=\"54.31\" lon=\"10.12\"><time>2024-05-01T10:00:00Z</time></trkpt>"
      u"<trkpt lat=\"-54.32\" lon=\"-10.13\"/></trkseg></trk></gpx>\n";
  for (bool le : {true, false}) {
    std::string bytes = le ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : doc16) {
      // The anchor, U+2693, has lo 93 and hi 26: written 93 26 after the mark FF FE, and 26 93
      // after FE FF.
      char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      bytes += le ? lo : hi;
      bytes += le ? hi : lo;
    }
    std::ofstream(dir / "utf16.gpx", std::ios::binary) << bytes;
    auto rows = gpsbabel_points(dir / "utf16.gpx", "gpx");
    auto parsed = parse_gpx(decode_gpx_bytes(slurp(dir / "utf16.gpx")));
    ASSERT_TRUE(std::holds_alternative<GpxDocument>(parsed)) << std::get<GpxError>(parsed).text();
    auto ours = all_points(std::get<GpxDocument>(parsed));
    ASSERT_EQ(ours.size(), rows.size()) << le;
    // One waypoint, one route point and two track points. Without this count two empty lists would
    // agree.
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_NEAR(ours[i].lat, rows[i].lat, 1e-9) << i;
      EXPECT_NEAR(ours[i].lon, rows[i].lon, 1e-9) << i;
      EXPECT_EQ(ours[i].time, rows[i].time) << i;
      if (ours[i].name) {
        EXPECT_EQ(*ours[i].name, rows[i].name) << i;
      }
    }
    EXPECT_EQ(*ours[0].name, "Kiel F\u00f6rde \u2693 \U0001D11E");
  }
  // Both encodings read the first name's bytes alike, so its text can be spelled out. They differ
  // at 0x80 and 0x92 in the second name, which is therefore held against gpsbabel's reading alone.
  struct Single {
    const char* encoding;
    const char* first;  // the first name as it should read
  } singles[] = {
      {"ISO-8859-1", "Pasaia, Espa\u00f1" "a \u00c5lesund"},
      {"windows-1252", "Pasaia, Espa\u00f1" "a \u00c5lesund"},
  };
  for (auto& one : singles) {
    // The literals are split after \xF1 and \x92 because a hex escape runs on through following
    // hex digits: the "a" or "ea" would be taken into the number.
    std::ofstream(dir / "single.gpx", std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"" << one.encoding << "\"?>\n<gpx version=\"1.1\" creator=\"x\">\n"
           "<wpt lat=\"43.3214\" lon=\"-1.9276\"><name>Pasaia, Espa\xF1" "a \xC5lesund</name></wpt>\n"
           "<wpt lat=\"48.3904\" lon=\"-4.4861\"><name>Brest, caf\xE9 du port \x80 l\x92" "eau \x9D</name></wpt>\n"
           "<trk><trkseg><trkpt lat=\"48.38\" lon=\"-4.49\"><time>2024-05-01T10:00:00Z</time></trkpt></trkseg></trk></gpx>\n";
    auto rows = gpsbabel_points(dir / "single.gpx", "gpx");
    auto parsed = parse_gpx(decode_gpx_bytes(slurp(dir / "single.gpx")));
    ASSERT_TRUE(std::holds_alternative<GpxDocument>(parsed)) << std::get<GpxError>(parsed).text();
    auto ours = all_points(std::get<GpxDocument>(parsed));
    ASSERT_EQ(rows.size(), 3u) << one.encoding;
    ASSERT_EQ(ours.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_NEAR(ours[i].lat, rows[i].lat, 1e-9) << i;
      EXPECT_NEAR(ours[i].lon, rows[i].lon, 1e-9) << i;
      EXPECT_EQ(ours[i].time, rows[i].time) << i;
    }
    EXPECT_EQ(rows[0].name, one.first) << one.encoding;  // gpsbabel's own reading
    EXPECT_EQ(*ours[0].name, rows[0].name) << one.encoding;
    EXPECT_EQ(*ours[1].name, rows[1].name) << one.encoding;
  }
}

// gpsbabel turns each log into GPX once, and both sides then read that same GPX; how the NMEA
// itself is understood is not compared.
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
    auto ours = all_points(doc);
    ASSERT_EQ(ours.size(), rows.size()) << e.path();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_NEAR(ours[i].lat, rows[i].lat, 1e-9);
      EXPECT_NEAR(ours[i].lon, rows[i].lon, 1e-9);
      ASSERT_EQ(ours[i].time.has_value(), rows[i].time.has_value());
      if (rows[i].time) {
        // Our time may hold a fraction of a second that the listing drops: 1714557600.25 here is
        // 1714557600 there.
        EXPECT_EQ(std::floor(*ours[i].time), *rows[i].time);
      }
    }
    // Logs that yield no points don't count, so the minimum below can't be met by empty
    // conversions.
    if (!rows.empty()) ++files;
  }
  EXPECT_GE(files, 4);
}

}  // namespace
}  // namespace navorin::routes
