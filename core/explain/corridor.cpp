/*
 * Finds where charted objects first meet a straight strip laid out from a point along a bearing,
 * and turns those meetings into a sorted hazard list without near repeats. CorridorFrame converts
 * between longitude and latitude and metres along and across the strip, and corridor_entry clips
 * geometry in that frame to get the nearest contact. corridor_hazards picks a test by layer,
 * sending points through within and other shapes through area_entry or two_step_entry. Lines and
 * areas are tried against the middle third first, and a hit there is reported with across 0.
 */
#include "explain/corridor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tiles/tiles.h"

namespace navorin {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A property stored as text gives nullopt just like a missing one, even when the text holds
// digits.
std::optional<double> prop_number(const ObjectRow& o, const char* key) {
  auto it = o.props.find(key);
  if (it == o.props.end() || !it->is_number()) return std::nullopt;
  double v = it->get<double>();
  return v;
}
std::optional<std::string> prop_text(const ObjectRow& o, const char* key) {
  auto it = o.props.find(key);
  if (it == o.props.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}
bool has_prop(const ObjectRow& o, const char* key) { return o.props.contains(key); }

// Origin, bearing and length stay the same; a half width of 90 m becomes 30 m.
Corridor inner(const Corridor& c) {
  Corridor i = c;
  i.half_width = c.half_width / 3;
  return i;
}

// The ends and sides themselves count as inside. The half width is passed separately so that
// points can be tested against the middle third without building a second corridor.
bool within(double along, double across, const Corridor& c, double half_width) {
  return along >= 0 && along <= c.length && std::fabs(across) <= half_width;
}

// Liang-Barsky clip of one segment against the corridor rectangle: the kept piece's t range.
std::optional<std::pair<double, double>> clip(double a0, double c0, double a1, double c1, const Corridor& c) {
  double t0 = 0, t1 = 1;
  double da = a1 - a0, dc = c1 - c0;
  // Entry i describes one edge: start, far end, port side, starboard side. The point at t is
  // inside that edge when p[i] * t <= q[i].
  const double p[4] = {-da, da, -dc, dc};
  const double q[4] = {a0 - 0, c.length - a0, c0 + c.half_width, c.half_width - c0};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge, so it is wholly inside or wholly outside; lying
    // exactly on the edge counts as inside.
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    double r = q[i] / p[i];
    // A negative p means the segment is coming in over this edge and raises t0; a positive one
    // means it is leaving and lowers t1. With length 100, a segment from along -50 to 150 down the
    // middle has da 200 and keeps t from 50/200 = 0.25 to 150/200 = 0.75.
    if (p[i] < 0) {
      if (r > t1) return std::nullopt;
      if (r > t0) t0 = r;
    } else {
      if (r < t0) return std::nullopt;
      if (r < t1) t1 = r;
    }
  }
  if (!(t0 <= t1)) return std::nullopt;
  return std::pair{t0, t1};
}

struct Entry {
  double along, across;
};

// The entry in the inner strip (reported across 0), else in the full corridor.
std::optional<std::pair<Entry, Entry>> two_step_entry(const GeoParts& g, const Corridor& c, bool polygon,
                                                     bool full_allowed = true) {
  // The first Entry holds the figures to report, the second the place to convert to a position. An
  // inner hit reports across 0 but keeps its true across for the position.
  if (auto e = corridor_entry(g, inner(c), polygon)) return std::pair{Entry{e->first, 0}, Entry{e->first, e->second}};
  if (!full_allowed) return std::nullopt;
  if (auto e = corridor_entry(g, c, polygon)) return std::pair{Entry{e->first, e->second}, Entry{e->first, e->second}};
  return std::nullopt;
}

// Overlapping areas could each claim the same edge, so after finding the entry this looks just
// past it and accepts the area only if it has the highest id there.
std::optional<Entry> area_entry(const std::vector<ObjectRow>& objects, const ObjectRow& o, const Corridor& c,
                                const CorridorFrame& f) {
  double a, reported, cc;
  if (auto e = corridor_entry(o.geometry, inner(c), true)) {
    a = e->first;
    reported = 0;
    cc = e->second;
  } else if (auto e2 = corridor_entry(o.geometry, c, true)) {
    a = e2->first;
    reported = cc = e2->second;
  } else {
    return std::nullopt;
  }
  // Areas that already reach the start of the strip, or begin within 1 m of it, are not reported
  // as lying ahead.
  if (!(a > 1)) return std::nullopt;
  // Tries 10 m past the entry, then 3 m for thin areas, each time straight on and then to both
  // sides because the edge may run at a slant. For an entry at 200, -4 the order is (210, -4),
  // (210, 6), (210, -14), (203, -4), (203, 1), (203, -9).
  const double probes[6][2] = {{a + 10, cc}, {a + 10, cc + 10}, {a + 10, cc - 10},
                               {a + 3, cc},  {a + 3, cc + 5},   {a + 3, cc - 5}};
  std::optional<GeoPoint> probe;
  for (auto& p : probes) {
    auto pos = f.to_position(p[0], p[1]);
    if (point_in_polygon(o.geometry, pos.x, pos.y)) {
      probe = pos;
      break;
    }
  }
  // An area too narrow or slanted for all six probes is kept without the overlap test.
  if (!probe) return Entry{a, reported};
  const ObjectRow* best = nullptr;
  for (auto& other : objects) {
    if (other.shape != 2 || (other.layer != "depare" && other.layer != "lndare")) continue;
    if (!point_in_polygon(other.geometry, probe->x, probe->y)) continue;
    if (!best || other.id >= best->id) best = &other;
  }
  if (!best || best->id != o.id) return std::nullopt;
  return Entry{a, reported};
}

// Radians counterclockwise from east, not a compass bearing; callers use only the difference
// between two of these.
double direction(const GeoPoint& p, const GeoPoint& q, double k) {
  auto [east, north] = geodesy::flat_offset_m(p.y, p.x, q.y, q.x, k);
  return std::atan2(north, east);
}

// Borrows a clearance for a line that has none: the lowest clr among overhead lines of the same
// kind that pass within 50 m of its midpoint and run within 20 degrees of its direction.
std::optional<double> parallel_clearance(const ObjectRow& line, const std::vector<ObjectRow>& objects) {
  if (line.geometry.empty() || line.geometry.front().empty() || line.geometry.back().empty()) return std::nullopt;
  GeoPoint P = line.geometry.front().front(), Q = line.geometry.back().back();
  const double k = geodesy::lon_scale_held(P.y);
  auto east = [&](const GeoPoint& g) { return geodesy::flat_offset_m(P.y, P.x, g.y, g.x, k).east; };
  auto north = [&](const GeoPoint& g) { return geodesy::flat_offset_m(P.y, P.x, g.y, g.x, k).north; };
  // P is the origin, so half of Q's offset is the midpoint between the line's two ends, not the
  // middle of its path.
  double mx = east(Q) / 2, my = north(Q) / 2;
  double dir = direction(P, Q, k);
  auto kind = prop_text(line, "kind");
  std::optional<double> best;
  for (auto& o : objects) {
    if (o.id == line.id || o.layer != "overhead" || o.shape != 1) continue;
    if (prop_text(o, "kind") != kind) continue;
    auto clr = prop_number(o, "clr");
    if (!clr || o.geometry.empty() || o.geometry.front().empty() || o.geometry.back().empty()) continue;
    // Folds the difference so that the order in which a line's points are stored does not matter:
    // -175 becomes 5, while 170 stays 170 and then gives an acute angle of 10.
    double h = std::fmod((direction(o.geometry.front().front(), o.geometry.back().back(), k) - dir) * 180 / kPi, 180.0);
    if (h < 0) h += 180;
    double acute = std::min(h, 180 - h);
    // The angle belongs to the whole object, so the first segment found within 50 m settles the
    // answer and the search can stop.
    std::optional<bool> decided;
    for (auto& part : o.geometry) {
      if (part.size() < 2) continue;
      for (std::size_t i = 0; i + 1 < part.size() && !decided; ++i) {
        double ax = east(part[i]), ay = north(part[i]), bx = east(part[i + 1]), by = north(part[i + 1]);
        double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
        // Clamping keeps the nearest point on the segment; a segment of zero length uses its
        // start, which avoids dividing by zero.
        double t = len2 > 0 ? std::clamp(((mx - ax) * dx + (my - ay) * dy) / len2, 0.0, 1.0) : 0.0;
        double d = std::hypot(ax + t * dx - mx, ay + t * dy - my);
        if (d <= 50) decided = acute <= 20;
      }
      if (decided) break;
    }
    if (decided && *decided && (!best || *clr < *best)) best = *clr;
  }
  return best;
}

const char* const kStructureKinds[] = {"breakwater", "groin",        "mole",     "training wall", "causeway",
                                       "dam",        "dolphin",      "deviation dolphin", "pile",  "post",
                                       "stake",      "tripod",       "mooring buoy", "pier",      "wharf",
                                       "pontoon",    "floating dock", "hulk",    "gate"};

// Truncates toward zero, so 3.9 counts as 3. Non-finite values have no integer form and count as
// no level.
std::optional<int> water_level(const ObjectRow& o) {
  auto w = prop_number(o, "watlev");
  if (!w || !std::isfinite(*w)) return std::nullopt;
  return static_cast<int>(std::trunc(*w));
}

}  // namespace

