/*
 * Tests that compile small hand-built charts into a tile set in a temporary directory and check it
 * by SQL, by file listings and through the query functions that read it back. A few tests call
 * inner steps directly: survey and cutting of one cell, the worker runner, the object index writer
 * and the packed box tree. Charts reach the compiler through a provider function, which lets a
 * test make a read fail, while a progress function can stop the run. Later tests build the same
 * set with one and with several workers and demand equal results.
 */
#include "tiles/compile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <filesystem>
#include <thread>

#include "tiles/encoding.h"
#include "tiles/mbtiles.h"
#include "tiles/objects.h"

namespace navorin {
namespace {

namespace fs = std::filesystem;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// A closed ring from west, south, east and north: it starts at the south-west corner, runs
// counterclockwise and repeats the first point, so four corners give five points.
GeoPart box(double w, double s, double e, double n) { return {{w, s}, {e, s}, {e, n}, {w, n}, {w, s}}; }

// Only the geometry member that fits the kind needs filling. Soundings have no parameter here, so
// the caller sets geometry.soundings on the result.
ChartFeature feature(const char* cls, Attrs attrs, GeometryKind kind, GeoParts parts = {}, GeoPoint p = {}) {
  ChartFeature f;
  f.class_acronym = cls;
  f.attributes = std::move(attrs);
  f.geometry.kind = kind;
  f.geometry.parts = std::move(parts);
  f.geometry.point = p;
  return f;
}

// A small harbour chart: coverage, two depth areas, land, a buoy, a wreck, soundings.
ChartCell harbour(std::string name = "XX5TEST.000", std::uint32_t scale = 20000) {
  // The order of the features matters to the tests. Coverage is features[0], which one test swaps
  // for a strip, the shallow depth area is features[1], and land comes after the depth areas so
  // that it covers them.
  ChartCell c;
  c.name = std::move(name);
  c.edition = 3;
  c.update_no = 2;
  c.issue_date = "20240101";
  c.update_date = "20240202";
  c.scale = scale;
  c.vertical_datum = 16;
  c.sounding_datum = 12;
  c.features.push_back(feature("M_COVR", {{"CATCOV", "1"}}, GeometryKind::area, {box(-76.5, 38.9, -76.4, 39.0)}));
  // The two depth areas share the edge at -76.45, and the 2 m contour below runs along it. West of
  // it the depth is 0 to 2, east of it 2 to 5.
  c.features.push_back(feature("DEPARE", {{"DRVAL1", "0"}, {"DRVAL2", "2"}}, GeometryKind::area,
                               {box(-76.5, 38.9, -76.45, 39.0)}));
  c.features.push_back(feature("DEPARE", {{"DRVAL1", "2"}, {"DRVAL2", "5"}}, GeometryKind::area,
                               {box(-76.45, 38.9, -76.4, 39.0)}));
  c.features.push_back(feature("LNDARE", {}, GeometryKind::area, {box(-76.49, 38.91, -76.48, 38.92)}));
  c.features.push_back(feature("BOYLAT", {{"BOYSHP", "2"}, {"COLOUR", "4"}, {"OBJNAM", "1"}}, GeometryKind::point, {},
                               {-76.43, 38.95}));
  c.features.push_back(feature("WRECKS", {{"VALSOU", "1.5"}, {"WATLEV", "3"}}, GeometryKind::point, {}, {-76.46, 38.97}));
  c.features.push_back(feature("DEPCNT", {{"VALDCO", "2"}}, GeometryKind::lines, {{{-76.45, 38.9}, {-76.45, 39.0}}}));
  ChartFeature s = feature("SOUNDG", {}, GeometryKind::soundings);
  // One feature with two points: the index must make two objects of it that share one feature row.
  s.geometry.soundings = {{-76.41, 38.93, 4.4}, {-76.42, 38.94, 3.3}};
  c.features.push_back(s);
  // An attribute known only by number. It shows up in the index under the key "#999".
  c.features[1].other_attributes = {{999, "x"}};
  return c;
}

// Gives each test its own directory and removes it with all contents on leaving the test, also
// when an ASSERT returns early.
struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the final name into its argument, so this has to be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/navorin-tiles-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
};

// The first column of the first row as text. No row and a failed step both give an empty string.
// The checks are EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
std::string one_value(const std::string& path, const std::string& sql) {
  auto db = sqlite::Database::open(path, SQLITE_OPEN_READONLY, sqlite::kChartBusyTimeoutMs);
  EXPECT_TRUE(db);
  auto st = db->prepare(sql);
  EXPECT_TRUE(st) << sql;
  auto row = st->step();
  return row && *row ? std::string(st->column_text(0)) : std::string();
}

// Each range spans six zooms, and a smaller scale number moves it up until the top reaches 16.
// Scales 0 and 1 get the same range as 20000, so a missing scale counts as a detailed chart.
TEST(Compile, ZoomRanges) {
  struct C {
    std::uint32_t scale;
    int lo, hi;
  } cases[] = {{20000, 11, 16}, {80000, 9, 14}, {1500000, 5, 10}, {10000000, 2, 7}, {0, 11, 16}, {1, 11, 16}};
  for (const C& c : cases) {
    auto [lo, hi] = zoom_range(c.scale, 0);
    EXPECT_EQ(lo, c.lo) << c.scale;
    EXPECT_EQ(hi, c.hi) << c.scale;
  }
}

TEST(Compile, OneHarbourChartEndToEnd) {
  TempDir dir;
  std::string out = (dir.path / "set.mbtiles").string();
  auto r = compile_cells({harbour()}, "set", out);
  // The text after << is evaluated only when the assertion fails, so std::get<CompileError> does
  // not throw on a successful result.
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(r)) << compile_error_message(std::get<CompileError>(r));
  const auto& s = std::get<CompileSummary>(r);
  EXPECT_GT(s.tiles, 0u);
  // Only the contour's own value is listed, although the depth areas also carry the limits 0 and
  // 5.
  EXPECT_EQ(s.contours, (std::vector<double>{2}));
  // The working directory and the unfinished file must both be gone after a successful compile.
  EXPECT_FALSE(fs::exists(dir.path / "set.parts"));
  EXPECT_FALSE(fs::exists(out + ".part"));
  EXPECT_TRUE(fs::exists(dir.path / "set.style.json"));
  for (const char* pal : {"day", "dusk", "night"})
    for (const char* suffix : {".png", ".json", "@2x.png", "@2x.json"})
      EXPECT_TRUE(fs::exists(dir.path / ("set-sprite-" + std::string(pal) + suffix))) << pal << suffix;

