// navorin-tools basemap NE_FOLDER OUT_FOLDER
// Reduces the Natural Earth layers (ne_50m_land, ne_50m_lakes, ne_110m_populated_places_simple)
// to the world basemap resources: coordinates rounded to 0.001 degree, only the properties the
// basemap layers read, one feature per line so that changes diff well.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base.h"
#include "tool.h"

namespace {

using nlohmann::json;

// Turns three Natural Earth GeoJSON files into smaller ones for the basemap, one table entry at a
// time. run_basemap walks the table and calls reduce_layer, which parses a source, passes each
// geometry down through geometry, polygon and ring, and assembles the output text. What rounding
// collapses comes back up as an empty array or null, and a feature left with null is dropped and
// counted. The first layer that fails ends the run with its exit code.
struct Layer {
  const char* source;     // Natural Earth file, without ".geojson"
  const char* target;     // resource file
  bool keepNameAndRank;   // "name" and "scalerank" kept; else no properties
};

const Layer kLayers[] = {
    {"ne_50m_land", "world-land.geojson", false},
    {"ne_50m_lakes", "world-lakes.geojson", true},
    {"ne_110m_populated_places_simple", "world-places.geojson", true},
};

// For example 12.34567 becomes 12345.67, then 12346, then 12.346.
double rounded(double v) { return std::round(v * 1000.0) / 1000.0; }

// A ring rounded, with repeats that rounding made removed; empty when too little is left.
json ring(const json& points) {
  json out = json::array();
  for (const json& p : points) {
    // A malformed position is skipped, not fatal to the ring. Values after the first two, such as
    // a height, are not copied.
    if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) continue;
    json q = json::array({rounded(p[0].get<double>()), rounded(p[1].get<double>())});
    // Only neighbours are compared: 0.0001 and 0.0004 both round to 0, so of two such points in a
    // row one stays, while a ring may still touch itself elsewhere.
    if (out.empty() || out.back() != q) out.push_back(std::move(q));
  }
  // Closes the ring again if its last position was skipped or the source left it open.
  if (!out.empty() && out.front() != out.back()) out.push_back(out.front());
  // Four positions are the least for a GeoJSON ring: a triangle A, B, C, A passes, a sliver
  // reduced to A, B, A does not.
  if (out.size() < 4) return json::array();
  return out;
}

// A polygon whose outer ring survives rounding, with its surviving holes.
json polygon(const json& rings) {
  json out = json::array();
  for (const json& r : rings) {
    json kept = ring(r);
    if (kept.empty()) {
      // While nothing is kept yet, this is the outer ring. Going on without it would put the first
      // hole in its place, so the whole polygon goes.
      if (out.empty()) return json::array();
      continue;
    }
    out.push_back(std::move(kept));
  }
  return out;
}

// The reduced geometry, or null when nothing of it is left.
json geometry(const json& g) {
  if (!g.is_object()) return nullptr;
  const std::string type = g.value("type", "");
  // Missing coordinates become a null value, which fails the array tests below and ends in the
  // null result.
  const json& c = g.contains("coordinates") ? g["coordinates"] : json();
  if (type == "Point" && c.is_array() && c.size() >= 2 && c[0].is_number() && c[1].is_number())
    return {{"type", "Point"}, {"coordinates", {rounded(c[0].get<double>()), rounded(c[1].get<double>())}}};
  if (type == "Polygon" && c.is_array()) {
    json p = polygon(c);
    if (!p.empty()) return {{"type", "Polygon"}, {"coordinates", p}};
  }
  if (type == "MultiPolygon" && c.is_array()) {
    json all = json::array();
    for (const json& part : c) {
      json p = part.is_array() ? polygon(part) : json::array();
      if (!p.empty()) all.push_back(std::move(p));
    }
    // When one part is left it is written as a plain Polygon, with one level of nesting less.
    if (all.size() == 1) return {{"type", "Polygon"}, {"coordinates", all[0]}};
    if (!all.empty()) return {{"type", "MultiPolygon"}, {"coordinates", all}};
  }
  return nullptr;
}

int reduce_layer(const std::filesystem::path& from, const std::filesystem::path& to, const Layer& layer) {
  const std::string in = (from / (std::string(layer.source) + ".geojson")).string();
  auto text = navorin::read_file(in);
  if (!text) {
    std::fprintf(stderr, "basemap: %s\n", text.message().c_str());
    return 1;
  }
  // With exceptions turned off, a syntax error gives a discarded value, which the next test
  // catches.
  json doc = json::parse(*text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("features") || !doc["features"].is_array()) {
    std::fprintf(stderr, "basemap: %s isn't a GeoJSON feature collection\n", in.c_str());
    return 1;
  }
  std::string out = "{\"type\":\"FeatureCollection\",\"name\":" + json(layer.source).dump() + ",\"features\":[\n";
  std::size_t kept = 0, dropped = 0;
  for (const json& f : doc["features"]) {
    json g = f.is_object() && f.contains("geometry") ? geometry(f["geometry"]) : json();
    if (g.is_null()) {
      ++dropped;
      continue;
    }
    json props = json::object();
    const json& p = f.contains("properties") && f["properties"].is_object() ? f["properties"] : json::object();
    if (layer.keepNameAndRank) {
      if (p.contains("name") && p["name"].is_string()) props["name"] = p["name"];
      // Rounded to an integer so that 3.0 is written as 3.
      if (p.contains("scalerank") && p["scalerank"].is_number())
        props["scalerank"] = static_cast<long long>(std::llround(p["scalerank"].get<double>()));
    }
    // The library's default object type sorts its keys, so members come out in the same order on
    // each run.
    json feature = {{"type", "Feature"}, {"properties", props}, {"geometry", g}};
    // The separator goes before each feature except the first, when the count is still 0, so no
    // comma trails the last one. dump() without an indent keeps a feature on one line.
    out += (kept++ ? ",\n" : "") + feature.dump();
  }
  out += "\n]}\n";
  const std::string target = (to / layer.target).string();
  if (auto w = navorin::write_file_atomic(target, out); !w) {
    std::fprintf(stderr, "basemap: %s\n", w.message().c_str());
    return 1;
  }
  std::printf("%s: %zu features (%zu dropped), %zu bytes\n", target.c_str(), kept, dropped, out.size());
  return 0;
}

int run_basemap(std::vector<std::string> args) {
  if (args.size() != 2) {
    std::fputs("usage: navorin-tools basemap NE_FOLDER OUT_FOLDER\n"
               "Reduces ne_50m_land, ne_50m_lakes and ne_110m_populated_places_simple (.geojson) in\n"
               "NE_FOLDER to world-land, world-lakes and world-places.geojson in OUT_FOLDER.\n",
               stderr);
    return 2;
  }
  std::error_code ec;
  // Given an error code the call doesn't throw, and a folder that already exists is no error.
  std::filesystem::create_directories(args[1], ec);
  // Layers written before a failing one stay in the output folder.
  for (const Layer& layer : kLayers)
    if (int rc = reduce_layer(args[0], args[1], layer); rc != 0) return rc;
  return 0;
}

}  // namespace

NAVORIN_TOOL_COMMAND(basemap, "basemap", "reduce Natural Earth layers to the world basemap resources", run_basemap)
