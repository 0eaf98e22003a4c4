/*
 * Checks the anchor watch, timer and ship alarms by stepping them through invented times and
 * positions, then the document builders and the whole written document. Time is passed in or comes
 * from a manual clock, so delays of seconds or minutes are tested without waiting. Within a test
 * the same watch, timer or marks carry over from step to step, so the order of the calls matters
 * and each expectation depends on the ones before it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "routes/routes.h"
#include "runtime/runtime.h"

using namespace navorin::runtime;
using namespace std::chrono_literals;

namespace {
// A point the given number of metres north of the anchor.
LatLon north_of(const LatLon& a, double metres) { return {a.lat + metres / 12742017.6 * 2 * 180 / M_PI, a.lon}; }
// Same position as the anchor constants in the tests below, so distances from north_of are
// measured from this anchor.
const char* kAnchor = R"({"lat":38.9,"lon":-76.4,"since":100})";
}  // namespace

// Radius 30 m, so a dragging alarm clears only at 27 m or less.
TEST(AnchorWatch, DraggingNeedsThreeSecondsOutsideAndNinetyPercentToClear) {
  AnchorWatch w;
  LatLon anchor{38.9, -76.4};
  MonoTime t{};
  auto step = [&](double metres, std::chrono::milliseconds dt) {
    // Time moves before the call, so dt is the time since the previous step.
    t += dt;
    return advance_anchor_watch(w, std::string(kAnchor), 30, north_of(anchor, metres), t);
  };
  EXPECT_FALSE(step(29, 0ms)->alarm);
  EXPECT_FALSE(step(29, 10000ms)->alarm);
  // First step outside: the 3 s count starts here, not at the last step inside.
  EXPECT_FALSE(step(31, 1000ms)->alarm);
  EXPECT_FALSE(step(31, 1500ms)->alarm);  // 1.5 s outside
  EXPECT_FALSE(step(31, 1000ms)->alarm);  // 2.5 s
  EXPECT_EQ(step(31, 500ms)->alarm, "dragging");  // 3 s
  w.silenced = true;
  // 28 m is within the radius but above 27 m, so both the alarm and its silencing must hold.
  auto back = step(28, 1000ms);
  EXPECT_EQ(back->alarm, "dragging");  // above 27 m
  EXPECT_TRUE(back->silenced);
  auto cleared = step(26, 1000ms);
  EXPECT_FALSE(cleared->alarm);
  EXPECT_FALSE(cleared->silenced);
  EXPECT_NEAR(*cleared->distance_m, 26, 0.01);
  // The bearing runs from the boat to the anchor; the boat lies north, so it points south.
  EXPECT_NEAR(*cleared->bearing_deg, 180, 1e-6);
}

// The 60 s count from the first step without a position, not from the start of the watch.
TEST(AnchorWatch, NoPositionAfterSixtySecondsAndResetOnNewAnchor) {
  AnchorWatch w;
  MonoTime t{};
  auto missing = [&](std::chrono::seconds dt) {
    t += dt;
    return advance_anchor_watch(w, std::string(kAnchor), 30, std::nullopt, t);
  };
  EXPECT_FALSE(missing(0s)->alarm);
  EXPECT_FALSE(missing(59s)->alarm);
  // 59 s + 1 s reaches the limit exactly, which is enough.
  auto v = missing(1s);
  EXPECT_EQ(v->alarm, "no_position");
  EXPECT_FALSE(v->distance_m);
  w.silenced = true;
  // The alarm already stands, so later steps leave the silencing alone.
  EXPECT_TRUE(missing(30s)->silenced);
  // A new anchor (another "since") starts a fresh watch; no anchor resets everything.
  auto fresh = advance_anchor_watch(w, std::string(R"({"lat":38.9,"lon":-76.4,"since":200})"), 30, std::nullopt, t);
  // The reset also restarts the missing-position count at this moment, so the alarm must wait
  // another 60 s.
  EXPECT_FALSE(fresh->alarm);
  EXPECT_FALSE(advance_anchor_watch(w, std::nullopt, 30, std::nullopt, t));
  // Latitude 91 is out of range and is treated like no anchor at all.
  EXPECT_FALSE(advance_anchor_watch(w, std::string(R"({"lat":91,"lon":0,"since":1})"), 30, std::nullopt, t));
  EXPECT_FALSE(advance_anchor_watch(w, std::string("not json"), 30, std::nullopt, t));
}

TEST(AnchorWatch, TrailThinsAtFiveHundredPoints) {
  AnchorWatch w;
  MonoTime t{};
  LatLon anchor{38.9, -76.4};
  std::optional<AnchorView> v;
  // Steps 5 s apart, so every call adds a point; the largest offset is 4.99 m, well inside the
  // radius.
  for (int i = 0; i < 500; ++i) {
    v = advance_anchor_watch(w, std::string(kAnchor), 30, north_of(anchor, i * 0.01), t);
    t += 5s;
  }
  ASSERT_EQ(v->trail.size(), 500u);
  auto first = v->trail.front();
  // The 501st point triggers thinning: 250 even-indexed points plus the newest.
  v = advance_anchor_watch(w, std::string(kAnchor), 30, north_of(anchor, 9), t);
  EXPECT_EQ(v->trail.size(), 251u);
  // Index 0 is even, so the oldest point survives.
  EXPECT_EQ(v->trail.front(), first);
  EXPECT_NEAR(v->trail.back().first, north_of(anchor, 9).lat, 1e-12);
  // Points come at most every 5 s.
  v = advance_anchor_watch(w, std::string(kAnchor), 30, north_of(anchor, 9), t + 4s);
  // Only 4 s since the last point, so nothing is added.
  EXPECT_EQ(v->trail.size(), 251u);
}

// Covers a running timer and then one whose end lies a second in the past; the time left must be
// 0, not negative.
TEST(Timer, FinishesWhenItsEndHasPassed) {
  TimerState t;
  t.ends = 1000;
  t.length_s = 60;
  auto running = advance_timer(t, 990.5);
  EXPECT_TRUE(running.running);
  EXPECT_EQ(running.left_s, 9.5);
  auto done = advance_timer(t, 1001);
  EXPECT_TRUE(done.done);
  EXPECT_FALSE(done.running);
  EXPECT_EQ(done.left_s, 0.0);
  EXPECT_FALSE(done.ends_unix);
}

// The default limits are 926 m and 720 s, widened to 1111.2 m and 864 s for a ship already marked.
TEST(ShipAlarms, HysteresisBeaconsAndWarnings) {
  std::map<std::uint32_t, bool> marks;
  ShipAlarmSettings s;
  auto ship = [](std::uint32_t mmsi, double cpa, double tcpa) {
    ShipView v;
    v.mmsi = mmsi;
    v.cpa_m = cpa;
    v.tcpa_s = tcpa;
    return v;
  };
  std::vector<ShipView> ships{ship(1, 900, 700)};
  auto r = ship_alarm_pass(ships, s, marks, true);
  EXPECT_EQ(ships[0].alarm, "close");
  EXPECT_TRUE(r.sounding);
  marks[1] = true;  // silenced
  // 1100 m would not start an alarm, but ship 1 is marked, so it stays within 1111.2 m and keeps
  // its silencing.
  ships = {ship(1, 1100, 700)};
  r = ship_alarm_pass(ships, s, marks, true);
  EXPECT_EQ(ships[0].alarm, "silenced");
  EXPECT_FALSE(r.sounding);
  // 1150 m is beyond even the wider limit, so the alarm ends and the mark goes with it.
  ships = {ship(1, 1150, 700)};
  ship_alarm_pass(ships, s, marks, true);
  EXPECT_FALSE(ships[0].alarm);
  EXPECT_TRUE(marks.empty());

  ships = {ship(2, 500, 1000)};
  ship_alarm_pass(ships, s, marks, true);
  EXPECT_FALSE(ships[0].alarm);
  // Close enough at 500 m but 1000 s away: 1000 - 720 = 280 s until the alarm would start.
  EXPECT_EQ(ships[0].alarm_in_s, 280.0);

  // A beacon alarms even with ship alarms off and the boat not ready, and comes first.
  s.enabled = false;
  ShipView sart = ship(970000001, 5000, 5000);
  sart.beacon = "AIS-SART";
  ships = {ship(3, 100, 10), sart};
  // Ship 3 would be well within the limits, yet only the beacon remains.
  r = ship_alarm_pass(ships, s, marks, false);
  ASSERT_EQ(r.ships.size(), 1u);
  EXPECT_EQ(r.ships[0], 970000001u);
  EXPECT_TRUE(r.sounding);
  s.enabled = true;
  ships = {ship(3, 100, 10), sart};
  r = ship_alarm_pass(ships, s, marks, true);
  // The beacon leads despite its TCPA of 5000 s against 10 s, and despite being second in the
  // input.
  EXPECT_EQ(r.ships, (std::vector<std::uint32_t>{970000001u, 3u}));
}

TEST(Document, NetworkTrustAndTapFromBoat) {
  CoreState s;
  EXPECT_FALSE(build_network_view(s).trusted);
  // An empty list differs from an unset one: known to have joined nothing, against not known.
  s.joined_networks = std::vector<std::string>{};
  EXPECT_TRUE(build_network_view(s).trusted);
  s.joined_networks = std::vector<std::string>{"Boat", "Marina"};
  s.settings.view.values["connections.boat_wifi"] = "Boat";
  // One joined network other than the boat's own is enough to lose trust.
  EXPECT_FALSE(build_network_view(s).trusted);
  s.joined_networks = std::vector<std::string>{"Boat"};
  EXPECT_TRUE(build_network_view(s).trusted);

  VesselView v;
  v.position = TimedPosition{{38.9, -76.4}, 100, false, 1};
  auto t = tap_from_boat(v, LatLon{39.0, -76.4});
  ASSERT_TRUE(t);
  // 0.1 degree of latitude on the mean Earth sphere is about 11119.5 m.
  EXPECT_NEAR(t->distance_m, 11119.5, 1.0);
  EXPECT_NEAR(t->bearing_deg, 0, 1e-9);
  v.position->stale = true;
  // A stale position gives no result, even though its coordinates are still there.
  EXPECT_FALSE(tap_from_boat(v, LatLon{39.0, -76.4}));
}

TEST(Document, RouteEstimates) {
  auto route_view = [](std::vector<LatLon> points, bool following) {
    return navorin::routes::route_view(points, following, std::nullopt, false, 0, std::nullopt);
  };
  auto r = route_view({{38.9, -76.4}, {39.0, -76.4}}, false);
  VesselView v;
  add_route_estimates(r, v, 5, 2);
  // 5 kn is about 2.572 m/s, so the leg of some 11119.5 m takes about 4323 s; at 2 per hour that
  // uses about 2.4 of fuel.
  EXPECT_NEAR(*r.plan_s, r.legs[0].distance_m / (5 * 1852.0 / 3600), 1e-6);
  EXPECT_NEAR(*r.plan_fuel_l, *r.plan_s / 3600 * 2, 1e-9);
  auto one = route_view({{38.9, -76.4}}, false);
  add_route_estimates(one, v, 5, 0);
  // A single point has no leg to time.
  EXPECT_FALSE(one.plan_s);

  RouteView following = route_view({{38.9, -76.4}, {39.0, -76.4}}, true);
  // The bearing of 90 matches the course set below, so the whole speed counts toward the waypoint.
  following.to_next = RouteLeg{1000, 90};
  v.cog_true_deg = TimedValue{90, 0, false, 0};
  v.sog_knots = TimedValue{0.2, 0, false, 0};
  add_route_estimates(following, v, 5, 0);
  EXPECT_FALSE(following.vmg_knots);  // below 0.3 kn
  v.sog_knots->value = 4;
  add_route_estimates(following, v, 5, 0);
  EXPECT_NEAR(*following.vmg_knots, 4, 1e-9);
}

TEST(Document, KeyOrderNullsAndRouteSettings) {
  auto shared = std::make_shared<SharedState>(std::make_shared<ManualClock>(1'700'000'000.0));
  // NaN has no JSON form and must come out as null.
  shared->state.clock_offset = std::nan("");
  // The middle point has latitude 95 and must be dropped, leaving two waypoints.
  shared->state.settings.view.values["nav.route"] = R"([[38.9,-76.4],[95,0],[39.0,-76.4]])";
  auto text = write_state_document(*shared);
  // ordered_json keeps keys in the order they were written; plain nlohmann::json would sort them
  // and hide a wrong order.
  auto doc = nlohmann::ordered_json::parse(text);
  const char* order[] = {"vessel", "boat_values", "ships", "alarm", "timer", "sky", "connections", "connection_list",
                         "network", "position_source", "position_signal", "network_look", "find", "notice", "charts",
                         "settings", "display", "explain", "tide", "chart_tide", "current", "current_views",
                         "current_arrows", "weather", "weather_barbs", "wind_along", "wind", "clock_offset_s", "ghost",
                         "course_ghost", "route_plan", "ahead", "system", "route", "markers", "saved_routes",
                         "saved_error", "route_unsaved", "route_suggested_name", "tracks", "track_recording",
                         "tracks_version", "import", "places", "pictures_dir", "picture_added", "tap_from_boat", "wifi",
                         "time_zone"};
  // An ASSERT, because the loop below indexes order by position and must not run past its 49
  // names.
  ASSERT_EQ(doc.size(), 49u);
  int i = 0;
  for (auto it = doc.begin(); it != doc.end(); ++it, ++i) EXPECT_EQ(it.key(), order[i]);
  EXPECT_TRUE(doc["clock_offset_s"].is_null());
  EXPECT_EQ(doc["route"]["waypoints"].size(), 2u);
  EXPECT_EQ(doc["route_plan"]["arrivals"].size(), 2u);
  // The document is compact: no line breaks, and no space after a key's colon.
  EXPECT_EQ(text.find("\n"), std::string::npos);
  EXPECT_EQ(text.find("\": "), std::string::npos);
  // Nothing changed in between: the same text again.
  EXPECT_EQ(write_state_document(*shared), text);
}
