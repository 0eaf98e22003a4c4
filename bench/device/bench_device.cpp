// The time zone at a position: the first call (parsing the built-in table and indexing it),
// parsing alone, then lookups at random points anywhere and near busy coasts. And an outside
// program run by a process holding 0 or 512 MiB: the run's time, and the longest another thread
// of the process waited meanwhile to touch new memory (a frame's drawing does that).
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "device/device.h"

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

void BM_RunProgram(benchmark::State& state) {
  const std::size_t held = std::size_t(state.range(0)) << 20;
  std::vector<char> memory(held);
  std::memset(memory.data(), 1, held);  // resident, as the window's pictures are
  std::atomic<bool> stop{false};
  std::atomic<double> worst_touch_ms{0};
  std::thread toucher([&] {
    // Maps fresh pages and touches each: every touch is a page fault.
    constexpr std::size_t kBytes = 8 << 20;
    while (!stop) {
      void* p = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (p == MAP_FAILED) break;
      for (std::size_t at = 0; at < kBytes && !stop; at += 4096) {
        const auto t0 = std::chrono::steady_clock::now();
        static_cast<char*>(p)[at] = 1;
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms > worst_touch_ms) worst_touch_ms = ms;
      }
      ::munmap(p, kBytes);
    }
  });
  for (auto _ : state) {
    auto r = navorin::device::run_program("true", {});
    if (!r.ok()) state.SkipWithError(("true didn't run: " + r.failure()).c_str());
  }
  stop = true;
  toucher.join();
  state.counters["other_thread_worst_wait_ms"] = worst_touch_ms.load();
}
BENCHMARK(BM_RunProgram)->Arg(0)->Arg(512)->ArgNames({"held_MiB"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
