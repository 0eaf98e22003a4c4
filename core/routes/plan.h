// The route plan: leave time, arrivals, the ghost boat on the plan or along the course, and
// the boat's place on the recorded track at a past time.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "routes/tracks.h"
#include "views/views.h"

namespace navorin::routes {

using views::Ghost;
using views::RoutePlan;

double plan_leave_time(double now, bool following, const std::optional<std::string>& route_leave);
std::optional<RoutePlan> route_plan_arrivals(const std::vector<LatLon>& points, std::size_t from,
                                             const std::optional<LatLon>& start, bool following, double leave,
                                             double cruise);
std::optional<Ghost> position_along_route(const std::vector<LatLon>& points, std::size_t from, LatLon start,
                                          double speed, double t);
std::optional<Ghost> ghost_position(const std::vector<LatLon>& points, std::size_t from,
                                    const std::optional<LatLon>& start, double speed, double t);
std::optional<Ghost> course_dead_reckoning(const std::optional<LatLon>& position, bool sog_fresh, bool cog_fresh,
                                           double sog_knots, double cog_deg, double speed, double t);
std::optional<Ghost> track_position_at(const std::optional<TrackRecording>& recording, double t);

// What the ghost and the wind along the route need, read under the state lock. While not
// following, chosen is true and index 0; start is the fresh position while following.
struct RoutePlanInputs {
  bool chosen = true;
  std::size_t index = 0;
  std::optional<LatLon> start, position;
  bool sog_fresh = false, cog_fresh = false;
  double sog_knots = 0, cog_deg = 0;
  std::vector<LatLon> points;
  double cruise = 5, now = 0, leave = 0;
};
RoutePlanInputs route_plan_inputs(const std::vector<LatLon>& points, bool following, bool chosen, std::size_t index,
                                  const std::optional<LatLon>& fresh_position, bool sog_fresh, double sog_knots,
                                  bool cog_fresh, double cog_deg, double cruise, double now,
                                  const std::optional<std::string>& route_leave);

struct WindAlongPoint {
  std::optional<double> course;  // degrees true
  double at = 0, lat = 0, lon = 0;
  bool operator==(const WindAlongPoint&) const = default;
};
constexpr std::size_t kWindAlongLimit = 1200;
// Every 5 minutes from the present one to the forecast's last time: where the plan (or the
// course, without a route) has the boat, else at the fallback place.
std::vector<WindAlongPoint> wind_along_points(const RoutePlanInputs& in, std::optional<double> last_unix, double lat,
                                              double lon);

}  // namespace navorin::routes
