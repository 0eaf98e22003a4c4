// Small selections over cells, summaries and converted features, and the gathering of
// explanation entries from the features found near a tapped spot.
#pragma once

#include <cmath>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "tiles/compile.h"
#include "tiles/objects.h"

namespace navorin {

std::vector<double> contour_values(const std::vector<ChartFeature>& features);
std::vector<double> point_latitudes(const std::vector<ChartFeature>& features);
std::vector<const CellSummary*> finer_charts(const std::vector<CellSummary>& summaries, std::size_t start,
                                             const CellSummary& current);
std::vector<std::pair<const std::vector<Polygon>*, std::array<double, 4>>> coarser_coverages(
    const std::vector<CellSummary>& summaries, const CellSummary& current);
void drop_danger_and_overhead_features(std::vector<TileFeature>& features);
void drop_minz_property(Properties& props);
// The caller sorts first; equal neighbours collapse.
void drop_repeated_mark_symbols(std::vector<MarkSymbol>& marks);

std::vector<const ExplainFeature*> features_in_layer(const std::vector<ExplainFeature>& features,
                                                     std::string_view layer);

// Entry is the explanation record of the chart queries: it has title, name (optional) and lines.
template <typename Entry>
using Explainer = std::function<Entry(const ExplainFeature&)>;

template <typename Entry>
void explain_layer(std::vector<Entry>& entries, const std::vector<ExplainFeature>& features, std::string_view layer,
                   const Explainer<Entry>& explain) {
  for (const ExplainFeature* f : features_in_layer(features, layer)) entries.push_back(explain(*f));
}

// True when the light stands within 2 m of one of the marks (its mark's entry tells it).
bool light_belongs_to_mark(const ExplainFeature& light, const std::vector<const ExplainFeature*>& marks);

template <typename Entry>
void explain_lights_layer(std::vector<Entry>& entries, const std::vector<ExplainFeature>& features,
                          std::string_view layer, const std::vector<const ExplainFeature*>& marks,
                          const Explainer<Entry>& explain) {
  for (const ExplainFeature* f : features_in_layer(features, layer))
    if (!light_belongs_to_mark(*f, marks)) entries.push_back(explain(*f));
}

template <typename Entry>
void drop_repeated_explanations(std::vector<Entry>& entries) {
  if (entries.size() < 2) return;
  std::size_t kept = 0;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const Entry& last = entries[kept];
    const Entry& e = entries[i];
    bool same = e.title == last.title && e.name == last.name && e.lines == last.lines;
    if (!same) {
      ++kept;
      if (kept != i) entries[kept] = std::move(entries[i]);
    }
  }
  entries.resize(kept + 1);
}

}  // namespace navorin
