/*
 * Builds small chart features in memory, runs them through the converter and checks the records
 * that come out. The helpers make one feature each, and convert() wraps a list of them in a cell
 * with fixed zooms 11 to 16. Many checks index straight into the result, so they also pin the
 * order and number of records, not just their properties. Parsing rules that a record would hide
 * are tested by calling the smaller functions directly.
 */
#include "tiles/convert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace navorin {
namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// The default position matters where two features must share one place, as the paired lights below
// do, and it gives the cell a latitude for the zoom calculation.
ChartFeature point(const char* cls, Attrs attrs, GeoPoint p = {-76.4, 38.9}) {
  ChartFeature f;
  f.class_acronym = cls;
  f.attributes = std::move(attrs);
  f.geometry.kind = GeometryKind::point;
  f.geometry.point = p;
  return f;
}

// The ring is closed by repeating its first corner, so four corners make five points. x is
// longitude and y latitude, in degrees.
GeoPart square(double x, double y, double size) {
  return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}, {x, y}};
}

ChartFeature area(const char* cls, Attrs attrs, GeoParts rings) {
  ChartFeature f;
  f.class_acronym = cls;
  f.attributes = std::move(attrs);
  f.geometry.kind = GeometryKind::area;
  f.geometry.parts = std::move(rings);
  return f;
}

// Lines and areas both keep their geometry in parts, so only the kind needs changing after area()
// has filled the rest.
ChartFeature line(const char* cls, Attrs attrs, GeoParts lines) {
  ChartFeature f = area(cls, std::move(attrs), std::move(lines));
  f.geometry.kind = GeometryKind::lines;
  return f;
}

// The cell is destroyed on return, so the records must hold their own data and not point into it.
std::vector<TileFeature> convert(std::vector<ChartFeature> features, std::uint32_t scale = 20000) {
  ChartCell cell;
  cell.scale = scale;
  cell.features = std::move(features);
  return convert_cell_features(cell, 11, 16);
}

// The returned reference points into f, so the record has to stay alive while the value is read.
const PropertyValue& prop(const TileFeature& f, const char* key) {
  const PropertyValue* v = find_property(f.props, key);
  EXPECT_NE(v, nullptr) << key;
  // Static because the function returns a reference; a local value would be gone by the time the
  // caller read it after a missing key.
  static const PropertyValue none;
  return v ? *v : none;
}

TEST(Convert, ScaminRules) {
  struct C {
    const char* cls;
    const char* scamin;
    bool has_minz;
  } cases[] = {{"UWTROC", "0", false}, {"UWTROC", "-5", false}, {"UWTROC", "abc", false},
               {"PRCARE", "20000", false}, {"UWTROC", "20000", true}};
  for (const C& c : cases) {
    // The last record is inspected because a class may put a label record ahead of its main one.
    auto out = convert({point(c.cls, {{"SCAMIN", c.scamin}})});
    ASSERT_FALSE(out.empty()) << c.cls;
    // PRCARE carries the same valid SCAMIN as the last UWTROC row yet gets no minz, so the class
    // decides as well as the value. Zero, negative and non-numeric text count as no SCAMIN.
    EXPECT_EQ(find_property(out.back().props, "minz") != nullptr, c.has_minz) << c.cls << " " << c.scamin;
    if (!c.has_minz) {
      EXPECT_EQ(out.back().minzoom, 11);
    }
  }
  // No point features: cosLat = 1. minz = log2(559082264 / 20000) ≈ 14.77 → zoom 14.
  ChartFeature rock = line("UWTROC", {{"SCAMIN", "20000"}}, {{{0, 60}, {1, 60}}});
  auto out = convert({rock});
  // The line lies at latitude 60, whose cosine is 0.5. Were line vertices used for the latitude,
  // that factor would lower the result by one, to about 13.77, and this check would fail.
  EXPECT_NEAR(std::get<double>(prop(out[0], "minz")), std::log2(559082264.0 / 20000), 1e-12);
  EXPECT_EQ(out[0].minzoom, 14);
  // A huge SCAMIN gives a negative minz and the cell's minimum zoom.
  out = convert({point("UWTROC", {{"SCAMIN", "1e12"}})});
  EXPECT_LT(std::get<double>(prop(out[0], "minz")), 0);
  EXPECT_EQ(out[0].minzoom, 11);
}