CorridorFrame::CorridorFrame(const Corridor& corridor)
    : c(corridor),
      k(geodesy::lon_scale_held(corridor.lat)),
      sb(std::sin(corridor.bearing * kPi / 180)),
      cb(std::cos(corridor.bearing * kPi / 180)) {}

// Across is positive to starboard. At bearing 90, sb is 1 and cb is 0, so a point 100 m east and
// 20 m south becomes along 100, across 20.
std::pair<double, double> CorridorFrame::to_frame(double lon, double lat) const {
  auto [east, north] = geodesy::flat_offset_m(c.lat, c.lon, lat, lon, k);
  return {east * sb + north * cb, east * cb - north * sb};
}

// Applies the opposite rotation with the same k, sb and cb as to_frame; the two must change
// together.
GeoPoint CorridorFrame::to_position(double along, double across) const {
  double east = along * sb + across * cb, north = along * cb - across * sb;
  auto at = geodesy::flat_moved(c.lat, c.lon, east, north, k);
  return {at.lon, at.lat};
}

// The box encloses the turned rectangle, so at a slanted bearing it also takes in positions
// outside the strip.
std::array<double, 4> corridor_bbox(const Corridor& c) {
  CorridorFrame f(c);
  GeoPoint pts[4] = {f.to_position(0, -c.half_width), f.to_position(c.length, -c.half_width),
                     f.to_position(c.length, c.half_width), f.to_position(0, c.half_width)};
  std::array<double, 4> b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (auto& p : pts) {
    b[0] = std::min(b[0], p.x), b[1] = std::min(b[1], p.y);
    b[2] = std::max(b[2], p.x), b[3] = std::max(b[3], p.y);
  }
  return b;
}

