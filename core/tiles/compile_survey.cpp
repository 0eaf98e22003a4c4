// The compile's survey: each chart read and summed up (zooms, bounds, coverage, contours,
// marks), the ground-fill zooms, and the features a finer chart leaves to a coarser one.
#include <algorithm>
#include <cmath>
#include <thread>

#include "tiles/compile_internal.h"
#include "tiles/convert.h"
#include "tiles/meridian.h"

namespace navorin {

using namespace compile_internal;

// NaN and infinite depths (a VALDCO of "inf" reads as one) cannot be sorted or written into
// the style, so they go first.
void sort_contours(std::vector<double>& contours) {
  std::erase_if(contours, [](double v) { return !std::isfinite(v); });
  std::sort(contours.begin(), contours.end());
  // unique drops only neighbouring duplicates, so it relies on the sort above: 5, 2, 5 becomes 2,
  // 5, 5 and then 2, 5.
  contours.erase(std::unique(contours.begin(), contours.end()), contours.end());
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Edges count as inside. A box still at its reversed start, kBig down to -kBig, holds no position
// on the map, so charts without coverage drop out here.
bool box_holds(const std::array<double, 4>& b, GeoPoint p) {
  return p.x >= b[0] && p.x <= b[2] && p.y >= b[1] && p.y <= b[3];
}
// The box test is the cheap one and goes first; the polygon walk runs only for positions that pass
// it.
bool covers(const FinerCoverage& f, GeoPoint p) {
  return box_holds(f.box, p) && point_in_polygons(*f.coverage, p.x, p.y);
}

}  // namespace

// The highest zoom follows from the scale and the latitude, the lowest lies five below it. At
// 1:50000 on the equator the quotient is about 11182, its log2 13.4, rounded up to 14, plus 1:
// zooms 10 to 15. At 60° the cosine halves the quotient and gives 9 to 14. A scale of 0 or 1 ends
// at the clamp, 11 to 16. The floor of 0.01 keeps the logarithm finite near the poles.
std::pair<std::uint8_t, std::uint8_t> zoom_range(std::uint32_t scale, double latitude) {
  double s = scale <= 1 ? 1.0 : scale;
  double z = std::ceil(std::log2(std::max(std::cos(latitude * kPi / 180.0), 0.01) * 559082264.0 / s)) + 1;
  z = std::clamp(z, 0.0, 16.0);
  auto hi = static_cast<std::uint8_t>(z);
  // Below 5 the subtraction would go negative and wrap in the unsigned byte, so the range starts
  // at 0 instead.
  return {static_cast<std::uint8_t>(hi < 5 ? 0 : hi - 5), hi};
}

std::array<double, 4> cell_bounds(const ChartCell& cell) {
  // Starts reversed so that the first position sets all four sides. A cell without positions
  // returns the box still reversed, and callers must expect that.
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

// In S-57, an M_COVR area with CATCOV 1 marks where the chart has data, and CATCOV 2 where it has
// none. Taking the latter in would let a chart hide others where it is blank itself.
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

// The key under which survey_chart records the lowest zoom of a kind of label. A missing, unknown
// or non-string kind falls back to "areas" or "names:landmark"; other layers go by the layer's
// name alone.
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

// The cell is summed up whole under the index given; unlike survey_cells, this does not pass it
// through charts_of.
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
  // Needs the bounds set above, as the middle latitude enters the zooms. For a cell without
  // positions the reversed bounds add up to 0, so it is treated as lying on the equator.
  std::tie(s.zmin, s.zmax) = zoom_range(cell->scale, (s.bounds[1] + s.bounds[3]) / 2);
  std::map<std::string, double> first;
  std::vector<TileFeature> features = convert_cell_features(*cell, s.zmin, s.zmax);
  for (const TileFeature& f : features) {
    double z = s.zmin;
    // A feature's own minz can only raise its start: with zmin 9, a minz of 7 counts as 9 and one
    // of 10.5 stays 10.5.
    if (auto m = number_property(f.props, "minz")) z = std::max(*m, z);
    std::string g = label_group(f);
    auto it = first.find(g);
    if (it == first.end() || z < it->second) first[g] = z;
  }
  // Rounded up to the first whole zoom at which a label of the group can show: 10.5 becomes 11.
  // Groups without features get no entry.
  for (const auto& [g, z] : first) s.label_zooms[g] = static_cast<std::uint8_t>(std::clamp(std::ceil(z), 0.0, 16.0));
  s.coverage = coverage_areas(*cell);
  // Stays reversed when the chart has no coverage; box_holds and assign_ground_fill_zooms rely on
  // that.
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

// Gives a chart ground fill from zoom 3 where no coarser chart lies beneath it. The chart is
// sampled on a 12 by 12 grid, and one point inside its own coverage but outside that of every
// coarser chart is enough.
void assign_ground_fill_zooms(std::vector<CellSummary>& all) {
  std::vector<std::optional<std::uint8_t>> zooms(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const CellSummary& c = all[i];
    // A chart that starts at zoom 3 or lower gains nothing from a fill at 3, and one without
    // coverage has nothing to sample.
    if (c.zmin <= 3 || c.coverage.empty() || c.coverage_box[0] > c.coverage_box[2]) continue;
    const auto& b = c.coverage_box;
    bool found = false;
    for (int gi = 0; gi < 12 && !found; ++gi)
      for (int gj = 0; gj < 12 && !found; ++gj) {
        // Samples the middles of the grid's squares, not their corners: a box from 0 to 12 is
        // tested at 0.5, 1.5 and so on to 11.5.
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
  // Written for every chart, so a zoom left from an earlier call is cleared where none was found.
  for (std::size_t i = 0; i < all.size(); ++i) all[i].ground_fill = zooms[i];
}

// Ends a feature one zoom before the finer chart over it starts, and drops it if no zoom remains.
// Where finer charts overlap, the earliest start wins: with starts 12 and 10, a feature at zooms 8
// to 14 is kept at 8 to 9, and one that begins at 10 disappears.
std::vector<TileFeature> limit_to_finer_coverage(const TileFeature& f, const std::vector<FinerCoverage>& finer) {
  auto cap_of = [&](GeoPoint p) -> std::optional<std::uint8_t> {
    std::optional<std::uint8_t> cap;
    for (const FinerCoverage& c : finer)
      if (covers(c, p) && (!cap || c.start < *cap)) cap = c.start;
    return cap;
  };
  auto apply = [](TileFeature& g, std::uint8_t cap) {
    // A start of 0 would wrap to 255 when 1 is subtracted and lift the limit altogether.
    std::uint8_t limit = cap == 0 ? 0 : static_cast<std::uint8_t>(cap - 1);
    g.maxzoom = std::min(g.maxzoom, limit);
  };
  std::vector<TileFeature> out;
  // Points are split into one feature per position, because a group such as soundings can lie
  // partly under a finer chart and its points then need different limits.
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
  // Lines and overhead features are judged whole, by a single representative point. Other areas
  // pass through with their zooms unchanged, as does a feature for which no such point is found.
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

namespace compile_internal {

// Cell i of the caller is chart 2i, or charts 2i and 2i + 1 when it crosses 180°: its two
// halves. Positions outside the world are dropped first, with a warning.
std::vector<std::pair<std::uint64_t, ChartCell>> charts_of(ChartCell cell, std::uint64_t i) {
  for (std::string& w : drop_outside_world(cell)) cell.warnings.push_back(std::move(w));
  std::vector<std::pair<std::uint64_t, ChartCell>> out;
  // Indexes advance by two per cell, so cell 7 owns 14 and 15 whether or not it is split, and a
  // chart's index halved gives its cell back.
  if (crosses_antimeridian(cell)) {
    CellHalves h = split_at_antimeridian(cell);
    out.emplace_back(2 * i, std::move(h.eastern));
    out.emplace_back(2 * i + 1, std::move(h.western));
  } else {
    out.emplace_back(2 * i, std::move(cell));
  }
  return out;
}

// The survey: each cell read and summed up, up to eight at a time; with `keep`, the cells
// and their converted features are kept for the tiling.
std::optional<CompileError> survey_cells(std::uint64_t count, const CellProvider& cells, unsigned threads, bool keep,
                                         std::vector<std::optional<ChartCell>>& kept,
                                         std::vector<std::optional<std::vector<TileFeature>>>& kept_features,
                                         const ProgressFn& progress, std::vector<CellSummary>& summaries) {
  // Progress is counted in three parts of count steps; the survey reports the first, and the merge
  // the last, from 2 * count on.
  const std::uint64_t total = 3 * count;
  for (std::uint64_t start = 0; start < count;) {
    // With 4 threads, 10 cells are read as 4, 4 and 2. The thread count must be at least 1, or
    // start would never advance.
    std::uint64_t chunk = std::min<std::uint64_t>({threads, count - start, 8});
    // Each thread writes its own slot, so no lock is needed. A slot left empty means the thread
    // threw; an error inside it came from the provider.
    std::vector<std::optional<Result<std::vector<CellSummary>>>> results(chunk);
    std::vector<std::thread> pool;
    std::optional<CompileError> spawn_failure;
    for (std::uint64_t i = 0; i < chunk; ++i) {
      try {
        // i is captured by value because the loop goes on changing it. The rest is shared by
        // reference, which holds because the pool is joined before the chunk's locals go away.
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
                // Chart indexes run up to 2 * count - 1, so with keep both vectors must already
                // have 2 * count slots; resizing them here would race with the other threads.
                kept_features[index] = std::move(features);
                // The chart is moved away last, after survey_chart has read it.
                kept[index] = std::move(c);
              }
            }
            results[i].emplace(std::move(found));
          } catch (...) {
            // An exception that left the thread would end the whole process; the empty slot
            // reports it to the loop below instead.
            results[i].reset();
          }
        });
      } catch (...) {
        spawn_failure = io_error("failed to spawn thread");
        break;
      }
    }
    // Joined even after a failed spawn: destroying a running std::thread terminates the process,
    // and the started threads still write to results.
    for (std::thread& t : pool) t.join();
    if (spawn_failure) return *spawn_failure;
    // Collected in cell order whichever thread finished first, so the summaries, and the error
    // returned when several cells fail, do not depend on timing.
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

// Sorts the charts, gives them their ground-fill zooms and sums up the set's zooms, bounds,
// depth contours, marks, scale and warnings.
void sum_up_survey(SetSurvey& set) {
  auto& summaries = set.summaries;
  // Stable, so charts of equal scale keep the order of their cells and the result is the same on
  // every run.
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
  // These starting values let the first chart set the minimum and maximum. An empty set keeps its
  // defaults, zooms 0 to 16 and scale 0.
  if (!summaries.empty()) {
    minzoom = 255;
    maxzoom = 0;
    scale = std::numeric_limits<std::uint32_t>::max();
  }
  std::vector<std::array<double, 4>> boxes;
  for (const CellSummary& s : summaries) {
    // A ground fill starts below the chart's own zooms, so it decides the set's lowest: a chart
    // from zoom 9 with a fill at 3 counts as 3.
    minzoom = std::min<unsigned>(minzoom, s.ground_fill ? *s.ground_fill : s.zmin);
    maxzoom = std::max<unsigned>(maxzoom, s.zmax);
    boxes.push_back(s.bounds);
    warnings.insert(warnings.end(), s.warnings.begin(), s.warnings.end());
    contours.insert(contours.end(), s.contours.begin(), s.contours.end());
    marks.insert(marks.end(), s.marks.begin(), s.marks.end());
    // Ends as the smallest denominator, that of the most detailed chart.
    scale = std::min(scale, s.scale);
  }
  // A set across 180° has its west edge east of its east edge.
  if (!summaries.empty()) bounds = union_bounds(boxes);
  sort_contours(contours);
  std::stable_sort(marks.begin(), marks.end(), mark_symbol_less);
  // Removes equal marks that the sort has placed side by side, as different charts often bring the
  // same symbol.
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
}

}  // namespace compile_internal

}  // namespace navorin