TEST(Convert, DepthAreasAlwaysCarryBothDepths) {
  auto out = convert({area("DEPARE", {{"DRVAL1", "3"}}, {square(0, 0, 1)}),
                      area("DRGARE", {{"DRVAL1", "4.5"}}, {square(0, 0, 1)}),
                      line("DEPARE", {}, {{{0, 0}, {1, 1}}}), point("DEPARE", {})});
  // Four features go in and two records come out: DEPARE as a line or a point is skipped.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(std::get<double>(prop(out[0], "drval1")), 3);
  // A missing DRVAL2 is filled differently by class: DEPARE gets 0, while DRGARE repeats its
  // DRVAL1, here 4.5.
  EXPECT_EQ(std::get<double>(prop(out[0], "drval2")), 0);
  EXPECT_EQ(std::get<double>(prop(out[1], "drval2")), 4.5);
  for (const auto& f : out) EXPECT_EQ(f.layer, kDepare);
}

TEST(Convert, SoundingsAndTidalDatum) {
  ChartFeature s;
  s.class_acronym = "SOUNDG";
  s.geometry.kind = GeometryKind::soundings;
  // The first two soundings lie inside the unit square of the datum area below; the third, at 5,5,
  // lies outside.
  s.geometry.soundings = {{0.5, 0.5, 3.1}, {0.6, 0.5, 4.2}, {5, 5, 7}};
  auto out = convert({area("M_SDAT", {{"VERDAT", " 12 "}}, {square(0, 0, 1)}), s});
  ASSERT_EQ(out.size(), 3u);
  // All three soundings come from the second feature, so they share index 1. The M_SDAT area uses
  // up index 0 but gives no record.
  for (const auto& f : out) EXPECT_EQ(f.feature, 1u);
  EXPECT_EQ(std::get<std::int64_t>(prop(out[0], "tidal")), 1);
  EXPECT_EQ(find_property(out[2].props, "tidal"), nullptr);
  struct V {
    const char* text;
    bool ok;
    int datum;
  } verdat[] = {{" 12 ", true, 12}, {"12.7", true, 12}, {"300", false, 0}, {"-1", false, 0}, {"abc", false, 0}};
  for (const V& v : verdat) {
    // The feature is a temporary that is gone after this statement, so only the copied datum is
    // read below, never the rings.
    auto a = sounding_datum_area(area("M_SDAT", {{"VERDAT", v.text}}, {square(0, 0, 1)}));
    EXPECT_EQ(a.has_value(), v.ok) << v.text;
    if (a) {
      // Surrounding blanks are ignored and a fraction is cut off, not rounded: "12.7" gives 12.
      EXPECT_EQ(a->datum, v.datum);
    }
  }
}

TEST(Convert, MarksAndSymbols) {
  auto out = convert({point("BOYLAT", {{"BOYSHP", "2"}, {"COLOUR", "3,1,3"}, {"OBJNAM", "Gulf of America 1"}}),
                      point("BOYLAT", {{"BOYSHP", "300"}, {"COLOUR", "4,x,1"}}),
                      line("BCNLAT", {}, {{{0, 0}, {1, 1}}})});
  // The beacon drawn as a line gives no record; the two buoys do.
  ASSERT_EQ(out.size(), 2u);
  // The icon name joins kind, category, shape and the full colour list, with dots between colours.
  // The repeated 3 stays, since the order of the bands is part of the symbol.
  EXPECT_EQ(std::get<std::string>(prop(out[0], "icon")), "mk-buoy-lateral-2-3.1.3-0-0");
  EXPECT_EQ(std::get<std::int64_t>(prop(out[0], "colour")), 3);
  EXPECT_EQ(std::get<std::int64_t>(prop(out[0], "colour2")), 1);
  EXPECT_EQ(std::get<std::string>(prop(out[0], "name")), "Gulf of Mexico 1");
  // The record keeps the raw 300, while the symbol built from the same attributes further down
  // falls back to shape 0.
  EXPECT_EQ(std::get<std::int64_t>(prop(out[1], "shape")), 300);
  // Colours in the record go by position: the second item of "4,x,1" is unreadable, so colour2 is
  // 0 and the 1 does not move up.
  EXPECT_EQ(std::get<std::int64_t>(prop(out[1], "colour2")), 0);
  auto sym = mark_symbol_of(point("BOYLAT", {{"BOYSHP", "300"}, {"COLOUR", "4,x,1"}}));
  ASSERT_TRUE(sym);
  EXPECT_EQ(sym->shape, 0);
  EXPECT_EQ(sym->colours, (std::vector<std::uint8_t>{4, 1}));
}