  // Single chart with coverage above zoom 3: ground fill from zoom 3 in layer under.
  EXPECT_EQ(one_value(out, "SELECT value FROM metadata WHERE name = 'minzoom'"), "3");
  // 16 is the top of the range for scale 20000.
  EXPECT_EQ(one_value(out, "SELECT value FROM metadata WHERE name = 'maxzoom'"), "16");
  // Numbers are written in their shortest form, so 39.0 becomes 39.
  EXPECT_EQ(one_value(out, "SELECT value FROM metadata WHERE name = 'bounds'"), "-76.5,38.9,-76.4,39");
  EXPECT_EQ(one_value(out, "SELECT value FROM metadata WHERE name = 'attribution'"), "NOAA ENC (not for navigation)");
  std::string json = one_value(out, "SELECT value FROM metadata WHERE name = 'json'");
  // rfind with start position 0 can only match at the very beginning, which makes this a prefix
  // test.
  EXPECT_EQ(json.rfind("{\"vector_layers\":[{\"id\":\"under\",\"fields\":{\"drval1\":\"Number\",\"drval2\":\"Number\","
                       "\"tidal\":\"Number\",\"land\":\"Number\"}},{\"id\":\"depare\",",
                       0),
            0u);
  EXPECT_NE(json.find("}}],\"navorin\":{\"contours\":[2],\"scale\":20000}}"), std::string::npos);
  EXPECT_EQ(read_contours(out), (std::vector<double>{2}));
  // Ground-fill tiles below the chart's own zooms (at zoom 3 the small chart collapses).
  EXPECT_EQ(one_value(out, "SELECT min(zoom_level) FROM tiles"), "4");
  // Rows count from the south.
  auto row = static_cast<long>(std::floor(lonlat_to_world(11, -76.45, 38.95).y / 4096));
  EXPECT_NE(one_value(out, "SELECT count(*) FROM tiles WHERE zoom_level = 11 AND tile_row = 2047 - " +
                               std::to_string(row)),
            "0");

  // The index: sound tables, one chart, and the expected objects.
  EXPECT_EQ(one_value(out, "SELECT rtreecheck('objects_box')"), "ok");
  EXPECT_EQ(one_value(out, "PRAGMA integrity_check"), "ok");
  // The chart name is stored without its ".000" ending.
  EXPECT_EQ(one_value(out, "SELECT name || ' ' || edition || ' ' || update_no || ' ' || scale FROM object_charts"),
            "XX5TEST 3 2 20000");
  // Keys are sorted as text, so "#999" comes before the letters. The lowest id is the first depth
  // area, the one given the numbered attribute.
  EXPECT_EQ(one_value(out, "SELECT attrs FROM object_features WHERE class = 'DEPARE' ORDER BY id LIMIT 1"),
            "{\"#999\":\"x\",\"DRVAL1\":\"0\",\"DRVAL2\":\"2\"}");
  EXPECT_EQ(one_value(out, "SELECT count(*) FROM objects WHERE layer = 'soundg'"), "2");
  EXPECT_EQ(one_value(out, "SELECT count(DISTINCT feature) FROM objects WHERE layer = 'soundg'"), "1");
  // The contour line gets no object in the index, so queries on the index cannot return it.
  EXPECT_EQ(one_value(out, "SELECT count(*) FROM objects WHERE layer = 'depcnt'"), "0");
  // The chart's range ends at the set's top zoom 16, and such objects are stored with 255 so that
  // they still match when the view zooms in further. The column holds a real number, hence
  // "255.0".
  EXPECT_EQ(one_value(out, "SELECT max(maxzoom) FROM objects"), "255.0");

  // The query point is the buoy's own position. Results come nearest first, so the buoy must lead
  // with distance 0.
  auto near = features_near(out, -76.43, 38.95, 14, 50);
  ASSERT_TRUE(near) << near.message();
  ASSERT_FALSE(near->empty());
  EXPECT_EQ((*near)[0].layer, "marks");
  EXPECT_EQ((*near)[0].class_acronym, "BOYLAT");
  EXPECT_EQ((*near)[0].chart_name, "XX5TEST");
  // This is the chart's sounding datum, 12, and not its vertical datum, 16.
  EXPECT_EQ((*near)[0].datum, 12);
  EXPECT_NEAR((*near)[0].distance, 0, 0.01);
  EXPECT_EQ(attr_text((*near)[0], "OBJNAM"), "1");
  // The point lies inside a depth area, yet the area is not among the answers; depth areas are
  // asked for through depth_area_at.
  for (const auto& f : *near) EXPECT_NE(f.layer, "depare");

  // The result has two layers: the outer one tells whether the query ran, the inner one whether a
  // depth area was found.
  auto d = depth_area_at(out, -76.47, 38.95);
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->has_value());
  EXPECT_EQ((*d)->drval1, 0);
  EXPECT_EQ((*d)->drval2, 2);
  // The land area was added after the depth area under it, so it hides it.
  auto land = depth_area_at(out, -76.485, 38.915);
  ASSERT_TRUE(land);
  EXPECT_FALSE(land->has_value());
  auto outside = depth_area_at(out, -70, 30);
  ASSERT_TRUE(outside);
  EXPECT_FALSE(outside->has_value());

  // Without a zoom the query returns objects of every zoom range. Coverage and the contour are not
  // among them, which leaves seven.
  auto all = objects_in_box(out, {-77, 38, -76, 40}, std::nullopt);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 7u);  // two depth areas, land, buoy, wreck, two soundings
  // Ids must rise strictly, which also rules out an object returned twice.
  for (std::size_t i = 1; i < all->size(); ++i) EXPECT_LT((*all)[i - 1].id, (*all)[i].id);
  auto wreck = std::find_if(all->begin(), all->end(), [](const ObjectRow& o) { return o.layer == "dangers"; });
  ASSERT_NE(wreck, all->end());
  // VALSOU is read from the chart's own attributes, while "kind" is a property that the compiler
  // worked out for drawing.
  EXPECT_EQ(object_attr_number(*wreck, "VALSOU"), 1.5);
  EXPECT_EQ(object_prop_text(*wreck, "kind"), "wreck");
}

