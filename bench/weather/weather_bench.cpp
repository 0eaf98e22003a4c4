// Wind forecasts: reading and sampling one GFS 0.25 degree message set for a 20 x 20 degree
// box (41 forecast hours of u, v and gust, 81 x 81 points, made here with ecCodes), with
// time and peak memory; reading 18 global 0.25 degree messages (simple and complex packing,
// and after other fields), the whole program beside ecCodes' own `grib_get -p max` on the same
// file, whole process against whole process; and the wind map answer (barbs and speed raster)
// for a 1280 x 800 view.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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
// A field on the global 0.25-degree grid, 16 bits a value, its values still to be filled.
TestGribField global_field(long number, long hour) {
  TestGribField f;
  f.number = number;
  f.hour = hour;
  f.ni = 1440;
  f.nj = 721;
  f.north = 90;
  f.west = 0;
  f.south = -90;
  f.east = 359.75;
  f.step = 0.25;
  f.bits = 16;
  f.values.resize(static_cast<std::size_t>(f.ni * f.nj));
  return f;
}

std::string global_set() {
  static std::string out;
  if (!out.empty()) return out;
  for (long hour = 0; hour < 18; hour += 3)
    for (long number : {2L, 3L, 22L}) {
      TestGribField f = global_field(number, hour);
      f.surface = number == 22 ? 1 : 103;
      f.level = number == 22 ? 0 : 10;
      for (std::size_t k = 0; k < f.values.size(); ++k)
        f.values[k] = 8 * std::sin(static_cast<double>(k) / 977.0 + static_cast<double>(hour + number)) + 2;
      out += test_grib_message(f);
    }
  return out;
}

// The global set after 12 fields of wind direction on the same grid, which the reader passes over.
std::string set_after_others() {
  std::string out;
  for (long hour = 0; hour < 12; ++hour) {
    TestGribField f = global_field(0, hour);
    for (std::size_t k = 0; k < f.values.size(); ++k) f.values[k] = std::fmod(static_cast<double>(k) / 97.0 + hour, 360);
    out += test_grib_message(f);
  }
  return out + global_set();
}

// Whole process against whole process: `navorin-tools grib-sample FILE`, the app's reader with
// its allocator, libraries and the reading of the file, and ecCodes' own `grib_get -p max
// FILE`, decoding every field. Each runs under GNU time, which gives its peak resident size
// from its own small process (a child spawned from here would count this process's peak as
// its own); the wall time is taken here, the same few milliseconds of GNU time in both.
struct Run {
  double ms = 0, peak_mib = 0;
};

