// The explain_at command through the core's dispatch: checks, sequence numbers and the
// "explain" section, with and without a chart set.
#include <gtest/gtest.h>

#include <filesystem>

#include "chart_set.h"
#include "runtime/dispatch.h"
#include "runtime/runtime.h"
#include "runtime/test_loop.h"

using namespace navorin;
using namespace navorin::runtime;

namespace {

// Zoom 16 and a 15 m radius suit the valid cases; a test that needs a bad value changes the one
// field.
cmd::ExplainAt tap(double lat, double lon, double radius = 15) {
  cmd::ExplainAt c;
  c.lat = lat, c.lon = lon, c.zoom = 16, c.radius_m = radius;
  return c;
}

// Each command has a single bad value: a latitude just past 90, a longitude past 180, a zoom that
// isn't a number. None may use up a sequence number or leave a section behind.
TEST(ExplainAt, BadNumbersChangeNothing) {
  TestLoop t;
  t.run(tap(90.000001, 0));
  t.run(tap(0, 180.5));
  auto c = tap(10, 10);
  c.zoom = std::nan("");
  t.run(c);
  t.pool.shutdown();
  EXPECT_EQ(t.s().explain_seq, 0u);
  EXPECT_FALSE(t.s().explain);
}

// The limits themselves, 90 and -180, are accepted. The whole string is compared, so a change in
// key order or number format fails here too. The first accepted command gets seq 1.
TEST(ExplainAt, NoChartsSaysSoWithThePosition) {
  TestLoop t;
  t.run(tap(90, -180));
  // The checks read the state straight after this call, so they rely on the answer having been
  // stored by the time the pool is shut down.
  t.pool.shutdown();
  ASSERT_TRUE(t.s().explain);
  EXPECT_EQ(t.s().explain->json,
            R"({"seq":1,"lat":90.0,"lon":-180.0,"position":"90°00.000′ N  180°00.000′ W","entries":[],)"
            R"("note":"No charts on this device yet."})");
}

TEST(ExplainAt, AnswersFromTheChartSetAndKeepsTheReadings) {
  auto path = navorin::testing::compiled_noaa_set();
  ASSERT_FALSE(path.empty()) << "NAVORIN_SHARED_DATA does not hold enc/US4MD81M, or it did not compile";
  TestLoop t;
  // The state holds the folder and the bare set name apart: "/x/noaa.mbtiles" becomes "/x" and
  // "noaa".
  t.s().charts.folder = std::filesystem::path(path).parent_path().string();
  t.s().charts.chartset = std::filesystem::path(path).stem().string();
  t.run(tap(38.8773957, -76.5228865));  // the wreck with VALSOU 1.2 m
  t.pool.shutdown();
  ASSERT_TRUE(t.s().explain);
  auto doc = nlohmann::json::parse(t.s().explain->json);
  EXPECT_EQ(doc["seq"], 1);
  // The wreck must be the first entry, not merely one of them.
  EXPECT_EQ(doc["entries"][0]["title"], "Dangerous wreck");
  EXPECT_TRUE(doc["entries"][0]["warning"]);
  EXPECT_TRUE(doc["note"].is_null());
  ASSERT_TRUE(t.s().explain_point);
  // Compared exactly, so the tapped position has to be kept unrounded.
  EXPECT_EQ(t.s().explain_point->lat, 38.8773957);
  EXPECT_FALSE(t.s().explain_readings.empty());
}

}  // namespace