TEST(Convert, LightDescriptions) {
  struct C {
    Attrs attrs;
    const char* want;
  } cases[] = {
      {{{"LITCHR", "2"}, {"SIGGRP", "(1)"}, {"COLOUR", "1"}}, "Fl W"},
      {{{"LITCHR", "15"}, {"SIGGRP", "(2)"}}, "(2)"},
      {{{"LITCHR", "2"}, {"SIGGRP", "(3)"}, {"COLOUR", "1"}, {"SIGPER", "10"}}, "Fl(3) W 10s"},
      {{{"LITCHR", "7"}, {"SIGPER", "2.50"}}, "Iso 2.5s"},
      {{{"LITCHR", "4"}, {"COLOUR", "4"}}, "Q G"},
      {{{"COLOUR", "1, 3"}, {"SIGPER", "6"}}, "WR 6s"},
      {{}, ""},
  };
  // The parts are character with group, colours, then period, and a missing part leaves no stray
  // space. A group of (1) is dropped, LITCHR 15 adds no text so only its group remains, and 2.50
  // is shortened to 2.5.
  for (const C& c : cases) EXPECT_EQ(light_description(point("LIGHTS", c.attrs)), c.want);
  auto out = convert({point("LIGHTS", {{"LITCHR", "2"}, {"COLOUR", "3"}, {"SIGPER", "4"}}),
                      point("LIGHTS", {{"LITCHR", "2"}, {"COLOUR", "4"}, {"SIGPER", "4"}})});
  ASSERT_EQ(out.size(), 2u);
  // Lights at one position are merged into the first record, here with green ahead of red although
  // red came first in the input. The second record stays, with an empty description, so the text
  // is not drawn twice.
  EXPECT_EQ(std::get<std::string>(prop(out[0], "desc")), "Fl G 4s\nFl R 4s");
  EXPECT_EQ(std::get<std::string>(prop(out[1], "desc")), "");
}

