// A tap that also asks for the tide (explain_at with from and to), through the core's
// dispatch on the compiled NOAA cell: the tide answer names the nearest station, gives that
// station's predictions for the asked time and window, and restates the tap's charted
// depths with the tide. The predictions of a harmonic station asked this way are checked
// against xtide-data's own constants (read with libtcd), as the tides' own comparison does.
#include <tcd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "chart_set.h"
#include "base/base.h"
#include "runtime/dispatch.h"
#include "runtime/runtime.h"
#include "runtime/test_loop.h"
#include "tides/tides.h"

using namespace navorin;
using namespace navorin::runtime;

namespace {

constexpr double kNow = 1'700'000'000.0;  // 14 November 2023

cmd::ExplainAt tap(double lat, double lon, double from, double to) {
  cmd::ExplainAt c;
  c.lat = lat, c.lon = lon, c.zoom = 16, c.radius_m = 15;
  c.from = from, c.to = to;
  return c;
}

double r3(double v) { return std::round(v * 1000) / 1000; }

// What our own predictor gives for the station: the answer must carry exactly that.
void expect_predictions(const tides::TideAnswer& a, const std::string& id) {
  const tides::TideTable* table = tides::tide_table();
  ASSERT_TRUE(table);
  ASSERT_TRUE(a.height_m);
  EXPECT_EQ(*a.height_m, r3(*table->height(id, a.at)));
  ASSERT_FALSE(a.curve.empty());
  EXPECT_EQ(a.curve.front().first, a.from);
  EXPECT_EQ(a.curve.back().first, a.to);
  for (auto& [t, h] : a.curve) EXPECT_EQ(h, r3(*table->height(id, t))) << t;
  auto events = table->events(id, a.from, a.to);
  ASSERT_TRUE(events);
  ASSERT_EQ(a.turns.size(), events->size());
  ASSERT_GE(a.turns.size(), 3u);  // a day of a semidiurnal tide
  for (std::size_t i = 0; i < a.turns.size(); ++i) {
    EXPECT_NEAR(a.turns[i].unix, (*events)[i].unix, 60) << i;
    EXPECT_NEAR(a.turns[i].height_m, (*events)[i].height_m, 0.001) << i;
    if (i) {
      EXPECT_NE(a.turns[i].high, a.turns[i - 1].high) << "highs and lows alternate";
    }
  }
}

double jan1(int y) {
  long long days = 0;
  for (int k = 1970; k < y; ++k) days += (k % 4 == 0 && (k % 100 != 0 || k % 400 == 0)) ? 366 : 365;
  return static_cast<double>(days) * 86400.0;
}

TEST(ExplainTide, TapNamesTheNearestStationAndRestatesTheDepths) {
  auto path = navorin::testing::compiled_noaa_set();
  ASSERT_FALSE(path.empty()) << "NAVORIN_SHARED_DATA does not hold enc/US4MD81M, or it did not compile";
  TestLoop t;
  t.s().charts.folder = std::filesystem::path(path).parent_path().string();
  t.s().charts.chartset = std::filesystem::path(path).stem().string();
  t.s().clock_offset = 1800;  // the timeline half an hour ahead: the tide is that of the shown time
  const double lat = 38.8773957, lon = -76.5228865;  // the wreck with VALSOU 1.2 m
  t.run(tap(lat, lon, kNow, kNow + 86400));
  t.pool.shutdown();
  auto& s = t.s();
  ASSERT_TRUE(s.tides.tide) << "no tide answer for a tap that asked for it";
  const auto& a = *s.tides.tide;
  EXPECT_EQ(a.seq, s.tides.tide_seq);
  EXPECT_EQ(a.lat, lat);
  EXPECT_EQ(a.lon, lon);
  EXPECT_EQ(a.at, kNow + 1800);
  // The station nearest the tap, and the subordinate station says whose tide it follows.
  auto nearest = tides::tide_table()->search(3, lat, lon, 92600);
  ASSERT_FALSE(nearest.empty());
  EXPECT_EQ(a.chosen, nearest.front().first->id);
  ASSERT_EQ(a.stations.size(), nearest.size());
  for (std::size_t i = 0; i < nearest.size(); ++i) {
    EXPECT_EQ(a.stations[i].id, nearest[i].first->id);
    EXPECT_EQ(a.stations[i].distance_m, std::round(nearest[i].second));
  }
  EXPECT_LT(a.stations.front().distance_m, 5000);
  if (!nearest.front().first->harmonic) {
    EXPECT_TRUE(a.follows);
  }
  expect_predictions(a, a.chosen);
  // The wreck's charted depth, restated with the tide of the moment.
  EXPECT_FALSE(s.explain_readings.empty());
  bool wreck = false;
  for (auto& d : a.dangers) {
    if (d.what != "Dangerous wreck") continue;
    wreck = true;
    EXPECT_EQ(d.charted, "1.2 m");
    EXPECT_EQ(d.text, "Depth " + format_depth(DepthUnit::metres, *a.height_m + 1.2) +
                          " including estimated tide (1.2 m MLLW)");
  }
  EXPECT_TRUE(wreck) << "the wreck's depth is not restated with the tide";
  // The explain section came with it, from the same job.
  ASSERT_TRUE(s.explain);
  EXPECT_NE(s.explain->json.find("Dangerous wreck"), std::string::npos);
}

TEST(ExplainTide, HarmonicStationAgreesWithXtideData) {
  const char* file = std::getenv("NAVORIN_XTIDE_HARMONICS");
  ASSERT_TRUE(file && open_tide_db(const_cast<char*>(file))) << "xtide-data's harmonics file could not be opened";
  // Baltimore (Fort McHenry), the reference of the stations around the cell: a tap beside it
  // that counts as a tap on it (station_m), off the chart, so without any readings.
  const std::string id = "8574680";
  const tides::TideStation* ours = tides::tide_table()->station(id);
  ASSERT_TRUE(ours && ours->harmonic);
  TestLoop t;
  auto c = tap(ours->lat + 0.001, ours->lon, kNow, kNow + 2 * 86400);
  c.station_m = 1000;
  t.run(c);
  t.pool.shutdown();
  ASSERT_TRUE(t.s().tides.tide);
  const auto& a = *t.s().tides.tide;
  ASSERT_EQ(a.chosen, id);
  EXPECT_FALSE(a.follows);
  expect_predictions(a, id);

  const DB_HEADER_PUBLIC h = get_tide_db_header();
  TIDE_RECORD rec;
  bool found = false;
  for (NV_U_INT32 i = 0; i < h.number_of_records && !found; ++i) {
    TIDE_STATION_HEADER head;
    if (!get_partial_tide_record(static_cast<NV_INT32>(i), &head) || head.record_type != REFERENCE_STATION) continue;
    if (std::fabs(head.latitude - ours->lat) > 0.05 || std::fabs(head.longitude - ours->lon) > 0.05) continue;
    found = read_tide_record(static_cast<NV_INT32>(i), &rec) >= 0 && id == rec.station_id;
  }
  ASSERT_TRUE(found) << "xtide-data has no reference station " << id;
  const double unit = std::strcmp(get_level_units(rec.level_units), "feet") == 0 ? 0.3048 : 1.0;
  const int year = 2023, yi = year - static_cast<int>(h.start_year);
  std::vector<double> theirs;
  double mean_theirs = 0, mean_ours = 0;
  for (auto& [time, height] : a.curve) {
    const double hours = (time - jan1(year)) / 3600.0;
    double v = rec.datum_offset;
    for (NV_U_INT32 k = 0; k < h.constituents; ++k) {
      if (rec.amplitude[k] == 0) continue;
      const auto kk = static_cast<NV_INT32>(k);
      v += rec.amplitude[k] * get_node_factor(kk, yi) *
           std::cos((get_speed(kk) * hours + get_equilibrium(kk, yi) - rec.epoch[k]) * M_PI / 180.0);
    }
    theirs.push_back(v * unit);
    mean_theirs += v * unit;
    mean_ours += height;
  }
  const double n = static_cast<double>(theirs.size());
  mean_theirs /= n, mean_ours /= n;
  double worst = 0, sq = 0;
  for (std::size_t i = 0; i < theirs.size(); ++i) {
    const double d = (a.curve[i].second - mean_ours) - (theirs[i] - mean_theirs);
    worst = std::max(worst, std::fabs(d));
    sq += d * d;
  }
  std::printf("Baltimore, two days from the tap's answer against xtide-data: worst %.3f m, rms %.3f m\n", worst,
              std::sqrt(sq / n));
  // Each table has its own datum and its own analysis: a few centimetres apart about the
  // means, never a wrong phase or station (decimetres).
  EXPECT_LT(worst, 0.06);
  EXPECT_LT(std::sqrt(sq / n), 0.02);
}

}  // namespace
