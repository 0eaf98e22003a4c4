#include "routes/progress.h"

#include <gtest/gtest.h>

#include <cmath>

namespace navorin::routes {
namespace {

const BoatValue* find(const std::vector<BoatValue>& v, const std::string& path) {
  for (auto& b : v)
    if (b.path == path) return &b;
  return nullptr;
}

// A boat sailing north along a three-waypoint route, one position per update: the next
// waypoint moves on at each arrival and stays at the last one past the end.
TEST(RouteProgress, ReplayedTrackAdvancesLegs) {
  std::vector<LatLon> route{{0.00, 0}, {0.01, 0}, {0.02, 0.01}};
  RouteProgress p;
  std::vector<std::uint64_t> seen;
  for (double lat = -0.005; lat <= 0.03; lat += 0.0005) {
    double lon = lat > 0.01 ? (lat - 0.01) : 0;
    update_route_progress(p, route, true, LatLon{lat, std::min(lon, 0.01)}, {});
    ASSERT_TRUE(p.chosen);
    if (seen.empty() || seen.back() != p.index) seen.push_back(p.index);
  }
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 1, 2}));
  update_route_progress(p, route, false, LatLon{0, 0}, {});
  EXPECT_FALSE(p.chosen);
  EXPECT_TRUE(p.points.empty());
}

TEST(RouteProgress, ChoosingAndEdits) {
  std::vector<LatLon> route{{0, 0}, {0.01, 0}, {0.02, 0}};
  // Halfway along leg 0→1, nearest to 0 but beyond it: 1 is chosen.
  EXPECT_EQ(choose_next_waypoint(route, {}, {0.004, 0}).index, 1u);
  // A blocked waypoint is never chosen while another is not; all blocked: the nearest.
  EXPECT_EQ(choose_next_waypoint(route, {false, true, false}, {0.011, 0}).index, 2u);
  EXPECT_EQ(choose_next_waypoint(route, {true, true, true}, {0.0101, 0}).index, 1u);  // 2 is blocked too
  RouteProgress p;
  update_route_progress(p, route, true, LatLon{0.004, 0}, {});
  ASSERT_EQ(p.index, 1u);
  auto edited = route;
  edited[2] = {0.03, 0};  // after the next waypoint: kept
  update_route_progress(p, edited, true, std::nullopt, {});
  EXPECT_TRUE(p.chosen);
  edited[1] = {0.011, 0};  // the next waypoint itself: chosen again
  update_route_progress(p, edited, true, std::nullopt, {});
  EXPECT_FALSE(p.chosen);
  // Two waypoints 40 m apart: within 50 m of the first moves on.
  std::vector<LatLon> close{{0, 0}, {0.00036, 0}, {0.01, 0}};
  RouteProgress q;
  update_route_progress(q, close, true, LatLon{-0.001, 0}, {});
  ASSERT_EQ(q.index, 0u);
  update_route_progress(q, close, true, LatLon{-0.0004, 0}, {});
  EXPECT_EQ(q.index, 1u);
  // Waypoints 2 and 3 at one spot: the square line at 3 uses waypoint 1.
  std::vector<LatLon> dup{{0, 0}, {0.01, 0}, {0.02, 0}, {0.02, 0}, {0.03, 0}};
  RouteProgress r{true, 3, dup, false};
  update_route_progress(r, dup, true, LatLon{0.0205, 0.001}, {});
  EXPECT_EQ(r.index, 4u);  // 124 m from 3 but past the square line that waypoint 1 gives
}

TEST(RouteView, ValuesWhileFollowing) {
  std::vector<LatLon> route{{0, 0}, {0.01, 0}, {0.02, 0}};
  auto v = route_view(route, true, LatLon{-0.01, 0}, true, 10, 0);
  ASSERT_TRUE(v.to_next);
  double leg = great_circle_distance({0, 0}, {0.01, 0});
  EXPECT_NEAR(v.to_next->distance_m, leg, 1e-6);
  EXPECT_NEAR(v.to_next->bearing_deg, 0, 1e-9);
  EXPECT_NEAR(*v.remaining_m, 3 * leg, 1e-6);
  EXPECT_NEAR(*v.next_eta_s, leg / (10 * 1852.0 / 3600), 1e-6);
  EXPECT_NEAR(*v.final_eta_s, 3 * leg / (10 * 1852.0 / 3600), 1e-6);
  auto slow = route_view(route, true, LatLon{-0.01, 0}, true, 0.29, 0);
  EXPECT_FALSE(slow.next_eta_s);
  EXPECT_TRUE(slow.remaining_m);
  auto stale = route_view(route, true, std::nullopt, true, 10, 0);
  EXPECT_TRUE(stale.following);
  EXPECT_FALSE(stale.next);
  auto one = route_view({{1, 1}, {1, 1}}, false, std::nullopt, false, 0, std::nullopt);
  ASSERT_EQ(one.legs.size(), 1u);
  EXPECT_EQ(one.legs[0].distance_m, 0);
  EXPECT_EQ(one.legs[0].bearing_deg, 0);
}

