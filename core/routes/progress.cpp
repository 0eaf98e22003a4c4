/*
 * Tracks which waypoint the boat is heading for and derives distances, times and course values.
 * RouteProgress is held by the caller and carried from one update_route_progress call to the next;
 * choose_next_waypoint fills it when no choice stands. route_view measures from the boat to a
 * given next waypoint and on to the end. push_course_values then writes that view into the boat
 * values, so vmg_knots has to be set on the view before that call.
 */
#include "routes/progress.h"

#include <cmath>

#include "vessel/vessel.h"

namespace navorin::routes {

namespace {
constexpr double kRad = 0.017453292519943295;
const char* kGc = "navigation.courseGreatCircle.nextPoint.";
const std::string kAngle = "navigation.courseGreatCircle.nextPoint.angle";
const std::string kBearing = "navigation.courseGreatCircle.nextPoint.bearingTrue";
const std::string kDistance = "navigation.courseGreatCircle.nextPoint.distance";
const std::string kVmg = "navigation.courseGreatCircle.nextPoint.velocityMadeGood";

// Compares the first n points exactly; a list shorter than n counts as different.
bool same_points(const std::vector<LatLon>& a, const std::vector<LatLon>& b, std::size_t n) {
  if (a.size() < n || b.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (a[i].lat != b[i].lat || a[i].lon != b[i].lon) return false;
  return true;
}
// An empty or short list means the waypoint is not blocked.
bool blocked_at(const std::vector<bool>& blocked, std::size_t i) { return i < blocked.size() && blocked[i]; }
}  // namespace

NextChoice choose_next_waypoint(const std::vector<LatLon>& points, const std::vector<bool>& blocked, LatLon pos) {
  if (points.empty()) return {};
  auto nearest = [&](bool skip_blocked) -> std::optional<std::size_t> {
    std::optional<std::size_t> best;
    double best_d = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (skip_blocked && blocked_at(blocked, i)) continue;
      double d = great_circle_distance(pos, points[i]);
      // On equal distances the lower index wins, so of two waypoints at one spot the first is
      // taken.
      if (!best || d < best_d) best = i, best_d = d;
    }
    return best;
  };
  auto d = nearest(true);
  // With every waypoint blocked the flags are ignored. points is not empty, so this search finds
  // one.
  if (!d) d = nearest(false);
  std::size_t choice = *d;
  if (choice + 1 < points.size() && !blocked_at(blocked, choice + 1)) {
    const LatLon& D = points[choice];
    const LatLon& N = points[choice + 1];
    double c = std::cos(D.lat * kRad);
    // Dot product on a flat plane, with longitude shrunk by the cosine of the latitude. A positive
    // result puts the boat on N's side of the line through D square to the leg: with D at latitude
    // 0, N at 0.01 and the boat at 0.002 it is 0.00002, so N is chosen.
    if ((pos.lat - D.lat) * (N.lat - D.lat) + ((pos.lon - D.lon) * c) * ((N.lon - D.lon) * c) > 0) ++choice;
  }
  return {true, choice};
}

void update_route_progress(RouteProgress& p, const std::vector<LatLon>& points, bool following,
                           const std::optional<LatLon>& position, const std::vector<bool>& blocked) {
  const std::size_t count = points.size();
  if (!following || count == 0) {
    p = RouteProgress{};
    return;
  }
  if (p.points.size() != count || !same_points(p.points, points, count)) {
    // An edit beyond the next waypoint keeps the choice; a change at or before it drops the
    // choice.
    bool keep = p.chosen && p.index < count && p.index < p.points.size() &&
                same_points(p.points, points, static_cast<std::size_t>(p.index) + 1);
    p.chosen = keep;
    p.points = points;
    p.reach_seen = false;
  }
  if (!position) return;
  if (!p.chosen) {
    // A choice made without flags leaves this false, so the first flags to arrive are still
    // checked against it.
    p.reach_seen = !blocked.empty();
    auto c = choose_next_waypoint(points, blocked, *position);
    p.chosen = c.chosen, p.index = c.index;
    return;
  }
  // The first flags for this route replace the choice only if it is blocked. Later flags do not
  // reopen it, and the arrival checks wait for the next update.
  if (!blocked.empty() && !p.reach_seen) {
    p.reach_seen = true;
    if (blocked_at(blocked, p.index)) {
      auto c = choose_next_waypoint(points, blocked, *position);
      p.chosen = c.chosen, p.index = c.index;
    }
    return;
  }
  // The last waypoint stays the next one, however far the boat sails past it.
  if (p.index + 1 >= count) return;
  const LatLon& W = points[p.index];
  if (great_circle_distance(*position, W) < 50) {
    ++p.index;
    return;
  }
  double c = std::cos(W.lat * kRad);
  double dx = (position->lon - W.lon) * c, dy = position->lat - W.lat;
  // Looks back for a waypoint more than 1 m from W, since a duplicate gives no direction. The
  // unsigned k counts down from index - 1 to 0, and index 0 skips the loop.
  for (std::size_t k = p.index; k-- > 0;) {
    const LatLon& P = points[k];
    if (great_circle_distance(P, W) > 1) {
      double px = (P.lon - W.lon) * c, py = P.lat - W.lat;
      // Negative means the boat and P lie on opposite sides of the square line through W: P at
      // -0.01 and the boat at 0.001 from W give -0.00001, so W is passed.
      if (dx * px + dy * py < 0) ++p.index;
      return;
    }
  }
  // With no distinct earlier waypoint, the leg ahead sets the square line, and being on N's side
  // counts as past W.
  const LatLon& N = points[p.index + 1];
  double nx = (N.lon - W.lon) * c, ny = N.lat - W.lat;
  if (dx * nx + dy * ny > 0) ++p.index;
}

std::vector<RouteLeg> route_legs(const std::vector<LatLon>& points) {
  std::vector<RouteLeg> legs;
  // The check keeps the unsigned size() - 1 from wrapping round on an empty route.
  if (points.size() > 1) legs.reserve(points.size() - 1);
  for (std::size_t i = 1; i < points.size(); ++i)
    legs.push_back({great_circle_distance(points[i - 1], points[i]), initial_bearing(points[i - 1], points[i])});
  return legs;
}

RouteView route_view(const std::vector<LatLon>& points, bool following, const std::optional<LatLon>& position,
                     bool sog_fresh, double sog_knots, std::optional<std::uint64_t> next) {
  RouteView v;
  v.waypoints = points;
  v.legs = route_legs(points);
  const std::size_t count = points.size();
  if (following && next && *next < count && position) {
    const LatLon& W = points[*next];
    double D = great_circle_distance(*position, W);
    v.next = static_cast<std::int64_t>(*next);
    v.to_next = RouteLeg{D, initial_bearing(*position, W)};
    double remaining = D;
    // legs[i] starts at waypoint i, so the sum begins with the leg leaving the next waypoint.
    for (std::size_t i = *next; i < v.legs.size(); ++i) remaining += v.legs[i].distance_m;
    v.remaining_m = remaining;
    if (sog_fresh && sog_knots >= 0.3) {
      double mps = sog_knots * 1852 / 3600;
      v.next_eta_s = D / mps;
      v.final_eta_s = remaining / mps;
    }
    v.following = true;
  } else {
    // Without a position the view still says following, but has no distances or times.
    v.following = following && count > 0;
  }
  return v;
}

void push_course_values(std::vector<BoatValue>& values, const RouteView& view, double sog_knots, double cog_deg,
                        bool sog_fresh, bool cog_fresh) {
  std::optional<double> bearing;
  if (view.following) {
    // The angle is spared here because it is replaced further down in both cases.
    std::erase_if(values, [](const BoatValue& b) {
      return b.path != kAngle && (b.path.starts_with(kGc) || b.path.starts_with("navigation.courseRhumbline.nextPoint."));
    });
    bool to = view.to_next.has_value();
    values.push_back(vessel::make_boat_value(kBearing, to, to ? view.to_next->bearing_deg * kRad : 0));
    values.push_back(vessel::make_boat_value(kDistance, to, to ? view.to_next->distance_m : 0));
    values.push_back(vessel::make_boat_value(kVmg, view.vmg_knots.has_value(), view.vmg_knots ? *view.vmg_knots * 1852 / 3600 : 0));
    if (to) bearing = view.to_next->bearing_deg;
  } else {
    // Takes the first fresh numeric bearing and turns it from radians into degrees.
    for (auto& b : values)
      if (b.path == kBearing && b.value.is_number() && !b.stale) {
        bearing = b.value.get<double>() * 57.29577951308232;
        break;
      }
  }
  std::optional<double> angle;
  if (bearing && sog_fresh && cog_fresh && sog_knots >= 0.3) {
    // Wraps the difference into -180 up to 180: bearing 10 and course 350 give 200 after the
    // modulo, so 20 degrees to starboard.
    double r = std::fmod(*bearing - cog_deg + 540, 360.0);
    if (r < 0) r += 360;
    angle = (r - 180) * kRad;
  }
  std::erase_if(values, [](const BoatValue& b) { return b.path == kAngle; });
  values.push_back(vessel::make_boat_value(kAngle, angle.has_value(), angle.value_or(0)));
  // When not following, paths that no device supplied are added without a value, so all four are
  // present.
  for (auto* p : {&kBearing, &kDistance, &kVmg}) {
    bool present = false;
    for (auto& b : values) present = present || b.path == *p;
    if (!present) values.push_back(vessel::make_boat_value(*p, false, 0));
  }
  vessel::sort_boat_values(values);
}

}  // namespace navorin::routes
