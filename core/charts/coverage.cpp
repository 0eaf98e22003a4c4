// Coverage of the installed detailed charts and the veil over the rest of the world. The
// boolean work runs on Clipper's integer grid (1e-7 degree).
#include <polyclipping/clipper.hpp>

#include <cmath>

#include <nlohmann/json.hpp>

#include "charts/charts.h"

namespace navorin::charts {

namespace {

// Grid steps per degree: 12.3456789° becomes 123456789. to_path and to_ring must use the same
// factor.
constexpr double kScale = 1e7;
// The latitude at which the square Web Mercator world map ends; the veil reaches no further.
constexpr double kMercatorLat = 85.05112878;

// Points with a NaN or infinite coordinate are dropped, since they can't be rounded to an integer.
// The closing point goes too, as Clipper closes polygon paths by itself; the result may therefore
// be too short for an area, which callers test.
ClipperLib::Path to_path(const Ring& ring) {
  ClipperLib::Path p;
  p.reserve(ring.size());
  for (const Point& pt : ring) {
    if (!std::isfinite(pt[0]) || !std::isfinite(pt[1])) continue;
    p.emplace_back(static_cast<ClipperLib::cInt>(std::llround(pt[0] * kScale)),
                   static_cast<ClipperLib::cInt>(std::llround(pt[1] * kScale)));
  }
  if (p.size() > 1 && p.front() == p.back()) p.pop_back();
  return p;
}

// Puts the closing point back, so a triangle of 3 vertices becomes a ring of 4 points. An empty
// path stays empty.
Ring to_ring(const ClipperLib::Path& p) {
  Ring r;
  r.reserve(p.size() + 1);
  for (const auto& ip : p) r.push_back({static_cast<double>(ip.X) / kScale, static_cast<double>(ip.Y) / kScale});
  if (!r.empty()) r.push_back(r.front());
  return r;
}

// In Clipper's tree the levels alternate between outlines and holes, so node must be the root or a
// hole. Each polygon is its outline followed by its direct holes; an island in a hole becomes a
// polygon of its own, placed before the one around it.
void collect(const ClipperLib::PolyNode& node, MultiPolygon& out) {
  for (const ClipperLib::PolyNode* outer : node.Childs) {
    Polygon poly{to_ring(outer->Contour)};
    for (const ClipperLib::PolyNode* hole : outer->Childs) {
      poly.push_back(to_ring(hole->Contour));
      collect(*hole, out);  // islands inside the hole
    }
    out.push_back(std::move(poly));
  }
}

// Outlines and holes land in one flat list without their roles, so the list has to be clipped with
// the even-odd rule for holes to stay open.
ClipperLib::Paths to_paths(const MultiPolygon& mp) {
  ClipperLib::Paths out;
  for (const Polygon& poly : mp)
    for (const Ring& r : poly)
      if (auto p = to_path(r); p.size() > 2) out.push_back(std::move(p));
  return out;
}

}  // namespace

// Splits a ring across the 180° meridian into parts that lie within -180 to 180. A ring counts as
// crossing if it has points on both sides and each lies beyond 90° east or west; one point nearer
// to Greenwich returns it unchanged.
std::vector<Ring> world_rings(const Ring& ring) {
  bool east = false, west = false;
  for (const Point& p : ring) {
    if (p[0] > 90)
      east = true;
    else if (p[0] < -90)
      west = true;
    else
      return {ring};
  }
  if (!east || !west) return {ring};
  // Read as it stands the ring would run the long way round the world: unwrap it past 180°
  // and cut it there.
  Ring unwrapped = ring;
  // A ring from 170 to -170 now runs from 170 to 190.
  for (Point& p : unwrapped)
    if (p[0] < 0) p[0] += 360;
  std::vector<Ring> out;
  // The first pass cuts out 0 to 180, giving 170 to 180. The second cuts out 180 to 360, giving
  // 180 to 190, and shifts it to -180 to -170.
  for (double shift : {0.0, -360.0}) {
    double lo = shift == 0 ? 0 : 180, hi = shift == 0 ? 180 : 360;
    ClipperLib::Clipper c;
    c.AddPath(to_path(unwrapped), ClipperLib::ptSubject, true);
    c.AddPath(to_path(Ring{{lo, -90}, {hi, -90}, {hi, 90}, {lo, 90}, {lo, -90}}), ClipperLib::ptClip, true);
    ClipperLib::Paths part;
    c.Execute(ClipperLib::ctIntersection, part, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    for (const auto& path : part) {
      Ring r = to_ring(path);
      for (Point& p : r) p[0] += shift;
      // Rings are closed here, so a triangle has 4 points and anything smaller has no area.
      if (r.size() > 3) out.push_back(std::move(r));
    }
  }
  return out;
}

// Source and name must both match, as the same name may occur under two sources.
bool is_installed(const CatalogueEntry& e, const std::vector<InstalledChart>& installed) {
  for (const auto& r : installed)
    if (r.source == e.source && r.name == e.name) return true;
  return false;
}

// Takes installed entries of band 3 and above. Every coverage ring adds its area to the union;
// none is treated as a hole.
MultiPolygon coverage_union(const Catalogue& entries, const std::vector<InstalledChart>& installed) {
  ClipperLib::Paths current;
  for (const CatalogueEntry& e : entries) {
    if (e.band <= 2 || !is_installed(e, installed)) continue;
    for (const Ring& whole : e.coverage)
      for (const Ring& ring : world_rings(whole)) {
        if (ring.size() <= 2) continue;
        ClipperLib::Path p = to_path(ring);
        if (p.size() < 3) continue;
        // Rings are joined one by one: under the even-odd rule, two overlapping rings in the same
        // subject would cancel out where they overlap.
        ClipperLib::Clipper c;
        c.AddPaths(current, ClipperLib::ptSubject, true);
        c.AddPath(p, ClipperLib::ptClip, true);
        ClipperLib::Paths next;
        c.Execute(ClipperLib::ctUnion, next, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        current = std::move(next);
      }
  }
  // This last union adds no area. It turns the flat paths into a tree, which tells collect which
  // hole belongs to which outline.
  ClipperLib::Clipper c;
  c.AddPaths(current, ClipperLib::ptSubject, true);
  ClipperLib::PolyTree tree;
  c.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  MultiPolygon out;
  collect(tree, out);
  return out;
}

// The world rectangle minus the coverage. Gaps inside the coverage come back as separate veiled
// polygons. With no coverage the whole rectangle is returned without clipping.
MultiPolygon veil_polygons(const MultiPolygon& coverage) {
  Ring world{{-180, -kMercatorLat}, {180, -kMercatorLat}, {180, kMercatorLat}, {-180, kMercatorLat}, {-180, -kMercatorLat}};
  if (coverage.empty()) return {Polygon{world}};
  ClipperLib::Clipper c;
  c.AddPath(to_path(world), ClipperLib::ptSubject, true);
  c.AddPaths(to_paths(coverage), ClipperLib::ptClip, true);
  ClipperLib::PolyTree tree;
  c.Execute(ClipperLib::ctDifference, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  MultiPolygon out;
  collect(tree, out);
  return out;
}

// Returns the highest band at the point among installed charts, then among the others; 0 means
// none. An installed band 3 and a missing band 5 give {3, 5}. Withdrawn entries count for neither,
// even when installed.
std::pair<std::uint8_t, std::uint8_t> best_bands_at(const Catalogue& entries,
                                                    const std::vector<InstalledChart>& installed, double lon,
                                                    double lat) {
  std::uint8_t mine = 0, other = 0;
  for (const CatalogueEntry& e : entries) {
    if (e.withdrawn) continue;
    bool holds = false;
    for (const Ring& ring : e.coverage) {
      if (ring.size() < 2) continue;
      if (ring_holds_point(ring, lon, lat)) {
        holds = true;
        break;
      }
    }
    if (!holds) continue;
    if (is_installed(e, installed))
      mine = std::max(mine, e.band);
    else
      other = std::max(other, e.band);
  }
  return {mine, other};
}

// Nests polygons, rings and points as a GeoJSON MultiPolygon, longitude first. Rings are written
// as given, so they must already be closed, as to_ring leaves them. An empty veil gives an empty
// coordinates array.
std::string veil_geojson_text(const MultiPolygon& veil) {
  nlohmann::json coords = nlohmann::json::array();
  for (const Polygon& poly : veil) {
    nlohmann::json p = nlohmann::json::array();
    for (const Ring& r : poly) {
      nlohmann::json ring = nlohmann::json::array();
      for (const Point& pt : r) ring.push_back({pt[0], pt[1]});
      p.push_back(std::move(ring));
    }
    coords.push_back(std::move(p));
  }
  nlohmann::json f = {{"geometry", {{"coordinates", std::move(coords)}, {"type", "MultiPolygon"}}},
                      {"properties", nlohmann::json::object()},
                      {"type", "Feature"}};
  return f.dump();
}

}  // namespace navorin::charts