TEST(CourseValues, FollowingAndNot) {
  std::vector<LatLon> route{{0, 0}, {0.01, 0}};
  auto v = route_view(route, true, LatLon{-0.01, 0}, true, 6, 0);
  v.vmg_knots = 6;
  std::vector<BoatValue> values;
  BoatValue rhumb;
  rhumb.path = "navigation.courseRhumbline.nextPoint.distance";
  values.push_back(rhumb);
  push_course_values(values, v, 6, 90, true, true);
  EXPECT_FALSE(find(values, rhumb.path));
  EXPECT_NEAR(find(values, "navigation.courseGreatCircle.nextPoint.velocityMadeGood")->value.get<double>(), 6 * 1852.0 / 3600, 1e-12);
  EXPECT_NEAR(find(values, "navigation.courseGreatCircle.nextPoint.distance")->value.get<double>(), v.to_next->distance_m, 1e-9);
  // Waypoint dead ahead north, heading east: 90° to port.
  EXPECT_NEAR(find(values, "navigation.courseGreatCircle.nextPoint.angle")->value.get<double>(), -M_PI / 2, 1e-9);
  std::vector<BoatValue> slow;
  push_course_values(slow, v, 0.2, 90, true, true);
  EXPECT_TRUE(find(slow, "navigation.courseGreatCircle.nextPoint.bearingTrue")->value.is_number());
  EXPECT_TRUE(find(slow, "navigation.courseGreatCircle.nextPoint.angle")->value.is_null());
  // Not following: the angle comes from another device's fresh bearing, none from a stale one.
  auto off = route_view(route, false, std::nullopt, true, 6, std::nullopt);
  std::vector<BoatValue> other(1);
  other[0].path = "navigation.courseGreatCircle.nextPoint.bearingTrue";
  other[0].value = M_PI;
  push_course_values(other, off, 6, 90, true, true);
  EXPECT_NEAR(find(other, "navigation.courseGreatCircle.nextPoint.angle")->value.get<double>(), M_PI / 2, 1e-9);
  EXPECT_TRUE(find(other, "navigation.courseGreatCircle.nextPoint.velocityMadeGood")->value.is_null());
  other[0].stale = true;
  for (auto& b : other)
    if (b.path == "navigation.courseGreatCircle.nextPoint.bearingTrue") b.stale = true;
  push_course_values(other, off, 6, 90, true, true);
  EXPECT_TRUE(find(other, "navigation.courseGreatCircle.nextPoint.angle")->value.is_null());
}

}  // namespace
}  // namespace navorin::routes

#include "routes/plan.h"

