/*
 * Pins the exact texts for depths, heights, bearings and datum phrases. The cases sit mostly at
 * the edges: where the decimals change, where a sign disappears, where a bearing wraps round
 * north, and just outside the table of datum codes. A change of wording or rounding therefore
 * shows up here as a failed string comparison.
 */
#include "base/depth_texts.h"

#include <gtest/gtest.h>

namespace navorin {
namespace {

TEST(DepthTexts, FormatsInEachUnit) {
  // One row holds both texts for the same metres, since they differ only when the unit is fathoms.
  struct Case { DepthUnit unit; double m; const char* depth; const char* height; };
  const Case cases[] = {
      {DepthUnit::metres, 5.0, "5 m", "5 m"},
      {DepthUnit::metres, 5.26, "5.3 m", "5.3 m"},
      {DepthUnit::metres, 30.96, "31 m", "31 m"},
      {DepthUnit::metres, 45.6, "46 m", "46 m"},
      {DepthUnit::metres, 0.25, "0.2 m", "0.2 m"},  // exact half to the even digit
      {DepthUnit::metres, -1.5, "-1.5 m", "-1.5 m"},
      {DepthUnit::metres, -0.04, "0 m", "0 m"},
      {DepthUnit::feet, -0.1, "0 ft", "0 ft"},
      {DepthUnit::feet, 5.0, "16 ft", "16 ft"},
      {DepthUnit::fathoms, 5.0, "2.7 fm", "16 ft"},
      {DepthUnit::fathoms, 20.0, "11 fm", "66 ft"},
      {DepthUnit::fathoms, 12.0, "6.6 fm", "39 ft"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_depth(c.unit, c.m), c.depth) << c.m;
    EXPECT_EQ(format_height(c.unit, c.m), c.height) << c.m;
  }
}

TEST(DepthTexts, BearingText) {
  EXPECT_EQ(bearing_text(44.6), "45\u00b0 (northeast)");
  EXPECT_EQ(bearing_text(-90), "270\u00b0 (west)");
  // The number may read 360 because it is rounded after the wrap, while the point goes back to
  // north.
  EXPECT_EQ(bearing_text(359.7), "360\u00b0 (north)");
  // Just west of north: brought into [0, 360) first, then rounded.
  EXPECT_EQ(bearing_text(-0.4), "360\u00b0 (north)");
  EXPECT_EQ(bearing_text(0.4), "0\u00b0 (north)");
  // Exactly on the border between two points: 22.5 + 22.5 is one full sector, so northeast, and
  // the number rounds its half upwards.
  EXPECT_EQ(bearing_text(22.5), "23\u00b0 (northeast)");
  // More than a full turn: 900 degrees leaves 180.
  EXPECT_EQ(bearing_text(720 + 180), "180\u00b0 (south)");
}

TEST(DepthTexts, DatumPhrases) {
  EXPECT_EQ(depth_datum_phrase(0), " at the chart's datum.");
  // 30 is the first code past the end of the table.
  EXPECT_EQ(depth_datum_phrase(30), " at the chart's datum.");
  EXPECT_EQ(depth_datum_phrase(-3), " at the chart's datum.");
  // No wording of its own for depths, so the name comes from the table.
  EXPECT_EQ(depth_datum_phrase(3), " at chart datum: Mean sea level.");
  EXPECT_EQ(depth_datum_phrase(12),
            " at average daily low tide (MLLW). Extra-low tides can result in water levels lower than indicated here.");
  EXPECT_EQ(depth_datum_phrase(23), " at the lowest predicted tide (LAT). The tide rarely goes lower.");
  // The last name in the table; as a clearance this code has its own wording instead.
  EXPECT_EQ(depth_datum_phrase(29), " at chart datum: Nearly highest high water.");
  EXPECT_EQ(clearance_datum_phrase(0), ".");
  EXPECT_EQ(clearance_datum_phrase(30), ".");
  // The reverse case: code 15 has its own wording for depths but takes the table's name for
  // clearances.
  EXPECT_EQ(clearance_datum_phrase(15), " above Approximate mean lower low water.");
  EXPECT_EQ(clearance_datum_phrase(12), " above Mean lower low water.");
  EXPECT_EQ(clearance_datum_phrase(19), " above average sea level (MSL). Higher tides leave less room.");
  EXPECT_EQ(clearance_datum_phrase(16), " at average high tide (MHW). Higher tides leave less room.");
  EXPECT_EQ(clearance_datum_phrase(20), " at spring high tide (MHWS). The tide rarely goes higher.");
  EXPECT_EQ(clearance_datum_phrase(21), " at average daily high tide (MHHW). Extra-high tides leave less room.");
  EXPECT_EQ(clearance_datum_phrase(28), " at about the highest tide. The tide rarely goes higher.");
  EXPECT_EQ(clearance_datum_phrase(24), ", measured from the chart's local water level.");
}

}  // namespace
}  // namespace navorin
