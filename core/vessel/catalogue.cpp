/*
 * Turns dotted instrument paths into a display name, a value kind, a short label, an explanation
 * and a sort rank. Exact paths are looked up in constant tables first. For names, kinds and
 * labels, a path not found there is split at its dots and handled by family rules for tanks,
 * batteries, engines and the like. The path parts are views into the caller's string and live only
 * during the call, while names and labels are returned as new strings. No mutable state is shared,
 * so calls don't depend on their order.
 */
#include "vessel/catalogue.h"

#include <array>
#include <cstdint>
#include <vector>

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include "base/base.h"

namespace navorin::vessel {

namespace {

// One exact path with its full name and kind. Such a row bypasses both family_name and infer_kind.
struct NameRow {
  std::string_view path, name;
  ValueKind kind;
};
// Rows are scanned from the top, so their order doesn't affect which path is found, but of two
// rows with the same path the first would win. A row can also set a kind the rules would not
// choose: environment.plotter.power is text here, whereas infer_kind would make it power.
constexpr NameRow kNames[] = {
    {"environment.current.drift", "Current speed", ValueKind::speed},
    {"environment.current.setMagnetic", "Current toward (magnetic)", ValueKind::bearing},
    {"environment.current.setTrue", "Current toward", ValueKind::bearing},
    {"environment.depth.belowKeel", "Depth below keel", ValueKind::depth},
    {"environment.depth.belowSurface", "Depth below surface", ValueKind::depth},
    {"environment.depth.belowTransducer", "Depth", ValueKind::depth},
    {"environment.depth.surfaceToTransducer", "Depth sounder below waterline", ValueKind::depth},
    {"environment.depth.transducerToKeel", "Keel below depth sounder", ValueKind::depth},
    {"environment.inside.relativeHumidity", "Cabin humidity", ValueKind::percent},
    {"environment.inside.temperature", "Cabin temperature", ValueKind::temperature},
    {"environment.outside.dewPointTemperature", "Dew point", ValueKind::temperature},
    {"environment.outside.pressure", "Air pressure", ValueKind::air_pressure},
    {"environment.outside.relativeHumidity", "Air humidity", ValueKind::percent},
    {"environment.outside.temperature", "Air temperature", ValueKind::temperature},
    {"environment.plotter.cpu.temperature", "Plotter CPU temperature", ValueKind::temperature},
    {"environment.plotter.cpu.utilisation", "Plotter CPU use", ValueKind::percent},
    {"environment.plotter.disk.utilisation", "Plotter storage use", ValueKind::percent},
    {"environment.plotter.memory.utilisation", "Plotter memory use", ValueKind::percent},
    {"environment.plotter.power", "Plotter power", ValueKind::text},
    {"environment.water.temperature", "Water temperature", ValueKind::temperature},
    {"environment.wind.angleApparent", "Apparent wind angle", ValueKind::angle},
    {"environment.wind.angleTrueGround", "True wind angle (ground)", ValueKind::angle},
    {"environment.wind.angleTrueWater", "True wind angle", ValueKind::angle},
    {"environment.wind.directionMagnetic", "Wind from (magnetic)", ValueKind::bearing},
    {"environment.wind.directionTrue", "Wind from", ValueKind::bearing},
    {"environment.wind.speedApparent", "Apparent wind speed", ValueKind::speed},
    {"environment.wind.speedOverGround", "Wind speed (ground)", ValueKind::speed},
    {"environment.wind.speedTrue", "True wind speed", ValueKind::speed},
    {"navigation.attitude.pitch", "Pitch", ValueKind::angle},
    {"navigation.attitude.roll", "Heel", ValueKind::angle},
    {"navigation.attitude.yaw", "Yaw", ValueKind::bearing},
    {"navigation.courseGreatCircle.nextPoint.angle", "Angle to route point", ValueKind::angle},
    {"navigation.courseGreatCircle.nextPoint.bearingMagnetic", "Bearing to route point (magnetic)", ValueKind::bearing},
    {"navigation.courseGreatCircle.nextPoint.bearingTrue", "Bearing to route point", ValueKind::bearing},
    {"navigation.courseGreatCircle.nextPoint.distance", "Distance to route point", ValueKind::distance},
    {"navigation.courseGreatCircle.nextPoint.velocityMadeGood", "VMG to route point", ValueKind::speed},
    {"navigation.courseOverGroundMagnetic", "Course over ground (magnetic)", ValueKind::bearing},
    {"navigation.courseOverGroundTrue", "Course over ground", ValueKind::bearing},
    {"navigation.courseRhumbline.nextPoint.bearingMagnetic", "Bearing to route point (magnetic)", ValueKind::bearing},
    {"navigation.courseRhumbline.nextPoint.bearingTrue", "Bearing to route point", ValueKind::bearing},
    {"navigation.courseRhumbline.nextPoint.distance", "Distance to route point", ValueKind::distance},
    {"navigation.courseRhumbline.nextPoint.velocityMadeGood", "VMG to route point", ValueKind::speed},
    {"navigation.gnss.antennaAltitude", "GPS antenna height", ValueKind::distance},
    {"navigation.gnss.horizontalDilution", "GPS precision (HDOP)", ValueKind::number},
    {"navigation.gnss.satellites", "Satellites", ValueKind::number},
    {"navigation.headingCompass", "Compass heading", ValueKind::bearing},
    {"navigation.headingMagnetic", "Heading (magnetic)", ValueKind::bearing},
    {"navigation.headingTrue", "Heading", ValueKind::bearing},
    {"navigation.log", "Log", ValueKind::distance},
    {"navigation.magneticDeviation", "Magnetic deviation", ValueKind::angle},
    {"navigation.magneticVariation", "Magnetic variation", ValueKind::angle},
    {"navigation.rateOfTurn", "Rate of turn", ValueKind::angle},
    {"navigation.speedOverGround", "Speed over ground", ValueKind::speed},
    {"navigation.speedThroughWater", "Speed through water", ValueKind::speed},
    {"navigation.state", "Underway", ValueKind::text},
    {"navigation.trip.log", "Trip log", ValueKind::distance},
    {"steering.autopilot.state", "Autopilot", ValueKind::text},
    {"steering.autopilot.target.headingMagnetic", "Autopilot heading (magnetic)", ValueKind::bearing},
    {"steering.autopilot.target.headingTrue", "Autopilot heading", ValueKind::bearing},
    {"steering.rudderAngle", "Rudder", ValueKind::angle},
};

struct ShortRow {
  std::string_view path, label;
};
// Labels needn't be unique: the great circle and rhumb line bearings both read BRG. Some paths in
// kNames, such as navigation.state, have no row here and so get no label.
constexpr ShortRow kShorts[] = {
    {"environment.current.drift", "DRIFT"},
    {"environment.current.setMagnetic", "SET M"},
    {"environment.current.setTrue", "SET"},
    {"environment.depth.belowKeel", "DBK"},
    {"environment.depth.belowSurface", "DBS"},
    {"environment.depth.belowTransducer", "DBT"},
    {"environment.outside.pressure", "BARO"},
    {"environment.outside.relativeHumidity", "RH"},
    {"environment.outside.temperature", "AIR"},
    {"environment.plotter.cpu.temperature", "CPU TEMP"},
    {"environment.plotter.cpu.utilisation", "CPU"},
    {"environment.plotter.disk.utilisation", "DISK"},
    {"environment.plotter.memory.utilisation", "MEM"},
    {"environment.water.temperature", "SEA"},
    {"environment.wind.angleApparent", "AWA"},
    {"environment.wind.angleTrueWater", "TWA"},
    {"environment.wind.directionMagnetic", "TWD M"},
    {"environment.wind.directionTrue", "TWD"},
    {"environment.wind.speedApparent", "AWS"},
    {"environment.wind.speedTrue", "TWS"},
    {"navigation.attitude.pitch", "PITCH"},
    {"navigation.attitude.roll", "HEEL"},
    {"navigation.attitude.yaw", "YAW"},
    {"navigation.courseGreatCircle.nextPoint.angle", "STEER"},
    {"navigation.courseGreatCircle.nextPoint.bearingMagnetic", "BRG M"},
    {"navigation.courseGreatCircle.nextPoint.bearingTrue", "BRG"},
    {"navigation.courseGreatCircle.nextPoint.distance", "DIST"},
    {"navigation.courseGreatCircle.nextPoint.velocityMadeGood", "VMG"},
    {"navigation.courseOverGroundMagnetic", "COG M"},
    {"navigation.courseOverGroundTrue", "COG"},
    {"navigation.courseRhumbline.nextPoint.bearingMagnetic", "BRG M"},
    {"navigation.courseRhumbline.nextPoint.bearingTrue", "BRG"},
    {"navigation.courseRhumbline.nextPoint.distance", "DIST"},
    {"navigation.courseRhumbline.nextPoint.velocityMadeGood", "VMG"},
    {"navigation.gnss.horizontalDilution", "HDOP"},
    {"navigation.gnss.satellites", "SATS"},
    {"navigation.headingCompass", "CMP"},
    {"navigation.headingMagnetic", "HDG M"},
    {"navigation.headingTrue", "HDG"},
    {"navigation.log", "LOG"},
    {"navigation.magneticVariation", "VAR"},
    {"navigation.rateOfTurn", "ROT"},
    {"navigation.speedOverGround", "SOG"},
    {"navigation.speedThroughWater", "STW"},
    {"navigation.trip.log", "TRIP"},
    {"steering.autopilot.state", "AP"},
    {"steering.autopilot.target.headingMagnetic", "AP HDG M"},
    {"steering.autopilot.target.headingTrue", "AP HDG"},
    {"steering.rudderAngle", "RUD"},
};

// These texts are constants with static storage, which lets instrument_about return a view without
// copying. Several serve more than one path, so a change of wording shows up wherever kAbout
// refers to the constant.
constexpr std::string_view kAboutHeadingTrue =
    "Where the bow points, from true north: the compass's heading corrected for the boat's own magnetism and the local variation.";
constexpr std::string_view kAboutHeadingMagnetic =
    "Where the bow points, from magnetic north: the compass's heading corrected for the boat's own magnetism.";
constexpr std::string_view kAboutCompass =
    "What the compass itself reads, before it's corrected for the boat's own magnetism (deviation).";
constexpr std::string_view kAboutYaw = "Where the bow points, from a motion sensor.";
constexpr std::string_view kAboutCogTrue =
    "Where the boat is actually going over the ground, from the GPS. It differs from the heading when current or wind push the boat sideways.";
constexpr std::string_view kAboutCogMagnetic =
    "Where the boat is actually going over the ground, from the GPS, from magnetic north.";
constexpr std::string_view kAboutSet = "The direction the current flows toward.";
constexpr std::string_view kAboutWindTrue = "The compass direction the true wind blows from, as a forecast gives it.";
constexpr std::string_view kAboutWindMagnetic = "The compass direction the true wind blows from, from magnetic north.";
constexpr std::string_view kAboutAutopilot = "The heading the autopilot is set to steer.";
constexpr std::string_view kAboutSteer =
    "How far to turn, to port or starboard, to head straight for the next route point from where the boat is going now.";
constexpr std::string_view kAboutDistance = "How far the boat is from the next point of the route being followed.";
constexpr std::string_view kAboutBearing = "The direction from the boat to the next point of the route being followed.";
constexpr std::string_view kAboutVmg =
    "How fast the boat is closing on the next route point: the part of its speed that takes it there.";

struct AboutRow {
  std::string_view path, text;
};
// There is no family rule behind this table: a path without a row has no explanation.
constexpr AboutRow kAbout[] = {
    {"navigation.headingTrue", kAboutHeadingTrue},
    {"navigation.headingMagnetic", kAboutHeadingMagnetic},
    {"navigation.headingCompass", kAboutCompass},
    {"navigation.attitude.yaw", kAboutYaw},
    {"navigation.courseOverGroundTrue", kAboutCogTrue},
    {"navigation.courseOverGroundMagnetic", kAboutCogMagnetic},
    {"environment.current.setTrue", kAboutSet},
    {"environment.current.setMagnetic", kAboutSet},
    {"environment.wind.directionTrue", kAboutWindTrue},
    {"environment.wind.directionMagnetic", kAboutWindMagnetic},
    {"steering.autopilot.target.headingTrue", kAboutAutopilot},
    {"steering.autopilot.target.headingMagnetic", kAboutAutopilot},
    {"navigation.courseGreatCircle.nextPoint.angle", kAboutSteer},
    {"navigation.courseGreatCircle.nextPoint.distance", kAboutDistance},
    {"navigation.courseRhumbline.nextPoint.distance", kAboutDistance},
    {"navigation.courseGreatCircle.nextPoint.bearingTrue", kAboutBearing},
    {"navigation.courseGreatCircle.nextPoint.bearingMagnetic", kAboutBearing},
    {"navigation.courseRhumbline.nextPoint.bearingTrue", kAboutBearing},
    {"navigation.courseRhumbline.nextPoint.bearingMagnetic", kAboutBearing},
    {"navigation.courseGreatCircle.nextPoint.velocityMadeGood", kAboutVmg},
    {"navigation.courseRhumbline.nextPoint.velocityMadeGood", kAboutVmg},
};

// The position in this list is the rank, so moving an entry changes the sort order. The last two
// paths have no row in kNames and get their names from the family rules: "House battery voltage"
// and "Engine speed".
constexpr std::string_view kRanked[] = {
    "navigation.speedOverGround",       "navigation.headingTrue",
    "navigation.courseOverGroundTrue",  "environment.depth.belowTransducer",
    "environment.depth.belowKeel",      "environment.depth.belowSurface",
    "environment.wind.speedApparent",   "environment.wind.angleApparent",
    "environment.wind.speedTrue",       "environment.wind.directionTrue",
    "navigation.speedThroughWater",     "environment.water.temperature",
    "electrical.batteries.house.voltage", "propulsion.main.revolutions",
};

// Works for the row types that have a path member, with the table length deduced from the array.
// The result points into the constant table and is null when nothing matches. Matching is exact
// and case-sensitive.
template <typename Row, std::size_t N>
const Row* lookup(const Row (&rows)[N], std::string_view path) {
  for (const Row& r : rows)
    if (r.path.size() == path.size() && r.path == path) return &r;
  return nullptr;
}

// Returns at least one part, which infer_kind relies on when it reads the last one. Empty parts
// are kept: "" gives one empty part, and "a..b" gives "a", "" and "b". The parts are views into
// path, which must outlive them.
std::vector<std::string_view> split_parts(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    auto dot = path.find('.', start);
    if (dot == std::string_view::npos) {
      // After a trailing dot, start equals the length; substr allows that and gives an empty last
      // part.
      parts.push_back(path.substr(start));
      return parts;
    }
    parts.push_back(path.substr(start, dot - start));
    start = dot + 1;
  }
}

// Tells numbered instances from named ones: "1" gives 1, "house" gives nothing.
std::optional<std::uint32_t> part_number(std::string_view s) { return plus_u32(s); }

// Paths count from 0 and people from 1, so 0 becomes "1". The sum is done in 64 bits so that
// 4294967295 becomes "4294967296" and doesn't wrap to 0.
std::string counted(std::uint32_t n) { return std::to_string(static_cast<std::uint64_t>(n) + 1); }

// The first character in upper case: ASCII directly, anything else through ICU's full mapping.
std::string capitalised(std::string s) {
  if (s.empty()) return s;
  const auto c0 = static_cast<unsigned char>(s[0]);
  if (c0 < 0x80) {
    if (c0 >= 'a' && c0 <= 'z') s[0] = static_cast<char>(c0 - 'a' + 'A');
    return s;
  }
  std::int32_t i = 0;
  UChar32 c = 0;
  // Moves i past one whole character, so i ends as its length in bytes. For "é" that is 2.
  // Malformed UTF-8 gives a negative c, and the text is then returned unchanged.
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(s.data()), i, static_cast<std::int32_t>(s.size()), c);
  if (c < 0) return s;
  std::string first;
  // The upper-case form can be longer than the original, as "ß" becomes "SS", so the string is
  // rebuilt instead of overwritten. The root locale keeps the result independent of the device's
  // language.
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), i)).toUpper(icu::Locale::getRoot()).toUTF8String(first);
  return first + s.substr(static_cast<std::size_t>(i));
}

