/*
 * Projects longitude/latitude shapes onto the Web Mercator tile grid, cuts them into tiles and
 * answers planar questions about rings and lines. cut_into_tiles projects the parts to world units
 * at one zoom, finds the rows and columns they reach and cuts tile by tile; lines and rings are
 * clipped to the buffered square, simplified, rounded, and dropped if they collapse. Polygons go
 * through column_strip and cut_polygon_tile, points and lines through cut_one_tile. Rings are
 * expected closed, with the first point repeated last, and the outer ring first. Label placement
 * and split_line_by_polygons build on the crossing and point-in-polygon helpers.
 */
#include "tiles/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace navorin {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthRadius = 6378137.0;
constexpr double kLow = -kBuffer;
constexpr double kHigh = kExtent + kBuffer;
constexpr double kTolerance = 8.0;

double clamp_lat(double lat) { return std::clamp(lat, -kMaxLatitude, kMaxLatitude); }

// Clamping first keeps the tangent and 1 / cos away from the poles, where they blow up, and makes
// latitudes past kMaxLatitude count as that limit. The equator gives log(0 + 1) = 0.
double mercator_fraction(double lat) {
  double phi = clamp_lat(lat) * kPi / 180.0;
  return std::log(std::tan(phi) + 1.0 / std::cos(phi)) / kPi;
}

std::uint32_t clamp_index(double v, unsigned z) {
  double top = std::ldexp(1.0, static_cast<int>(z)) - 1;
  // Written as a negation so that NaN, which fails the comparison, also becomes 0 instead of
  // reaching the cast. At zoom 3 top is 7, so 9 becomes 7.
  if (!(v >= 0)) return 0;
  if (v > top) return static_cast<std::uint32_t>(top);
  return static_cast<std::uint32_t>(v);
}

bool inside_square(double x, double y) { return x >= kLow && x <= kHigh && y >= kLow && y <= kHigh; }

// Clipped segment of p→q inside the buffered square, Liang–Barsky.
std::optional<std::pair<GeoPoint, GeoPoint>> clip_segment(GeoPoint p, GeoPoint q) {
  double t0 = 0, t1 = 1;
  double dx = q.x - p.x, dy = q.y - p.y;
  const double ps[4] = {-dx, dx, -dy, dy};
  const double qs[4] = {p.x - kLow, kHigh - p.x, p.y - kLow, kHigh - p.y};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to this edge is either wholly outside it or not limited by it, and the
    // division below needs a nonzero step.
    if (ps[i] == 0) {
      if (qs[i] < 0) return std::nullopt;
      continue;
    }
    double r = qs[i] / ps[i];
    // A negative step enters across this edge and can raise t0, a positive one leaves and can
    // lower t1. Once t0 would pass t1, nothing of the segment is inside.
    if (ps[i] < 0) {
      if (r > t1) return std::nullopt;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return std::nullopt;
      if (r < t1) t1 = r;
    }
  }
  GeoPoint a{p.x + t0 * dx, p.y + t0 * dy};
  GeoPoint b{p.x + t1 * dx, p.y + t1 * dy};
  // Ends that were not clipped are returned bit for bit, since p.x + 1 * dx may round to something
  // other than q.x. clip_line joins segments by comparing these points for equality.
  if (t0 == 0) a = p;
  if (t1 == 1) b = q;
  return std::make_pair(a, b);
}

