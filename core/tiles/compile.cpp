#include "tiles/compile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <queue>
#include <unistd.h>

#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

#include "base/base.h"
#include "tiles/convert.h"
#include "tiles/encoding.h"
#include "tiles/mbtiles.h"
#include "tiles/meridian.h"
#include "tiles/objects.h"
#include "sqlite/sqlite.h"

namespace navorin {

// NaN and infinite depths (a VALDCO of "inf" reads as one) cannot be sorted or written into
// the style, so they go first.
void sort_contours(std::vector<double>& contours) {
  std::erase_if(contours, [](double v) { return !std::isfinite(v); });
  std::sort(contours.begin(), contours.end());
  contours.erase(std::unique(contours.begin(), contours.end()), contours.end());
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kBig = std::numeric_limits<double>::max();
const char* kFailed = "a chart failed to compile";

CompileError io_error(std::string m) { return {CompileErrorKind::io, std::move(m)}; }
CompileError db_error(const Error& e) { return {CompileErrorKind::database, e.message}; }
CompileError cell_error(const Error& e, std::optional<std::uint64_t> cell = std::nullopt) {
  return {CompileErrorKind::cell, e.message, cell};
}

bool box_holds(const std::array<double, 4>& b, GeoPoint p) {
  return p.x >= b[0] && p.x <= b[2] && p.y >= b[1] && p.y <= b[3];
}
bool boxes_overlap(const std::array<double, 4>& a, const std::array<double, 4>& b) {
  return a[0] <= b[2] && b[0] <= a[2] && a[1] <= b[3] && b[1] <= a[3];
}
bool covers(const FinerCoverage& f, GeoPoint p) {
  return box_holds(f.box, p) && point_in_polygons(*f.coverage, p.x, p.y);
}

std::string with_extension(const std::string& path, const std::string& ext) {
  std::filesystem::path p(path);
  p.replace_extension(ext);
  return p.string();
}

}  // namespace

std::string compile_error_message(const CompileError& e) {
  return e.kind == CompileErrorKind::stopped ? "stopped" : e.message;
}

unsigned available_parallelism(unsigned requested) {
  if (requested) return requested;
  unsigned n = std::thread::hardware_concurrency();
  return n ? n : 4;
}

std::pair<std::uint8_t, std::uint8_t> zoom_range(std::uint32_t scale, double latitude) {
  double s = scale <= 1 ? 1.0 : scale;
  double z = std::ceil(std::log2(std::max(std::cos(latitude * kPi / 180.0), 0.01) * 559082264.0 / s)) + 1;
  z = std::clamp(z, 0.0, 16.0);
  auto hi = static_cast<std::uint8_t>(z);
  return {static_cast<std::uint8_t>(hi < 5 ? 0 : hi - 5), hi};
}

std::array<double, 4> cell_bounds(const ChartCell& cell) {
  std::array<double, 4> b{kBig, kBig, -kBig, -kBig};
  auto add = [&](double x, double y) {
    b[0] = std::min(b[0], x);
    b[1] = std::min(b[1], y);
    b[2] = std::max(b[2], x);
    b[3] = std::max(b[3], y);
  };
  for (const ChartFeature& f : cell.features) {
    const ChartGeometry& g = f.geometry;
    if (g.kind == GeometryKind::point) add(g.point.x, g.point.y);
    for (const auto& s : g.soundings) add(s[0], s[1]);
    for (const GeoPart& part : g.parts)
      for (const GeoPoint& p : part) add(p.x, p.y);
  }
  return b;
}

std::vector<Polygon> coverage_areas(const ChartCell& cell) {
  std::vector<Polygon> out;
  for (const ChartFeature& f : cell.features) {
    if (!f.class_acronym || *f.class_acronym != "M_COVR") continue;
    const std::string* cat = find_attr(f, "CATCOV");
    if (!cat || trim_white_space(*cat) != "1" || f.geometry.kind != GeometryKind::area) continue;
    out.push_back(f.geometry.parts);
  }
  return out;
}

std::string label_group(const TileFeature& f) {
  const PropertyValue* kind = find_property(f.props, "kind");
  const std::string* k = kind && std::holds_alternative<std::string>(*kind) ? &std::get<std::string>(*kind) : nullptr;
  if (f.layer == kAreas) {
    if (k && *k == "precautionary") return "areas:precautionary";
    if (k && *k == "submarine pipeline") return "areas:pipeline";
    if (k && *k == "submarine cable") return "areas:cable";
    return "areas";
  }
  if (f.layer == kNames) {
    if (k && *k == "sea") return "names:sea";
    if (k && *k == "town") return "names:town";
    if (k && *k == "land") return "names:land";
    return "names:landmark";
  }
  return std::string(layer_name(f.layer));
}

Result<CellSummary> survey_cell(const CellProvider& provider, std::uint64_t index) {
  auto cell = provider(index);
  if (!cell) return cell.error();
  return survey_chart(*cell, index);
}

CellSummary survey_chart(const ChartCell& chart, std::uint64_t index, std::vector<TileFeature>* converted) {
  const ChartCell* cell = &chart;
  CellSummary s;
  s.warnings = chart.warnings;
  s.name = chart.name;
  s.index = index;
  s.bounds = cell_bounds(*cell);
  s.scale = cell->scale;
  std::tie(s.zmin, s.zmax) = zoom_range(cell->scale, (s.bounds[1] + s.bounds[3]) / 2);
  std::map<std::string, double> first;
  std::vector<TileFeature> features = convert_cell_features(*cell, s.zmin, s.zmax);
  for (const TileFeature& f : features) {
    double z = s.zmin;
    if (auto m = number_property(f.props, "minz")) z = std::max(*m, z);
    std::string g = label_group(f);
    auto it = first.find(g);
    if (it == first.end() || z < it->second) first[g] = z;
  }
  for (const auto& [g, z] : first) s.label_zooms[g] = static_cast<std::uint8_t>(std::clamp(std::ceil(z), 0.0, 16.0));
  s.coverage = coverage_areas(*cell);
  s.coverage_box = {kBig, kBig, -kBig, -kBig};
  for (const Polygon& p : s.coverage) {
    auto b = parts_bbox(p);
    s.coverage_box = {std::min(s.coverage_box[0], b[0]), std::min(s.coverage_box[1], b[1]),
                      std::max(s.coverage_box[2], b[2]), std::max(s.coverage_box[3], b[3])};
  }
  s.contours = contour_depths(*cell);
  s.marks = distinct_mark_symbols({&*cell});
  if (converted) *converted = std::move(features);
  return s;
}

void assign_ground_fill_zooms(std::vector<CellSummary>& all) {
  std::vector<std::optional<std::uint8_t>> zooms(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const CellSummary& c = all[i];
    if (c.zmin <= 3 || c.coverage.empty() || c.coverage_box[0] > c.coverage_box[2]) continue;
    const auto& b = c.coverage_box;
    bool found = false;
    for (int gi = 0; gi < 12 && !found; ++gi)
      for (int gj = 0; gj < 12 && !found; ++gj) {
        GeoPoint p{b[0] + (gi + 0.5) * (b[2] - b[0]) / 12, b[1] + (gj + 0.5) * (b[3] - b[1]) / 12};
        if (!point_in_polygons(c.coverage, p.x, p.y)) continue;
        bool coarser = false;
        for (const CellSummary& o : all)
          if (o.scale > c.scale && box_holds(o.coverage_box, p) && point_in_polygons(o.coverage, p.x, p.y)) {
            coarser = true;
            break;
          }
        if (!coarser) found = true;
      }
    if (found) zooms[i] = 3;
  }
  for (std::size_t i = 0; i < all.size(); ++i) all[i].ground_fill = zooms[i];
}

std::vector<TileFeature> limit_to_finer_coverage(const TileFeature& f, const std::vector<FinerCoverage>& finer) {
  auto cap_of = [&](GeoPoint p) -> std::optional<std::uint8_t> {
    std::optional<std::uint8_t> cap;
    for (const FinerCoverage& c : finer)
      if (covers(c, p) && (!cap || c.start < *cap)) cap = c.start;
    return cap;
  };
  auto apply = [](TileFeature& g, std::uint8_t cap) {
    std::uint8_t limit = cap == 0 ? 0 : static_cast<std::uint8_t>(cap - 1);
    g.maxzoom = std::min(g.maxzoom, limit);
  };
  std::vector<TileFeature> out;
  if (f.shape == ShapeKind::points) {
    for (const GeoPart& part : f.parts)
      for (const GeoPoint& p : part) {
        TileFeature g;
        g.shape = ShapeKind::points;
        g.parts = {{p}};
        g.props = f.props;
        g.layer = f.layer;
        g.feature = f.feature;
        g.minzoom = f.minzoom;
        g.maxzoom = f.maxzoom;
        if (auto cap = cap_of(p)) apply(g, *cap);
        if (g.maxzoom >= g.minzoom) out.push_back(std::move(g));
      }
    return out;
  }
  TileFeature g = f;
  if (f.shape == ShapeKind::lines || f.layer == kOverhead) {
    if (auto rp = polygon_label_point(f.parts))
      if (auto cap = cap_of(*rp)) {
        apply(g, *cap);
        if (g.maxzoom < g.minzoom) return out;
      }
  }
  out.push_back(std::move(g));
  return out;
}

namespace {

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

}  // namespace

namespace {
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
}  // namespace

Result<TiledCell> tile_cell(const std::vector<CellSummary>& sorted, std::size_t position, const CellProvider& provider) {
  return tile_cell_with(sorted, position, provider, nullptr);
}

namespace {
// The charts after this one in the sorted list that are finer and have a coverage.
std::vector<const CellSummary*> finer_charts(const std::vector<CellSummary>& sorted, std::size_t position) {
  const CellSummary& me = sorted[position];
  std::vector<const CellSummary*> finer;
  for (std::size_t i = position + 1; i < sorted.size(); ++i)
    if (sorted[i].scale < me.scale && !sorted[i].coverage.empty()) finer.push_back(&sorted[i]);
  return finer;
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

  std::vector<const CellSummary*> finer = finer_charts(sorted, position);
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
}  // namespace

// ---- workers -------------------------------------------------------------------------------

namespace {

// Many senders, one receiver; reports closure once every sender has gone.
template <typename T>
class Channel {
 public:
  explicit Channel(std::size_t senders) : senders_(senders) {}
  bool send(T v) {
    std::lock_guard lock(m_);
    if (closed_) return false;
    q_.push_back(std::move(v));
    cv_.notify_one();
    return true;
  }
  void sender_done() {
    std::lock_guard lock(m_);
    --senders_;
    cv_.notify_one();
  }
  std::optional<T> receive() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return !q_.empty() || senders_ == 0; });
    if (q_.empty()) return std::nullopt;
    T v = std::move(q_.front());
    q_.pop_front();
    return v;
  }
  void close() {
    std::lock_guard lock(m_);
    closed_ = true;
    q_.clear();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<T> q_;
  std::size_t senders_;
  bool closed_ = false;
};

}  // namespace