// A compile that ends early, whether stopped by the progress function or by a chart that cannot be
// read, must leave the earlier set in place and no working files beside it.
TEST(Compile, StoppedCompileKeepsTheOldSet) {
  TempDir dir;
  std::string out = (dir.path / "set.mbtiles").string();
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(compile_cells({harbour()}, "set", out)));
  auto before = fs::file_size(out);
  std::vector<ChartCell> cells{harbour()};
  CellProvider provider = [&](std::uint64_t i) -> Result<ChartCell> { return cells.at(i); };
  // The progress function returns false on its first, second or third call, which ends the compile
  // at three different points. With stop_at 2, call 1 gives 1 < 2 and goes on, call 2 gives 2 < 2
  // and stops.
  for (int stop_at : {1, 2, 3}) {
    int calls = 0;
    auto r = compile_charts(1, provider, "set", out, [&](std::uint64_t, std::uint64_t) { return ++calls < stop_at; });
    ASSERT_TRUE(std::holds_alternative<CompileError>(r));
    EXPECT_EQ(std::get<CompileError>(r).kind, CompileErrorKind::stopped);
    EXPECT_EQ(compile_error_message(std::get<CompileError>(r)), "stopped");
    EXPECT_EQ(fs::file_size(out), before);
    EXPECT_FALSE(fs::exists(out + ".part"));
    EXPECT_FALSE(fs::exists(dir.path / "set.parts"));
  }
  // The progress function agrees to everything here, so the provider's error is what ends the
  // compile, and its message must come through unchanged.
  CellProvider broken = [](std::uint64_t) -> Result<ChartCell> { return make_error("bad cell"); };
  auto r = compile_charts(1, broken, "set", out, [](std::uint64_t, std::uint64_t) { return true; });
  ASSERT_TRUE(std::holds_alternative<CompileError>(r));
  EXPECT_EQ(std::get<CompileError>(r).kind, CompileErrorKind::cell);
  EXPECT_EQ(std::get<CompileError>(r).message, "bad cell");
  EXPECT_TRUE(read_contours(out) == std::vector<double>{2});
}

// The set's file is made while the workers already read and cut: when it cannot be made,
// the workers are stopped and the old set stays.
TEST(Compile, UnwritableSetFileStopsTheWorkers) {
  TempDir dir;
  std::string out = (dir.path / "set.mbtiles").string();
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(compile_cells({harbour()}, "set", out)));
  auto before = read_file(out).value();
  // A directory stands where the unfinished file should go. Since it holds another directory, a
  // plain remove cannot clear it either, so the database cannot be made.
  fs::create_directories(out + ".part/in-the-way");
  std::vector<ChartCell> cells{harbour(), harbour("XX5FINE.000", 12000)};
  CellProvider provider = [&](std::uint64_t i) -> Result<ChartCell> { return cells.at(i); };
  // One worker, and more workers than the two cells, must both give up with the same kind of
  // error.
  for (unsigned workers : {1u, 8u}) {
    auto r = compile_charts(cells.size(), provider, "set", out, [](std::uint64_t, std::uint64_t) { return true; }, workers);
    ASSERT_TRUE(std::holds_alternative<CompileError>(r)) << workers;
    EXPECT_EQ(std::get<CompileError>(r).kind, CompileErrorKind::database);
    EXPECT_EQ(read_file(out).value(), before);
    // The obstacle is called "set.mbtiles.part", which does not contain "set.parts", so it does
    // not trip this check.
    for (const auto& e : fs::directory_iterator(dir.path))
      EXPECT_EQ(e.path().filename().string().find("set.parts"), std::string::npos) << e.path();
  }
}

// Before, the sprite sheets were written in place ahead of the style, so a compile that
// failed after them left new sheets beside the old tile set and style.
TEST(Compile, FailedCompileKeepsTheWholeOldSet) {
  TempDir dir;
  std::string out = (dir.path / "set.mbtiles").string();
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(compile_cells({harbour()}, "set", out)));
  // Maps each file name to its full contents. Directories are skipped, so an obstacle directory
  // never counts as part of the set.
  auto snapshot = [&] {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path))
      if (e.is_regular_file()) files[e.path().filename().string()] = read_file(e.path().string()).value();
    return files;
  };
  auto before = snapshot();
  // One tile set, one style, and three palettes with four sprite files each: 1 + 1 + 3 * 4 = 14.
  EXPECT_EQ(before.size(), 14u);  // tile set, style, twelve sprite files
  // Another set of marks, and a style that cannot be written.
  ChartCell other = harbour();
  // The extra buoy needs a symbol that the first set does not have, so its sprite sheets differ
  // and a leftover mixture would show up in the comparison.
  other.features.push_back(feature("BOYCAR", {{"BOYSHP", "1"}, {"COLOUR", "2,6"}, {"CATCAM", "1"}},
                                   GeometryKind::point, {}, {-76.44, 38.96}));
  // A directory at the style's temporary name makes writing the style fail, at a time when new
  // sprite sheets may already exist.
  fs::create_directories(dir.path / "set.style.json.part");
  auto r = compile_cells({other}, "set", out);
  ASSERT_TRUE(std::holds_alternative<CompileError>(r));
  // The obstacle has to go before the second compile. It is empty, so a plain remove is enough.
  fs::remove(dir.path / "set.style.json.part");
  EXPECT_EQ(snapshot(), before);
  // Without the obstacle the new set replaces all of the old one.
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(compile_cells({other}, "set", out)));
  auto after = snapshot();
  EXPECT_EQ(after.size(), 14u);
  // Shows that the two sets really have different sprites; otherwise the equality after the failed
  // compile would prove little.
  EXPECT_NE(after["set-sprite-day.json"], before["set-sprite-day.json"]);
}

// No charts is a valid input that still yields a complete set. The provider is an empty
// std::function, which throws when called, so the test also shows that it is never used.
TEST(Compile, EmptySet) {
  TempDir dir;
  std::string out = (dir.path / "none.mbtiles").string();
  int calls = 0;
  // The comma expression counts the call and then returns true; the count must stay 0.
  auto r = compile_charts(0, {}, "none", out, [&](std::uint64_t, std::uint64_t) { return ++calls, true; });
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(r));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(std::get<CompileSummary>(r).tiles, 0u);
  // With no chart to set a range, the metadata falls back to zooms 0 to 16.
  EXPECT_EQ(one_value(out, "SELECT value FROM metadata WHERE name = 'minzoom'"), "0");
  EXPECT_EQ(one_value(out, "SELECT value FROM metadata WHERE name = 'maxzoom'"), "16");
  EXPECT_NE(one_value(out, "SELECT value FROM metadata WHERE name = 'json'").find("\"contours\":[],\"scale\":0"),
            std::string::npos);
  EXPECT_TRUE(fs::exists(dir.path / "none.style.json"));
}

