// Wind forecasts: reading and sampling one GFS 0.25 degree message set for a 20 x 20 degree
// box (41 forecast hours of u, v and gust, 81 x 81 points, made here with ecCodes), with
// time and peak memory; reading 18 global 0.25 degree messages beside ecCodes' own
// `grib_get -p max` on the same file; and the wind map answer (barbs and speed raster) for a
// 1280 x 800 view.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "weather/test_grib.h"
#include "weather/weather.h"

using namespace navorin::weather;

namespace {

double peak_mib() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
// The peak is counted from here: memory an earlier iteration freed is handed back first, or its
// reuse would not show in the resident size at all.
void reset_peak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// 123 messages: u, v and gust for hours 0 to 120 every 3 h, simple packing at 16 bits.
std::string message_set() {
  static std::string out;
  if (!out.empty()) return out;
  const long ni = 81, nj = 81;
  for (long hour = 0; hour <= 120; hour += 3)
    for (long number : {2L, 3L, 22L}) {
      TestGribField f;
      f.number = number;
      f.surface = number == 22 ? 1 : 103;
      f.level = number == 22 ? 0 : 10;
      f.hour = hour;
      f.ni = ni;
      f.nj = nj;
      f.north = 60;
      f.west = 350;
      f.south = 40;
      f.east = 10;
      f.step = 0.25;
      f.bits = 16;
      f.values.resize(static_cast<std::size_t>(ni * nj));
      for (std::size_t k = 0; k < f.values.size(); ++k)
        f.values[k] = 8 * std::sin(static_cast<double>(k) / 97.0 + static_cast<double>(hour + number)) + 2;
      out += test_grib_message(f);
    }
  return out;
}

void BM_ReadAndSampleGfsQuarter(benchmark::State& state) {
  const std::string bytes = message_set();
  double peak = 0, base = 0;
  for (auto _ : state) {
    reset_peak();
    base = peak_mib();
    auto r = scan_grib(bytes);
    auto* g = std::get_if<ForecastGrid>(&r);
    if (!g) {
      state.SkipWithError("the message set didn't read");
      return;
    }
    auto grid = std::make_shared<const ForecastGrid>(std::move(*g));
    GridList list{grid};
    double sum = 0;
    for (int k = 0; k < 1000; ++k)
      if (auto s = sample_wind(list, AnyModel, 40.1 + k * 0.0199, -9.9 + k * 0.0198, grid->steps[k % 41].time + 1000))
        sum += s->sample.u;
    benchmark::DoNotOptimize(sum);
    peak = peak_mib();
  }
  state.counters["file_MiB"] = static_cast<double>(bytes.size()) / 1048576.0;
  state.counters["peak_MiB"] = peak;
  state.counters["peak_over_start_MiB"] = peak - base;
}
BENCHMARK(BM_ReadAndSampleGfsQuarter)->Unit(benchmark::kMillisecond);

// 18 messages: u, v and gust for 6 forecast hours on the global 1440 x 721 grid, 16 bits.
std::string global_set() {
  static std::string out;
  if (!out.empty()) return out;
  const long ni = 1440, nj = 721;
  for (long hour = 0; hour < 18; hour += 3)
    for (long number : {2L, 3L, 22L}) {
      TestGribField f;
      f.number = number;
      f.surface = number == 22 ? 1 : 103;
      f.level = number == 22 ? 0 : 10;
      f.hour = hour;
      f.ni = ni;
      f.nj = nj;
      f.north = 90;
      f.west = 0;
      f.south = -90;
      f.east = 359.75;
      f.step = 0.25;
      f.bits = 16;
      f.values.resize(static_cast<std::size_t>(ni * nj));
      for (std::size_t k = 0; k < f.values.size(); ++k)
        f.values[k] = 8 * std::sin(static_cast<double>(k) / 977.0 + static_cast<double>(hour + number)) + 2;
      out += test_grib_message(f);
    }
  return out;
}

// Wall time and peak resident size of `grib_get -p max FILE`, ecCodes decoding every field.
// The size comes from GNU time, which runs grib_get from its own small process: a child spawned
// from here would count this process's peak as its own.
bool eccodes_own(const std::string& path, double& ms, double& peak) {
  const std::string out = path + ".rss";
  const char* argv[] = {"/usr/bin/time", "-f", "%M", "-o", out.c_str(), "grib_get", "-p", "max", path.c_str(), nullptr};
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  auto t0 = std::chrono::steady_clock::now();
  int rc = posix_spawn(&pid, "/usr/bin/time", &fa, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  double kib = 0;
  std::ifstream(out) >> kib;
  std::remove(out.c_str());
  peak = kib / 1024.0;
  return kib > 0;
}

void BM_ReadGfsQuarterGlobal18(benchmark::State& state) {
  const std::string& bytes = global_set();
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/navorin-bench-gfs-quarter-18.grib2";
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  double peak = 0, base = 0;
  for (auto _ : state) {
    reset_peak();
    base = peak_mib();
    auto r = scan_grib(bytes);
    if (!std::holds_alternative<ForecastGrid>(r)) {
      state.SkipWithError("the message set didn't read");
      return;
    }
    peak = peak_mib();
    benchmark::DoNotOptimize(r);
  }
  double ec_ms = 0, ec_peak = 0, best = 1e300;
  for (int k = 0; k < 3; ++k)
    if (eccodes_own(path, ec_ms, ec_peak)) best = std::min(best, ec_ms);
  std::remove(path.c_str());
  state.counters["file_MiB"] = static_cast<double>(bytes.size()) / 1048576.0;
  state.counters["peak_MiB"] = peak;
  state.counters["peak_over_start_MiB"] = peak - base;
  state.counters["grib_get_ms"] = best < 1e300 ? best : -1;
  state.counters["grib_get_peak_MiB"] = ec_peak;
}
BENCHMARK(BM_ReadGfsQuarterGlobal18)->Unit(benchmark::kMillisecond);

// The wind map answer over the 20 x 20 degree message set, or (range 1) over the global one.
void BM_WindMap1280x800(benchmark::State& state) {
  auto r = scan_grib(state.range(0) ? global_set() : message_set());
  auto grid = std::make_shared<const ForecastGrid>(std::get<ForecastGrid>(std::move(r)));
  GridList list{grid};
  // 1280 x 800 px at zoom 6 around 50 N, 0 E: 1280 / (512 * 64) * 360 = 14.06 degrees wide.
  const double zoom = 6, width = 1280.0 / (512 * 64) * 360;
  auto lat_of = [](double y) { return (2 * std::atan(std::exp(y)) - M_PI / 2) * 180 / M_PI; };
  const double yc = std::log(std::tan(50 * M_PI / 360 + M_PI / 4)), dy = 800.0 / (512 * 64) * 2 * M_PI / 2;
  Box view{-width / 2, lat_of(yc - dy), width / 2, lat_of(yc + dy)};
  const double t = grid->steps[3].time + 1800;
  std::size_t barbs = 0, cells = 0;
  for (auto _ : state) {
    auto b = wind_barbs_geojson(list, AnyModel, view, zoom, t);
    auto s = wind_speeds_grid(list, AnyModel, view, zoom, t);
    barbs = b.count;
    cells = s ? s->cols * s->rows : 0;
    benchmark::DoNotOptimize(b.geojson.data());
  }
  state.counters["barbs"] = static_cast<double>(barbs);
  state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(BM_WindMap1280x800)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
