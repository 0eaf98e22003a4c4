// The waypoint check: which of the waypoints nearest the boat lie behind land or drying
// ground, read from the chart set's object index off the core thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "routes/files.h"

namespace navorin::routes {

struct RouteReach {
  std::vector<LatLon> points;
  std::vector<bool> blocked;
  double lat = 0, lon = 0;
};

std::vector<std::pair<std::size_t, double>> waypoints_by_distance(const std::vector<LatLon>& points, LatLon from);
// True when land or drying ground lies on the straight line, short of its last 20 m.
bool waypoint_blocked(const std::string& chart_file, LatLon from, LatLon to);

// What one check needs, read under the lock; none when there is nothing to check.
struct ReachJob {
  std::string chart_file;
  std::vector<LatLon> points;
  LatLon position;
};
// Under the lock: the job, or none (then reach is emptied when the conditions fail).
std::optional<ReachJob> begin_route_reach(RouteReach& reach, const std::optional<std::string>& charts_folder,
                                          const std::optional<std::string>& chart_set, bool following,
                                          const std::vector<LatLon>& points, const std::optional<LatLon>& position);
// Without the lock.
RouteReach run_route_reach(const ReachJob& job);
// The flags for the tracker: only while they were made for this very route.
std::vector<bool> reach_flags_for(const RouteReach& reach, const std::vector<LatLon>& points);

}  // namespace navorin::routes