// Bytes of multi-byte UTF-8 characters lie outside a to z and pass through untouched.
std::string ascii_upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}


// The starter battery is named for what it serves, so three ids share "Engine". Other ids are
// split into words: "bowThruster" gives "Bow thruster".
std::string battery_id_name(std::string_view id) {
  if (id == "starter" || id == "engine" || id == "start") return "Engine";
  return capitalised(camel_words(id));
}
// "0" gives "Battery 1", "house" gives "House battery" and "starter" gives "Engine battery".
std::string battery_name(std::string_view id) {
  if (auto n = part_number(id)) return "Battery " + counted(*n);
  return battery_id_name(id) + " battery";
}
// "0" gives "BAT 1" and "house" gives "HOUSE". The capital that battery_id_name adds does no harm,
// since camel_words turns it into a space and a small letter and then trims the space.
std::string battery_short(std::string_view id) {
  if (auto n = part_number(id)) return "BAT " + counted(*n);
  return upper_words(battery_id_name(id));
}
// Fixed names are returned as they stand; the word "tank" is added only to types not listed, so
// "hydraulic" gives "Hydraulic tank". Matching is case-sensitive.
std::string tank_type_name(std::string_view t) {
  if (t == "gas") return "Propane";
  if (t == "fuel") return "Fuel";
  if (t == "liveWell") return "Live well";
  if (t == "baitWell") return "Bait well";
  if (t == "freshWater") return "Fresh water";
  if (t == "wasteWater") return "Gray water";
  if (t == "blackWater") return "Holding tank";
  if (t == "lubrication") return "Oil tank";
  return capitalised(camel_words(t)) + " tank";
}
// The suffix brings its own leading space, so callers append it directly. Instance 0 gets none,
// which leaves a boat's first tank unnumbered: "0" gives "", "1" gives " 2" and "portAft" gives "
// port aft".
std::string tank_instance_suffix(std::string_view i) {
  if (auto n = part_number(i)) return *n == 0 ? std::string() : " " + counted(*n);
  return " " + camel_words(i);
}
// The main panel needs no qualifier; an id such as "cabinTop" gives " (cabin top)".
std::string solar_suffix(std::string_view id) {
  if (id == "0" || id == "main") return "";
  return " (" + camel_words(id) + ")";
}
std::string engine_name(std::string_view id) {
  if (id == "0" || id == "main") return "Engine";
  // The zero test still matters after the line above, because "00" and "+0" also parse as 0. "1"
  // gives "Engine 2".
  if (auto n = part_number(id)) return *n == 0 ? "Engine" : "Engine " + counted(*n);
  if (id == "port") return "Port engine";
  if (id == "starboard") return "Starboard engine";
  if (id == "gen" || id == "genset" || id == "generator") return "Generator";
  return capitalised(camel_words(id)) + " engine";
}

