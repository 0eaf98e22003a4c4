/*
 * Filters features and cell summaries, with one test per function and the input order kept. The
 * selecting functions return copied numbers or pointers into the caller's vectors, so those
 * vectors must stay alive and must not be resized while a result is in use. The drop functions
 * edit the caller's container in place. The light test takes a pointer list of the kind the layer
 * filter returns.
 */
#include "tiles/select.h"

#include <algorithm>

#include "tiles/convert.h"

namespace navorin {

std::vector<double> contour_values(const std::vector<ChartFeature>& features) {
  std::vector<double> out;
  // A DEPCNT feature for which attr_number finds no VALDCO adds nothing; equal depths are not
  // merged.
  for (const ChartFeature& f : features)
    if (f.class_acronym && *f.class_acronym == "DEPCNT")
      if (auto v = attr_number(f, "VALDCO")) out.push_back(*v);
  return out;
}

std::vector<double> point_latitudes(const std::vector<ChartFeature>& features) {
  std::vector<double> out;
  for (const ChartFeature& f : features)
    if (f.geometry.kind == GeometryKind::point) out.push_back(f.geometry.point.y);
  return out;
}

// A smaller scale number means a finer chart, and an equal one fails the test. With 50000 current,
// 20000 passes if it has coverage.
std::vector<const CellSummary*> finer_charts(const std::vector<CellSummary>& summaries, std::size_t start,
                                             const CellSummary& current) {
  std::vector<const CellSummary*> out;
  for (std::size_t i = start; i < summaries.size(); ++i)
    if (summaries[i].scale < current.scale && !summaries[i].coverage.empty()) out.push_back(&summaries[i]);
  return out;
}

// Pairs a pointer to the coverage with a copy of its box. Summaries with empty coverage are kept
// here, unlike in finer_charts.
std::vector<std::pair<const std::vector<Polygon>*, std::array<double, 4>>> coarser_coverages(
    const std::vector<CellSummary>& summaries, const CellSummary& current) {
  std::vector<std::pair<const std::vector<Polygon>*, std::array<double, 4>>> out;
  for (const CellSummary& s : summaries)
    if (s.scale > current.scale) out.emplace_back(&s.coverage, s.coverage_box);
  return out;
}

// kOverheadLabel is a separate layer and stays.
void drop_danger_and_overhead_features(std::vector<TileFeature>& features) {
  std::erase_if(features, [](const TileFeature& f) { return f.layer == kDangers || f.layer == kOverhead; });
}

void drop_minz_property(Properties& props) {
  std::erase_if(props, [](const auto& p) { return p.first == "minz"; });
}

void drop_repeated_mark_symbols(std::vector<MarkSymbol>& marks) {
  marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
}

std::vector<const ExplainFeature*> features_in_layer(const std::vector<ExplainFeature>& features,
                                                     std::string_view layer) {
  std::vector<const ExplainFeature*> out;
  for (const ExplainFeature& f : features)
    if (f.layer == layer) out.push_back(&f);
  return out;
}

bool light_belongs_to_mark(const ExplainFeature& light, const std::vector<const ExplainFeature*>& marks) {
  // Longitude shortened at the light's own latitude.
  const double c = geodesy::lon_scale(light.position.y);
  for (const ExplainFeature* m : marks) {
    // The limit is inclusive. At latitude 60 a light 0.00003 degrees east of a mark is about 1.67
    // m away and belongs to it.
    if (geodesy::flat_distance_m(m->position.y, m->position.x, light.position.y, light.position.x, c) <= 2.0) return true;
  }
  return false;
}

}  // namespace navorin