// Tile and metre coordinates stay far from overflow, so the plain root is exact enough and
// much cheaper than hypot in this innermost loop.
double segment_distance(GeoPoint p, GeoPoint a, GeoPoint b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  auto len = [](double x, double y) { return std::sqrt(x * x + y * y); };
  // A segment without length would divide by zero below, so it is treated as the point a.
  if (dx == 0 && dy == 0) return len(p.x - a.x, p.y - a.y);
  double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
  t = std::clamp(t, 0.0, 1.0);
  return len(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// One Sutherland–Hodgman pass against one edge.
template <typename Inside, typename Cross>
GeoPart clip_pass(const GeoPart& in, Inside inside, Cross cross) {
  GeoPart out;
  if (in.empty()) return out;
  out.reserve(in.size() + 4);
  // Starting from the last point makes the closing edge part of the pass, so the ring must come in
  // open, without its first point repeated.
  GeoPoint prev = in.back();
  bool prev_in = inside(prev);
  for (const GeoPoint& cur : in) {
    bool cur_in = inside(cur);
    if (cur_in) {
      // cross is called just for edges with one end on each side of the limit, so the difference
      // it divides by is not zero.
      if (!prev_in) out.push_back(cross(prev, cur));
      out.push_back(cur);
    } else if (prev_in) {
      out.push_back(cross(prev, cur));
    }
    prev = cur;
    prev_in = cur_in;
  }
  return out;
}

// Shoelace sum over a closed ring; the sign gives the direction. (0,0), (10,0), (10,10), (0,10),
// (0,0) gives 100 + 100 = 200, positive, which is clockwise on screen because y grows downward.
std::int64_t doubled_area(const std::vector<TilePoint>& ring) {
  std::int64_t a = 0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i)
    a += std::int64_t{ring[i].x} * ring[i + 1].y - std::int64_t{ring[i + 1].x} * ring[i].y;
  return a;
}

// World-unit box of every part, so that a tile skips the parts that lie wholly beyond one
// edge of its buffered square: clipping would leave nothing of them anyway.
std::vector<std::array<double, 4>> part_boxes(const GeoParts& world) {
  std::vector<std::array<double, 4>> boxes;
  boxes.reserve(world.size());
  for (const GeoPart& part : world) {
    // A part without points keeps max as its minimum and -max as its maximum, so it counts as
    // beyond the square and is skipped.
    double big = std::numeric_limits<double>::max();
    std::array<double, 4> b{big, big, -big, -big};
    for (const GeoPoint& p : part) {
      b[0] = std::min(b[0], p.x);
      b[1] = std::min(b[1], p.y);
      b[2] = std::max(b[2], p.x);
      b[3] = std::max(b[3], p.y);
    }
    boxes.push_back(b);
  }
  return boxes;
}

bool box_misses_square(const std::array<double, 4>& b, double ox, double oy) {
  return b[2] - ox < kLow || b[0] - ox > kHigh || b[3] - oy < kLow || b[1] - oy > kHigh;
}

// A polygon's rings clipped to one column of tiles: x in the column's units (exact, as the
// column origin is a whole multiple of the extent), y still in world units. Cutting the column
// once, instead of every ring again for every tile, keeps large areas at high zooms linear.
struct ColumnStrip {
  GeoParts rings;                                // open rings, empty where nothing is left
  std::vector<std::pair<double, double>> spans;  // world y range of each ring
};

ColumnStrip column_strip(const GeoParts& world, const std::vector<std::array<double, 4>>& boxes, double ox) {
  auto cross_x = [](double c) {
    return [c](GeoPoint a, GeoPoint b) { return GeoPoint{c, a.y + (b.y - a.y) * (c - a.x) / (b.x - a.x)}; };
  };
  ColumnStrip strip;
  strip.rings.resize(world.size());
  strip.spans.resize(world.size());
  for (std::size_t r = 0; r < world.size(); ++r) {
    // A skipped ring leaves an empty slot instead of closing the gap, because cut_polygon_tile
    // knows the outer ring by its index 0.
    if (boxes[r][2] - ox < kLow || boxes[r][0] - ox > kHigh) continue;
    GeoPart ring;
    ring.reserve(world[r].size());
    for (const GeoPoint& p : world[r]) ring.push_back({p.x - ox, p.y});
    // clip_pass closes the ring by itself, so the repeated point goes; cut_polygon_tile puts it
    // back after its last pass.
    if (ring.size() >= 2 && ring.front() == ring.back()) ring.pop_back();
    ring = clip_pass(ring, [](GeoPoint p) { return p.x >= kLow; }, cross_x(kLow));
    ring = clip_pass(ring, [](GeoPoint p) { return p.x <= kHigh; }, cross_x(kHigh));
    if (ring.empty()) continue;
    auto [lo, hi] = std::minmax_element(ring.begin(), ring.end(), [](GeoPoint a, GeoPoint b) { return a.y < b.y; });
    strip.spans[r] = {lo->y, hi->y};
    strip.rings[r] = std::move(ring);
  }
  return strip;
}

std::optional<TileShape> cut_polygon_tile(const ColumnStrip& strip, double oy) {
  auto cross_y = [](double c) {
    return [c](GeoPoint a, GeoPoint b) { return GeoPoint{a.x + (b.x - a.x) * (c - a.y) / (b.y - a.y), c}; };
  };
  TileShape shape;
  shape.kind = ShapeKind::polygon;
  for (std::size_t r = 0; r < strip.rings.size(); ++r) {
    const GeoPart& cut = strip.rings[r];
    // The emptiness test comes first because the span of an empty ring was never set from real
    // points.
    if (cut.empty() || strip.spans[r].second - oy < kLow || strip.spans[r].first - oy > kHigh) continue;
    GeoPart ring;
    ring.reserve(cut.size());
    for (const GeoPoint& p : cut) ring.push_back({p.x, p.y - oy});
    ring = clip_pass(ring, [](GeoPoint p) { return p.y >= kLow; }, cross_y(kLow));
    ring = clip_pass(ring, [](GeoPoint p) { return p.y <= kHigh; }, cross_y(kHigh));
    if (ring.empty()) continue;
    ring.push_back(ring.front());
    std::vector<TilePoint> rounded = round_points(simplify_ring(ring, kTolerance));
    // A triangle with its first point repeated has four points; fewer, or an area of zero, means
    // that simplifying and rounding flattened the ring.
    if (rounded.size() < 4) continue;
    std::int64_t a = doubled_area(rounded);
    if (a == 0) continue;
    // The vector tile format tells outer rings from holes by direction, so ring 0 is turned to a
    // positive area and the others to a negative one, whatever the source had.
    if ((r == 0 && a < 0) || (r != 0 && a > 0)) std::reverse(rounded.begin(), rounded.end());
    shape.parts.push_back(std::move(rounded));
  }
  if (shape.parts.empty()) return std::nullopt;
  return shape;
}

std::optional<TileShape> cut_one_tile(ShapeKind kind, const GeoParts& world, const std::vector<std::array<double, 4>>& boxes,
                                      double ox, double oy) {
  TileShape shape;
  shape.kind = kind;
  if (kind == ShapeKind::points) {
    std::vector<TilePoint> pts;
    // Points of all parts end up in a single part, the layout the encoders expect of a points
    // shape. The limits are inclusive, so a point near a tile edge appears in each tile whose
    // buffer holds it.
    for (const GeoPart& part : world)
      for (const GeoPoint& p : part) {
        double x = p.x - ox, y = p.y - oy;
        if (inside_square(x, y))
          pts.push_back({static_cast<std::int32_t>(std::round(x)), static_cast<std::int32_t>(std::round(y))});
      }
    if (pts.empty()) return std::nullopt;
    shape.parts.push_back(std::move(pts));
    return shape;
  }
  for (std::size_t i = 0; i < world.size(); ++i) {
    const GeoPart& part = world[i];
    if (box_misses_square(boxes[i], ox, oy)) continue;
    GeoPart local;
    local.reserve(part.size());
    for (const GeoPoint& p : part) local.push_back({p.x - ox, p.y - oy});
    // A line that leaves the square and comes back gives several runs, and each becomes a part of
    // its own.
    for (const GeoPart& run : clip_line(local))
      if (auto done = finish_line_part(run)) shape.parts.push_back(std::move(*done));
  }
  if (shape.parts.empty()) return std::nullopt;
  return shape;
}

}  // namespace