TEST(Compile, FinerChartCapsCoarserFeatures) {
  TempDir dir;
  std::string out = (dir.path / "two.mbtiles").string();
  ChartCell coarse = harbour("XX3COARSE.000", 80000);
  ChartCell fine = harbour("XX5FINE.000", 20000);
  // The finer chart is passed first on purpose: the compiler has to sort the coarser one to the
  // front itself.
  auto r = compile_cells({fine, coarse}, "two", out);
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(r));
  // Coarser chart first in the index; its buoy ends one zoom before the finer chart's marks start.
  EXPECT_EQ(one_value(out, "SELECT name FROM object_charts WHERE id = 1"), "XX3COARSE");
  // The scales 80000 and 20000 give the zooms 9 to 14 and 11 to 16. The coarse buoy lies within
  // the finer chart's coverage, so it is cut from 14 to 11 - 1 = 10.
  EXPECT_EQ(one_value(out,
                      "SELECT o.maxzoom FROM objects o JOIN object_features f ON f.id = o.feature "
                      "WHERE f.chart = 1 AND o.layer = 'marks'"),
            "10.0");
  auto d = depth_area_at(out, -76.47, 38.95);
  ASSERT_TRUE(d && d->has_value());
  // Both charts have a buoy at this spot, but at zoom 9 the finer chart, which starts at 11, is
  // not shown yet, so one answer remains.
  auto near = features_near(out, -76.43, 38.95, 9, 20);
  ASSERT_TRUE(near);
  ASSERT_EQ(near->size(), 1u);
  EXPECT_EQ((*near)[0].chart_name, "XX3COARSE");
}

// Cells of one scale keep their input order and neither is finer than the other: where they
// overlap, each keeps its own marks at their full range.
TEST(Compile, SameScaleCellsNeitherGivesWay) {
  TempDir dir;
  std::string one = (dir.path / "one.mbtiles").string(), two = (dir.path / "two.mbtiles").string();
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(compile_cells({harbour("XX5EAST.000")}, "one", one)));
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(
      compile_cells({harbour("XX5EAST.000"), harbour("XX5WEST.000")}, "two", two)));
  // Ends in "chart = ", so that each query below adds the chart id and the layer.
  const std::string marks_of =
      "SELECT o.maxzoom FROM objects o JOIN object_features f ON f.id = o.feature WHERE f.chart = ";
  // The value from a set holding this chart alone is the yardstick, so the test does not depend on
  // a fixed zoom number.
  const std::string alone = one_value(one, marks_of + "1 AND o.layer = 'marks'");
  EXPECT_EQ(one_value(two, "SELECT name FROM object_charts WHERE id = 1"), "XX5EAST");
  EXPECT_EQ(one_value(two, marks_of + "1 AND o.layer = 'marks'"), alone);
  EXPECT_EQ(one_value(two, marks_of + "2 AND o.layer = 'marks'"), alone);
  auto near = features_near(two, -76.43, 38.95, 14, 20);
  ASSERT_TRUE(near);
  // The two buoys are at the same distance, so a set of names is compared and their order does not
  // matter.
  std::set<std::string> charts;
  for (const auto& f : *near) charts.insert(f.chart_name);
  EXPECT_EQ(charts, (std::set<std::string>{"XX5EAST", "XX5WEST"}));
}

TEST(Compile, GroundFillPastTheRangeMarksLand) {
  // Runs survey, ground fill and cutting by hand instead of a whole compile, because the pieces of
  // one cell are what is checked here.
  ChartCell coarse = harbour("XX3COARSE.000", 80000);
  ChartCell fine = harbour("XX5FINE.000", 20000);
  // The strip ends at -76.485 while the land reaches from -76.49 to -76.48, so the finer chart
  // does not cover all of it and the coarse chart must go on filling there.
  fine.features[0].geometry.parts = {box(-76.5, 38.9, -76.485, 39.0)};  // a strip: the land tiles stay open
  std::vector<ChartCell> cells{coarse, fine};
  CellProvider provider = [&](std::uint64_t i) -> Result<ChartCell> { return cells.at(i); };
  // Coarser first, the order in which the cells get their place in a set. Position 0 is the coarse
  // chart that is cut below.
  std::vector<CellSummary> sorted{*survey_cell(provider, 0), *survey_cell(provider, 1)};
  // Works on the summaries in place, so it has to run after both surveys and before the cell is
  // cut.
  assign_ground_fill_zooms(sorted);
  auto tiled = tile_cell(sorted, 0, provider);
  ASSERT_TRUE(tiled);
  std::size_t land = 0, depth = 0;
  for (const TilePiece& p : tiled->pieces) {
    // Keeps only the ground layer above the coarse chart's own top zoom, where its fill stands in
    // for what the finer chart does not cover.
    if (p.layer != kUnder || p.z <= sorted[0].zmax) continue;
    auto features = decode_piece_blob(p.blob);
    ASSERT_TRUE(features);
    for (const PieceFeature& f : *features) {
      // Each feature of this fill must either be marked as land or carry both depth limits, and
      // none may have "minz".
      EXPECT_EQ(find_property(f.props, "minz"), nullptr);
      if (find_property(f.props, "land")) {
        ++land;
      } else {
        EXPECT_TRUE(number_property(f.props, "drval1") && number_property(f.props, "drval2"));
        ++depth;
      }
    }
  }
  // Both counts must be above zero, or the checks in the loop could pass without having seen a
  // feature.
  EXPECT_GT(land, 0u);
  EXPECT_GT(depth, 0u);
}

