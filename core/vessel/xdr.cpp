/*
 * Turns one transducer measurement into a data path and a value in units such as kelvin, pascal or
 * radians. The type letter and unit decide the quantity and the conversion; the name is split at
 * '#' into a key and an instance number, and these pick a path from the known names. Another name
 * still gets a path under sensors.xdr, as long as it has a letter or digit. A measurement with no
 * value, an unusable type or unit, or a result that is not finite yields nothing.
 */
#include <cmath>

#include "vessel/mapping.h"

namespace navorin::vessel {

namespace {

// The order must match the words in quantity_word, which are indexed by these numbers: voltage is
// 2 and words[2] is "voltage". The words also end up in paths, so respelling one moves the data.
enum class Quantity { temperature, pressure, voltage, current, relativeHumidity, currentLevel, angle, revolutions, value };

constexpr std::string_view quantity_word(Quantity q) {
  constexpr std::string_view words[] = {"temperature", "pressure", "voltage", "current", "relativeHumidity",
                                        "currentLevel", "angle", "revolutions", "value"};
  return words[static_cast<int>(q)];
}

// For most types a missing unit stands for the usual one, but a unit that is present and not
// listed rejects the measurement instead of passing it on unconverted. 25 with type C and no unit
// gives 298.15; 1800 with type T gives 30 revolutions per second.
std::optional<std::pair<Quantity, double>> kind_of(char type, std::optional<char> unit, double v) {
  const char u = unit.value_or('\0');
  switch (type) {
    case 'C':
      if (u == 'C' || !unit) return std::pair{Quantity::temperature, v + 273.15};
      if (u == 'K') return std::pair{Quantity::temperature, v};
      break;
    case 'P':
      if (u == 'P' || !unit) return std::pair{Quantity::pressure, v};
      if (u == 'B') return std::pair{Quantity::pressure, v * 100000};
      break;
    case 'U':
      if (u == 'V' || !unit) return std::pair{Quantity::voltage, v};
      break;
    case 'I':
      if (u == 'A' || !unit) return std::pair{Quantity::current, v};
      break;
    case 'H':
      if (u == 'P' || !unit) return std::pair{Quantity::relativeHumidity, v / 100};
      break;
    case 'V':
    case 'E':
      // No default here, unlike the cases above: without an explicit P the number is not known to
      // be a percentage. 75 with P gives 0.75.
      if (u == 'P') return std::pair{Quantity::currentLevel, v / 100};
      break;
    case 'A':
      if (u == 'D' || !unit) return std::pair{Quantity::angle, v * kDegToRad};
      break;
    case 'T':
      if (u == 'R' || !unit) return std::pair{Quantity::revolutions, v / 60};
      break;
    case 'G':
      return std::pair{Quantity::value, v};
    default:
      break;
  }
  return std::nullopt;
}

// These three know ASCII only and do not depend on the locale. A byte of an accented UTF-8 letter
// counts as neither letter nor digit, so it is dropped from keys and ends a word in camel_name.
bool is_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// 0 stands for both no number and an unusable one: " +2 " gives 2, while "2a", "-1" and "300" give
// 0.
unsigned instance_of(std::string_view rest) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (!rest.empty() && ws(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && ws(rest.back())) rest.remove_suffix(1);
  if (!rest.empty() && rest[0] == '+') rest.remove_prefix(1);
  if (rest.empty()) return 0;
  unsigned v = 0;
  for (char c : rest) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Checked after every digit, so v cannot overflow however long the text is.
    if (v > 255) return 0;
  }
  return v;
}

// Each run of letters and digits after the first starts with a capital and the rest is lowered:
// "Fuel Tank#2" becomes "fuelTank2" and "EngineRoom" becomes "engineroom".
std::string camel_name(std::string_view name) {
  std::string out;
  bool first_run = true, in_run = false;
  for (char c : name) {
    if (!is_alnum(c)) {
      // The flag falls only once a run has ended, so leading punctuation does not capitalise the
      // first word.
      if (in_run) first_run = false;
      in_run = false;
      continue;
    }
    out += (!in_run && !first_run) ? upper(c) : lower(c);
    in_run = true;
  }
  return out;
}

bool any_of(std::string_view key, std::initializer_list<std::string_view> names) {
  for (auto n : names)
    if (key == n) return true;
  return false;
}

std::string bank(std::string_view name, unsigned n) { return std::string(name) + (n ? std::to_string(n) : ""); }

// key must already be upper case letters and digits only, as xdr_path makes it. The quantity is
// looked at first since one key can mean different things: OIL is the engine's oil for temperature
// and pressure, but a lubrication tank for currentLevel.
std::optional<std::string> known_path(Quantity q, std::string_view key, unsigned n) {
  const std::string engine = propulsion_prefix(n);
  const std::string num = std::to_string(n);
  const std::string solar = n ? num : "main";
  const std::string batteries = "electrical.batteries.";
  switch (q) {
    case Quantity::temperature:
      if (any_of(key, {"ENGINETEMP", "COOLANT", "ENGINE"})) return engine + ".temperature";
      if (any_of(key, {"ENGINEOIL", "OIL"})) return engine + ".oilTemperature";
      if (key == "EXHAUST") return engine + ".exhaustTemperature";
      if (any_of(key, {"BATT", "BATTERY"})) return batteries + num + ".temperature";
      if (key == "HOUSE") return batteries + bank("house", n) + ".temperature";
      if (any_of(key, {"START", "STARTER"})) return batteries + bank("start", n) + ".temperature";
      if (any_of(key, {"AIR", "AIRTEMP", "OUTSIDE", "ENVOUTAIRT"})) return "environment.outside.temperature";
      if (any_of(key, {"WATER", "SEATEMP", "WATERTEMP", "ENVWATERT"})) return "environment.water.temperature";
      if (any_of(key, {"CABIN", "INSIDE", "SALOON", "ENVINSIDET"})) return "environment.inside.temperature";
      if (key == "ENGINEROOM") return "environment.inside.engineRoom.temperature";
      if (any_of(key, {"FRIDGE", "REFRIGERATOR"})) return "environment.inside.refrigerator.temperature";
      if (key == "FREEZER") return "environment.inside.freezer.temperature";
      break;
    case Quantity::pressure:
      if (any_of(key, {"OIL", "ENGINEOIL", "OILPRESSURE"})) return engine + ".oilPressure";
      if (any_of(key, {"BOOST", "ENGINE"})) return engine + ".boostPressure";
      if (key == "COOLANT") return engine + ".coolantPressure";
      if (any_of(key, {"BARO", "BAROMETER", "AIRPRESSURE", "ENVATMOSP"})) return "environment.outside.pressure";
      break;
    case Quantity::voltage:
    case Quantity::current: {
      const std::string w(quantity_word(q));
      // Only the voltage of an alternator has a path here; its current ends up under sensors.xdr.
      if (q == Quantity::voltage && key == "ALTERNATOR") return engine + ".alternatorVoltage";
      if (any_of(key, {"BATT", "BATTERY"})) return batteries + num + "." + w;
      if (key == "HOUSE") return batteries + bank("house", n) + "." + w;
      if (any_of(key, {"START", "STARTER"})) return batteries + bank("start", n) + "." + w;
      if (key == "SOLAR") return "electrical.solar." + solar + "." + w;
      if (key == "SHORE")
        return q == Quantity::voltage ? "electrical.ac.shore.phase.single.lineNeutralVoltage"
                                      : "electrical.ac.shore.phase.single.current";
      break;
    }
    case Quantity::currentLevel: {
      auto tank = [&](const char* t) { return "tanks." + std::string(t) + "." + num + ".currentLevel"; };
      if (any_of(key, {"FUEL", "DIESEL"})) return tank("fuel");
      if (any_of(key, {"WATER", "FRESHWATER"})) return tank("freshWater");
      if (any_of(key, {"GREYWATER", "GRAYWATER", "WASTEWATER"})) return tank("wasteWater");
      if (any_of(key, {"HOLDING", "BLACKWATER"})) return tank("blackWater");
      if (any_of(key, {"OIL", "LUBRICATION"})) return tank("lubrication");
      if (any_of(key, {"LPG", "GAS", "PROPANE"})) return tank("gas");
      if (key == "LIVEWELL") return tank("liveWell");
      if (key == "BAITWELL") return tank("baitWell");
      break;
    }
    case Quantity::relativeHumidity:
      if (any_of(key, {"AIR", "OUTSIDE", "HUMIDITY"})) return "environment.outside.relativeHumidity";
      if (any_of(key, {"CABIN", "INSIDE", "SALOON"})) return "environment.inside.relativeHumidity";
      break;
    case Quantity::angle:
      if (key == "YAW") return "navigation.attitude.yaw";
      if (any_of(key, {"ROLL", "HEEL"})) return "navigation.attitude.roll";
      if (any_of(key, {"PITCH", "PTCH"})) return "navigation.attitude.pitch";
      if (key == "RUDDER") return "steering.rudderAngle";
      break;
    case Quantity::revolutions:
      if (any_of(key, {"RPM", "ENGINE"})) return engine + ".revolutions";
      break;
    case Quantity::value:
      break;
  }
  return std::nullopt;
}

}  // namespace

