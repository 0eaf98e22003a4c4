/*
 * Handles chart cells at the edges of the world. drop_outside_world should come first, since the
 * later steps take longitudes to lie within ±180. crosses_antimeridian then tells whether a cell
 * needs split_at_antimeridian, which shifts western longitudes by 360, clips each geometry at x =
 * 180 and shifts the western half back. union_bounds works apart from these, on boxes alone, and
 * treats longitudes as a circle.
 */
#include "tiles/meridian.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "tiles/mbtiles.h"

namespace navorin {

namespace {

constexpr double kBig = std::numeric_limits<double>::max();

bool inside_world(double lon, double lat) {
  return std::isfinite(lon) && std::isfinite(lat) && lon >= -180 && lon <= 180 && lat >= -90 && lat <= 90;
}

// Features are counted from 1 in messages, so index 0 reads "feature 1".
std::string feature_text(const ChartFeature& f, std::size_t i) {
  return "feature " + std::to_string(i + 1) + (f.class_acronym ? " (" + *f.class_acronym + ")" : std::string());
}

std::string degrees_text(double lon, double lat) {
  return "longitude " + plain_number(lon) + ", latitude " + plain_number(lat);
}

// Longitudes west of 0 moved past 180, so that the cell is one run from 90 to 270.
double unwrap(double lon) { return lon < 0 ? lon + 360 : lon; }

// The pieces of a line on one side of x = 180 (side < 0: up to it, > 0: from it).
std::vector<GeoPart> clip_line_at(const GeoPart& line, int side) {
  std::vector<GeoPart> out;
  GeoPart cur;
  // A vertex at exactly 180 is inside for both sides, so the two halves of a line meet there.
  auto in = [&](const GeoPoint& p) { return side < 0 ? p.x <= 180 : p.x >= 180; };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const GeoPoint& p = line[i];
    if (i > 0) {
      const GeoPoint& q = line[i - 1];
      // Both comparisons are strict: a vertex lying on 180 serves as the cut itself and needs no
      // computed point. They also keep the divisor below from being zero.
      if ((q.x < 180 && p.x > 180) || (q.x > 180 && p.x < 180)) {
        // From (178, 10) to (184, 16), t is 2 / 6 and the crossing lies at latitude 12.
        double t = (180 - q.x) / (p.x - q.x);
        GeoPoint cross{180, q.y + t * (p.y - q.y)};
        // On the way out the crossing ends the current piece; on the way in it starts the next
        // one.
        if (in(q)) {
          cur.push_back(cross);
          if (cur.size() >= 2) out.push_back(std::move(cur));
          cur.clear();
        } else {
          cur.push_back(cross);
        }
      }
    }
    if (in(p)) cur.push_back(p);
    else {
      // Reached with a piece still open when the line leaves from a vertex on 180, as in 170, 180,
      // 190. A single point is no line and is dropped.
      if (cur.size() >= 2) out.push_back(std::move(cur));
      cur.clear();
    }
  }
  if (cur.size() >= 2) out.push_back(std::move(cur));
  return out;
}

// One closed ring clipped to one side of x = 180 (Sutherland–Hodgman); empty when nothing
// with area is left.
GeoPart clip_ring_at(const GeoPart& ring, int side) {
  GeoPart pts(ring.begin(), ring.end());
  // The repeated closing point is taken off so that each edge is seen once; the index wraps round
  // to the last point instead.
  if (pts.size() >= 2 && pts.front() == pts.back()) pts.pop_back();
  GeoPart out;
  auto in = [&](const GeoPoint& p) { return side < 0 ? p.x <= 180 : p.x >= 180; };
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const GeoPoint& cur = pts[i];
    const GeoPoint& prev = pts[(i + pts.size() - 1) % pts.size()];
    bool ci = in(cur), pi = in(prev);
    if (ci != pi && cur.x != prev.x) {
      double t = (180 - prev.x) / (cur.x - prev.x);
      GeoPoint cross{180, prev.y + t * (cur.y - prev.y)};
      // A crossing that falls on either end of the edge would double that vertex.
      if (!(cross == cur) && !(cross == prev)) out.push_back(cross);
    }
    if (ci) out.push_back(cur);
  }
  if (out.size() < 3) return {};
  // Twice the signed area by the shoelace sum. A ring that only touches the meridian leaves points
  // that all have x = 180, and their terms cancel to 0.
  double area = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const GeoPoint& a = out[i];
    const GeoPoint& b = out[(i + 1) % out.size()];
    area += a.x * b.y - b.x * a.y;
  }
  if (area == 0) return {};
  out.push_back(out.front());
  return out;
}

