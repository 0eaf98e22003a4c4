/*
 * Checks the sky record through its public functions: when it is reused, its shape as a struct and
 * as JSON, and the rules for events, moon phases and the time zone. Each test that needs a cache
 * makes its own. The zone lookup is shared by the process, so the test that sets it must also
 * clear it.
 */
#include "tides/sky.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace navorin::tides {
namespace {

constexpr double kMidsummer = 1782043200;  // 2026-06-21 12:00 UTC

TEST(Sky, NoPositionNoRecord) {
  SkyCache cache;
  EXPECT_FALSE(sky_state(cache, std::nullopt, kMidsummer));
  EXPECT_FALSE(cache.valid);
  EXPECT_EQ(sky_json(std::nullopt), "null");
}

TEST(Sky, CachedWithinTheMinuteAndTheHundredthOfADegree) {
  SkyCache cache;
  const auto a = sky_state(cache, std::make_pair(47.601, -122.331), kMidsummer + 5);
  // Same minute (5 s and 50 s after a whole one) and same hundredth of a degree, so the first
  // record comes back, with its own time and not the one asked for.
  const auto b = sky_state(cache, std::make_pair(47.604, -122.334), kMidsummer + 50);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(sky_json(a), sky_json(b));
  EXPECT_EQ(b->at, kMidsummer + 5);
  // 61 s falls in the next minute, so a new record is made. Further down, 47.616 leaves the
  // hundredth that holds 47.601.
  const auto c = sky_state(cache, std::make_pair(47.601, -122.331), kMidsummer + 61);
  EXPECT_EQ(c->at, kMidsummer + 61);
  const auto d = sky_state(cache, std::make_pair(47.616, -122.331), kMidsummer + 62);
  EXPECT_EQ(d->lat, 47.616);
}

TEST(Sky, RecordShape) {
  SkyCache cache;
  const auto s = sky_state(cache, std::make_pair(47.6, -122.33), kMidsummer + 123.5);
  ASSERT_TRUE(s);
  // 26 hours to each side is 187200 s, or 208 steps of 900 s, and so 209 samples with both ends.
  // The start is rounded down to a multiple of 900, here 123.5 s before at - 93600.
  EXPECT_EQ(s->sun_path.size(), 209u);
  EXPECT_EQ(std::fmod(s->sun_path_from, 900), 0);
  EXPECT_LE(s->sun_path_from, s->at - 93600);
  EXPECT_GT(s->sun_path_from, s->at - 93600 - 900);
  for (double v : s->sun_path) EXPECT_EQ(v, std::round(v * 10) / 10);
  for (std::size_t i = 1; i < s->events.size(); ++i) EXPECT_LE(s->events[i - 1].unix, s->events[i].unix);
  for (const auto& e : s->events) EXPECT_TRUE(e.unix >= s->at - 93600 && e.unix <= s->at + 93600);
  // 52 hours of Seattle in June around 12:02 UTC hold three sunrises (near 12:11 UTC each day).
  int sunrises = 0;
  for (const auto& e : s->events) sunrises += e.kind == SkyEventKind::sunrise;
  EXPECT_EQ(sunrises, 3);
  EXPECT_EQ(s->zone, "UTC");  // no zone lookup until the device services provide one
  const auto j = nlohmann::ordered_json::parse(sky_json(s));
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"at", "lat", "lon", "sun_altitude_deg", "events", "sun_path_from",
                                            "sun_path_step_s", "sun_path", "moon", "zone"}));
  std::vector<std::string> moon_keys;
  for (auto it = j["moon"].begin(); it != j["moon"].end(); ++it) moon_keys.push_back(it.key());
  EXPECT_EQ(moon_keys, (std::vector<std::string>{"illumination", "age", "waxing", "next_full", "next_new"}));
  EXPECT_EQ(j["events"][0].size(), 2u);
}

TEST(Sky, PolarDayHasNoSunEvents) {
  // At 78.2 N in June the sun does not set, so just the moon may have events.
  const auto events = sky_events(kMidsummer - 93600, kMidsummer + 93600, 78.2, 15.6);
  for (const auto& e : events) EXPECT_TRUE(e.kind == SkyEventKind::moonrise || e.kind == SkyEventKind::moonset);
  for (double v : sun_path_samples(kMidsummer - 93600, 78.2, 15.6)) EXPECT_GT(v, -0.8);
  // An empty span, or a latitude that is not a number, gives an empty list.
  EXPECT_TRUE(sky_events(kMidsummer, kMidsummer, 47, -122).empty());
  EXPECT_TRUE(sky_events(kMidsummer, kMidsummer + 86400, NAN, -122).empty());
}

TEST(Sky, MoonPhases) {
  const double t = kMidsummer;
  const auto full = next_moon_phase(t, 180);
  const auto fresh = next_moon_phase(t, 0);
  ASSERT_TRUE(full && fresh);
  EXPECT_GT(*full, t);
  // 31 days is longer than one cycle of phases, so the search must meet a full moon.
  EXPECT_LE(*full, t + 2678400);
  EXPECT_NEAR(moon_state(*full).age, 0.5, 1e-4);
  EXPECT_GT(moon_state(*full).illumination, 0.99);
  EXPECT_LT(moon_state(*fresh).illumination, 0.01);
  EXPECT_TRUE(moon_state(*fresh + 86400 * 5).waxing);
  EXPECT_FALSE(moon_state(*full + 86400 * 2).waxing);
  EXPECT_FALSE(next_moon_phase(INFINITY, 180));
  EXPECT_FALSE(next_moon_phase(NAN, 180));
}

TEST(Sky, TimeZoneSeam) {
  set_time_zone_lookup([](double, double) { return std::string("America/Los_Angeles"); });
  EXPECT_EQ(time_zone_at(47.6, -122.3), "America/Los_Angeles");
  // Clearing the lookup brings back "UTC", which RecordShape expects in whatever order the tests
  // run.
  set_time_zone_lookup(nullptr);
  EXPECT_EQ(time_zone_at(47.6, -122.3), "UTC");
}

}  // namespace
}  // namespace navorin::tides
