/*
 * Tests straight lines from the boat to nearby route waypoints against charted areas.
 * begin_route_reach decides whether a new check is due and copies its inputs into a job,
 * run_route_reach works on that copy alone and returns a fresh result, and reach_flags_for hands
 * out flags. The points kept in the result tie it to one route, and its position tells how far the
 * boat has moved since.
 */
#include "routes/reach.h"

#include <algorithm>
#include <cmath>

#include "charts/charts.h"
#include "tiles/tiles.h"

namespace navorin::routes {

namespace {
bool same(const std::vector<LatLon>& a, const std::vector<LatLon>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].lat != b[i].lat || a[i].lon != b[i].lon) return false;
  return true;
}
}  // namespace

std::vector<std::pair<std::size_t, double>> waypoints_by_distance(const std::vector<LatLon>& points, LatLon from) {
  std::vector<std::pair<std::size_t, double>> out;
  for (std::size_t i = 0; i < points.size(); ++i) out.emplace_back(i, great_circle_distance(from, points[i]));
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.second < b.second; });
  return out;
}

bool waypoint_blocked(const std::string& file, LatLon from, LatLon to) {
  double D = great_circle_distance(from, to);
  if (D > 37040 || D <= 20) return false;
  // A box around the line with a margin of about 10 m.
  double m = 10.0 / geodesy::kMetresPerDegree, mx = m / geodesy::lon_scale_held(from.lat);
  std::array<double, 4> box{std::min(from.lon, to.lon) - mx, std::min(from.lat, to.lat) - m,
                            std::max(from.lon, to.lon) + mx, std::max(from.lat, to.lat) + m};
  auto rows = objects_in_box(file, box, std::nullopt);
  // No answer from the index counts as not blocked, the same as an empty one.
  if (!rows) return false;
  std::vector<const ObjectRow*> areas;
  for (auto& r : *rows) {
    if (r.shape != 2 || r.geometry.empty()) continue;
    bool land = r.layer == "lndare";
    bool dries = false;
    if (r.layer == "depare") {
      auto it = r.props.find("drval1");
      dries = it != r.props.end() && it->is_number() && it->get<double>() < 0;
    }
    if (land || dries) areas.push_back(&r);
  }
  if (areas.empty()) return false;
  // Samples every 10 m along the line up to 20 m short of the waypoint.
  double usable = D - 20;
  // With D = 95 usable is 75, so the samples fall at 0, 10 and so on to 70.
  for (double along = 0; along <= usable; along += 10) {
    double f = along / D;
    double lat = from.lat + (to.lat - from.lat) * f, lon = from.lon + (to.lon - from.lon) * f;
    for (auto* a : areas)
      if (point_in_polygon(a->geometry, lon, lat)) return true;
  }
  return false;
}

std::optional<ReachJob> begin_route_reach(RouteReach& reach, const std::optional<std::string>& charts_folder,
                                          const std::optional<std::string>& chart_set, bool following,
                                          const std::vector<LatLon>& points, const std::optional<LatLon>& position) {
  if (!charts_folder || !chart_set || !position || !following || points.empty()) {
    reach = RouteReach{};
    return std::nullopt;
  }
  // An emptied reach can't match, since points isn't empty here, so the first check after a reset
  // goes ahead.
  if (same(reach.points, points) && great_circle_distance({reach.lat, reach.lon}, *position) < 25) return std::nullopt;
  return ReachJob{charts::mbtiles_path(*charts_folder, *chart_set), points, *position};
}

RouteReach run_route_reach(const ReachJob& job) {
  RouteReach r{job.points, std::vector<bool>(job.points.size(), false), job.position.lat, job.position.lon};
  auto candidates = waypoints_by_distance(job.points, job.position);
  // Each blocked waypoint is flagged and the next nearest tried. The first clear one ends the
  // search after its successor on the route is tested too. If 2 is nearest and blocked and 1 is
  // clear, 2 is tested again and the rest stay false.
  for (std::size_t k = 0; k < candidates.size() && k < 8; ++k) {
    std::size_t i = candidates[k].first;
    if (waypoint_blocked(job.chart_file, job.position, job.points[i])) {
      r.blocked[i] = true;
      continue;
    }
    if (i + 1 < job.points.size()) r.blocked[i + 1] = waypoint_blocked(job.chart_file, job.position, job.points[i + 1]);
    break;
  }
  return r;
}

std::vector<bool> reach_flags_for(const RouteReach& reach, const std::vector<LatLon>& points) {
  // An empty vector means there are no flags for this route.
  return same(reach.points, points) ? reach.blocked : std::vector<bool>{};
}

}  // namespace navorin::routes
