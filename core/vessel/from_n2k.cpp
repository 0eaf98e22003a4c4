/*
 * Turns one decoded NMEA 2000 message into a delta of path values. AIS messages go to
 * map_ais_message and only have their source label replaced. For the others, map_fields picks the
 * branch for the message type and collects values in an Out, whose methods drop absent and
 * non-finite numbers. If nothing was collected there is no delta; otherwise the values are moved
 * into one update for the own vessel. Numbers are stored in the units they arrive in, with angles
 * in radians.
 */
#include <cmath>

#include "vessel/mapping.h"

namespace navorin::vessel {

namespace {

using namespace marine;
using n2k::Num;

constexpr double kPi = 3.141592653589793;

// Collects the values of one message. The methods do the presence checks, so the branches in
// map_fields can pass optional fields straight in.
struct Out {
  std::vector<PathValue> values;
  // An absent, NaN or infinite number adds nothing, which also means that a message made up of
  // such fields yields no delta.
  void num(std::string_view path, const Num& v) {
    if (v && std::isfinite(*v)) values.push_back(PathValue{PathKey::from_text(path), Value{*v}});
  }
  // Both coordinates must be finite, or the whole position is left out. The third member of
  // Position stays empty, as altitude goes to a path of its own.
  void pos(const n2k::Pos& p) {
    if (p && std::isfinite(p->lat) && std::isfinite(p->lon))
      values.push_back(PathValue{Known::Position, Value{Position{p->lat, p->lon, std::nullopt}}});
  }
  // Same checks as pos, for a position that is not the vessel's own, such as the next waypoint.
  void pos_at(std::string_view path, const n2k::Pos& p) {
    if (p && std::isfinite(p->lat) && std::isfinite(p->lon))
      values.push_back(PathValue{PathKey::from_text(path), Value{Position{p->lat, p->lon, std::nullopt}}});
  }
};

// Sources not listed give no path, and the caller then drops the reading. The instance matters
// only for source 14, where it selects the engine: instance 1 gives
// propulsion.1.exhaustTemperature.
std::optional<std::string> temperature_path(std::uint8_t source, std::uint8_t instance) {
  switch (source) {
    case 0: return "environment.water.temperature";
    case 1: return "environment.outside.temperature";
    case 2: return "environment.inside.temperature";
    case 3: return "environment.inside.engineRoom.temperature";
    case 4: return "environment.inside.mainCabin.temperature";
    case 7: return "environment.inside.refrigerator.temperature";
    case 8: return "environment.inside.heating.temperature";
    case 9: return "environment.outside.dewPointTemperature";
    case 13: return "environment.inside.freezer.temperature";
    case 14: return "propulsion." + std::to_string(instance) + ".exhaustTemperature";
    default: return std::nullopt;
  }
}

// The type is the index into the table, so the order of the names is fixed. Types above 5 give
// null, and the caller skips the tank.
const char* fluid_name(std::uint8_t t) {
  static constexpr const char* names[] = {"fuel", "freshWater", "wasteWater", "liveWell", "lubrication", "blackWater"};
  return t <= 5 ? names[t] : nullptr;
}

// Methods 1 to 8 map to entries 0 to 7, so 4 gives "RTK fixed integer". Anything else gives null
// and no text is stored.
const char* gnss_method(std::uint8_t m) {
  static constexpr const char* texts[] = {"GNSS Fix", "DGNSS fix", "Precise GNSS", "RTK fixed integer",
                                          "RTK float", "Estimated (DR) mode", "Manual input", "Simulator mode"};
  return m >= 1 && m <= 8 ? texts[m - 1] : nullptr;
}

// A course of a full circle or more is no course (as from AIS).
Num course(Num c) {
  // Written as a negated "less than" so that NaN is refused too, since any comparison with NaN is
  // false.
  if (c && !(*c < kTwoPi)) return std::nullopt;
  return c;
}

// Brings an angle from the 0 to 2 pi range to a signed one around the bow: 5.5 becomes about
// -0.78, while pi itself stays. An empty value passes through.
Num reduced(Num a) {
  if (a && *a > kPi) *a -= kTwoPi;
  return a;
}

// Picks the path for a value that may refer to true or magnetic north. Without a reference the
// value can't be placed, so the result is null and callers must test it before use. Every
// reference other than True takes the magnetic path.
const char* by_reference(const n2k::Ref& r, const char* if_true, const char* if_magnetic) {
  if (!r) return nullptr;
  return *r == N2kReference::True ? if_true : if_magnetic;
}

// The lambda is compiled once for each message type, and if constexpr keeps only the matching
// branch, so a branch can use fields that exist in its type alone. A type with no branch adds
// nothing. A return inside a branch ends only the lambda, and values added before it stay in o.
void map_fields(const N2kMessage& msg, Out& o) {
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, n2k::Rudder>) {
          o.num("steering.rudderAngle", m.position);
        } else if constexpr (std::is_same_v<M, n2k::VesselHeading>) {
          // Only the heading depends on the reference; deviation and variation are stored without
          // one.
          if (auto p = by_reference(m.reference, "navigation.headingTrue", "navigation.headingMagnetic")) o.num(p, m.heading);
          o.num("navigation.magneticDeviation", m.deviation);
          o.num("navigation.magneticVariation", m.variation);
        } else if constexpr (std::is_same_v<M, n2k::RateOfTurn>) {
          o.num("navigation.rateOfTurn", m.rate);
        } else if constexpr (std::is_same_v<M, n2k::Attitude>) {
          o.num("navigation.attitude.roll", m.roll);
          o.num("navigation.attitude.pitch", m.pitch);
          o.num("navigation.attitude.yaw", m.yaw);
        } else if constexpr (std::is_same_v<M, n2k::MagneticVariation>) {
          o.num("navigation.magneticVariation", m.variation);
        } else if constexpr (std::is_same_v<M, n2k::EngineRapid>) {
          // The instance is part of the path, so without it there is no engine to assign the
          // values to.
          if (!m.instance) return;
          const std::string p = "propulsion." + std::to_string(*m.instance);
          o.num(p + ".revolutions", m.speed);
          o.num(p + ".boostPressure", m.boost_pressure);
          o.num(p + ".drive.trimState", m.tilt_trim);
        } else if constexpr (std::is_same_v<M, n2k::EngineDynamic>) {
          if (!m.instance) return;
          const std::string p = "propulsion." + std::to_string(*m.instance) + ".";
          o.num(p + "oilPressure", m.oil_pressure);
          o.num(p + "oilTemperature", m.oil_temperature);
          o.num(p + "temperature", m.coolant_temperature);
          o.num(p + "alternatorVoltage", m.alternator_voltage);
          o.num(p + "fuel.rate", m.fuel_rate);
          o.num(p + "runTime", m.engine_hours);
          o.num(p + "coolantPressure", m.coolant_pressure);
          o.num(p + "fuel.pressure", m.fuel_pressure);
          o.num(p + "engineLoad", m.engine_load);
          o.num(p + "engineTorque", m.engine_torque);
        } else if constexpr (std::is_same_v<M, n2k::FluidLevel>) {
          // The path needs both the type and the instance: type 1 with instance 0 becomes
          // tanks.freshWater.0, followed by .currentLevel or .capacity.
          if (!m.fluid_type || !m.instance) return;
          const char* f = fluid_name(*m.fluid_type);
          if (!f) return;
          const std::string p = "tanks." + std::string(f) + "." + std::to_string(*m.instance);
          o.num(p + ".currentLevel", m.level);
          o.num(p + ".capacity", m.capacity);
        } else if constexpr (std::is_same_v<M, n2k::DcDetailedStatus>) {
          if (!m.instance) return;
          // Ends in a dot because each field name is appended directly; instance 1 gives
          // electrical.batteries.1.capacity.stateOfCharge and so on.
          const std::string p = "electrical.batteries." + std::to_string(*m.instance) + ".capacity.";
          o.num(p + "stateOfCharge", m.state_of_charge);
          o.num(p + "stateOfHealth", m.state_of_health);
          o.num(p + "timeRemaining", m.time_remaining);
          o.num(p + "remaining", m.capacity);
        } else if constexpr (std::is_same_v<M, n2k::BatteryStatus>) {
          if (!m.instance) return;
          const std::string p = "electrical.batteries." + std::to_string(*m.instance);
          o.num(p + ".voltage", m.voltage);
          o.num(p + ".current", m.current);
          o.num(p + ".temperature", m.temperature);
        } else if constexpr (std::is_same_v<M, n2k::Speed>) {
          o.num("navigation.speedThroughWater", m.speed_water);
        } else if constexpr (std::is_same_v<M, n2k::WaterDepth>) {
          o.num("environment.depth.belowTransducer", m.depth);
          // The sign of the offset tells where it is measured to. Depth 5 with offset 0.5 gives
          // 5.5 below the surface; depth 5 with offset -0.4 gives 4.6 below the keel, and the
          // distance to the keel is stored as a positive 0.4. A zero offset adds neither pair.
          if (m.depth && m.offset) {
            if (*m.offset > 0) {
              o.num("environment.depth.belowSurface", *m.depth + *m.offset);
              o.num("environment.depth.surfaceToTransducer", m.offset);
            } else if (*m.offset < 0) {
              o.num("environment.depth.belowKeel", *m.depth + *m.offset);
              o.num("environment.depth.transducerToKeel", -*m.offset);
            }
          }
        } else if constexpr (std::is_same_v<M, n2k::DistanceLog>) {
          o.num("navigation.log", m.log);
          o.num("navigation.trip.log", m.trip_log);
        } else if constexpr (std::is_same_v<M, n2k::PositionRapid>) {
          o.pos(m.position);
        } else if constexpr (std::is_same_v<M, n2k::CogSogRapid>) {
          if (auto p = by_reference(m.reference, "navigation.courseOverGroundTrue", "navigation.courseOverGroundMagnetic"))
            o.num(p, course(m.cog));
          o.num("navigation.speedOverGround", m.sog);
        } else if constexpr (std::is_same_v<M, n2k::GnssPosition>) {
          // Method 0 means no fix, so position, satellites and dilution are all skipped. A missing
          // method doesn't stop the rest from being stored.
          if (m.method && *m.method == 0) return;
          o.pos(m.position);
          if (m.method)
            if (const char* t = gnss_method(*m.method)) o.values.push_back(PathValue{Known::MethodQuality, Value{std::string(t)}});
          // The count is converted to double because num takes an optional double-valued number.
          if (m.satellites) o.num("navigation.gnss.satellites", static_cast<double>(*m.satellites));
          o.num("navigation.gnss.horizontalDilution", m.hdop);
          o.num("navigation.gnss.antennaAltitude", m.altitude);
        } else if constexpr (std::is_same_v<M, n2k::CrossTrackError>) {
          o.num("navigation.courseGreatCircle.crossTrackError", m.xte);
        } else if constexpr (std::is_same_v<M, n2k::NavigationData>) {
          const std::string p = "navigation.courseGreatCircle.nextPoint";
          o.num(p + ".distance", m.distance);
          // A bearing without a reference is left out, while distance, closing velocity and
          // destination are still stored.
          if (m.reference) o.num(p + (*m.reference == N2kReference::True ? ".bearingTrue" : ".bearingMagnetic"), m.bearing);
          o.num(p + ".velocityMadeGood", m.closing_velocity);
          o.pos_at(p + ".position", m.destination);
        } else if constexpr (std::is_same_v<M, n2k::GnssDops>) {
          o.num("navigation.gnss.horizontalDilution", m.hdop);
        } else if constexpr (std::is_same_v<M, n2k::Wind>) {
          // The reference decides what the angle and speed mean, so without it the whole reading
          // is dropped. References 0 and 1 give compass directions and keep the full circle.
          // References 2 to 4 give angles from the bow, which are reduced to the signed range.
          // References 0, 1 and 3 share the speed over ground path.
          if (!m.reference) return;
          switch (*m.reference) {
            case 0: o.num("environment.wind.directionTrue", m.angle); o.num("environment.wind.speedOverGround", m.speed); break;
            case 1: o.num("environment.wind.directionMagnetic", m.angle); o.num("environment.wind.speedOverGround", m.speed); break;
            case 2: o.num("environment.wind.angleApparent", reduced(m.angle)); o.num("environment.wind.speedApparent", m.speed); break;
            case 3: o.num("environment.wind.angleTrueGround", reduced(m.angle)); o.num("environment.wind.speedOverGround", m.speed); break;
            case 4: o.num("environment.wind.angleTrueWater", reduced(m.angle)); o.num("environment.wind.speedTrue", m.speed); break;
            default: break;
          }
        } else if constexpr (std::is_same_v<M, n2k::OutsideEnvironment>) {
          o.num("environment.water.temperature", m.water_temperature);
          o.num("environment.outside.temperature", m.air_temperature);
          o.num("environment.outside.pressure", m.pressure);
        } else if constexpr (std::is_same_v<M, n2k::EnvironmentalParameters>) {
          // This message has no instance to pass, so 0 is used; an exhaust reading would go to
          // propulsion.0.
          if (m.temperature_source)
            if (auto p = temperature_path(*m.temperature_source, 0)) o.num(*p, m.temperature);
          if (m.humidity_source) {
            // Source 0 is inside and 1 is outside; humidity from any other source is dropped.
            if (*m.humidity_source == 0) o.num("environment.inside.relativeHumidity", m.humidity);
            if (*m.humidity_source == 1) o.num("environment.outside.relativeHumidity", m.humidity);
          }
          o.num("environment.outside.pressure", m.pressure);
        } else if constexpr (std::is_same_v<M, n2k::Temperature>) {
          // A missing instance counts as 0, which affects only the exhaust path.
          if (m.source)
            if (auto p = temperature_path(*m.source, m.instance.value_or(0))) o.num(*p, m.actual);
        } else if constexpr (std::is_same_v<M, n2k::ActualPressure>) {
          // Only source 0 is outside air pressure. Other sources would overwrite it with an
          // unrelated reading, so they are ignored.
          if (m.source && *m.source == 0) o.num("environment.outside.pressure", m.pressure);
        } else if constexpr (std::is_same_v<M, n2k::DirectionData>) {
          if (auto p = by_reference(m.cog_reference, "navigation.courseOverGroundTrue", "navigation.courseOverGroundMagnetic"))
            o.num(p, course(m.cog));
          o.num("navigation.speedOverGround", m.sog);
          // One reference covers course, heading and set. Without it these three are dropped, but
          // the speeds and the drift, which need no reference, are kept.
          if (m.cog_reference) {
            const bool t = *m.cog_reference == N2kReference::True;
            o.num(t ? "navigation.headingTrue" : "navigation.headingMagnetic", m.heading);
            o.num(t ? "environment.current.setTrue" : "environment.current.setMagnetic", m.set);
          }
          o.num("navigation.speedThroughWater", m.stw);
          o.num("environment.current.drift", m.drift);
        }
      },
      msg);
}

}  // namespace

std::optional<Delta> map_n2k_message(const N2kMessage& msg, std::uint8_t source_number, std::uint8_t preference,
                                     std::string_view connection_id, std::uint8_t source_address,
                                     std::int64_t receive_ms) {
  // Connection and sender address together keep devices on the same bus apart: "n2k" and 35 give
  // "n2k.35".
  const std::string label = std::string(connection_id) + "." + std::to_string(source_address);
  if (auto* ais = std::get_if<n2k::Ais>(&msg)) {
    // Passing false means the message is handled as another vessel's, with its MMSI as context.
    // The ".AI" label set there is then replaced, so the source names the sending device as for
    // other messages.
    auto d = map_ais_message(ais->message, false, source_number, preference, connection_id, receive_ms);
    if (d)
      for (auto& u : d->updates) u.source = label;
    return d;
  }
  Out o;
  map_fields(msg, o);
  // Must be tested before the values are moved into the update below.
  if (o.values.empty()) return std::nullopt;
  Delta d;
  d.context = OwnVessel{};
  d.updates.push_back(Update{receive_ms, label, std::move(o.values), source_number, preference});
  return d;
}

}  // namespace navorin::vessel