std::optional<std::pair<double, double>> corridor_entry(const GeoParts& g, const Corridor& c, bool polygon) {
  CorridorFrame f(c);
  if (polygon && !g.empty()) {
    // A polygon may cover the start without any edge crossing the strip, so the two start corners
    // are tested first, and a covered one means entry at along 0.
    auto left = f.to_position(0, -c.half_width), right = f.to_position(0, c.half_width);
    if (point_in_polygon(g, left.x, left.y)) return std::pair{0.0, -c.half_width};
    if (point_in_polygon(g, right.x, right.y)) return std::pair{0.0, c.half_width};
  }
  std::optional<std::pair<double, double>> best;
  for (auto& part : g) {
    if (part.size() < 2) continue;
    auto prev = f.to_frame(part[0].x, part[0].y);
    for (std::size_t i = 1; i < part.size(); ++i) {
      auto cur = f.to_frame(part[i].x, part[i].y);
      if (auto t = clip(prev.first, prev.second, cur.first, cur.second, c)) {
        auto [tmin, tmax] = *t;
        double a0 = prev.first + tmin * (cur.first - prev.first), c0 = prev.second + tmin * (cur.second - prev.second);
        double a1 = prev.first + tmax * (cur.first - prev.first),
               c1 = prev.second + tmax * (cur.second - prev.second);
        // A segment may run back toward the start, so the nearer end of the kept piece is the
        // entry. In a 200 m strip, a segment from along 300 to 100 keeps 200 to 100 and enters at
        // 100.
        std::pair<double, double> e = a1 < a0 ? std::pair{a1, c1} : std::pair{a0, c0};
        if (!best || e.first < best->first) best = e;
      }
      prev = cur;
    }
  }
  return best;
}