// World units count kExtent per tile, from the north-west corner with y growing south. At zoom 1
// the world is 2 * kExtent wide, so longitude -90 lands at 0.25 * 2 * kExtent, the middle of
// column 0.
GeoPoint lonlat_to_world(unsigned z, double lon, double lat) {
  double w = std::ldexp(kExtent, static_cast<int>(z));
  return {(lon + 180.0) / 360.0 * w, (1.0 - mercator_fraction(lat)) / 2.0 * w};
}

std::array<double, 4> tile_bounds(unsigned z, std::uint32_t x, std::uint32_t y) {
  double n = std::ldexp(1.0, static_cast<int>(z));
  // Undoes the projection for the upper edge of a row. The result is ordered west, south, east,
  // north, so south comes from row y + 1.
  auto lat = [n](double row) { return std::atan(std::sinh(kPi * (1 - 2 * row / n))) * 180.0 / kPi; };
  return {x / n * 360.0 - 180.0, lat(y + 1.0), (x + 1.0) / n * 360.0 - 180.0, lat(y)};
}

namespace {
std::pair<std::uint32_t, std::uint32_t> col_range(double west, double east, unsigned z) {
  double n = std::ldexp(1.0, static_cast<int>(z));
  return {clamp_index(std::floor((west + 180) / 360 * n), z), clamp_index(std::floor((east + 180) / 360 * n), z)};
}
std::pair<std::uint32_t, std::uint32_t> row_range(double south, double north, unsigned z) {
  double n = std::ldexp(1.0, static_cast<int>(z));
  auto row = [&](double lat) { return clamp_index(std::floor((1 - mercator_fraction(lat)) / 2 * n), z); };
  // Rows grow southward, so the north edge gives the lower row and goes first.
  return {row(north), row(south)};
}
}  // namespace

