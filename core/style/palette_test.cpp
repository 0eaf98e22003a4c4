/*
 * Pins the palette rule to exact bytes, since callers rely on getting the same result everywhere.
 * A table of worked colours is run through palette_colour for dusk and night in each of three
 * roles. The other tests cover day, unknown modes and roles, and the packed-integer functions that
 * take the palette as text. Any change to the constants or to the order of the float steps can
 * show up here as a one-bit difference.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "style/style.h"

namespace navorin {
namespace {

// Steps over the leading "#" and reads six hex digits; the casts then keep the low eight bits of
// each shifted value.
Rgb hex(const char* s) {
  unsigned v = 0;
  std::sscanf(s + 1, "%6x", &v);
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

std::string text(Rgb c) {
  // Exactly enough for "#", six digits and the closing zero.
  char b[8];
  std::snprintf(b, sizeof b, "#%02x%02x%02x", c.r, c.g, c.b);
  return b;
}

// day → dusk normal, keep, vivid | night normal, keep, vivid
struct Row {
  const char* day;
  const char* out[6];
};

// White and black are the end points: normal swaps them, while keep and vivid leave black at
// #000000.
const Row kWorked[] = {
    {"#a3c99c", {"#1b3616", "#779571", "#8ab084", "#152008", "#383d1f", "#73976c"}},
    {"#86b6e0", {"#113755", "#6086a8", "#6f9ec7", "#0f212a", "#28353c", "#5987af"}},
    {"#f4f8fb", {"#111315", "#b5b8bb", "#d4d8db", "#020201", "#5e4b3e", "#b5b8bb"}},
    {"#1e2a33", {"#828e97", "#131c24", "#17232c", "#5d5046", "#040606", "#111d25"}},
    {"#b03c95", {"#8b2d75", "#84266f", "#9e2984", "#6e1a3b", "#440722", "#8b1274"}},
    {"#e04b4b", {"#8f111c", "#aa3032", "#ca3539", "#720c0b", "#5a0c09", "#b41b27"}},
    {"#ffffff", {"#0f0f0f", "#bebebe", "#dedede", "#000000", "#634d3f", "#bebebe"}},
    {"#000000", {"#c4c4c4", "#000000", "#000000", "#806553", "#000000", "#000000"}},
};

TEST(PaletteColour, WorkedTableExactly) {
  const ColourRole roles[] = {ColourRole::normal, ColourRole::keep, ColourRole::vivid};
  for (const Row& row : kWorked) {
    for (int i = 0; i < 6; ++i) {
      // Columns 0 to 2 are dusk and 3 to 5 night, with the role repeating every three: column 4 is
      // night with keep.
      int mode = i < 3 ? 1 : 2;
      EXPECT_EQ(text(palette_colour(hex(row.day), mode, roles[i % 3])), row.out[i])
          << row.day << " mode " << mode << " role " << i % 3;
    }
  }
}

TEST(PaletteColour, DayAndUnknownValues) {
  // Day returns the colour before the role is looked at, so the role must make no difference.
  for (int role = 0; role < 4; ++role)
    EXPECT_EQ(text(palette_colour(hex("#b03c95"), 0, static_cast<ColourRole>(role))), "#b03c95");
  // Any other non-zero mode is night; any other role is normal.
  EXPECT_EQ(text(palette_colour(hex("#ffffff"), 7, ColourRole::normal)), "#000000");
  EXPECT_EQ(text(palette_colour(hex("#ffffff"), 2, static_cast<ColourRole>(9))), "#000000");
}

TEST(PaletteRgb, PaletteTextsAndBits) {
  EXPECT_EQ(palette_rgb(0xffffff, "night", false), 0x000000u);
  EXPECT_EQ(palette_rgb(0xffffff, "night", true), 0x634d3fu);
  // Vivid white stays a neutral grey at night, while keep gives the warm #634d3f above.
  EXPECT_EQ(palette_rgb_vivid(0xffffff, "night"), 0xbebebeu);
  EXPECT_EQ(palette_rgb_vivid(0xffffff, "day"), 0xffffffu);
  EXPECT_EQ(palette_rgb(0xffffff, "dusk", false), 0x0f0f0fu);
  // Only bits 0–23 are read and the top byte of the result is 0.
  EXPECT_EQ(palette_rgb(0x80ffffff, "night", false), 0x000000u);
  // With the top byte ignored this is plain black, which dusk turns light.
  EXPECT_EQ(palette_rgb(0xff000000, "dusk", false), 0xc4c4c4u);
  // Texts are matched exactly: everything else is day and unchanged.
  for (const char* day : {"day", "", "Dusk", "night ", "NIGHT"})
    EXPECT_EQ(palette_rgb(0x12b03c95, day, false), 0xb03c95u) << day;
}

}  // namespace
}  // namespace navorin
