// The chart library's costs: reading a catalogue of 5,000 generated cells in one pass (time and
// peak memory), and installing and compiling eight cells with one and with eight compile
// workers, with the seconds of installing and of each compile phase as counters (the install
// is the same whatever the workers, so the speed-up is compile_s against compile_s). The
// cell is the NOAA cell of NAVORIN_SHARED_DATA. Also the check of a chart set's tile file that
// every opening of the charts folder makes.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <zip.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "charts/charts.h"
#include "sqlite/sqlite.h"

using namespace navorin::charts;
namespace fs = std::filesystem;

namespace {

// Peak resident memory of the process so far, in MiB (VmHWM).
double peak_mib() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

double status_mib(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) / 1024.0;
  return 0;
}
// Starts a new peak from the present resident size.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string generated_catalogue(int cells) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EncProductCatalog>\n";
  char buf[512];
  for (int i = 0; i < cells; ++i) {
    std::snprintf(buf, sizeof buf, "US%d%05dM", 1 + i % 6, i);
    std::string name = std::string(buf).substr(0, 8);
    double lon = -170 + (i % 300) * 0.5, lat = -60 + (i / 300) * 0.5;
    out += "<cell>\n<name>" + name + "</name>\n<lname>Harbour &amp; approaches number " + std::to_string(i) +
           "</lname>\n<cscale>20000</cscale>\n<status>Active</status>\n<edtn>12</edtn>\n<updn>3</updn>\n"
           "<uadt>20240501</uadt>\n<isdt>20240501</isdt>\n<zipfile_location>https://charts.noaa.gov/ENCs/" +
           name + ".zip</zipfile_location>\n<zipfile_datetime>20240501_120000</zipfile_datetime>\n"
           "<zipfile_size>1234567</zipfile_size>\n<cov>\n<panel>\n<panel_no>1</panel_no>\n<type>CATCOV=1</type>\n";
    // A realistic outline: 60 vertices around a small box.
    for (int k = 0; k < 60; ++k) {
      double t = k / 60.0 * 6.283185307179586;
      std::snprintf(buf, sizeof buf, "<vertex>\n<lat>%.7f</lat>\n<long>%.7f</long>\n</vertex>\n",
                    lat + 0.2 + 0.2 * std::sin(t), lon + 0.2 + 0.2 * std::cos(t));
      out += buf;
    }
    out += "</panel>\n</cov>\n</cell>\n";
  }
  return out + "</EncProductCatalog>\n";
}

void BM_ReadCatalogue(benchmark::State& state) {
  const std::string doc = generated_catalogue(static_cast<int>(state.range(0)));
  std::size_t kept = 0;
  double extra = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset_peak();
    double rss = status_mib("VmRSS:");
    state.ResumeTiming();
    auto cat = parse_catalogue(doc, make_chart_server(std::nullopt, std::nullopt));
    if (!cat) state.SkipWithError(cat.message().c_str());
    kept = cat->size();
    benchmark::DoNotOptimize(cat);
    state.PauseTiming();
    extra = std::max(extra, status_mib("VmHWM:") - rss);
    state.ResumeTiming();
  }
  state.counters["cells"] = static_cast<double>(kept);
  state.counters["doc_MiB"] = static_cast<double>(doc.size()) / (1 << 20);
  // Memory the pass takes beyond the document itself: the kept entries and the reader.
  state.counters["peak_extra_MiB"] = extra;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ReadCatalogue)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(5);

