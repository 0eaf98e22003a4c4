/*
 * Turns metres, degrees and datum codes into words for the user. Depths and heights both pass
 * through one unit conversion, which picks the number of decimals and leaves the rounding to a
 * shared helper. The datum phrases first try a switch with wording of their own, then a table of
 * plain names, then a general ending. Nothing is kept between calls except constant texts.
 */
#include "base/depth_texts.h"

#include <array>
#include <charconv>
#include <cmath>

namespace navorin {
namespace {

// Fixed decimals from the exact binary value; an exact half goes to the even digit.
std::string fixed(double v, int decimals) {
  char buf[64];
  // to_chars writes no closing zero, so the string's end comes from r.ptr. It ignores the locale:
  // the decimal sign is always a point.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string s(buf, r.ptr);
  // This has to come before the "-0" test: -0.04 with one decimal is "-0.0", then "-0", then "0".
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  if (s == "-0") s = "0";  // a value that rounds to nothing has no sign
  return s;
}

std::string format_in(DepthUnit unit, double x) {
  switch (unit) {
    case DepthUnit::feet:
      return fixed(x * 3.28084, 0) + " ft";
    case DepthUnit::fathoms: {
      double v = x / 1.8288;
      // The limit is tested on the converted value before rounding: 12 m is 6.56, shown as "6.6
      // fm", and 20 m is 10.94, shown as "11 fm".
      return fixed(v, std::fabs(v) < 10 ? 1 : 0) + " fm";
    }
    // A unit outside the three named ones is shown in metres too.
    case DepthUnit::metres:
    default:
      return fixed(x, std::fabs(x) < 31 ? 1 : 0) + " m";
  }
}

// The code is the index, so the order of the names must stay. Slot 0 is empty, which leaves 1 to
// 29 as codes with a name.
const char* datum_name(int code) {
  static constexpr std::array<const char*, 30> names = {
      nullptr,
      "Mean low water springs",
      "Mean lower low water springs",
      "Mean sea level",
      "Lowest low water",
      "Mean low water",
      "Lowest low water springs",
      "Approximate mean low water springs",
      "Indian spring low water",
      "Low water springs",
      "Approximate lowest astronomical tide",
      "Nearly lowest low water",
      "Mean lower low water",
      "Low water",
      "Approximate mean low water",
      "Approximate mean lower low water",
      "Mean high water",
      "Mean high water springs",
      "High water",
      "Approximate mean sea level",
      "High water springs",
      "Mean higher high water",
      "Equinoctial spring low water",
      "Lowest astronomical tide",
      "Local datum",
      "International Great Lakes Datum 1985",
      "Mean water level",
      "Lower low water large tide",
      "Higher high water large tide",
      "Nearly highest high water",
  };
  // Tested before the cast, which would turn a negative code into a huge index.
  if (code <= 0 || code >= static_cast<int>(names.size())) return nullptr;
  return names[static_cast<std::size_t>(code)];
}

}  // namespace

std::string format_depth(DepthUnit unit, double metres) { return format_in(unit, metres); }

std::string format_height(DepthUnit unit, double metres) {
  return format_in(unit == DepthUnit::fathoms ? DepthUnit::feet : unit, metres);
}

std::string bearing_text(double degrees) {
  static constexpr std::array<const char*, 8> points = {"north", "northeast", "east", "southeast",
                                                        "south", "southwest", "west", "northwest"};
  double x = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its input: -90 stays -90 and becomes 270 here.
  if (x < 0) x += 360.0;
  long whole = std::lround(x);
  // Each point covers 45 degrees centred on itself, hence the half sector added. 44.6 gives 67.1 /
  // 45, so 1, northeast; 359.7 gives 382.2 / 45, so 8, which the remainder brings back to 0,
  // north.
  long point = static_cast<long>(std::trunc((x + 22.5) / 45.0)) % 8;
  return std::to_string(whole) + "\u00b0 (" + points[static_cast<std::size_t>(point)] + ")";
}

std::string depth_datum_phrase(int code) {
  static const std::string lat_note = "The tide rarely goes lower.";
  static const std::string mllw_note = "Extra-low tides can result in water levels lower than indicated here.";
  switch (code) {
    case 10: return " at about the lowest predicted tide (LAT). " + lat_note;
    case 12: return " at average daily low tide (MLLW). " + mllw_note;
    case 15: return " at about average daily low tide (MLLW). " + mllw_note;
    case 23: return " at the lowest predicted tide (LAT). " + lat_note;
    case 24: return ", measured from the chart's local water level, not from a tide.";
    case 25: return " at the lake's chart level (IGLD 1985). Lake levels change through the year.";
    case 27: return " at about the year's lowest tide (LLWLT). " + lat_note;
    default: break;
  }
  if (const char* name = datum_name(code)) return std::string(" at chart datum: ") + name + ".";
  return " at the chart's datum.";
}

std::string clearance_datum_phrase(int code) {
  static const std::string less_room = "Higher tides leave less room.";
  switch (code) {
    case 3:
    case 19: return " above average sea level (MSL). " + less_room;
    case 16: return " at average high tide (MHW). " + less_room;
    case 17:
    case 20: return " at spring high tide (MHWS). The tide rarely goes higher.";
    case 21: return " at average daily high tide (MHHW). Extra-high tides leave less room.";
    case 24: return ", measured from the chart's local water level.";
    case 25: return " above the lake's chart level (IGLD 1985). Lake levels change through the year.";
    case 28:
    case 29: return " at about the highest tide. The tide rarely goes higher.";
    default: break;
  }
  // 28 and 29 have already returned from the switch above.
  if (code >= 1 && code <= 27) {
    if (const char* name = datum_name(code)) return std::string(" above ") + name + ".";
  }
  // Without a known datum the phrase only ends the sentence.
  return ".";
}

}  // namespace navorin
