// Chart compilation: survey, tiling on worker threads, merge into the MBTiles file, index,
// sprite sheets and style document.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "style/style.h"
#include "tiles/chart.h"
#include "tiles/features.h"
#include "tiles/objects.h"

namespace navorin {

struct CellSummary {
  std::vector<Polygon> coverage;
  std::vector<double> contours;
  std::vector<MarkSymbol> marks;
  std::map<std::string, std::uint8_t> label_zooms;
  std::uint64_t index = 0;
  std::array<double, 4> coverage_box{};  // west, south, east, north
  std::array<double, 4> bounds{};
  std::uint32_t scale = 0;
  std::optional<std::uint8_t> ground_fill;
  std::uint8_t zmin = 0, zmax = 0;
  std::vector<std::string> warnings;
  std::string name;  // the cell's, for messages
};

struct FinerCoverage {
  const std::vector<Polygon>* coverage = nullptr;
  std::array<double, 4> box{};
  std::uint8_t start = 0;
};

struct TilePiece {
  std::uint8_t z = 0;
  std::uint32_t x = 0, y = 0;
  std::uint8_t layer = 0;
  std::string blob;
};

enum class CompileErrorKind { database, io, json, cell, stopped };
struct CompileError {
  CompileErrorKind kind = CompileErrorKind::io;
  std::string message;
  // For a cell that cannot be read: its index in the caller's list, so the caller can name it.
  std::optional<std::uint64_t> cell;
};
std::string compile_error_message(const CompileError& e);

struct CompileSummary {
  std::vector<double> contours;
  std::uint64_t tiles = 0;
  std::uint64_t tile_bytes = 0;
  std::array<double, 4> bounds{};
  // Features written into tiles, per layer (a feature cut into several tiles counts in each).
  std::array<std::uint64_t, kLayerCount> layer_features{};
  // What was left out or looked wrong, each naming its cell or file.
  std::vector<std::string> warnings;
};

using CompileResult = std::variant<CompileSummary, CompileError>;
// Reads cell i; called from several threads at once.
using CellProvider = std::function<Result<ChartCell>(std::uint64_t)>;
using ProgressFn = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// parallelism 0: the machine's available parallelism (4 when it cannot be read).
CompileResult compile_charts(std::uint64_t count, const CellProvider& provider, const std::string& set_name,
                             const std::string& output, const ProgressFn& progress, unsigned parallelism = 0);
CompileResult compile_cells(const std::vector<ChartCell>& cells, const std::string& set_name, const std::string& output);
CompileResult compile_cell(const ChartCell& cell, const std::string& set_name, const std::string& output);

// Per-chart work.
std::pair<std::uint8_t, std::uint8_t> zoom_range(std::uint32_t scale, double latitude);
std::array<double, 4> cell_bounds(const ChartCell& cell);
std::vector<Polygon> coverage_areas(const ChartCell& cell);
std::string label_group(const TileFeature& f);
Result<CellSummary> survey_cell(const CellProvider& provider, std::uint64_t index);
// `converted`, when given, receives the cell's features converted for its own zooms, which
// the survey works out anyway and the tiling of the cell can take instead of converting again.
CellSummary survey_chart(const ChartCell& cell, std::uint64_t index, std::vector<TileFeature>* converted = nullptr);
void assign_ground_fill_zooms(std::vector<CellSummary>& sorted);
std::vector<TileFeature> limit_to_finer_coverage(const TileFeature& f, const std::vector<FinerCoverage>& finer);

struct TiledCell {
  std::vector<TilePiece> pieces;
  ChartCell cell;
  std::vector<TileFeature> objects;
  std::optional<PreparedObjects> prepared;  // the index rows, when the worker made them
};
Result<TiledCell> tile_cell(const std::vector<CellSummary>& sorted, std::size_t position, const CellProvider& provider);

// Workers: the sink gets every cell's result strictly in position order.
using TileSink = std::function<std::optional<CompileError>(TiledCell&)>;
std::optional<CompileError> run_compile_workers(const std::vector<CellSummary>& sorted, const CellProvider& provider,
                                                const TileSink& sink, unsigned parallelism,
                                                const std::function<Result<TiledCell>(std::size_t)>& work = {});
unsigned available_parallelism(unsigned requested = 0);

// Sorts a chart set's contour depths and drops repeats and values that are not finite.
void sort_contours(std::vector<double>& contours);

}  // namespace navorin
