/*
 * Checks the exact wording, icons, warnings and order of the explanations with GoogleTest.
 * Features are built in memory and passed straight to the family functions, so no chart has to be
 * opened. explain_features is called where the result depends on several features together: lights
 * folded into marks, ordering, merged repeats and the limit. Strings are compared in full or by
 * prefix, so a reworded phrase needs the same change here. Indexes into lines and callout rely on
 * the order in which the family functions add their text.
 */
#include "explain/explain.h"

#include <gtest/gtest.h>

namespace navorin {
namespace {

// Builds a feature with fixed datums and position, so a test names just what it is about. The
// shape numbers follow the family functions: 0 is a point, 1 a line and 2 an area.
ExplainFeature feature(std::string layer, std::string cls, nlohmann::json attrs, nlohmann::json props = {},
                       std::uint8_t shape = 0) {
  ExplainFeature f;
  f.layer = std::move(layer);
  f.class_acronym = std::move(cls);
  f.attrs = std::move(attrs);
  // A {} argument arrives as a JSON null, not as an empty object, so props is turned into an
  // object here. attrs stays as given.
  f.props = props.is_null() ? nlohmann::json::object() : std::move(props);
  f.shape = shape;
  f.datum = 12;
  f.vertical_datum = 16;
  // Longitude comes first: x is -76.4 and y is 38.9.
  f.position = {-76.4, 38.9};
  return f;
}
// Sets the safety depth and the safety contour to the same value, so a test that needs them to
// differ has to build its own context.
ExplainContext metres(double safety = 5, double mast = 0) { return {safety, safety, mast, DepthUnit::metres}; }

TEST(ExplainPieces, PositionAndWholeNumbers) {
  // The fraction of a degree times 60 gives the minutes: 0.6062 × 60 = 36.372.
  EXPECT_EQ(position_text(47.6062, -122.3321), "47°36.372′ N  122°19.926′ W");
  EXPECT_EQ(position_text(5.0875, 0.5), "05°05.250′ N  000°30.000′ E");
  // The minutes come to 59.9999994 and round to 60.000, which must carry into the degrees instead
  // of printing 47°60.000′.
  EXPECT_EQ(position_text(47.99999999, 0), "48°00.000′ N  000°00.000′ E");
  // Negative zero must still read as north and east.
  EXPECT_EQ(position_text(-0.0, -0.0), "00°00.000′ N  000°00.000′ E");
  EXPECT_EQ(parse_int(" 12 "), 12);
  EXPECT_EQ(parse_int("-3"), -3);
  EXPECT_FALSE(parse_int("+"));
  EXPECT_FALSE(parse_int("1.5"));
  // Twenty digits do not fit in 64 bits, so the result is empty and not a clipped number.
  EXPECT_FALSE(parse_int("99999999999999999999"));
  // 0.25 is exactly halfway in binary and goes to the even digit, 0.2.
  EXPECT_EQ(format_one_decimal(0.25), "0.2");
  // 12.96 rounds to 13.0, and the trailing ".0" is dropped.
  EXPECT_EQ(format_one_decimal(12.96), "13");
}

TEST(ExplainLights, DescriptionsAndLabels) {
  // Each row runs through both functions, since the description carries the label in brackets. The
  // rows cover a group of one, which is left out, and a period of 0, which the label shows and the
  // sentence omits. The height of 12 m is 12 / 1.8288 = 6.6 fathoms.
  struct Case {
    nlohmann::json attrs;
    DepthUnit unit;
    const char* description;
    const char* label;
  } cases[] = {
      {{{"LITCHR", "2"}, {"SIGGRP", "(2)"}, {"COLOUR", "3"}, {"SIGPER", "6"}}, DepthUnit::metres,
       "flashes red 2 times every 6 seconds (Fl(2) R 6s).", "Fl(2) R 6s"},
      {{{"LITCHR", "8"}, {"COLOUR", "1"}, {"SIGPER", "4"}}, DepthUnit::metres,
       "white, going dark briefly every 4 seconds (Oc W 4s).", "Oc W 4s"},
      {{{"LITCHR", "2"}, {"SIGGRP", "(2+1)"}, {"COLOUR", "4"}}, DepthUnit::metres,
       "flashes green in groups of 2+1 (Fl(2+1) G).", "Fl(2+1) G"},
      {{{"LITCHR", "2"}, {"SIGGRP", "(1)"}, {"SIGPER", "1"}}, DepthUnit::metres, "flashes every second (Fl 1s).",
       "Fl 1s"},
      {{{"LITCHR", "2"}, {"SIGPER", "0"}}, DepthUnit::metres, "flashes (Fl 0s).", "Fl 0s"},
      {{{"LITCHR", "1"}, {"COLOUR", "1"}, {"HEIGHT", "12"}}, DepthUnit::fathoms,
       "steady white (F W). 6.6 fm above the water.", "F W"},
      {{{"LITCHR", "1"}, {"SECTR1", "45"}, {"SECTR2", "135.5"}, {"CATLIT", "1,4"}}, DepthUnit::metres,
       "steady (F). Seen only from between 45° and 135.5° (bearings towards the light). A leading light: line it up "
       "with its partner to stay in the channel.",
       "F"},
  };
  for (auto& c : cases) {
    auto f = feature("lights", "LIGHTS", c.attrs);
    EXPECT_EQ(light_description(f, c.unit), c.description);
    EXPECT_EQ(light_label(f), c.label);
  }
  // The second 3 is a repeat and is dropped; the others keep the order in which they first appear.
  EXPECT_EQ(colour_list_text({3, 1, 3, 4}), "red, white and green");
}

TEST(ExplainMarks, TitlesAndLightsOnTheMark) {
  auto buoy = feature("marks", "BOYLAT", {{"CATLAM", "1"}, {"COLOUR", "3"}}, {{"kind", "buoy"}, {"cat", "lateral"}});
  auto e = explain_mark(buoy, metres(), {buoy});
  // With one colour, the colour goes into the title and there is no "Colors" line, so the advice
  // is the single line.
  EXPECT_EQ(e.title, "Red port-side buoy");
  EXPECT_EQ(e.lines, std::vector<std::string>{"Heading in from sea, keep it on your left (port side)."});
  // No kind is given here, so the title falls back to "buoy". Red appears twice in the list but is
  // named once.
  auto iso = feature("marks", "BOYISD", {{"COLOUR", "3,1,3"}, {"COLPAT", "1"}}, {{"cat", "isolated_danger"}});
  e = explain_mark(iso, metres(), {iso});
  EXPECT_EQ(e.title, "Isolated-danger buoy");
  EXPECT_EQ(e.lines[1], "Colors: red and white in horizontal bands.");
  auto special = feature("marks", "BCNSPP", {{"CATSPM", "1"}}, {{"kind", "beacon"}, {"cat", "special"}});
  EXPECT_EQ(explain_mark(special, metres(), {special}).title, "Firing-range beacon (special mark)");

  // A light 1.5 m from the buoy is told inside it; at 2.5 m it is its own entry.
  auto light = feature("lights", "LIGHTS", {{"LITCHR", "2"}, {"COLOUR", "3"}, {"SIGPER", "4"}});
  // One metre in degrees of latitude, taking 111,320 m to a degree. The light is moved along y,
  // where the longitude scale plays no part.
  double m = 1 / 111320.0;
  light.position = {buoy.position.x, buoy.position.y + 1.5 * m};
  auto entries = explain_features({buoy, light}, metres());
  ASSERT_EQ(entries.size(), 1u);
  // The light is the last line because the marks code adds lights after its shape and note lines.
  EXPECT_EQ(entries[0].lines.back(), "Light: flashes red every 4 seconds (Fl R 4s).");
  light.position.y = buoy.position.y + 2.5 * m;
  entries = explain_features({buoy, light}, metres());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].title, "Light");
  EXPECT_EQ(entries[1].icon, "lt-red");
}