TEST(Workers, OrderErrorsAndParallelism) {
  // The summaries are blank because the work function is replaced below; only their number, six,
  // matters.
  std::vector<CellSummary> sorted(6);
  std::vector<std::size_t> seen;
  auto work = [](std::size_t p) -> Result<TiledCell> {
    std::this_thread::sleep_for(std::chrono::milliseconds(p == 0 ? 30 : 1));  // results arrive out of order
    TiledCell t;
    // The position travels as the blob's text, so the sink can tell which cell it was handed.
    t.pieces.push_back({0, 0, 0, 0, std::to_string(p)});
    return t;
  };
  TileSink sink = [&](TiledCell& t) -> std::optional<CompileError> {
    seen.push_back(std::stoul(t.pieces[0].blob));
    return std::nullopt;
  };
  EXPECT_FALSE(run_compile_workers(sorted, {}, sink, 4, work));
  // Cell 0 sleeps longest and finishes after others, yet the sink must receive the cells in order.
  EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  seen.clear();
  auto throws = [](std::size_t p) -> Result<TiledCell> {
    // An exception that leaves a thread function ends the whole program, so the runner has to
    // catch it and turn it into an error. The text "boom" is replaced by a general message.
    if (p == 2) throw std::runtime_error("boom");
    return TiledCell{};
  };
  auto e = run_compile_workers(sorted, {}, [](TiledCell&) { return std::optional<CompileError>(); }, 3, throws);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->message, "a chart failed to compile");
  // An empty list of cells is no error.
  EXPECT_FALSE(run_compile_workers({}, {}, sink, 4, work));
  // A requested number is taken as it is, and 0 asks for a default, which must be at least one.
  EXPECT_EQ(available_parallelism(3), 3u);
  EXPECT_GT(available_parallelism(), 0u);
}

TEST(ObjectIndex, GeometryBlobAndSimplification) {
  std::string b = encode_object_geometry({{{-70.5, 41.25}}});
  std::string want;
  // A part starts with its number of points. Coordinates follow as whole numbers of ten-millionths
  // of a degree: -70.5 becomes -705000000. Zigzag keeps small negative values short as varints.
  append_varint(want, 1);
  append_varint(want, zigzag64(-705000000));
  append_varint(want, zigzag64(412500000));
  EXPECT_EQ(b, want);
  EXPECT_EQ(decode_object_geometry(b), (GeoParts{{{-70.5, 41.25}}}));
  std::string two = encode_object_geometry({{{1, 1}, {2, 2}}, {{3, 3}, {4, 4}, {5, 5}}});
  // The missing three bytes belong to the second part. A part that is cut short is dropped whole,
  // and the complete one before it is kept.
  GeoParts cut = decode_object_geometry(std::string_view(two).substr(0, two.size() - 3));
  EXPECT_EQ(cut.size(), 1u);
  // A ring under the 2 m tolerance keeps its own points.
  GeoPart tiny = box(0, 0, 0.00001, 0.00001);
  EXPECT_EQ(simplify_parts_in_metres({tiny}, tiny[0], true), (GeoParts{tiny}));
  // Keys come out sorted whatever the input order, NaN becomes null because JSON has no such
  // number, and quotes are escaped.
  EXPECT_EQ(props_json({{"z", 1.5}, {"a", std::int64_t{-3}}, {"b", true}, {"n", std::nan("")}, {"s", std::string("\"")}}),
            "{\"a\":-3,\"b\":true,\"n\":null,\"s\":\"\\\"\",\"z\":1.5}");
}

// Builds an index entry without cutting any tiles. The feature number is a position in the cell's
// feature list, which supplies the class. The default zooms cover the whole range.
TileFeature object(std::uint8_t layer, ShapeKind shape, GeoParts parts, Properties props, std::uint64_t feature,
                   std::uint8_t minzoom = 0, std::uint8_t maxzoom = 16) {
  TileFeature t;
  t.layer = layer;
  t.shape = shape;
  t.parts = std::move(parts);
  t.props = std::move(props);
  t.feature = feature;
  t.minzoom = minzoom;
  t.maxzoom = maxzoom;
  return t;
}

