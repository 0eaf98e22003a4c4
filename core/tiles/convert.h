// The feature converter: one cell's S-57 features into the records of the tile layers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "style/style.h"
#include "tiles/chart.h"
#include "tiles/features.h"

namespace navorin {

// Lookup entry for asking which depth areas cover a point. rings is a plain pointer that the entry
// does not own, so the rings must outlive it.
struct DepthAreaEntry {
  const GeoParts* rings = nullptr;
  double drval1 = 0;
  std::array<double, 4> box{};  // min lon, min lat, max lon, max lat of the outer ring
};
struct SoundingDatumArea {
  const GeoParts* rings = nullptr;
  std::array<double, 4> box{};
  std::uint8_t datum = 0;
};

std::optional<DepthAreaEntry> depth_area_entry(const ChartFeature& f);
std::vector<DepthAreaEntry> depth_area_entries(const std::vector<ChartFeature>& features);
// The datum has eight bits, so VERDAT 300 or -1 gives no area instead of a wrapped number.
std::optional<SoundingDatumArea> sounding_datum_area(const ChartFeature& f);
std::vector<SoundingDatumArea> sounding_datum_areas(const ChartCell& cell);
std::optional<double> shallowest_depth_at(const std::vector<DepthAreaEntry>& entries, GeoPoint p);
std::uint8_t sounding_datum_at(const std::vector<SoundingDatumArea>& areas, std::uint8_t cell_datum, GeoPoint p);

// A feature can give no record, one or several, so a position in the result is not a feature
// index; the record's own feature field holds that.
std::vector<TileFeature> convert_cell_features(const ChartCell& cell, std::uint8_t min_zoom, std::uint8_t max_zoom);
std::vector<double> contour_depths(const ChartCell& cell);

// Marks and lights.
struct MarkClass {
  const char* kind;
  const char* category;
  const char* shape_attr;
};
std::optional<MarkClass> classify_mark(std::string_view acronym);
// An unreadable colour is dropped here, not zeroed: "4,x,1" gives colours 4 and 1. BOYSHP 300
// becomes shape 0.
std::optional<MarkSymbol> mark_symbol_of(const ChartFeature& f);
bool mark_symbol_less(const MarkSymbol& a, const MarkSymbol& b);
std::vector<MarkSymbol> distinct_mark_symbols(const std::vector<const ChartCell*>& cells);
std::string light_description(const ChartFeature& f);
std::string format_one_decimal(double v);
std::int64_t colour_code_at(const ChartFeature& f, int index);

// Areas, structures, overhead.
std::optional<std::string> area_kind(std::string_view acronym);
std::vector<std::int64_t> restriction_codes(const ChartFeature& f);
std::string structure_kind(const ChartFeature& f);
std::optional<double> overhead_clearance(const ChartFeature& f);
// Codes are compared whole: "1,12" is not an opening bridge although it contains the digit 2.
bool is_opening_bridge(const std::string* catbrg, const std::string* verccl);
bool bridge_opens(const ChartFeature& f);

}  // namespace navorin