// Joins the parts from index from onward and splits their camel case: "capacity" and
// "timeRemaining" give "capacity time remaining". When from is past the end the result is empty,
// and joined() then adds no space.
std::string rest_of(const std::vector<std::string_view>& parts, std::size_t from) {
  std::string joined;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (i > from) joined += ' ';
    joined += parts[i];
  }
  return camel_words(joined);
}
// No trailing space when nothing follows the family name.
std::string joined(std::string a, const std::string& rest) { return rest.empty() ? a : a + " " + rest; }

// The size test must come first: the subtraction is unsigned and would wrap if s were shorter than
// e. starts_with needs no such test because substr cuts the length to what is there.
bool ends_with(std::string_view s, std::string_view e) { return s.size() >= e.size() && s.substr(s.size() - e.size()) == e; }
bool starts_with(std::string_view s, std::string_view b) { return s.substr(0, b.size()) == b; }

// Guesses the kind mostly from the last part, and the first matching rule wins. The last part is
// in lower case, so literals compared with l must be too, while those compared with path keep
// their case.
ValueKind infer_kind(std::string_view path, const std::vector<std::string_view>& parts) {
  const std::string l = ascii_lower(parts.back());
  if (ends_with(l, "voltage")) return ValueKind::voltage;
  // Electric current; paths that begin with environment.current describe moving water and are left
  // to the later rules.
  if (l == "current" && !starts_with(path, "environment.current")) return ValueKind::current;
  if (ends_with(l, "temperature")) return ValueKind::temperature;
  // The same ending means air pressure under environment and, for example, oil pressure under
  // propulsion.
  if (ends_with(l, "pressure")) return starts_with(path, "environment.") ? ValueKind::air_pressure : ValueKind::pressure;
  if (l == "stateofcharge" || l == "currentlevel" || ends_with(l, "humidity") || ends_with(l, "load"))
    return ValueKind::percent;
  // Only a rate below a fuel part is a flow; other rates fall through to number.
  if (l == "rate" && path.find(".fuel.") != std::string_view::npos) return ValueKind::flow;
  if (l == "ratio") return ValueKind::percent;
  if (l == "power") return ValueKind::power;
  if (l == "runtime" || l == "timeremaining") return ValueKind::hours;
  if (l == "utilisation" || l == "utilization") return ValueKind::percent;
  if (l == "revolutions") return ValueKind::rpm;
  if (starts_with(l, "speed") || l == "drift") return ValueKind::speed;
  if (starts_with(l, "heading") || starts_with(l, "course") || starts_with(l, "direction") || l == "settrue")
    return ValueKind::bearing;
  if (starts_with(l, "angle") || ends_with(l, "angle")) return ValueKind::angle;
  // Comes after the tests on the last part, so a temperature below a depth part is still a
  // temperature.
  if (path.find(".depth.") != std::string_view::npos) return ValueKind::depth;
  return ValueKind::number;
}

