// The cell as the compiler sees it: identification, datums, scale and its features with
// named attributes and assembled geometry in degrees. Made from the S-57 reader's cell.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/base.h"
#include "tiles/geometry.h"

namespace navorin {

enum class GeometryKind : std::uint8_t { none, point, soundings, lines, area };

struct ChartGeometry {
  GeometryKind kind = GeometryKind::none;
  GeoPoint point;                                  // point
  std::vector<std::array<double, 3>> soundings;    // lon, lat, depth (m, positive down)
  GeoParts parts;                                  // lines, or rings with the outer first
};

struct ChartFeature {
  std::uint16_t objl = 0;
  std::optional<std::string> class_acronym;
  std::vector<std::pair<std::string, std::string>> attributes;          // (acronym, text)
  std::vector<std::pair<std::uint16_t, std::string>> other_attributes;  // codes without acronym
  ChartGeometry geometry;
};

struct ChartCell {
  std::string name;
  std::uint32_t edition = 0, update_no = 0;
  std::string update_date, issue_date;
  std::uint32_t scale = 0;
  std::uint8_t vertical_datum = 0, sounding_datum = 0;
  std::vector<ChartFeature> features;
  std::vector<std::string> warnings;  // from reading the cell, each naming its file
};

namespace enc {
struct Cell;
}
// The S-57 reader's cell in the compiler's form.
ChartCell chart_cell_from(enc::Cell&& cell);

// Reads a base cell (.000) with its numbered updates (.001, .002 … beside it).
Result<ChartCell> read_chart_cell_file(const std::string& base_path);

// First attribute of that acronym, or nothing.
const std::string* find_attr(const ChartFeature& f, std::string_view acronym);
// Trimmed text read as a decimal number.
std::optional<double> attr_number(const ChartFeature& f, std::string_view acronym);
// Sign and digits only; anything else (or missing) is 0.
std::int64_t attr_int(const ChartFeature& f, std::string_view acronym);
std::int64_t parse_whole_or_zero(std::string_view text);

}  // namespace navorin
