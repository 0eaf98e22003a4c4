// Chart compilation: a survey of the cells, their tiling on worker threads and the merge into
// the tile set, with the style and sprite sheets made beside the tiling; all staged under
// temporary names and put in place together.
#include "tiles/compile.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "tiles/compile_internal.h"

namespace navorin {

using namespace compile_internal;

namespace {

std::string with_extension(const std::string& path, const std::string& ext) {
  std::filesystem::path p(path);
  p.replace_extension(ext);
  return p.string();
}

}  // namespace

std::string compile_error_message(const CompileError& e) {
  return e.kind == CompileErrorKind::stopped ? "stopped" : e.message;
}

namespace {

// The style half of a compilation, staged with the tile set so that all go in place together.
std::optional<CompileError> stage_style_files(StagedFiles& staged, const std::vector<MarkSymbol>& marks,
                                              const std::string& set_name, const std::string& output,
                                              const std::array<double, 4>& bounds, const std::vector<double>& contours) {
  auto sprites = sprite_sheet_files(marks, set_name, output);
  if (!sprites) return io_error(sprites.message());
  for (const auto& [path, data] : *sprites)
    if (auto r = staged.write(path, data); !r) return io_error(r.message());
  std::string file = std::filesystem::path(output).filename().string();
  std::string text;
  try {
    nlohmann::json doc = chart_style(bounds, "mbtiles://{TILES_DIR}/" + file,
                                     "file://{DATA_DIR}/fonts/{fontstack}/{range}.pbf",
                                     "file://{CHARTS_DIR}/" + set_name + "-sprite-day", contours, 5.0);
    text = chart_style_text(doc);
  } catch (const std::exception& e) {
    return CompileError{CompileErrorKind::json, e.what()};
  }
  if (auto r = staged.write(with_extension(output, "style.json"), text); !r) return io_error(r.message());
  return std::nullopt;
}

struct PartStore {
  std::string path;
  ~PartStore() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    for (const char* s : {"-journal", "-wal", "-shm"}) std::filesystem::remove(path + s, ec);
  }
};

CompileResult compile_into(std::uint64_t count, const CellProvider& cells, const std::string& set_name,
                           const std::string& output, const std::string& building, const ProgressFn& progress,
                           unsigned parallelism, StagedFiles& staged) {
  const unsigned threads = available_parallelism(parallelism);
  // A set no larger than one round of the survey keeps its cells, and their features as the
  // survey converted them, for the tiling, which takes them all at once; so each cell is read
  // and converted once. A larger set would hold cells waiting for their turn, so it reads
  // them again.
  const bool keep = count <= std::min<std::uint64_t>(threads, 8);
  std::vector<std::optional<ChartCell>> kept(keep ? 2 * count : 0);
  std::vector<std::optional<std::vector<TileFeature>>> kept_features(kept.size());
  CellProvider provider = [&cells, &kept](std::uint64_t chart) -> Result<ChartCell> {
    if (chart < kept.size() && kept[chart]) {
      ChartCell c = std::move(*kept[chart]);
      kept[chart].reset();
      return c;
    }
    auto cell = cells(chart / 2);
    if (!cell) return cell.error();
    for (auto& [index, c] : charts_of(std::move(*cell), chart / 2))
      if (index == chart) return std::move(c);
    return make_error("no such cell");
  };
  PartStore parts{with_extension(output, "parts")};

  SetSurvey set;
  if (auto e = survey_cells(count, cells, threads, keep, kept, kept_features, progress, set.summaries)) return *e;
  sum_up_survey(set);

  // The sprite sheets and style need only the survey: they are made while the cells are tiled.
  std::optional<CompileError> style_failure;
  auto make_style = [&] {
    try {
      style_failure = stage_style_files(staged, set.marks, set_name, output, set.bounds, set.contours);
    } catch (...) {
      style_failure = io_error("could not write the chart style");
    }
  };
  std::thread style_thread;
  try {
    style_thread = std::thread(make_style);
  } catch (...) {
    make_style();
  }
  struct Joiner {
    std::thread& t;
    ~Joiner() {
      if (t.joinable()) t.join();
    }
  } style_joiner{style_thread};

  std::error_code ec;
  std::filesystem::remove(parts.path, ec);

  TiledCells tiled;
  if (auto e = tile_cells(count, set, provider, keep ? &kept_features : nullptr, parts.path, set_name, building, threads,
                          progress, tiled))
    return *e;

  CompileSummary summary;
  summary.contours = set.contours;
  summary.bounds = set.bounds;
  summary.warnings = std::move(set.warnings);
  if (auto e = merge_tiles(count, tiled, building, threads, progress, summary)) return *e;
  tiled.shards.clear();

  if (style_thread.joinable()) style_thread.join();
  if (style_failure) return *style_failure;
  return summary;
}

}  // namespace

CompileResult compile_charts(std::uint64_t count, const CellProvider& provider, const std::string& set_name,
                             const std::string& output, const ProgressFn& progress, unsigned parallelism) {
  // The set (tile set, style, sprite sheets) is built under temporary names and only a
  // finished one replaces the files at the output path, so a failed or stopped compilation
  // leaves an existing chart set exactly as it was. The tile set goes in last.
  const std::string building = output + ".part";
  CompileResult r;
  {
    StagedFiles staged;
    r = compile_into(count, provider, set_name, output, building, progress, parallelism, staged);
    std::error_code ec;
    for (const char* s : {"-journal", "-wal", "-shm"}) std::filesystem::remove(building + s, ec);
    if (std::holds_alternative<CompileSummary>(r)) {
      staged.adopt(output);
      if (auto c = staged.commit(); !c) r = io_error(c.message());
    } else {
      std::filesystem::remove(building, ec);
    }
  }
  return r;
}

CompileResult compile_cells(const std::vector<ChartCell>& cells, const std::string& set_name, const std::string& output) {
  CellProvider provider = [&cells](std::uint64_t i) -> Result<ChartCell> {
    if (i >= cells.size()) return make_error("no such cell");
    return cells[i];
  };
  return compile_charts(cells.size(), provider, set_name, output, [](std::uint64_t, std::uint64_t) { return true; });
}

CompileResult compile_cell(const ChartCell& cell, const std::string& set_name, const std::string& output) {
  CellProvider provider = [&cell](std::uint64_t i) -> Result<ChartCell> {
    if (i > 0) return make_error("no such cell");
    return cell;
  };
  return compile_charts(1, provider, set_name, output, [](std::uint64_t, std::uint64_t) { return true; });
}

}  // namespace navorin
