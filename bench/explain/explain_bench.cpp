// explain_at's chart work at 100 spots of the compiled NOAA cell, and one look-ahead pass at
// 20 knots. Run: NAVORIN_SHARED_DATA=tests/data build/bench/explain/explain_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "chart_set.h"
#include "explain/explain.h"

namespace {

std::string chart_set() {
  // The directory fixed at build time is only a fallback, and it has to be in the environment
  // before the set is asked for. Callers treat an empty path as failure.
  if (!std::getenv("NAVORIN_SHARED_DATA")) setenv("NAVORIN_SHARED_DATA", NAVORIN_TEST_DATA, 0);
  return navorin::testing::compiled_noaa_set();
}

// 100 spots: 20 charted objects (marks, lights, wrecks, rocks, bridges, cables, soundings, as
// GDAL reads them) and 80 points of a grid over the cell's water and shores.
std::vector<std::pair<double, double>> spots() {
  std::vector<std::pair<double, double>> out = {
      {38.9418108, -76.4261103}, {38.8672694, -76.1708806}, {39.015195, -76.181922},  {38.9930464, -76.21247},
      {38.7105681, -76.2586386}, {38.9901889, -76.276775},  {38.9273839, -76.4632436}, {38.7207075, -76.3370939},
      {38.8773957, -76.5228865}, {38.8873154, -76.5210771}, {38.9479884, -76.5523392}, {38.8693981, -76.5131505},
      {38.6325561, -76.3728569}, {38.932367, -76.3124453},  {38.839632, -76.3416009},  {38.7944498, -76.126562},
      {38.9070202, -76.132783},  {38.823887, -76.5485707},  {38.7606136, -76.5528691}, {38.9501272, -76.5515899}};
  // Eight rows of ten make the 80 grid points. The small cross terms slant the grid, so points of
  // a row don't share a latitude: i=7, j=9 gives 38.9377, -76.1401.
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 10; ++j) out.emplace_back(38.45 + 0.068 * i + 0.0013 * j, -76.55 + 0.045 * j + 0.0007 * i);
  return out;
}

void BM_ExplainAt100Spots(benchmark::State& state) {
  auto path = chart_set();
  if (path.empty()) {
    state.SkipWithError("the NOAA cell could not be compiled");
    return;
  }
  auto points = spots();
  // Holds one sample per spot per iteration, so two iterations give 200. The benchmark's own time
  // covers all the spots together, which is why single calls are clocked here.
  std::vector<double> ms;
  std::size_t entries = 0;
  for (auto _ : state) {
    for (auto [lat, lon] : points) {
      auto t0 = std::chrono::steady_clock::now();
      auto a = navorin::explain_spot(path, navorin::DepthUnit::metres, lat, lon, 14, 60, 2, 12);
      auto t1 = std::chrono::steady_clock::now();
      entries += a.entries.size();
      benchmark::DoNotOptimize(a);
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  std::sort(ms.begin(), ms.end());
  // With an even count this is the upper of the two middle samples: index 50 of 100.
  state.counters["median_ms"] = ms[ms.size() / 2];
  // With 100 samples this is index 99, the slowest call; with 200 it is index 198, the second
  // slowest.
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  // Entries add up over all iterations, so the divisor is the number of calls, not the number of
  // spots.
  state.counters["entries_per_spot"] = static_cast<double>(entries) / static_cast<double>(ms.size());
}
BENCHMARK(BM_ExplainAt100Spots)->Unit(benchmark::kMillisecond);

// Benchmark arguments are integers, so positions come in as millionths of a degree: 38800000
// becomes 38.8.
void BM_LookAheadAt20Knots(benchmark::State& state) {
  auto path = chart_set();
  if (path.empty()) {
    state.SkipWithError("the NOAA cell could not be compiled");
    return;
  }
  navorin::LookInput in;
  in.position_fresh = in.course_fresh = in.moving = true;
  in.lat = static_cast<double>(state.range(0)) / 1e6;
  in.lon = static_cast<double>(state.range(1)) / 1e6;
  in.cog = 0;
  // Knots to metres per second: 20 * 1852 / 3600 is about 10.29, which covers 7408 m in 720 s.
  in.speed = 20 * 1852.0 / 3600;  // a 7408 m corridor
  in.safety_depth = 3;
  in.mast_height = 12;
  in.chart_path = path;
  std::size_t hazards = 0;
  for (auto _ : state) {
    auto r = navorin::look_compute(in);
    // A result without hazards counts as 0. The value is overwritten on each pass, not summed, so
    // the counter shows the last pass alone.
    hazards = r.hazards ? r.hazards->size() : 0;
    benchmark::DoNotOptimize(r);
  }
  state.counters["hazards"] = static_cast<double>(hazards);
}
// Mid-bay, and up the shore past Annapolis with its marks, wrecks and piers.
BENCHMARK(BM_LookAheadAt20Knots)->Args({38800000, -76400000})->Args({38840000, -76520000})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
