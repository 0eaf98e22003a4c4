// Replayed courses through the NOAA cell US4MD81M: dangers ahead are warned at the distance and
// time the look-ahead gives, acknowledged, and warned again when they come dead ahead.
#include <gtest/gtest.h>

#include <cmath>

#include "chart_set.h"
#include "explain/explain.h"

namespace navorin {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSpeed = 6 * 1852.0 / 3600;  // 6 knots: 185.2 m a minute, a 2222.4 m corridor

struct Target {
  const char* what;
  double lat, lon;  // from ogr2ogr: the object's position, or the middle of its area
  double bearing;   // the course that crosses it
  const char* kind;
  double safety_depth, mast;
  const char* warning;
};

// Positions come from GDAL's reading of the cell: a DEPARE 0-1.8 m shoal in 5 m+ water, the
// WRECKS with VALSOU 1.2 m, and the fixed BRIDGE with VERCLR 3 m (an east-west span).
const Target kTargets[] = {
    {"shoal", 38.8320435, -76.3909157, 0, "shallow", 3, 0, "Shallow water (under 3 m) ahead"},
    {"wreck", 38.8773957, -76.5228865, 0, "wreck", 2, 0, "Wreck ahead"},
    {"bridge", 38.4696628, -76.2913718, 0, "bridge", 1, 12, "Low bridge ahead: 3 m clearance"},
};

LookInput boat_before(const Target& t, double metres, double across, const std::string& path) {
  double b = t.bearing * kPi / 180, k = std::cos(t.lat * kPi / 180);
  // Back along the course, then across it (positive to starboard).
  double north = -metres * std::cos(b) - across * -std::sin(b), east = -metres * std::sin(b) + across * std::cos(b);
  LookInput in;
  in.position_fresh = in.course_fresh = in.moving = true;
  in.lat = t.lat + north / 111320;
  in.lon = t.lon + east / (111320 * k);
  in.cog = t.bearing;
  in.speed = kSpeed;
  in.safety_depth = t.safety_depth;
  in.mast_height = t.mast;
  in.chart_path = path;
  return in;
}

// The look's hazards cut to the one of the target, so that each case follows one danger.
LookResult look_at(const Target& t, const LookInput& in, bool* seen) {
  auto r = look_compute(in);
  EXPECT_TRUE(r.hazards) << t.what;
  if (!r.hazards) return r;
  std::erase_if(*r.hazards, [&](const Hazard& h) {
    double d = std::hypot((h.lat - t.lat) * 111320, (h.lon - t.lon) * 111320 * std::cos(t.lat * kPi / 180));
    return h.kind != t.kind || d > 300;
  });
  if (r.hazards->size() > 1) r.hazards->resize(1);  // overlapping areas of one shoal: the nearest
  *seen = !r.hazards->empty();
  return r;
}

TEST(AheadCell, DangersAreWarnedAcknowledgedAndWarnedAgainAhead) {
  auto path = testing::compiled_noaa_set();
  ASSERT_FALSE(path.empty()) << "NAVORIN_SHARED_DATA does not hold enc/US4MD81M, or it did not compile";
  for (auto& t : kTargets) {
    SCOPED_TRACE(t.what);
    AheadMemory m;
    views::AheadView r;
    bool seen = false;
    // Beyond twelve minutes' run: not yet in the corridor.
    auto in = boat_before(t, 2600, 0, path);
    look_store(r, m, in, look_at(t, in, &seen));
    EXPECT_FALSE(seen);
    EXPECT_NEAR(r.length_m, 2222.4, 1e-6);
    // Within it: warned, with the time to reach it, and may be acknowledged.
    in = boat_before(t, 2000, 0, path);
    look_store(r, m, in, look_at(t, in, &seen));
    ASSERT_TRUE(seen);
    ASSERT_EQ(r.hazards.size(), 1u);
    auto& h = r.hazards[0];
    EXPECT_GT(h.along_m, 1700);
    EXPECT_LE(h.along_m, 2001);
    EXPECT_NEAR(h.seconds, h.along_m / kSpeed, 1e-9);
    EXPECT_EQ(r.warning, t.warning);
    EXPECT_TRUE(r.can_ack);
    EXPECT_FALSE(r.sounding);
    EXPECT_EQ(r.chime, 1u);
    ahead_ack(r, m);
    EXPECT_FALSE(r.alert);
    in = boat_before(t, 1000, 0, path);
    look_store(r, m, in, look_at(t, in, &seen));
    EXPECT_FALSE(r.alert);
    // Within a minute's run dead ahead: the acknowledgement lapses and the alarm sounds.
    in = boat_before(t, 150, 0, path);
    look_store(r, m, in, look_at(t, in, &seen));
    ASSERT_TRUE(seen);
    EXPECT_TRUE(r.alert);
    EXPECT_EQ(r.warning, t.warning);
    EXPECT_FALSE(r.can_ack);
    EXPECT_TRUE(r.sounding);
  }
}

TEST(AheadCell, AcknowledgedOffToOneSideWarnsAgainWhenTheBoatTurnsOntoIt) {
  auto path = testing::compiled_noaa_set();
  ASSERT_FALSE(path.empty());
  const Target& wreck = kTargets[1];
  AheadMemory m;
  views::AheadView r;
  bool seen = false;
  auto in = boat_before(wreck, 150, 60, path);  // the wreck 60 m to port, within a minute
  look_store(r, m, in, look_at(wreck, in, &seen));
  ASSERT_TRUE(seen);
  EXPECT_EQ(r.warning, "Wreck ahead, slightly to port");
  EXPECT_TRUE(r.can_ack);
  ahead_ack(r, m);
  EXPECT_FALSE(r.alert);
  in = boat_before(wreck, 120, 0, path);  // turned onto it
  look_store(r, m, in, look_at(wreck, in, &seen));
  ASSERT_TRUE(seen);
  EXPECT_TRUE(r.alert);
  EXPECT_EQ(r.warning, "Wreck ahead");
  EXPECT_FALSE(r.can_ack);
  EXPECT_TRUE(r.sounding);
}

TEST(AheadCell, NoWarningInDeepWater) {
  auto path = testing::compiled_noaa_set();
  ASSERT_FALSE(path.empty());
  // Mid-bay, in the 18.2-36.5 m DEPARE, heading north with a 5 m safety depth and a 12 m mast.
  LookInput in;
  in.position_fresh = in.course_fresh = in.moving = true;
  in.lat = 38.9, in.lon = -76.4, in.cog = 0, in.speed = kSpeed, in.safety_depth = 5, in.mast_height = 12;
  in.chart_path = path;
  AheadMemory m;
  views::AheadView r;
  look_store(r, m, in, look_compute(in));
  EXPECT_TRUE(r.active);
  for (auto& h : r.hazards) ADD_FAILURE() << h.kind << " at " << h.along_m << " m";
  EXPECT_FALSE(r.alert);
}

}  // namespace
}  // namespace navorin
