#include "enc/geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace navorin::enc;

namespace {

// A hand-built topology: nodes (RCNM 120) and edges (RCNM 130) in raw units, COMF 1.
struct Topology {
  CellRecords cell;
  DatasetParameters dp{1, 10, 0, 0, 0};

  void node(std::uint32_t id, RawPoint p) { cell.vectors[vector_key(120, id)].sg2d = {p}; }
  void edge(std::uint32_t id, std::uint32_t from, std::uint32_t to, std::vector<RawPoint> inner = {}) {
    VectorRecord& v = cell.vectors[vector_key(130, id)];
    v.sg2d = std::move(inner);
    v.pointers = {{120, from, 1}, {120, to, 2}};
  }
  FeatureGeometry geometry(std::uint8_t prim, std::vector<SpatialPointer> pointers) {
    FeatureRecord f;
    f.prim = prim;
    f.pointers = std::move(pointers);
    return feature_geometry(f, cell, dp);
  }
};

SpatialPointer edge_ptr(std::uint32_t id, std::uint8_t ornt = 1) { return {130, id, ornt, 1}; }

LonLatList lonlat(std::vector<RawPoint> pts) {
  LonLatList out;
  for (auto p : pts) out.push_back({double(p.x), double(p.y)});
  return out;
}

// The ring from its smallest point on, in its own direction, without the closing point.
LonLatList rotated(LonLatList ring) {
  ring.pop_back();
  auto smallest = std::min_element(ring.begin(), ring.end(), [](auto a, auto b) {
    return std::pair(a.lon, a.lat) < std::pair(b.lon, b.lat);
  });
  std::rotate(ring.begin(), smallest, ring.end());
  return ring;
}

}  // namespace

TEST(FeatureGeometry, PointsAndSoundings) {
  Topology t;
  t.cell.vectors[vector_key(110, 1)].sg2d = {{20, 10}, {30, 40}};
  t.cell.vectors[vector_key(110, 2)].sg3d = {{1, 2, 123}, {3, 4, -5}, {5, 6, 0}};
  t.cell.vectors[vector_key(110, 3)];
  auto point = t.geometry(1, {{110, 1, 1, 1}});
  ASSERT_EQ(point.kind, GeometryKind::Point);
  EXPECT_EQ(point.point, (LonLat{10, 20}));
  auto soundings = t.geometry(1, {{110, 2, 1, 1}});
  ASSERT_EQ(soundings.kind, GeometryKind::Soundings);
  ASSERT_EQ(soundings.soundings.size(), 3u);
  EXPECT_DOUBLE_EQ(soundings.soundings[0].depth, 12.3);
  EXPECT_EQ(soundings.soundings[1].lon, 4);
  EXPECT_EQ(t.geometry(1, {{110, 3, 1, 1}}).kind, GeometryKind::None);  // no coordinates
  EXPECT_EQ(t.geometry(1, {{110, 9, 1, 1}}).kind, GeometryKind::None);  // missing record
  EXPECT_EQ(t.geometry(1, {}).kind, GeometryKind::None);
  EXPECT_EQ(t.geometry(255, {{110, 1, 1, 1}}).kind, GeometryKind::None);
}

TEST(FeatureGeometry, EdgePoints) {
  Topology t;
  t.node(1, {0, 0});
  t.node(2, {0, 10});
  t.edge(5, 1, 2, {{1, 5}});
  t.edge(6, 1, 3);  // end node missing
  EXPECT_EQ(*edge_points(t.cell.vectors, edge_ptr(5)), (RawPointList{{0, 0}, {1, 5}, {0, 10}}));
  EXPECT_EQ(*edge_points(t.cell.vectors, edge_ptr(5, 2)), (RawPointList{{0, 10}, {1, 5}, {0, 0}}));
  EXPECT_FALSE(edge_points(t.cell.vectors, edge_ptr(6)));
  EXPECT_FALSE(edge_points(t.cell.vectors, edge_ptr(7)));
  // Pointers to other record types and unusable edges are left out.
  EXPECT_EQ(edge_pieces(t.cell.vectors, {edge_ptr(5), {120, 1, 1, 1}, edge_ptr(6)}).size(), 1u);
}

TEST(FeatureGeometry, LinesJoinOnlyInPointerOrder) {
  Topology t;
  for (std::uint32_t i = 1; i <= 4; ++i) t.node(i, {0, std::int32_t(i * 10)});
  t.edge(11, 1, 2, {{1, 15}});
  t.edge(12, 2, 3, {{1, 25}});
  t.edge(13, 3, 4, {{1, 35}});
  auto joined = t.geometry(2, {edge_ptr(11), edge_ptr(12), edge_ptr(13)});
  ASSERT_EQ(joined.kind, GeometryKind::Lines);
  ASSERT_EQ(joined.parts.size(), 1u);
  EXPECT_EQ(joined.parts[0], lonlat({{0, 10}, {1, 15}, {0, 20}, {1, 25}, {0, 30}, {1, 35}, {0, 40}}));
  // Out of order, no piece continues the one before it: three lines, nothing searched for.
  EXPECT_EQ(t.geometry(2, {edge_ptr(11), edge_ptr(13), edge_ptr(12)}).parts.size(), 3u);
  EXPECT_EQ(t.geometry(2, {edge_ptr(11), edge_ptr(12), edge_ptr(11)}).parts.size(), 2u);
  // Reversed edges run end node first, and join when the pointers follow one another.
  auto back = t.geometry(2, {edge_ptr(12, 2), edge_ptr(11, 2)});
  ASSERT_EQ(back.parts.size(), 1u);
  EXPECT_EQ(back.parts[0], lonlat({{0, 30}, {1, 25}, {0, 20}, {1, 15}, {0, 10}}));
  EXPECT_EQ(t.geometry(2, {edge_ptr(99)}).kind, GeometryKind::None);
}