TEST(Queries, DistancesLayersAndCautionAreas) {
  TempDir dir;
  std::string path = (dir.path / "q.mbtiles").string();
  ASSERT_TRUE(create_mbtiles(path, {}));
  auto w = open_object_index(path, 16);
  ASSERT_TRUE(w) << w.message();
  // The test sits at the equator, where a degree of longitude is as long as one of latitude, so
  // distances are easy to predict.
  const double m = 1 / 111320.0;  // a metre of latitude in degrees
  ChartCell coarse;
  coarse.name = "COARSE.000";
  coarse.scale = 80000;
  // The features need no geometry, since the shapes come from the objects below. The list order
  // must match the feature numbers used there.
  for (const char* cls : {"OBSTRN", "RESARE", "CTNARE", "BOYLAT", "BOYLAT", "DEPARE"}) {
    ChartFeature f;
    f.class_acronym = cls;
    coarse.features.push_back(f);
  }
  GeoPart north_box = box(-0.001, 30 * m, 0.001, 40 * m);  // 30 m north of the origin
  std::vector<TileFeature> objs{
      object(kDangers, ShapeKind::polygon, {north_box}, {{"kind", std::string("obstruction")}}, 0),
      object(kAreas, ShapeKind::polygon, {north_box}, {{"kind", std::string("restricted")}}, 1),
      object(kAreas, ShapeKind::polygon, {box(-0.001, -0.001, 0.001, 0.001)}, {{"kind", std::string("caution")}}, 2),
      object(kMarks, ShapeKind::points, {{{0, 20 * m}}}, {}, 3),
      object(kMarks, ShapeKind::points, {{{0, -20 * m}}}, {}, 4),
      object(kDepare, ShapeKind::polygon, {box(-0.01, -0.01, 0.01, 0.01)}, {{"drval1", 5.0}}, 5)};
  // Coarse before fine: depth_area_at lets the object added later win, so the order of these calls
  // decides its answer.
  ASSERT_TRUE(add_cell_objects(*w, coarse, objs));
  ChartCell fine;
  fine.name = "FINE.000";
  fine.scale = 20000;
  fine.features.resize(1);
  fine.features[0].class_acronym = "DEPARE";
  // Shown from zoom 12 only, which is why the queries at zooms 11 and 14 differ below.
  ASSERT_TRUE(add_cell_objects(*w, fine, {object(kDepare, ShapeKind::polygon, {box(-0.002, -0.002, 0.002, 0.002)},
                                                 {{"drval2", 3.0}}, 0, 12, 16)}));
  // Completes the index; the queries open the file by its path after this.
  ASSERT_TRUE(finish_object_index(*w));

  // The radius of 31 m takes in the two buoys at 20 m and the polygons whose near edge is 30 m
  // away.
  auto near = features_near(path, 0, 0, 14, 31);
  ASSERT_TRUE(near) << near.message();
  std::vector<std::string> layers;
  for (const auto& f : *near) layers.push_back(f.layer);
  // At zoom 14 the finer chart's depth area (shown from zoom 12) hides the coarse caution area:
  // the two buoys at equal distance in id order, then the obstruction polygon 30 m away; the
  // restricted area 30 m away is not returned.
  EXPECT_EQ(layers, (std::vector<std::string>{"marks", "marks", "dangers"}));
  EXPECT_NEAR(near->back().distance, 30, 0.02);
  EXPECT_NEAR((*near)[0].position.y, 20 * m, 1e-7);
  EXPECT_NEAR((*near)[1].position.y, -20 * m, 1e-7);
  // At zoom 11 the finer depth area is not shown, so the caution area is back as a fourth answer.
  // The point lies inside it, so its distance is 0 and it comes first.
  auto z11 = features_near(path, 0, 0, 11, 31);
  ASSERT_TRUE(z11);
  ASSERT_EQ(z11->size(), 4u);
  EXPECT_EQ((*z11)[0].class_acronym, "CTNARE");
  EXPECT_EQ((*z11)[0].distance, 0);
  // A point exactly at the radius is returned, one a millimetre farther is not.
  double d20 = (*near)[0].distance;
  auto has_north_buoy = [&](double radius) {
    auto r = features_near(path, 0, 0, 14, radius);
    return std::any_of(r->begin(), r->end(), [&](const ExplainFeature& f) { return f.position.y > 0 && f.layer == "marks"; });
  };
  EXPECT_TRUE(has_north_buoy(d20));
  EXPECT_FALSE(has_north_buoy(d20 - 0.001));
  // The later (finer) depth area answers; its props lack drval1 (0) and give drval2.
  auto d = depth_area_at(path, 0, 0);
  ASSERT_TRUE(d && d->has_value());
  EXPECT_EQ((*d)->drval1, 0);
  EXPECT_EQ((*d)->drval2, 3);
  // This point is outside the finer box, which ends at 0.002, but inside the coarse one. A missing
  // drval2 stays empty, unlike a missing drval1, which reads as 0.
  auto outer = depth_area_at(path, 0.005, 0.005);
  ASSERT_TRUE(outer && outer->has_value());
  EXPECT_EQ((*outer)->drval1, 5);
  EXPECT_FALSE((*outer)->drval2.has_value());
  // maxzoom 16 at top zoom 16 is stored as 255; objects_in_box without a zoom sees all.
  EXPECT_EQ(one_value(path, "SELECT min(maxzoom) FROM objects"), "255.0");
  // Six coarse objects and one fine one. At zoom 11, on the next line, the fine one drops out and
  // six remain.
  EXPECT_EQ(objects_in_box(path, {-1, -1, 1, 1}, std::nullopt)->size(), 7u);
  EXPECT_EQ(objects_in_box(path, {-1, -1, 1, 1}, 11.0)->size(), 6u);
  EXPECT_EQ(one_value(path, "SELECT group_concat(id) FROM object_charts"), "1,2");
}

TEST(Queries, FailOnFilesWithoutIndex) {
  TempDir dir;
  std::string plain = (dir.path / "plain.mbtiles").string();
  ASSERT_TRUE(create_mbtiles(plain, {}));
  // A file without the index tables and a file that does not exist both give an error from the
  // queries, while read_contours answers with an empty list.
  EXPECT_FALSE(features_near(plain, 0, 0, 10, 10));
  EXPECT_FALSE(objects_in_box(plain, {0, 0, 1, 1}, 3.0));
  EXPECT_FALSE(depth_area_at(plain, 0, 0));
  EXPECT_FALSE(features_near((dir.path / "missing.mbtiles").string(), 0, 0, 10, 10));
  EXPECT_TRUE(read_contours((dir.path / "missing.mbtiles").string()).empty());
  EXPECT_TRUE(read_contours(plain).empty());
  // Creating over an existing file replaces it.
  ASSERT_TRUE(write_mbtiles(plain, {{"name", "x"}}, {{{0, 0, 0}, "abc"}}));
  EXPECT_EQ(one_value(plain, "SELECT tile_row FROM tiles"), "0");
  ASSERT_TRUE(create_mbtiles(plain, {}));
  EXPECT_EQ(one_value(plain, "SELECT count(*) FROM tiles"), "0");
  // The point is 0.001 degrees east of a north-south line: 0.001 * 111320 = 111.32 m. With a
  // factor of 1.0 the latitude does not shorten it.
  double dist = distance_to_parts({{{0, 0}, {0, 1}}}, {0.001, 0.5}, 1.0);
  EXPECT_NEAR(dist, 111.32, 1e-9);
  std::string words = "Buoy";
  append_words(words, {"red", "can"});
  EXPECT_EQ(words, "Buoy red can");
}

// Every answer of a query, one row a line.
std::string rows_of(const std::string& path, const std::string& sql, const std::vector<double>& params = {}) {
  auto db = sqlite::Database::open(path, SQLITE_OPEN_READONLY);
  EXPECT_TRUE(db);
  auto st = db->prepare(sql);
  EXPECT_TRUE(st) << sql;
  // SQLite counts parameters from 1, so params[0] fills ?1.
  for (std::size_t i = 0; i < params.size(); ++i) st->bind(static_cast<int>(i + 1), params[i]);
  std::string out;
  while (true) {
    auto row = st->step();
    // The end of the rows and an error both end the loop, so a failing query shows up as missing
    // lines.
    if (!row || !*row) break;
    // Each value is copied at once, because SQLite's text is only valid until the next step.
    for (int c = 0; c < sqlite3_column_count(st->handle()); ++c) out += std::string(st->column_text(c)) + '|';
    out += '\n';
  }
  return out;
}