TEST(Convert, AreaSymbolsAndLabels) {
  struct C {
    const char* cls;
    const char* restrn;
    const char* symbol;
  } cases[] = {{"RESARE", "14", "ar-caution"}, {"RESARE", nullptr, "ar-info"}, {"RESARE", "1,7", "ar-entry-no"},
               {"CTNARE", "2", "ar-anchor-no"}, {"CTNARE", nullptr, "ar-caution"}, {"ACHARE", nullptr, "ar-anchor"},
               {"FAIRWY", nullptr, nullptr}};
  for (const C& c : cases) {
    Attrs a;
    // A null restrn leaves the attribute out altogether, which differs from passing an empty text.
    if (c.restrn) a.push_back({"RESTRN", c.restrn});
    auto out = convert({area(c.cls, a, {square(0, 0, 1)})});
    const PropertyValue* s = find_property(out.back().props, "symbol");
    if (c.symbol) {
      ASSERT_NE(s, nullptr) << c.cls;
      // The code list is weighed as a whole: "1,7" gives the no-entry symbol although 1 is listed
      // first. Without codes the class picks its own default.
      EXPECT_EQ(std::get<std::string>(*s), c.symbol);
      // The label record comes before the polygon, and both carry the symbol.
      EXPECT_EQ(out.front().layer, kAreasLabel);
    } else {
      EXPECT_EQ(s, nullptr);
      EXPECT_EQ(out.size(), 1u);
    }
  }
  auto anchor = convert({point("ACHARE", {})});
  ASSERT_EQ(anchor.size(), 1u);
  EXPECT_EQ(anchor[0].layer, kAreasLabel);
  // A lane without ORIENT: polygon and lane edges, no label. Square sides give no edge.
  GeoPart slanted{{0, 0}, {1, 0.5}, {1.5, 1.5}, {0.5, 1}, {0, 0}};
  auto lane = convert({area("TSSLPT", {}, {slanted})});
  ASSERT_EQ(lane.size(), 2u);
  // The edge record precedes the polygon. The separation zone below has no edges, so it gives its
  // polygon alone.
  EXPECT_EQ(std::get<std::string>(prop(lane[0], "kind")), "lane edge");
  auto zone = convert({area("TSEZNE", {}, {square(0, 0, 1)})});
  ASSERT_EQ(zone.size(), 1u);
  // A lane with ORIENT gets arrow points inside it.
  auto arrows = convert({area("TSSLPT", {{"ORIENT", "45"}}, {square(-76.5, 38.8, 0.2)})}, 80000);
  ASSERT_FALSE(arrows.empty());
  EXPECT_EQ(arrows[0].layer, kAreasLabel);
  // The arrows share one record as many points of a single part, so the count is taken on the
  // part, not on the records.
  EXPECT_GT(arrows[0].parts[0].size(), 1u);
  for (GeoPoint p : arrows[0].parts[0]) EXPECT_TRUE(point_in_polygon({square(-76.5, 38.8, 0.2)}, p.x, p.y));
}

TEST(Convert, CablesKeepOnlyShallowPieces) {
  ChartFeature deep = area("DEPARE", {{"DRVAL1", "200"}}, {square(0, 0, 10)});
  ChartFeature cable = line("CBLSUB", {}, {{{1, 1}, {2, 1}, {3, 1}}});
  auto out = convert({deep, cable});
  // A cable lying wholly over DRVAL1 200 disappears, so no empty record may remain for it.
  ASSERT_EQ(out.size(), 1u);  // the depth area only
  ChartFeature shallow = area("DEPARE", {{"DRVAL1", "50"}}, {square(-5, 0, 7)});
  ChartFeature deep_east = area("DEPARE", {{"DRVAL1", "180"}}, {square(2, 0, 8)});
  auto half = convert({shallow, deep_east, cable});
  ASSERT_EQ(half.size(), 3u);
  // The areas meet at x = 2, which is also a cable vertex. The piece from 1 to 2 lies over 50 and
  // stays; the piece from 2 to 3 lies over 180 and goes.
  EXPECT_EQ(half[2].parts, (GeoParts{{{1, 1}, {2, 1}}}));
}