// Builds a name from the shape of the path. Specific shapes must stand before the general ones of
// the same family, since the first match returns. The result may start with a small letter;
// instrument_name capitalises it.
std::string family_name(const std::vector<std::string_view>& p) {
  const std::size_t n = p.size();
  // tanks.fuel.0.currentLevel gives "Fuel level" and tanks.fuel.1.currentLevel gives "Fuel 2
  // level". Without this rule the next one would end them in "current level".
  if (n == 4 && p[0] == "tanks" && p[3] == "currentLevel")
    return tank_type_name(p[1]) + tank_instance_suffix(p[2]) + " level";
  if (n >= 3 && p[0] == "tanks") return joined(tank_type_name(p[1]) + tank_instance_suffix(p[2]), rest_of(p, 3));
  // The core id is shown as it stands in the path, not counted up from 1 as batteries and engines
  // are.
  if (n == 6 && p[0] == "environment" && p[1] == "plotter" && p[2] == "cpu" && p[3] == "core" && p[5] == "utilisation")
    return "Plotter CPU core " + std::string(p[4]) + " use";
  // electrical.batteries.0.capacity.stateOfCharge gives "Battery 1 charge"; the general battery
  // rule below would say "capacity state of charge".
  if (n == 5 && p[0] == "electrical" && p[1] == "batteries" && p[3] == "capacity" && p[4] == "stateOfCharge")
    return battery_name(p[2]) + " charge";
  // The place or quantity leads: environment.inside.fridge.temperature gives "Fridge temperature".
  if (n >= 3 && p[0] == "environment" && p[1] == "inside") return joined(capitalised(camel_words(p[2])), rest_of(p, 3));
  if (n >= 3 && p[0] == "electrical" && p[1] == "solar") return joined("Solar" + solar_suffix(p[2]), rest_of(p, 3));
  if (n >= 3 && p[0] == "electrical" && p[1] == "batteries") return joined(battery_name(p[2]), rest_of(p, 3));
  if (n >= 2 && p[0] == "propulsion") {
    // The plain wording is the default, and the shapes below replace it with shorter words.
    // propulsion.port.runTime gives "Port engine hours", and a path that ends at the engine id
    // gives just the engine's name.
    std::string rest = rest_of(p, 2);
    if (n == 4 && p[2] == "transmission" && p[3] == "gear") rest = "gear";
    if (n == 4 && p[2] == "fuel" && p[3] == "rate") rest = "fuel use";
    if (n == 3 && p[2] == "runTime") rest = "hours";
    if (n == 3 && p[2] == "engineLoad") rest = "load";
    if (n == 3 && p[2] == "revolutions") rest = "speed";
    return joined(engine_name(p[1]), rest);
  }
  // Needed before the last line, which reads the part before the last one.
  if (n == 1) return camel_words(p[0]);
  // The last two parts usually say enough: navigation.anchor.maxRadius gives "anchor max radius".
  return camel_words(std::string(p[n - 2]) + " " + std::string(p[n - 1]));
}

}  // namespace