// The box tree is packed, not inserted into; it must hold what SQLite's own inserts would
// have stored and answer the same: here against a tree SQLite built from the same boxes.
TEST(Index, PackedBoxTreeMatchesOneSqliteBuilt) {
  TempDir dir;
  std::string path = (dir.path / "packed.mbtiles").string(), ref = (dir.path / "ref.db").string();
  ASSERT_TRUE(create_mbtiles(path, {}));
  auto w = open_object_index(path, 16);
  ASSERT_TRUE(w) << w.message();
  // Spots of both signs that floats cannot hold exactly; enough of them for two levels above
  // the leaves, a cell with no objects, and a cell that fills less than one leaf.
  std::uint64_t seed = 12345;
  // A linear congruential generator that wraps at 64 bits. The top 53 bits divided by 2^53 give a
  // fraction from 0 up to but not including 1, which is then stretched to the range.
  auto next = [&seed](double lo, double hi) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return lo + (hi - lo) * static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  std::vector<GeoPoint> all;
  // An rtree node holds at most 51 such boxes, and two levels reach 51 * 51 = 2601, so 3100 points
  // force a third. The last cell's 30 fill less than one leaf.
  for (std::size_t count : {3100u, 0u, 30u}) {
    ChartCell cell;
    cell.name = "XX" + std::to_string(count) + ".000";
    cell.features.resize(1);
    cell.features[0].class_acronym = "BOYLAT";
    GeoPart points;
    for (std::size_t i = 0; i < count; ++i) points.push_back({next(-80, 80), next(-60, 60)});
    // Keeps the points in the order in which they are added, so that all[i] belongs to id i + 1
    // across the cells. The reference tree relies on this numbering.
    all.insert(all.end(), points.begin(), points.end());
    std::vector<TileFeature> objs;
    if (count) objs.push_back(object(kMarks, ShapeKind::points, {points}, {}, 0));
    ASSERT_TRUE(add_cell_objects(*w, cell, objs));
  }
  ASSERT_TRUE(finish_object_index(*w));
  {
    auto db = sqlite::Database::open(ref, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(db);
    // One transaction around all inserts, so that they are not committed to disk one by one.
    ASSERT_TRUE(db->exec("CREATE VIRTUAL TABLE objects_box USING rtree(id, west, east, south, north); BEGIN;"));
    auto ins = db->prepare("INSERT INTO objects_box VALUES (?1, ?2, ?3, ?4, ?5)");
    ASSERT_TRUE(ins);
    for (std::size_t i = 0; i < all.size(); ++i) {
      // A point is a box with equal sides. SQLite stores 32-bit floats and rounds lower bounds
      // down and upper bounds up, so the packed tree has to round the same way to match.
      ins->bind(1, static_cast<std::int64_t>(i + 1));
      ins->bind(2, all[i].x);
      ins->bind(3, all[i].x);
      ins->bind(4, all[i].y);
      ins->bind(5, all[i].y);
      ASSERT_TRUE(ins->run());
    }
    ASSERT_TRUE(db->exec("COMMIT"));
  }
  EXPECT_EQ(one_value(path, "SELECT rtreecheck('objects_box')"), "ok");
  EXPECT_EQ(one_value(path, "PRAGMA integrity_check"), "ok");
  // Node 1 is the root of an rtree, and its first two bytes hold the depth of the tree, so 0002
  // confirms the two levels above the leaves.
  EXPECT_EQ(one_value(path, "SELECT hex(substr(data, 1, 2)) FROM objects_box_node WHERE nodeno = 1"), "0002");
  const std::string every = "SELECT * FROM objects_box ORDER BY id";
  const std::string stored = rows_of(path, every);
  EXPECT_EQ(stored, rows_of(ref, every));
  // 3100 + 0 + 30 rows; two empty answers would also be equal, so the count is checked as well.
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 3130);
  // Two boxes overlap when each starts before the other ends, in both directions. The parameters
  // are west, east, south and north, and the sorted ids make the text comparable.
  const std::string within =
      "SELECT group_concat(id) FROM (SELECT id FROM objects_box WHERE west <= ?2 AND east >= ?1 AND south <= ?4 "
      "AND north >= ?3 ORDER BY id)";
  for (int q = 0; q < 40; ++q) {
    // The first 20 boxes are at most 2 degrees wide and the rest up to 40, so both small and large
    // parts of the tree are walked. Corners may lie up to 5 degrees beyond the points.
    double x = next(-85, 85), y = next(-65, 65), dx = next(0, q < 20 ? 2 : 40), dy = next(0, q < 20 ? 2 : 40);
    std::vector<double> box{x, x + dx, y, y + dy};
    EXPECT_EQ(rows_of(path, within, box), rows_of(ref, within, box)) << x << " " << y;
  }
  // With no objects at all the tree stays the empty root SQLite made.
  std::string empty = (dir.path / "empty.mbtiles").string();
  ASSERT_TRUE(create_mbtiles(empty, {}));
  auto e = open_object_index(empty, 16);
  ASSERT_TRUE(e);
  ASSERT_TRUE(finish_object_index(*e));
  EXPECT_EQ(one_value(empty, "SELECT rtreecheck('objects_box')"), "ok");
  EXPECT_EQ(one_value(empty, "SELECT count(*) FROM objects_box"), "0");
}

}  // namespace
}  // namespace navorin

// NaN compares false with everything, which breaks the ordering that std::sort requires, so such
// values have to go before the sort. Infinities go too, and the repeated 2 is kept once.
TEST(Compile, ContoursDropNonFiniteDepthsBeforeSorting) {
  std::vector<double> c{10, std::nan(""), 2, std::numeric_limits<double>::infinity(), 2, -std::numeric_limits<double>::infinity(), 5};
  navorin::sort_contours(c);
  EXPECT_EQ(c, (std::vector<double>{2, 5, 10}));
}