std::optional<Run> run_whole(const std::vector<std::string>& args, const std::string& path) {
  const std::string out = path + ".rss";
  std::vector<const char*> argv = {"/usr/bin/time", "-f", "%M", "-o", out.c_str()};
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(path.c_str());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = posix_spawn(&pid, "/usr/bin/time", &fa, nullptr, const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return std::nullopt;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  Run r;
  r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  double kib = 0;
  std::ifstream(out) >> kib;
  std::remove(out.c_str());
  r.peak_mib = kib / 1024.0;
  if (kib <= 0) return std::nullopt;
  return r;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The global set with the fields as ecCodes packs them again under another packing.
std::string repacked(const std::string& bytes, const char* packing) {
  std::string out;
  std::size_t pos = 0;
  while (pos + 16 <= bytes.size()) {
    std::uint64_t len = 0;
    for (int k = 8; k < 16; ++k) len = (len << 8) | static_cast<unsigned char>(bytes[pos + static_cast<std::size_t>(k)]);
    codes_handle* h = codes_handle_new_from_message_copy(nullptr, bytes.data() + pos, static_cast<std::size_t>(len));
    std::size_t size = std::strlen(packing);
    const void* msg = nullptr;
    std::size_t mlen = 0;
    if (!h || codes_set_string(h, "packingType", packing, &size) != 0 || codes_get_message(h, &msg, &mlen) != 0) {
      if (h) codes_handle_delete(h);
      return {};
    }
    out.append(static_cast<const char*>(msg), mlen);
    codes_handle_delete(h);
    pos += static_cast<std::size_t>(len);
  }
  return out;
}

// The global set with the same integers in complex packing with spatial differencing of the
// second order, as GFS gives its fields (ecCodes itself writes none of that order).
std::string differenced(const std::string& bytes) {
  std::string out;
  std::size_t pos = 0;
  while (pos + 16 <= bytes.size()) {
    std::uint64_t len = 0;
    for (int k = 8; k < 16; ++k) len = (len << 8) | static_cast<unsigned char>(bytes[pos + static_cast<std::size_t>(k)]);
    const std::string msg = bytes.substr(pos, static_cast<std::size_t>(len));
    codes_handle* h = codes_handle_new_from_message(nullptr, msg.data(), msg.size());
    double reference = 0;
    long binary = 0, decimal = 1, bits = 0, points = 0;
    if (h) {
      codes_get_double(h, "referenceValue", &reference);
      codes_get_long(h, "binaryScaleFactor", &binary);
      codes_get_long(h, "decimalScaleFactor", &decimal);
      codes_get_long(h, "bitsPerValue", &bits);
      codes_get_long(h, "numberOfValues", &points);
      codes_handle_delete(h);
    }
    if (!h || decimal != 0 || bits != 16 || points <= 0) return {};
    // The set's data sections hold its 16-bit integers, the last section before "7777".
    const auto n = static_cast<std::size_t>(points);
    const std::size_t data = msg.size() - 4 - 2 * n;
    std::vector<std::int64_t> ints(n);
    for (std::size_t q = 0; q < n; ++q)
      ints[q] = static_cast<unsigned char>(msg[data + 2 * q]) << 8 | static_cast<unsigned char>(msg[data + 2 * q + 1]);
    out += test_differenced_message(msg, 2, ints, static_cast<float>(reference), static_cast<int>(binary));
    pos += static_cast<std::size_t>(len);
  }
  return out;
}

// 18 global messages read by the whole program against grib_get, each run several times: the
// medians of wall time and peak, and their ratios (ours over ecCodes'). Range 0: simple
// packing, as the set is made; 1: the same fields in complex packing with spatial differencing
// of the second order, as GFS gives them; 2: complex packing as ecCodes packs the set again
// (spatial differencing of order 0); 3: simple packing after 12 other fields passed over.
void BM_ReadGfsQuarterGlobal18(benchmark::State& state) {
  const std::string bytes = state.range(0) == 1   ? differenced(global_set())
                            : state.range(0) == 2 ? repacked(global_set(), "grid_complex_spatial_differencing")
                            : state.range(0) == 3 ? set_after_others()
                                                  : global_set();
  if (bytes.empty()) {
    state.SkipWithError("the set wasn't packed again");
    return;
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/navorin-bench-gfs-quarter-18-" +
                           std::to_string(state.range(0)) + ".grib2";
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  std::vector<double> ours_ms, ours_peak, ec_ms, ec_peak;
  for (auto _ : state) {
    auto ours = run_whole({NAVORIN_TOOLS_PATH, "grib-sample"}, path);
    auto ec = run_whole({"grib_get", "-p", "max"}, path);
    if (!ours || !ec) {
      state.SkipWithError(ours ? "grib_get didn't read the set" : "navorin-tools grib-sample didn't read the set");
      break;
    }
    state.SetIterationTime(ours->ms / 1000);
    ours_ms.push_back(ours->ms);
    ours_peak.push_back(ours->peak_mib);
    ec_ms.push_back(ec->ms);
    ec_peak.push_back(ec->peak_mib);
  }
  std::remove(path.c_str());
  if (ours_ms.empty()) return;
  state.counters["file_MiB"] = static_cast<double>(bytes.size()) / 1048576.0;
  state.counters["ours_ms"] = median(ours_ms);
  state.counters["ours_peak_MiB"] = median(ours_peak);
  state.counters["grib_get_ms"] = median(ec_ms);
  state.counters["grib_get_peak_MiB"] = median(ec_peak);
  state.counters["time_over_grib_get"] = median(ours_ms) / median(ec_ms);
  state.counters["peak_over_grib_get"] = median(ours_peak) / median(ec_peak);
}
BENCHMARK(BM_ReadGfsQuarterGlobal18)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same set read inside this process (no start, no file): the reader's own cost.
void BM_ReadGfsQuarterGlobal18InProcess(benchmark::State& state) {
  const std::string& bytes = global_set();
  for (auto _ : state) {
    auto r = scan_grib(bytes);
    if (!std::holds_alternative<ForecastGrid>(r)) {
      state.SkipWithError("the message set didn't read");
      return;
    }
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ReadGfsQuarterGlobal18InProcess)->Unit(benchmark::kMillisecond);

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
