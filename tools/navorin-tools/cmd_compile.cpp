// navorin-tools compile: compiles S-57 cells into one chart set and prints a summary.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "tiles/tiles.h"
#include "tool.h"

namespace {

// Compiles the listed cells into one chart set and reports on the result. run_compile splits the
// arguments into the worker count, the output path and the cells, then hands compile_charts two
// callbacks: one loads a cell by its index, the other shows progress. Progress, warnings and
// errors go to standard error and the summary to standard output, so the summary can be captured
// alone. The tile counts per zoom are read back from the finished file, the other figures come
// from the returned summary.
const char* kUsage =
    "usage: navorin-tools compile [-j WORKERS] OUT.mbtiles CELL.000 ...\n"
    "Compiles the cells (with their update files) into one chart set beside OUT.\n";

int run_compile(std::vector<std::string> args) {
  // 0 means that no -j was given; the option itself refuses 0, so the two can't be confused.
  unsigned workers = 0;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-j" && i + 1 < args.size()) {
      auto n = navorin::parse_uint64(args[++i]);
      if (!n || *n == 0 || *n > 64) {
        std::fprintf(stderr, "compile: -j wants a number from 1 to 64\n");
        return 2;
      }
      workers = static_cast<unsigned>(*n);
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string out = rest[0];
  std::vector<std::string> cells(rest.begin() + 1, rest.end());
  // The set is named after the output file without folder and extension: out/sound.mbtiles gives
  // sound.
  std::string name = std::filesystem::path(out).stem().string();
  auto start = std::chrono::steady_clock::now();
  // Cells are loaded when asked for, not all up front. The lambda refers to cells, which must
  // therefore stay unchanged until the compile returns.
  navorin::CellProvider provider = [&cells](std::uint64_t i) { return navorin::read_chart_cell_file(cells.at(i)); };
  int last = -1;
  // Rewrites one terminal line by way of the carriage return, and only when the whole percentage
  // changes: 3 of 8 gives 300 / 8 = 37. A total of 0 counts as 100, which avoids dividing by it.
  auto progress = [&](std::uint64_t done, std::uint64_t total) {
    int pct = total ? static_cast<int>(done * 100 / total) : 100;
    if (pct != last) {
      std::fprintf(stderr, "\rcompiling %s: %3d%%", name.c_str(), pct);
      last = pct;
    }
    return true;
  };
  auto result = navorin::compile_charts(cells.size(), provider, name, out, progress, workers);
  // Brings the line to 100% after a success; if it already stands there, nothing is printed.
  if (std::holds_alternative<navorin::CompileSummary>(result)) progress(1, 1);
  std::fputc('\n', stderr);
  if (auto* e = std::get_if<navorin::CompileError>(&result)) {
    std::fprintf(stderr, "compile failed: %s\n", navorin::compile_error_message(*e).c_str());
    return 1;
  }
  const auto& s = std::get<navorin::CompileSummary>(result);
  for (const std::string& w : s.warnings) std::fprintf(stderr, "compile: warning: %s\n", w.c_str());
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::map<long long, long long> per_zoom;
  // A failure to open or query the file is not an error here: the map stays empty and the rest of
  // the summary is still printed.
  if (auto db = navorin::sqlite::Database::open(out, SQLITE_OPEN_READONLY, navorin::sqlite::kChartBusyTimeoutMs)) {
    if (auto st = db->prepare("SELECT zoom_level, count(*) FROM tiles GROUP BY zoom_level ORDER BY zoom_level")) {
      while (true) {
        auto row = st->step();
        // Ends the loop both on a failed step and after the last row.
        if (!row || !*row) break;
        per_zoom[st->column_int(0)] = st->column_int(1);
      }
    }
  }
  std::printf("chart set %s: %zu cell(s), %llu tiles, %llu tile bytes before compression, %.2f s\n", out.c_str(),
              cells.size(), static_cast<unsigned long long>(s.tiles), static_cast<unsigned long long>(s.tile_bytes),
              seconds);
  // West greater than east: the set lies across the 180° meridian.
  if (s.bounds[0] <= 180 && s.bounds[2] >= -180)
    std::printf("bounds: %s,%s,%s,%s\n", navorin::plain_number(s.bounds[0]).c_str(),
                navorin::plain_number(s.bounds[1]).c_str(), navorin::plain_number(s.bounds[2]).c_str(),
                navorin::plain_number(s.bounds[3]).c_str());
  std::printf("tiles per zoom:\n");
  for (auto [z, n] : per_zoom) std::printf("  z%-2lld %lld\n", z, n);
  std::printf("features per layer (summed over tiles):\n");
  for (std::uint8_t l = 0; l < navorin::kLayerCount; ++l)
    std::printf("  %-15s %llu\n", std::string(navorin::layer_name(l)).c_str(),
                static_cast<unsigned long long>(s.layer_features[l]));
  std::printf("contours:");
  for (double c : s.contours) std::printf(" %s", navorin::plain_number(c).c_str());
  std::printf("\n");
  return 0;
}

}  // namespace

NAVORIN_TOOL_COMMAND(compile, "compile", "compile S-57 cells into an MBTiles chart set", run_compile)
