/*
 * Checks tile projection, cutting, simplification, crossings, label points and line splitting
 * against small fixtures whose answers can be worked out by hand. The cutting tests write their
 * shapes mostly in units of one tile, turn them into degrees through local_to_lonlat, and let
 * cut_into_tiles project them back, so expected values read directly as tile coordinates. Since
 * that trip runs in floating point, cuts are compared after rounding to whole units. The remaining
 * tests pass plain numbers, and no state is shared between tests.
 */
#include "tiles/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tiles/features.h"

namespace navorin {
namespace {

GeoPoint local_to_lonlat(unsigned z, std::uint32_t col, std::uint32_t row, double x, double y) {
  // Inverse of the projection, for building fixtures in tile-local units.
  double w = std::ldexp(4096.0, static_cast<int>(z));
  // The 4096.0 factor makes the product a double, so a large column cannot wrap in 32 bits. x and
  // y may lie outside 0..4096: x = -500 in column 300 is x = 3596 in column 299.
  double wx = col * 4096.0 + x, wy = row * 4096.0 + y;
  double lon = wx / w * 360.0 - 180.0;
  // n runs from pi at the top of the world through 0 at the equator to -pi at the bottom, because
  // wy grows downwards while latitude grows upwards.
  double n = 3.14159265358979323846 * (1 - 2 * wy / w);
  double lat = std::atan(std::sinh(n)) * 180.0 / 3.14159265358979323846;
  return {lon, lat};
}

// A ring given in units of tile (col, row) at zoom z.
GeoPart local_ring(unsigned z, std::uint32_t col, std::uint32_t row, const std::vector<std::pair<double, double>>& pts) {
  GeoPart r;
  for (auto [x, y] : pts) r.push_back(local_to_lonlat(z, col, row, x, y));
  return r;
}

TEST(TileMaths, ProjectionAndBounds) {
  GeoPoint c = lonlat_to_world(0, 0, 0);
  EXPECT_DOUBLE_EQ(c.x, 2048);
  EXPECT_NEAR(c.y, 2048, 1e-9);
  // Latitudes past the limit share its y. The result is only close to 0 because the limit is a
  // rounded decimal.
  EXPECT_NEAR(lonlat_to_world(0, 0, 89).y, 0, 1e-7);
  EXPECT_DOUBLE_EQ(lonlat_to_world(0, 0, 89).y, lonlat_to_world(0, 0, 85.05112878).y);
  EXPECT_DOUBLE_EQ(lonlat_to_world(0, -180, 0).x, 0);
  EXPECT_DOUBLE_EQ(lonlat_to_world(0, 180, 0).x, 4096);
  // 57.6 is -122.4 + 180, and 2^26 is 4096 * 2^14, the world's width in tile units at zoom 14.
  EXPECT_NEAR(lonlat_to_world(14, -122.4, 47.6).x, 57.6 / 360 * std::ldexp(1.0, 26), 1e-6);
  auto b = tile_bounds(1, 0, 0);
  EXPECT_DOUBLE_EQ(b[0], -180);
  EXPECT_NEAR(b[1], 0, 1e-12);
  EXPECT_DOUBLE_EQ(b[2], 0);
  EXPECT_NEAR(b[3], 85.0511287798, 1e-9);
  EXPECT_EQ(tiles_covering({-10, -10, 10, 10}, 0), (TileSet{{0, 0}}));
  // The box reaches past the world on every side, yet only the four existing tiles of zoom 1 may
  // come back.
  EXPECT_EQ(tiles_covering({-200, -89, 200, 89}, 1).size(), 4u);
}

TEST(TileMaths, MercatorClampAndProjectionServices) {
  // 1.48 radians is about 84.8 degrees, so this projection clamps earlier than kMaxLatitude does.
  EXPECT_DOUBLE_EQ(mercator_metres({0, 89}).y, mercator_metres({0, 1.48 * 180 / 3.14159265358979323846}).y);
  auto segs = mercator_segments({{{0, 0}, {1, 0}, {1, 1}}, {{2, 2}, {3, 3}}, {{5, 5}}});
  // Two segments come from the first ring, one from the second and none from the single point;
  // open rings are not closed.
  EXPECT_EQ(segs.size(), 3u);
  auto pts = tile_points_in_buffer({{{4160, 0}, {4160.5, 0}, {0, -64}, {0, -64.5}, {10.5, -0.5}}}, {0, 0});
  // Both buffer limits are inclusive, so 4160 and -64 stay while half a unit further is dropped.
  // Halves round away from zero, giving (11, -1).
  EXPECT_EQ(pts, (std::vector<TilePoint>{{4160, 0}, {0, -64}, {11, -1}}));
}

TEST(Cutting, PointsOnBordersAndBuffer) {
  // A point on the border between two tiles at zoom 2 belongs to both.
  GeoPoint border = local_to_lonlat(2, 1, 1, 4096, 2000);
  auto cuts = cut_into_tiles(ShapeKind::points, {{border}}, 2);
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_EQ(cuts[0].x, 1u);
  EXPECT_EQ(cuts[0].shape.parts[0][0].x, 4096);
  EXPECT_EQ(cuts[1].x, 2u);
  EXPECT_EQ(cuts[1].shape.parts[0][0].x, 0);
  // Tiles near column 0 never go negative; zoom 0 has one tile.
  auto west = cut_into_tiles(ShapeKind::points, {{{-179.99, 10}}}, 3);
  // At zoom 3 this point is about 0.9 units from the west edge, within reach of a column -1. As an
  // unsigned number that column would be huge, which the bound of 8 catches.
  for (const auto& c : west) EXPECT_LT(c.x, 8u);
  auto z0 = cut_into_tiles(ShapeKind::points, {{{12, 34}}}, 0);
  ASSERT_EQ(z0.size(), 1u);
  EXPECT_EQ(z0[0].x, 0u);
  EXPECT_EQ(z0[0].y, 0u);
}

TEST(Cutting, LineLeavingTwiceGivesTwoRuns) {
  unsigned z = 10;
  GeoPart line;
  for (auto [x, y] : std::vector<std::pair<double, double>>{{-500, 1000}, {2000, 1000}, {2000, 5000}, {3000, 5000},
                                                            {3000, 2000}, {5000, 2000}})
    line.push_back(local_to_lonlat(z, 300, 400, x, y));
  auto cuts = cut_into_tiles(ShapeKind::lines, {line}, z);
  const TileCut* mine = nullptr;
  for (const auto& c : cuts)
    if (c.x == 300 && c.y == 400) mine = &c;
  ASSERT_NE(mine, nullptr);
  // The line leaves through the bottom at x = 2000 and returns at x = 3000. The stretch at y =
  // 5000 is outside the buffer, so joining the runs would draw a false edge along the border.
  ASSERT_EQ(mine->shape.parts.size(), 2u);
  EXPECT_EQ(mine->shape.parts[0].front(), (TilePoint{-64, 1000}));
  EXPECT_EQ(mine->shape.parts[0].back(), (TilePoint{2000, 4160}));
  EXPECT_EQ(mine->shape.parts[1].front(), (TilePoint{3000, 4160}));
  EXPECT_EQ(mine->shape.parts[1].back(), (TilePoint{4160, 2000}));
}

TEST(Cutting, PolygonWindingAndCollapse) {
  unsigned z = 12;
  auto ring = [&](std::vector<std::pair<double, double>> pts) { return local_ring(z, 100, 100, pts); };
  // Outer ring given with negative area (in y-down units), hole with positive area.
  GeoPart outer = ring({{100, 100}, {100, 3000}, {3000, 3000}, {3000, 100}, {100, 100}});
  GeoPart hole = ring({{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}, {1000, 1000}});
  auto cuts = cut_into_tiles(ShapeKind::polygon, {outer, hole}, z);
  // The ring stays at least 100 units from the tile's borders, beyond the 64 unit buffer, so no
  // neighbour gets a piece.
  ASSERT_EQ(cuts.size(), 1u);
  const auto& parts = cuts[0].shape.parts;
  ASSERT_EQ(parts.size(), 2u);
  auto area = [](const std::vector<TilePoint>& r) {
    std::int64_t a = 0;
    // Twice the signed area; the loop adds no closing edge, so it relies on the last point
    // repeating the first. The outer ring goes in at -16,820,000 and must come out positive, the
    // hole the other way round.
    for (std::size_t i = 0; i + 1 < r.size(); ++i) a += std::int64_t{r[i].x} * r[i + 1].y - std::int64_t{r[i + 1].x} * r[i].y;
    return a;
  };
  EXPECT_GT(area(parts[0]), 0);
  EXPECT_LT(area(parts[1]), 0);
  EXPECT_EQ(parts[0].front(), parts[0].back());
  // A ring below one unit collapses and the polygon gives no cut.
  GeoPart tiny = ring({{10, 10}, {10.3, 10}, {10.3, 10.3}, {10, 10.3}, {10, 10}});
  // All corners round to (10, 10), leaving no area.
  EXPECT_TRUE(cut_into_tiles(ShapeKind::polygon, {tiny}, z).empty());
  // A polygon larger than the tile is clipped to the buffered square.
  GeoPart big = ring({{-1000, -1000}, {5000, -1000}, {5000, 5000}, {-1000, 5000}, {-1000, -1000}});
  for (const auto& c : cut_into_tiles(ShapeKind::polygon, {big}, z))
    for (const auto& p : c.shape.parts[0]) {
      EXPECT_GE(p.x, -64);
      EXPECT_LE(p.x, 4160);
    }
}

// A polygon over 3 x 3 tiles with a hole inside the middle one: every tile gets its piece,
// the middle one alone the hole, and its outer ring is the whole buffered square.
TEST(Cutting, PolygonOverManyTiles) {
  unsigned z = 12;
  auto ring = [&](std::vector<std::pair<double, double>> pts) { return local_ring(z, 100, 100, pts); };
  GeoPart outer = ring({{-3000, -3000}, {-3000, 7000}, {7000, 7000}, {7000, -3000}, {-3000, -3000}});
  GeoPart hole = ring({{1000, 1000}, {2000, 1000}, {2000, 2000}, {1000, 2000}, {1000, 1000}});
  auto cuts = cut_into_tiles(ShapeKind::polygon, {outer, hole}, z);
  // The ring spans -3000..7000, which touches columns and rows 99 to 101. It stops short of the
  // next buffers, which begin at -4032 and 8128.
  ASSERT_EQ(cuts.size(), 9u);
  for (const TileCut& c : cuts) {
    SCOPED_TRACE(testing::Message() << c.x << "/" << c.y);
    bool middle = c.x == 100 && c.y == 100;
    ASSERT_EQ(c.shape.parts.size(), middle ? 2u : 1u);
    for (const auto& part : c.shape.parts)
      for (const TilePoint& p : part) {
        EXPECT_GE(p.x, -64);
        EXPECT_LE(p.x, 4160);
        EXPECT_GE(p.y, -64);
        EXPECT_LE(p.y, 4160);
      }
    if (middle) {
      // The four corners of the buffered square, in either winding.
      std::vector<TilePoint> got(c.shape.parts[0].begin(), c.shape.parts[0].end() - 1);
      // The closing point is left off and the corners sorted, so the check does not depend on
      // where the ring starts. TilePoint defines only equality, hence the explicit order.
      auto less = [](TilePoint a, TilePoint b) { return std::pair(a.x, a.y) < std::pair(b.x, b.y); };
      std::sort(got.begin(), got.end(), less);
      EXPECT_EQ(got, (std::vector<TilePoint>{{-64, -64}, {-64, 4160}, {4160, -64}, {4160, 4160}}));
    }
  }
}

TEST(Cutting, TileSetRejectsFarFeatures) {
  TileSet far{{0, 0}};
  EXPECT_TRUE(cut_into_tiles(ShapeKind::points, {{{10, 10}}}, 8, &far).empty());
  // A box without width or height still covers the tile it lies in.
  TileSet near = tiles_covering({10, 10, 10, 10}, 8);
  EXPECT_EQ(cut_into_tiles(ShapeKind::points, {{{10, 10}}}, 8, &near).size(), 1u);
}

TEST(Simplify, DouglasPeuckerAndRings) {
  GeoPart line{{0, 0}, {5, 7.9}, {10, 0}};
  // The middle point is 7.9 from the chord, under the tolerance of 8, and is dropped; at 8.1 it
  // stays.
  EXPECT_EQ(simplify_line(line, 8).size(), 2u);
  line[1].y = 8.1;
  EXPECT_EQ(simplify_line(line, 8).size(), 3u);
  EXPECT_EQ(simplify_line({{0, 0}, {1, 1}}, 8).size(), 2u);
  // Coincident ends: distance to the end point.
  EXPECT_EQ(simplify_line({{0, 0}, {9, 0}, {0, 0}}, 8).size(), 3u);
  GeoPart square{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  EXPECT_EQ(simplify_ring(square, 8), square);
  EXPECT_TRUE(simplify_ring({}, 8).empty());
  // The first two points both round to (1, -1), and the repeat is removed.
  EXPECT_EQ(round_points({{0.5, -0.5}, {0.6, -0.6}, {2.4, 0}}), (std::vector<TilePoint>{{1, -1}, {2, 0}}));
  // Both points round to (0, 0), and one point is not a line.
  EXPECT_FALSE(finish_line_part({{0.1, 0.1}, {0.2, 0.2}}).has_value());
}

TEST(Crossings, Table) {
  std::vector<Polygon> tri{{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}};
  EXPECT_EQ(polygon_edges(tri).size(), 3u);
  EXPECT_TRUE(polygon_edges({{{{0, 0}}}}).empty());
  struct Seg {
    std::array<double, 4> edge;
    std::vector<double> want;
  } segs[] = {{{1, -1, 1, 1}, {0.5}}, {{1, 0, 1, 1}, {0.5}}, {{2, -1, 2, 1}, {}}, {{0, 1, 2, 1}, {}}};
  // Results are fractions of the way from q to r, so x = 1 gives 0.5. An edge touching the segment
  // with its end counts, one met exactly at r does not, and a parallel one gives nothing.
  for (const auto& s : segs) EXPECT_EQ(segment_crossings({s.edge}, {0, 0}, {2, 0}), s.want);
  GeoParts square{{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}};
  // Crossings follow edge order, not x order: the right side comes before the left.
  EXPECT_EQ(scanline_crossings(square, 2), (std::vector<double>{4, 0}));
  // An edge's lower end counts and its upper end does not, so y = 0 gives two crossings and y = 4
  // none. Horizontal edges add nothing.
  EXPECT_EQ(scanline_crossings(square, 0), (std::vector<double>{4, 0}));
  EXPECT_TRUE(scanline_crossings(square, 4).empty());
  // Crossings behind the origin are kept as negative values.
  EXPECT_EQ(ray_crossings({{2, -1, 2, 1}, {-3, -1, -3, 1}}, {0, 0}, {1, 0}), (std::vector<double>{2, -3}));
  EXPECT_TRUE(ray_crossings({{5, 0, 6, 0}}, {0, 0}, {1, 0}).empty());
  EXPECT_EQ(flagged_points({{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {1, 0, 0, 1}), (std::vector<GeoPoint>{{1, 0}, {4, 0}}));
  using P = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(tile_pairs({3, 4}, {7, 8}), (std::vector<P>{{3, 7}, {3, 8}, {4, 7}, {4, 8}}));
  // Both ranges include their ends, and a reversed one is empty.
  EXPECT_TRUE(tile_pairs({5, 4}, {0, 9}).empty());
  EXPECT_EQ(tile_pairs({2, 2}, {0, 0}), (std::vector<P>{{2, 0}}));
}

TEST(LabelPoints, PolygonsAndLines) {
  // U shape: the box centre lies in the notch.
  GeoParts u{{{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}, {0, 0}}};
  auto lp = polygon_label_point(u);
  ASSERT_TRUE(lp);
  EXPECT_TRUE(point_in_polygon(u, lp->x, lp->y));
  // A hole holding the centre.
  GeoParts holed{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {{4, 4}, {6, 4}, {6, 6}, {4, 6}, {4, 4}}};
  lp = polygon_label_point(holed);
  ASSERT_TRUE(lp);
  EXPECT_FALSE(lp->x == 5 && lp->y == 5);
  EXPECT_TRUE(point_in_polygon(holed, lp->x, lp->y));
  // All points lie on y = 1, so there is no interior to label.
  EXPECT_FALSE(polygon_label_point({{{0, 1}, {5, 1}, {9, 1}, {0, 1}}}));
  // Edges: on the left edge inside, on the right edge outside.
  GeoParts sq{{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}};
  EXPECT_TRUE(point_in_polygon(sq, 0, 2));
  EXPECT_FALSE(point_in_polygon(sq, 4, 2));
  // Two equally long lines: the second is labelled.
  auto a = label_anchor(ShapeKind::lines, {{{0, 0}, {2, 0}}, {{10, 0}, {12, 0}}});
  ASSERT_TRUE(a);
  // 11 is the middle of the second line; the first would give 1.
  EXPECT_DOUBLE_EQ(a->x, 11);
}

TEST(SplitLine, ThroughSquare) {
  std::vector<Polygon> sq{{{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}}};
  auto [in, out] = split_line_by_polygons({{-2, 2}, {6, 2}}, sq);
  ASSERT_EQ(in.size(), 1u);
  ASSERT_EQ(out.size(), 2u);
  // The cut points (0, 2) and (4, 2) appear in both the inner and outer pieces, so no gap opens
  // between them.
  EXPECT_EQ(in[0], (GeoPart{{0, 2}, {4, 2}}));
  EXPECT_EQ(out[0], (GeoPart{{-2, 2}, {0, 2}}));
  EXPECT_EQ(out[1], (GeoPart{{4, 2}, {6, 2}}));
}

TEST(LinePieces, RoundTripAndDrop) {
  TileFeature f;
  f.shape = ShapeKind::lines;
  f.parts = {{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}}, {{4, 4}, {5, 5}}};
  f.props = {{"kind", std::string("cable")}};
  f.layer = kAreas;
  f.minzoom = 9;
  f.maxzoom = 16;
  auto pieces = line_pieces(f);
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].second, 16);
  // Each piece carries its own last zoom, starting at the feature's 16. With minzoom 9, a piece
  // ending at 8 has no zoom left and is dropped, while one ending at 9 keeps a single zoom.
  pieces[0].second = 8;
  pieces[1].second = 9;
  pieces[2].second = 12;
  auto back = piece_features(std::move(pieces), f);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].maxzoom, 9);
  EXPECT_EQ(back[1].maxzoom, 12);
  EXPECT_EQ(back[1].minzoom, 9);
  EXPECT_EQ(back[1].props, f.props);
  EXPECT_TRUE(piece_features({}, f).empty());
}

}  // namespace
}  // namespace navorin
