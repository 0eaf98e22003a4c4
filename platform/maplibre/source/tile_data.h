// Decoded tiles: layers of features with geometry in tile units (0..extent, y down).
#pragma once

#include <cstdint>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include <QPointF>

#include "maplibre/expression/expression.h"

namespace navorin::maplibre {

struct TileId {
  int z = 0, x = 0, y = 0;
  bool operator==(const TileId& o) const { return z == o.z && x == o.x && y == o.y; }
  bool operator<(const TileId& o) const { return std::tie(z, x, y) < std::tie(o.z, o.x, o.y); }
  TileId parent(int levels) const { return {z - levels, x >> levels, y >> levels}; }
};

enum class GeomType : uint8_t { Unknown = 0, Point = 1, Line = 2, Polygon = 3 };

struct TileFeature : FeatureView {
  GeomType type = GeomType::Unknown;
  std::vector<std::vector<QPointF>> geometry;  // points, lines or rings
  std::vector<std::pair<std::string, Value>> properties;

  const Value* property(std::string_view key) const override {
    for (const auto& [k, v] : properties)
      if (k == key) return &v;
    return nullptr;
  }
  const char* geometry_type() const override {
    switch (type) {
      case GeomType::Point: return "Point";
      case GeomType::Line: return "LineString";
      case GeomType::Polygon: return "Polygon";
      default: return "Unknown";
    }
  }
};

struct TileLayer {
  std::string name;
  double extent = 4096;
  std::vector<TileFeature> features;
};

struct TileData {
  std::vector<TileLayer> layers;
  const TileLayer* layer(std::string_view name) const {
    for (const auto& l : layers)
      if (l.name == name) return &l;
    return nullptr;
  }
};

// Mapbox Vector Tile 2.1 (protocol buffers) into layers; a malformed tile is an error.
Result<TileData> decode_mvt(std::string_view bytes);
// Inflates gzip or zlib data; refuses output larger than `limit` bytes.
using navorin::gunzip;  // sizes are capped there
bool is_gzip(std::string_view bytes);

}  // namespace navorin::maplibre
