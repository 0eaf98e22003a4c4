/*
 * Checks how object classes and raw attribute texts become a mark, mostly through the final sprite
 * name. Each table row runs mark_description and then mark_icon_name, so one expected string
 * covers kind, category, shape, colours, pattern and catcam together. A second test covers the
 * colour table, the number texts and the comparison of marks. The name format is pinned literally,
 * so changing it means changing these rows.
 */
#include <gtest/gtest.h>

#include "style/style.h"

namespace navorin {
namespace {

TEST(MarkDescription, ClassesAndAttributes) {
  // The attributes are a list and not a map, so a row can repeat an acronym and check which one
  // wins.
  struct Case {
    const char* cls;
    std::vector<NamedAttribute> attrs;
    const char* name;  // nullptr: no mark
  };
  // In the long COLOUR row the literal is split before the 5, because a hex escape would otherwise
  // take that digit in as well. The bytes before it are a no-break space, which trimming has to
  // remove.
  const Case cases[] = {
      {"BOYLAT", {{"BOYSHP", "2"}, {"COLOUR", "3"}}, "mk-buoy-lateral-2-3-0-0"},
      {"BOYCAR", {{"BOYSHP", "4"}, {"COLOUR", "2,6"}, {"COLPAT", "1"}, {"CATCAM", "1"}}, "mk-buoy-cardinal-4-2.6-1-1"},
      {"DAYMAR", {}, "mk-daymark-daymark-0--0-0"},
      {"DAYMAR", {{"TOPSHP", "12"}, {"COLOUR", "3"}, {"BOYSHP", "5"}}, "mk-daymark-daymark-12-3-0-0"},
      {"BCNLAT", {{"BCNSHP", "3"}, {"BOYSHP", "7"}, {"COLOUR", "3,1,3"}, {"COLPAT", "2"}}, "mk-beacon-lateral-3-3.1.3-2-0"},
      {"BOYISD", {}, "mk-buoy-isolated_danger-0--0-0"},
      {"BOYSAW", {}, "mk-buoy-safe_water-0--0-0"},
      {"BOYSPP", {}, "mk-buoy-special-0--0-0"},
      {"BOYINB", {}, "mk-buoy-installation-0--0-0"},
      {"BCNCAR", {}, "mk-beacon-cardinal-0--0-0"},
      {"BCNISD", {}, "mk-beacon-isolated_danger-0--0-0"},
      {"BCNSAW", {}, "mk-beacon-safe_water-0--0-0"},
      {"BCNSPP", {}, "mk-beacon-special-0--0-0"},
      // Numbers: trimmed, optional sign, whole, 0–255; only the first attribute counts.
      {"BOYLAT", {{"BOYSHP", " 2\t"}, {"BOYSHP", "4"}}, "mk-buoy-lateral-2--0-0"},
      {"BOYLAT", {{"BOYSHP", "+3"}, {"CATCAM", "-1"}}, "mk-buoy-lateral-3--0-0"},
      {"BOYLAT", {{"BOYSHP", "2.0"}}, "mk-buoy-lateral-0--0-0"},
      {"BOYLAT", {{"BOYSHP", "two"}}, "mk-buoy-lateral-0--0-0"},
      {"BOYLAT", {{"BOYSHP", "300"}, {"CATCAM", "255"}}, "mk-buoy-lateral-0--0-255"},
      {"BOYLAT", {{"BOYSHP", "99999999999999999999"}}, "mk-buoy-lateral-0--0-0"},
      {"BOYLAT", {{"COLPAT", "2,1"}}, "mk-buoy-lateral-0--2-0"},
      {"BOYLAT", {{"COLPAT", "x,2"}}, "mk-buoy-lateral-0--0-0"},
      {"BOYLAT", {{"COLPAT", " +4 "}}, "mk-buoy-lateral-0--4-0"},
      {"BOYLAT", {{"COLPAT", "-0"}}, "mk-buoy-lateral-0--0-0"},
      {"BOYLAT", {{"COLOUR", "3,,x, 4 ,256,-1,007,\xc2\xa0" "5"}}, "mk-buoy-lateral-0-3.4.7.5-0-0"},
      {"BOYLAT", {{"COLOUR", ""}}, "mk-buoy-lateral-0--0-0"},
      {"LIGHTS", {{"COLOUR", "3"}}, nullptr},
      {"", {}, nullptr},
      {"boylat", {}, nullptr},
  };
  for (const Case& c : cases) {
    auto m = mark_description(c.cls, c.attrs);
    if (!c.name) {
      // Unlisted, empty and lower-case class names must all give no mark, whatever attributes come
      // with them.
      EXPECT_FALSE(m) << c.cls;
      continue;
    }
    // The assertion ends the test on an empty result, so the dereference below always has a mark.
    ASSERT_TRUE(m) << c.cls;
    EXPECT_EQ(mark_icon_name(*m), c.name);
  }
}

TEST(MarkSymbol, ColoursAndNumbers) {
  // Codes 1 to 13 come first, then 0, 14 and 255: the last two lie past the table and must give
  // the same grey as 0.
  auto rgb = colour_codes_rgb({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 14, 255});
  const std::uint32_t want[] = {0xffffff, 0x1b1b1b, 0xd12d2d, 0x1f8a3a, 0x2a5bd7, 0xf2c200, 0x9aa0a6, 0x8b5a2b,
                                0xf2a900, 0x8a4fbf, 0xf28c00, 0xc2185b, 0xf48fb1, 0x9aa0a6, 0x9aa0a6, 0x9aa0a6};
  // A wrong length stops here, before the loop indexes want, which has exactly 16 entries.
  ASSERT_EQ(rgb.size(), 16u);
  for (std::size_t i = 0; i < rgb.size(); ++i)
    EXPECT_EQ((rgb[i].r << 16) | (rgb[i].g << 8) | rgb[i].b, want[i]) << i;
  EXPECT_EQ(bytes_as_numbers({0, 7, 255}), (std::vector<std::string>{"0", "7", "255"}));

  // Sorting and repeats, as the compiler does before painting.
  MarkSymbol a = *mark_description("BOYLAT", {{"COLOUR", "3"}});
  MarkSymbol b = *mark_description("BOYLAT", {{"COLOUR", "3"}});
  MarkSymbol c = *mark_description("BOYLAT", {{"COLOUR", "4"}});
  // Equal attributes must compare equal, or repeats of a mark couldn't be removed after sorting.
  // The pair that differs only in colour, 3 against 4, shows that colours take part in the order.
  EXPECT_EQ(a, b);
  EXPECT_LT(a, c);
}

}  // namespace
}  // namespace navorin
