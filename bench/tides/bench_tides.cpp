// Tide and current prediction costs: a year of 10-minute heights at one station, and the
// arrows of 700 current stations at one instant. The year is also timed with the npm
// @neaps/tide-predictor (through Node, when it is installed) for a ratio.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/base.h"
#include "tides/tides.h"

namespace {

using namespace navorin::tides;

constexpr double k2026 = 1767225600;
constexpr double kAt = 1781870400;

std::vector<double> year_times() {
  std::vector<double> t;
  for (int i = 0; i < 52560; ++i) t.push_back(k2026 + i * 600.0);
  return t;
}

// Milliseconds of the reference predictor for the same year, or a negative number.
double neaps_year_ms() {
  static const double ms = [] {
    int fd[2];
    if (pipe(fd) != 0) return -1.0;
    const std::string source = NAVORIN_SOURCE_DIR;
    const std::string script = source + "/bench/tides/neaps_year.js";
    const std::string modules = "NODE_PATH=" + source + "/tests/node/node_modules";
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(fd[1], 1);
      close(fd[0]);
      putenv(const_cast<char*>(modules.c_str()));
      execlp("node", "node", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fd[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(fd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto at = out.find("\"ms\":");
    if (pid < 0 || status != 0 || at == std::string::npos) return -1.0;
    const auto end = out.find_first_of(",}", at);
    return navorin::parse_double(out.substr(at + 5, end - at - 5)).value_or(-1.0);
  }();
  return ms;
}

void BM_TideYearOfHeights(benchmark::State& state) {
  const TideTable* table = tide_table();
  const auto times = year_times();
  for (auto _ : state) benchmark::DoNotOptimize(table->heights("9447130", times));
  state.counters["points"] = static_cast<double>(times.size());
  const double neaps = neaps_year_ms();
  if (neaps > 0) {
    state.counters["neaps_ms"] = neaps;
    // As a rate, (neaps seconds × iterations) / our elapsed seconds: how many times longer
    // the reference takes for the same year.
    state.counters["neaps_over_ours"] =
        benchmark::Counter(neaps / 1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  }
}
BENCHMARK(BM_TideYearOfHeights)->Unit(benchmark::kMillisecond);

void BM_SubordinateTideYearOfHeights(benchmark::State& state) {
  const TideTable* table = tide_table();
  const auto times = year_times();
  for (auto _ : state) benchmark::DoNotOptimize(table->heights("9447265", times));
}
BENCHMARK(BM_SubordinateTideYearOfHeights)->Unit(benchmark::kMillisecond);

// The same year in a table just loaded: none of the reference's highs and lows kept yet.
void BM_SubordinateTideYearOfHeightsCold(benchmark::State& state) {
  const auto times = year_times();
  std::optional<StationResult<TideTable>> loaded;
  for (auto _ : state) {
    state.PauseTiming();
    loaded.reset();  // the last table goes outside the timing
    loaded.emplace(TideTable::load(embedded_tide_document()));
    const TideTable& table = std::get<TideTable>(*loaded);
    state.ResumeTiming();
    benchmark::DoNotOptimize(table.heights("9447265", times));
  }
}
BENCHMARK(BM_SubordinateTideYearOfHeightsCold)->Unit(benchmark::kMillisecond);

void BM_TideYearOfHighsAndLows(benchmark::State& state) {
  const TideTable* table = tide_table();
  for (auto _ : state) benchmark::DoNotOptimize(table->events("9447130", k2026, k2026 + 365 * 86400.0));
}
BENCHMARK(BM_TideYearOfHighsAndLows)->Unit(benchmark::kMillisecond);

// The whole world holds more than 700 current stations: the cap applies.
void BM_CurrentArrows700Warm(benchmark::State& state) {
  current_table();
  currents_map_geojson(-180, -90, 180, 90, kAt);  // the subordinate windows are made once
  std::size_t count = 0;
  for (auto _ : state) count = currents_map_geojson(-180, -90, 180, 90, kAt).second;
  state.counters["arrows"] = static_cast<double>(count);
}
BENCHMARK(BM_CurrentArrows700Warm)->Unit(benchmark::kMillisecond);

void BM_CurrentArrows700Cold(benchmark::State& state) {
  current_table();
  for (auto _ : state) {
    state.PauseTiming();
    clear_subordinate_series_cache();
    state.ResumeTiming();
    benchmark::DoNotOptimize(currents_map_geojson(-180, -90, 180, 90, kAt));
  }
}
BENCHMARK(BM_CurrentArrows700Cold)->Unit(benchmark::kMillisecond);

void BM_SkyStateMiss(benchmark::State& state) {
  double t = kAt;
  for (auto _ : state) {
    SkyCache cache;
    benchmark::DoNotOptimize(sky_state(cache, std::make_pair(47.6, -122.3), t));
    t += 60;
  }
}
BENCHMARK(BM_SkyStateMiss)->Unit(benchmark::kMillisecond);

void BM_LoadEmbeddedTables(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(TideTable::load(embedded_tide_document()));
    benchmark::DoNotOptimize(CurrentTable::load(embedded_current_document()));
  }
}
BENCHMARK(BM_LoadEmbeddedTables)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
