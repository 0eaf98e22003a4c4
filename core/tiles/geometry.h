// Tile arithmetic, cutting into tiles, simplification, and the small plane-geometry services
// (crossings, inside tests, label points) that the feature converter and the index use.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace navorin {

// A position or a plane point: x is the longitude (or world unit), y the latitude.
struct GeoPoint {
  double x = 0, y = 0;
  bool operator==(const GeoPoint&) const = default;
};
using GeoPart = std::vector<GeoPoint>;
using GeoParts = std::vector<GeoPart>;
using Polygon = GeoParts;  // ring 0 outer, the rest holes

struct TilePoint {
  std::int32_t x = 0, y = 0;
  bool operator==(const TilePoint&) const = default;
};

enum class ShapeKind : std::uint8_t { points = 0, lines = 1, polygon = 2 };

// One feature's shape inside one tile, in tile units (origin top-left, y down).
struct TileShape {
  ShapeKind kind = ShapeKind::points;
  std::vector<std::vector<TilePoint>> parts;  // Points: exactly one part
  bool operator==(const TileShape&) const = default;
};

struct TileCut {
  std::uint8_t z = 0;
  std::uint32_t x = 0, y = 0;
  TileShape shape;
};

// Tiles as (row, column), ordered by row then column.
using TileSet = std::set<std::pair<std::uint32_t, std::uint32_t>>;

constexpr double kMaxLatitude = 85.05112878;
constexpr double kExtent = 4096;
constexpr double kBuffer = 64;

GeoPoint lonlat_to_world(unsigned z, double lon, double lat);
// (west, south, east, north) in degrees.
std::array<double, 4> tile_bounds(unsigned z, std::uint32_t x, std::uint32_t y);
// Box (west, south, east, north).
TileSet tiles_covering(const std::array<double, 4>& box, unsigned z);

std::vector<GeoPart> clip_line(const GeoPart& line);
std::vector<GeoPoint> simplify_line(const GeoPart& points, double tolerance);
std::vector<GeoPoint> simplify_ring(const GeoPart& ring, double tolerance);
std::vector<TilePoint> round_points(const GeoPart& points);
std::optional<std::vector<TilePoint>> finish_line_part(const GeoPart& points);

// The shape in degrees cut into the tiles of zoom z (all tiles, or only those of the set).
std::vector<TileCut> cut_into_tiles(ShapeKind kind, const GeoParts& parts, unsigned z,
                                    const TileSet* tiles = nullptr);

// Projection and point clipping.
std::vector<GeoPoint> world_pixels(const GeoPart& points, unsigned zoom);
GeoParts world_pixel_rings(const GeoParts& rings, unsigned zoom);
std::vector<TilePoint> tile_points_in_buffer(const GeoParts& rings, GeoPoint origin);
// (x0, y0, x1, y1) in spherical web-Mercator metres.
std::vector<std::array<double, 4>> mercator_segments(const GeoParts& rings);
GeoPoint mercator_metres(GeoPoint lonlat);
GeoPoint mercator_degrees(GeoPoint metres);

// Crossings.
std::vector<std::array<double, 4>> polygon_edges(const std::vector<Polygon>& polygons);
std::vector<double> segment_crossings(const std::vector<std::array<double, 4>>& edges, GeoPoint q,
                                      GeoPoint r);
std::vector<double> scanline_crossings(const GeoParts& rings, double y);
std::vector<double> ray_crossings(const std::vector<std::array<double, 4>>& segments,
                                  GeoPoint origin, GeoPoint direction);
std::vector<GeoPoint> flagged_points(const std::vector<GeoPoint>& points,
                                     const std::vector<std::uint8_t>& flags);
std::vector<std::pair<std::uint32_t, std::uint32_t>> tile_pairs(
    std::pair<std::uint32_t, std::uint32_t> outer, std::pair<std::uint32_t, std::uint32_t> inner);

// Label points and inside tests, in plain degrees.
bool point_in_ring(const GeoPart& ring, double x, double y);
bool point_in_polygons(const std::vector<Polygon>& polygons, double x, double y);
bool point_in_polygon(const Polygon& polygon, double x, double y);
std::optional<GeoPoint> polygon_label_point(const GeoParts& rings);
std::optional<GeoPoint> label_anchor(ShapeKind kind, const GeoParts& parts);
// (min x, min y, max x, max y); empty gives (+max, +max, -max, -max).
std::array<double, 4> parts_bbox(const std::vector<const GeoParts*>& shapes);
std::array<double, 4> parts_bbox(const GeoParts& parts);
std::pair<GeoParts, GeoParts> split_line_by_polygons(const GeoPart& line,
                                                     const std::vector<Polygon>& polygons);

// Rounds to the nearest whole number, halves away from zero.
inline double round_half_away(double v) { return std::round(v); }

}  // namespace navorin