TileSet tiles_covering(const std::array<double, 4>& box, unsigned z) {
  TileSet out;
  auto [c0, c1] = col_range(box[0], box[2], z);
  auto [r0, r1] = row_range(box[1], box[3], z);
  // The counters have 64 bits because a 32-bit one would wrap and never pass r1 if r1 were the
  // largest uint32 value.
  for (std::uint64_t r = r0; r <= r1; ++r)
    for (std::uint64_t c = c0; c <= c1; ++c) out.insert({static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)});
  return out;
}

std::vector<GeoPart> clip_line(const GeoPart& line) {
  std::vector<GeoPart> runs;
  if (line.size() < 2) return runs;
  GeoPart cur;
  // Ends the current run; a run is kept from two points up. clear() brings the moved-from vector
  // back to a known state before it is filled again.
  auto close = [&] {
    if (cur.size() >= 2) runs.push_back(std::move(cur));
    cur.clear();
  };
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    auto seg = clip_segment(line[i], line[i + 1]);
    if (!seg) {
      close();
      continue;
    }
    if (!cur.empty() && cur.back() == seg->first) {
      cur.push_back(seg->second);
    } else {
      close();
      cur.push_back(seg->first);
      cur.push_back(seg->second);
    }
  }
  close();
  return runs;
}

// Douglas–Peucker with an explicit stack, so long lines don't deepen the call stack. A span keeps
// its farthest interior point when that lies more than tolerance from the chord, and both halves
// are then examined. With tolerance 8, (0,0), (5,9), (10,0) keeps its middle point at distance 9,
// while (5,8) in its place would go.
std::vector<GeoPoint> simplify_line(const GeoPart& points, double tolerance) {
  if (points.size() <= 2) return points;
  std::vector<std::uint8_t> keep(points.size(), 0);
  keep.front() = keep.back() = 1;
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, points.size() - 1}};
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    double best = -1;
    std::size_t at = a;
    for (std::size_t i = a + 1; i < b; ++i) {
      double d = segment_distance(points[i], points[a], points[b]);
      if (d > best) {
        best = d;
        at = i;
      }
    }
    if (at != a && best > tolerance) {
      keep[at] = 1;
      stack.push_back({a, at});
      stack.push_back({at, b});
    }
  }
  return flagged_points(points, keep);
}

std::vector<GeoPoint> simplify_ring(const GeoPart& ring, double tolerance) {
  if (ring.empty()) return {};
  // The ends of a closed ring coincide and give no useful chord. The point farthest from the start
  // splits the ring into two chains that are simplified apart, and as an end of both it always
  // stays.
  std::size_t split = 0;
  double best = -1;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    double dx = ring[i].x - ring[0].x, dy = ring[i].y - ring[0].y;
    double d = dx * dx + dy * dy;
    if (d >= best) {
      best = d;
      split = i;
    }
  }
  std::vector<GeoPoint> out =
      simplify_line(GeoPart(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(split) + 1), tolerance);
  std::vector<GeoPoint> tail =
      simplify_line(GeoPart(ring.begin() + static_cast<std::ptrdiff_t>(split), ring.end()), tolerance);
  // The split point ends the first chain and starts the second, so its second copy is left out.
  out.insert(out.end(), tail.begin() + 1, tail.end());
  return out;
}

