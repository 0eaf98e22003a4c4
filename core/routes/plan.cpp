/*
 * Turns a route, a leave time and a cruise speed into arrival times and into the boat's place at a
 * given moment. Times are unix seconds, speeds knots and distances metres. ghost_position answers
 * for the time before departure and hands positive travel times to position_along_route.
 * wind_along_points samples the values gathered by route_plan_inputs, through ghost_position when
 * there is a route and course_dead_reckoning when there is only a position. The functions share no
 * state and work on their arguments alone.
 */
#include "routes/plan.h"

#include <cmath>

#include "base/base.h"
#include "vessel/vessel.h"

namespace navorin::routes {

double plan_leave_time(double now, bool following, const std::optional<std::string>& route_leave) {
  // While following, the boat is already under way, so the minute is rounded down and route_leave
  // is ignored: 1000.5 gives 960.
  if (following) return std::floor(now / 60) * 60;
  double next = std::ceil(now / 60) * 60;
  // A stored leave time can only move the start later than the next full minute. Text that does
  // not parse, or is not finite, leaves that minute in force.
  if (route_leave)
    if (auto v = parse_double(*route_leave); v && std::isfinite(*v)) return std::max(*v, next);
  return next;
}

std::optional<RoutePlan> route_plan_arrivals(const std::vector<LatLon>& points, std::size_t from,
                                             const std::optional<LatLon>& start, bool following, double leave,
                                             double cruise) {
  const std::size_t count = points.size();
  // The negated comparison also turns away a cruise speed that is NaN.
  if (count == 0 || !(cruise > 0)) return std::nullopt;
  double v = cruise * 1852 / 3600;
  RoutePlan p;
  p.leave_unix = leave;
  p.movable = !following;
  p.arrivals.assign(count, std::nullopt);
  p.along_m.assign(count, std::nullopt);
  // With from past the end, the plan has its leave time but no arrivals, and arrive_unix is not
  // set here.
  if (from >= count) return p;
  LatLon S = start ? *start : points[0];
  double D = great_circle_distance(S, points[from]);
  for (std::size_t k = from; k < count; ++k) {
    if (k > from) D += great_circle_distance(points[k - 1], points[k]);
    p.along_m[k] = std::round(D);
    // D stays unrounded from leg to leg, so rounding errors do not add up. Arrivals go to the
    // nearest minute and can be up to 30 s early or late.
    p.arrivals[k] = std::round((leave + D / v) / 60) * 60;
  }
  p.arrive_unix = p.arrivals.back();
  return p;
}

std::optional<Ghost> position_along_route(const std::vector<LatLon>& points, std::size_t from, LatLon start,
                                          double speed, double t) {
  if (!(speed > 0) || !(t > 0) || from >= points.size()) return std::nullopt;
  double distance = t * speed * 1852 / 3600;
  LatLon current = start;
  double deg = 0;
  for (std::size_t k = from; k < points.size(); ++k) {
    const LatLon& W = points[k];
    double leg = great_circle_distance(current, W);
    // The strict comparison puts a boat exactly at a waypoint on the next leg, and it means leg is
    // above zero in the division.
    if (distance < leg) {
      double f = distance / leg;
      // The place is linear in latitude and longitude, while the heading is the bearing at the
      // start of the leg.
      return Ghost{current.lat + (W.lat - current.lat) * f, current.lon + (W.lon - current.lon) * f,
                   initial_bearing(current, W), "underway"};
    }
    // A zero-length leg has no direction, so the heading of the last real leg is kept for the
    // arrived boat.
    if (leg > 0) deg = initial_bearing(current, W);
    distance -= leg;
    current = W;
  }
  return Ghost{points.back().lat, points.back().lon, deg, "arrived"};
}

std::optional<Ghost> ghost_position(const std::vector<LatLon>& points, std::size_t from,
                                    const std::optional<LatLon>& start, double speed, double t) {
  if (!start && points.empty()) return std::nullopt;
  LatLon S = start ? *start : points[0];
  if (t > 0) return position_along_route(points, from, S, speed, t);
  // Only waiting boats get here. from equal to the count is allowed and gives heading 0.
  if (from > points.size()) return std::nullopt;
  double deg = 0;
  // Waypoints within 1 m of the start are passed over, as they give no useful heading.
  for (std::size_t k = from; k < points.size(); ++k)
    if (great_circle_distance(S, points[k]) > 1) {
      deg = initial_bearing(S, points[k]);
      break;
    }
  return Ghost{S.lat, S.lon, deg, "waiting"};
}

std::optional<Ghost> course_dead_reckoning(const std::optional<LatLon>& position, bool sog_fresh, bool cog_fresh,
                                           double sog_knots, double cog_deg, double speed, double t) {
  // The measured speed only decides whether the course can be used; the distance comes from the
  // planned speed, so 6 kn over 1800 s is 3 nautical miles.
  if (!position || !(speed > 0) || !(t > 0) || !sog_fresh || !cog_fresh || !(sog_knots >= 0.3)) return std::nullopt;
  auto p = vessel::rhumb_destination(position->lat, position->lon, cog_deg, speed * t / 3600);
  return Ghost{p.lat, p.lon, cog_deg, "underway"};
}

// Between the two recorded points around t, linearly; before the first or after the last
// point, none.
std::optional<Ghost> track_position_at(const std::optional<TrackRecording>& recording, double t) {
  if (!recording) return std::nullopt;
  const TrackPoint* prev = nullptr;
  for (auto& seg : recording->segments)
    for (auto& p : seg) {
      // prev carries over from one segment to the next, so a time in the gap between them falls on
      // the line joining their end points.
      if (p.unix >= t && prev && prev->unix <= t) {
        double span = p.unix - prev->unix;
        // Two points with the same time would divide by zero; the earlier one is used instead.
        double f = span > 0 ? (t - prev->unix) / span : 0;
        LatLon a{prev->lat, prev->lon}, b{p.lat, p.lon};
        return Ghost{a.lat + (b.lat - a.lat) * f, a.lon + (b.lon - a.lon) * f, initial_bearing(a, b), "underway"};
      }
      // Reached when no earlier point can form a pair, such as t exactly at the first point, hence
      // heading 0.
      if (p.unix == t) return Ghost{p.lat, p.lon, 0, "underway"};
      prev = &p;
    }
  return std::nullopt;
}

RoutePlanInputs route_plan_inputs(const std::vector<LatLon>& points, bool following, bool chosen, std::size_t index,
                                  const std::optional<LatLon>& fresh_position, bool sog_fresh, double sog_knots,
                                  bool cog_fresh, double cog_deg, double cruise, double now,
                                  const std::optional<std::string>& route_leave) {
  RoutePlanInputs in;
  in.chosen = following ? chosen : true;
  in.index = following ? index : 0;
  if (following) in.start = fresh_position;
  in.position = fresh_position;
  in.sog_fresh = sog_fresh;
  in.sog_knots = sog_knots;
  in.cog_fresh = cog_fresh;
  in.cog_deg = cog_deg;
  in.points = points;
  in.cruise = cruise;
  in.now = now;
  in.leave = plan_leave_time(now, following, route_leave);
  return in;
}

std::vector<WindAlongPoint> wind_along_points(const RoutePlanInputs& in, std::optional<double> last_unix, double lat,
                                              double lon) {
  std::vector<WindAlongPoint> out;
  if (!last_unix || !std::isfinite(lat) || !std::isfinite(lon)) return out;
  // Sample times sit on whole multiples of 300 s, so 300100 starts at 300000.
  const double t0 = std::floor(in.now / 300) * 300;
  if (!(t0 <= *last_unix)) return out;
  const LatLon fallback = in.position ? *in.position : LatLon{lat, lon};
  const std::size_t from = in.chosen ? in.index : 0;
  for (std::size_t i = 0; i < kWindAlongLimit; ++i) {
    const double t = t0 + 300.0 * static_cast<double>(i);
    if (t > *last_unix) break;
    const double tt = std::max(t, in.now + 1);  // the first point is "now", never the past
    std::optional<Ghost> g;
    // Route travel counts from the leave time, dead reckoning from now. A route that yields no
    // ghost uses the fallback place, not the course.
    if (!in.points.empty())
      g = ghost_position(in.points, from, in.start, in.cruise, tt - in.leave);
    else if (in.position)
      g = course_dead_reckoning(in.position, in.sog_fresh, in.cog_fresh, in.sog_knots, in.cog_deg, in.cruise,
                                tt - in.now);
    if (g && g->phase == "arrived") break;
    if (g)
      out.push_back({g->deg, t, g->lat, g->lon});
    else
      out.push_back({std::nullopt, t, fallback.lat, fallback.lon});
  }
  return out;
}

}  // namespace navorin::routes
