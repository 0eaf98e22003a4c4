// The tile schema: the fifteen layers, their declared fields, and the records in which a
// converted feature travels from the converter to the cutter, the pieces and the index.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tiles/geometry.h"

namespace navorin {

// String, Number, Int, Bool, in the order of the piece blob's value tags.
using PropertyValue = std::variant<std::string, double, std::int64_t, bool>;
using Properties = std::vector<std::pair<std::string, PropertyValue>>;

enum Layer : std::uint8_t {
  kUnder = 0, kDepare, kLndare, kDepcnt, kCoalne, kSoundg, kDangers, kMarks, kLights, kNames,
  kOverhead, kOverheadLabel, kStructures, kAreas, kAreasLabel, kLayerCount
};

const std::array<std::string_view, kLayerCount>& layer_names();
std::string_view layer_name(std::uint8_t layer);
// The layer number of a name; a name not in the table is a programming error.
std::uint8_t layer_index(std::string_view name);
// Declared fields of a layer: (name, "Number" | "String" | "Boolean").
const std::vector<std::pair<std::string_view, std::string_view>>& layer_fields(std::uint8_t layer);

struct TileFeature {
  ShapeKind shape = ShapeKind::points;
  GeoParts parts;  // longitude/latitude degrees
  Properties props;
  std::uint8_t layer = 0;
  std::uint64_t feature = 0;  // index of the source feature in its cell
  std::uint8_t minzoom = 0, maxzoom = 0;
};

const PropertyValue* find_property(const Properties& props, std::string_view key);
std::optional<double> number_property(const Properties& props, std::string_view key);
void remove_minz(TileFeature& feature);
Properties finish_properties(Properties props, std::optional<double> minz);

// One feature's piece inside one tile.
struct PieceFeature {
  Properties props;
  TileShape shape;
  bool operator==(const PieceFeature&) const = default;
};

// (z, x, y) → layer name → pieces in input order.
using TileMap = std::map<std::tuple<std::uint8_t, std::uint32_t, std::uint32_t>,
                         std::map<std::string, std::vector<PieceFeature>>>;
// Cuts every feature at every zoom of [zmin, zmax] that its own range holds.
TileMap cut_features_by_zoom(const std::vector<TileFeature>& features, unsigned zmin, unsigned zmax);

// A line feature taken apart into (line, highest zoom shown) pieces and put back together.
using LinePiece = std::pair<GeoPart, std::uint8_t>;
std::vector<LinePiece> line_pieces(const TileFeature& feature);
std::vector<TileFeature> piece_features(std::vector<LinePiece> pieces, const TileFeature& feature);

}  // namespace navorin