// 0 is also what a name without an instance number gives, so such a name means the main engine.
// Numbers from 3 up are used as they are.
std::string propulsion_id(unsigned n) {
  if (n == 0) return "main";
  if (n == 1) return "starboard";
  if (n == 2) return "port";
  return std::to_string(n);
}
std::string propulsion_prefix(unsigned n) { return "propulsion." + propulsion_id(n); }

// "Engine Oil#1" with type C gives key ENGINEOIL and instance 1, hence
// propulsion.starboard.oilTemperature.
std::optional<std::pair<std::string, double>> xdr_path(const marine::XdrMeasurement& m) {
  if (!m.value) return std::nullopt;
  auto kind = kind_of(m.transducer_type, m.unit, *m.value);
  // Tested after the conversion, because scaling can itself overflow: 1e305 bar times 100000 is
  // infinite.
  if (!kind || !std::isfinite(kind->second)) return std::nullopt;
  const std::string_view name = m.name;
  const auto hash = name.find('#');
  std::string key;
  for (char c : name.substr(0, hash))
    if (is_alnum(c)) key += upper(c);
  const unsigned n = hash == std::string_view::npos ? 0 : instance_of(name.substr(hash + 1));
  if (auto p = known_path(kind->first, key, n)) return std::pair{std::move(*p), kind->second};
  // The whole name is used here, number included, so that "Bilge#1" and "Bilge#2" stay apart as
  // bilge1 and bilge2.
  std::string camel = camel_name(name);
  // An empty name would leave an empty part in the middle of the path.
  if (camel.empty()) return std::nullopt;
  return std::pair{"sensors.xdr." + camel + "." + std::string(quantity_word(kind->first)), kind->second};
}

}  // namespace navorin::vessel