TEST(FeatureGeometry, AreaRings) {
  Topology t;
  // A square 1-2-3-4 made of four edges, and a hole 5-6-7 of three.
  t.node(1, {0, 0});
  t.node(2, {0, 10});
  t.node(3, {10, 10});
  t.node(4, {10, 0});
  t.edge(21, 1, 2);
  t.edge(22, 2, 3);
  t.edge(23, 3, 4);
  t.edge(24, 4, 1);
  t.node(5, {2, 2});
  t.node(6, {2, 4});
  t.node(7, {4, 2});
  t.edge(31, 5, 6);
  t.edge(32, 6, 7);
  t.edge(33, 7, 5);
  const LonLatList square = lonlat({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});

  auto in_order = t.geometry(3, {edge_ptr(21), edge_ptr(22), edge_ptr(23), edge_ptr(24)});
  ASSERT_EQ(in_order.kind, GeometryKind::Area);
  EXPECT_EQ(in_order.parts, std::vector<LonLatList>{square});

  // Any order and orientation: one closed ring, the outer one (first pointer) first.
  auto shuffled = t.geometry(3, {edge_ptr(23, 2), edge_ptr(31), edge_ptr(21), edge_ptr(33),
                                 edge_ptr(24), edge_ptr(22, 2), edge_ptr(32, 2)});
  ASSERT_EQ(shuffled.parts.size(), 2u);
  EXPECT_EQ(shuffled.parts[0].front(), shuffled.parts[0].back());
  EXPECT_EQ(shuffled.parts[0].size(), 5u);
  EXPECT_EQ(rotated(shuffled.parts[0]).size(), 4u);
  EXPECT_EQ(shuffled.parts[1].size(), 4u);

  // A gap (edge 23 missing) is closed straight across.
  auto gap = t.geometry(3, {edge_ptr(21), edge_ptr(22), edge_ptr(24)});
  ASSERT_EQ(gap.parts.size(), 1u);
  EXPECT_EQ(gap.parts[0], lonlat({{0, 0}, {0, 10}, {10, 10}, {0, 0}}));

  // One edge whose nodes coincide: a ring at once with 4 points, closed again with 3.
  t.edge(41, 1, 1, {{0, 5}, {5, 5}});
  t.edge(42, 1, 1, {{0, 5}});
  EXPECT_EQ(t.geometry(3, {edge_ptr(41)}).parts[0].size(), 4u);
  auto three = t.geometry(3, {edge_ptr(42)});
  ASSERT_EQ(three.parts.size(), 1u);
  EXPECT_EQ(three.parts[0], lonlat({{0, 0}, {0, 5}, {0, 0}, {0, 0}}));
  EXPECT_EQ(t.geometry(3, {edge_ptr(99)}).kind, GeometryKind::None);
}

TEST(FeatureGeometry, PointListHelpers) {
  RawPointList target{{1, 1}};
  append_skipping_first({{1, 1}, {2, 2}, {3, 3}}, target);
  append_reversed_skipping_last({{9, 9}, {5, 5}, {3, 3}}, target);
  EXPECT_EQ(target, (RawPointList{{1, 1}, {2, 2}, {3, 3}, {5, 5}, {9, 9}}));
  DatasetParameters dp{1e7, 10, 0, 0, 0};
  auto deg = parts_to_degrees({{{385000000, -764000000}}}, dp);
  EXPECT_EQ(deg[0][0], (LonLat{-76.4, 38.5}));
}

TEST(FeatureGeometry, ManyEdgesInAnyOrderMakeOneRing) {
  // A ring of n edges around node 0…n-1, listed backwards with every other edge reversed.
  Topology t;
  const std::uint32_t n = 3000;
  for (std::uint32_t i = 0; i < n; ++i) t.node(i, {std::int32_t(i), std::int32_t(i % 7)});
  std::vector<SpatialPointer> pointers;
  for (std::uint32_t i = 0; i < n; ++i) {
    t.edge(100000 + i, i, (i + 1) % n);
    pointers.push_back(edge_ptr(100000 + i, i % 2 ? 2 : 1));
  }
  std::reverse(pointers.begin(), pointers.end());
  auto g = t.geometry(3, pointers);
  ASSERT_EQ(g.parts.size(), 1u);
  EXPECT_EQ(g.parts[0].size(), n + 1);
  EXPECT_EQ(g.parts[0].front(), g.parts[0].back());
}