TEST(Convert, DangersStructuresOverhead) {
  auto out = convert({area("DEPARE", {{"DRVAL1", "5"}}, {square(0, 0, 2)}),
                      area("DEPARE", {{"DRVAL1", "2"}}, {square(0, 0, 2)}),
                      point("WRECKS", {{"VALSOU", "3.4"}, {"CATWRK", "2"}}, {1, 1}),
                      area("OBSTRN", {}, {square(0, 0, 1)})});
  ASSERT_EQ(out.size(), 4u);
  // Two depth areas cover the wreck, with DRVAL1 5 and 2, and the shallower one counts although it
  // comes second. The wreck's own sounding of 3.4 is kept apart in depth.
  EXPECT_EQ(std::get<double>(prop(out[2], "area")), 2);
  EXPECT_EQ(std::get<double>(prop(out[2], "depth")), 3.4);
  EXPECT_EQ(std::get<std::int64_t>(prop(out[2], "cat")), 2);
  // The obstruction is an area, not a point, and gets no surrounding depth even though it lies
  // inside both depth areas.
  EXPECT_EQ(find_property(out[3].props, "area"), nullptr);
  struct S {
    const char* cls;
    Attrs attrs;
    const char* kind;
  } structures[] = {{"SLCONS", {{"CATSLC", "5"}}, "pier"}, {"SLCONS", {{"CATSLC", "18"}}, "shoreline construction"},
                    {"PILPNT", {}, "pile"}, {"MORFAC", {{"CATMOR", "1"}}, "dolphin"}};
  // CATSLC 18 falls back to the general name, and PILPNT needs no category at all.
  for (const S& s : structures) EXPECT_EQ(structure_kind(point(s.cls, s.attrs)), s.kind);
  auto bridge = convert({line("BRIDGE", {{"CATBRG", "2"}, {"VERCLR", "12"}, {"VERCCL", "4"}, {"VERCOP", "30"}},
                              {{{0, 0}, {1, 0}}})});
  ASSERT_EQ(bridge.size(), 2u);
  EXPECT_EQ(bridge[0].layer, kOverheadLabel);
  // For an opening bridge the closed clearance of 4 wins over VERCLR 12, and the open one is kept
  // separately.
  EXPECT_EQ(std::get<double>(prop(bridge[1], "clr")), 4);
  EXPECT_EQ(std::get<double>(prop(bridge[1], "clr_open")), 30);
  // The bridge does not open, and VERCSA 18 is reported instead of VERCLR 20.
  EXPECT_EQ(overhead_clearance(point("BRIDGE", {{"CATBRG", "1"}, {"VERCLR", "20"}, {"VERCSA", "18"}})), 18);
  std::string twelve = "1,12";
  EXPECT_FALSE(is_opening_bridge(&twelve, nullptr));
  auto cable = convert({line("CBLOHD", {{"CATCBL", "3"}}, {{{0, 0}, {1, 0}}})});
  // Without a clearance there is nothing to label, so only the line is left, while the bridge
  // above gave a label as well.
  ASSERT_EQ(cable.size(), 1u);
  EXPECT_EQ(std::get<bool>(prop(cable[0], "power")), true);
  EXPECT_EQ(find_property(cable[0].props, "clr"), nullptr);
}

TEST(Convert, PlaceAndIslandNames) {
  // A named landmark area without CONVIS gives nothing; the point with CONVIS 1 does.
  EXPECT_TRUE(convert({area("LNDMRK", {{"OBJNAM", "Tower"}}, {square(0, 0, 1)})}).empty());
  EXPECT_EQ(convert({point("LNDMRK", {{"OBJNAM", "Tower"}, {"CONVIS", "1"}})}).size(), 1u);
  // A name of blanks counts as no name.
  EXPECT_TRUE(convert({area("BUAARE", {{"OBJNAM", "  "}}, {square(0, 0, 1)})}).empty());
  auto islands = convert({area("LNDARE", {{"OBJNAM", "Long Island"}}, {square(0, 0, 0.01)}),
                          area("LNDARE", {{"OBJNAM", "Long Island"}}, {square(1, 1, 0.004)}),
                          area("LNDARE", {{"OBJNAM", "Isla Grande"}}, {square(2, 2, 0.01)})});
  // Three land polygons and one name: the small namesake and the non-island get none.
  ASSERT_EQ(islands.size(), 4u);
  // The name follows its own polygon directly, ahead of the other two islands. Isla Grande is just
  // as large as the named island, so it is the wording of its name, not its size, that leaves it
  // out.
  EXPECT_EQ(islands[1].layer, kNames);
  EXPECT_EQ(std::get<std::string>(prop(islands[1], "name")), "Long Island");
  EXPECT_EQ(std::get<std::string>(prop(islands[1], "kind")), "land");
  // A tiny island whose label zoom passes the cell's maximum gets no name.
  auto tiny = convert({area("LNDARE", {{"OBJNAM", "Rock Islet"}}, {square(0, 0, 0.00001)})});
  ASSERT_EQ(tiny.size(), 1u);
  EXPECT_EQ(tiny[0].layer, kLndare);
}

}  // namespace
}  // namespace navorin
