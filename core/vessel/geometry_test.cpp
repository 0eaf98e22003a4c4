/*
 * Checks the navigation geometry in three ways: against GeographicLib command-line tools, against
 * brute-force sampling of the same motion, and against hand-worked edge cases. The tool
 * comparisons draw seeded random cases, pass them to a child process through a temporary file and
 * compare its output line by line, so GeodSolve and RhumbSolve must be on the search path. The
 * sampling tests rebuild the flat-plane motion themselves instead of calling the code under test
 * for it. Where cases can be skipped, a counter makes sure that enough of them were really
 * compared.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <unistd.h>

#include "base/base.h"
#include "vessel/vessel.h"

namespace navorin::vessel {
namespace {

// The tools take metres, so the radius is converted with the same 1852 that reference applies to
// the distances.
constexpr double kSphereMetres = kEarthRadiusNm * 1852;

struct Case {
  double lat, lon, brg, nm;
};

std::vector<Case> random_cases(unsigned seed, double max_lat, double max_nm) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> lat(-max_lat, max_lat), lon(-180, 180), brg(0, 360), nm(0, max_nm);
  std::vector<Case> out;
  // A braced list is evaluated left to right, so the four draws happen in a fixed order and a seed
  // gives the same cases on every run with the same library.
  for (int i = 0; i < 300; ++i) out.push_back({lat(rng), lon(rng), brg(rng), nm(rng)});
  return out;
}

// Runs a GeographicLib tool on a sphere of the plotter's radius; one output line per case.
std::vector<std::array<double, 2>> reference(const char* tool, const std::vector<Case>& cases) {
  char in_path[] = "/tmp/navorin-geod-XXXXXX";
  int fd = mkstemp(in_path);
  // Expectations are used here because gtest's fatal assertions need a void function. After a
  // failure the function carries on, and the callers' size check stops the test.
  EXPECT_GE(fd, 0);
  std::string text;
  for (auto& c : cases) {
    text += format_double(c.lat) + " " + format_double(c.lon) + " " + format_double(c.brg) + " " +
            format_double(c.nm * 1852) + "\n";
  }
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  // An argument vector, no shell: stdin from the case file, stdout through a pipe.
  const std::string radius = format_double(kSphereMetres);
  // The zero after the radius is the flattening, which turns the tool's ellipsoid into a sphere.
  // Twelve extra digits keep rounding in the output far below the tolerances.
  std::vector<std::string> args = {tool, "-e", radius, "0", "-p", "12"};
  std::vector<char*> argv;
  // The pointers refer into args, so args must not change or go away before the spawn.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path, O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, tool, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to drop its own write end, or fgets would never see the end of the output.
  close(pipe_fds[1]);
  EXPECT_EQ(rc, 0);
  FILE* p = fdopen(pipe_fds[0], "r");
  std::vector<std::array<double, 2>> out;
  char line[512];
  // The output is read to its end before waitpid. Waiting first could hang, with the child blocked
  // on a full pipe.
  while (p && fgets(line, sizeof line, p)) {
    std::istringstream ss(line);
    std::string a, b;
    ss >> a >> b;
    // Text that does not parse becomes NaN, which fails every EXPECT_NEAR instead of passing as
    // zero.
    out.push_back({parse_double(a).value_or(NAN), parse_double(b).value_or(NAN)});
  }
  if (p) fclose(p);
  if (rc == 0) waitpid(pid, nullptr, 0);
  unlink(in_path);
  return out;
}

// Compares longitudes as angles, so 189.99 and -170.01 differ by 0 and not by 360. Needed because
// rhumb_destination does not wrap its result.
double lon_diff(double a, double b) {
  double d = std::fmod(a - b, 360);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

TEST(Geometry, GreatCircleDestinationAgreesWithGeodSolve) {
  auto cases = random_cases(7, 89, 3000);
  auto ref = reference("GeodSolve", cases);
  ASSERT_EQ(ref.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto& c = cases[i];
    auto got = great_circle_destination(c.lat, c.lon, c.brg, c.nm);
    EXPECT_NEAR(got.lat, ref[i][0], 1e-9) << i;
    EXPECT_NEAR(lon_diff(got.lon, ref[i][1]), 0, 1e-9) << i;
    // The great-circle longitude is wrapped to the half-open range from -180 up to but excluding
    // 180.
    EXPECT_GE(got.lon, -180);
    EXPECT_LT(got.lon, 180);
  }
}

TEST(Geometry, RhumbDestinationAgreesWithRhumbSolve) {
  // Inside the Mercator limit, and short enough not to be cut to half a world.
  auto cases = random_cases(11, 60, 1500);
  auto ref = reference("RhumbSolve", cases);
  ASSERT_EQ(ref.size(), cases.size());
  int compared = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto& c = cases[i];
    // 1500 nm is about 25 degrees, so a start near 60 can end close to the limit, where the result
    // is clamped and the tool's is not.
    if (std::fabs(ref[i][0]) >= 85.0) continue;
    auto got = rhumb_destination(c.lat, c.lon, c.brg, c.nm);
    // The unwrapped longitude still shows the full change, so half a turn or more marks a run that
    // may have been cut.
    if (std::fabs(got.lon - c.lon) >= 180) continue;
    ++compared;
    EXPECT_NEAR(got.lat, ref[i][0], 1e-8) << i;
    EXPECT_NEAR(lon_diff(got.lon, ref[i][1]), 0, 1e-7) << i;
  }
  // Guards against the two skips above quietly emptying the test.
  EXPECT_GT(compared, 250);
}

TEST(Geometry, DestinationEdgeCases) {
  auto z = great_circle_destination(10, 180, 45, 0);
  EXPECT_EQ(z.lat, 10);
  // Even at zero distance 180 is rewritten as -180, the lower end of the wrapped range.
  EXPECT_EQ(z.lon, -180);
  auto gn = great_circle_destination(0, 0, 0, 60), rn = rhumb_destination(0, 0, 0, 60);
  // Not exactly 1 degree: the sphere's radius makes a degree slightly longer than 60 nm.
  EXPECT_NEAR(gn.lat, 0.9993261088918203, 1e-15);
  EXPECT_NEAR(rn.lat, 0.9993261088918203, 1e-15);
  EXPECT_EQ(gn.lon, 0);
  EXPECT_EQ(rn.lon, 0);
  // 179.5 + 0.99933 is 180.49933, which wraps to -179.50067.
  EXPECT_NEAR(great_circle_destination(0, 179.5, 90, 60).lon, -179.50067, 1e-5);
  auto clamp = rhumb_destination(85, 3, 0, 600);
  EXPECT_NEAR(clamp.lat, 85.05, 1e-9);
  EXPECT_DOUBLE_EQ(clamp.lon, 3);
  // A start beyond the limit is pulled back to it, so a northward run ends south of where it
  // began.
  EXPECT_NEAR(rhumb_destination(89, 0, 0, 1).lat, 85.05, 1e-9);
  auto half = rhumb_destination(60, 0, 90, 20000);
  EXPECT_NEAR(half.lat, 60, 1e-9);
  EXPECT_NEAR(half.lon, 180, 1e-9);
  EXPECT_NEAR(rhumb_destination(0, 170, 90, 1200).lon, 189.99, 0.01);
}

TEST(Geometry, RangeBearingCpaCases) {
  auto r = range_bearing_cpa(50, 0, 0, 0, 50.1, 0, Velocity{0, -5});
  EXPECT_NEAR(r.distance_m, 11112, 1e-6);
  EXPECT_NEAR(r.bearing_deg, 0, 1e-12);
  ASSERT_TRUE(r.cpa_m);
  EXPECT_NEAR(*r.cpa_m, 0, 1e-6);
  EXPECT_NEAR(*r.tcpa_s, 2222.4, 1e-6);
  // Opening range: the closest point lies in the past, so no CPA is given. The next line has equal
  // velocities and so no relative motion.
  EXPECT_FALSE(range_bearing_cpa(50, 0, 0, 0, 50.1, 0, Velocity{0, 5}).cpa_m);
  EXPECT_FALSE(range_bearing_cpa(50, 0, 1, 2, 50.1, 0, Velocity{1, 2}).cpa_m);
  auto unknown = range_bearing_cpa(50, 0, 0, 0, 49.9, -0.1, std::nullopt);
  EXPECT_FALSE(unknown.cpa_m);
  EXPECT_FALSE(unknown.tcpa_s);
  // The target lies south-west, where atan2 is negative, so this checks the shift into 0 to 360.
  EXPECT_GT(unknown.bearing_deg, 180);
  EXPECT_LT(unknown.bearing_deg, 270);
  // A ship just across the antimeridian is 2.2 km east and closing, not a world away.
  auto across = range_bearing_cpa(0, 179.99, 0, 0, 0, -179.99, Velocity{-2, 0});
  EXPECT_NEAR(across.distance_m, 0.02 * kMetresPerDegree, 1e-6);
  EXPECT_NEAR(across.bearing_deg, 90, 1e-9);
  ASSERT_TRUE(across.cpa_m);
  EXPECT_NEAR(*across.cpa_m, 0, 1e-6);
  // Half the 0.02 degrees of separation, because the target closes at 2 m/s.
  EXPECT_NEAR(*across.tcpa_s, 0.01 * kMetresPerDegree, 1e-6);
}

// The same straight-line motion sampled in time: the closest distance found by brute force.
TEST(Geometry, CpaAgreesWithSampledMotion) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> off(-0.2, 0.2), vel(-8, 8);
  int with_cpa = 0;
  for (int i = 0; i < 200; ++i) {
    const double olat = 50, olon = -4, tlat = olat + off(rng), tlon = olon + off(rng);
    const Velocity own{vel(rng), vel(rng)}, tv{vel(rng), vel(rng)};
    auto r = range_bearing_cpa(olat, olon, own.east, own.north, tlat, tlon, tv);
    // Uses the cosine of the mean latitude, as range_bearing_cpa does; a different scale would
    // show up as a false distance error.
    const double east = (tlon - olon) * kMetresPerDegree * std::cos((olat + tlat) * 0.5 * kDegToRad);
    const double north = (tlat - olat) * kMetresPerDegree;
    double best = std::hypot(east, north), best_t = 0;
    for (double t = 0; t <= 40000; t += 0.5) {
      const double oe = own.east * t, on = own.north * t, te = east + tv.east * t, tn = north + tv.north * t;
      const double d = std::hypot(te - oe, tn - on);
      if (d < best) best = d, best_t = t;
    }
    // Sampled times of 0.5 and 1 s are left unchecked, because that close to zero the half-second
    // step cannot settle whether an approach lies ahead.
    if (best_t > 1) {
      ++with_cpa;
      ASSERT_TRUE(r.cpa_m) << i;
      EXPECT_NEAR(*r.cpa_m, best, 0.05) << i;
      EXPECT_NEAR(*r.tcpa_s, best_t, 0.5) << i;
    } else if (best_t == 0) {
      EXPECT_FALSE(r.cpa_m) << i;
    }
  }
  EXPECT_GT(with_cpa, 50);
}

TEST(Geometry, TrackClosestApproachCases) {
  const std::vector<TrackAheadSample> run{{50, 0, 0, 5, 0, 3600}};
  EXPECT_FALSE(track_closest_approach({}, 50, 0, 0, 0));
  // A run that ends before it starts is skipped, which leaves no candidate at all.
  EXPECT_FALSE(track_closest_approach({{50, 0, 0, 5, 10, 5}}, 50.05, 0, 0, 0));
  auto on = track_closest_approach(run, 50.05, 0, 0, 0);
  ASSERT_TRUE(on);
  EXPECT_NEAR(on->first, 0, 1e-6);
  // 0.05 degrees is 5556 m, covered at 5 m/s in 1111.2 s.
  EXPECT_NEAR(on->second, 1111.2, 1e-6);
  auto beside = track_closest_approach(run, 50.05, 0.01, 0, 0);
  ASSERT_TRUE(beside);
  // 0.01 degrees of longitude is 1111.2 m times cos 50, about 714.27 m.
  EXPECT_NEAR(beside->first, 714.27, 0.01);
  EXPECT_NEAR(beside->second, 1111.2, 1e-6);
  EXPECT_FALSE(track_closest_approach(run, 49.95, 0, 0, 0));  // astern: closest at the start
  // The target is 2.5 m ahead and is reached after 0.5 s, under the one-second threshold.
  EXPECT_FALSE(track_closest_approach(run, 50 + 0.5 / kMetresPerDegree * 5, 0, 0, 0));  // within 1 s
}

TEST(Geometry, TrackApproachAgreesWithSampledRuns) {
  // A dog-leg: north for 1000 s, then east, the boat at 5 m/s; a target crossing.
  auto track = plan_track_ahead({50, 0}, {{50.045, 0}, {50.045, 0.1}}, 5 / kKnot, 3600);
  // Two legs take about 2430 s of the 3600, so a third run at rest fills the remainder.
  ASSERT_EQ(track.size(), 3u);
  const double tlat = 50.06, tlon = 0.02, tve = 0.5, tvn = -2;
  auto r = track_closest_approach(track, tlat, tlon, tve, tvn);
  ASSERT_TRUE(r);
  // The scale is taken at the first run's latitude, the same choice as in track_closest_approach.
  const double c0 = std::cos(50 * kDegToRad);
  double best = 1e18, best_t = 0;
  for (double t = 0; t <= 3600; t += 0.25) {
    double be = 0, bn = 0;
    for (auto& s : track)
      if (t >= s.start_s && t <= s.end_s) {
        be = c0 * (s.longitude * kMetresPerDegree) + s.velocity_east * (t - s.start_s);
        bn = (s.latitude - 50) * kMetresPerDegree + s.velocity_north * (t - s.start_s);
        // Neighbouring runs share their boundary time; the earlier one is used there.
        break;
      }
    const double te = c0 * (tlon * kMetresPerDegree) + tve * t, tn = (tlat - 50) * kMetresPerDegree + tvn * t;
    if (double d = std::hypot(te - be, tn - bn); d < best) best = d, best_t = t;
  }
  EXPECT_NEAR(r->first, best, 0.5);
  EXPECT_NEAR(r->second, best_t, 1.0);
}

TEST(Geometry, PlanTrackAheadStopsAtTheHorizonOrRestsAtTheEnd) {
  // 0.05 m/s is the threshold itself and a plan needs more than that.
  EXPECT_TRUE(plan_track_ahead({50, 0}, {{51, 0}}, 0.05 / kKnot, 3600).empty());
  EXPECT_TRUE(plan_track_ahead({50, 0}, {{51, 0}}, 6, 0).empty());
  auto far = plan_track_ahead({50, 0}, {{51, 0}, {52, 0}}, 6, 3600);
  // One degree at 6 knots takes about ten hours, so the first leg already passes the horizon and
  // there is no run at rest.
  ASSERT_EQ(far.size(), 1u);
  EXPECT_EQ(far[0].end_s, 3600);
  EXPECT_NEAR(far[0].velocity_north, 6 * kKnot, 1e-9);
  auto near = plan_track_ahead({50, 0}, {{50.01, 0}}, 6, 3600);
  ASSERT_EQ(near.size(), 2u);
  EXPECT_EQ(near[1].velocity_north, 0);
  EXPECT_EQ(near[1].end_s, 3600);
  // 1111.2 m at about 3.09 m/s is 360 s. The second of tolerance covers the leg being measured
  // with another earth radius than the one behind 60 nm per degree.
  EXPECT_NEAR(near[1].start_s, 0.01 * 60 * 1852 / (6 * kKnot), 1);
}

TEST(Geometry, PositionFromJson) {
  using nlohmann::json;
  auto a = position_from_json(json::parse(R"({"latitude":1,"longitude":2})"));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->latitude, 1);
  EXPECT_FALSE(a->altitude);
  // Unknown fields are ignored whatever they hold, and a null altitude counts as absent.
  auto b = position_from_json(json::parse(R"({"x":{"deep":[1]},"altitude":null,"longitude":2,"latitude":1})"));
  ASSERT_TRUE(b);
  EXPECT_EQ(b->longitude, 2);
  auto c = position_from_json(json::parse("[1,2,3]"));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->altitude, 3);
  // Covers wrong array lengths, a number given as a string, a missing coordinate and values that
  // are neither object nor array.
  for (const char* bad : {"[1]", "[1,2,3,4]", R"({"latitude":"1","longitude":2})", R"({"latitude":1})", "true", "\"x\"",
                          "null", "5"})
    EXPECT_FALSE(position_from_json(json::parse(bad))) << bad;
  EXPECT_EQ(position_from_json(json::parse(R"({"latitude":1})")).message(), "missing field `longitude`");
}

}  // namespace
}  // namespace navorin::vessel
