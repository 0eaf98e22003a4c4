// The waypoint check on a compiled NOAA chart (US4MD81M): a waypoint across land is flagged,
// one in open water is not, and the tracker passes over the flagged one.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "routes/progress.h"
#include "routes/reach.h"
#include "tiles/geometry.h"
#include "tiles/objects.h"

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

TEST_F(Reach, LandAcrossTheLineIsFlagged) {
  auto rows = objects_in_box(chart.string(), {-77, 38, -75, 40}, std::nullopt);
  ASSERT_TRUE(rows);
  std::vector<const ObjectRow*> land;
  for (auto& r : *rows)
    if (r.layer == "lndare" && r.shape == 2 && !r.geometry.empty()) land.push_back(&r);
  ASSERT_FALSE(land.empty());
  auto on_land = [&](double lon, double lat) {
    for (auto* r : land)
      if (point_in_polygon(r->geometry, lon, lat)) return true;
    return false;
  };
  // From a point on land, walk west and east to water and on for 300 m.
  bool tried = false;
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
    LatLon west{lat, *w}, east{lat, *e};
    tried = true;
    EXPECT_TRUE(waypoint_blocked(chart.string(), west, east));
    EXPECT_TRUE(waypoint_blocked(chart.string(), east, west));
    // Along the open-water side a short hop is reachable.
    LatLon further{lat, *w - 6 * step};
    if (!on_land(further.lon, further.lat)) {
      EXPECT_FALSE(waypoint_blocked(chart.string(), west, further));
    }
    // The check flags the waypoint behind the land, and the tracker goes for another.
    auto reach = run_route_reach(ReachJob{chart.string(), {east}, west});
    ASSERT_EQ(reach.blocked.size(), 1u);
    EXPECT_TRUE(reach.blocked[0]);
    std::vector<LatLon> route{east, further};
    EXPECT_EQ(choose_next_waypoint(route, {true, false}, west).index, 1u);
    break;
  }
  EXPECT_TRUE(tried) << "no land area with water on both sides";
  // More than 20 nautical miles: never flagged.
  EXPECT_FALSE(waypoint_blocked(chart.string(), {38.9, -76.4}, {39.3, -76.4}));
  // No chart: nothing is flagged.
  EXPECT_FALSE(waypoint_blocked((dir / "none.mbtiles").string(), {38.9, -76.4}, {38.91, -76.4}));
}

}  // namespace
}  // namespace navorin::routes
