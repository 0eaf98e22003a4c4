// The cutting of one chart into tile pieces: its features limited to where no finer chart
// shows them, ground fill below its range, the index objects lent out early, and the cutting
// shared out as tasks whose pieces come out the same however many threads take them.
#include <algorithm>
#include <map>
#include <tuple>

#include "tiles/compile_internal.h"
#include "tiles/convert.h"
#include "tiles/encoding.h"
#include "tiles/geometry.h"
#include "tiles/select.h"

namespace navorin {

using namespace compile_internal;

namespace {

bool boxes_overlap(const std::array<double, 4>& a, const std::array<double, 4>& b) {
  return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}

using PieceKey = std::tuple<std::uint8_t, std::uint32_t, std::uint32_t, std::uint8_t>;
// The pieces of each tile and layer, kept encoded as they come: the count and the features.
using PieceMap = std::map<PieceKey, std::pair<std::uint64_t, std::string>>;

void add_cuts(PieceMap& map, const TileFeature& f, unsigned z, std::uint8_t layer, const TileSet* tiles) {
  for (const TileCut& cut : cut_into_tiles(f.shape, f.parts, z, tiles)) {
    auto& [count, bytes] = map[{cut.z, cut.x, cut.y, layer}];
    ++count;
    append_piece_feature(bytes, f.props, cut.shape);
  }
}

// Is the tile wholly inside the chart's coverage (its box and nine inner sample points)?
bool fully_covered(const CellSummary& chart, unsigned z, std::uint32_t x, std::uint32_t y) {
  auto b = tile_bounds(z, x, y);
  const auto& c = chart.coverage_box;
  if (!(b[0] >= c[0] && b[2] <= c[2] && b[1] >= c[1] && b[3] <= c[3])) return false;
  for (double fx : {0.02, 0.5, 0.98})
    for (double fy : {0.02, 0.5, 0.98}) {
      double lon = b[0] + fx * (b[2] - b[0]), lat = b[1] + fy * (b[3] - b[1]);
      if (!point_in_polygons(chart.coverage, lon, lat)) return false;
    }
  return true;
}


// The chart's features, each limited to where no finer chart shows its kind: dangers and
// overhead objects go to D as well, cut to the finer charts' own ranges; all go to M.
void give_way_to_finer(std::vector<TileFeature>& F, const std::vector<const CellSummary*>& finer,
                       std::vector<TileFeature>& D, std::vector<TileFeature>& M) {
  std::vector<FinerCoverage> by_min;
  for (const CellSummary* s : finer) by_min.push_back({&s->coverage, s->coverage_box, s->zmin});
  std::map<std::string, std::vector<FinerCoverage>> by_group;
  for (TileFeature& f : F) {
    if (f.layer == kDangers || f.layer == kOverhead)
      for (TileFeature& g : limit_to_finer_coverage(f, by_min)) D.push_back(std::move(g));
    std::string group = label_group(f);
    auto it = by_group.find(group);
    if (it == by_group.end()) {
      std::vector<FinerCoverage> list;
      for (const CellSummary* s : finer) {
        auto lz = s->label_zooms.find(group);
        if (lz != s->label_zooms.end()) list.push_back({&s->coverage, s->coverage_box, lz->second});
        else if (group.find(':') == std::string::npos) list.push_back({&s->coverage, s->coverage_box, s->zmin});
      }
      it = by_group.emplace(group, std::move(list)).first;
    }
    // With no finer chart to give way to, a feature other than points goes on as it is.
    if (it->second.empty() && f.shape != ShapeKind::points) {
      M.push_back(std::move(f));
      continue;
    }
    for (TileFeature& g : limit_to_finer_coverage(f, it->second)) M.push_back(std::move(g));
  }
  F.clear();
}

// Depth and land areas copied below the chart's range as ground fill.
std::vector<TileFeature> ground_fill_below(const ChartCell& cell, const CellSummary& me) {
  std::vector<TileFeature> U;
  std::uint8_t m = me.zmin;
  if (me.ground_fill && *me.ground_fill < m) {
    std::uint8_t g = *me.ground_fill;
    for (TileFeature& f : convert_cell_features(cell, g, static_cast<std::uint8_t>(m - 1))) {
      if (f.shape != ShapeKind::polygon || (f.layer != kDepare && f.layer != kLndare)) continue;
      bool land = f.layer == kLndare;
      f.layer = kUnder;
      f.minzoom = g;
      remove_minz(f);
      if (land) f.props.emplace_back("land", std::int64_t{1});
      U.push_back(std::move(f));
    }
  }
  return U;
}

// The index objects (M's besides dangers and overhead, then D) go to `early`: M's are lent
// and given back for the cutting, not copied; D's are used up.
void lend_to_index(const ObjectsReady& early, const ChartCell& cell, std::vector<TileFeature>& M,
                   std::vector<TileFeature>& D) {
  std::vector<TileFeature> objects;
  std::vector<std::size_t> lent;
  for (std::size_t i = 0; i < M.size(); ++i)
    if (M[i].layer != kDangers && M[i].layer != kOverhead) {
      lent.push_back(i);
      objects.push_back(std::move(M[i]));
    }
  for (TileFeature& f : D) objects.push_back(std::move(f));
  D.clear();
  std::exception_ptr failed;
  try {
    early(cell, objects);
  } catch (...) {
    failed = std::current_exception();
  }
  for (std::size_t k = 0; k < lent.size(); ++k) M[lent[k]] = std::move(objects[k]);
  if (failed) std::rethrow_exception(failed);
}

// The cut pieces, one map per slot: a zoom above the chart's range, or a run of consecutive
// features at one zoom of it. Slots are in output order; `first_slot` starts each zoom's.
struct CutSlot {
  unsigned z = 0;
  PieceMap map;
};
struct CutSlots {
  std::vector<CutSlot> slots;
  std::vector<std::size_t> first_slot;
};

// The cutting is split into tasks that each fill a map of their own. Zooms write disjoint
// tiles and the runs are joined in feature order, so the pieces are the same however many
// threads share the tasks.
CutSlots cut_tiles(const std::vector<CellSummary>& sorted, const std::vector<const CellSummary*>& finer,
                   const CellSummary& me, const std::vector<TileFeature>& U, const std::vector<TileFeature>& M,
                   const CutRunner* runner) {
  std::uint8_t m = me.zmin;
  unsigned zstart = me.ground_fill ? std::min(*me.ground_fill, m) : m;
  unsigned zlast = std::min<unsigned>(me.zmax + 3u, 16u);
  CutSlots out;
  auto& slots = out.slots;
  auto& first_slot = out.first_slot;
  CutTasks tasks;
  const std::size_t features = U.size() + M.size();
  // Each zoom holds about four times the tiles of the one below: finer runs at the top zooms.
  // Alone, a zoom is one run: the cut as it always was, which the shared cut must match.
  const bool shared = runner && *runner;
  auto runs_at = [&](unsigned z) {
    if (!shared) return std::size_t{1};
    unsigned below = me.zmax - z;
    std::size_t runs = below >= 6 ? 1 : std::size_t{64} >> below;
    return std::max<std::size_t>(1, std::min(runs, features));
  };
  for (unsigned z = zstart; z <= me.zmax; ++z) {
    std::size_t runs = runs_at(z);
    for (std::size_t r = 0; r < runs; ++r) slots.push_back({z, {}});
  }
  for (unsigned z = me.zmax + 1u; z <= zlast; ++z) slots.push_back({z, {}});
  // The tasks run the top zooms first.
  for (std::size_t at = 0; at < slots.size();) {
    first_slot.push_back(at);
    unsigned z = slots[at].z;
    while (at < slots.size() && slots[at].z == z) ++at;
  }
  for (std::size_t k = first_slot.size(); k-- > 0;) {
    std::size_t at = first_slot[k];
    unsigned z = slots[at].z;
    if (z <= me.zmax) {
      std::size_t runs = runs_at(z);
      for (std::size_t r = 0; r < runs; ++r) {
        std::size_t from = features * r / runs, to = features * (r + 1) / runs;
        PieceMap* map = &slots[at + r].map;
        tasks.push_back([&U, &M, map, z, from, to] {
          for (std::size_t i = from; i < to; ++i) {
            const TileFeature& f = i < U.size() ? U[i] : M[i - U.size()];
            if (z >= f.minzoom && z <= f.maxzoom) add_cuts(*map, f, z, f.layer, nullptr);
          }
        });
      }
      continue;
    }
    PieceMap* map = &slots[at].map;
    tasks.push_back([&sorted, &finer, &me, &M, map, z] {
      TileSet mine = tiles_covering(me.bounds, z);
      TileSet candidates;
      std::vector<const CellSummary*> shown;
      for (const CellSummary* s : finer) {
        if (!(s->zmin <= z && z <= s->zmax) || !boxes_overlap(s->bounds, me.bounds)) continue;
        shown.push_back(s);
        for (const auto& t : tiles_covering(s->bounds, z))
          if (mine.count(t)) candidates.insert(t);
      }
      for (const CellSummary* s : shown)
        for (auto it = candidates.begin(); it != candidates.end();)
          it = fully_covered(*s, z, it->second, it->first) ? candidates.erase(it) : std::next(it);
      for (const CellSummary& s : sorted)
        if (s.scale < me.scale && s.zmax < z && boxes_overlap(s.bounds, me.bounds))
          for (const auto& t : tiles_covering(s.bounds, z)) candidates.erase(t);
      if (candidates.empty()) return;
      // These copies are ground fill like those below the chart's range: a land copy says so and
      // none keeps a minz, so that the style never reads a land copy as a depth area without depths.
      for (const TileFeature& f : M)
        if (f.shape == ShapeKind::polygon && (f.layer == kDepare || f.layer == kLndare)) {
          TileFeature g = f;
          remove_minz(g);
          if (f.layer == kLndare) g.props.emplace_back("land", std::int64_t{1});
          add_cuts(*map, g, z, kUnder, &candidates);
        }
    });
  }
  if (shared) {
    (*runner)(tasks);
  } else {
    for (auto& t : tasks) t();
  }
  return out;
}

// Joins the runs of each zoom, tile by tile, in feature order; zooms follow one another, so
// the pieces come out sorted by tile and layer. The slots are emptied as they are read.
void join_runs(CutSlots& cut, std::vector<TilePiece>& pieces) {
  auto& slots = cut.slots;
  const auto& first_slot = cut.first_slot;
  std::size_t keys = 0;
  for (const CutSlot& slot : slots) keys += slot.map.size();
  pieces.reserve(keys);
  for (std::size_t k = 0; k < first_slot.size(); ++k) {
    std::size_t from = first_slot[k], to = k + 1 < first_slot.size() ? first_slot[k + 1] : slots.size();
    std::vector<PieceMap::iterator> at;
    for (std::size_t i = from; i < to; ++i) at.push_back(slots[i].map.begin());
    for (;;) {
      const PieceKey* low = nullptr;
      for (std::size_t r = 0; r < at.size(); ++r)
        if (at[r] != slots[from + r].map.end() && (!low || at[r]->first < *low)) low = &at[r]->first;
      if (!low) break;
      const PieceKey key = *low;
      std::uint64_t count = 0;
      std::size_t size = 0;
      for (std::size_t r = 0; r < at.size(); ++r)
        if (at[r] != slots[from + r].map.end() && at[r]->first == key) {
          count += at[r]->second.first;
          size += at[r]->second.second.size();
        }
      std::string blob;
      append_varint(blob, count);
      blob.reserve(blob.size() + size);
      for (std::size_t r = 0; r < at.size(); ++r)
        if (at[r] != slots[from + r].map.end() && at[r]->first == key) {
          blob += at[r]->second.second;
          std::string().swap(at[r]->second.second);
          ++at[r];
        }
      pieces.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), std::get<3>(key), std::move(blob)});
    }
    for (std::size_t i = from; i < to; ++i) PieceMap().swap(slots[i].map);
  }
}
}  // namespace

