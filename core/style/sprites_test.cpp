#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>

#include "style/style.h"

namespace navorin {
namespace {

using nlohmann::json;

std::uint32_t hex(Rgb c) { return (c.r << 16) | (c.g << 8) | c.b; }
Rgb rgb(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// The colour at a design point (x, y) of a cell, with its alpha. Probes use ratio 4 so that a
// pixel lies inside small shapes instead of straddling their edges.
struct Probe {
  std::uint32_t colour;
  int alpha;
};
Probe probe(const SymbolImage& img, double x, double y) {
  int ratio = img.size / 24;
  auto p = img.rgba(static_cast<int>(x * ratio), static_cast<int>(y * ratio));
  return {static_cast<std::uint32_t>((p[0] << 16) | (p[1] << 8) | p[2]), p[3]};
}

SymbolImage symbol(std::string_view name, int palette = 0, unsigned ratio = 4) {
  auto img = draw_chart_symbol(name, palette, ratio);
  EXPECT_TRUE(img) << name;
  return img ? *img : SymbolImage{};
}

SymbolImage mark(const char* cls, std::vector<NamedAttribute> attrs, int palette = 0, unsigned ratio = 4) {
  auto img = draw_mark_symbol(*mark_description(cls, attrs), palette, ratio);
  EXPECT_TRUE(img);
  return img ? *img : SymbolImage{};
}

struct Png {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // premultiplied ARGB, as Cairo reads it
  // Unpremultiplied 0xRRGGBB and alpha.
  Probe at(int x, int y) const {
    std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
    int a = static_cast<int>(p >> 24);
    if (a == 0) return {0, 0};
    auto un = [a](std::uint32_t c) { return (c * 255 + a / 2) / a; };
    return {(un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255), a};
  }
};

Png decode(const std::string& bytes) {
  struct Reader {
    const std::string* s;
    std::size_t at = 0;
  } r{&bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* c, unsigned char* data, unsigned int n) {
        auto* rd = static_cast<Reader*>(c);
        if (rd->at + n > rd->s->size()) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, rd->s->data() + rd->at, n);
        rd->at += n;
        return CAIRO_STATUS_SUCCESS;
      },
      &r);
  Png png;
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  png.width = cairo_image_surface_get_width(s);
  png.height = cairo_image_surface_get_height(s);
  EXPECT_EQ(cairo_image_surface_get_format(s), CAIRO_FORMAT_ARGB32);  // 8-bit RGBA
  const unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  png.pixels.resize(static_cast<std::size_t>(png.width) * png.height);
  for (int y = 0; y < png.height; ++y)
    std::memcpy(&png.pixels[static_cast<std::size_t>(y) * png.width], data + static_cast<std::size_t>(y) * stride,
                static_cast<std::size_t>(png.width) * 4);
  cairo_surface_destroy(s);
  return png;
}

TEST(ChartSymbols, DayColoursAtTheirPoints) {
  struct Case {
    const char* name;
    double x, y;
    std::uint32_t colour;  // alpha 255 expected; 0 means transparent
  };
  const Case cases[] = {
      {"dg-obstn", 12, 12, 0x8fbfe6},      {"dg-obstn-dries", 12, 12, 0x7dc08c},
      {"dg-hazard", 12, 12, 0x8fbfe6},     {"dg-hazard-deep", 12, 12, 0},
      {"lt-red", 19, 19, 0xd12d2d},        {"lt-green", 19, 19, 0x1fa045},
      {"lt-yellow", 19, 19, 0xf2c200},     {"lt-magenta", 19, 19, 0xc0398f},
      {"dg-isolated", 12, 6, 0xc0398f},    {"dg-isolated", 11.8, 11.8, 0xffffff},
      {"st-dolphin", 12, 12, 0xe4d5a5},    {"ov-pylon", 11.7, 11.7, 0x1b1b1b},
      {"ar-arrow", 11.6, 15, 0xd286c2},    {"st-mooring-buoy", 12, 15, 0x1b1b1b},
      {"dg-rock-unknown", 10, 10, 0x8fbfe6}, {"ar-info", 11.8, 14, 0xb03c95},
      {"dg-wreck", 6.5, 11.7, 0x1b1b1b},   {"ov-opening", 12, 12, 0},
  };
  for (const Case& c : cases) {
    Probe p = probe(symbol(c.name), c.x, c.y);
    if (c.colour == 0) {
      EXPECT_EQ(p.alpha, 0) << c.name;
    } else {
      EXPECT_EQ(p.alpha, 255) << c.name;
      EXPECT_EQ(p.colour, c.colour) << c.name << " " << std::hex << p.colour;
    }
  }
}

TEST(ChartSymbols, NightRoles) {
  // Ink and fills of dangers turn over (normal); symbol colours stay saturated (vivid).
  const ColourRole N = ColourRole::normal, V = ColourRole::vivid;
  struct Case {
    const char* name;
    double x, y;
    std::uint32_t day;
    ColourRole role;
  };
  const Case cases[] = {{"dg-obstn", 12, 12, 0x8fbfe6, N},     {"ov-pylon", 11.7, 11.7, 0x1b1b1b, N},
                        {"lt-red", 19, 19, 0xd12d2d, V},       {"dg-isolated", 12, 6, 0xc0398f, V},
                        {"dg-isolated", 11.8, 11.8, 0xffffff, V}, {"st-dolphin", 12, 12, 0xe4d5a5, V},
                        {"ar-arrow", 11.6, 15, 0xd286c2, V}};
  for (int palette : {1, 2}) {
    for (const Case& c : cases) {
      Probe p = probe(symbol(c.name, palette), c.x, c.y);
      EXPECT_EQ(p.alpha, 255) << c.name;
      EXPECT_EQ(p.colour, hex(palette_colour(rgb(c.day), palette, c.role))) << c.name << " palette " << palette;
    }
  }
  // The white cross at night is dimmed, not turned black.
  EXPECT_EQ(probe(symbol("dg-isolated", 2), 11.8, 11.8).colour, 0xbebebeu);
}

TEST(ChartSymbols, UnknownNamesRatiosAndWave) {
  for (const char* name : {"", "dg-nothing", "DG-ISOLATED"}) {
    SymbolImage img = symbol(name, 0, 2);
    EXPECT_EQ(img.size, 48);
    for (auto px : img.pixels) ASSERT_EQ(px, 0u) << name;
  }
  EXPECT_FALSE(draw_chart_symbol("dg-obstn", 0, 0));
  EXPECT_FALSE(draw_mark_symbol(MarkSymbol{}, 0, 0));
  EXPECT_FALSE(draw_chart_symbol("dg-obstn", 0, 100000));
  EXPECT_EQ(chart_symbol_names().size(), 29u);

  auto wave = cable_wave_points(0, 48);
  ASSERT_EQ(wave.size(), 49u);
  EXPECT_EQ(wave[0], (std::pair<float, float>{0.0f, 12.0f}));
  EXPECT_FLOAT_EQ(wave[4].first, 2.0f);
  EXPECT_FLOAT_EQ(wave[4].second, 10.7f);
  EXPECT_LT(wave[1].second, 12.0f);  // rises on screen first
  EXPECT_TRUE(cable_wave_points(3, 2).empty());
}

// Averages 2 × 2 blocks of the ratio-2 cell and compares with the ratio-1 cell.
TEST(ChartSymbols, RatioTwoIsRatioOneScaled) {
  std::vector<std::pair<std::string, MarkSymbol>> items;
  for (const std::string& name : chart_symbol_names()) items.emplace_back(name, MarkSymbol{});
  for (auto [cls, colours] : {std::pair{"BOYLAT", "3"}, {"BOYCAR", ""}, {"BCNLAT", "3,1,3"}, {"BOYISD", ""}})
    items.emplace_back(cls, *mark_description(cls, {{"BOYSHP", "2"}, {"COLOUR", colours}, {"CATCAM", "2"}}));
  for (const auto& [name, m] : items) {
    bool is_mark = !m.kind.empty();
    SymbolImage one = is_mark ? *draw_mark_symbol(m, 0, 1) : symbol(name, 0, 1);
    SymbolImage two = is_mark ? *draw_mark_symbol(m, 0, 2) : symbol(name, 0, 2);
    ASSERT_EQ(two.size, 48);
    double sum1 = 0, sum2 = 0, diff = 0;
    for (int y = 0; y < 24; ++y) {
      for (int x = 0; x < 24; ++x) {
        double a1 = one.rgba(x, y)[3];
        double a2 = (two.rgba(2 * x, 2 * y)[3] + two.rgba(2 * x + 1, 2 * y)[3] + two.rgba(2 * x, 2 * y + 1)[3] +
                     two.rgba(2 * x + 1, 2 * y + 1)[3]) / 4.0;
        sum1 += a1, sum2 += a2, diff += std::abs(a1 - a2);
      }
    }
    ASSERT_GT(sum1, 0) << name;
    // Same coverage (line widths scale too) and the same place, up to edge anti-aliasing.
    EXPECT_NEAR(sum2 / sum1, 1.0, 0.06) << name;
    EXPECT_LT(diff / sum1, 0.2) << name;
  }
}

TEST(MarkSymbols, Drawings) {
  const std::uint32_t red = 0xd12d2d, yellow = 0xf2c200, ink = 0x1b1b1b, white = 0xffffff;
  // Red can: parallelogram, no centre dot.
  SymbolImage can = mark("BOYLAT", {{"BOYSHP", "2"}, {"COLOUR", "3"}});
  EXPECT_EQ(probe(can, 12, 12).colour, red);
  EXPECT_EQ(probe(can, 6, 8).alpha, 0);
  // Green cone: a right triangle.
  SymbolImage cone = mark("BOYLAT", {{"BOYSHP", "1"}, {"COLOUR", "4"}});
  EXPECT_EQ(probe(cone, 14, 14).colour, 0x1f8a3au);
  EXPECT_EQ(probe(cone, 7, 8).alpha, 0);
  // Special spherical buoy: a yellow circle with a centre dot.
  SymbolImage sphere = mark("BOYSPP", {{"BOYSHP", "3"}, {"COLOUR", "6"}});
  EXPECT_EQ(probe(sphere, 12, 12).colour, ink);
  EXPECT_EQ(probe(sphere, 9, 12).colour, yellow);
  // Vertical stripes red, white, red on a beacon; horizontal bands with COLPAT 1.
  SymbolImage stripes = mark("BCNLAT", {{"COLOUR", "3,1,3"}, {"COLPAT", "2"}});
  EXPECT_EQ(probe(stripes, 10, 8).colour, red);
  EXPECT_EQ(probe(stripes, 12, 8).colour, white);
  EXPECT_EQ(probe(stripes, 14, 8).colour, red);
  EXPECT_EQ(probe(stripes, 12, 12).colour, ink);
  SymbolImage bands = mark("BCNLAT", {{"COLOUR", "3,1,3"}, {"COLPAT", "1"}});
  EXPECT_EQ(probe(bands, 10, 8).colour, red);
  EXPECT_EQ(probe(bands, 10, 12).colour, white);
  EXPECT_EQ(probe(bands, 10, 16).colour, red);
  EXPECT_EQ(probe(bands, 8, 12).alpha, 0);  // clipped to the body
  // At night the white band turns dark and the red stays vivid.
  SymbolImage night = mark("BCNLAT", {{"COLOUR", "3,1,3"}, {"COLPAT", "1"}}, 2);
  EXPECT_EQ(probe(night, 10, 12).colour, hex(palette_colour(rgb(white), 2, ColourRole::normal)));
  EXPECT_EQ(probe(night, 10, 8).colour, hex(palette_colour(rgb(red), 2, ColourRole::vivid)));
  // No colour: grey; unknown code: grey.
  EXPECT_EQ(probe(mark("BOYLAT", {{"BOYSHP", "2"}}), 12, 12).colour, 0x9aa0a6u);
  EXPECT_EQ(probe(mark("BOYLAT", {{"BOYSHP", "2"}, {"COLOUR", "14"}}), 12, 12).colour, 0x9aa0a6u);
  // Daymark square, no centre dot.
  SymbolImage day = mark("DAYMAR", {{"COLOUR", "3"}});
  EXPECT_EQ(probe(day, 12, 12).colour, red);
  EXPECT_EQ(probe(day, 7, 12).alpha, 0);
  // Super-buoy: black shape only, whatever the colours.
  SymbolImage super = mark("BOYLAT", {{"BOYSHP", "7"}, {"COLOUR", "3,4"}});
  EXPECT_EQ(probe(super, 12, 15).colour, ink);
  EXPECT_EQ(probe(super, 12, 9).colour, ink);
  EXPECT_EQ(probe(super, 9, 9).alpha, 0);
  // Installation buoy: the mooring shape.
  EXPECT_EQ(probe(mark("BOYINB", {{"COLOUR", "3"}}), 12, 15).colour, ink);
  // Isolated danger: balls offset for a buoy, stacked for a beacon.
  SymbolImage isd = mark("BOYISD", {});
  EXPECT_EQ(probe(isd, 15, 7.5).colour, 0xe04b4bu);
  EXPECT_EQ(probe(isd, 9, 16.5).colour, 0xe04b4bu);
  EXPECT_EQ(probe(isd, 9, 7.5).alpha, 0);
  SymbolImage isb = mark("BCNISD", {});
  EXPECT_EQ(probe(isb, 12, 7.5).colour, 0xe04b4bu);
  EXPECT_EQ(probe(isb, 12, 16.5).colour, 0xe04b4bu);
  // Cardinal cones: south is two cones pointing down, north two up; colours unused.
  SymbolImage south = mark("BOYCAR", {{"COLOUR", "2,6,2"}, {"COLPAT", "1"}, {"CATCAM", "3"}});
  SymbolImage north = mark("BOYCAR", {{"CATCAM", "1"}});
  EXPECT_EQ(probe(south, 9.5, 6).colour, yellow);
  EXPECT_EQ(probe(south, 9.5, 13.2).colour, yellow);
  EXPECT_EQ(probe(north, 9.5, 6).alpha, 0);
  EXPECT_EQ(probe(north, 9.5, 13.2).alpha, 0);
  EXPECT_EQ(probe(north, 9.5, 10.8).colour, yellow);
  SymbolImage east = mark("BOYCAR", {{"CATCAM", "2"}});
  EXPECT_EQ(probe(east, 9.5, 13.2).colour, yellow);
  EXPECT_EQ(probe(east, 9.5, 6).alpha, 0);
  SymbolImage west = mark("BOYCAR", {{"CATCAM", "4"}});
  EXPECT_EQ(probe(west, 9.5, 6).colour, yellow);
  EXPECT_EQ(probe(west, 9.5, 18).colour, yellow);
  // Safe water: red ball with a centre dot.
  SymbolImage saw = mark("BOYSAW", {});
  EXPECT_EQ(probe(saw, 12, 12).colour, ink);
  EXPECT_EQ(probe(saw, 9, 12).colour, 0xe04b4bu);
}

TEST(SpriteSheet, SizesAndIndex) {
  struct Case {
    std::size_t marks;
    unsigned ratio;
    int width, height;
  };
  const Case cases[] = {{0, 1, 384, 48}, {0, 2, 768, 96}, {3, 1, 384, 48}, {4, 1, 384, 72}, {4, 2, 768, 144}};
  for (const Case& c : cases) {
    std::vector<MarkSymbol> marks;
    for (std::size_t i = 0; i < c.marks; ++i)
      marks.push_back(*mark_description("BOYLAT", {{"COLOUR", std::to_string(i + 1)}}));
    auto sheet = paint_sprite_sheet(marks, 0, c.ratio);
    ASSERT_TRUE(sheet);
    Png png = decode(sheet->png);
    EXPECT_EQ(png.width, c.width);
    EXPECT_EQ(png.height, c.height);
    json index = json::parse(sheet->index);
    EXPECT_EQ(index.size(), c.marks + 29);
    const int cell = 24 * static_cast<int>(c.ratio);
    auto at = [&](const char* name, int k) {
      const json& e = index.at(name);
      EXPECT_EQ(e, json({{"x", (k % 16) * cell}, {"y", (k / 16) * cell}, {"width", cell}, {"height", cell},
                         {"pixelRatio", c.ratio}}))
          << name;
    };
    int m = static_cast<int>(c.marks);
    at("dg-isolated", m);
    at("ov-radar", m + 15);
    at("st-dolphin", m + 16);
    at("ar-arrow", m + 28);
    if (m > 0) at("mk-buoy-lateral-0-1-0-0", 0);
  }

  // Cells hold their symbols: the flare of lt-red (number 12 after three marks) at ratio 2,
  // in day and night colours; the rest of a short last row stays transparent.
  std::vector<MarkSymbol> three;
  for (const char* c : {"3", "4", "6"}) three.push_back(*mark_description("BOYLAT", {{"BOYSHP", "2"}, {"COLOUR", c}}));
  for (int palette : {0, 2}) {
    Png png = decode(paint_sprite_sheet(three, palette, 2)->png);
    Probe flare = png.at(12 * 48 + 38, 38);
    EXPECT_EQ(flare.alpha, 255);
    EXPECT_EQ(flare.colour, hex(palette_colour(rgb(0xd12d2d), palette, ColourRole::vivid)));
    Probe can = png.at(1 * 48 + 24, 24);  // the green can, mark number 1
    EXPECT_EQ(can.colour, hex(palette_colour(rgb(0x1f8a3a), palette, ColourRole::vivid)));
  }
  three.push_back(*mark_description("BOYLAT", {{"COLOUR", "5"}}));
  Png four = decode(paint_sprite_sheet(three, 0, 1)->png);
  int last_row_alpha = 0;
  for (int y = 48; y < 72; ++y)
    for (int x = 24; x < 384; ++x) last_row_alpha += four.at(x, y).alpha;
  EXPECT_EQ(last_row_alpha, 0);
  EXPECT_GT(four.at(12, 60).alpha, 0);  // ar-arrow, the 33rd symbol

  auto sheet = paint_sprite_sheet({}, 0, 1);
  EXPECT_TRUE(sheet->index.starts_with(R"({"ar-anchor":{"height":24,"pixelRatio":1,"width":24,"x":96,"y":24},)"))
      << sheet->index.substr(0, 100);
  EXPECT_EQ(sheet->index.find(' '), std::string::npos);
  // The palettes share one index; only the pixels differ.
  auto dusk = paint_sprite_sheet({}, 1, 1), night = paint_sprite_sheet({}, 2, 1);
  EXPECT_EQ(dusk->index, sheet->index);
  EXPECT_EQ(night->index, sheet->index);
  EXPECT_NE(night->png, sheet->png);
  EXPECT_FALSE(paint_sprite_sheet({}, 0, 0));

  // A repeated name keeps both cells; the index points at the later one.
  MarkSymbol twice = *mark_description("BOYLAT", {{"COLOUR", "3"}});
  auto dup = paint_sprite_sheet({twice, twice}, 0, 1);
  json di = json::parse(dup->index);
  EXPECT_EQ(di.size(), 30u);
  EXPECT_EQ(di["mk-buoy-lateral-0-3-0-0"]["x"], 24);
  EXPECT_EQ(di["dg-isolated"]["x"], 48);
}

TEST(SpriteSheet, WritesTwelveFiles) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("navorin-sprites-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "charts");
  std::vector<MarkSymbol> marks = {*mark_description("BOYLAT", {{"BOYSHP", "2"}, {"COLOUR", "3"}})};
  ASSERT_TRUE(write_sprite_sheets(marks, "chartset-3", (dir / "charts" / "chartset-3.mbtiles").string()).ok());
  for (const char* p : {"day", "dusk", "night"}) {
    for (const char* suffix : {"", "@2x"}) {
      std::string base = (dir / "charts" / ("chartset-3-sprite-" + std::string(p) + suffix)).string();
      auto png = read_file(base + ".png");
      auto index = read_file(base + ".json");
      ASSERT_TRUE(png.ok() && index.ok()) << base;
      EXPECT_EQ(*index, paint_sprite_sheet(marks, p[1] == 'a' ? 0 : p[1] == 'u' ? 1 : 2, suffix[0] ? 2 : 1)->index);
      EXPECT_EQ(png->substr(1, 3), "PNG");
    }
  }
  // A set name with a dot still gives the files that the style names.
  ASSERT_TRUE(write_sprite_sheets({}, "us.wa", (dir / "charts" / "us.wa.mbtiles").string()).ok());
  EXPECT_TRUE(fs::exists(dir / "charts" / "us.wa-sprite-night@2x.json"));

  // No folder part: the current folder.
  fs::path cwd = fs::current_path();
  fs::current_path(dir);
  EXPECT_TRUE(write_sprite_sheets({}, "here", "here.mbtiles").ok());
  fs::current_path(cwd);
  EXPECT_TRUE(fs::exists(dir / "here-sprite-day.png"));

  // A failure part-way writes none of the set and leaves the old sheets as they were.
  ASSERT_TRUE(write_sprite_sheets({}, "half", (dir / "charts" / "half.mbtiles").string()).ok());
  std::string old_day = read_file((dir / "charts" / "half-sprite-day.json").string()).value();
  fs::create_directories(dir / "charts" / "half-sprite-night@2x.json.part");
  auto half = write_sprite_sheets(marks, "half", (dir / "charts" / "half.mbtiles").string());
  ASSERT_FALSE(half.ok());
  EXPECT_EQ(read_file((dir / "charts" / "half-sprite-day.json").string()).value(), old_day);
  fs::remove(dir / "charts" / "half-sprite-night@2x.json.part");
  for (const auto& e : fs::directory_iterator(dir / "charts"))
    EXPECT_EQ(e.path().string().find(".part"), std::string::npos) << e.path();

  // A folder that does not exist fails with the write error.
  auto r = write_sprite_sheets({}, "x", (dir / "missing" / "x.mbtiles").string());
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.message().find("Can't write"), std::string::npos) << r.message();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace navorin
