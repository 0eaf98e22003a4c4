// Compile time and peak memory of US4MD81M (with updates) for 1, 2, 4 and 8 workers, against
// GDAL writing the same cell as an MBTiles vector tile set. Each run happens in a child
// process so that its peak resident size is its own. Run from the source root.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "tiles/tiles.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A variable that is set but empty still counts as set and gives a path starting at "/enc". Only
// an unset one falls back to the relative folder, which is found only from the source root.
std::string cell_path() {
  const char* shared = std::getenv("NAVORIN_SHARED_DATA");
  return std::string(shared ? shared : "tests/data") + "/enc/US4MD81M/US4MD81M.000";
}

// The defaults describe a failed run, so returning {} is how the runners report that nothing was
// started.
struct Run {
  double seconds = 0;
  double peak_mb = 0;
  double cpu_seconds = 0;  // user and system, all threads
  bool ok = false;
};

// Waits for the child and collects its figures. wait4 gives the usage of this one child, where
// getrusage for all children would keep the largest peak of any earlier run. The clock is read
// after the wait, so the time includes process start and exit.
Run finish(pid_t pid, std::chrono::steady_clock::time_point start) {
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Run r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Linux gives ru_maxrss in KiB, so 204800 becomes 200.
  r.peak_mb = usage.ru_maxrss / 1024.0;
  // Seconds and microseconds are summed apart: 2 s + 1 s and 300000 + 200000 µs give 3.5. With
  // several workers this can exceed the wall time.
  r.cpu_seconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  // The exit status means something only after a normal exit, so a child killed by a signal counts
  // as failed.
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// The small IHO test cells (those whose updates apply), taken in turn.
std::vector<std::string> small_cells() {
  const char* shared = std::getenv("NAVORIN_SHARED_DATA");
  fs::path root = fs::path(shared ? shared : "tests/data") / "enc" / "iho-s58";
  std::vector<std::string> out;
  std::error_code ec;
  // With the error code, a folder that can't be opened gives an empty list instead of an
  // exception.
  for (const auto& d : fs::directory_iterator(root, ec)) {
    fs::path base = d.path() / (d.path().filename().string() + ".000");
    // Each cell is read in full once just to see that it can be, and the result is dropped.
    if (fs::exists(base) && navorin::read_chart_cell_file(base.string())) out.push_back(base.string());
  }
  // Directory order is unspecified; sorting gives each index the same cell in every run.
  std::sort(out.begin(), out.end());
  return out;
}

Run run_ours(unsigned workers, const fs::path& out, std::uint64_t copies = 1, bool small = false) {
  std::vector<std::string> files = small ? small_cells() : std::vector<std::string>{cell_path()};
  // This must come before the provider is used, as its index is taken modulo the number of files.
  if (files.empty()) return {};
  // The clock starts after the list is made, so the trial reading in small_cells isn't timed.
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    // Charts beyond the last file start again at the first: with 4 files, chart 5 reads file 1.
    // The files are read in the child, so reading them is part of the measured time.
    navorin::CellProvider provider = [&](std::uint64_t i) { return navorin::read_chart_cell_file(files[i % files.size()]); };
    auto r = navorin::compile_charts(copies, provider, "bench", out.string(),
                                     [](std::uint64_t, std::uint64_t) { return true; }, workers);
    // _exit skips the exit handlers and the flushing of output buffers copied from the parent,
    // which could otherwise print the benchmark's pending text twice. The exit code is all the
    // parent learns of the result.
    _exit(std::holds_alternative<navorin::CompileSummary>(r) ? 0 : 1);
  }
  return finish(pid, start);
}

Run run_gdal(const fs::path& out) {
  std::string o = out.string(), cell = cell_path();
  std::vector<std::string> args{"ogr2ogr", "-f", "MBTILES", o, cell, "-oo", "UPDATES=APPLY", "-dsco", "MAXZOOM=14",
                                "-dsco", "MINZOOM=3", "-q"};
  // These pointers lead into the strings of args, so args must not change until the spawn has
  // returned.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "ogr2ogr", nullptr, nullptr, argv.data(), environ) != 0) return {};
  return finish(pid, start);
}

fs::path scratch() {
  char tmpl[] = "/tmp/navorin-bench-XXXXXX";
  return fs::path(mkdtemp(tmpl));
}

// Left by BM_GdalPeer for BM_Compile. Zero means there is no GDAL figure, and the ratios are then
// left out.
double gdal_seconds = 0;
double gdal_peak_mb = 0;

void BM_GdalPeer(benchmark::State& state) {
  fs::path dir = scratch();
  for (auto _ : state) {
    // ogr2ogr doesn't replace an existing file by default. A missing file is no error for remove.
    fs::remove(dir / "gdal.mbtiles");
    Run r = run_gdal(dir / "gdal.mbtiles");
    if (!r.ok) state.SkipWithError("ogr2ogr failed");
    // The work is done in a child, so the time measured there is handed over instead of the
    // parent's own.
    state.SetIterationTime(r.seconds);
    state.counters["peak_MB"] = r.peak_mb;
    gdal_seconds = r.seconds;
    gdal_peak_mb = r.peak_mb;
  }
  fs::remove_all(dir);
}

void BM_Compile(benchmark::State& state) {
  fs::path dir = scratch();
  for (auto _ : state) {
    Run r = run_ours(static_cast<unsigned>(state.range(0)), dir / "set.mbtiles");
    if (!r.ok) state.SkipWithError("compile failed");
    state.SetIterationTime(r.seconds);
    // Counters are overwritten, so with two iterations they show the second run, while the
    // reported time is the average of both.
    state.counters["peak_MB"] = r.peak_mb;
    state.counters["cpu_s"] = r.cpu_seconds;
    // Below 1 means faster than GDAL: 6 s against 12 s gives 0.5.
    if (gdal_seconds > 0) state.counters["time_vs_gdal"] = r.seconds / gdal_seconds;
    if (gdal_peak_mb > 0) state.counters["peak_vs_gdal"] = r.peak_mb / gdal_peak_mb;
  }
  fs::remove_all(dir);
}

// Eight copies of the cell as eight charts: the workers have cells to share.
void BM_CompileEightCells(benchmark::State& state) {
  fs::path dir = scratch();
  for (auto _ : state) {
    // The one path serves all eight indexes, since i % 1 is 0.
    Run r = run_ours(static_cast<unsigned>(state.range(0)), dir / "set.mbtiles", 8);
    if (!r.ok) state.SkipWithError("compile failed");
    state.SetIterationTime(r.seconds);
    state.counters["peak_MB"] = r.peak_mb;
    state.counters["cpu_s"] = r.cpu_seconds;
  }
  fs::remove_all(dir);
}

// Thirty small cells (the IHO test cells in turn): many short cells, little work each.
void BM_CompileSmallCells(benchmark::State& state) {
  fs::path dir = scratch();
  for (auto _ : state) {
    Run r = run_ours(static_cast<unsigned>(state.range(0)), dir / "set.mbtiles", 30, true);
    if (!r.ok) state.SkipWithError("compile failed (are the IHO test cells in NAVORIN_SHARED_DATA?)");
    state.SetIterationTime(r.seconds);
    state.counters["peak_MB"] = r.peak_mb;
    state.counters["cpu_s"] = r.cpu_seconds;
  }
  fs::remove_all(dir);
}

}  // namespace

// Benchmarks run in the order they are registered, so GDAL must stay ahead of BM_Compile for its
// ratios to appear. A filter that leaves GDAL out drops them too.
BENCHMARK(BM_GdalPeer)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileEightCells)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileSmallCells)->Arg(1)->Arg(8)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
