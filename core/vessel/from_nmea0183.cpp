/*
 * Turns one parsed NMEA 0183 sentence into a delta of path values for the own vessel, and holds
 * the add_ helpers that the AIS mapping uses too. map_sentence has map_record pick the branch for
 * the record type, which first refuses records marked invalid and then adds each present field in
 * the units of the paths: radians, metres, metres per second, kelvins, pascals and ratios. If
 * nothing was added there is no delta. The source label is made of the connection and the talker.
 */
#include <cmath>

#include "vessel/mapping.h"

namespace navorin::vessel {

namespace {

using namespace marine;

// Metres in a nautical mile, used for the log distances.
constexpr double kNm = 1852;

std::string talker_part(std::array<char, 2> t) {
  const auto a = static_cast<unsigned char>(t[0]), b = static_cast<unsigned char>(t[1]);
  if (a < 0x80 && b < 0x80) return std::string(t.data(), 2);
  if (a >= 0xC2 && a <= 0xDF && b >= 0x80 && b <= 0xBF) return std::string(t.data(), 2);
  return "??";
}

template <typename T>
bool has(const std::optional<T>& o) { return o.has_value(); }
// Gives 0 for an absent field so that conversions can be written in one expression. Such a result
// is meaningless by itself and must be passed together with has(): an absent temperature computes
// to 273.15 but is dropped by the false flag.
template <typename T>
double val(const std::optional<T>& o) { return o ? static_cast<double>(*o) : 0.0; }

std::optional<std::pair<double, double>> lat_lon(const std::optional<marine::Position>& p) {
  if (!p) return std::nullopt;
  return std::pair{p->lat, p->lon};
}

// Refuses only an explicit "not valid" mode. A sentence without a mode field passes, so the other
// checks decide.
bool not_n(const std::optional<ModeIndicator>& m) { return !m || *m != ModeIndicator::NotValid; }

// Qualities 1 to 8 map to entries 0 to 7. Null, for 0 and for values above 8, makes the caller
// drop the whole record.
const char* gga_quality_text(std::uint8_t q) {
  static constexpr const char* texts[] = {"GNSS Fix", "DGNSS fix", "Precise GNSS", "RTK fixed integer",
                                          "RTK float", "Estimated (DR) mode", "Manual input", "Simulator mode"};
  return q >= 1 && q <= 8 ? texts[q - 1] : nullptr;
}

// Follows the sign rule used for NMEA 2000 depth: depth 5 with offset 0.5 gives 5.5 below the
// surface, with offset -0.4 it gives 4.6 below the keel. Depth below the transducer is stored even
// when there is no offset.
void depth_offset(std::vector<PathValue>& out, const std::optional<double>& depth, const std::optional<double>& offset) {
  add_path_number(out, "environment.depth.belowTransducer", has(depth), val(depth));
  if (!depth || !offset) return;
  if (*offset > 0) {
    add_path_number(out, "environment.depth.belowSurface", true, *depth + *offset);
    add_path_number(out, "environment.depth.surfaceToTransducer", true, *offset);
  } else if (*offset < 0) {
    add_path_number(out, "environment.depth.belowKeel", true, *depth + *offset);
    add_path_number(out, "environment.depth.transducerToKeel", true, -*offset);
  }
}

PathKey key(std::string_view path) { return PathKey::from_text(path); }

// Most branches go by the record type alone, but some sentence kinds share a record, and there
// s.kind decides the path. A return in a branch ends only the lambda. Record types without a
// branch add nothing.
void map_record(const Sentence& s, std::vector<PathValue>& out) {
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, RmcRecord>) {
          // Course and speed are refused along with the position, since all of them come from the
          // same fix.
          if (!r.valid || !r.position || !not_n(r.mode)) return;
          add_position(out, lat_lon(r.position));
          add_degrees(out, Known::CogTrue, has(r.course_true), val(r.course_true));
          add_number(out, Known::Sog, has(r.speed_knots), val(r.speed_knots) * kKnot);
          add_degrees(out, Known::MagneticVariation, has(r.magnetic_variation), val(r.magnetic_variation));
        } else if constexpr (std::is_same_v<R, GgaRecord>) {
          const char* q = gga_quality_text(r.quality);
          if (!q) return;
          add_position(out, lat_lon(r.position));
          add_text(out, Known::MethodQuality, q);
          add_number(out, Known::Satellites, has(r.satellites), val(r.satellites));
          add_number(out, Known::HorizontalDilution, has(r.hdop), val(r.hdop));
          add_number(out, Known::AntennaAltitude, has(r.altitude), val(r.altitude));
        } else if constexpr (std::is_same_v<R, GllRecord>) {
          if (!r.valid || !r.position || !not_n(r.mode)) return;
          add_position(out, lat_lon(r.position));
        } else if constexpr (std::is_same_v<R, VtgRecord>) {
          // The mode is the only validity check made on this record; there is no position to test.
          if (!not_n(r.mode)) return;
          add_degrees(out, Known::CogTrue, has(r.course_true), val(r.course_true));
          add_degrees(out, Known::CogMagnetic, has(r.course_magnetic), val(r.course_magnetic));
          add_number(out, Known::Sog, has(r.speed_knots), val(r.speed_knots) * kKnot);
        } else if constexpr (std::is_same_v<R, HeadingRecord>) {
          // The record doesn't say which north it refers to, so the sentence kind must; every kind
          // but HDT is stored as magnetic.
          if (s.kind == SentenceKind::HDT)
            add_degrees(out, Known::HeadingTrue, has(r.heading), val(r.heading));
          else
            add_degrees(out, Known::HeadingMagnetic, has(r.heading), val(r.heading));
        } else if constexpr (std::is_same_v<R, HdgRecord>) {
          if (r.heading) {
            // Deviation corrects the compass reading to magnetic heading, and a missing one counts
            // as 0. fmod keeps the sign of its argument, so a negative result is lifted by 360:
            // 358 + 5 gives 3, and 2 - 5 gives 357.
            double h = std::fmod(*r.heading + r.deviation.value_or(0), 360);
            if (h < 0) h += 360;
            add_degrees(out, Known::HeadingMagnetic, true, h);
          }
          add_degrees(out, Known::MagneticDeviation, has(r.deviation), val(r.deviation));
          // Variation is stored but not added to the heading, which therefore stays magnetic.
          add_degrees(out, Known::MagneticVariation, has(r.variation), val(r.variation));
        } else if constexpr (std::is_same_v<R, DptRecord>) {
          depth_offset(out, r.depth, r.offset);
        } else if constexpr (std::is_same_v<R, DepthRecord>) {
          // DBT and DBS have their own paths, and the remaining kind is taken as depth below the
          // keel.
          const char* path = s.kind == SentenceKind::DBT   ? "environment.depth.belowTransducer"
                             : s.kind == SentenceKind::DBS ? "environment.depth.belowSurface"
                                                           : "environment.depth.belowKeel";
          add_path_number(out, path, has(r.depth), val(r.depth));
        } else if constexpr (std::is_same_v<R, MwvRecord>) {
          if (!r.valid || !r.reference) return;
          std::optional<double> angle = r.angle;
          // Makes the angle signed around the bow, in degrees here: 270 becomes -90, and 180
          // stays.
          if (angle && *angle > 180) *angle -= 360;
          // A reference other than Relative is stored as true wind through the water.
          const bool apparent = *r.reference == WindReference::Relative;
          add_degrees(out, key(apparent ? "environment.wind.angleApparent" : "environment.wind.angleTrueWater"),
                      has(angle), val(angle));
          add_path_number(out, apparent ? "environment.wind.speedApparent" : "environment.wind.speedTrue",
                          has(r.speed), val(r.speed) * kKnot);
        } else if constexpr (std::is_same_v<R, MwdRecord>) {
          add_degrees(out, key("environment.wind.directionTrue"), has(r.direction_true), val(r.direction_true));
          add_degrees(out, key("environment.wind.directionMagnetic"), has(r.direction_magnetic), val(r.direction_magnetic));
          add_path_number(out, "environment.wind.speedOverGround", has(r.speed), val(r.speed) * kKnot);
        } else if constexpr (std::is_same_v<R, MtwRecord>) {
          // Celsius to kelvins: 20 becomes 293.15.
          add_path_number(out, "environment.water.temperature", has(r.temperature), val(r.temperature) + 273.15);
        } else if constexpr (std::is_same_v<R, VhwRecord>) {
          add_path_number(out, "navigation.speedThroughWater", has(r.speed_knots), val(r.speed_knots) * kKnot);
          add_degrees(out, Known::HeadingTrue, has(r.heading_true), val(r.heading_true));
          add_degrees(out, Known::HeadingMagnetic, has(r.heading_magnetic), val(r.heading_magnetic));
        } else if constexpr (std::is_same_v<R, VlwRecord>) {
          // Nautical miles to metres: 12.5 becomes 23150.
          add_path_number(out, "navigation.log", has(r.total), val(r.total) * kNm);
          add_path_number(out, "navigation.trip.log", has(r.trip), val(r.trip) * kNm);
        } else if constexpr (std::is_same_v<R, VdrRecord>) {
          add_degrees(out, key("environment.current.setTrue"), has(r.set_true), val(r.set_true));
          add_degrees(out, key("environment.current.setMagnetic"), has(r.set_magnetic), val(r.set_magnetic));
          add_path_number(out, "environment.current.drift", has(r.drift), val(r.drift) * kKnot);
        } else if constexpr (std::is_same_v<R, RsaRecord>) {
          // The starboard value wins when both are present; port is used only when starboard is
          // missing.
          auto rudder = r.starboard ? r.starboard : r.port;
          add_degrees(out, key("steering.rudderAngle"), has(rudder), val(rudder));
        } else if constexpr (std::is_same_v<R, RotRecord>) {
          // Degrees per minute to radians per second: 90 is 1.5 degrees per second, or about
          // 0.026.
          add_number(out, Known::RateOfTurn, has(r.rate_of_turn), val(r.rate_of_turn) / 60 * kDegToRad);
        } else if constexpr (std::is_same_v<R, RpmRecord>) {
          // Speeds from any other source are dropped, so they can't replace the engine's
          // revolutions under the same path.
          if (r.source != RpmSource::Engine) return;
          // Revolutions are stored per second: 1800 rpm becomes 30.
          add_path_number(out, propulsion_prefix(r.number) + ".revolutions", has(r.rpm), val(r.rpm) / 60);
        } else if constexpr (std::is_same_v<R, MdaRecord>) {
          // Bar to pascals: 1.013 becomes 101300.
          add_path_number(out, "environment.outside.pressure", has(r.pressure), val(r.pressure) * 100000);
          add_path_number(out, "environment.outside.temperature", has(r.air_temperature), val(r.air_temperature) + 273.15);
          add_path_number(out, "environment.water.temperature", has(r.water_temperature), val(r.water_temperature) + 273.15);
          // Percent to a ratio: 65 becomes 0.65.
          add_path_number(out, "environment.outside.relativeHumidity", has(r.relative_humidity), val(r.relative_humidity) / 100);
          add_path_number(out, "environment.outside.dewPointTemperature", has(r.dew_point), val(r.dew_point) + 273.15);
          add_degrees(out, key("environment.wind.directionTrue"), has(r.wind_direction_true), val(r.wind_direction_true));
          add_degrees(out, key("environment.wind.directionMagnetic"), has(r.wind_direction_magnetic),
                      val(r.wind_direction_magnetic));
          add_path_number(out, "environment.wind.speedOverGround", has(r.wind_speed), val(r.wind_speed) * kKnot);
        } else if constexpr (std::is_same_v<R, AlrRecord>) {
          std::string num = std::to_string(r.number);
          // Pads the number to three digits, so 7 becomes "007" in the path. The test is
          // essential: for a longer number the unsigned subtraction would wrap to a huge count. A
          // number such as 1234 is left as it is.
          if (num.size() < 3) num.insert(0, 3 - num.size(), '0');
          // An inactive alarm is stored too, as "normal", under the same path, so it takes the
          // place of an earlier "alarm".
          nlohmann::json v = {{"state", r.active ? "alarm" : "normal"}, {"message", r.description}};
          out.push_back(PathValue{key("notifications.nmea0183." + num), Value{std::move(v)}});
        } else if constexpr (std::is_same_v<R, XdrRecord>) {
          // One sentence can carry several measurements. xdr_path gives the path and the number to
          // store; those it gives no path for are skipped and the rest still count.
          for (const auto& m : r.measurements)
            if (auto p = xdr_path(m)) add_path_number(out, p->first, true, p->second);
        }
      },
      s.record);
}

}  // namespace

