/*
 * Checks the selections on small hand-made vectors, mostly at the edges where a test flips: the 2
 * m light distance, equal scales, missing coverage and repeats that aren't neighbours. The first
 * test follows the explanation path, from layer filter through light test to removal of repeats.
 * The second covers the summary filters and the in-place removals. Several checks compare
 * addresses, because the selections must point into the source vector and not at copies.
 */
#include "tiles/select.h"

#include <gtest/gtest.h>

#include <optional>

namespace navorin {
namespace {

struct Entry {
  std::string title;
  std::optional<std::string> name;
  std::vector<std::string> lines;
  std::string icon;  // carried, never compared
};

// Longitude comes before latitude, matching the x, y order of position.
ExplainFeature at(const char* layer, double lon, double lat) {
  ExplainFeature f;
  f.layer = layer;
  f.position = {lon, lat};
  return f;
}

TEST(Gathering, LayersLightsAndRepeats) {
  std::vector<ExplainFeature> fs{at("marks", 0, 0), at("lights", 0, 0), at("structures", 0, 0), at("marks", 1, 1)};
  auto marks = features_in_layer(fs, "marks");
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[1], &fs[3]);
  // The layer name must match whole; a prefix finds nothing.
  EXPECT_TRUE(features_in_layer(fs, "mark").empty());
  // Lights 1.5 m, 2.0 m and 2.5 m east of a buoy on the equator.
  std::vector<ExplainFeature> buoy{at("marks", 0, 0)};
  auto ms = features_in_layer(buoy, "marks");
  std::vector<ExplainFeature> lights{at("lights", 1.5 / 111320.0, 0), at("lights", 2.0 / 111320.0, 0),
                                     at("lights", 2.5 / 111320.0, 0)};
  std::vector<Entry> entries;
  Explainer<Entry> explain = [](const ExplainFeature& f) { return Entry{"Light", std::nullopt, {std::to_string(f.position.x)}, ""}; };
  explain_lights_layer(entries, lights, "lights", ms, explain);
  // Only the light at 2.5 m gets an entry; the one at 2.0 m still counts as the buoy's.
  EXPECT_EQ(entries.size(), 1u);
  // Same longitude offset, but the buoy is 60 degrees of latitude away.
  EXPECT_TRUE(light_belongs_to_mark(at("lights", 0.00003, 60), {&buoy[0]}) == false);
  std::vector<ExplainFeature> north{at("marks", 0, 60)};
  // 0.00003 degrees is about 3.34 m on the equator but half that at latitude 60, so this passes
  // only with the longitude scaling.
  EXPECT_TRUE(light_belongs_to_mark(at("lights", 0.00003, 60), {&north[0]}));

  std::vector<Entry> e{{"Rock", std::nullopt, {"a"}, "x"}, {"Rock", std::nullopt, {"a"}, "y"},
                       {"Rock", std::string("R"), {"a"}, ""}, {"Wreck", std::nullopt, {}, ""},
                       {"Rock", std::nullopt, {"a"}, ""}};
  drop_repeated_explanations(e);
  // The first two differ in icon alone and merge, keeping the first one's "x". The last Rock
  // equals them but follows Wreck, so it stays.
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].icon, "x");
  EXPECT_EQ(e[1].name, "R");
  EXPECT_EQ(e[3].title, "Rock");
}

TEST(Selections, SummariesAndRemovals) {
  std::vector<CellSummary> s(4);
  s[0].scale = 50000;
  s[1].scale = 20000;
  s[1].coverage = {{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}}};
  s[2].scale = 10000;
  s[3].scale = 80000;
  s[3].coverage = s[1].coverage;
  // s[2] is finer still but has no coverage, and s[3] is coarser.
  auto finer = finer_charts(s, 1, s[0]);
  ASSERT_EQ(finer.size(), 1u);
  EXPECT_EQ(finer[0], &s[1]);
  // Now s[0] is the current chart at 20000; it must not list itself, since equal scales don't
  // count.
  s[0].scale = 20000;
  s[1].scale = 50000;
  auto coarser = coarser_coverages(s, s[0]);
  ASSERT_EQ(coarser.size(), 2u);
  EXPECT_EQ(coarser[0].first, &s[1].coverage);
  EXPECT_EQ(coarser[1].first, &s[3].coverage);

  std::vector<TileFeature> tf(5);
  std::uint8_t layers[] = {kDepare, kDangers, kLights, kOverhead, kOverheadLabel};
  for (int i = 0; i < 5; ++i) tf[i].layer = layers[i];
  drop_danger_and_overhead_features(tf);
  ASSERT_EQ(tf.size(), 3u);
  EXPECT_EQ(tf[2].layer, kOverheadLabel);
  Properties p{{"kind", std::string("x")}, {"minz", 1.0}, {"minz", 2.0}, {"minzoom", 3.0}, {"name", std::string("n")}};
  drop_minz_property(p);
  // Both minz entries go, while minzoom stays because keys are compared whole.
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(p[1].first, "minzoom");
  MarkSymbol a{{1}, "buoy", "lateral", 1, 0, 0}, b{{2}, "buoy", "lateral", 1, 0, 0};
  std::vector<MarkSymbol> marks{a, a, b, a};
  drop_repeated_mark_symbols(marks);
  // The final a survives because b separates it from the others.
  EXPECT_EQ(marks, (std::vector<MarkSymbol>{a, b, a}));
}

}  // namespace
}  // namespace navorin
