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

}  // namespace navorin::routes