std::string_view value_kind_word(ValueKind k) {
  // Indexed by the numeric value of ValueKind, so the words must stay in the order of the
  // enumerators, and a new kind needs its word at the same position. The views refer to constants
  // and stay valid.
  static constexpr std::string_view words[] = {
      "speed",   "bearing",  "angle", "depth", "distance", "temperature", "voltage", "current", "percent",
      "pressure", "air_pressure", "rpm", "flow", "hours", "power", "number", "text",
  };
  return words[static_cast<std::size_t>(k)];
}

// Each ASCII capital becomes a space and its small letter: "stateOfCharge" gives "state of
// charge". Runs of capitals are split letter by letter, so "GPS" gives "g p s". Other bytes,
// digits included, pass through.
std::string camel_words(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 4);
  for (char c : s) {
    if (c >= 'A' && c <= 'Z') {
      out += ' ';
      out += static_cast<char>(c - 'A' + 'a');
    } else {
      out += c;
    }
  }
  // A leading capital leaves a space in front, so the ends are trimmed: "House" gives "house". The
  // explicit list doesn't depend on the C locale and accepts negative char values, which isspace
  // does not.
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t b = 0, e = out.size();
  while (b < e && ws(out[b])) ++b;
  while (e > b && ws(out[e - 1])) --e;
  return out.substr(b, e - b);
}

