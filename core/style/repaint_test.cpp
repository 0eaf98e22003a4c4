/*
 * Checks the recolouring at three levels: one colour text, a parsed style document, and style text
 * in to style text out. The first is a table of accepted and refused forms, the second shows which
 * members of a style are touched, and the third covers the written JSON and the error messages.
 * White at night is the usual probe, because it turns into #000000 and a missed or extra
 * replacement is easy to see.
 */
#include <gtest/gtest.h>

#include "style/style.h"

namespace navorin {
namespace {

using nlohmann::json;

TEST(RepaintColourText, Grammar) {
  struct Case {
    const char* in;
    int mode;
    // Empty means that the text must be refused as a colour, not that it stays the same.
    std::optional<std::string> out;
  };
  // Rows with mode 0 leave the colour alone and so show only the reading, clamping and writing.
  // Rows with mode 2 also go through the night palette.
  const Case cases[] = {
      {"#FFF", 2, "#000000"},
      {"  #ffffff\t", 2, "#000000"},
      {"\xc2\xa0#ffffff\xe3\x80\x80", 2, "#000000"},  // Unicode blanks are trimmed too
      {"#ffffff80", 2, "rgba(0, 0, 0, 0.5019608)"},
      {"#a3c99c", 2, "#152008"},
      {"#A3C99C", 1, "#1b3616"},
      {"rgb( 255 , 255 , 255 )", 2, "#000000"},
      {"rgb(300, -5, 12.6)", 0, "#ff000d"},
      {"rgba(1, 2, 3)", 0, "#010203"},
      {"rgb(1, 2, 3, 2)", 0, "rgba(1, 2, 3, 1)"},
      {"rgba(255,255,255,0.5)", 2, "rgba(0, 0, 0, 0.5)"},
      {"rgba(0,0,0,0)", 0, "rgba(0, 0, 0, 0)"},
      {"rgb(2.5e2, +0, 1E1)", 0, "#fa000a"},
      {"rgb(1, 2)", 2, std::nullopt},
      {"rgb(1, 2, 3,)", 2, std::nullopt},
      {"rgb(10%, 0, 0)", 2, std::nullopt},
      {"rgb()", 2, std::nullopt},
      {"rgb(", 2, std::nullopt},
      {"rgb(1,2,3", 2, std::nullopt},
      {"RGB(1, 2, 3)", 2, std::nullopt},
      {"rgb(1, 2, 3, 4, 5)", 2, std::nullopt},
      {"rgb(., 2, 3)", 2, std::nullopt},
      {"#ffff", 2, std::nullopt},
      {"#fffffg", 2, std::nullopt},
      {"#", 2, std::nullopt},
      {"transparent", 2, std::nullopt},
      {"white", 2, std::nullopt},
      {"case", 2, std::nullopt},
      {"   ", 2, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(repaint_colour_text(c.in, c.mode), c.out) << c.in;
}

TEST(RepaintStyle, OnlyPaintColoursChange) {
  // White is planted in places that must stay as they are: the sprite member, a filter, the
  // layout, paint keys without the "-color" ending, and an object inside an expression. The last
  // three layers have no usable paint and must be passed over.
  json doc = json::parse(R"({
    "sprite": "#ffffff",
    "layers": [
      {"id": "a", "type": "fill", "filter": ["==", ["get", "c"], "#ffffff"],
       "layout": {"icon-image": "#ffffff"},
       "paint": {"fill-color": ["case", ["has", "x"], "#a3c99c", ["<", ["get", "d"], 2.0], "#86b6e0", "#ffffff"],
                 "text-halo-color": "#fff", "-color": "#ffffff", "color": "#ffffff",
                 "line-opacity": 0.5, "line-pattern": "#ffffff",
                 "circle-color": [[["#ffffff"]]],
                 "line-color": ["match", ["get", "k"], "x", {"stops": "#ffffff"}, "white"]}},
      {"id": "b", "paint": "#ffffff"},
      "#ffffff",
      {"id": "c"}
    ]})");
  json night = doc;
  repaint_style(night, 2);
  const json& p = night["layers"][0]["paint"];
  // Only the three colours change; the operators, the property names and the number 2.0 stay in
  // place.
  EXPECT_EQ(p["fill-color"], json::parse(R"(["case", ["has", "x"], "#152008", ["<", ["get", "d"], 2.0], "#0f212a", "#000000"])"));
  EXPECT_EQ(p["text-halo-color"], "#000000");
  EXPECT_EQ(p["-color"], "#000000");  // a key of exactly "-color" counts
  EXPECT_EQ(p["color"], "#ffffff");
  EXPECT_EQ(p["line-pattern"], "#ffffff");
  EXPECT_EQ(p["circle-color"], json::parse(R"([[["#000000"]]])"));
  // Nothing changes here: the white sits inside an object, which isn't searched, and "white" isn't
  // a form that is read.
  EXPECT_EQ(p["line-color"], json::parse(R"(["match", ["get", "k"], "x", {"stops": "#ffffff"}, "white"])"));
  // Everything outside the paint colours stays as it was.
  json expect = doc;
  // Putting the painted member into the untouched copy leaves any other difference to fail the
  // comparison.
  expect["layers"][0]["paint"] = p;
  EXPECT_EQ(night, expect);

  json day = doc;
  repaint_style(day, 0);
  // Equality shows that "#fff" wasn't even rewritten in its long form.
  EXPECT_EQ(day, doc);
  // An array, layers of the wrong type, no layers at all and a bare string: each must come through
  // without a change or an exception.
  for (const char* odd : {R"([1, 2])", R"({"layers": {}})", R"({"a": 1})", R"("x")"}) {
    json v = json::parse(odd), before = v;
    repaint_style(v, 2);
    EXPECT_EQ(v, before) << odd;
  }
}

TEST(PaletteStyle, CompactSortedAndErrors) {
  auto day = palette_style(R"({ "version" : 8, "b": [1.0, 2, -0.5, 1e300], "a": {"z": null, "y": true},
                               "layers": [ {"paint": {"line-color": "#FFF"}} ] })", "day");
  ASSERT_TRUE(day.ok());
  // Member names come out sorted and blanks go, while 1.0 keeps its fraction, 1e300 is written as
  // 1e+300 and the day colour keeps its capital letters.
  EXPECT_EQ(*day, R"({"a":{"y":true,"z":null},"b":[1.0,2,-0.5,1e+300],"layers":[{"paint":{"line-color":"#FFF"}}],"version":8})");

  auto night = palette_style(R"({"layers":[{"paint":{"line-color":"#FFF"}}]})", "night");
  ASSERT_TRUE(night.ok());
  EXPECT_EQ(*night, R"({"layers":[{"paint":{"line-color":"#000000"}}]})");
  // Palette names are case-sensitive, so "Night" counts as day.
  EXPECT_EQ(*palette_style(R"({"layers":[{"paint":{"line-color":"#FFF"}}]})", "Night"),
            R"({"layers":[{"paint":{"line-color":"#FFF"}}]})");

  auto bad = palette_style(R"({"layers": [1, 2)", "night");
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.message().starts_with("not a style: ")) << bad.message();
  // The library's tag is cut from the message, but the position must remain, since it helps to
  // find the mistake in the style.
  EXPECT_NE(bad.message().find("line 1, column"), std::string::npos) << bad.message();
  EXPECT_FALSE(palette_style("", "day").ok());
  // 1e400 is valid JSON grammar but too large for a double, so the parser throws another exception
  // type than for a syntax error. Both must end in the same kind of message.
  auto huge = palette_style(R"({"layers": [], "x": 1e400})", "night");
  ASSERT_FALSE(huge.ok());
  EXPECT_TRUE(huge.message().starts_with("not a style: ")) << huge.message();

  // Hostile nesting is refused instead of exhausting the stack.
  std::string deep(100000, '[');
  auto d = palette_style(deep, "night");
  ASSERT_FALSE(d.ok());
  EXPECT_TRUE(d.message().starts_with("not a style: "));
}

}  // namespace
}  // namespace navorin