namespace navorin::routes {
namespace {

TEST(RoutePlan, ArrivalsAndGhost) {
  std::vector<LatLon> route{{0, 0}, {0, 0.1}, {0.1, 0.1}};
  double leg = great_circle_distance(route[0], route[1]);
  auto p = route_plan_arrivals(route, 0, std::nullopt, false, 6000, 6);
  ASSERT_TRUE(p);
  EXPECT_EQ(*p->along_m[1], std::round(leg));
  EXPECT_EQ(*p->arrivals[0], 6000);
  EXPECT_EQ(std::fmod(*p->arrivals[2], 60), 0);
  EXPECT_FALSE(route_plan_arrivals(route, 0, std::nullopt, false, 0, 0));
  auto from1 = route_plan_arrivals(route, 1, LatLon{0, 0.05}, true, 0, 6);
  EXPECT_FALSE(from1->arrivals[0]);
  EXPECT_FALSE(from1->movable);
  EXPECT_EQ(plan_leave_time(1000.5, false, std::string("2000")), 2000);
  EXPECT_EQ(plan_leave_time(1000.5, false, std::string("x")), 1020);
  EXPECT_EQ(plan_leave_time(1000.5, true, std::string("2000")), 960);
  // Before the leave time the ghost waits at the start heading for the next waypoint.
  auto wait = ghost_position(route, 0, std::nullopt, 6, -1800);
  EXPECT_EQ(wait->phase, "waiting");
  EXPECT_NEAR(wait->deg, 90, 1e-6);
  auto half = ghost_position(route, 0, std::nullopt, 6, leg / 2 / (6 * 1852.0 / 3600));
  EXPECT_EQ(half->phase, "underway");
  EXPECT_NEAR(half->lon, 0.05, 1e-9);
  auto done = ghost_position(route, 0, std::nullopt, 6, 1e7);
  EXPECT_EQ(done->phase, "arrived");
  EXPECT_NEAR(done->deg, 0, 1e-6);
  EXPECT_EQ(done->lat, 0.1);
  auto dr = course_dead_reckoning(LatLon{0, 0}, true, true, 6, 90, 6, 3600);
  EXPECT_NEAR(dr->lon, 0.1, 1e-3);
  EXPECT_FALSE(course_dead_reckoning(LatLon{0, 0}, true, true, 0.2, 90, 6, 3600));
  TrackRecording rec{{{{0, 0, 100}, {0, 0.01, 110}}}, 100};
  EXPECT_NEAR(track_position_at(rec, 105)->lon, 0.005, 1e-12);
  EXPECT_FALSE(track_position_at(rec, 120));
}

RoutePlanInputs plan_inputs(std::vector<LatLon> points, bool following, std::size_t index,
                            std::optional<LatLon> position, double now) {
  return route_plan_inputs(points, following, true, index, position, position.has_value(), 6, position.has_value(),
                           90, 6, now, std::nullopt);
}

TEST(WindAlong, PointsFollowThePlan) {
  const double T0 = 300000;
  const double v = 6 * 1852.0 / 3600;
  // Following from the boat: the leave time is the present minute (T0 + 60), and the first
  // point is placed where the plan has the boat one second from now, not at T0.
  LatLon boat{0, 0.02};
  auto in = plan_inputs({{0, 0}, {0, 0.1}}, true, 1, boat, T0 + 100);
  EXPECT_EQ(in.leave, T0 + 60);
  auto pts = wind_along_points(in, T0 + 600, 10, 10);
  ASSERT_EQ(pts.size(), 3u);
  double per_deg = great_circle_distance({0, 0}, {0, 1});
  const double expect_s[] = {41, 240, 540};  // seconds of travel at each point
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pts[i].at, T0 + 300 * i);
    EXPECT_NEAR(pts[i].lat, 0, 1e-9);
    EXPECT_NEAR((pts[i].lon - 0.02) * per_deg, expect_s[i] * v, 0.01);
    EXPECT_NEAR(*pts[i].course, 90, 1e-6);
  }
  // Not following, leave in the future: the boat waits at the first waypoint.
  auto waiting = wind_along_points(plan_inputs({{0, 0}, {0, 0.1}}, false, 0, std::nullopt, T0 + 100), T0, 1, 2);
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0], (WindAlongPoint{90, T0, 0, 0}));
}

TEST(WindAlong, EndsAndFallbacks) {
  const double T0 = 300000;
  // A 1112 m route at 6 kn takes 360 s: the point at T0 + 600 would be "arrived" and ends the list.
  auto short_route = plan_inputs({{0, 0}, {0, 0.01}}, false, 0, std::nullopt, T0);
  EXPECT_EQ(wind_along_points(short_route, T0 + 3600, 0, 0).size(), 2u);
  // No forecast, a place that is not a number, or a forecast already over: nothing.
  EXPECT_TRUE(wind_along_points(short_route, std::nullopt, 0, 0).empty());
  EXPECT_TRUE(wind_along_points(short_route, T0 + 3600, NAN, 0).empty());
  EXPECT_TRUE(wind_along_points(short_route, T0 - 1, 0, 0).empty());
  // No route and no position: the command's place, without a course, at most 1200 points.
  auto nowhere = wind_along_points(plan_inputs({}, false, 0, std::nullopt, T0 + 10), T0 + 1e9, 50.5, -1.25);
  ASSERT_EQ(nowhere.size(), kWindAlongLimit);
  EXPECT_EQ(nowhere[0], (WindAlongPoint{std::nullopt, T0, 50.5, -1.25}));
  EXPECT_EQ(nowhere.back().at, T0 + 300.0 * 1199);
  // No route but a fresh, moving position: along the course at the cruise speed.
  auto course = wind_along_points(plan_inputs({}, false, 0, LatLon{0, 0}, T0), T0 + 300, 50, 50);
  ASSERT_EQ(course.size(), 2u);
  EXPECT_NEAR(*course[1].course, 90, 1e-9);
  EXPECT_NEAR(course[1].lon, 0.5 / 60, 1e-4);
  // A position too slow for a course: the boat's own place stands in for the command's.
  auto slow = route_plan_inputs({}, false, true, 0, LatLon{1, 2}, true, 0.1, true, 90, 6, T0, std::nullopt);
  EXPECT_EQ(wind_along_points(slow, T0, 50, 50)[0], (WindAlongPoint{std::nullopt, T0, 1, 2}));
}

}  // namespace
}  // namespace navorin::routes
