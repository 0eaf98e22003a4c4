// Following a route in the state document, with an injected clock and a replayed track: the
// boat's positions arrive as RMC sentences through the vessel store, one every 10 s, along
// a three-leg route. Checked: the next waypoint advances leg by leg, distance, ETA and VMG,
// the course values among the boat values, the ghost boat ahead on the plan, and the points
// where the wind along the route is sampled.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "marine/marine.h"
#include "routes/routes.h"
#include "runtime/runtime.h"
#include "vessel/vessel.h"

using namespace navorin;

namespace {

std::string rmc(double lat, double lon, double sog, double cog) {
  char body[160];
  std::snprintf(body, sizeof body, "GPRMC,120000,A,%02d%07.4f,%c,%03d%07.4f,%c,%.1f,%.1f,191226,,", static_cast<int>(std::fabs(lat)),
                (std::fabs(lat) - std::floor(std::fabs(lat))) * 60, lat < 0 ? 'S' : 'N', static_cast<int>(std::fabs(lon)),
                (std::fabs(lon) - std::floor(std::fabs(lon))) * 60, lon < 0 ? 'W' : 'E', sog, std::fmod(std::round(cog * 10) / 10, 360.0));
  unsigned x = 0;
  for (const char* c = body; *c; ++c) x ^= static_cast<unsigned char>(*c);
  char out[200];
  std::snprintf(out, sizeof out, "$%s*%02X", body, x);
  return out;
}

const nlohmann::json* value(const nlohmann::json& doc, const std::string& path) {
  for (auto& b : doc["boat_values"])
    if (b["path"] == path) return &b["value"];
  return nullptr;
}

TEST(Following, ReplayedTrackThroughTheStateDocument) {
  auto clock = std::make_shared<runtime::ManualClock>(1'797'600'000.0);
  auto shared = std::make_shared<runtime::SharedState>(clock);
  auto& s = shared->state;
  std::vector<views::LatLon> route{{38.90, -76.40}, {38.92, -76.40}, {38.92, -76.37}, {38.95, -76.37}};
  s.settings.view.values["nav.route"] = routes::route_text(route);
  s.settings.view.values["nav.route_following"] = true;
  s.settings.view.values["boat.fuel_per_hour"] = 10.0;

  // The replayed track: straight along each leg at 6 kn (about 31 m per 10 s).
  std::vector<std::int64_t> nexts;
  bool saw_course = false;
  int moving_docs = 0;
  double step_m = 6 * 1852.0 / 3600 * 10;
  views::LatLon pos{38.895, -76.40};
  std::size_t target = 0;
  for (int i = 0; i < 1000 && target < route.size(); ++i) {
    auto& w = route[target];
    double cog = routes::initial_bearing(pos, w);
    double d = routes::great_circle_distance(pos, w);
    if (d < step_m) {
      pos = w;
      ++target;
    } else {
      auto p = vessel::great_circle_destination(pos.lat, pos.lon, cog, step_m / 1852);
      pos = {p.lat, p.lon};
    }
    auto sentence = marine::parse_sentence(rmc(pos.lat, pos.lon, 6, cog));
    ASSERT_TRUE(sentence) << rmc(pos.lat, pos.lon, 6, cog);
    clock->advance(10);
    if (auto delta = vessel::map_sentence(*sentence, 1, 1, "c1", 0)) vessel::apply_path_values(s.vessel, *delta, clock->mono_now());
    auto doc = nlohmann::json::parse(runtime::write_state_document(*shared));
    auto& r = doc["route"];
    ASSERT_TRUE(r["following"].get<bool>());
    if (r["next"].is_null()) continue;
    auto next = r["next"].get<std::int64_t>();
    if (nexts.empty() || nexts.back() != next) nexts.push_back(next);
    ASSERT_TRUE(r["to_next"].is_object());
    // Speeds count once the vessel model finds the boat moving.
    if (!doc["vessel"]["moving"].get<bool>()) continue;
    ASSERT_TRUE(r["next_eta_s"].is_number()) << r.dump();
    ++moving_docs;
    // Against the speed and course the vessel model gives (it smooths what arrives).
    double sog = doc["vessel"]["sog_knots"]["value"].get<double>();
    double cog_deg = doc["vessel"]["cog_true_deg"]["value"].get<double>();
    double to_bearing = r["to_next"]["bearing_deg"].get<double>();
    EXPECT_NEAR(r["vmg_knots"].get<double>(), sog * std::cos((cog_deg - to_bearing) * M_PI / 180), 1e-9);
    EXPECT_NEAR(r["next_eta_s"].get<double>(), r["to_next"]["distance_m"].get<double>() / (sog * 1852.0 / 3600), 1e-6);
    EXPECT_GE(r["remaining_m"].get<double>(), r["to_next"]["distance_m"].get<double>());
    EXPECT_NEAR(r["final_fuel_l"].get<double>(), r["final_eta_s"].get<double>() / 3600 * 10, 1e-6);
    auto* bearing = value(doc, "navigation.courseGreatCircle.nextPoint.bearingTrue");
    auto* distance = value(doc, "navigation.courseGreatCircle.nextPoint.distance");
    ASSERT_TRUE(bearing && distance);
    EXPECT_NEAR(distance->get<double>(), r["to_next"]["distance_m"].get<double>(), 1e-6);
    EXPECT_NEAR(bearing->get<double>(), r["to_next"]["bearing_deg"].get<double>() * M_PI / 180, 1e-9);
    saw_course = true;
    // Half an hour ahead on the timeline, the ghost is on the plan, from the boat onwards.
    if (i == 40) {
      s.clock_offset = 1800;
      auto ahead = nlohmann::json::parse(runtime::write_state_document(*shared));
      ASSERT_TRUE(ahead["ghost"].is_object());
      EXPECT_EQ(ahead["ghost"]["phase"], "underway");
      EXPECT_GT(ahead["ghost"]["lat"].get<double>(), pos.lat);
      EXPECT_EQ(ahead["route_plan"]["movable"], false);
      // The wind along the route is sampled where the same plan puts the boat: its point
      // 1800 s after the present 5-minute mark is where the ghost is at that time.
      const double now = clock->wall_now(), t0 = std::floor(now / 300) * 300;
      auto along = routes::wind_along_points(runtime::route_plan_inputs(s, runtime::build_vessel_view(s, clock->mono_now())),
                                             t0 + 3600, 0, 0);
      ASSERT_GE(along.size(), 7u);  // fewer than 13: the list ends where the boat arrives
      EXPECT_EQ(along[6].at, t0 + 1800);
      s.clock_offset = t0 + 1800 - now;
      auto then = nlohmann::json::parse(runtime::write_state_document(*shared));
      ASSERT_TRUE(then["ghost"].is_object());
      EXPECT_NEAR(along[6].lat, then["ghost"]["lat"].get<double>(), 1e-9);
      EXPECT_NEAR(along[6].lon, then["ghost"]["lon"].get<double>(), 1e-9);
      EXPECT_NEAR(*along[6].course, then["ghost"]["deg"].get<double>(), 1e-9);
      s.clock_offset = 0;
    }
  }
  EXPECT_TRUE(saw_course);
  EXPECT_GT(moving_docs, 200);
  EXPECT_EQ(nexts, (std::vector<std::int64_t>{0, 1, 2, 3}));
}

}  // namespace
