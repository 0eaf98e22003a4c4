#include <gtest/gtest.h>

#include <cmath>

#include "vessel/test_support.h"
#include "vessel/vessel.h"

namespace navorin::vessel {
namespace {

using test::at;
using test::own_delta;
using test::pos;
using test::pv;
using test::target_delta;

std::optional<double> own_number(const VesselStore& s, Known k) { return number_of(find_entry(s.own, k)); }

TEST(VesselStore, PathKeysSpellKnownPathsAndOrderKnownFirst) {
  EXPECT_TRUE(PathKey::from_text("navigation.position").is_known());
  EXPECT_FALSE(PathKey::from_text("Navigation.position").is_known());
  EXPECT_TRUE(PathKey::from_text("zzz") < PathKey::from_text("zzza"));
  EXPECT_TRUE(PathKey(Known::SafetyText) < PathKey::from_text("a"));
  EXPECT_TRUE(PathKey(Known::Position) < PathKey(Known::CogTrue));
}

TEST(VesselStore, PreferredSourceHoldsAFreshValueAndLosesItWhenStale) {
  VesselStore s;
  apply_path_values(s, own_delta({pv("navigation.position", pos(1, 1))}, 10, 1), at(0));
  apply_path_values(s, own_delta({pv("navigation.position", pos(2, 2))}, 20, 2), at(5));  // 5.000 s: still held
  EXPECT_EQ(std::get<Position>(find_entry(s.own, Known::Position)->value).latitude, 1);
  apply_path_values(s, own_delta({pv("navigation.position", pos(3, 3))}, 20, 2), at(5.001));
  EXPECT_EQ(std::get<Position>(find_entry(s.own, Known::Position)->value).latitude, 3);
  // The preferred one takes over again at once, and a source always replaces its own value.
  apply_path_values(s, own_delta({pv("navigation.position", pos(4, 4))}, 10, 1), at(5.5));
  EXPECT_EQ(find_entry(s.own, Known::Position)->source, 10);
  apply_path_values(s, own_delta({pv("navigation.position", pos(5, 5))}, 10, 1), at(5.6));
  EXPECT_EQ(std::get<Position>(find_entry(s.own, Known::Position)->value).latitude, 5);
  // Equal preference, other source: dropped until the held value is older than its limit.
  apply_path_values(s, own_delta({pv("environment.depth.belowKeel", 3.0)}, 10, 1), at(10));
  apply_path_values(s, own_delta({pv("environment.depth.belowKeel", 4.0)}, 11, 1), at(20));
  EXPECT_EQ(*number_of(find_entry(s.own, PathKey::from_text("environment.depth.belowKeel"))), 3.0);
  apply_path_values(s, own_delta({pv("environment.depth.belowKeel", 4.0)}, 11, 1), at(20.001));
  EXPECT_EQ(*number_of(find_entry(s.own, PathKey::from_text("environment.depth.belowKeel"))), 4.0);
}

TEST(VesselStore, TrueHeadingFromMagneticWithUpdateOrStoredVariation) {
  VesselStore s;
  apply_path_values(s, own_delta({pv("navigation.headingMagnetic", 350 * kDegToRad),
                                  pv("navigation.magneticVariation", 20 * kDegToRad)}),
                    at(0));
  EXPECT_NEAR(*own_number(s, Known::HeadingTrue), 10 * kDegToRad, 1e-12);

  // A stored variation of any age serves.
  apply_path_values(s, own_delta({pv("navigation.headingMagnetic", 1.0)}), at(3600));
  EXPECT_NEAR(*own_number(s, Known::HeadingTrue), 1.0 + 20 * kDegToRad, 1e-12);

  // An update carrying a true heading of any kind gets no derived one.
  VesselStore t;
  apply_path_values(t, own_delta({pv("navigation.headingTrue", std::string("x")), pv("navigation.headingMagnetic", 1.0),
                                  pv("navigation.magneticVariation", 0.1)}),
                    at(0));
  EXPECT_FALSE(own_number(t, Known::HeadingTrue));
  // No variation at all: nothing derived.
  VesselStore u;
  apply_path_values(u, own_delta({pv("navigation.headingMagnetic", 1.0)}), at(0));
  EXPECT_FALSE(find_entry(u.own, Known::HeadingTrue));
}

TEST(VesselStore, SpeedSmoothingAndMovingDecision) {
  VesselStore s;
  const double five = 5 * kKnot;
  apply_path_values(s, own_delta({pv("navigation.speedOverGround", five), pv("navigation.courseOverGroundTrue", 1.0)}), at(0));
  EXPECT_NEAR(s.smoothed_knots, 1.9673467014368329, 1e-12);
  EXPECT_FALSE(s.moving);  // the course run has only begun
  apply_path_values(s, own_delta({pv("navigation.speedOverGround", five), pv("navigation.courseOverGroundTrue", 1.0)}), at(1));
  EXPECT_NEAR(s.smoothed_knots, 3.1606027941427883, 1e-12);
  EXPECT_FALSE(s.moving);  // 1 s of course run is too short
  apply_path_values(s, own_delta({pv("navigation.speedOverGround", five), pv("navigation.courseOverGroundTrue", 1.0)}), at(1.5));
  EXPECT_TRUE(s.moving);
  ASSERT_TRUE(s.last_good_course);
  EXPECT_EQ(s.last_good_course->cog, 1.0);
  // A speed without a course ends the run: not moving at once.
  apply_path_values(s, own_delta({pv("navigation.speedOverGround", five)}), at(2));
  EXPECT_FALSE(s.moving);
  EXPECT_FALSE(s.course_run_start);
  // A course or speed that is not a number is not stored.
  apply_path_values(s, own_delta({pv("navigation.speedOverGround", std::string("fast"))}), at(2.5));
  EXPECT_NEAR(*own_number(s, Known::Sog), five, 1e-12);
}

TEST(VesselStore, WeakFixKeepsTheBoatStill) {
  VesselStore s;
  auto fix = [&](double t) {
    apply_path_values(s, own_delta({pv("navigation.gnss.methodQuality", std::string("GNSS Fix")),
                                    pv("navigation.gnss.satellites", 4.0)}),
                      at(t));
  };
  fix(0);
  for (double t = 0; t <= 3; t += 0.5)
    apply_path_values(s, own_delta({pv("navigation.speedOverGround", 20.0), pv("navigation.courseOverGroundTrue", 1.0)}), at(t));
  EXPECT_TRUE(weak_fix(s.own, at(3)));
  EXPECT_FALSE(s.moving);
  auto f = fix_word(s.own);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->quality, "gps");
  EXPECT_EQ(f->satellites, 4);
  EXPECT_FALSE(f->hdop);
}

TEST(VesselStore, FixSummaryTakesOnlyValuesOfTheSameReport) {
  VesselStore s;
  apply_path_values(s, own_delta({pv("navigation.gnss.methodQuality", std::string("RTK float")),
                                  pv("navigation.gnss.satellites", 12.0), pv("navigation.gnss.horizontalDilution", 4.5)}),
                    at(0));
  auto f = fix_word(s.own);
  ASSERT_TRUE(f);
  EXPECT_EQ(f->quality, "rtk_float");
  EXPECT_EQ(f->satellites, 12);
  EXPECT_EQ(f->hdop, 4.5);
  EXPECT_TRUE(weak_fix(s.own, at(10)));  // HDOP above 4
  EXPECT_FALSE(weak_fix(s.own, at(10.5)));  // too old to judge
  // A satellite count from a later report does not belong to this fix; nor does a fraction.
  apply_path_values(s, own_delta({pv("navigation.gnss.satellites", 3.0)}), at(1));
  EXPECT_FALSE(fix_word(s.own)->satellites);
  apply_path_values(s, own_delta({pv("navigation.gnss.methodQuality", std::string("something new")),
                                  pv("navigation.gnss.satellites", 7.5)}),
                    at(2));
  EXPECT_EQ(fix_word(s.own)->quality, "unknown");
  EXPECT_FALSE(fix_word(s.own)->satellites);
  EXPECT_FALSE(fix_word(s.own)->hdop);
}

TEST(VesselStore, TextPathCapPurgesOldTextPathsFirst) {
  VesselStore s;
  for (int i = 0; i < 1000; ++i)
    apply_path_values(s, own_delta({pv("x.p" + std::to_string(i), 1.0)}), at(i < 10 ? 0 : 100));
  apply_path_values(s, own_delta({pv("x.new", 1.0)}), at(1000));
  EXPECT_FALSE(find_entry(s.own, PathKey::from_text("x.new")));
  EXPECT_EQ(s.own.size(), 1000u);
  // Known paths are never counted.
  apply_path_values(s, own_delta({pv("navigation.rateOfTurn", 0.1)}), at(1000));
  EXPECT_TRUE(find_entry(s.own, Known::RateOfTurn));
  // 1201 s later the first ten are older than 1200 s and make room.
  apply_path_values(s, own_delta({pv("x.new", 1.0)}), at(1200.5));
  EXPECT_TRUE(find_entry(s.own, PathKey::from_text("x.new")));
  EXPECT_FALSE(find_entry(s.own, PathKey::from_text("x.p0")));
  EXPECT_TRUE(find_entry(s.own, PathKey::from_text("x.p10")));
}

// Signal K deltas for another vessel with ever-new paths: the target keeps at most 1000 text
// paths, as the own vessel does, and old ones make room after 1200 s.
TEST(VesselStore, TargetTextPathsAreCappedLikeTheOwnVessels) {
  VesselStore s;
  auto stream = new_signalk_stream(1, 1, "sk");
  auto send = [&](int first, int count, double t) {
    std::string text = R"({"context":"vessels.urn:mrn:imo:mmsi:244123456","updates":[{"values":[)";
    for (int i = first; i < first + count; ++i)
      text += (i > first ? "," : "") + (R"({"path":"propulsion.p)" + std::to_string(i) + R"(.revolutions","value":1})");
    text += R"(,{"path":"navigation.position","value":{"latitude":52,"longitude":4}}]}]})";
    auto got = read_signalk_delta(stream, text, 0);
    ASSERT_TRUE(std::holds_alternative<DeltaMessage>(got));
    apply_path_values(s, std::get<Delta>(std::get<DeltaMessage>(got)), at(t));
  };
  auto text_paths = [&] {
    std::size_t n = 0;
    for (const auto& [k, e] : s.targets.at(244123456).values) n += !k.is_known();
    return n;
  };
  for (int d = 0; d < 300; ++d) send(d * 20, 20, d < 10 ? 0 : 100);  // 6000 new paths
  EXPECT_EQ(text_paths(), 1000u);
  EXPECT_TRUE(find_entry(s.targets.at(244123456).values, Known::Position));
  EXPECT_TRUE(find_entry(s.targets.at(244123456).values, PathKey::from_text("propulsion.p999.revolutions")));
  EXPECT_FALSE(find_entry(s.targets.at(244123456).values, PathKey::from_text("propulsion.p1000.revolutions")));
  // Paths already held are still updated when the target is full.
  send(990, 1, 1000);
  EXPECT_EQ(s.targets.at(244123456).values.at(PathKey::from_text("propulsion.p990.revolutions")).received, at(1000));
  // 1201 s on, the 200 paths heard at 0 s are purged for new ones.
  send(6000, 20, 1200.5);
  EXPECT_EQ(text_paths(), 820u);
  EXPECT_FALSE(find_entry(s.targets.at(244123456).values, PathKey::from_text("propulsion.p0.revolutions")));
  EXPECT_TRUE(find_entry(s.targets.at(244123456).values, PathKey::from_text("propulsion.p6019.revolutions")));
}

TEST(VesselStore, OneAisSourceAtATime) {
  VesselStore s;
  apply_path_values(s, target_delta(111, {pv("name", std::string("A"))}, 2, 2), at(0));
  apply_path_values(s, target_delta(222, {pv("name", std::string("B"))}, 3, 3), at(1));
  EXPECT_FALSE(s.targets.count(222));
  apply_path_values(s, target_delta(222, {pv("name", std::string("B"))}, 3, 3), at(360));
  EXPECT_FALSE(s.targets.count(222));  // exactly 360 s still holds
  apply_path_values(s, target_delta(222, {pv("name", std::string("B"))}, 3, 3), at(361));
  EXPECT_TRUE(s.targets.count(222));
  EXPECT_EQ(s.ais_source->source, 3);
  // A more preferred receiver takes over at once.
  apply_path_values(s, target_delta(333, {}, 2, 2), at(362));
  EXPECT_TRUE(s.targets.count(333));
  EXPECT_EQ(s.ais_source->source, 2);
}

TEST(VesselStore, TargetsPurgedByAgeAndCappedByOldest) {
  VesselStore s;
  apply_path_values(s, target_delta(1, {}), at(0));
  apply_path_values(s, target_delta(2, {}), at(1.5));
  apply_path_values(s, target_delta(3, {}), at(1200));
  EXPECT_TRUE(s.targets.count(1));  // exactly 1200 s stays
  // Old targets are let go at most once a second, not at every message.
  apply_path_values(s, target_delta(3, {}), at(1200.25));
  EXPECT_TRUE(s.targets.count(1));
  apply_path_values(s, target_delta(3, {}), at(1201));
  EXPECT_FALSE(s.targets.count(1));
  EXPECT_TRUE(s.targets.count(2));

  VesselStore cap;
  for (std::uint32_t m = 1; m <= 2000; ++m) apply_path_values(cap, target_delta(m + 10, {}), at(10));
  apply_path_values(cap, target_delta(5, {}), at(9));  // heard before the rest, so evicted first
  EXPECT_EQ(cap.targets.size(), 2000u);
  // Equal heard times: the lowest MMSI goes.
  apply_path_values(cap, target_delta(1, {}), at(10));
  EXPECT_EQ(cap.targets.size(), 2000u);
  EXPECT_FALSE(cap.targets.count(1));
}

TEST(VesselStore, OtherContextsChangeNothing) {
  VesselStore s;
  Delta d = own_delta({pv("navigation.position", pos(1, 1))});
  d.context = OtherContext{"shore.basestations.x"};
  apply_path_values(s, d, at(0));
  EXPECT_TRUE(s.own.empty());
  EXPECT_TRUE(s.targets.empty());
  EXPECT_FALSE(s.ais_source);
}

}  // namespace
}  // namespace navorin::vessel
