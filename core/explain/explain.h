// Plain-English explanations of what is charted at a tapped spot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/base.h"
#include "tiles/tiles.h"

namespace navorin {

// A drawn sample of how the object looks on the chart. An absent fill is written to the state JSON
// as null, not left out, and the numbers are written as decimals.
struct Swatch {
  std::string shape = "area";  // "area" or "line"
  std::optional<std::string> fill;
  double fill_opacity = 1.0;
  std::optional<std::string> line;
  double width = 1.0;
  std::vector<double> dash;
  double opacity = 1.0;
  bool wave = false;
};

// One entry in the answer for a spot. Bridges put their clearances and the mast check in callout,
// while other overhead objects put them in lines. The order of lines is the order in which they
// are read.
struct Explanation {
  std::string title;
  std::optional<std::string> name;
  std::vector<std::string> lines;
  std::vector<std::string> callout;
  std::optional<Swatch> swatch;
  std::optional<std::string> icon;
  bool warning = false;
};

// Depths and heights here are metres whatever depth_unit says, because they are compared with
// charted metres; the unit changes just the wording. Callers fill this struct by position, so the
// order of the fields matters.
struct ExplainContext {
  double safety_depth = 5;
  // Used by explain_danger to choose the isolated-danger icon, not for the warning text.
  double safety_contour = 5;
  // Zero means no mast height is set, which leaves out the mast check.
  double mast_height = 0;
  DepthUnit depth_unit = DepthUnit::metres;
};

struct ExplainAnswer {
  std::vector<Explanation> entries;
  std::optional<std::string> note;
  std::vector<ExplainReading> readings;
};

inline constexpr const char* kNoChartsNote = "No charts on this device yet.";
inline constexpr const char* kChartsPreparingNote = "The charts are being prepared for this. Try again in a minute.";

ExplainAnswer explain_spot(const std::string& path, DepthUnit unit, double lat, double lon, double zoom,
                           double radius_m, double safety_depth, double mast_height);
std::vector<Explanation> explain_features(const std::vector<ExplainFeature>& features, const ExplainContext& ctx);
std::string position_text(double lat, double lon);

// The "explain" state section.
std::string explain_section_json(std::uint64_t seq, double lat, double lon, const ExplainAnswer& answer);
void write(JsonWriter& w, const Explanation& e);

// Common pieces.
Swatch area_swatch(std::optional<std::pair<std::string, double>> fill,
                   std::optional<std::string> line = std::nullopt, std::vector<double> dash = {}, double width = 1.0,
                   double opacity = 1.0);
std::string upper_first(std::string_view text);
std::vector<std::string> note_lines(const ExplainFeature& f);
// Accepts surrounding spaces and a minus sign. A lone sign, a decimal such as 1.5 or a number too
// big for 64 bits gives nothing.
std::optional<std::int64_t> parse_int(std::string_view text);
// explain_mark passes the mark as the sole other feature and takes in the lights for which this is
// false.
bool farther_than_2m(const ExplainFeature& f, const std::vector<const ExplainFeature*>& others);
std::optional<std::string> feature_name(const ExplainFeature& f);
std::vector<std::int64_t> attr_list(const ExplainFeature& f, const char* key);

// The families.
Explanation explain_mark(const ExplainFeature& f, const ExplainContext& ctx, const std::vector<ExplainFeature>& all);
Explanation explain_light(const ExplainFeature& f, const ExplainContext& ctx);
// Starts in lower case and ends with a full stop, so it can follow "Light: " or be capitalised for
// an entry of its own.
std::string light_description(const ExplainFeature& f, DepthUnit unit);
std::string light_label(const ExplainFeature& f);
std::string colour_list_text(const std::vector<std::int64_t>& codes);
Explanation explain_sounding(const ExplainFeature& f, const ExplainContext& ctx);
std::vector<ExplainReading> explain_depth_and_safety(const std::vector<ExplainFeature>& features,
                                                     const ExplainContext& ctx, const std::optional<DepthArea>& area);
Explanation explain_area(const ExplainFeature& f);
Explanation explain_danger(const ExplainFeature& f, const ExplainContext& ctx);
Explanation explain_structure(const ExplainFeature& f);
// The list may hold f itself. It is skipped by address, so f must be the listed object and not a
// copy.
Explanation explain_overhead(const ExplainFeature& f, const std::vector<const ExplainFeature*>& overhead,
                             DepthUnit unit, double mast_height);

}  // namespace navorin

// The folder's other headers, for the folders that use them (last: they build on the above).
#include "explain/ahead.h"