std::optional<CompileError> run_compile_workers(const std::vector<CellSummary>& sorted, const CellProvider& provider,
                                                const TileSink& sink, unsigned parallelism,
                                                const std::function<Result<TiledCell>(std::size_t)>& work) {
  const std::size_t n = sorted.size();
  if (n == 0) return std::nullopt;
  const std::size_t workers = std::min<std::size_t>(available_parallelism(parallelism), 8);
  const std::size_t started = std::min(workers, n);
  const std::size_t ahead = 2 * workers;
  std::atomic<std::size_t> next_position{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable cv;
  std::size_t collected = 0;
  using Item = std::pair<std::size_t, std::variant<TiledCell, CompileError>>;
  Channel<Item> channel(started);

  auto body = [&] {
    for (std::size_t p = next_position.fetch_add(1); p < n; p = next_position.fetch_add(1)) {
      {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return p < collected + ahead || stop.load(); });
      }
      if (stop.load()) break;
      std::variant<TiledCell, CompileError> r = io_error(kFailed);
      try {
        auto t = work ? work(p) : tile_cell(sorted, p, provider);
        if (t) r = std::move(*t);
        else r = cell_error(t.error(), sorted[p].index / 2);
      } catch (...) {
        // In a compile of many cells the message says which one.
        r = io_error(sorted[p].name.empty() ? std::string(kFailed) : std::string(kFailed) + ": " + sorted[p].name);
      }
      if (!channel.send({p, std::move(r)})) break;
    }
    channel.sender_done();
  };

  std::vector<std::thread> threads;
  std::optional<CompileError> failure;
  for (std::size_t i = 0; i < started; ++i) {
    try {
      threads.emplace_back(body);
    } catch (...) {
      failure = io_error("failed to spawn thread");
      for (std::size_t k = i; k < started; ++k) channel.sender_done();
      break;
    }
  }

  std::map<std::size_t, std::variant<TiledCell, CompileError>> pending;
  for (std::size_t next = 0; !failure && next < n;) {
    auto it = pending.find(next);
    if (it == pending.end()) {
      auto item = channel.receive();
      if (!item) {
        failure = io_error(kFailed);
        break;
      }
      pending.insert_or_assign(item->first, std::move(item->second));
      continue;
    }
    auto value = std::move(it->second);
    pending.erase(it);
    if (auto* e = std::get_if<CompileError>(&value)) {
      failure = std::move(*e);
      break;
    }
    if (auto e = sink(std::get<TiledCell>(value))) {
      failure = std::move(*e);
      break;
    }
    {
      std::lock_guard lock(mutex);
      collected = next + 1;
    }
    cv.notify_all();
    ++next;
  }
  stop.store(true);
  {
    std::lock_guard lock(mutex);
  }
  cv.notify_all();
  channel.close();
  for (std::thread& t : threads) t.join();
  return failure;
}