namespace navorin {
namespace {

// Every row of the tile set and its object index, in a fixed order.
std::string all_rows(const std::string& path) {
  auto db = sqlite::Database::open(path, SQLITE_OPEN_READONLY);
  std::string out;
  // Blobs are turned into hex so that they can be compared as text, and each query is sorted so
  // that the order of storage does not matter.
  for (const char* q : {"SELECT zoom_level, tile_column, tile_row, hex(tile_data) FROM tiles ORDER BY 1, 2, 3",
                        "SELECT * FROM object_charts ORDER BY 1", "SELECT * FROM object_features ORDER BY 1",
                        "SELECT id, feature, layer, props, shape, minzoom, maxzoom, hex(geom), datum FROM objects ORDER BY 1",
                        "SELECT * FROM objects_box ORDER BY 1"}) {
    auto s = db->prepare(q);
    EXPECT_TRUE(s.ok()) << q;
    if (!s) continue;
    while (true) {
      auto row = s->step();
      if (!row || !*row) break;
      for (int c = 0; c < sqlite3_column_count(s->handle()); ++c) {
        // NULL is written as a word, which keeps it apart from an empty string.
        out += s->column_is_null(c) ? std::string_view("null") : s->column_text(c);
        out += '|';
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace

// Encoding the merge and working out index rows on the workers changes no byte of the set.
TEST(Workers, SameSetWithOneOrManyWorkers) {
  TempDir dir;
  // The scales are mixed and not in order, so sorting and the limits between overlapping cells
  // take part in the comparison. Six workers for four cells also leaves some without a cell of
  // their own.
  std::vector<ChartCell> cells{harbour("XX3COARSE.000", 80000), harbour("XX5FINE.000", 20000),
                               harbour("XX5OTHER.000", 22000), harbour("XX4MID.000", 45000)};
  CellProvider provider = [&cells](std::uint64_t i) -> Result<ChartCell> { return cells[i]; };
  auto go = [](std::uint64_t, std::uint64_t) { return true; };
  std::string one = (dir.path / "one.mbtiles").string(), many = (dir.path / "many.mbtiles").string();
  // Both compiles use the set name "s", so a difference in the rows can only come from the number
  // of workers.
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(compile_charts(cells.size(), provider, "s", one, go, 1)));
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(compile_charts(cells.size(), provider, "s", many, go, 6)));
  std::string a = all_rows(one), b = all_rows(many);
  // Guards against two sets that are equal only because both are nearly empty.
  EXPECT_GT(a.size(), 1000u);
  EXPECT_EQ(a, b);
}

// More cells than workers: each worker's file holds several runs, and the merge of all runs
// gives the same file, byte for byte, as one worker. A cell that fails names itself whatever
// the number of workers, and a failed compile leaves no file behind.
TEST(Workers, ManyCellsMergeToTheSameFileAndFailuresLeaveNothing) {
  TempDir dir;
  std::vector<ChartCell> cells;
  // Scales run from 15000 to 43000 and repeat after five cells, so cells 2 and 7 both have 29000
  // and the order among equals is tested too.
  for (int i = 0; i < 11; ++i)
    cells.push_back(harbour("XX" + std::to_string(3 + i % 3) + "C" + std::to_string(i) + ".000",
                            static_cast<std::uint32_t>(15000 + 7000 * (i % 5))));
  CellProvider provider = [&cells](std::uint64_t i) -> Result<ChartCell> { return cells[i]; };
  auto go = [](std::uint64_t, std::uint64_t) { return true; };
  auto bytes = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  // The same file name in two directories, so that the files written beside each set do not
  // overwrite those of the other.
  std::string one = (dir.path / "one" / "s.mbtiles").string(), many = (dir.path / "many" / "s.mbtiles").string();
  fs::create_directories(dir.path / "one");
  fs::create_directories(dir.path / "many");
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(compile_charts(cells.size(), provider, "s", one, go, 1)));
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(compile_charts(cells.size(), provider, "s", many, go, 3)));
  EXPECT_GT(all_rows(one).size(), 1000u);
  EXPECT_EQ(all_rows(one), all_rows(many));
  // Compared inside EXPECT_TRUE so that a failure does not print two whole binary files.
  EXPECT_TRUE(bytes(one) == bytes(many));

  int calls = 0;
  std::mutex m;
  CellProvider failing = [&](std::uint64_t i) -> Result<ChartCell> {
    if (i == 7) {
      // Several workers may call the provider at the same time, so the shared counter needs the
      // lock.
      std::lock_guard lock(m);
      // The survey reads it first; the second read, while tiling, fails.
      if (++calls > 1) return make_error("XXC7: damaged on second read");
    }
    return cells[i];
  };
  for (unsigned workers : {1u, 4u}) {
    // The counter starts again for each compile; otherwise the survey itself would already fail in
    // the second round.
    calls = 0;
    fs::path out = dir.path / ("failed" + std::to_string(workers));
    fs::create_directories(out);
    auto r = compile_charts(cells.size(), failing, "s", (out / "s.mbtiles").string(), go, workers);
    ASSERT_TRUE(std::holds_alternative<CompileError>(r)) << workers;
    EXPECT_EQ(std::get<CompileError>(r).message, "XXC7: damaged on second read");
    // The directory was empty before, so nothing at all may be left: no set, style, sprites or
    // working files.
    EXPECT_TRUE(fs::is_empty(out)) << workers;
  }
}

}  // namespace navorin

namespace navorin {

// The cutting of one cell is shared among idle workers by zoom and by runs of features; one
// worker cuts each zoom whole. The NOAA cell with a finer harbour chart inside it (so the
// ground fill above the coarse chart's range is cut too) gives the same set, byte for byte.
TEST(Workers, SharedCuttingOfOneCellChangesNoByte) {
  const char* data = std::getenv("NAVORIN_SHARED_DATA");
  std::string base = data ? std::string(data) + "/enc/US4MD81M/US4MD81M.000" : std::string();
  // Without the chart data the test fails rather than being skipped. The empty path is tested
  // first, so an unset variable ends here with the message.
  ASSERT_TRUE(!base.empty() && fs::exists(base)) << "NAVORIN_SHARED_DATA does not hold enc/US4MD81M";
  auto noaa = read_chart_cell_file(base);
  ASSERT_TRUE(noaa) << noaa.message();
  // Both cells are held in memory, so the provider only hands out copies and the workers do not
  // read the chart file again.
  const std::vector<ChartCell> cells{*noaa, harbour("XX5FINE.000", 12000)};
  CellProvider provider = [&cells](std::uint64_t i) -> Result<ChartCell> { return cells[i]; };
  auto go = [](std::uint64_t, std::uint64_t) { return true; };
  auto bytes = [](const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  TempDir dir;
  std::map<unsigned, std::string> files;
  for (unsigned workers : {1u, 8u}) {
    fs::create_directories(dir.path / std::to_string(workers));
    files[workers] = (dir.path / std::to_string(workers) / "s.mbtiles").string();
    auto r = compile_charts(cells.size(), provider, "s", files[workers], go, workers);
    ASSERT_TRUE(std::holds_alternative<CompileSummary>(r)) << compile_error_message(std::get<CompileError>(r));
    // Makes sure that the chart gave enough tiles for the cutting to be shared out at all.
    EXPECT_GT(std::get<CompileSummary>(r).tiles, 100u);
  }
  // The rows are compared before the bytes: if only the second check fails, the contents agree and
  // just the layout of the file differs.
  EXPECT_TRUE(all_rows(files[8]) == all_rows(files[1]));
  EXPECT_TRUE(bytes(files[8]) == bytes(files[1]));
}

}  // namespace navorin