std::vector<TilePoint> round_points(const GeoPart& points) {
  std::vector<TilePoint> out;
  out.reserve(points.size());
  for (const GeoPoint& p : points) {
    TilePoint t{static_cast<std::int32_t>(std::round(p.x)), static_cast<std::int32_t>(std::round(p.y))};
    // Just neighbours are merged; a line that returns to an earlier point keeps both visits.
    if (out.empty() || !(out.back() == t)) out.push_back(t);
  }
  return out;
}

std::optional<std::vector<TilePoint>> finish_line_part(const GeoPart& points) {
  std::vector<TilePoint> out = round_points(simplify_line(points, kTolerance));
  // A line so short that its points round to one position has no drawable part left.
  if (out.size() < 2) return std::nullopt;
  return out;
}

std::vector<TileCut> cut_into_tiles(ShapeKind kind, const GeoParts& parts, unsigned z, const TileSet* tiles) {
  std::vector<TileCut> cuts;
  if (tiles) {
    std::array<double, 4> box = parts_bbox(parts);
    if (!(box[0] <= box[2])) return cuts;
    auto [c0, c1] = col_range(box[0], box[2], z);
    auto [r0, r1] = row_range(box[1], box[3], z);
    bool any = false;
    for (auto it = tiles->lower_bound({r0, 0}); it != tiles->end() && it->first <= r1; ++it)
      if (it->second >= c0 && it->second <= c1) {
        any = true;
        break;
      }
    if (!any) return cuts;
  }
  GeoParts world;
  if (kind == ShapeKind::points) {
    GeoPart all;
    for (const GeoPart& part : parts)
      for (const GeoPoint& p : part) all.push_back(lonlat_to_world(z, p.x, p.y));
    world.push_back(std::move(all));
  } else {
    world = world_pixel_rings(parts, z);
  }
  double minx = std::numeric_limits<double>::max(), miny = minx, maxx = -minx, maxy = -minx;
  bool any = false;
  for (const GeoPart& part : world)
    for (const GeoPoint& p : part) {
      any = true;
      minx = std::min(minx, p.x);
      miny = std::min(miny, p.y);
      maxx = std::max(maxx, p.x);
      maxy = std::max(maxy, p.y);
    }
  if (!any) return cuts;
  auto trunc_index = [z](double v) {
    double t = std::trunc(v / kExtent);
    return clamp_index(t, z);
  };
  // The buffer widens the range because a shape just outside a tile can still reach into its
  // buffered square. trunc_index then holds the range on the grid at the edges of the world.
  std::uint32_t c0 = trunc_index(minx - kBuffer), c1 = trunc_index(maxx + kBuffer);
  std::uint32_t r0 = trunc_index(miny - kBuffer), r1 = trunc_index(maxy + kBuffer);
  const std::vector<std::array<double, 4>> boxes = part_boxes(world);
  // Built when a column is first visited; tiles come row by row, so each is reused.
  std::vector<std::optional<ColumnStrip>> strips(kind == ShapeKind::polygon ? c1 - c0 + 1 : 0);
  auto visit = [&](std::uint32_t row, std::uint32_t col) {
    std::optional<TileShape> shape;
    if (kind == ShapeKind::polygon) {
      std::optional<ColumnStrip>& strip = strips[col - c0];
      if (!strip) strip = column_strip(world, boxes, col * kExtent);
      shape = cut_polygon_tile(*strip, row * kExtent);
    } else {
      shape = cut_one_tile(kind, world, boxes, col * kExtent, row * kExtent);
    }
    if (shape) cuts.push_back({static_cast<std::uint8_t>(z), col, row, std::move(*shape)});
  };
  if (tiles) {
    // The walk starts at row r0 and stops after row r1, so it relies on the set being ordered by
    // row first, then column.
    for (auto it = tiles->lower_bound({r0, 0}); it != tiles->end() && it->first <= r1; ++it)
      if (it->second >= c0 && it->second <= c1) visit(it->first, it->second);
  } else {
    for (std::uint64_t r = r0; r <= r1; ++r)
      for (std::uint64_t c = c0; c <= c1; ++c) visit(static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c));
  }
  return cuts;
}

