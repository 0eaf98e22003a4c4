// Depth, height and bearing texts in the user's unit, the plain-word phrases for charted
// vertical datums, and the charted readings at a tapped spot that the tide answer restates.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace navorin {

// The setting "units.depth": metres, feet or fathoms.
enum class DepthUnit { metres = 0, feet = 1, fathoms = 2 };

// One charted figure at the tapped spot. Depths in metres below chart datum (negative when
// it dries); clearances in metres above the chart's vertical datum.
struct ExplainReading {
  enum class Kind { depth, area, clearance };
  Kind kind = Kind::depth;
  double value = 0;                 // depth or clearance; for an area its shallow bound drval1
  std::optional<double> drval2;     // area only: the deeper bound when charted
  std::optional<std::string> label; // the title of the explanation entry it belongs to
  std::uint8_t datum = 0;           // S-57 VERDAT code
};

std::string format_depth(DepthUnit unit, double metres);
// Heights and clearances: as format_depth, but feet where depths are in fathoms.
std::string format_height(DepthUnit unit, double metres);
// "45° (northeast)".
std::string bearing_text(double degrees);
// The words after a charted depth, starting with a blank or a comma.
std::string depth_datum_phrase(int verdat);
// The words after a charted clearance or height.
std::string clearance_datum_phrase(int verdat);

}  // namespace navorin
