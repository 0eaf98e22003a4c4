// The time zone at a position: the first call (parsing the built-in table and indexing it),
// parsing alone, then lookups at random points anywhere and near busy coasts.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

#include "device/time_zone.h"

namespace {

using navorin::device::time_zone_at;

// Must run first: the only call that loads the table.
void BM_TimeZoneFirstCall(benchmark::State& state) {
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(time_zone_at(47.6, -122.3));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
BENCHMARK(BM_TimeZoneFirstCall)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TimeZoneTableParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(navorin::device::load_time_zone_table(navorin::device::builtin_time_zone_table()));
}
BENCHMARK(BM_TimeZoneTableParse)->Unit(benchmark::kMillisecond);

std::vector<std::pair<double, double>> points(bool coastal) {
  std::mt19937 rng(24);
  std::uniform_real_distribution<double> u(0, 1);
  std::vector<std::pair<double, double>> out;
  // Coastal: within 3° of a few busy harbours, where zones are small and many.
  const std::pair<double, double> harbours[] = {{47.6, -122.3}, {40.7, -74.0}, {51.0, 1.5}, {1.3, 103.8}, {-33.9, 151.2}, {25.8, -80.2}};
  for (int i = 0; i < 4096; ++i) {
    if (coastal) {
      const auto [la, lo] = harbours[i % 6];
      out.push_back({la + 6 * u(rng) - 3, lo + 6 * u(rng) - 3});
    } else {
      out.push_back({std::asin(2 * u(rng) - 1) * 180 / M_PI, 360 * u(rng) - 180});
    }
  }
  return out;
}

void BM_TimeZoneAt(benchmark::State& state) {
  const auto ps = points(state.range(0) == 1);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [la, lo] = ps[i++ & 4095];
    benchmark::DoNotOptimize(time_zone_at(la, lo));
  }
}
BENCHMARK(BM_TimeZoneAt)->Arg(0)->Arg(1)->ArgNames({"coastal"});

}  // namespace

BENCHMARK_MAIN();