std::vector<Hazard> corridor_hazards(const std::vector<ObjectRow>& objects, const Corridor& c,
                                     const HazardOptions& opt) {
  CorridorFrame f(c);
  std::vector<Hazard> out;
  // The returned pointer lasts only until the next add_at, since push_back may move the storage.
  auto add_at = [&](const ObjectRow& o, std::string kind, double along, double across, GeoPoint pos) {
    Hazard h;
    h.key = o.id;
    h.kind = std::move(kind);
    h.along_m = along;
    h.across_m = across;
    h.lon = pos.x;
    h.lat = pos.y;
    out.push_back(std::move(h));
    return &out.back();
  };
  for (auto& o : objects) {
    bool point = o.shape == 0;
    bool has_point = point && !o.geometry.empty() && !o.geometry.front().empty();
    if (o.layer == "marks") {
      if (!has_point) continue;
      auto p = o.geometry.front().front();
      auto [a, x] = f.to_frame(p.x, p.y);
      if (!within(a, x, c, c.half_width / 3)) continue;
      auto k = prop_text(o, "kind");
      add_at(o, k == "daymark" ? "daymark" : k == "beacon" ? "beacon" : "buoy", a, x, p);
    } else if (o.layer == "depare" && o.shape == 2) {
      // A missing drval1 counts as 0 m, so such an area is reported for any safety depth above 0.
      double d = prop_number(o, "drval1").value_or(0);
      if (!std::isfinite(d) || d >= opt.safety_depth) continue;
      std::string kind = "shallow";
      if (d < 0) {
        auto d2 = prop_number(o, "drval2");
        // A range from -1 to 2 crosses zero and stays shallow; -2 to 0, or no upper value, gives
        // dries.
        kind = d2 && *d2 > 0 ? "shallow" : "dries";
      }
      auto e = area_entry(objects, o, c, f);
      if (!e) continue;
      add_at(o, kind, e->along, e->across, f.to_position(e->along, e->across))->depth = d;
    } else if (o.layer == "lndare" && o.shape == 2) {
      if (opt.slow) continue;
      auto e = area_entry(objects, o, c, f);
      if (!e) continue;
      add_at(o, "land", e->along, e->across, f.to_position(e->along, e->across));
    } else if (o.layer == "dangers") {
      auto w = water_level(o);
      // Levels 1, 2, 4 and 5 bypass the depth comparison, so these dangers are reported however
      // deep. Under the other levels, or with none, a danger at or beyond the safety depth is
      // dropped, but one without a depth is kept.
      bool depth_test = !w || *w == 0 || *w == 3 || *w > 5 || *w < 0;
      if (auto catobs = object_attr_number(o, "CATOBS"); catobs && *catobs == 7) continue;
      auto depth = prop_number(o, "depth");
      if (depth_test && depth && *depth >= opt.safety_depth) continue;
      auto k = prop_text(o, "kind");
      std::string kind = k == "wreck" ? "wreck" : k == "rock" ? "rock" : "obstruction";
      Hazard* h = nullptr;
      if (point) {
        if (!has_point) continue;
        auto p = o.geometry.front().front();
        auto [a, x] = f.to_frame(p.x, p.y);
        if (!within(a, x, c, c.half_width)) continue;
        h = add_at(o, kind, a, x, p);
      } else {
        auto e = two_step_entry(o.geometry, c, o.shape == 2);
        if (!e) continue;
        h = add_at(o, kind, e->first.along, e->first.across, f.to_position(e->second.along, e->second.across));
      }
      if (depth) h->depth = depth;
    } else if (o.layer == "overhead") {
      if (point || !(opt.mast_height > 0)) continue;
      auto clr = prop_number(o, "clr");
      if (!clr && o.shape == 1) clr = parallel_clearance(o, objects);
      auto k = prop_text(o, "kind");
      std::string kind;
      if (k == "pipe") kind = "pipe";
      else if (k == "cable") kind = has_prop(o, "power") ? "power line" : "cable";
      else if (k == "bridge") kind = has_prop(o, "opening") ? "opening bridge" : "bridge";
      else if (k == "conveyor") kind = "conveyor";
      else continue;
      // Keeps a 1 m margin: with a mast of 15 m, a clearance of 15.9 is reported and 16 is not.
      // When no clearance is known, both bridge kinds are skipped while cables, pipes and
      // conveyors are still reported.
      if (clr) {
        if (!(*clr < opt.mast_height + 1)) continue;
      } else if (kind.find("bridge") != std::string::npos) {
        continue;
      }
      auto e = two_step_entry(o.geometry, c, o.shape == 2);
      if (!e || !(e->first.along > 1)) continue;
      add_at(o, kind, e->first.along, e->first.across, f.to_position(e->second.along, e->second.across))->clearance =
          clr;
    } else if (o.layer == "structures") {
      auto k = prop_text(o, "kind");
      if (!k || std::find(std::begin(kStructureKinds), std::end(kStructureKinds), *k) == std::end(kStructureKinds))
        continue;
      auto w = water_level(o);
      std::optional<std::string> tide;
      // A structure with a tide value counts across the full width and even in slow mode; a dry
      // one counts only in the middle third, and not at all in slow mode.
      if (w == 4 || w == 5) tide = "covers";
      else if (w == 3) tide = "submerged";
      else if (opt.slow) continue;
      Hazard* h = nullptr;
      if (point) {
        if (!has_point) continue;
        auto p = o.geometry.front().front();
        auto [a, x] = f.to_frame(p.x, p.y);
        if (!within(a, x, c, tide ? c.half_width : c.half_width / 3)) continue;
        h = add_at(o, *k, a, x, p);
      } else {
        auto e = two_step_entry(o.geometry, c, o.shape == 2, tide.has_value());
        if (!e || !(e->first.along > 1)) continue;
        h = add_at(o, *k, e->first.along, e->first.across, f.to_position(e->second.along, e->second.across));
      }
      h->tide = tide;
    }
  }
  // strong_order ranks NaN too, which keeps the comparison valid for sorting; equal distances keep
  // the order of the objects.
  std::stable_sort(out.begin(), out.end(), [](const Hazard& a, const Hazard& b) {
    return std::strong_order(a.along_m, b.along_m) < 0;
  });
  std::vector<Hazard> kept;
  for (auto& h : out) {
    // Compares only with hazards already kept, so the nearest of a cluster survives. For buoys at
    // 100, 125 and 150 m with equal across, the second is dropped and the third stays, being 50 m
    // from the first.
    bool dup = std::any_of(kept.begin(), kept.end(), [&](const Hazard& k) {
      return k.kind == h.kind && std::hypot(k.along_m - h.along_m, k.across_m - h.across_m) < 30;
    });
    if (!dup) kept.push_back(std::move(h));
  }
  return kept;
}

}  // namespace navorin
