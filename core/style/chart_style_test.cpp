/*
 * Pins down the chart style document, its contour choice and its written JSON text. Most tests
 * build a document with make() and then look at layers by position, so moving a layer means
 * changing the table and the fixed indices as well. Two builds with different depths are compared
 * to show which layers may react to them. Where the difference between 5 and 5.0 matters, the
 * written text is checked instead of the values, because nlohmann treats the two as equal.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "style/style.h"

namespace navorin {
namespace {

using nlohmann::json;

// Only the contours and the safety depth vary between tests. The paths keep their placeholders in
// braces, which must come out unchanged.
json make(const std::vector<double>& contours, double safety = 5.0) {
  return chart_style({-123.5, 47.0, -122.25, 48.5}, "mbtiles://{TILES_DIR}/set.mbtiles",
                     "file://{DATA_DIR}/fonts/{fontstack}/{range}.pbf", "file://{CHARTS_DIR}/set-sprite-day",
                     contours, safety);
}

// The rule is the first contour at or beyond the depth, so 4.25 gives 5 and 6 gives 10; past the
// deepest one the last is used.
TEST(PickContour, Cases) {
  const std::vector<double> c = {2, 5, 10, 20, 30};
  EXPECT_EQ(pick_contour(c, 5.0), 5.0);
  EXPECT_EQ(pick_contour(c, 4.25), 5.0);
  EXPECT_EQ(pick_contour(c, 6.0), 10.0);
  EXPECT_EQ(pick_contour(c, 31.0), 30.0);
  // No comparison with NaN is true, so the loop finds nothing and the last contour is returned.
  EXPECT_EQ(pick_contour(c, NAN), 30.0);
  // Without contours the requested depth itself comes back, even when it is NaN.
  EXPECT_EQ(pick_contour({}, 5.0), 5.0);
  EXPECT_TRUE(std::isnan(pick_contour({}, NAN)));
  // Read in list order, not searched for the best fit.
  EXPECT_EQ(pick_contour({10, 5}, 4.0), 10.0);

  // With no contours the three picks are the depths asked for: 2, the safety depth and 30.
  auto d = style_depths({}, 5.0);
  EXPECT_EQ(d.shallow_contour, 2.0);
  EXPECT_EQ(d.safety_contour, 5.0);
  EXPECT_EQ(d.deep_contour, 30.0);
  // A single contour of 1 lies below all three depths, so each pick falls back to it.
  d = style_depths({1.0}, 5.0);
  EXPECT_EQ(d.shallow_contour, 1.0);
  EXPECT_EQ(d.safety_contour, 1.0);
  EXPECT_EQ(d.deep_contour, 1.0);
}

// Fixes number, order, ids and source layers of the whole list, since the tiles and the chart view
// rely on them and the order decides what is drawn on top.
TEST(ChartStyle, LayerTable) {
  struct L {
    const char* id;
    const char* type;
    const char* source_layer;
    // -1 means that the layer must have no minzoom member at all.
    int minzoom;
    bool paint;
  };
  const L table[] = {
      {"background", "background", nullptr, -1, true}, {"under", "fill", "under", -1, true},
      {"depare", "fill", "depare", -1, true}, {"lndare", "fill", "lndare", -1, true},
      {"depcnt", "line", "depcnt", -1, true}, {"coalne", "line", "coalne", -1, true},
      {"areas-zone", "fill", "areas", -1, true}, {"areas-separation-line", "line", "areas", -1, true},
      {"areas-lane-edge", "line", "areas", -1, true}, {"areas-tss-boundary", "line", "areas", -1, true},
      {"areas-ferry", "line", "areas", 11, true}, {"areas-anchorage", "line", "areas", -1, true},
      {"areas-cable", "line", "areas", -1, true}, {"areas-pipeline", "line", "areas", -1, true},
      {"areas-limit", "line", "areas", -1, true}, {"areas-limit-quiet", "line", "areas", 14, true},
      {"structures-area", "fill", "structures", -1, true}, {"structures-edge", "line", "structures", -1, true},
      {"structures-edge-tidal", "line", "structures", -1, true}, {"overhead-area", "fill", "overhead", -1, true},
      {"overhead-outline", "line", "overhead", -1, true}, {"overhead-bridge", "line", "overhead", -1, true},
      {"overhead-pipe", "line", "overhead", -1, true}, {"overhead-cable", "line", "overhead", -1, true},
      {"overhead-conveyor", "line", "overhead", -1, true}, {"overhead-pylon", "symbol", "overhead", -1, false},
      {"areas-label", "symbol", "areas-label", -1, true}, {"names-dot", "circle", "names", -1, true},
      {"names", "symbol", "names", -1, true}, {"depcnt-label", "symbol", "depcnt", 14, true},
      {"soundg", "symbol", "soundg", -1, true}, {"structures-dot", "circle", "structures", -1, true},
      {"structures-point", "symbol", "structures", -1, false},
      {"overhead-label", "symbol", "overhead-label", 12, true},
      {"dangers-area", "line", "dangers", -1, true}, {"lights", "symbol", "lights", -1, false},
      {"lights-label", "symbol", "lights", 13, true}, {"dangers", "symbol", "dangers", -1, true},
      {"marks", "symbol", "marks", -1, true}, {"areas-arrow", "symbol", "areas-label", 12, false},
  };
  json doc = make({2, 5, 10, 20, 30});
  const json& layers = doc["layers"];
  ASSERT_EQ(layers.size(), 40u);
  for (std::size_t i = 0; i < 40; ++i) {
    const json& l = layers[i];
    const L& t = table[i];
    SCOPED_TRACE(t.id);
    EXPECT_EQ(l["id"], t.id);
    EXPECT_EQ(l["type"], t.type);
    if (t.source_layer) {
      EXPECT_EQ(l["source"], "enc");
      EXPECT_EQ(l["source-layer"], t.source_layer);
    } else {
      EXPECT_FALSE(l.contains("source"));
      EXPECT_FALSE(l.contains("source-layer"));
    }
    if (t.minzoom >= 0) {
      // The kind is tested apart from the value, because 14 and 14.0 compare equal in nlohmann.
      ASSERT_TRUE(l["minzoom"].is_number_integer());
      EXPECT_EQ(l["minzoom"], t.minzoom);
    } else {
      EXPECT_FALSE(l.contains("minzoom"));
    }
    EXPECT_FALSE(l.contains("maxzoom"));
    EXPECT_EQ(l.contains("paint"), t.paint);
    // Symbol layers, and no others, carry a layout.
    EXPECT_EQ(l.contains("layout"), std::string(t.type) == "symbol");
  }
}

TEST(ChartStyle, DocumentMembersAndWrittenForm) {
  json doc = make({});
  EXPECT_EQ(doc["version"], 8);
  EXPECT_EQ(doc["name"], "Navorin chart, day (spike S2)");
  EXPECT_EQ(doc["sources"], json::parse(R"({"enc":{"type":"vector","url":"mbtiles://{TILES_DIR}/set.mbtiles"}})"));
  EXPECT_EQ(doc["sprite"], "file://{CHARTS_DIR}/set-sprite-day");
  EXPECT_EQ(doc["metadata"]["navorin:contours"], json::array());
  EXPECT_EQ(doc["metadata"]["navorin:format"], 52);

  std::string text = chart_style_text(make({2, 5, 10}, 5.0));
  // Sorted keys, two-space indent, numbers keep their kind.
  auto at = [&](const char* s) { return text.find(s); };
  // Finds a key at the top level only: the line break and exactly two spaces rule out nested keys
  // of the same name.
  auto top = [&](const char* key) { return text.find("\n  \"" + std::string(key) + "\":"); };
  const char* order[] = {"glyphs", "layers", "metadata", "name", "sources", "sprite", "version"};
  // Seven keys make six neighbouring pairs, so the loop stops at 6 to keep order[i + 1] inside the
  // array.
  for (int i = 0; i < 6; ++i) {
    EXPECT_NE(top(order[i]), std::string::npos);
    EXPECT_LT(top(order[i]), top(order[i + 1])) << order[i];
  }
  EXPECT_NE(at("\n  \"metadata\": {\n    \"navorin:bounds\": [\n      -123.5,"), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(at("\"navorin:contours\": [\n      2.0,\n      5.0,\n      10.0\n    ]"), std::string::npos);
  EXPECT_NE(at("\"navorin:format\": 52,"), std::string::npos);
  EXPECT_NE(at("\"navorin:safety_depth\": 5.0"), std::string::npos);
  // "version" sorts last, so the closing brace follows it directly.
  EXPECT_NE(at("\"version\": 8\n}"), std::string::npos);

  // Not-finite inputs are written as null.
  json odd = chart_style({NAN, 1, INFINITY, 2}, "u", "g", "s", {NAN}, NAN);
  std::string odd_text = chart_style_text(odd);
  EXPECT_EQ(json::parse(odd_text)["metadata"]["navorin:bounds"], json::parse("[null, 1.0, null, 2.0]"));
  EXPECT_TRUE(json::parse(odd_text)["metadata"]["navorin:safety_depth"].is_null());
}

// Both directions count: a layer outside the list must be equal in the two documents, and one in
// the list must differ. The inputs are chosen so that every pick changes: shallow, safety and deep
// are 2, 5, 30 in the first and 3, 7, 7 in the second.
TEST(ChartStyle, OnlyDepthLayersDependOnInputs) {
  json a = make({2, 5, 10, 20, 30}, 5.0);
  json b = make({1, 3, 7}, 4.0);
  for (std::size_t i = 0; i < 40; ++i) {
    std::string id = a["layers"][i]["id"];
    bool depends = id == "under" || id == "depare" || id == "depcnt" || id == "soundg" || id == "dangers";
    EXPECT_EQ(a["layers"][i] != b["layers"][i], depends) << id;
  }
  // soundg carries the safety depth itself as a float; dangers the safety contour.
  EXPECT_EQ(make({2, 5, 10, 20, 30}, 4.25)["layers"][30]["paint"]["text-color"],
            json::parse(R"(["case", ["<", ["get", "depth"], 4.25], "#111418", "#7c848c"])"));
  std::string text = chart_style_text(make({2, 5, 10, 20, 30}, 5.0));
  EXPECT_NE(text.find("5.0"), std::string::npos);
}

// Dashes are left out when empty and opacity when it is 1 or more. Comparing the dumped text also
// proves that 6.0 and 1.0 stay floats.
TEST(LinePaint, OptionalMembers) {
  EXPECT_EQ(line_paint({"#b03c95", {6.0, 2.0, 1.0, 2.0}, 1.0, 0.5}).dump(),
            R"({"line-color":"#b03c95","line-dasharray":[6.0,2.0,1.0,2.0],"line-opacity":0.5,"line-width":1.0})");
  EXPECT_EQ(line_paint({"#3d434a", {}, 1.6, 1.0}).dump(), R"({"line-color":"#3d434a","line-width":1.6})");
  // An opacity of 1.5 is not below 1, so it is omitted like full opacity.
  EXPECT_EQ(line_paint({"#3d434a", {}, 3.0, 1.5}).dump(), R"({"line-color":"#3d434a","line-width":3.0})");
  json doc = make({});
  // Index 22 is overhead-pipe and 7 is areas-separation-line, both without dashes and fully
  // opaque.
  EXPECT_EQ(doc["layers"][22]["paint"].dump(), R"({"line-color":"#3d434a","line-width":1.6})");
  EXPECT_EQ(doc["layers"][7]["paint"].dump(), R"({"line-color":"#dcb6d6","line-width":5.0})");
}

}  // namespace
}  // namespace navorin
