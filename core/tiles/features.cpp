/*
 * Keeps the fixed tables of the tile schema and turns converted features into pieces per tile. The
 * tables are indexed by layer number, so their order has to follow the Layer enum.
 * cut_features_by_zoom hands a feature to cut_into_tiles once for each zoom in its range and files
 * the cuts under tile and layer name. line_pieces and piece_features are the two ends of a path on
 * which a line's pieces can each get their own highest zoom.
 */
#include "tiles/features.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace navorin {

const std::array<std::string_view, kLayerCount>& layer_names() {
  // Sized by its entries, so a layer added without a name fails to compile.
  static constexpr auto names = std::to_array<std::string_view>(
      {"under", "depare", "lndare", "depcnt", "coalne", "soundg", "dangers", "marks", "lights", "names", "overhead",
       "overhead-label", "structures", "areas", "areas-label"});
  static_assert(names.size() == kLayerCount);
  return names;
}

std::string_view layer_name(std::uint8_t layer) { return layer < kLayerCount ? layer_names()[layer] : ""; }

std::uint8_t layer_index(std::string_view name) {
  const auto& names = layer_names();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<std::uint8_t>(i);
  std::abort();
}

const std::vector<std::pair<std::string_view, std::string_view>>& layer_fields(std::uint8_t layer) {
  using F = std::vector<std::pair<std::string_view, std::string_view>>;
  // overhead and areas are each used by two layers, and have to be built before fields, whose
  // initializer copies them.
  static const F overhead{{"kind", "String"}, {"clr", "Number"}, {"clr_open", "Number"},
                          {"opening", "Boolean"}, {"power", "Boolean"}, {"radar", "Boolean"}};
  static const F areas{{"kind", "String"}, {"symbol", "String"}, {"orient", "Number"}};
  static const auto fields = std::to_array<F>({
      F{{"drval1", "Number"}, {"drval2", "Number"}, {"tidal", "Number"}, {"land", "Number"}},
      F{{"drval1", "Number"}, {"drval2", "Number"}, {"tidal", "Number"}},
      F{},
      F{{"valdco", "Number"}},
      F{},
      F{{"depth", "Number"}, {"tidal", "Number"}},
      F{{"kind", "String"}, {"depth", "Number"}, {"watlev", "Number"}, {"cat", "Number"}, {"area", "Number"}},
      F{{"kind", "String"}, {"cat", "String"}, {"catlam", "Number"}, {"catcam", "Number"}, {"colour", "Number"},
        {"colour2", "Number"}, {"shape", "Number"}, {"icon", "String"}, {"name", "String"}},
      F{{"colour", "Number"}, {"desc", "String"}},
      F{{"name", "String"}, {"kind", "String"}, {"conspicuous", "Boolean"}},
      overhead,
      overhead,
      F{{"kind", "String"}, {"watlev", "Number"}},
      areas,
      areas});
  // The assertion compares counts, not order: an entry out of step with the Layer enum still
  // compiles and describes the wrong layer.
  static_assert(fields.size() == kLayerCount);
  static const F none;
  return layer < kLayerCount ? fields[layer] : none;
}

// The first match wins when a key occurs twice. The pointer goes stale once props is changed or
// destroyed.
const PropertyValue* find_property(const Properties& props, std::string_view key) {
  for (const auto& [k, v] : props)
    if (k == key) return &v;
  return nullptr;
}

// A stored integer, or a string of digits, is not converted and gives nullopt.
std::optional<double> number_property(const Properties& props, std::string_view key) {
  const PropertyValue* v = find_property(props, key);
  if (v && std::holds_alternative<double>(*v)) return std::get<double>(*v);
  return std::nullopt;
}

void remove_minz(TileFeature& f) {
  std::erase_if(f.props, [](const auto& p) { return p.first == "minz"; });
}

// Appends without looking for an earlier minz. As find_property returns the first match, an old
// one has to be removed beforehand.
Properties finish_properties(Properties props, std::optional<double> minz) {
  if (minz) props.emplace_back("minz", *minz);
  return props;
}

TileMap cut_features_by_zoom(const std::vector<TileFeature>& features, unsigned zmin, unsigned zmax) {
  TileMap map;
  for (unsigned z = zmin; z <= zmax; ++z)
    for (const TileFeature& f : features) {
      if (z < f.minzoom || z > f.maxzoom) continue;
      // A feature that spans several tiles gives each cut its own copy of the properties, while
      // the shape can be moved out of the temporary cut.
      for (TileCut& cut : cut_into_tiles(f.shape, f.parts, z))
        map[{cut.z, cut.x, cut.y}][std::string(layer_name(f.layer))].push_back({f.props, std::move(cut.shape)});
    }
  return map;
}

std::vector<LinePiece> line_pieces(const TileFeature& f) {
  std::vector<LinePiece> out;
  if (f.shape != ShapeKind::lines) return out;
  for (const GeoPart& line : f.parts) out.emplace_back(line, f.maxzoom);
  return out;
}

std::vector<TileFeature> piece_features(std::vector<LinePiece> pieces, const TileFeature& f) {
  std::vector<TileFeature> out;
  for (LinePiece& p : pieces) {
    // The zoom range includes both ends: with minzoom 10, a piece shown up to 9 is dropped and one
    // shown up to 10 stays.
    if (p.second < f.minzoom) continue;
    TileFeature g;
    g.shape = ShapeKind::lines;
    g.parts.push_back(std::move(p.first));
    g.props = f.props;
    g.layer = f.layer;
    g.feature = f.feature;
    g.minzoom = f.minzoom;
    g.maxzoom = p.second;
    out.push_back(std::move(g));
  }
  return out;
}

}  // namespace navorin