// ---- the compilation -------------------------------------------------------------------------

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

// Cell i of the caller is chart 2i, or charts 2i and 2i + 1 when it crosses 180°: its two
// halves. Positions outside the world are dropped first, with a warning.
std::vector<std::pair<std::uint64_t, ChartCell>> charts_of(ChartCell cell, std::uint64_t i) {
  for (std::string& w : drop_outside_world(cell)) cell.warnings.push_back(std::move(w));
  std::vector<std::pair<std::uint64_t, ChartCell>> out;
  if (crosses_antimeridian(cell)) {
    CellHalves h = split_at_antimeridian(cell);
    out.emplace_back(2 * i, std::move(h.eastern));
    out.emplace_back(2 * i + 1, std::move(h.western));
  } else {
    out.emplace_back(2 * i, std::move(cell));
  }
  return out;
}

struct PartStore {
  std::string path;
  ~PartStore() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    for (const char* s : {"-journal", "-wal", "-shm"}) std::filesystem::remove(path + s, ec);
  }
};

// ---- piece runs ------------------------------------------------------------------------------
// Each worker appends its cells' pieces to a file of its own, one run per cell, sorted by tile
// and layer as the cutting left them; the merge reads all runs at once. The files are unlinked
// as soon as they are open, so nothing is left behind by a crash.

struct PieceRun {
  int fd = -1;
  std::uint64_t offset = 0, bytes = 0, pieces = 0;
};