std::vector<GeoPoint> world_pixels(const GeoPart& points, unsigned zoom) {
  std::vector<GeoPoint> out;
  out.reserve(points.size());
  for (const GeoPoint& p : points) out.push_back(lonlat_to_world(zoom, p.x, p.y));
  return out;
}

GeoParts world_pixel_rings(const GeoParts& rings, unsigned zoom) {
  GeoParts out;
  out.reserve(rings.size());
  for (const GeoPart& r : rings) out.push_back(world_pixels(r, zoom));
  return out;
}

std::vector<TilePoint> tile_points_in_buffer(const GeoParts& rings, GeoPoint origin) {
  std::vector<TilePoint> out;
  for (const GeoPart& r : rings)
    for (const GeoPoint& p : r) {
      double x = p.x - origin.x, y = p.y - origin.y;
      if (inside_square(x, y))
        out.push_back({static_cast<std::int32_t>(std::round(x)), static_cast<std::int32_t>(std::round(y))});
    }
  return out;
}

GeoPoint mercator_metres(GeoPoint p) {
  // Latitudes past 1.48 radians, about 84.8 degrees, are pulled to that limit, so mercator_degrees
  // does not give them back.
  double phi = std::clamp(p.y * kPi / 180.0, -1.48, 1.48);
  return {p.x * kPi / 180.0 * kEarthRadius, std::log(std::tan(kPi / 4 + phi / 2)) * kEarthRadius};
}

GeoPoint mercator_degrees(GeoPoint m) {
  return {m.x / kEarthRadius * 180.0 / kPi, (2 * std::atan(std::exp(m.y / kEarthRadius)) - kPi / 2) * 180.0 / kPi};
}

std::vector<std::array<double, 4>> mercator_segments(const GeoParts& rings) {
  std::vector<std::array<double, 4>> out;
  for (const GeoPart& r : rings)
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
      GeoPoint a = mercator_metres(r[i]), b = mercator_metres(r[i + 1]);
      out.push_back({a.x, a.y, b.x, b.y});
    }
  return out;
}

std::vector<std::array<double, 4>> polygon_edges(const std::vector<Polygon>& polygons) {
  std::vector<std::array<double, 4>> out;
  for (const Polygon& poly : polygons)
    for (const GeoPart& r : poly)
      for (std::size_t i = 0; i + 1 < r.size(); ++i) out.push_back({r[i].x, r[i].y, r[i + 1].x, r[i + 1].y});
  return out;
}

// Solves q + t(r - q) = e0 + s(e1 - e0) for each edge and returns the t values in edge order. For
// q (0,0), r (10,0) and the edge (4,-5) to (4,5), den is 100, s is 50 / 100 = 0.5 and t is 40 /
// 100 = 0.4.
std::vector<double> segment_crossings(const std::vector<std::array<double, 4>>& edges, GeoPoint q, GeoPoint r) {
  std::vector<double> out;
  double dx = r.x - q.x, dy = r.y - q.y;
  for (const auto& e : edges) {
    double ex = e[2] - e[0], ey = e[3] - e[1];
    double den = ey * dx - ex * dy;
    if (den == 0) continue;
    double s = ((e[0] - q.x) * dy - (e[1] - q.y) * dx) / den;
    if (!(s >= 0 && s <= 1)) continue;
    double t = (ey * (e[0] - q.x) - ex * (e[1] - q.y)) / den;
    // Crossings at the very ends are left out, as split_line_by_polygons already has those points
    // as vertices.
    if (t > 0 && t < 1) out.push_back(t);
  }
  return out;
}

std::vector<double> scanline_crossings(const GeoParts& rings, double y) {
  std::vector<double> out;
  for (const GeoPart& r : rings)
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
      const GeoPoint& a = r[i];
      const GeoPoint& b = r[i + 1];
      // A point exactly on y counts as not above it. So a vertex where the ring passes through the
      // scanline counts once, a horizontal edge not at all, the divisor is never zero, and the
      // crossings of a closed ring come in even numbers.
      if ((a.y > y) != (b.y > y)) out.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
    }
  return out;
}

