// The style document (version 8): sources, layers and the sprite address.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "maplibre/style/filter.h"
#include "maplibre/style/property.h"

namespace navorin::maplibre {

enum class LayerType { Background, Fill, Line, Circle, Symbol, Raster };

struct Layer {
  std::string id;
  LayerType type = LayerType::Background;
  std::string source, source_layer;
  double minzoom = 0, maxzoom = 24;
  Filter filter;
  std::map<std::string, PropertyValue> properties;  // layout and paint together; names never clash
  bool visible = true;

  const PropertyValue* property(const std::string& name) const {
    auto it = properties.find(name);
    return it == properties.end() ? nullptr : &it->second;
  }
  // The property's value for the context, its default when absent.
  Value get(const std::string& name, const EvalContext& ctx) const;
  bool in_zoom(double zoom) const { return zoom >= minzoom && zoom < maxzoom; }
  // Sets one layout or paint property (`group` is "layout" or "paint").
  Result<void> set_property(const std::string& group, const std::string& name, const nlohmann::json& value);
};

// A source's data, shared by the copies of a style and never changed: every edit of a map
// copies its style, and the ships of a busy harbour are a long text.
class SourceData {
 public:
  SourceData() = default;
  SourceData(nlohmann::json j) : data_(std::make_shared<const nlohmann::json>(std::move(j))) {}
  const nlohmann::json& operator*() const;
  const nlohmann::json* operator->() const { return &**this; }

 private:
  std::shared_ptr<const nlohmann::json> data_;
};

struct SourceDef {
  std::string id, type;  // "vector", "geojson", "image" (others are kept but not drawn)
  std::string url;       // vector: mbtiles:// address; image: picture address
  SourceData data;       // geojson: an object or an address
  double minzoom = 0, maxzoom = 14;
  bool has_maxzoom = false;
  std::array<std::array<double, 2>, 4> coordinates{};
  double tolerance = 0.375, buffer = 128;
};

struct Style {
  std::vector<SourceDef> sources;
  std::vector<Layer> layers;
  std::string sprite;
  std::vector<std::string> warnings;  // layers or properties left out, in plain words

  // Parses a document; problems with single layers become warnings, not failure.
  static Result<Style> parse(const std::string& text);
  static Result<Layer> parse_layer(const nlohmann::json& layer);
  static Result<SourceDef> parse_source(const std::string& id, const nlohmann::json& source);
  const SourceDef* source(const std::string& id) const;
};

// A file path from a file:// address or a plain path; relative paths against `base`.
std::string address_to_path(const std::string& address, const std::string& base);

// Folders, besides a style's own, that its addresses may name (the program's data, tiles and
// charts folders); process-wide, for every map.
void add_known_folder(const std::string& folder);
// The file an address of a style read from the folder `base` names, if it lies inside that
// folder or a known one (links resolved); else an error naming the address. A style text
// given without a folder is the program's own and is not confined.
Result<std::string> style_file_path(const std::string& address, const std::string& base);

// Largest outside files the renderer reads.
constexpr std::size_t kStyleFileLimit = std::size_t{64} << 20;
constexpr std::size_t kSpriteIndexLimit = std::size_t{16} << 20;
constexpr std::size_t kPictureFileLimit = std::size_t{128} << 20;

}  // namespace navorin::maplibre
