// S-57 cells at the edges of the world, read from disk and compiled: a vertex far outside it
// (two flipped bytes in a real cell did that) and a cell across the 180° meridian.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "enc/test_cells.h"
#include "sqlite/sqlite.h"
#include "tiles/tiles.h"

namespace navorin {
namespace {

namespace fs = std::filesystem;
namespace t = enc::testing;

constexpr std::uint16_t kDepare = 42, kMcovr = 302, kBoylat = 17, kCoalne = 30;
constexpr std::uint16_t kCatcov = 18, kDrval1 = 87, kDrval2 = 88;

struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/navorin-edge-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
};

// Degrees as stored with COMF 1e6, so that 1000° still fits a 32-bit coordinate.
t::Yx at(double lat, double lon) {
  return {static_cast<std::int32_t>(lat * 1e6), static_cast<std::int32_t>(lon * 1e6)};
}

// A cell at 1:1,500,000: coverage and one depth area on a ring of four corners, a buoy, and
// a coast line through `coast`.
std::string cell_file(std::vector<t::Yx> ring, t::Yx buoy, std::vector<t::Yx> coast) {
  std::vector<t::Yx> inner(ring.begin() + 1, ring.end());
  std::vector<t::Yx> coast_inner(coast.begin() + 1, coast.end() - 1);
  return t::file({
      t::record({{"0001", "x"}, {"DSID", t::dsid("XX3EDGE.000", "1", "0")}}),
      t::record({{"0001", "x"}, {"DSPM", t::dspm(1000000, 10, 1500000)}}),
      t::node_record(1, ring[0]),
      t::edge_record(2, 1, 1, inner),
      t::record({{"0001", "x"}, {"VRID", t::vrid(110, 3)}, {"SG2D", t::sg2d({buoy})}}),
      t::node_record(4, coast.front()),
      t::node_record(5, coast.back()),
      t::edge_record(6, 4, 5, coast_inner),
      t::feature_record(10, 3, kMcovr, {{kCatcov, "1"}}, {{130, 2}}),
      t::feature_record(11, 3, kDepare, {{kDrval1, "5"}, {kDrval2, "10"}}, {{130, 2}}),
      t::feature_record(12, 1, kBoylat, {{4, "2"}, {75, "3"}}, {{110, 3}}),
      t::feature_record(13, 2, kCoalne, {}, {{130, 6}}),
  });
}

std::string write(const fs::path& dir, const std::string& name, const std::string& bytes) {
  std::string path = (dir / name).string();
  EXPECT_TRUE(write_file_atomic(path, bytes).ok());
  return path;
}

CompileResult compile_files(const std::vector<std::string>& cells, const std::string& out) {
  CellProvider provider = [&](std::uint64_t i) { return read_chart_cell_file(cells.at(i)); };
  return compile_charts(cells.size(), provider, "edge", out, [](std::uint64_t, std::uint64_t) { return true; }, 2);
}

std::set<std::uint32_t> columns(const std::string& mbtiles, int z) {
  std::set<std::uint32_t> out;
  auto db = sqlite::Database::open(mbtiles, SQLITE_OPEN_READONLY);
  auto st = db->prepare("SELECT DISTINCT tile_column FROM tiles WHERE zoom_level = ?1");
  st->bind(1, std::int64_t{z});
  while (true) {
    auto row = st->step();
    if (!row || !*row) break;
    out.insert(static_cast<std::uint32_t>(st->column_int(0)));
  }
  return out;
}

// Before, a vertex at 1000° reached the tile cutter and the compile grew without bound.
TEST(EdgeCells, VertexOutsideTheWorldIsLeftOutWithAWarning) {
  TempDir dir;
  std::string cell = write(dir.path, "XX3EDGE.000",
                           cell_file({at(-16, 170), at(-16, 172), at(-18, 172), at(-18, 170)}, at(-17, 171),
                                     {at(-16.5, 170.5), at(-16.6, 1000), at(-16.7, 171.5)}));
  std::string out = (dir.path / "edge.mbtiles").string();
  auto r = compile_files({cell}, out);
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(r)) << compile_error_message(std::get<CompileError>(r));
  const auto& s = std::get<CompileSummary>(r);
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_EQ(s.warnings[0],
            "XX3EDGE.000: feature 4 (COALNE) has a position outside the world (longitude 1000, latitude -16.6); "
            "its geometry is left out");
  EXPECT_LT(s.tiles, 2000u);
  EXPECT_NEAR(s.bounds[0], 170, 1e-9);
  EXPECT_NEAR(s.bounds[2], 172, 1e-9);
  auto d = depth_area_at(out, 171, -17);
  ASSERT_TRUE(d && d->has_value());
}