class ShardFile {
 public:
  ShardFile() = default;
  ShardFile(const ShardFile&) = delete;
  ShardFile& operator=(const ShardFile&) = delete;
  ~ShardFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  Result<void> open(const std::string& path) {
    ::unlink(path.c_str());
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) return make_error("could not create the compile's piece file " + path);
    ::unlink(path.c_str());
    return {};
  }
  int fd() const { return fd_; }
  // Appends one cell's pieces as a run.
  Result<PieceRun> append(const std::vector<TilePiece>& pieces) {
    PieceRun run{fd_, end_, 0, pieces.size()};
    std::string buf;
    auto put = [&](const void* p, std::size_t n) { buf.append(static_cast<const char*>(p), n); };
    for (const TilePiece& p : pieces) {
      auto size = static_cast<std::uint32_t>(p.blob.size());
      put(&p.z, 1);
      put(&p.x, 4);
      put(&p.y, 4);
      put(&p.layer, 1);
      put(&size, 4);
      buf += p.blob;
      if (buf.size() >= (1u << 20))
        if (auto r = flush(buf, run); !r) return r.error();
    }
    if (auto r = flush(buf, run); !r) return r.error();
    return run;
  }

 private:
  Result<void> flush(std::string& buf, PieceRun& run) {
    std::size_t done = 0;
    while (done < buf.size()) {
      ssize_t n = ::pwrite(fd_, buf.data() + done, buf.size() - done, static_cast<off_t>(end_ + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return make_error("could not write the compile's piece file (disk full?)");
      done += static_cast<std::size_t>(n);
    }
    end_ += buf.size();
    run.bytes += buf.size();
    buf.clear();
    return {};
  }
  int fd_ = -1;
  std::uint64_t end_ = 0;
};

class RunReader {
 public:
  explicit RunReader(const PieceRun& run) : run_(run) {}
  // Reads the next piece; false at the end of the run.
  Result<bool> next() {
    if (read_ == run_.pieces) return false;
    auto head = take(14);
    if (!head) return head.error();
    const char* h = *head;
    std::uint32_t size = 0;
    std::memcpy(&z, h, 1);
    std::memcpy(&x, h + 1, 4);
    std::memcpy(&y, h + 5, 4);
    std::memcpy(&layer, h + 9, 1);
    std::memcpy(&size, h + 10, 4);
    auto body = take(size);
    if (!body) return body.error();
    blob.assign(*body, size);
    ++read_;
    return true;
  }
  std::uint8_t z = 0, layer = 0;
  std::uint32_t x = 0, y = 0;
  std::string blob;

 private:
  Result<const char*> take(std::size_t n) {
    if (buf_.size() - at_ < n) {
      buf_.erase(0, at_);
      at_ = 0;
      std::size_t want = std::max<std::size_t>(n - buf_.size(), 64 << 10);
      want = static_cast<std::size_t>(std::min<std::uint64_t>(want, run_.bytes - pos_));
      std::size_t old = buf_.size();
      buf_.resize(old + want);
      std::size_t got = 0;
      while (got < want) {
        ssize_t r = ::pread(run_.fd, buf_.data() + old + got, want - got, static_cast<off_t>(run_.offset + pos_ + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return make_error("could not read the compile's piece file");
        got += static_cast<std::size_t>(r);
      }
      pos_ += want;
      if (buf_.size() - at_ < n) return make_error("a compiled tile piece was damaged");
    }
    const char* p = buf_.data() + at_;
    at_ += n;
    return p;
  }
  PieceRun run_;
  std::uint64_t read_ = 0, pos_ = 0;
  std::string buf_;
  std::size_t at_ = 0;
};

// The survey: each cell read and summed up, up to eight at a time; with `keep`, the cells
// and their converted features are kept for the tiling.
std::optional<CompileError> survey_cells(std::uint64_t count, const CellProvider& cells, unsigned threads, bool keep,
                                         std::vector<std::optional<ChartCell>>& kept,
                                         std::vector<std::optional<std::vector<TileFeature>>>& kept_features,
                                         const ProgressFn& progress, std::vector<CellSummary>& summaries) {
  const std::uint64_t total = 3 * count;
  for (std::uint64_t start = 0; start < count;) {
    std::uint64_t chunk = std::min<std::uint64_t>({threads, count - start, 8});
    std::vector<std::optional<Result<std::vector<CellSummary>>>> results(chunk);
    std::vector<std::thread> pool;
    std::optional<CompileError> spawn_failure;
    for (std::uint64_t i = 0; i < chunk; ++i) {
      try {
        pool.emplace_back([&, i] {
          reserve_thread_heap();
          try {
            auto cell = cells(start + i);
            if (!cell) {
              results[i].emplace(cell.error());
              return;
            }
            std::vector<CellSummary> found;
            for (auto& [index, c] : charts_of(std::move(*cell), start + i)) {
              std::vector<TileFeature> features;
              found.push_back(survey_chart(c, index, keep ? &features : nullptr));
              if (keep) {
                kept_features[index] = std::move(features);
                kept[index] = std::move(c);
              }
            }
            results[i].emplace(std::move(found));
          } catch (...) {
            results[i].reset();
          }
        });
      } catch (...) {
        spawn_failure = io_error("failed to spawn thread");
        break;
      }
    }
    for (std::thread& t : pool) t.join();
    if (spawn_failure) return *spawn_failure;
    for (std::uint64_t i = 0; i < chunk; ++i) {
      auto& r = results[i];
      if (!r) return io_error(std::string(kFailed) + ": cell " + std::to_string(start + i + 1) + " of " + std::to_string(count));
      if (!*r) return cell_error(r->error(), start + i);
      for (CellSummary& c : r->value()) summaries.push_back(std::move(c));
    }
    start += chunk;
    if (!progress(start, total)) return CompileError{CompileErrorKind::stopped, "stopped"};
  }
  return std::nullopt;
}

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
void sum_up_survey(SetSurvey& set) {
  auto& summaries = set.summaries;
  std::stable_sort(summaries.begin(), summaries.end(),
                   [](const CellSummary& a, const CellSummary& b) { return a.scale > b.scale; });
  assign_ground_fill_zooms(summaries);

  auto& minzoom = set.minzoom;
  auto& maxzoom = set.maxzoom;
  auto& bounds = set.bounds;
  auto& contours = set.contours;
  auto& marks = set.marks;
  auto& scale = set.scale;
  auto& warnings = set.warnings;
  if (!summaries.empty()) {
    minzoom = 255;
    maxzoom = 0;
    scale = std::numeric_limits<std::uint32_t>::max();
  }
  std::vector<std::array<double, 4>> boxes;
  for (const CellSummary& s : summaries) {
    minzoom = std::min<unsigned>(minzoom, s.ground_fill ? *s.ground_fill : s.zmin);
    maxzoom = std::max<unsigned>(maxzoom, s.zmax);
    boxes.push_back(s.bounds);
    warnings.insert(warnings.end(), s.warnings.begin(), s.warnings.end());
    contours.insert(contours.end(), s.contours.begin(), s.contours.end());
    marks.insert(marks.end(), s.marks.begin(), s.marks.end());
    scale = std::min(scale, s.scale);
  }
  // A set across 180° has its west edge east of its east edge.
  if (!summaries.empty()) bounds = union_bounds(boxes);
  sort_contours(contours);
  std::stable_sort(marks.begin(), marks.end(), mark_symbol_less);
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
}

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

// The tiling of a set's cells. Workers cut cells and store their pieces in their own files;
// the calling thread writes the object index in position order, as the objects come in, while
// the cutting goes on, and reports the progress.
class CellTiler {
 public:
  CellTiler(const SetSurvey& set, const CellProvider& provider,
            std::vector<std::optional<std::vector<TileFeature>>>* kept_features, unsigned threads, TiledCells& out)
      : set_(set),
        summaries_(set.summaries),
        provider_(provider),
        kept_features_(kept_features),
        n_(set.summaries.size()),
        // Workers beyond the number of cells still help with the cutting of the cells there are.
        workers_(std::min<std::size_t>(threads, 8)),
        ahead_(2 * workers_),
        top_zoom_(static_cast<std::uint8_t>(set.maxzoom)),
        out_(out) {}

  std::optional<CompileError> run(std::uint64_t count, const std::string& parts_path, const std::string& set_name,
                                  const std::string& building, const ProgressFn& progress) {
    if (auto e = open_shards(parts_path)) return e;
    out_.states.resize(n_);
    std::optional<CompileError> failure = start_workers();
    // The set's file is made while the workers read and cut their first cells.
    if (!failure) failure = open_set_file(set_name, building);
    failure = index_and_follow(count, progress, std::move(failure));
    cv_.notify_all();
    for (std::thread& t : pool_) t.join();
    return failure;
  }

 private:
  // The cutting of a cell shared out: its owner and every worker with nothing else to do
  // take its tasks, so one large cell does not leave the other workers idle.
  struct CutBatch {
    CutTasks* tasks = nullptr;
    std::size_t next = 0, left = 0;
    std::vector<std::exception_ptr> errors;
  };

  std::optional<CompileError> open_shards(const std::string& parts_path) {
    for (std::size_t w = 0; w < workers_ && n_ > 0; ++w) {
      out_.shards.push_back(std::make_unique<ShardFile>());
      if (auto r = out_.shards.back()->open(parts_path + "." + std::to_string(w)); !r) return io_error(r.message());
    }
    return std::nullopt;
  }

  std::optional<CompileError> start_workers() {
    std::optional<CompileError> failure;
    for (std::size_t w = 0; w < workers_ && n_ > 0; ++w) {
      try {
        pool_.emplace_back([this, w] { worker(w); });
      } catch (...) {
        failure = io_error("failed to spawn thread");
        break;
      }
    }
    if (pool_.empty() && n_ > 0 && !failure) failure = io_error("failed to spawn thread");
    return failure;
  }

  std::optional<CompileError> open_set_file(const std::string& set_name, const std::string& building) {
    if (auto r = create_mbtiles(building, chart_set_metadata(set_name, set_.minzoom, set_.maxzoom, set_.bounds,
                                                             set_.contours, set_.scale));
        !r)
      return db_error(r.error());
    auto opened = open_object_index(building, top_zoom_);
    if (!opened) return db_error(opened.error());
    out_.index.emplace(std::move(*opened));
    return std::nullopt;
  }

  // Runs one task of the front batch; called and returns with the lock held.
  void run_one(std::unique_lock<std::mutex>& lock) {
    CutBatch* b = batches_.front();
    std::size_t i = b->next++;
    if (b->next == b->tasks->size()) batches_.pop_front();
    lock.unlock();
    std::exception_ptr failed;
    try {
      (*b->tasks)[i]();
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    if (failed) b->errors[i] = failed;
    if (--b->left == 0) cv_.notify_all();
  }

  void share_cutting(CutTasks& tasks) {
    if (tasks.empty()) return;
    CutBatch b;
    b.tasks = &tasks;
    b.left = tasks.size();
    b.errors.resize(tasks.size());
    std::unique_lock lock(mutex_);
    batches_.push_back(&b);
    cv_.notify_all();
    while (b.next < tasks.size()) {
      // Another batch may be in front: help there too, ours comes round.
      run_one(lock);
    }
    cv_.wait(lock, [&] { return b.left == 0; });
    for (auto& e : b.errors)
      if (e) std::rethrow_exception(e);
  }

  // Cuts the cell at position P into worker W's file; called and returns with the lock held.
  // Its index objects are handed over as soon as they are ready, before the cutting ends.
  void tile_one(std::size_t w, std::size_t p, std::unique_lock<std::mutex>& lock) {
    ++tiling_;
    lock.unlock();
    bool handed = false;
    ObjectsReady early = [&](const ChartCell& cell, const std::vector<TileFeature>& objects) {
      CellObjects o;
      o.cell.name = cell.name;
      o.cell.edition = cell.edition;
      o.cell.update_no = cell.update_no;
      o.cell.update_date = cell.update_date;
      o.cell.issue_date = cell.issue_date;
      o.cell.scale = cell.scale;
      o.cell.vertical_datum = cell.vertical_datum;
      o.cell.sounding_datum = cell.sounding_datum;
      o.prepared = prepare_cell_objects(cell, objects, top_zoom_);
      std::lock_guard guard(mutex_);
      out_.states[p].objects = std::move(o);
      handed = true;
      cv_.notify_all();
    };
    std::optional<CompileError> error;
    std::optional<PieceRun> run;
    try {
      auto t = tile_cell_with(summaries_, p, provider_, &early, workers_ > 1 ? &share_ : nullptr,
                              kept_features_ ? &(*kept_features_)[summaries_[p].index] : nullptr);
      if (!t) error = cell_error(t.error(), summaries_[p].index / 2);
      else if (!handed) error = io_error(kFailed);
      else if (auto r = out_.shards[w]->append(t->pieces); !r) error = io_error(r.message());
      else run = *r;
    } catch (...) {
      error = io_error(summaries_[p].name.empty() ? std::string(kFailed) : std::string(kFailed) + ": " + summaries_[p].name);
    }
    lock.lock();
    if (error) out_.states[p].error = std::move(error);
    else out_.states[p].run = *run;
    --tiling_;
    cv_.notify_all();
  }

  void worker(std::size_t w) {
    reserve_thread_heap();
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stop_) return;
      if (next_position_ < n_ && next_position_ < written_ + ahead_) {
        tile_one(w, next_position_++, lock);
        continue;
      }
      if (!batches_.empty()) {
        run_one(lock);
        continue;
      }
      // Nothing left to take, and no cell still being tiled could share its cutting.
      if (next_position_ >= n_ && tiling_ == 0) return;
      cv_.wait(lock);
    }
  }

  // A failure is reported for the first cell in order that has one, as a serial compile would.
  std::optional<CompileError> first_error() const {
    for (const CellState& c : out_.states)
      if (c.error) return c.error;
    return std::nullopt;
  }

  // Writes each cell's objects to the index in position order and counts the cells whose
  // pieces are stored, until all are or something fails; then tells the workers to stop.
  std::optional<CompileError> index_and_follow(std::uint64_t count, const ProgressFn& progress,
                                               std::optional<CompileError> failure) {
    const std::uint64_t total = 3 * count;
    auto& states = out_.states;
    std::unique_lock lock(mutex_);
    std::size_t finished = 0;
    while (!failure && finished < n_) {
      if (written_ < n_ && states[written_].objects) {
        CellObjects o = std::move(*states[written_].objects);
        states[written_].objects.reset();
        lock.unlock();
        auto r = write_cell_objects(*out_.index, o.cell, o.prepared, summaries_[written_].index / 2);
        lock.lock();
        if (!r) {
          failure = db_error(r.error());
          break;
        }
        ++written_;
        cv_.notify_all();
        continue;
      }
      if (finished < written_ && (states[finished].run || states[finished].error)) {
        if (states[finished].error) {
          failure = first_error();
          break;
        }
        ++finished;
        // A cell across 180° is tiled as two charts: the count moves by cells, so that it
        // reaches 2 × count with the last chart and never passes what the merge reports next.
        std::uint64_t done = count + static_cast<std::uint64_t>(finished) * count / std::max<std::size_t>(n_, 1);
        lock.unlock();
        bool go = progress(done, total);
        lock.lock();
        if (!go) failure = CompileError{CompileErrorKind::stopped, "stopped"};
        continue;
      }
      if (written_ < n_ && states[written_].error) {
        failure = first_error();
        break;
      }
      if (pool_.empty()) break;
      cv_.wait(lock);
    }
    stop_ = true;
    return failure;
  }

  const SetSurvey& set_;
  const std::vector<CellSummary>& summaries_;
  const CellProvider& provider_;
  std::vector<std::optional<std::vector<TileFeature>>>* kept_features_;
  const std::size_t n_, workers_, ahead_;
  const std::uint8_t top_zoom_;
  TiledCells& out_;
  std::mutex mutex_;
  std::condition_variable cv_;  // every way: new results, room ahead, cutting tasks, their ends
  std::size_t written_ = 0;     // cells whose objects are in the index
  std::size_t next_position_ = 0, tiling_ = 0;  // cells taken; cells taken and not yet tiled
  bool stop_ = false;
  std::deque<CutBatch*> batches_;
  CutRunner share_ = [this](CutTasks& tasks) { share_cutting(tasks); };
  std::vector<std::thread> pool_;
};

std::optional<CompileError> tile_cells(std::uint64_t count, const SetSurvey& set, const CellProvider& provider,
                                       std::vector<std::optional<std::vector<TileFeature>>>* kept_features,
                                       const std::string& parts_path, const std::string& set_name,
                                       const std::string& building, unsigned threads, const ProgressFn& progress,
                                       TiledCells& out) {
  return CellTiler(set, provider, kept_features, threads, out).run(count, parts_path, set_name, building, progress);
}

// A tile of the merge. It is encoded (pieces decoded, vector tile built, gzip) on the compile
// workers; a writer thread only inserts finished tiles.
struct PendingTile {
  std::uint8_t z = 0;
  std::uint32_t x = 0, y = 0;
  std::vector<std::pair<std::uint8_t, std::string>> pieces;  // layer, blob
  std::string gz;
  std::size_t size = 0, piece_count = 0, piece_bytes = 0;
  std::array<std::uint64_t, kLayerCount> features{};
  bool damaged = false, encoded = false;
};
void encode_tile(PendingTile& t) {
  std::map<std::uint8_t, std::vector<PieceFeature>> layers;
  t.piece_count = t.pieces.size();
  for (auto& [layer, blob] : t.pieces) {
    auto features = decode_piece_blob(blob);
    if (!features) {
      t.damaged = true;
      return;
    }
    auto& list = layers[layer];
    for (PieceFeature& f : *features) list.push_back(std::move(f));
  }
  std::vector<std::pair<std::uint8_t, std::string>>().swap(t.pieces);
  std::vector<TileLayer> tl;
  for (auto& [l, fs] : layers)
    if (l < kLayerCount) {
      t.features[l] += fs.size();
      tl.push_back({std::string(layer_name(l)), std::move(fs)});
    }
  std::string bytes = encode_vector_tile(tl);
  t.size = bytes.size();
  auto gz = gzip_compress(bytes);
  if (!gz) t.damaged = true;
  else t.gz = std::move(*gz);
}

// Merges the cells' runs into the set's tiles, encoding them on every thread while one writer
// stores them; the index is committed first. Tiles stream through a window: this thread reads
// them in order, the helpers (and this thread, when the window is full) encode whichever comes
// next, and the writer thread stores them in order as they are done. The window is bounded in
// tiles and in bytes: where many cells overlap, a tile holds many pieces.
class TileMerger {
 public:
  TileMerger(std::uint64_t count, TiledCells& tiled, const std::string& building, unsigned threads,
             const ProgressFn& progress, CompileSummary& summary)
      : count_(count),
        tiled_(tiled),
        building_(building),
        threads_(threads),
        progress_(progress),
        summary_(summary),
        window_tiles_(64 * std::max<std::size_t>(threads, 1)) {}

  std::optional<CompileError> run() {
    if (auto e = open_runs()) return e;
    std::thread tile_writer;
    try {
      tile_writer = std::thread([this] { write_tiles(); });
    } catch (...) {
      return io_error("failed to spawn thread");
    }
    std::vector<std::thread> helpers;
    for (std::size_t i = 0; i + 1 < threads_; ++i) {
      try {
        helpers.emplace_back([this] { help(); });
      } catch (...) {
        break;  // fewer helpers; this thread encodes too
      }
    }
    std::optional<CompileError> merge_failure = read_tiles();
    finish_reading(merge_failure.has_value());
    for (std::thread& t : helpers) t.join();
    tile_writer.join();
    if (merge_failure) return *merge_failure;
    if (write_failure_) return *write_failure_;
    if (auto r = commit_tile_writer(*writer_); !r) return db_error(r.error());
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kWindowBytes = std::size_t{32} << 20;
  using Head = std::tuple<std::uint8_t, std::uint32_t, std::uint32_t, std::size_t>;

  // The runs merged tile by tile: within a tile, pieces in cell order, then layer order.
  std::optional<CompileError> open_runs() {
    for (const CellState& c : tiled_.states)
      if (c.run && c.run->pieces) {
        readers_.emplace_back(*c.run);
        piece_total_ += c.run->pieces;
      }
    for (std::size_t i = 0; i < readers_.size(); ++i) {
      auto r = readers_[i].next();
      if (!r) return io_error(r.message());
      if (*r) heads_.emplace(readers_[i].z, readers_[i].x, readers_[i].y, i);
    }
    return std::nullopt;
  }

  void fail(CompileError e) {
    std::lock_guard lock(mutex_);
    if (!write_failure_) write_failure_ = std::move(e);
    abort_ = true;
    cv_.notify_all();
  }

  bool unencoded() const { return next_encode_ < window_base_ + window_.size(); }

  // Encodes the next tile not yet taken; called and returns with the lock held. The tile
  // stays in the window until it is encoded, so the pointer holds.
  void encode_one(std::unique_lock<std::mutex>& lock) {
    PendingTile* t = window_[next_encode_++ - window_base_].get();
    lock.unlock();
    encode_tile(*t);
    lock.lock();
    t->encoded = true;
    cv_.notify_all();
  }

  void write_tiles() {
    // The index is committed here, while the first tiles are read and encoded.
    auto& index = tiled_.index;
    if (auto r = finish_object_index(*index); !r) return fail(db_error(r.error()));
    index->db.close();
    auto opened = open_tile_writer(building_);
    if (!opened) return fail(db_error(opened.error()));
    writer_.emplace(std::move(*opened));
    for (;;) {
      std::unique_ptr<PendingTile> t;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return abort_ || (!window_.empty() && window_.front()->encoded) || (reading_done_ && window_.empty()); });
        if (abort_ || window_.empty()) return;
        t = std::move(window_.front());
        window_.pop_front();
        ++window_base_;
        window_bytes_ -= t->piece_bytes;
      }
      cv_.notify_all();
      if (t->damaged) return fail(io_error("a compiled tile piece was damaged"));
      if (auto e = store(*t)) return fail(std::move(*e));
      std::lock_guard lock(mutex_);
      pieces_done_ += t->piece_count;
    }
  }

  // Inserts one encoded tile (TMS rows) and counts it in the summary.
  std::optional<CompileError> store(const PendingTile& t) {
    auto& st = writer_->insert;
    st.bind(1, std::int64_t{t.z});
    st.bind(2, std::int64_t{t.x});
    st.bind(3, (std::int64_t{1} << t.z) - 1 - std::int64_t{t.y});
    st.bind_blob(4, t.gz);
    if (auto r = st.run(); !r) return db_error(r.error());
    for (std::size_t l = 0; l < kLayerCount; ++l) summary_.layer_features[l] += t.features[l];
    ++summary_.tiles;
    summary_.tile_bytes += t.size;
    return std::nullopt;
  }

  void help() {
    reserve_thread_heap(std::size_t{8} << 20);
    std::unique_lock lock(mutex_);
    for (;;) {
      cv_.wait(lock, [&] { return abort_ || unencoded() || reading_done_; });
      if (abort_ || !unencoded()) return;
      encode_one(lock);
    }
  }

  // Puts a tile in the window, encoding others while the window is full; false once the
  // writer has failed.
  bool push(std::unique_ptr<PendingTile> t) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (abort_) return false;
      if (window_.empty() || (window_.size() < window_tiles_ && window_bytes_ < kWindowBytes)) break;
      if (unencoded()) encode_one(lock);
      else cv_.wait(lock);
    }
    window_bytes_ += t->piece_bytes;
    window_.push_back(std::move(t));
    cv_.notify_all();
    return true;
  }

  bool report() {
    std::uint64_t written_pieces;
    {
      std::lock_guard lock(mutex_);
      written_pieces = pieces_done_;
    }
    return progress_(2 * count_ + written_pieces * count_ / std::max<std::uint64_t>(piece_total_, 1), 3 * count_);
  }

  // Reads the runs' pieces tile by tile into the window; the error that ended the reading.
  std::optional<CompileError> read_tiles() {
    std::optional<CompileError> merge_failure;
    std::unique_ptr<PendingTile> current;
    std::size_t read_count = 0;
    while (!heads_.empty() && !merge_failure) {
      auto [z, x, y, i] = heads_.top();
      heads_.pop();
      if (!current || current->z != z || current->x != x || current->y != y) {
        if (current && !push(std::move(current))) break;
        if (++read_count % 100 == 0 && !report()) {
          merge_failure = CompileError{CompileErrorKind::stopped, "stopped"};
          break;
        }
        current = std::make_unique<PendingTile>();
        current->z = z;
        current->x = x;
        current->y = y;
      }
      RunReader& r = readers_[i];
      for (;;) {
        current->piece_bytes += r.blob.size();
        current->pieces.emplace_back(r.layer, std::move(r.blob));
        auto more = r.next();
        if (!more) {
          merge_failure = io_error(more.message());
          break;
        }
        if (!*more) break;
        if (r.z != z || r.x != x || r.y != y) {
          heads_.emplace(r.z, r.x, r.y, i);
          break;
        }
      }
    }
    if (!merge_failure && current) push(std::move(current));
    return merge_failure;
  }

  // The reading is over (or failed): help with what is left; the writer then drains the window.
  void finish_reading(bool failed) {
    std::unique_lock lock(mutex_);
    if (failed) abort_ = true;
    reading_done_ = true;
    cv_.notify_all();
    while (!abort_ && unencoded()) encode_one(lock);
  }

  const std::uint64_t count_;
  TiledCells& tiled_;
  const std::string& building_;
  const unsigned threads_;
  const ProgressFn& progress_;
  CompileSummary& summary_;
  const std::size_t window_tiles_;
  std::vector<RunReader> readers_;
  std::uint64_t piece_total_ = 0;
  std::priority_queue<Head, std::vector<Head>, std::greater<>> heads_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::unique_ptr<PendingTile>> window_;
  std::size_t window_base_ = 0, next_encode_ = 0, window_bytes_ = 0;  // tiles counted from the first
  bool reading_done_ = false, abort_ = false;
  std::uint64_t pieces_done_ = 0;
  std::optional<CompileError> write_failure_;
  std::optional<TileWriter> writer_;
};

std::optional<CompileError> merge_tiles(std::uint64_t count, TiledCells& tiled, const std::string& building,
                                        unsigned threads, const ProgressFn& progress, CompileSummary& summary) {
  return TileMerger(count, tiled, building, threads, progress, summary).run();
}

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