TEST(ExplainDangers, DepthsAgainstTheSafetyDepth) {
  auto rock = feature("dangers", "UWTROC", nlohmann::json::object(), {{"kind", "rock"}});
  auto e = explain_danger(rock, metres());
  EXPECT_EQ(e.title, "Underwater rock");
  EXPECT_EQ(e.lines, std::vector<std::string>{"Depth unknown, keep clear."});
  EXPECT_TRUE(e.warning);
  EXPECT_EQ(e.icon, "dg-rock-unknown");
  // Exactly at the safety depth is not shallower: the comparison is of charted metres.
  auto wreck = feature("dangers", "WRECKS", {{"VALSOU", "5"}}, {{"kind", "wreck"}, {"depth", 5}});
  // 5 < 5 is false, so there is no warning.
  EXPECT_FALSE(explain_danger(wreck, metres(5)).warning);
  EXPECT_TRUE(explain_danger(wreck, metres(5.0000001)).warning);
  // A depth set in feet (6 ft) against a charted 1.8 m: 1.8288 m is deeper, so not shallower.
  auto shoal = feature("dangers", "OBSTRN", {{"VALSOU", "1.8"}});
  ExplainContext feet{6 * 0.3048, 6 * 0.3048, 0, DepthUnit::feet};
  e = explain_danger(shoal, feet);
  // 1.8 m charted is less than the 1.8288 m set, so this warns, and the setting is printed back as
  // 6 ft.
  EXPECT_TRUE(e.warning);
  EXPECT_EQ(e.lines.back(), "Shallower than your safety depth (6 ft): keep clear.");
  auto foul = feature("dangers", "OBSTRN", {{"CATOBS", "7"}, {"VALSOU", "1"}});
  e = explain_danger(foul, metres());
  EXPECT_EQ(e.title, "Foul ground");
  // Foul ground raises no warning flag, even at 1 m with a safety depth of 5 m.
  EXPECT_FALSE(e.warning);
  auto sounding = feature("soundg", "SOUNDG", {}, {{"depth", 3.2}});
  e = explain_sounding(sounding, metres());
  EXPECT_EQ(e.title, "Depth 3.2 m");
  EXPECT_EQ(e.lines[1], "Shallower than your safety depth (5 m).");
  // Soundings take their depth from props, so changing it there is enough to bring it exactly to
  // the safety depth.
  sounding.props["depth"] = 5;
  EXPECT_FALSE(explain_sounding(sounding, metres()).warning);
}