std::vector<double> ray_crossings(const std::vector<std::array<double, 4>>& segments, GeoPoint o, GeoPoint v) {
  std::vector<double> out;
  for (const auto& sg : segments) {
    double ex = sg[2] - sg[0], ey = sg[3] - sg[1];
    double den = ey * v.x - ex * v.y;
    if (!(std::fabs(den) >= 1e-12)) continue;
    double s = (v.y * (sg[0] - o.x) - v.x * (sg[1] - o.y)) / den;
    if (!(s >= 0 && s <= 1)) continue;
    // The result is in multiples of v and is negative for crossings behind o, which are returned
    // as well.
    out.push_back((ey * (sg[0] - o.x) - ex * (sg[1] - o.y)) / den);
  }
  return out;
}

std::vector<GeoPoint> flagged_points(const std::vector<GeoPoint>& points, const std::vector<std::uint8_t>& flags) {
  std::vector<GeoPoint> out;
  for (std::size_t i = 0; i < points.size() && i < flags.size(); ++i)
    if (flags[i]) out.push_back(points[i]);
  return out;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> tile_pairs(std::pair<std::uint32_t, std::uint32_t> outer,
                                                                std::pair<std::uint32_t, std::uint32_t> inner) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  // Both ranges include their ends, so {2, 2} is one index, and an inverted range stands for none.
  if (outer.first > outer.second || inner.first > inner.second) return out;
  for (std::uint64_t a = outer.first; a <= outer.second; ++a)
    for (std::uint64_t b = inner.first; b <= inner.second; ++b)
      out.push_back({static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)});
  return out;
}

// Even-odd rule: each edge crossed by a ray running right from the point flips the answer. The
// comparison on y counts a vertex shared by two edges once when the ring passes through. The
// closing edge is seen only if the first point is repeated.
bool point_in_ring(const GeoPart& ring, double x, double y) {
  bool in = false;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    const GeoPoint& a = ring[i];
    const GeoPoint& b = ring[i + 1];
    if ((y < a.y) != (y < b.y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in;
}

bool point_in_polygon(const Polygon& poly, double x, double y) {
  if (poly.empty() || poly[0].size() < 2) return false;
  if (!point_in_ring(poly[0], x, y)) return false;
  for (std::size_t h = 1; h < poly.size(); ++h)
    if (poly[h].size() >= 2 && point_in_ring(poly[h], x, y)) return false;
  return true;
}

bool point_in_polygons(const std::vector<Polygon>& polygons, double x, double y) {
  for (const Polygon& p : polygons)
    if (point_in_polygon(p, x, y)) return true;
  return false;
}

std::optional<GeoPoint> polygon_label_point(const GeoParts& rings) {
  if (rings.empty() || rings[0].empty()) return std::nullopt;
  std::array<double, 4> box = parts_bbox(GeoParts{rings[0]});
  if (!(box[0] <= box[2])) return std::nullopt;
  // The middle of the outer ring's box is tried first, but a hole or a concave side can leave it
  // outside the polygon.
  GeoPoint centre{(box[0] + box[2]) / 2, (box[1] + box[3]) / 2};
  if (point_in_polygon(rings, centre.x, centre.y)) return centre;
  std::optional<GeoPoint> best;
  double width = -1;
  // The middle height comes first, and a later stretch has to be strictly wider to replace it. A U
  // with arms from 0 to 2 and 8 to 10 in x gives the crossings 0, 2, 8, 10, two stretches of width
  // 2, and the label goes to x = 1.
  for (double f : {0.5, 0.35, 0.65, 0.2, 0.8}) {
    double y = box[1] + (box[3] - box[1]) * f;
    std::vector<double> xs = scanline_crossings(rings, y);
    std::sort(xs.begin(), xs.end());
    // Sorted crossings pair up as entry and exit, hole edges included, so each pair spans the
    // polygon's inside.
    for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
      double w = xs[i + 1] - xs[i];
      if (w > width) {
        width = w;
        best = GeoPoint{(xs[i] + xs[i + 1]) / 2, y};
      }
    }
  }
  return best;
}

std::optional<GeoPoint> label_anchor(ShapeKind kind, const GeoParts& parts) {
  if (kind == ShapeKind::points) {
    for (const GeoPart& p : parts)
      if (!p.empty()) return p.front();
    return std::nullopt;
  }
  if (kind == ShapeKind::polygon) return polygon_label_point(parts);
  auto seg_len = [](GeoPoint a, GeoPoint b) {
    // A degree of longitude shrinks with the cosine of the latitude, so at 60 degrees it counts
    // half as much as a degree of latitude.
    return std::hypot(std::cos(a.y * kPi / 180.0) * (b.x - a.x), b.y - a.y);
  };
  const GeoPart* longest = nullptr;
  double best = -1;
  for (const GeoPart& p : parts) {
    double len = 0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) len += seg_len(p[i], p[i + 1]);
    if (len >= best) {
      best = len;
      longest = &p;
    }
  }
  if (!longest || longest->empty()) return std::nullopt;
  // Walks to the half-way point: segments of length 3 and 5 give half = 4, so the anchor lies (4 -
  // 3) / 5 = 0.2 along the second.
  double half = best / 2, walked = 0;
  const GeoPart& p = *longest;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    double len = seg_len(p[i], p[i + 1]);
    if (!(len > 0)) continue;
    if (walked + len >= half) {
      double t = (half - walked) / len;
      return GeoPoint{p[i].x + t * (p[i + 1].x - p[i].x), p[i].y + t * (p[i + 1].y - p[i].y)};
    }
    walked += len;
  }
  // Reached by a line without length, such as a single point.
  return p.front();
}

