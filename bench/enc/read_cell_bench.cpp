// Reading US4MD81M with its three updates: in process (time, peak memory of the process),
// and as a whole program run of `navorin-tools s57-dump` beside GDAL's
// `ogr2ogr -f GeoJSONSeq /dev/null` with the same open options, measured in the same run
// (wall time and peak resident memory of each child), reported as ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/base.h"
#include "enc/enc.h"

extern char** environ;

namespace {

const std::string kCell = NAVORIN_CELL_PATH;

struct Loaded {
  std::string base;
  std::vector<std::string> updates;
};

// The function-local static reads the base file and its updates once, on the first call. Later
// calls return the same strings, so file reading stays outside the timed loop and views into them
// remain valid until exit.
const Loaded& loaded() {
  static Loaded l = [] {
    Loaded out;
    out.base = navorin::read_file(kCell).value();
    for (const char* ext : {".001", ".002", ".003"}) {
      // Swaps the four-character extension for each update's: a path ending in "cell.000" gives
      // "cell.001", then .002 and .003. The order of the list is the order the updates are passed
      // on.
      std::string p = kCell.substr(0, kCell.size() - 4) + ext;
      out.updates.push_back(navorin::read_file(p).value());
    }
    return out;
  }();
  return l;
}

// Linux gives ru_maxrss in KiB, hence the division. It is a high-water mark for the whole process
// that never falls, so it also counts the loaded files and whatever ran earlier.
double peak_rss_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

void BM_ReadCellWithUpdates(benchmark::State& state) {
  const Loaded& l = loaded();
  std::vector<std::string_view> updates(l.updates.begin(), l.updates.end());
  std::size_t features = 0;
  for (auto _ : state) {
    auto cell = navorin::enc::read_cell(l.base, updates);
    if (!cell.ok()) {
      state.SkipWithError(cell.message().c_str());
      return;
    }
    features = cell->features.size();
    benchmark::DoNotOptimize(cell);
  }
  state.counters["features"] = static_cast<double>(features);
  state.counters["process_peak_rss_MB"] = peak_rss_mb();
}
BENCHMARK(BM_ReadCellWithUpdates)->Unit(benchmark::kMillisecond);

// Starts from the path on every iteration, so any file reading falls inside the timing, unlike the
// benchmark above.
void BM_ReadCellFiles(benchmark::State& state) {
  for (auto _ : state) {
    auto cell = navorin::enc::read_cell_files(kCell);
    benchmark::DoNotOptimize(cell);
  }
}
BENCHMARK(BM_ReadCellFiles)->Unit(benchmark::kMillisecond);

struct Run {
  double seconds = 0;
  double peak_mb = 0;
  // Stays -1 when the program could not be started, and is also -1 when a signal ended it.
  int status = -1;
};

// Runs a program with stdout and stderr to /dev/null; wall time and the child's peak memory.
Run run_program(const std::vector<std::string>& args) {
  // The pointers borrow from args, which must outlive the spawn call. The list has to end in a
  // null pointer.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  Run r;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // Searches PATH for a name without a slash, which is how plain "ogr2ogr" is found.
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage u{};
    // wait4 reports the usage of this one child, so an earlier, larger child can't raise the
    // figure.
    wait4(pid, &status, 0, &u);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peak_mb = u.ru_maxrss / 1024.0;
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&fa);
  return r;
}

// Keeps the fastest time and the largest peak, which may come from different runs. The first
// failing run is returned at once, so its status reaches the caller.
Run best_of(const std::vector<std::string>& args, int n) {
  Run best{1e30, 0, 0};
  for (int i = 0; i < n; ++i) {
    Run r = run_program(args);
    if (r.status != 0) return r;
    best.seconds = std::min(best.seconds, r.seconds);
    best.peak_mb = std::max(best.peak_mb, r.peak_mb);
  }
  return best;
}

void compare_with_gdal() {
  const std::vector<std::string> ours{NAVORIN_TOOLS_PATH, "s57-dump", kCell};
  const std::vector<std::string> gdal{"ogr2ogr", "-f", "GeoJSONSeq", "/dev/null", "-oo", "UPDATES=APPLY",
                                      "-oo", "SPLIT_MULTIPOINT=ON", "-oo", "ADD_SOUNDG_DEPTH=ON", kCell};
  Run a = best_of(ours, 5);
  Run b = best_of(gdal, 3);
  if (a.status != 0 || b.status != 0) {
    std::printf("comparison with GDAL not run (exit statuses %d, %d)\n", a.status, b.status);
    return;
  }
  std::printf("\nUS4MD81M with 3 updates, whole program, best wall time / peak resident memory:\n");
  std::printf("  navorin-tools s57-dump      %7.3f s  %7.1f MB\n", a.seconds, a.peak_mb);
  std::printf("  ogr2ogr -f GeoJSONSeq       %7.3f s  %7.1f MB\n", b.seconds, b.peak_mb);
  // Below 1 means ours used less: 0.5 s against 2 s prints 0.250.
  std::printf("  ratio (ours / GDAL)         %7.3f    %7.3f\n", a.seconds / b.seconds, a.peak_mb / b.peak_mb);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Runs after the registered benchmarks, whichever of them a filter picked. A failed comparison
  // only prints a line and leaves the exit status at 0.
  compare_with_gdal();
  return 0;
}