TEST(ExplainOverhead, ClearancesAndTheMast) {
  auto bridge = feature("overhead", "BRIDGE", {{"VERCLR", "12"}}, {{"kind", "bridge"}}, 1);
  // 12 m of clearance is at least 10.5 + 1, so the mast fits with 1.5 m to spare.
  auto e = explain_overhead(bridge, {&bridge}, DepthUnit::metres, 10.5);
  ASSERT_EQ(e.callout.size(), 2u);
  EXPECT_EQ(e.callout[1], "Your mast (10.5 m) fits, with 1.5 m to spare.");
  EXPECT_FALSE(e.warning);
  // The mast is below the bridge, but 12 - 11.2 = 0.8 m is under the 1 m margin.
  e = explain_overhead(bridge, {&bridge}, DepthUnit::metres, 11.2);
  EXPECT_EQ(e.callout[1], "Only 0.8 m above your mast (11.2 m): too close.");
  EXPECT_TRUE(e.warning);
  e = explain_overhead(bridge, {&bridge}, DepthUnit::metres, 0);
  EXPECT_EQ(e.callout[1], "Enter your mast height in Settings to check it fits.");
  // The mast is checked against the closed clearance of 4 m. The 30 m when open is told but does
  // not cancel the warning.
  auto opening = feature("overhead", "BRIDGE", {{"CATBRG", "2"}, {"VERCCL", "4"}, {"VERCOP", "30"}});
  e = explain_overhead(opening, {&opening}, DepthUnit::metres, 12);
  EXPECT_EQ(e.title, "Opening bridge");
  EXPECT_EQ(e.callout[1], "When open: 30 m.");
  EXPECT_EQ(e.callout[2], "Too low for your mast (12 m) unless it opens.");
  // CATBRG 11 is an aqueduct.
  auto aqueduct = feature("overhead", "BRIDGE", {{"CATBRG", "11"}});
  EXPECT_EQ(explain_overhead(aqueduct, {&aqueduct}, DepthUnit::metres, 0).title, "Aqueduct");
  auto power = feature("overhead", "CBLOHD", {{"CATCBL", "1"}, {"VERCSA", "20"}, {"VERCLR", "25"}});
  e = explain_overhead(power, {&power}, DepthUnit::metres, 0);
  EXPECT_EQ(e.lines[1],
            "The wires are 25 m up; stay below the safe clearance, as electricity can jump to a mast that comes close.");
  auto bare = feature("overhead", "CBLOHD", {});
  // The cable has no clearance of its own, so the lower of its neighbours' 18 m and 15 m is used.
  auto n1 = feature("overhead", "CBLOHD", {}, {{"clr", 18}}), n2 = feature("overhead", "CBLOHD", {}, {{"clr", 15}});
  e = explain_overhead(bare, {&bare, &n1, &n2}, DepthUnit::metres, 0);
  // rfind with position 0 tests for a prefix, which leaves the datum wording at the end unchecked.
  EXPECT_EQ(e.lines[0].rfind("Clearance not charted on this one; the line beside it: 15 m", 0), 0u);
}

TEST(ExplainFeatures, OrderRepeatsAndTheLimit) {
  std::vector<ExplainFeature> fs;
  // The codes alternate 5, 4, 5, 4, so no two neighbours are alike and nothing is merged. Twelve
  // areas and a rock make 13 candidates, enough to reach the limit of 8.
  for (int i = 0; i < 12; ++i)
    fs.push_back(feature("areas", "RESARE", {{"CATREA", std::to_string(i % 2 ? 4 : 5)}}, {{"kind", "restricted"}}, 2));
  // Added last on purpose: it must still come out first.
  fs.push_back(feature("dangers", "UWTROC", {}, {{"kind", "rock"}}));
  auto es = explain_features(fs, metres());
  ASSERT_EQ(es.size(), 8u);
  EXPECT_EQ(es[0].title, "Underwater rock");  // dangers before areas
  EXPECT_EQ(es[1].title, "Bird sanctuary");
  EXPECT_EQ(es[2].title, "Nature reserve");
  // Neighbours alike give one entry.
  std::vector<ExplainFeature> alike(3, feature("areas", "CTNARE", {}, {{"kind", "caution"}}, 2));
  EXPECT_EQ(explain_features(alike, metres()).size(), 1u);
  auto json = explain_section_json(1, 1.5, 2.5, {explain_features(alike, metres()), std::nullopt, {}});
  EXPECT_NE(json.find(R"("swatch":{"shape":"area","fill":null,"fill_opacity":1.0,"line":"#b03c95","width":1.0,"dash":[5.0,3.0],"opacity":0.5,"wave":false})"),
            std::string::npos)
      << json;
}

}  // namespace
}  // namespace navorin