// The feature's geometry on one side, in plain longitudes again; nullopt when none is left.
std::optional<ChartGeometry> half_geometry(const ChartGeometry& g, int side) {
  // 185 becomes -175, and the cut itself becomes -180 in the western half.
  auto back = [&](double x) { return side > 0 ? x - 360 : x; };
  // Unlike the clipping functions, this puts 180 on the eastern side alone, so a point or sounding
  // there isn't in both halves.
  auto on_side = [&](double x) { return side < 0 ? x <= 180 : x > 180; };
  ChartGeometry h;
  h.kind = g.kind;
  switch (g.kind) {
    case GeometryKind::none: return std::nullopt;
    case GeometryKind::point: {
      double x = unwrap(g.point.x);
      if (!on_side(x)) return std::nullopt;
      h.point = {back(x), g.point.y};
      return h;
    }
    case GeometryKind::soundings:
      for (const auto& s : g.soundings) {
        double x = unwrap(s[0]);
        if (on_side(x)) h.soundings.push_back({back(x), s[1], s[2]});
      }
      if (h.soundings.empty()) return std::nullopt;
      return h;
    case GeometryKind::lines:
    case GeometryKind::area: {
      for (std::size_t r = 0; r < g.parts.size(); ++r) {
        GeoPart part = g.parts[r];
        for (GeoPoint& p : part) p.x = unwrap(p.x);
        if (g.kind == GeometryKind::lines) {
          for (GeoPart& piece : clip_line_at(part, side)) h.parts.push_back(std::move(piece));
        } else {
          GeoPart ring = clip_ring_at(part, side);
          // Without its outer ring nothing of the area lies on this side.
          if (ring.empty() && r == 0) return std::nullopt;
          if (!ring.empty()) h.parts.push_back(std::move(ring));
        }
      }
      if (h.parts.empty()) return std::nullopt;
      for (GeoPart& part : h.parts)
        for (GeoPoint& p : part) p.x = back(p.x);
      return h;
    }
  }
  return std::nullopt;
}

}  // namespace

// Features keep their place in the cell and lose only geometry, so indexes into cell.features stay
// valid. At most one warning comes back per cell: it describes the first bad position and counts
// features, not positions.
std::vector<std::string> drop_outside_world(ChartCell& cell) {
  std::vector<std::string> out;
  std::size_t dropped = 0;
  std::string first;
  for (std::size_t i = 0; i < cell.features.size(); ++i) {
    ChartFeature& f = cell.features[i];
    ChartGeometry& g = f.geometry;
    std::optional<std::pair<double, double>> bad;
    auto check = [&](double lon, double lat) {
      if (!bad && !inside_world(lon, lat)) bad = {lon, lat};
    };
    if (g.kind == GeometryKind::soundings) {
      std::size_t before = g.soundings.size();
      std::erase_if(g.soundings, [&](const std::array<double, 3>& s) {
        check(s[0], s[1]);
        return !inside_world(s[0], s[1]);
      });
      // `before` sets apart a feature whose soundings were all dropped from one that had none to
      // begin with.
      if (g.soundings.empty() && before) g = ChartGeometry{};
    } else {
      if (g.kind == GeometryKind::point) check(g.point.x, g.point.y);
      for (const GeoPart& part : g.parts)
        for (const GeoPoint& p : part) check(p.x, p.y);
      if (bad) g = ChartGeometry{};
    }
    if (bad) {
      if (dropped++ == 0)
        first = feature_text(f, i) + " has a position outside the world (" + degrees_text(bad->first, bad->second) + ")";
    }
  }
  if (dropped)
    out.push_back(cell.name + ": " + first + "; " +
                  (dropped == 1 ? std::string("its geometry is") : std::to_string(dropped) + " features' geometry is") +
                  " left out");
  return out;
}

