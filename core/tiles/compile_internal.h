// What the chart compiler's source files share: its errors, the stages' interfaces and what
// passes between them. Private to the tiles folder; other folders see only compile.h.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/base.h"
#include "tiles/compile.h"
#include "tiles/objects.h"
#include "tiles/piece_runs.h"

namespace navorin::compile_internal {

inline constexpr double kBig = std::numeric_limits<double>::max();
inline constexpr const char* kFailed = "a chart failed to compile";

inline CompileError io_error(std::string m) { return {CompileErrorKind::io, std::move(m)}; }
inline CompileError db_error(const Error& e) { return {CompileErrorKind::database, e.message}; }
inline CompileError cell_error(const Error& e, std::optional<std::uint64_t> cell = std::nullopt) {
  return {CompileErrorKind::cell, e.message, cell};
}

// ---- the survey (compile_survey.cpp) ----------------------------------------------------------

// Cell i of the caller is chart 2i, or charts 2i and 2i + 1 when it crosses 180°: its two
// halves. Positions outside the world are dropped first, with a warning.
std::vector<std::pair<std::uint64_t, ChartCell>> charts_of(ChartCell cell, std::uint64_t i);
// The survey: each cell read and summed up, up to eight at a time; with `keep`, the cells
// and their converted features are kept for the tiling.
std::optional<CompileError> survey_cells(std::uint64_t count, const CellProvider& cells, unsigned threads, bool keep,
                                         std::vector<std::optional<ChartCell>>& kept,
                                         std::vector<std::optional<std::vector<TileFeature>>>& kept_features,
                                         const ProgressFn& progress, std::vector<CellSummary>& summaries);

// What the survey found of the whole set, its charts sorted coarsest first.
struct SetSurvey {
  std::vector<CellSummary> summaries;
  unsigned minzoom = 0, maxzoom = 16;
  std::array<double, 4> bounds{kBig, kBig, -kBig, -kBig};
  std::vector<double> contours;
  std::vector<MarkSymbol> marks;
  std::uint32_t scale = 0;
  std::vector<std::string> warnings;
};

// Sorts the charts, gives them their ground-fill zooms and sums up the set's zooms, bounds,
// depth contours, marks, scale and warnings.
void sum_up_survey(SetSurvey& set);

// ---- the cutting of one cell (compile_cut.cpp) ------------------------------------------------

// Called with a cell's index objects before its tiles are cut, so that the index can be
// written while the cutting goes on.
using ObjectsReady = std::function<void(const ChartCell&, const std::vector<TileFeature>&)>;
// Runs every task of a cell's cutting and returns when all have ended; the compilation lends
// idle workers to it. Without one the tasks run here, one after another.
using CutTasks = std::vector<std::function<void()>>;
using CutRunner = std::function<void(CutTasks&)>;
Result<TiledCell> tile_cell_with(const std::vector<CellSummary>& sorted, std::size_t position,
                                 const CellProvider& provider, const ObjectsReady* early,
                                 const CutRunner* runner = nullptr,
                                 std::optional<std::vector<TileFeature>>* converted = nullptr);

// ---- the tiling of a set (compile_tiling.cpp) -------------------------------------------------

// A cell's index objects on their way to the index, and its tiling's end.
struct CellObjects {
  ChartCell cell;  // the chart row only
  PreparedObjects prepared;
};
struct CellState {
  std::optional<CellObjects> objects;
  std::optional<PieceRun> run;
  std::optional<CompileError> error;
};
// The tiling's result: each cell's run of pieces in the workers' files, and the open index.
struct TiledCells {
  std::vector<std::unique_ptr<ShardFile>> shards;
  std::vector<CellState> states;
  std::optional<ObjectIndexWriter> index;
};

// Cuts every cell into the workers' piece files and writes the object index (see CellTiler).
std::optional<CompileError> tile_cells(std::uint64_t count, const SetSurvey& set, const CellProvider& provider,
                                       std::vector<std::optional<std::vector<TileFeature>>>* kept_features,
                                       const std::string& parts_path, const std::string& set_name,
                                       const std::string& building, unsigned threads, const ProgressFn& progress,
                                       TiledCells& out);

// ---- the merge into the tile set (compile_merge.cpp) ------------------------------------------

// Merges the runs into the set's tiles, after committing the index (see TileMerger).
std::optional<CompileError> merge_tiles(std::uint64_t count, TiledCells& tiled, const std::string& building,
                                        unsigned threads, const ProgressFn& progress, CompileSummary& summary);

}  // namespace navorin::compile_internal
