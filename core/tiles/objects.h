// The chart object index inside a chart set file, and the read-only queries over it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "tiles/chart.h"
#include "tiles/features.h"
#include "sqlite/sqlite.h"

namespace navorin {

std::string encode_object_geometry(const GeoParts& parts);
GeoParts decode_object_geometry(std::string_view bytes);
GeoParts simplify_parts_in_metres(const GeoParts& parts, GeoPoint origin, bool polygon);
std::string props_json(const Properties& props);
std::string attrs_json(const ChartFeature& feature);
std::string unknown_attribute_key(std::uint16_t code);

// A box of the R*Tree as SQLite stores it: west, east, south, north in 32-bit floats.
struct BoxEntry {
  std::int64_t id = 0;  // an object id in a leaf, a node number above
  std::array<float, 4> box{};
};

struct ObjectIndexWriter {
  sqlite::Database db;
  sqlite::Statement chart, feature, object, node, rowid_node, parent_node;
  std::int64_t charts = 0, features = 0, objects = 0;
  std::uint8_t top_zoom = 16;
  // The box tree is packed rather than inserted into, a box at a time: each cell's boxes fill
  // leaves as the cell is written, and the levels above them are built once, at the end.
  std::vector<BoxEntry> leaves;
  std::int64_t next_node = 2;  // node 1 is the root
  std::size_t node_bytes = 0, node_cells = 0;
  // The chart row of each source cell written so far: the two halves of a cell cut at 180°
  // share one row.
  std::map<std::uint64_t, std::int64_t> chart_of_source;
};

Result<ObjectIndexWriter> open_object_index(const std::string& path, std::uint8_t top_zoom);
Result<void> add_cell_objects(ObjectIndexWriter& writer, const ChartCell& cell, const std::vector<TileFeature>& objects);

// The index rows of one cell, worked out apart from the writer (on a compile worker), then
// written in one go.
struct PreparedObjects {
  struct Feature {
    std::string acronym, attrs;
    std::size_t objects_before = 0;  // objects that came before it in the pass
  };
  struct Object {
    std::size_t feature = 0;  // into features
    std::uint8_t layer = 0, shape = 0, datum = 0;
    std::string props, geometry;
    double minzoom = 0, maxzoom = 0;
    std::array<double, 4> box{};
  };
  std::vector<Feature> features;
  std::vector<Object> objects;
};
PreparedObjects prepare_cell_objects(const ChartCell& cell, const std::vector<TileFeature>& objects, std::uint8_t top_zoom);
// `source` names the cell the chart came from: charts of one source get one chart row.
Result<void> write_cell_objects(ObjectIndexWriter& writer, const ChartCell& cell, const PreparedObjects& prepared,
                                std::optional<std::uint64_t> source = std::nullopt);
Result<void> finish_object_index(ObjectIndexWriter& writer);

struct ObjectRow {
  std::int64_t id = 0;
  std::string layer;
  nlohmann::json props = nlohmann::json::object();
  std::uint8_t shape = 0;
  GeoParts geometry;
  std::string class_acronym;
  nlohmann::json attrs = nlohmann::json::object();
};

struct ExplainFeature {
  std::string layer;
  nlohmann::json props = nlohmann::json::object();
  std::uint8_t shape = 0;
  std::string class_acronym;
  nlohmann::json attrs = nlohmann::json::object();
  std::uint8_t datum = 0;
  std::string chart_name;
  std::uint32_t edition = 0, update_no = 0;
  std::string issue_date, update_date;
  std::uint32_t scale = 0;
  std::uint8_t vertical_datum = 0, sounding_datum = 0;
  double distance = 0;
  GeoPoint position;
};

struct DepthArea {
  double drval1 = 0;
  std::optional<double> drval2;
  std::uint8_t datum = 0;
};

Result<std::vector<ExplainFeature>> features_near(const std::string& path, double lon, double lat, double zoom,
                                                  double radius_m);
// box = (west, south, east, north)
Result<std::vector<ObjectRow>> objects_in_box(const std::string& path, const std::array<double, 4>& box,
                                              std::optional<double> zoom);
Result<std::optional<DepthArea>> depth_area_at(const std::string& path, double lon, double lat);

std::optional<double> object_attr_number(const ObjectRow& row, const std::string& key);
std::optional<std::string> object_prop_text(const ObjectRow& row, const std::string& key);
std::optional<std::string> attr_text(const ExplainFeature& f, const std::string& key);
std::optional<double> attr_number(const ExplainFeature& f, const std::string& key);
double distance_to_parts(const GeoParts& parts, GeoPoint asked, double c);
void append_words(std::string& text, const std::vector<std::string>& words);

}  // namespace navorin