namespace compile_internal {

Result<TiledCell> tile_cell_with(const std::vector<CellSummary>& sorted, std::size_t position,
                                 const CellProvider& provider, const ObjectsReady* early, const CutRunner* runner,
                                 std::optional<std::vector<TileFeature>>* converted) {
  if (position >= sorted.size()) return make_error("no such cell");
  const CellSummary& me = sorted[position];
  auto read = provider(me.index);
  if (!read) return read.error();
  TiledCell result;
  result.cell = std::move(*read);
  const ChartCell& cell = result.cell;

  // The charts after this one in the sorted list that are finer and have a coverage.
  std::vector<const CellSummary*> finer = finer_charts(sorted, position + 1, me);
  std::vector<TileFeature> F;
  if (converted && *converted) {
    F = std::move(**converted);
    converted->reset();
  } else {
    F = convert_cell_features(cell, me.zmin, me.zmax);
  }
  std::vector<TileFeature> D, M;
  give_way_to_finer(F, finer, D, M);
  std::vector<TileFeature> U = ground_fill_below(cell, me);

  if (early) lend_to_index(*early, cell, M, D);
  // The cutting needs only the converted features. The index needs only the cell's classes,
  // attributes and sounding datum areas, so the rest of its geometry goes now rather than
  // wait in memory through the cutting and until the collector reaches this cell.
  for (ChartFeature& f : result.cell.features)
    if (!f.class_acronym || *f.class_acronym != "M_SDAT") f.geometry = ChartGeometry{};

  CutSlots cut = cut_tiles(sorted, finer, me, U, M, runner);
  join_runs(cut, result.pieces);
  if (!early) {
    for (TileFeature& f : M)
      if (f.layer != kDangers && f.layer != kOverhead) result.objects.push_back(std::move(f));
    for (TileFeature& f : D) result.objects.push_back(std::move(f));
  }
  return result;
}

}  // namespace compile_internal

Result<TiledCell> tile_cell(const std::vector<CellSummary>& sorted, std::size_t position, const CellProvider& provider) {
  return tile_cell_with(sorted, position, provider, nullptr);
}

}  // namespace navorin
