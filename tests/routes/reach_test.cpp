// The waypoint check on a compiled NOAA chart (US4MD81M): a waypoint across land is flagged,
// one in open water is not, and the tracker passes over the flagged one; the look-ahead
// task's job runs the check after its look and the state document's tracker uses it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <nlohmann/json.hpp>

#include "routes/routes.h"
#include "runtime/runtime.h"
#include "marine/marine.h"
#include "vessel/vessel.h"
#include "tiles/tiles.h"

extern char** environ;

namespace navorin::routes {
namespace {

namespace fs = std::filesystem;

class Reach : public ::testing::Test {
 protected:
  static inline fs::path dir, chart;
  static void SetUpTestSuite() {
    const char* tools = std::getenv("NAVORIN_TOOLS");
    ASSERT_TRUE(tools) << "NAVORIN_TOOLS names navorin-tools";
    char t[] = "/tmp/navorin-reach-XXXXXX";
    dir = ::mkdtemp(t);
    chart = dir / "md.mbtiles";
    const char* data = std::getenv("NAVORIN_SHARED_DATA");
    std::string cell = (fs::path(data ? data : "tests/data") / "enc" / "US4MD81M" / "US4MD81M.000").string();
    std::vector<std::string> args{tools, "compile", chart.string(), cell};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, tools, &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
};

// A land area with open water on both sides along one parallel: west and east lie 300 m
// off its shores; further is 300 m beyond west, open.
struct Crossing {
  LatLon west, east, further;
  double step;  // 50 m of longitude
};
std::vector<Crossing> crossings(const std::string& chart, std::function<bool(double, double)>& on_land_out) {
  static std::vector<ObjectRow> rows;
  static std::vector<const ObjectRow*> land;
  static std::vector<Crossing> found;
  static bool done = false;
  on_land_out = [](double lon, double lat) {
    for (auto* r : land)
      if (point_in_polygon(r->geometry, lon, lat)) return true;
    return false;
  };
  if (done) return found;
  done = true;
  if (auto r = objects_in_box(chart, {-77, 38, -75, 40}, std::nullopt)) rows = std::move(*r);
  for (auto& r : rows)
    if (r.layer == "lndare" && r.shape == 2 && !r.geometry.empty()) land.push_back(&r);
  auto& on_land = on_land_out;
  for (auto* r : land) {
    auto inside = polygon_label_point(r->geometry);
    if (!inside || !on_land(inside->x, inside->y)) continue;
    double lat = inside->y, step = 50.0 / 111320 / std::cos(lat * M_PI / 180);
    auto water = [&](double dir) -> std::optional<double> {
      double lon = inside->x;
      for (int i = 0; i < 400 && on_land(lon, lat); ++i) lon += dir * step;
      if (on_land(lon, lat)) return std::nullopt;
      lon += dir * 6 * step;
      return on_land(lon, lat) ? std::nullopt : std::optional<double>(lon);
    };
    auto w = water(-1), e = water(1);
    if (!w || !e) continue;
    found.push_back({{lat, *w}, {lat, *e}, {lat, *w - 6 * step}, step});
  }
  return found;
}

TEST_F(Reach, LandAcrossTheLineIsFlagged) {
  std::function<bool(double, double)> on_land;
  auto all = crossings(chart.string(), on_land);
  ASSERT_FALSE(all.empty()) << "no land area with water on both sides";
  auto [west, east, further, step] = all.front();
  EXPECT_TRUE(waypoint_blocked(chart.string(), west, east));
  EXPECT_TRUE(waypoint_blocked(chart.string(), east, west));
  // Along the open-water side a short hop is reachable.
  if (!on_land(further.lon, further.lat)) {
    EXPECT_FALSE(waypoint_blocked(chart.string(), west, further));
  }
  // The check flags the waypoint behind the land, and the tracker goes for another.
  auto reach = run_route_reach(ReachJob{chart.string(), {east}, west});
  ASSERT_EQ(reach.blocked.size(), 1u);
  EXPECT_TRUE(reach.blocked[0]);
  std::vector<LatLon> route{east, further};
  EXPECT_EQ(choose_next_waypoint(route, {true, false}, west).index, 1u);
  // More than 20 nautical miles: never flagged.
  EXPECT_FALSE(waypoint_blocked(chart.string(), {38.9, -76.4}, {39.3, -76.4}));
  // No chart: nothing is flagged.
  EXPECT_FALSE(waypoint_blocked((dir / "none.mbtiles").string(), {38.9, -76.4}, {38.91, -76.4}));
}

std::string rmc(double lat, double lon) {
  char body[160];
  std::snprintf(body, sizeof body, "GPRMC,120000,A,%02d%07.4f,%c,%03d%07.4f,%c,0.0,0.0,191226,,",
                static_cast<int>(std::fabs(lat)), (std::fabs(lat) - std::floor(std::fabs(lat))) * 60, lat < 0 ? 'S' : 'N',
                static_cast<int>(std::fabs(lon)), (std::fabs(lon) - std::floor(std::fabs(lon))) * 60, lon < 0 ? 'W' : 'E');
  unsigned x = 0;
  for (const char* c = body; *c; ++c) x ^= static_cast<unsigned char>(*c);
  char out[200];
  std::snprintf(out, sizeof out, "$%s*%02X", body, x);
  return out;
}

// Route [open, behind land]: the boat is nearer the waypoint behind the land, so by distance
// alone the tracker would head for it; once the look-ahead job has run the check it heads
// for the open one instead.
TEST_F(Reach, LookAheadJobChecksTheRouteAndTheTrackerUsesIt) {
  std::function<bool(double, double)> on_land;
  auto all = crossings(chart.string(), on_land);
  ASSERT_FALSE(all.empty()) << "no land area with water on both sides";
  std::optional<std::pair<Crossing, LatLon>> pick;
  for (auto& c : all) {
    double needed = great_circle_distance(c.west, c.east) + 200;
    for (int k = 6; k < 200 && !pick; ++k) {
      LatLon open{c.west.lat, c.west.lon - k * c.step};
      if (great_circle_distance(c.west, open) < needed) continue;
      if (on_land(open.lon, open.lat) || waypoint_blocked(chart.string(), c.west, open)) break;
      pick = std::pair{c, open};
    }
    if (pick) break;
  }
  ASSERT_TRUE(pick) << "no open water farther west than the land is wide";
  auto [c, open] = *pick;

  auto clock = std::make_shared<runtime::ManualClock>(1'797'600'000.0);
  auto shared = std::make_shared<runtime::SharedState>(clock);
  auto& s = shared->state;
  std::vector<LatLon> route{open, c.east};
  s.settings.view.values["nav.route"] = route_text(route);
  s.settings.view.values["nav.route_following"] = true;
  auto fix = marine::parse_sentence(rmc(c.west.lat, c.west.lon));
  ASSERT_TRUE(fix);
  auto delta = vessel::map_sentence(*fix, 1, 1, "c1", 0);
  ASSERT_TRUE(delta);
  vessel::apply_path_values(s.vessel, *delta, clock->mono_now());
  auto next = [&] {
    return nlohmann::json::parse(runtime::write_state_document(*shared))["route"]["next"];
  };
  // Without the chart set in use the check leaves nothing, and distance alone decides.
  runtime::update_route_reach(*shared);
  EXPECT_TRUE(s.route_reach.points.empty());
  EXPECT_EQ(next(), 1);

  s.charts.folder = dir.string();
  s.charts.chartset = chart.stem().string();
  boost::asio::io_context io;
  runtime::BlockingPool pool;
  boost::asio::co_spawn(io, runtime::run_look_ahead({shared, &pool, io.get_executor()}), boost::asio::detached);
  for (int i = 0; i < 600; ++i) {
    io.run_for(std::chrono::milliseconds(50));
    std::lock_guard l(shared->mutex);
    if (!s.route_reach.points.empty()) break;
  }
  io.stop();
  pool.shutdown();
  {
    std::lock_guard l(shared->mutex);
    ASSERT_EQ(s.route_reach.blocked, (std::vector<bool>{false, true}));
    EXPECT_NEAR(s.route_reach.lat, c.west.lat, 1e-5);  // the fix as the RMC sentence carries it
  }
  EXPECT_EQ(next(), 0);
  // A route edited after the check: its flags are not used for the new route.
  route.push_back(c.further);
  s.settings.view.values["nav.route"] = route_text(route);
  EXPECT_TRUE(reach_flags_for(s.route_reach, route).empty());
}

}  // namespace
}  // namespace navorin::routes