// Before, a cell from 177°E to 177°W became one area from 177°W to 177°E: half a million
// tiles, and its depth area found at 0°.
TEST(EdgeCells, CellAcrossTheAntimeridianIsCutThere) {
  TempDir dir;
  std::string cell = write(dir.path, "XX3EDGE.000",
                           cell_file({at(-16, 177), at(-16, -177), at(-18, -177), at(-18, 177)}, at(-17, -178),
                                     {at(-16.5, 178), at(-16.6, 179.5), at(-16.7, -179)}));
  std::string out = (dir.path / "edge.mbtiles").string();
  auto r = compile_files({cell}, out);
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(r)) << compile_error_message(std::get<CompileError>(r));
  const auto& s = std::get<CompileSummary>(r);
  EXPECT_TRUE(s.warnings.empty());
  EXPECT_LT(s.tiles, 2000u);
  // West edge east of the east edge: the set lies across 180°.
  EXPECT_NEAR(s.bounds[0], 177, 1e-9);
  EXPECT_NEAR(s.bounds[1], -18, 1e-9);
  EXPECT_NEAR(s.bounds[2], -177, 1e-9);
  EXPECT_NEAR(s.bounds[3], -16, 1e-9);
  // Tiles on both sides: the last columns of the world and the first ones.
  auto cols = columns(out, 8);
  ASSERT_FALSE(cols.empty());
  EXPECT_EQ(*cols.begin(), 0u);
  EXPECT_EQ(*cols.rbegin(), 255u);
  for (std::uint32_t c : cols) EXPECT_TRUE(c <= 2 || c >= 253) << c;
  for (double lon : {178.0, -178.0, 179.99, -179.99}) {
    auto d = depth_area_at(out, lon, -17);
    ASSERT_TRUE(d && d->has_value()) << lon;
    EXPECT_EQ((*d)->drval1, 5);
  }
  auto far = depth_area_at(out, 0, -17);
  ASSERT_TRUE(far);
  EXPECT_FALSE(far->has_value());
  auto center = [&] {
    auto db = sqlite::Database::open(out, SQLITE_OPEN_READONLY);
    auto st = db->prepare("SELECT value FROM metadata WHERE name = 'center'");
    auto row = st->step();
    return std::string(st->column_text(0));
  }();
  EXPECT_EQ(center, "180,-17,14");
}

// Before, the two halves of a cell cut at 180° were two charts in the object index, and the
// compile's progress ran past the tiling's share and back when the merge began.
TEST(EdgeCells, CellCutAt180IsOneChartAndProgressOnlyGrows) {
  TempDir dir;
  std::string across = write(dir.path, "XX3EDGE.000",
                             cell_file({at(-16, 177), at(-16, -177), at(-18, -177), at(-18, 177)}, at(-17, -178),
                                       {at(-16.5, 178), at(-16.6, 179.5), at(-16.7, -179)}));
  fs::create_directories(dir.path / "b");
  std::string plain = write(dir.path / "b", "XX3EDGE.000",
                            cell_file({at(-16, 170), at(-16, 172), at(-18, 172), at(-18, 170)}, at(-17, 171),
                                      {at(-16.5, 170.5), at(-16.6, 171), at(-16.7, 171.5)}));
  std::string out = (dir.path / "edge.mbtiles").string();
  std::vector<std::string> cells{across, plain};
  std::vector<std::pair<std::uint64_t, std::uint64_t>> seen;
  CellProvider provider = [&](std::uint64_t i) { return read_chart_cell_file(cells.at(i)); };
  auto r = compile_charts(cells.size(), provider, "edge", out, [&](std::uint64_t d, std::uint64_t t) {
    seen.emplace_back(d, t);
    return true;
  }, 2);
  ASSERT_TRUE(std::holds_alternative<CompileSummary>(r)) << compile_error_message(std::get<CompileError>(r));
  ASSERT_FALSE(seen.empty());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].second, 6u);
    EXPECT_LE(seen[i].first, seen[i].second) << "report " << i;
    if (i) {
      EXPECT_GE(seen[i].first, seen[i - 1].first) << "report " << i << " ran backwards";
    }
  }
  auto db = sqlite::Database::open(out, SQLITE_OPEN_READONLY);
  auto charts = db->prepare("SELECT group_concat(id || ':' || name, ' ') FROM object_charts");
  ASSERT_TRUE(charts);
  auto row = charts->step();
  ASSERT_TRUE(row && *row);
  EXPECT_EQ(std::string(charts->column_text(0)), "1:XX3EDGE 2:XX3EDGE");
  // Features of both halves point at the one row of their cell.
  auto halves = db->prepare("SELECT count(DISTINCT chart) FROM object_features");
  ASSERT_TRUE(halves);
  row = halves->step();
  ASSERT_TRUE(row && *row);
  EXPECT_EQ(halves->column_int(0), 2);
}

// Before, a FIFO named as a cell hung the reader until something wrote to it.
TEST(EdgeCells, FifoNamedAsACellIsRefused) {
  TempDir dir;
  std::string fifo = (dir.path / "XX3EDGE.000").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto r = compile_files({fifo}, (dir.path / "edge.mbtiles").string());
  ASSERT_TRUE(std::holds_alternative<CompileError>(r));
  EXPECT_EQ(std::get<CompileError>(r).message, "cannot read " + fifo + ": it is not a regular file");
  EXPECT_FALSE(fs::exists(dir.path / "edge.mbtiles"));
}

}  // namespace
}  // namespace navorin
