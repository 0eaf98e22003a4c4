// Following the route: which waypoint is next, the route section's progress values and the
// course values added to the boat values.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "routes/files.h"
#include "views/views.h"

namespace navorin::routes {

using views::BoatValue;
using views::RouteLeg;
using views::RouteView;

struct RouteProgress {
  bool chosen = false;
  std::uint64_t index = 0;
  std::vector<LatLon> points;
  bool reach_seen = false;
};

struct NextChoice {
  bool chosen = false;
  std::uint64_t index = 0;
};
NextChoice choose_next_waypoint(const std::vector<LatLon>& points, const std::vector<bool>& blocked, LatLon position);
void update_route_progress(RouteProgress& progress, const std::vector<LatLon>& points, bool following,
                           const std::optional<LatLon>& position, const std::vector<bool>& blocked);

std::vector<RouteLeg> route_legs(const std::vector<LatLon>& points);
// The route section without vmg_knots, plan_s and the fuel values (the document adds them).
RouteView route_view(const std::vector<LatLon>& points, bool following, const std::optional<LatLon>& position,
                     bool sog_fresh, double sog_knots, std::optional<std::uint64_t> next);

// The four course paths while following (and the angle from another device's bearing when
// not), replacing any course-to-waypoint values from other devices; the list ends sorted.
void push_course_values(std::vector<BoatValue>& values, const RouteView& view, double sog_knots, double cog_deg,
                        bool sog_fresh, bool cog_fresh);

}  // namespace navorin::routes