std::string upper_words(std::string_view s) { return ascii_upper(camel_words(s)); }

// A kNames row supplies both name and kind; otherwise both are derived from the parts.
// electrical.batteries.house.voltage has no row and gives "House battery voltage" with kind
// voltage.
std::pair<std::string, ValueKind> instrument_name(std::string_view path, bool value_is_text) {
  std::string name;
  ValueKind kind;
  if (const NameRow* r = lookup(kNames, path)) {
    name = std::string(r->name);
    kind = r->kind;
  } else {
    auto parts = split_parts(path);
    kind = infer_kind(path, parts);
    name = family_name(parts);
  }
  // The table names already begin with a capital, so this matters for names from family_name.
  name = capitalised(std::move(name));
  // Comes last so that a text value overrides the kind from either source; the name stays the
  // same.
  if (value_is_text) kind = ValueKind::text;
  return {std::move(name), kind};
}

// Returns nothing when neither the table nor a family shape has a label, so callers must handle a
// path without one.
std::optional<std::string> instrument_short(std::string_view path) {
  if (const ShortRow* r = lookup(kShorts, path)) return std::string(r->label);
  auto p = split_parts(path);
  const std::size_t n = p.size();
  // propulsion.0.revolutions gives "RPM", instance 1 gives "RPM 2" and port gives "RPM PORT".
  if (n == 3 && p[0] == "propulsion" && p[2] == "revolutions") {
    if (p[1] == "0" || p[1] == "main") return "RPM";
    if (auto num = part_number(p[1])) return "RPM " + counted(*num);
    return "RPM " + upper_words(p[1]);
  }
  // tanks.freshWater.0.currentLevel gives "FRESH WATER", and instance 1 gives "FRESH WATER 2".
  if (n == 4 && p[0] == "tanks" && p[3] == "currentLevel")
    return upper_words(tank_type_name(p[1])) + tank_instance_suffix(p[2]);
  // The unit letter tells the two labels of one battery apart: house gives "HOUSE V" and "HOUSE
  // A". Other four-part battery paths fall through and get no label.
  if (n == 4 && p[0] == "electrical" && p[1] == "batteries") {
    if (p[3] == "voltage") return battery_short(p[2]) + " V";
    if (p[3] == "current") return battery_short(p[2]) + " A";
  }
  if (n == 5 && p[0] == "electrical" && p[1] == "batteries" && p[3] == "capacity" && p[4] == "stateOfCharge")
    return battery_short(p[2]) + " %";
  return std::nullopt;
}

std::optional<std::string_view> instrument_about(std::string_view path) {
  if (const AboutRow* r = lookup(kAbout, path)) return r->text;
  return std::nullopt;
}

// A lower rank comes first: navigation.speedOverGround gives 0.
int path_rank(std::string_view path) {
  for (std::size_t i = 0; i < std::size(kRanked); ++i)
    if (kRanked[i].size() == path.size() && kRanked[i] == path) return static_cast<int>(i);
  // The list holds 14 paths with ranks 0 to 13, so unlisted paths share the rank just after them.
  // This number must grow with kRanked, or an added entry would tie with the unlisted ones.
  return 14;
}

// Parses a whole string of decimal digits with one optional plus sign. "+7" and "007" both give 7,
// while "", "+", "-1" and "1a" give nothing.
std::optional<std::uint32_t> plus_u32(std::string_view s) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Checked after each digit, so v is at most 4294967295 before the next multiplication and
    // can't overflow 64 bits. 4294967295 is accepted and 4294967296 is refused.
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

}  // namespace navorin::vessel