// For paths given as text. NaN and infinity are dropped as if the field were absent.
void add_path_number(std::vector<PathValue>& out, std::string_view path, bool present, double number) {
  if (present && std::isfinite(number)) out.push_back(PathValue{PathKey::from_text(path), Value{number}});
}
void add_text(std::vector<PathValue>& out, const PathKey& key, std::string text) {
  out.push_back(PathValue{key, Value{std::move(text)}});
}
// Callers pass degrees and the path receives radians, so a value already in radians must go
// through add_number instead.
void add_degrees(std::vector<PathValue>& out, const PathKey& key, bool present, double degrees) {
  if (present) out.push_back(PathValue{key, Value{degrees * kDegToRad}});
}
// Stores the number as given; any unit conversion is the caller's job.
void add_number(std::vector<PathValue>& out, const PathKey& key, bool present, double number) {
  if (present) out.push_back(PathValue{key, Value{number}});
}
// The altitude member is left empty; antenna altitude has its own path.
void add_position(std::vector<PathValue>& out, std::optional<std::pair<double, double>> ll) {
  if (ll) out.push_back(PathValue{Known::Position, Value{Position{ll->first, ll->second, std::nullopt}}});
}

// The context is always the own vessel, as these sentences come from its own instruments. The
// emptiness test comes before the move, so refused or empty records produce no delta.
std::optional<Delta> map_sentence(const Sentence& s, std::uint8_t source_number, std::uint8_t preference,
                                  std::string_view connection_id, std::int64_t receive_ms) {
  std::vector<PathValue> values;
  map_record(s, values);
  if (values.empty()) return std::nullopt;
  Delta d;
  d.context = OwnVessel{};
  d.updates.push_back(Update{receive_ms, std::string(connection_id) + "." + talker_part(s.talker), std::move(values),
                             source_number, preference});
  return d;
}

}  // namespace navorin::vessel
