// libFuzzer: a cell from its bytes through the reader, the world checks, the conversion and
// the tiling, up to encoded vector tiles.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "enc/enc.h"
#include "enc/fuzz_input.h"
#include "tiles/tiles.h"

using namespace navorin;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto input = navorin::enc::split_fuzz_input(data, size);
  auto read = enc::read_cell(input.base, input.updates);
  if (!read) return 0;
  ChartCell cell = chart_cell_from(std::move(*read));
  (void)drop_outside_world(cell);
  std::vector<ChartCell> charts;
  if (crosses_antimeridian(cell)) {
    CellHalves h = split_at_antimeridian(cell);
    charts.push_back(std::move(h.eastern));
    charts.push_back(std::move(h.western));
  } else {
    charts.push_back(std::move(cell));
  }
  std::vector<CellSummary> sorted;
  for (std::size_t i = 0; i < charts.size(); ++i) {
    CellSummary s = survey_chart(charts[i], i);
    // A big cell at a large scale is many thousand tiles by design: the harness keeps to
    // inputs a run can tile in moments.
    if (s.bounds[0] <= s.bounds[2]) {
      double side = std::ldexp(1.0, s.zmax);
      double tiles = ((s.bounds[2] - s.bounds[0]) / 360 * side + 2) * ((s.bounds[3] - s.bounds[1]) / 170 * side + 2);
      if (tiles > 4096) return 0;
    }
    sorted.push_back(std::move(s));
  }
  CellProvider provider = [&](std::uint64_t i) -> Result<ChartCell> { return charts.at(i); };
  for (std::size_t p = 0; p < sorted.size(); ++p) {
    auto tiled = tile_cell(sorted, p, provider);
    if (!tiled) continue;
    for (const TilePiece& piece : tiled->pieces) {
      auto features = decode_piece_blob(piece.blob);
      if (features) (void)encode_vector_tile({{"x", *features}});
    }
  }
  return 0;
}