std::string slurp(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Archives of the NOAA cell under many names, installed and compiled into one set: one, eight
// and fifty cells, so that a region's cost can be set against one cell's.
// The cell archive of US4MD81M's files under another cell name, made in `dir`; empty when it
// couldn't be made.
std::string zip_of_cell(const std::string& dir, const std::string& cell, const std::string& name) {
  std::string zip = dir + "/" + name + ".zip";
  int err = 0;
  zip_t* z = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return {};
  std::vector<std::string> keep;
  keep.reserve(4);
  for (int k = 0; k <= 3; ++k) {
    keep.push_back(slurp(cell + "/US4MD81M.00" + std::to_string(k)));
    zip_source_t* src = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
    zip_file_add(z, ("ENC_ROOT/" + name + "/" + name + ".00" + std::to_string(k)).c_str(), src, ZIP_FL_ENC_UTF_8);
  }
  return zip_close(z) == 0 ? zip : std::string();
}

void BM_InstallAndCompile(benchmark::State& state) {
  const char* data = std::getenv("NAVORIN_SHARED_DATA");
  std::string cell = data ? std::string(data) + "/enc/US4MD81M" : "";
  if (cell.empty() || !fs::exists(cell + "/US4MD81M.000")) {
    state.SkipWithError("NAVORIN_SHARED_DATA does not hold enc/US4MD81M");
    return;
  }
  const int cells = static_cast<int>(state.range(1));
  char t[] = "/tmp/charts-bench-XXXXXX";
  std::string dir = ::mkdtemp(t);
  std::vector<std::string> names;
  std::vector<std::string> contents;
  for (int k = 0; k <= 3; ++k) contents.push_back(slurp(cell + "/US4MD81M.00" + std::to_string(k)));
  for (int i = 0; i < cells; ++i) {
    std::string name = "US4MD8" + std::string(1, static_cast<char>('A' + i / 10)) + std::to_string(i % 10);
    names.push_back(name);
    int err = 0;
    zip_t* z = zip_open((dir + "/" + name + ".zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (int k = 0; k <= 3; ++k) {
      zip_source_t* src = zip_source_buffer(z, contents[k].data(), contents[k].size(), 0);
      zip_file_add(z, ("ENC_ROOT/" + name + "/" + name + ".00" + std::to_string(k)).c_str(), src, ZIP_FL_ENC_UTF_8);
    }
    zip_close(z);
  }
  std::uint64_t tile_bytes = 0;
  // Seconds spent installing, then in the compiler's three phases (survey, tiling, merge),
  // from the progress reports' phase boundaries.
  double install_s = 0, survey_s = 0, tiling_s = 0, merge_s = 0;
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
  for (auto _ : state) {
    auto start = Clock::now();
    std::string charts = dir + "/charts";
    fs::remove_all(charts);
    fs::create_directories(charts);
    std::vector<InstalledChart> rows;
    for (const auto& name : names) {
      auto r = install_cell(dir + "/" + name + ".zip", "noaa", name, charts);
      if (!r) {
        state.SkipWithError(r.message().c_str());
        break;
      }
      rows.push_back(*r);
    }
    auto installed = Clock::now();
    auto surveyed = installed, tiled = installed;
    BuildProgress progress = [&](std::uint64_t done, std::uint64_t total) {
      if (done * 3 <= total) surveyed = Clock::now();
      if (done * 3 <= 2 * total) tiled = Clock::now();
      return true;
    };
    auto built = build_chartset(charts, rows, progress, static_cast<unsigned>(state.range(0)));
    auto end = Clock::now();
    install_s = seconds(start, installed);
    survey_s = seconds(installed, surveyed);
    tiling_s = seconds(surveyed, tiled);
    merge_s = seconds(tiled, end);
    if (!built) {
      state.SkipWithError(built.message().c_str());
      break;
    }
    tile_bytes = built->size;
  }
  state.counters["tile_MiB"] = static_cast<double>(tile_bytes) / (1 << 20);
  state.counters["peak_MiB"] = peak_mib();
  state.counters["install_s"] = install_s;
  state.counters["compile_s"] = survey_s + tiling_s + merge_s;
  state.counters["survey_s"] = survey_s;
  state.counters["tiling_s"] = tiling_s;
  state.counters["merge_s"] = merge_s;
  fs::remove_all(dir);
}
BENCHMARK(BM_InstallAndCompile)
    ->ArgNames({"workers", "cells"})
    ->Args({1, 8})
    ->Args({8, 8})
    ->Args({8, 1})
    ->Args({8, 50})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// A set the size of `cells` cells made from one built set: its tiles repeated side by side
// (each copy further east at every zoom), and its style saying so.
bool grow_chartset(const std::string& charts, const std::string& name, int cells) {
  auto db = navorin::sqlite::Database::open(mbtiles_path(charts, name), SQLITE_OPEN_READWRITE);
  if (!db) return false;
  std::string sql = "BEGIN; CREATE TEMP TABLE one AS SELECT * FROM tiles;";
  for (int k = 1; k < cells; ++k)
    sql += "INSERT INTO tiles SELECT zoom_level, tile_column + " + std::to_string(k) +
           " * (SELECT max(tile_column) - min(tile_column) + 1 FROM one AS o WHERE o.zoom_level = one.zoom_level), "
           "tile_row, tile_data FROM one;";
  sql += "COMMIT;";
  if (!db->exec(sql.c_str())) return false;
  auto count = db->query_int("SELECT count(*) FROM tiles");
  if (!count) return false;
  std::string style = charts + "/" + name + ".style.json";
  auto doc = nlohmann::json::parse(slurp(style), nullptr, false);
  if (doc.is_discarded()) return false;
  auto& cell_list = doc["metadata"]["navorin:cells"];
  std::string first = cell_list.empty() ? std::string("US4MD8A0/1/0") : cell_list[0].get<std::string>();
  for (int k = static_cast<int>(cell_list.size()); k < cells; ++k) cell_list.push_back(first + "-" + std::to_string(k));
  doc["metadata"]["navorin:tiles"] = *count;
  std::ofstream(style) << doc.dump(2);
  return true;
}

// A chart set in a folder of its own for the checks: built from `cells` cells (at most eight,
// the cell under other names), then grown to the size of `cells`. Nothing (the benchmark
// skipped with the reason) when it can't be made.
struct BenchSet {
  std::string dir, charts, name;
  ~BenchSet() { fs::remove_all(dir); }
};

std::unique_ptr<BenchSet> bench_chartset(benchmark::State& state, int cells) {
  const char* data = std::getenv("NAVORIN_SHARED_DATA");
  std::string cell = data ? std::string(data) + "/enc/US4MD81M" : "";
  if (cell.empty() || !fs::exists(cell + "/US4MD81M.000")) {
    state.SkipWithError("NAVORIN_SHARED_DATA does not hold enc/US4MD81M");
    return nullptr;
  }
  char t[] = "/tmp/charts-bench-XXXXXX";
  auto set = std::make_unique<BenchSet>();
  set->dir = ::mkdtemp(t);
  set->charts = set->dir + "/charts";
  fs::create_directories(set->charts);
  std::vector<InstalledChart> rows;
  for (int i = 0; i < std::min(cells, 8); ++i) {
    std::string name = "US4MD8A" + std::to_string(i);
    std::string zip = zip_of_cell(set->dir, cell, name);
    if (zip.empty()) {
      state.SkipWithError("couldn't make the cell archive");
      return nullptr;
    }
    auto r = install_cell(zip, "noaa", name, set->charts);
    if (!r) {
      state.SkipWithError(r.message().c_str());
      return nullptr;
    }
    rows.push_back(*r);
  }
  auto built = build_chartset(set->charts, rows, {}, 0);
  if (!built) {
    state.SkipWithError(built.message().c_str());
    return nullptr;
  }
  set->name = built->name;
  if (cells > 8 && !grow_chartset(set->charts, set->name, cells)) {
    state.SkipWithError("couldn't grow the chart set");
    return nullptr;
  }
  return set;
}

// The check of the chart set's tile file at every opening of the charts folder, on a set built
// from one and from eight cells, and on one the size of 300: it must cost next to nothing
// whatever the set's size.
void BM_ChartSetCheck(benchmark::State& state) {
  auto set = bench_chartset(state, static_cast<int>(state.range(0)));
  if (!set) return;
  bool damaged = false;
  for (auto _ : state) {
    auto found = chartset_damage(set->charts, set->name);
    damaged |= found.has_value();
    benchmark::DoNotOptimize(found);
  }
  if (damaged) state.SkipWithError("the new set was found damaged");
  state.counters["tile_MiB"] = static_cast<double>(fs::file_size(mbtiles_path(set->charts, set->name))) / (1 << 20);
  state.counters["tiles"] = static_cast<double>(chartset_tile_count(set->charts, set->name).value_or(0));
}
BENCHMARK(BM_ChartSetCheck)->ArgName("cells")->Arg(1)->Arg(8)->Arg(300)->Unit(benchmark::kMicrosecond);

// The whole read of the set that follows the opening off the command loop: every page as
// SQLite checks it, the tiles counted and every tile decoded.
void BM_ChartSetReadThrough(benchmark::State& state) {
  auto set = bench_chartset(state, static_cast<int>(state.range(0)));
  if (!set) return;
  bool damaged = false;
  for (auto _ : state) damaged |= chartset_deep_damage(set->charts, set->name).has_value();
  if (damaged) state.SkipWithError("the new set was found damaged");
  state.counters["tile_MiB"] = static_cast<double>(fs::file_size(mbtiles_path(set->charts, set->name))) / (1 << 20);
}
BENCHMARK(BM_ChartSetReadThrough)->ArgName("cells")->Arg(1)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
