/*
 * Feeds timed path values into a VesselStore and checks what the builders make of it: the boat's
 * own view, the list of instrument values, the AIS targets and the JSON text written for them.
 * Tests that need a store make their own, and time goes in as seconds through at(), so ages and
 * limits can be tested exactly and without waiting. Two tests compare kept output with output
 * built afresh; there each step depends on the state the earlier steps left behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/base.h"
#include "vessel/test_support.h"
#include "vessel/vessel.h"

namespace navorin::vessel {
namespace {

using test::at;
using test::own_delta;
using test::pos;
using test::pv;
using test::target_delta;

// Drives the boat with position, course and speed once a second until t.
void sail(VesselStore& s, double until, double knots, double course_deg, double lat = 50, double lon = 0) {
  // The bound is inclusive: until 10 sends 11 samples, the last stamped 10 s, and the ages checked
  // afterwards count from that one. The position is the same in each sample even though a speed is
  // given, so expected points can be worked out from one fixed start.
  for (double t = 0; t <= until; t += 1)
    apply_path_values(s, own_delta({pv("navigation.position", pos(lat, lon)), pv("navigation.speedOverGround", knots * kKnot),
                                    pv("navigation.courseOverGroundTrue", course_deg * kDegToRad)}),
                      at(t));
}

TEST(VesselView, EmptyStoreIsAllNull) {
  auto v = build_vessel_view(VesselStore{}, at(0));
  EXPECT_FALSE(v.position || v.cog_true_deg || v.sog_knots || v.heading_true_deg || v.variation_deg || v.fix ||
               v.orientation || v.cog_vector_end || v.cog_line_end);
  EXPECT_FALSE(v.moving);
  EXPECT_FALSE(v.weak_fix);
}

TEST(VesselView, AtAnchorShowsNoCourseAndZeroSpeed) {
  VesselStore s;
  // 0.2 knots is too little to count as moving: the course sent with it is withheld and the speed
  // reads exactly 0, not 0.2.
  sail(s, 10, 0.2, 123);
  auto v = build_vessel_view(s, at(10.25));
  EXPECT_FALSE(v.cog_true_deg);
  ASSERT_TRUE(v.sog_knots);
  EXPECT_EQ(v.sog_knots->value, 0);
  EXPECT_EQ(v.sog_knots->age_ms, 250);
  EXPECT_FALSE(v.cog_vector_end);
}

TEST(VesselView, StalenessOrientationAndCourseLine) {
  VesselStore s;
  sail(s, 30, 6, 90);
  apply_path_values(s, own_delta({pv("navigation.headingTrue", 80 * kDegToRad), pv("navigation.magneticVariation", 0.1)}), at(30));
  auto v = build_vessel_view(s, at(30));
  ASSERT_TRUE(v.moving);
  EXPECT_EQ(v.orientation->source, "heading");
  ASSERT_TRUE(v.cog_vector_end);
  EXPECT_NEAR(v.sog_knots->value, 6, 1e-3);
  // The vector reaches as far as the boat goes in 0.1 hour, about 0.6 nautical miles at 6 knots.
  // The view's own speed is used because it is only checked to 1e-3, too loose for the 1e-12
  // comparison below.
  auto expected = great_circle_destination(50, 0, 90, v.sog_knots->value * 0.1);
  EXPECT_NEAR(v.cog_vector_end->lon, expected.lon, 1e-12);
  // A great circle that starts due east bends slightly towards the equator, so the latitude is
  // compared more loosely here than for the rhumb line.
  EXPECT_NEAR(v.cog_vector_end->lat, 50, 1e-4);
  EXPECT_NEAR(v.cog_line_end->lat, 50, 1e-9);  // due east on a rhumb line stays on the parallel

  // Heading 3.2 s old: the course orients the boat.
  v = build_vessel_view(s, at(33.2));
  // The last course is 3.2 s old as well, so the heading is held to a shorter age limit than the
  // course.
  EXPECT_EQ(v.orientation->source, "cog");
  // Position exactly 5 s old is fresh, 5.001 s stale and then no course line.
  v = build_vessel_view(s, at(35));
  EXPECT_FALSE(v.position->stale);
  EXPECT_TRUE(v.cog_vector_end);
  v = build_vessel_view(s, at(35.001));
  EXPECT_TRUE(v.position->stale);
  EXPECT_FALSE(v.cog_vector_end);
  EXPECT_FALSE(v.cog_line_end);
  // Variation of any age is never stale; the speed stops counting as moving: last good course.
  v = build_vessel_view(s, at(5000));
  EXPECT_FALSE(v.variation_deg->stale);
  EXPECT_FALSE(v.moving);
  EXPECT_EQ(v.orientation->source, "last_cog");
  EXPECT_TRUE(v.orientation->uncertain);
  EXPECT_NEAR(v.orientation->deg, 90, 1e-9);
}

TEST(BoatValues, ListingRulesAndStableOrder) {
  VesselStore s;
  apply_path_values(s, own_delta({pv("navigation.position", pos(1, 1))}), at(0));
  EXPECT_TRUE(build_boat_values(s, at(0)).empty());

  sail(s, 3, 0.1, 45);
  // One report carries the cases to sort out: a text, an object, a NaN, a number and two unknown
  // paths. zz is sent before yy but listed after it, so the order does not follow arrival.
  apply_path_values(s, own_delta({pv("navigation.gnss.methodQuality", std::string("GNSS Fix")),
                                  pv("design.length", nlohmann::json{{"overall", 9.5}}), pv("zz.a.x", 1.0),
                                  pv("yy.a.x", 2.0), pv("environment.depth.belowTransducer", 7.5),
                                  pv("environment.outside.pressure", std::nan(""))}),
                    at(3));
  auto list = build_boat_values(s, at(3));
  std::vector<std::string> paths;
  for (auto& b : list) paths.push_back(b.path);
  // Speed first (rank 0) with value 0, depth (rank 3); no course, position, object or NaN; the
  // two values named "A x" keep the store's key order.
  EXPECT_EQ(paths, (std::vector<std::string>{"navigation.speedOverGround", "environment.depth.belowTransducer",
                                             "yy.a.x", "zz.a.x", "navigation.gnss.methodQuality"}));
  EXPECT_EQ(list[0].value, 0.0);
  EXPECT_EQ(list[4].kind, "text");
  EXPECT_EQ(list[1].short_name, std::optional<std::string>("DBT"));
  EXPECT_FALSE(list[1].about);
  EXPECT_FALSE(list[2].short_name);
  // The same list, poll after poll.
  for (int i = 0; i < 3; ++i) {
    // Polled at 3.1, 4.1 and 5.1 s with nothing new in the store: paths must neither drop out nor
    // change places as the values age.
    auto again = build_boat_values(s, at(3.1 + i));
    ASSERT_EQ(again.size(), list.size());
    for (std::size_t j = 0; j < list.size(); ++j) EXPECT_EQ(again[j].path, list[j].path);
  }
}

TEST(BoatValues, ValueRangesFollowFreshValuesUntilReset) {
  ValueRanges ranges;
  // Each call makes a new BoatValue, so the range it comes back with can only have been remembered
  // in ranges, under the value's path.
  auto depth = [&](double v, bool stale) {
    std::vector<BoatValue> list{make_boat_value("environment.depth.belowTransducer", true, v)};
    list[0].stale = stale;
    track_value_ranges(ranges, list);
    return list[0];
  };
  auto b = depth(12.3, false);
  EXPECT_EQ(b.low, 12.3);
  EXPECT_EQ(b.high, 12.3);
  b = depth(11.8, false);
  EXPECT_EQ(b.low, 11.8);
  EXPECT_EQ(b.high, 12.3);
  // A stale value is given the range but may not widen it: 5.0 lies below 11.8, yet the low end
  // stays 11.8.
  b = depth(5.0, true);
  EXPECT_EQ(b.low, 11.8);
  EXPECT_EQ(b.high, 12.3);
  ranges.erase("environment.depth.belowTransducer");  // "value_range_reset"
  // With the entry gone, both ends start again from the next fresh value. Had it been kept, 12.3
  // would still be the high end.
  b = depth(10.0, false);
  EXPECT_EQ(b.low, 10.0);
  EXPECT_EQ(b.high, 10.0);

  // The false flag makes the value null whatever number is passed, as the last check shows, and a
  // null starts no range.
  std::vector<BoatValue> others{make_boat_value("navigation.headingTrue", true, 1.0),
                                make_boat_value("environment.depth.belowKeel", false, 0)};
  track_value_ranges(ranges, others);
  EXPECT_FALSE(others[0].low);  // bearings never get a range
  EXPECT_FALSE(others[1].low);
  EXPECT_TRUE(others[1].value.is_null());
}

TEST(BoatValues, CourseValuesReplaceTheInstrumentsOwn) {
  std::vector<BoatValue> list{make_boat_value("navigation.courseGreatCircle.nextPoint.distance", true, 5),
                              make_boat_value("navigation.speedOverGround", true, 2)};
  // The incoming path differs from the one it displaces, so removal does not depend on an equal
  // path. The speed stays, and the new value is added at the end.
  push_course_values(list, {make_boat_value("navigation.courseRhumbline.nextPoint.distance", true, 7)});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].path, "navigation.speedOverGround");
  EXPECT_EQ(list[1].path, "navigation.courseRhumbline.nextPoint.distance");
}

// A target report as the AIS mapping stores it: all from one message.
Delta report(std::uint32_t mmsi, double lat, double lon, std::optional<double> knots, std::optional<double> cog_deg,
             std::vector<PathValue> more = {}, std::uint8_t source = 1) {
  std::vector<PathValue> v{pv("navigation.position", pos(lat, lon))};
  if (cog_deg) v.push_back(pv("navigation.courseOverGroundTrue", *cog_deg * kDegToRad));
  if (knots) v.push_back(pv("navigation.speedOverGround", *knots * kKnot));
  for (auto& x : more) v.push_back(std::move(x));
  return target_delta(mmsi, std::move(v), source, source);
}

// The result points into the caller's list, so the list must outlive it and stay unchanged. It is
// null for a ship that is not listed, which the tests use to check absence.
const ShipView* find_ship(const std::vector<ShipView>& list, std::uint32_t mmsi) {
  for (auto& v : list)
    if (v.mmsi == mmsi) return &v;
  return nullptr;
}

TEST(ShipViews, ListingAgeLostAndStill) {
  VesselStore s;
  apply_path_values(s, report(100, 50, 0, 3, 90), at(0));
  apply_path_values(s, report(101, 50, 0, 1.5, 90), at(0));
  apply_path_values(s, report(102, 50, 0, 4, 90, {pv("navigation.state", std::string("moored"))}), at(0));
  apply_path_values(s, report(103, 50, 0, 5, 90), at(0));
  apply_path_values(s, target_delta(103, {pv("navigation.position", pos(50.1, 0))}), at(10));  // newer position only
  apply_path_values(s, target_delta(104, {pv("name", std::string("no position"))}), at(0));
  auto list = build_ship_views(s, at(91));
  // How long a target may be silent before it is lost depends on the target: after 91 s the one
  // making 3 knots is lost, the one making 1.5 knots is not.
  EXPECT_TRUE(find_ship(list, 100)->lost);
  EXPECT_FALSE(find_ship(list, 101)->lost);
  EXPECT_TRUE(build_ship_views(s, at(420.5))[1].lost);
  const ShipView* moored = find_ship(list, 102);
  EXPECT_TRUE(moored->still);
  EXPECT_FALSE(moored->vector_end);
  EXPECT_EQ(moored->doing, std::optional<std::string>("Moored"));
  // The course and speed of 103 came at 0 s, its position at 10 s. Motion older than the position
  // is not shown, and the target then counts as still. The age follows the newer report: 91 - 10 =
  // 81 s.
  const ShipView* stale_motion = find_ship(list, 103);
  EXPECT_FALSE(stale_motion->cog_deg);
  EXPECT_FALSE(stale_motion->sog_knots);
  EXPECT_TRUE(stale_motion->still);
  EXPECT_EQ(stale_motion->age_s, 81);
  EXPECT_FALSE(find_ship(list, 104));
  // Without an own position the relative values are null.
  EXPECT_FALSE(find_ship(list, 101)->distance_m);
  EXPECT_FALSE(find_ship(list, 101)->cpa_m);

  auto moving = build_ship_views(s, at(1));
  ASSERT_TRUE(find_ship(moving, 100)->vector_end);
  EXPECT_NEAR(find_ship(moving, 100)->vector_end->lon, great_circle_destination(50, 0, 90, 0.3).lon, 1e-12);

  // Past 1200 s a target is no longer listed, though the store still holds it.
  EXPECT_EQ(build_ship_views(s, at(1210)).size(), 1u);  // 103 was last heard at 10 s
  EXPECT_TRUE(build_ship_views(s, at(1210.5)).empty());
  EXPECT_EQ(s.targets.size(), 5u);
}

TEST(ShipViews, OnlyTheCurrentAisSourceAndNeverTheOwnShip) {
  VesselStore s;
  apply_path_values(s, report(200, 50, 0, 0, 0, {}, 2), at(0));
  apply_path_values(s, report(201, 50, 0, 0, 0, {}, 3), at(400));  // takes over after 360 s
  auto list = build_ship_views(s, at(400));
  // Ship 200 is 400 s old, well within the 1200 s listing limit, so it is missing because of its
  // source and not because of its age.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].mmsi, 201u);

  // The own transponder's MMSI, learnt from its own reports, is never a target of itself.
  Delta own = own_delta({pv("navigation.position", pos(50, 0))}, 3, 3);
  own.own_mmsi = 201;
  apply_path_values(s, own, at(400));
  EXPECT_TRUE(build_ship_views(s, at(400)).empty());
}

TEST(ShipViews, BeaconsAidsAndTypes) {
  VesselStore s;
  auto text = [](const char* t) { return Value{std::string(t)}; };
  apply_path_values(s, report(972000001, 50, 0, std::nullopt, std::nullopt), at(0));
  // State and text together decide whether a beacon is being tested. The state default alone means
  // a test, ais-sart is an alert even with TEST in the text, a text with active overrides default,
  // and the word test is enough when no state was sent.
  apply_path_values(s, report(970000001, 50, 0, std::nullopt, std::nullopt, {pv("navigation.state", text("default"))}), at(0));
  apply_path_values(s, report(970000002, 50, 0, std::nullopt, std::nullopt, {pv("navigation.state", text("ais-sart")),
                                                                             pv("communication.aisSafetyText", text("SART TEST"))}),
                    at(0));
  apply_path_values(s, report(970000003, 50, 0, std::nullopt, std::nullopt, {pv("navigation.state", text("default")),
                                                                             pv("communication.aisSafetyText", text("sart active"))}),
                    at(0));
  apply_path_values(s, report(974000001, 50, 0, std::nullopt, std::nullopt, {pv("communication.aisSafetyText", text("test"))}), at(0));
  apply_path_values(s, report(992000001, 50, 0, std::nullopt, std::nullopt, {pv("atonType", nlohmann::json{{"id", 13}}),
                                                                             pv("offPosition", nlohmann::json(true))}),
                    at(0));
  apply_path_values(s, report(1001, 50, 0, std::nullopt, std::nullopt, {pv("design.aisShipType", nlohmann::json{{"id", 36}})}), at(0));
  apply_path_values(s, report(1002, 50, 0, std::nullopt, std::nullopt, {pv("design.aisShipType", nlohmann::json{{"id", 38}})}), at(0));
  // 1e300 fits no integer type, and converting such a double to an integer is undefined in C++, so
  // the id must not reach a cast. The ship ends up with no type at all.
  apply_path_values(s, report(1003, 50, 0, std::nullopt, std::nullopt, {pv("design.aisShipType", nlohmann::json{{"id", 1e300}})}), at(0));
  auto list = build_ship_views(s, at(100));

  const ShipView* mob = find_ship(list, 972000001);
  EXPECT_EQ(mob->kind, std::optional<std::string>("Man overboard beacon"));
  EXPECT_EQ(mob->beacon, std::optional<std::string>("mob"));
  EXPECT_EQ(mob->doing, std::optional<std::string>("Active"));
  EXPECT_FALSE(mob->beacon_test);
  const ShipView* sart_default = find_ship(list, 970000001);
  EXPECT_TRUE(sart_default->beacon_test);
  EXPECT_EQ(sart_default->doing, std::optional<std::string>("Being tested, not a distress"));
  EXPECT_FALSE(find_ship(list, 970000002)->beacon_test);
  EXPECT_FALSE(find_ship(list, 970000003)->beacon_test);  // "active" in small letters
  EXPECT_TRUE(find_ship(list, 974000001)->beacon_test);
  EXPECT_EQ(find_ship(list, 974000001)->safety_age_s, 100);
  EXPECT_FALSE(build_ship_views(s, at(601))[4].beacon_test);  // the text is no longer recent
  const ShipView* aid = find_ship(list, 992000001);
  EXPECT_EQ(aid->kind, std::optional<std::string>("Port hand mark"));
  EXPECT_EQ(aid->doing, std::optional<std::string>("Not where it should be: it may have drifted"));
  EXPECT_EQ(find_ship(list, 1001)->kind, std::optional<std::string>("Sailboat"));
  EXPECT_FALSE(find_ship(list, 1002)->kind);
  EXPECT_FALSE(find_ship(list, 1003)->ship_type);
}

// The document keeps each ship's view from its values and each ship's text from the last
// document: at every step they must give the very text a fresh build gives.
TEST(ShipViews, KeptViewsAndTextsAreWhatAFreshBuildWrites) {
  VesselStore s;
  auto text = [](const char* t) { return Value{std::string(t)}; };
  apply_path_values(s, report(100, 50, 0, 3, 90, {pv("name", text("FIRST"))}), at(0));
  apply_path_values(s, report(300, 50.01, 0.01, 1.5, 180), at(0));
  apply_path_values(s, report(974000001, 50, 0.02, std::nullopt, std::nullopt,
                              {pv("communication.aisSafetyText", text("EPIRB TEST"))}),
                    at(0));
  // Both live through all the steps. Made anew for each step they would hold nothing kept, and the
  // comparison would prove nothing.
  ShipViewMemory memory;
  ShipTexts texts;
  // The two builds read the same store at the same moment; only the first may use kept views and
  // texts. Whole texts are compared, so a wrong key order shows up as well as a wrong value.
  auto same_text = [&](double t, const char* step) {
    std::string kept, fresh;
    JsonWriter k(kept), f(fresh);
    texts.write(k, build_ship_views(s, at(t), &memory));
    views::write_list(f, build_ship_views(s, at(t)));
    EXPECT_EQ(kept, fresh) << step;
  };
  struct Step {
    double t;
    const char* what;
    std::function<void(double)> change;
  };
  // The steps build on each other and their times only grow, so they cannot be reordered or run
  // alone. A null change lets time pass on its own, moving ages past their limits without new
  // data. The -0.0 step matters because 0.0 == -0.0 is true: a plain comparison sees no change
  // there.
  const std::vector<Step> steps = {
      {0, "first document", nullptr},
      {0.1, "nothing changed", nullptr},
      {1, "a second later: ages move", nullptr},
      {2, "one target moves", [&](double t) { apply_path_values(s, report(300, 50.02, 0.01, 1.5, 180), at(t)); }},
      {3, "the boat gets a position and moves",
       [&](double t) { sail(s, t, 5, 45, 49.99, 0); }},
      {4, "a name arrives", [&](double t) { apply_path_values(s, target_delta(100, {pv("name", text("SECOND"))}), at(t)); }},
      {5, "a target joins between two others", [&](double t) { apply_path_values(s, report(200, 50.005, 0.0, 0, 0), at(t)); }},
      {5.5, "the new target stays where it is", nullptr},
      {6, "a longitude of 0.0 becomes -0.0", [&](double t) { apply_path_values(s, report(200, 50.005, -0.0, 0, 0), at(t)); }},
      // A target that only moves has its motion made afresh on its kept view.
      {7, "the target moves again", [&](double t) { apply_path_values(s, report(300, 50.025, 0.012, 2.5, 170), at(t)); }},
      {8, "it moves with no course or speed", [&](double t) { apply_path_values(s, report(300, 50.026, 0.012, std::nullopt, std::nullopt), at(t)); }},
      {9, "it moves with its heading only",
       [&](double t) { apply_path_values(s, target_delta(300, {pv("navigation.position", pos(50.027, 0.012)), pv("navigation.headingTrue", Value{1.0})}), at(t)); }},
      {9.5, "it moves on without its heading", [&](double t) { apply_path_values(s, report(300, 50.0275, 0.012, 2, 10), at(t)); }},
      {10, "it moves and is moored in one report",
       [&](double t) { apply_path_values(s, report(300, 50.028, 0.012, 3, 90, {pv("navigation.state", text("moored"))}), at(t)); }},
      {11, "it moves and is moored still", [&](double t) { apply_path_values(s, report(300, 50.029, 0.012, 3, 90, {pv("navigation.state", text("moored"))}), at(t)); }},
      {12, "it moves and gets under way", [&](double t) { apply_path_values(s, report(300, 50.03, 0.012, 3, 90, {pv("navigation.state", text("motoring"))}), at(t)); }},
      {13, "the beacon's same text comes again",
       [&](double t) { apply_path_values(s, target_delta(974000001, {pv("communication.aisSafetyText", text("EPIRB TEST"))}), at(t)); }},
      {14, "the beacon moves", [&](double t) { apply_path_values(s, report(974000001, 50.001, 0.02, std::nullopt, std::nullopt), at(t)); }},
      {95, "the first target is lost", nullptr},
      {700, "the beacon's text is no longer recent", nullptr},
      {1300, "targets age out of the store",
       [&](double t) { apply_path_values(s, report(300, 50.03, 0.01, 1.5, 180), at(t)); }},
  };
  for (const Step& st : steps) {
    if (st.change) st.change(st.t);
    same_text(st.t, st.what);
  }
  // Only 300 was heard again at 1300 s. The next latest is the beacon, last heard at 14 s and so
  // 1286 s old, past the 1200 s limit.
  EXPECT_EQ(build_ship_views(s, at(1300), &memory).size(), 1u);
}

// The members the document's writer sets on a view after it is built (the alarm and its
// countdown) and those that change without a move (a beacon's test, a message's age) are
// kept in runs of text too: each change must show, moving or not.
TEST(ShipViews, KeptRunsFollowEveryMember) {
  // The view is filled in by hand, without a store, and changed in place: what one step sets stays
  // set until a later step clears it.
  ShipView v;
  v.mmsi = 974000001;
  v.position = {50, 0.02};
  ShipTexts texts;
  // moves says whether the position changes in the same step, because a member's change has to
  // show both with a move and without one.
  struct Step {
    const char* what;
    bool moves;
    std::function<void(ShipView&)> change;
  };
  const std::vector<Step> steps = {
      {"first document", false, [](ShipView&) {}},
      {"an alarm starts as it moves", true, [](ShipView& s) { s.alarm = "cpa", s.alarm_in_s = 300.0; }},
      {"its countdown runs", true, [](ShipView& s) { s.alarm_in_s = 299.5; }},
      {"the countdown runs, not moving", false, [](ShipView& s) { s.alarm_in_s = 299.0; }},
      {"the alarm ends", true, [](ShipView& s) { s.alarm.reset(), s.alarm_in_s.reset(); }},
      {"a beacon word", true, [](ShipView& s) { s.beacon = "epirb"; }},
      {"a safety message's age", true, [](ShipView& s) { s.safety_age_s = 5; }},
      {"it grows", false, [](ShipView& s) { s.safety_age_s = 6; }},
      {"a beacon's test", true, [](ShipView& s) { s.beacon_test = true; }},
      {"the test ends", false, [](ShipView& s) { s.beacon_test = false; }},
  };
  double lat = 50;
  for (const Step& st : steps) {
    st.change(v);
    if (st.moves) v.position.lat = lat += 0.001;
    std::string kept, fresh;
    JsonWriter k(kept), f(fresh);
    texts.write(k, {v});
    views::write_list(f, std::vector<ShipView>{v});
    EXPECT_EQ(kept, fresh) << st.what;
  }
}

TEST(ShipViews, RelativeMotionCpaAndGhost) {
  VesselStore s;
  sail(s, 20, 6, 0);
  // At anchor 2 NM ahead: a CPA from the own motion alone.
  apply_path_values(s, report(300, 50 + 2.0 / 60, 0.001, 0, std::nullopt, {pv("navigation.state", Value{std::string("anchored")})}), at(20));
  // Moving away north faster than the own ship: distance only.
  apply_path_values(s, report(301, 50.02, 0, 12, 0), at(20));
  // Crossing from the east, 30 s old: carried forward to now before the CPA.
  apply_path_values(s, report(302, 50.1, 0.1, 10, 270), at(-10));
  apply_path_values(s, report(300, 50 + 2.0 / 60, 0.001, 0, std::nullopt, {pv("navigation.state", Value{std::string("anchored")})}), at(20));
  auto list = build_ship_views(s, at(20));
  const ShipView* anchored = find_ship(list, 300);
  ASSERT_TRUE(anchored->cpa_m);
  const double v = build_vessel_view(s, at(20)).sog_knots->value * kKnot;
  // A minute of latitude is about one nautical mile, so 2.0 / 60 of a degree puts the ship 2 miles
  // ahead. Velocities go east first, then north, in metres per second: 0 and v for the boat.
  auto rb = range_bearing_cpa(50, 0, 0, v, 50 + 2.0 / 60, 0.001, Velocity{0, 0});
  EXPECT_NEAR(*anchored->cpa_m, *rb.cpa_m, 1e-9);
  EXPECT_NEAR(*anchored->tcpa_s, *rb.tcpa_s, 1e-9);
  const ShipView* away = find_ship(list, 301);
  EXPECT_TRUE(away->distance_m);
  // At 50.02 N it is about 1.2 miles ahead and makes 12 knots against 6, so the gap only opens and
  // no closest approach lies ahead.
  EXPECT_FALSE(away->cpa_m);
  EXPECT_FALSE(away->tcpa_s);
  const ShipView* crossing = find_ship(list, 302);
  EXPECT_EQ(crossing->age_s, 30);
  // 10 knots for 30 s is about 154 m; divided by 1852 that is 0.083 nautical miles, the unit
  // great_circle_destination takes.
  auto forward = great_circle_destination(50.1, 0.1, 270, 10 * kKnot * 30 / 1852);
  auto rb2 = range_bearing_cpa(50, 0, 0, v, forward.lat, forward.lon, Velocity{-10 * kKnot, 0});
  EXPECT_NEAR(*crossing->distance_m, rb2.distance_m, 1e-6);

  auto ghost = target_ghost_position(*crossing, 600);
  ASSERT_TRUE(ghost);
  // The ghost starts at the reported position, so the 30 s of age are added to the 600 s asked
  // for: 630 s at 10 knots is 1.75 nautical miles.
  EXPECT_NEAR(ghost->lon, great_circle_destination(50.1, 0.1, 270, 10 * 630.0 / 3600).lon, 1e-12);
  EXPECT_FALSE(target_ghost_position(*anchored, 600));

  ShipView with_route = *crossing;
  route_approach(with_route, plan_track_ahead({50, 0}, {{51, 0}}, 6, 3600));
  // Course 270 at 10 knots is purely westward, hence the minus on the east part and 0 on the north
  // part. The target starts from its position carried forward, not from the reported one.
  auto direct = track_closest_approach(plan_track_ahead({50, 0}, {{51, 0}}, 6, 3600), forward.lat, forward.lon, -10 * kKnot, 0);
  ASSERT_TRUE(direct);
  EXPECT_NEAR(*with_route.cpa_m, direct->first, 1e-9);
}

TEST(ShipViews, WireFormHasEveryKey) {
  VesselStore s;
  apply_path_values(s, report(123456789, 50, 0, 5, 10), at(0));
  auto list = build_ship_views(s, at(1));
  std::string out;
  JsonWriter w(out);
  views::write_list(w, list);
  auto j = nlohmann::json::parse(out);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0]["mmsi"], 123456789);
  // Absent values are not left out: this ship reported only position, course and speed, yet its
  // object has all 37 keys. Adding or removing a key changes this number.
  EXPECT_EQ(j[0].size(), 37u);
}

}  // namespace
}  // namespace navorin::vessel
