// Building the state document's vessel views with a full target list (2,000 AIS targets) and a
// busy own vessel, as the state writer does at every poll.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

#include "vessel/vessel.h"

namespace {

using namespace navorin::vessel;

// Turns seconds into a time one hour past the zero of MonoTime, so at(10.5) is 3610.5 s after it
// and even at(0) differs from a default MonoTime. The cast is needed because a duration in double
// doesn't convert to whole nanoseconds by itself.
MonoTime at(double s) {
  return MonoTime{} + std::chrono::hours(1) +
         std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(s));
}
PathValue pv(std::string_view path, Value v) { return PathValue{PathKey::from_text(path), std::move(v)}; }

// Fills a store in three steps: eleven rounds of navigation values without a context, forty
// instrument values, then 2,000 targets told apart by their context. The newest values are at 10
// s, and the benchmarks read or continue from there.
VesselStore busy_store() {
  VesselStore s;
  // The fixed seed gives the same targets in every run, so that timings can be compared.
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> off(-0.3, 0.3), sog(0, 20), cog(0, 360);
  for (double t = 0; t <= 10; t += 1) {
    Delta d;
    d.updates.push_back(Update{0, "c.GP",
                               {pv("navigation.position", Position{50, -1, std::nullopt}),
                                pv("navigation.speedOverGround", 6 * kKnot), pv("navigation.courseOverGroundTrue", 1.0),
                                pv("navigation.headingTrue", 1.05), pv("navigation.gnss.methodQuality", std::string("GNSS Fix")),
                                pv("navigation.gnss.satellites", 9.0), pv("navigation.gnss.horizontalDilution", 0.9)},
                               1, 1});
    apply_path_values(s, d, at(t));
  }
  // Forty instrument values of the kinds a well-equipped boat has.
  const char* paths[] = {"environment.depth.belowTransducer", "environment.wind.speedApparent", "environment.wind.angleApparent",
                         "environment.water.temperature", "electrical.batteries.house.voltage", "propulsion.main.revolutions",
                         "tanks.fuel.0.currentLevel", "tanks.freshWater.1.currentLevel", "environment.outside.pressure",
                         "navigation.speedThroughWater"};
  for (int i = 0; i < 40; ++i) {
    Delta d;
    // From i = 10 on, the index is added to the path, which makes forty different paths out of
    // ten: i = 13 gives "environment.water.temperature13" with the value 14.5.
    d.updates.push_back(Update{0, "c.II", {pv(std::string(paths[i % 10]) + (i < 10 ? "" : std::to_string(i)), 1.5 + i)}, 1, 1});
    apply_path_values(s, d, at(10));
  }
  for (std::uint32_t m = 0; m < 2000; ++m) {
    Delta d;
    d.context = 230000000 + m;
    // Elements of a braced list are evaluated from left to right, so the random numbers are drawn
    // in a fixed order: latitude, longitude, course, speed. Moving these entries changes the data.
    d.updates.push_back(Update{0, "c.AI",
                               {pv("navigation.position", Position{50 + off(rng), -1 + off(rng), std::nullopt}),
                                pv("navigation.courseOverGroundTrue", cog(rng) * kDegToRad),
                                pv("navigation.speedOverGround", sog(rng) * kKnot), pv("navigation.headingTrue", 1.0),
                                pv("navigation.state", std::string("motoring")), pv("name", std::string("SHIP")),
                                pv("design.aisShipType", nlohmann::json{{"id", 70}}),
                                pv("design.length", nlohmann::json{{"overall", 120}})},
                               1, 1});
    // The reports are spread over the last 0.9 s: target 7 is heard at 9.3 s. The times step back
    // between targets, but each target has just one report.
    apply_path_values(s, d, at(10 - (m % 10) * 0.1));
  }
  return s;
}

void BM_VesselView(benchmark::State& st) {
  const VesselStore s = busy_store();
  // Half a second after the newest value, so the own vessel's latest values are 0.5 s old.
  for (auto _ : st) benchmark::DoNotOptimize(build_vessel_view(s, at(10.5)));
}
BENCHMARK(BM_VesselView);

void BM_ShipViews2000(benchmark::State& st) {
  const VesselStore s = busy_store();
  for (auto _ : st) {
    // At this time the targets' reports are between 0.5 and 1.4 s old.
    auto v = build_ship_views(s, at(10.5));
    benchmark::DoNotOptimize(v.data());
  }
}
BENCHMARK(BM_ShipViews2000)->Unit(benchmark::kMicrosecond);

void BM_BoatValues(benchmark::State& st) {
  const VesselStore s = busy_store();
  // The ranges are kept across iterations, as tracking needs. The list is the same each time, so
  // after the first pass the cost is that of values already tracked.
  ValueRanges ranges;
  for (auto _ : st) {
    auto list = build_boat_values(s, at(10.5));
    track_value_ranges(ranges, list);
    benchmark::DoNotOptimize(list.data());
  }
}
BENCHMARK(BM_BoatValues)->Unit(benchmark::kMicrosecond);

void BM_ApplyAisDelta(benchmark::State& st) {
  VesselStore s = busy_store();
  double t = 10;
  std::uint32_t m = 0;
  for (auto _ : st) {
    Delta d;
    // The index wraps at 2000, so each delta goes to a target the store already holds and the
    // number of targets stays the same.
    d.context = 230000000 + (m++ % 2000);
    d.updates.push_back(Update{0, "c.AI", {pv("navigation.position", Position{50, -1, std::nullopt}),
                                           pv("navigation.speedOverGround", 3.0)}, 1, 1});
    // Time moves on 1 ms per delta, from 10.001 s, so no report is older than what the store
    // holds. Each target comes round again after 2000 deltas, which is 2 s of store time.
    t += 0.001;
    apply_path_values(s, d, at(t));
  }
}
BENCHMARK(BM_ApplyAisDelta)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
