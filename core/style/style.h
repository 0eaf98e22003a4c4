// Chart styling and symbols, the core half: the chart set's style document and its
// expression builders, the palette rule that turns day colours into dusk and night ones,
// the recolouring of whole style documents, and the chart symbol sprite sheets.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base.h"

namespace navorin {

// ---- Palette colour conversion -------------------------------------------------------

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  auto operator<=>(const Rgb&) const = default;
};

enum class ColourRole : int { normal = 0, keep = 1, vivid = 2 };

// Mode 0 day (unchanged), 1 dusk, any other value night.
Rgb palette_colour(Rgb colour, int mode, ColourRole role);
// "dusk" → 1, "night" → 2, every other text → 0; matched exactly.
int palette_mode(std::string_view palette);

// Boundary function: only bits 0–23 of rgb are read; the result's top byte is 0.
std::uint32_t palette_rgb(std::uint32_t rgb, std::string_view palette, bool keep);
// The same in the vivid role: marks that must stand out against dark water at night.
std::uint32_t palette_rgb_vivid(std::uint32_t rgb, std::string_view palette);

// ---- Style document recolouring ------------------------------------------------------

// The converted colour text, or nothing when the text is no colour.
std::optional<std::string> repaint_colour_text(std::string_view text, int mode);
void repaint_json_value(nlohmann::json& value, int mode);
// Recolours every "-color" paint member of every layer, in place. Never fails.
void repaint_style(nlohmann::json& document, int mode);
// Boundary function: parses, recolours and writes compact JSON with sorted keys.
// Text that is not JSON fails with "not a style: " and the reader's message.
Result<std::string> palette_style(std::string_view style, std::string_view palette);

// ---- Style document and expression builders -----------------------------------------

struct StyleDepths {
  double shallow_contour = 2.0;
  double safety_contour = 5.0;
  double deep_contour = 30.0;
  double safety_depth = 5.0;
};

struct LineStyle {
  std::string colour;
  std::vector<double> dashes;
  double width = 1.0;
  double opacity = 1.0;
};

double pick_contour(const std::vector<double>& contours, double depth);
StyleDepths style_depths(const std::vector<double>& contours, double safety_depth);

nlohmann::json depth_area_colour(const StyleDepths& depths);
nlohmann::json contour_colour(const StyleDepths& depths);
nlohmann::json contour_width(const StyleDepths& depths);
nlohmann::json sounding_colour(const StyleDepths& depths);
nlohmann::json danger_is_isolated(double safety_contour);
nlohmann::json danger_icon(double safety_contour);
nlohmann::json danger_priority(double safety_contour);
nlohmann::json min_zoom_filter();
nlohmann::json is_caution_area();
nlohmann::json line_paint(const LineStyle& style);
nlohmann::json sounding_text();
nlohmann::json clearance_text();
nlohmann::json danger_text(double safety_contour);

// The chart set's style document (day colours). bounds = [west, south, east, north].
nlohmann::json chart_style(const std::array<double, 4>& bounds, std::string_view url,
                           std::string_view glyphs, std::string_view sprite,
                           const std::vector<double>& contours, double safety_depth);
// The document as the compiler writes it: two-space indent, sorted keys.
std::string chart_style_text(const nlohmann::json& document);

// ---- Mark symbols --------------------------------------------------------------------

// One buoy, beacon or daymark symbol of a chart set. Ordered field by field, so the
// compiler can sort and drop repeats.
struct MarkSymbol {
  std::vector<std::uint8_t> colours;
  std::string kind;  // "buoy", "beacon", "daymark"
  std::string cat;   // "lateral", "cardinal", "isolated_danger", ...
  std::uint8_t shape = 0;
  std::uint8_t pattern = 0;
  std::uint8_t catcam = 0;
  auto operator<=>(const MarkSymbol&) const = default;
  bool operator==(const MarkSymbol&) const = default;
};

// An attribute of a feature as (six-letter acronym, stored text).
using NamedAttribute = std::pair<std::string, std::string>;

// The mark symbol of a point feature of the given object class acronym, or nothing when the
// class is no buoy, beacon or daymark. The caller passes only features drawn as one point.
std::optional<MarkSymbol> mark_description(std::string_view object_class,
                                           const std::vector<NamedAttribute>& attributes);

// "mk-kind-cat-shape-c1.c2…-pattern-catcam": the tile property "icon" and the sprite name.
std::string mark_icon_name(const MarkSymbol& mark);
std::vector<std::string> bytes_as_numbers(const std::vector<std::uint8_t>& bytes);
std::vector<Rgb> colour_codes_rgb(const std::vector<std::uint8_t>& codes);

// ---- Symbol drawings and sprite sheets -----------------------------------------------

// One drawn cell: premultiplied ARGB32 pixels as Cairo keeps them, size × size, row stride
// 4 × size bytes.
struct SymbolImage {
  int size = 0;
  std::vector<std::uint32_t> pixels;
  // Unpremultiplied colour and alpha at pixel (x, y), for tests and lookups.
  std::array<std::uint8_t, 4> rgba(int x, int y) const;
};

// The 29 fixed names in sheet order.
const std::vector<std::string>& chart_symbol_names();
std::optional<SymbolImage> draw_chart_symbol(std::string_view name, int palette, unsigned ratio);
std::optional<SymbolImage> draw_mark_symbol(const MarkSymbol& mark, int palette, unsigned ratio);
// Points (x, y) for i = first … last: x = i × 0.5, y = 12 + 1.3 sin(−0.125 · 2π · x).
std::vector<std::pair<float, float>> cable_wave_points(std::int32_t first, std::int32_t last);

struct SpriteSheet {
  std::string png;    // 8-bit RGBA PNG
  std::string index;  // compact JSON, sprite index of the style format
};

// One sheet of the marks and the fixed symbols, or nothing when it cannot be drawn.
std::optional<SpriteSheet> paint_sprite_sheet(const std::vector<MarkSymbol>& marks, int palette,
                                              unsigned ratio);

// The twelve sheet files of a chart set beside its tile set, as (path, contents):
// F/{set}-sprite-{day,dusk,night}[@2x].{png,json}, F the folder of tile_set_path.
using FileContents = std::vector<std::pair<std::string, std::string>>;
Result<FileContents> sprite_sheet_files(const std::vector<MarkSymbol>& marks, std::string_view set_name,
                                        const std::string& tile_set_path);
// Writes those files as one set: each under "<path>.part" first, and only when all are
// complete are they put in place, so a failure leaves the old sheets as they were.
Result<void> write_sprite_sheets(const std::vector<MarkSymbol>& marks, std::string_view set_name,
                                 const std::string& tile_set_path);
// Files written under "<path>.part" and renamed into place together by commit(); whatever
// was not committed is removed when the set is dropped.
class StagedFiles {
 public:
  StagedFiles() = default;
  StagedFiles(const StagedFiles&) = delete;
  StagedFiles& operator=(const StagedFiles&) = delete;
  ~StagedFiles();
  Result<void> write(const std::string& path, std::string_view data);
  // A file the caller has already completed at "<path>.part".
  void adopt(const std::string& path);
  Result<void> commit();

 private:
  std::vector<std::string> paths_;
};

}  // namespace navorin
