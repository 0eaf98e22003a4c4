/*
 * Turns one decoded AIS message into a delta of path values, or into nothing when no value comes
 * out. Motion data is read first. For the own vessel the function ends there, with the own-vessel
 * context and the MMSI noted in the delta. For other vessels it goes on to turn rate, navigation
 * state, safety text, class and static data, and the MMSI itself becomes the context. The add_
 * helpers drop a value whose flag is false, so the value_or(0) defaults never reach the output.
 */
#include <cmath>

#include "vessel/mapping.h"

namespace navorin::vessel {

namespace {

// Gives null for the codes without a text, 9 to 13 and above 15; the caller then adds no state.
const char* nav_state_text(std::uint8_t s) {
  switch (s) {
    case 0: return "motoring";
    case 1: return "anchored";
    case 2: return "not under command";
    case 3: return "restricted manouverability";
    case 4: return "constrained by draft";
    case 5: return "moored";
    case 6: return "aground";
    case 7: return "fishing";
    case 8: return "sailing";
    case 14: return "ais-sart";
    case 15: return "default";
    default: return nullptr;
  }
}

}  // namespace

std::optional<Delta> map_ais_message(const marine::AisMessage& m, bool own, std::uint8_t source_number,
                                     std::uint8_t preference, std::string_view connection_id, std::int64_t receive_ms) {
  if (m.mmsi == 0) return std::nullopt;
  std::vector<PathValue> out;
  if (own && !m.motion) return std::nullopt;
  if (m.motion) {
    const auto& d = *m.motion;
    if (d.position) add_position(out, std::pair{d.position->lat, d.position->lon});
    add_degrees(out, Known::CogTrue, d.cog_deg.has_value(), d.cog_deg.value_or(0));
    add_number(out, Known::Sog, d.sog_knots.has_value(), d.sog_knots.value_or(0) * kKnot);
    add_degrees(out, Known::HeadingTrue, d.heading_deg.has_value(), d.heading_deg.value_or(0));
    // Must come before the code below, so that own-vessel deltas carry only position, course,
    // speed and heading.
    if (own) {
      if (out.empty()) return std::nullopt;
      Delta delta;
      delta.context = OwnVessel{};
      delta.own_mmsi = m.mmsi;
      delta.updates.push_back(Update{receive_ms, std::string(connection_id) + ".AI", std::move(out), source_number, preference});
      return delta;
    }
    // In AIS, -128 means no turn information and 127 or -127 a turn too fast to measure, so none
    // of them is a rate.
    if (d.rot && *d.rot != -128 && *d.rot != 127 && *d.rot != -127) {
      const double r = *d.rot;
      // AIS sends 4.733 times the square root of the rate in degrees per minute. Squaring loses
      // the sign and copysign restores it: -47 gives about -98.6 degrees per minute, stored as
      // about -0.029 radians per second.
      const double per_min = std::copysign((r / 4.733) * (r / 4.733), r);
      add_number(out, Known::RateOfTurn, true, per_min / 60 * kDegToRad);
    }
    if (d.nav_status)
      if (const char* t = nav_state_text(*d.nav_status)) add_text(out, Known::State, t);
  }
  if (m.safety_text) add_text(out, Known::SafetyText, *m.safety_text);
  switch (m.message_type) {
    case 1: case 2: case 3: case 5: add_text(out, Known::AisClass, "A"); break;
    case 18: case 19: case 24: add_text(out, Known::AisClass, "B"); break;
    default: break;
  }
  if (m.static_data) {
    const auto& s = *m.static_data;
    if (s.name) add_text(out, Known::Name, *s.name);
    if (s.call_sign) add_text(out, Known::Callsign, *s.call_sign);
    if (s.destination) add_text(out, Known::Destination, *s.destination);
    if (s.ship_type) out.push_back(PathValue{Known::AisShipType, Value{nlohmann::json{{"id", *s.ship_type}}}});
    if (s.dimensions) {
      const double a = s.dimensions->to_bow, b = s.dimensions->to_stern, c = s.dimensions->to_port,
                   dd = s.dimensions->to_starboard;
      // Two zeros mean no known length, so neither length nor bow distance is added.
      if (a + b > 0) {
        out.push_back(PathValue{Known::Length, Value{nlohmann::json{{"overall", a + b}}}});
        add_number(out, Known::FromBow, true, a);
      }
      if (c + dd > 0) {
        add_number(out, Known::Beam, true, c + dd);
        // Offset from the centre line, negative to port: 4 to port and 6 to starboard give a beam
        // of 10 and an offset of -1.
        add_number(out, Known::FromCenter, true, (c - dd) * 0.5);
      }
    }
    if (s.draught_m && std::isfinite(*s.draught_m))
      out.push_back(PathValue{Known::Draft, Value{nlohmann::json{{"current", *s.draught_m}}}});
    if (s.aton) {
      out.push_back(PathValue{Known::AtonType, Value{nlohmann::json{{"id", s.aton->aid_type}}}});
      out.push_back(PathValue{Known::Virtual, Value{nlohmann::json(s.aton->virtual_aid)}});
      out.push_back(PathValue{Known::OffPosition, Value{nlohmann::json(s.aton->off_position)}});
    }
  }
  if (out.empty()) return std::nullopt;
  Delta delta;
  delta.context = m.mmsi;
  delta.updates.push_back(Update{receive_ms, std::string(connection_id) + ".AI", std::move(out), source_number, preference});
  return delta;
}

}  // namespace navorin::vessel