// One position from -90 to 90, ends included, settles it as false: longitudes 170 and -175 give
// true, 170 and 80 false. A cell without positions gives false.
bool crosses_antimeridian(const ChartCell& cell) {
  bool east = false, west = false;
  auto see = [&](double lon) {
    if (lon > 90) east = true;
    else if (lon < -90) west = true;
    else return false;
    return true;
  };
  for (const ChartFeature& f : cell.features) {
    const ChartGeometry& g = f.geometry;
    if (g.kind == GeometryKind::point && !see(g.point.x)) return false;
    for (const auto& s : g.soundings)
      if (!see(s[0])) return false;
    for (const GeoPart& part : g.parts)
      for (const GeoPoint& p : part)
        if (!see(p.x)) return false;
  }
  return east && west;
}

CellHalves split_at_antimeridian(const ChartCell& cell) {
  CellHalves h;
  for (ChartCell* half : {&h.eastern, &h.western}) {
    half->name = cell.name;
    half->edition = cell.edition;
    half->update_no = cell.update_no;
    half->update_date = cell.update_date;
    half->issue_date = cell.issue_date;
    half->scale = cell.scale;
    half->vertical_datum = cell.vertical_datum;
    half->sounding_datum = cell.sounding_datum;
  }
  // Warnings go to one half so that they aren't reported twice.
  h.eastern.warnings = cell.warnings;
  for (const ChartFeature& f : cell.features) {
    auto e = half_geometry(f.geometry, -1);
    auto w = half_geometry(f.geometry, 1);
    // !w keeps a feature that has geometry in neither half, while one with geometry in both is
    // copied into each. Both halves keep the cell's feature order, but their indexes differ.
    if (e || !w) {
      ChartFeature g = f;
      g.geometry = e ? std::move(*e) : ChartGeometry{};
      h.eastern.features.push_back(std::move(g));
    }
    if (w) {
      ChartFeature g = f;
      g.geometry = std::move(*w);
      h.western.features.push_back(std::move(g));
    }
  }
  return h;
}

std::array<double, 4> union_bounds(const std::vector<std::array<double, 4>>& boxes) {
  std::vector<std::array<double, 2>> spans;
  double south = kBig, north = -kBig;
  for (const auto& b : boxes) {
    // Written as negations so that NaN is skipped too. An input box can't itself cross 180°, since
    // its west would be greater than its east.
    if (!(b[0] <= b[2]) || !(b[1] <= b[3])) continue;
    spans.push_back({b[0], b[2]});
    south = std::min(south, b[1]);
    north = std::max(north, b[3]);
  }
  if (spans.empty()) return {kBig, kBig, -kBig, -kBig};
  std::sort(spans.begin(), spans.end());
  std::vector<std::array<double, 2>> merged{spans[0]};
  for (std::size_t i = 1; i < spans.size(); ++i) {
    // Spans that touch are joined. The max is needed because a span can end inside the one before
    // it.
    if (spans[i][0] <= merged.back()[1]) merged.back()[1] = std::max(merged.back()[1], spans[i][1]);
    else merged.push_back(spans[i]);
  }
  // The widest empty stretch of longitudes is left out of the box; the one across 180° first.
  double widest = merged.front()[0] + 360 - merged.back()[1];
  std::array<double, 4> out{merged.front()[0], south, merged.back()[1], north};
  // Boxes -180..-160 and 170..180 leave a gap of 0 across 180° and one of 330 between them, so the
  // result runs from west 170 to east -160.
  for (std::size_t i = 0; i + 1 < merged.size(); ++i) {
    double gap = merged[i + 1][0] - merged[i][1];
    if (gap > widest) {
      widest = gap;
      out[0] = merged[i + 1][0];
      out[2] = merged[i][1];
    }
  }
  return out;
}

}  // namespace navorin