std::array<double, 4> parts_bbox(const GeoParts& parts) {
  double big = std::numeric_limits<double>::max();
  std::array<double, 4> b{big, big, -big, -big};
  for (const GeoPart& part : parts)
    for (const GeoPoint& p : part) {
      b[0] = std::min(b[0], p.x);
      b[1] = std::min(b[1], p.y);
      b[2] = std::max(b[2], p.x);
      b[3] = std::max(b[3], p.y);
    }
  return b;
}

std::array<double, 4> parts_bbox(const std::vector<const GeoParts*>& shapes) {
  double big = std::numeric_limits<double>::max();
  std::array<double, 4> b{big, big, -big, -big};
  for (const GeoParts* s : shapes) {
    auto one = parts_bbox(*s);
    // The inverted box of an empty shape changes nothing here, because its max and -max lose to
    // real coordinates.
    b[0] = std::min(b[0], one[0]);
    b[1] = std::min(b[1], one[1]);
    b[2] = std::max(b[2], one[2]);
    b[3] = std::max(b[3], one[3]);
  }
  return b;
}

// Adds a vertex at each crossing with a polygon edge, then sorts the small segments by whether
// their midpoint is inside. The first list gets the inside pieces, the second the others. A line
// from x = 0 to 10 through a square from 4 to 6 is cut at 4 and 6; the midpoints 2, 5 and 8 give
// one piece inside and two outside.
std::pair<GeoParts, GeoParts> split_line_by_polygons(const GeoPart& line, const std::vector<Polygon>& polygons) {
  std::pair<GeoParts, GeoParts> out;
  if (line.size() < 2) return out;
  auto edges = polygon_edges(polygons);
  GeoPart dense{line[0]};
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    GeoPoint a = line[i], b = line[i + 1];
    std::vector<double> ts = segment_crossings(edges, a, b);
    // The crossings come in edge order and need sorting, or dense would run back and forth along
    // the segment.
    std::sort(ts.begin(), ts.end());
    for (double t : ts) dense.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    dense.push_back(b);
  }
  GeoPart piece{dense[0]};
  bool state = false;
  for (std::size_t i = 0; i + 1 < dense.size(); ++i) {
    GeoPoint m{(dense[i].x + dense[i + 1].x) / 2, (dense[i].y + dense[i + 1].y) / 2};
    bool in = point_in_polygons(polygons, m.x, m.y);
    if (i == 0) {
      state = in;
    } else if (in != state) {
      if (piece.size() > 1) (state ? out.first : out.second).push_back(std::move(piece));
      // The new piece starts at the point where the old one ended, so neighbouring pieces touch.
      piece = GeoPart{dense[i]};
      state = in;
    }
    piece.push_back(dense[i + 1]);
  }
  (state ? out.first : out.second).push_back(std::move(piece));
  return out;
}

}  // namespace navorin
