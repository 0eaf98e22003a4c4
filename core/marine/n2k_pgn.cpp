// PGN layouts: one field per line with its first bit, width, signedness and factor (raw to
// SI). The decoder, the encoder and the JSON writer all walk these same tables.
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/base.h"
#include "marine/n2k.h"

namespace navorin::marine {

namespace {
using namespace n2k;

// Tells which one of the four member pointers in Field is set and which branch runs in
// decode_field, encode_field and json_fields. Those switches have no default, so a new kind needs
// a case in all three.
enum class FieldKind : std::uint8_t { Number, Code, Reference, Position };

// One row of a layout table. The pointer that matches `kind` must be set, because the switches use
// it without a null check.
template <typename M>
struct Field {
  FieldKind kind;
  const char* name;
  // Bit 0 is the lowest bit of byte 0, and a multi-byte field has its low byte first.
  unsigned bit;   // first bit, counted from the start of the data
  unsigned bits;  // width
  // Consulted for numbers only; the position branches pass true themselves.
  bool is_signed;
  // The decoder multiplies the raw value by this and the encoder divides by it. Code and reference
  // rows hold 1, which is not read.
  double factor;
  Num M::*num = nullptr;
  Code M::*code = nullptr;
  Ref M::*ref = nullptr;
  Pos M::*pos = nullptr;
  unsigned max_code = 0;  // codes: largest raw value that is a value; above it is "absent"
  unsigned lon_bit = 0;   // positions: the longitude's first bit (latitude at `bit`)
  bool mask_code = false; // encoder writes the code's low bits instead of capping it
  bool course = false;    // a course of a full turn or more is no course
};

// at(31, 4) is 31 * 8 + 4 = 252, the first bit of the upper half of byte 31.
constexpr unsigned at(unsigned byte, unsigned bit = 0) { return byte * 8 + bit; }

// The braces fill Field in declaration order up to `num` and leave the rest at their defaults, so
// reordering Field's members breaks these helpers.
template <typename M>
constexpr Field<M> num(const char* n, Num M::*m, unsigned bit, unsigned bits, bool s, double factor) {
  return Field<M>{FieldKind::Number, n, bit, bits, s, factor, m};
}
// Courses over ground: 360° or more (raw 0xFFFD is 375°) is absent, as from AIS sentences.
template <typename M>
constexpr Field<M> course(const char* n, Num M::*m, unsigned bit) {
  // With 0.0001 rad per step a full turn is 62831.85 steps, so raw 62831 is the last course kept
  // and 62832 the first one dropped.
  Field<M> f{FieldKind::Number, n, bit, 16, false, 0.0001, m};
  f.course = true;
  return f;
}
template <typename M>
constexpr Field<M> code(const char* n, Code M::*m, unsigned bit, unsigned bits, unsigned max = 0, bool mask = false) {
  // The factor must be given to reach the end of the required members; `code`, `max_code` and
  // `mask_code` are then set by name.
  Field<M> f{FieldKind::Code, n, bit, bits, false, 1};
  f.code = m;
  // Eight bits give 253, six bits 61 and four bits 13. Two bits give only 1, which is why
  // humidity_source passes 2 itself. A `max` of 0 means "use this rule", so a largest value of 0
  // cannot be asked for.
  f.max_code = max ? max : (1u << bits) - 3;  // all ones and all ones but the lowest bit: absent
  f.mask_code = mask;
  return f;
}
template <typename M>
constexpr Field<M> ref(const char* n, Ref M::*m, unsigned bit) {
  // The width is always two bits: 0 and 1 are values, 2 and 3 mean absent.
  Field<M> f{FieldKind::Reference, n, bit, 2, false, 1};
  f.ref = m;
  return f;
}
// Both halves share one width and one factor, and only their first bits differ.
template <typename M>
constexpr Field<M> pos(const char* n, Pos M::*m, unsigned lat_bit, unsigned lon_bit, unsigned bits, double factor) {
  Field<M> f{FieldKind::Position, n, lat_bit, bits, true, factor};
  f.pos = m;
  f.lon_bit = lon_bit;
  return f;
}

// Left without a definition, so encoding or writing JSON for a record that has no LAYOUT entry
// fails at compile time.
template <typename M>
struct Layout;

// The type name as written becomes the message name through #M. LEN sizes the encoder's buffer
// only: the decoder does not compare it with the data, so shorter or longer payloads are still
// read field by field. std::to_array counts the rows, so adding one needs no other change.
#define LAYOUT(M, PGN, LEN, ...)                                  \
  template <>                                                     \
  struct Layout<M> {                                              \
    static constexpr const char* name = #M;                       \
    static constexpr std::uint32_t pgn = PGN;                     \
    static constexpr std::size_t length = LEN;                    \
    static constexpr auto fields = std::to_array<Field<M>>({__VA_ARGS__}); \
  };

// Raw 4000 is 1000 rpm, or 16.67 revolutions per second.
constexpr double kRpm = 0.25 / 60;         // 0.25 rpm in revolutions per second
// 0.1 L is 0.1 / 1000 m³ and an hour is 3600 s, which gives the divisor 3600000.
constexpr double kLph = 0.1 / 3600000.0;   // 0.1 L/h in m³/s

// Row order is also the order of the JSON members, and the quoted name is the JSON key. Bytes
// without a row are ignored when reading and stay 0xFF when writing, unless encode_layout sets
// them afterwards. Rows may share a byte: in FluidLevel the instance takes the low four bits of
// byte 0 and the fluid type the high four.
LAYOUT(SystemTime, 126992, 8,
       num("date", &SystemTime::date, at(2), 16, false, 1),
       num("time", &SystemTime::time, at(4), 32, false, 0.0001))
LAYOUT(Rudder, 127245, 8,
       code("instance", &Rudder::instance, at(0), 8),
       num("position", &Rudder::position, at(4), 16, true, 0.0001))
LAYOUT(VesselHeading, 127250, 8,
       num("heading", &VesselHeading::heading, at(1), 16, false, 0.0001),
       num("deviation", &VesselHeading::deviation, at(3), 16, true, 0.0001),
       num("variation", &VesselHeading::variation, at(5), 16, true, 0.0001),
       ref("reference", &VesselHeading::reference, at(7)))
LAYOUT(RateOfTurn, 127251, 8,
       num("rate", &RateOfTurn::rate, at(1), 32, true, 3.125e-8))
LAYOUT(Attitude, 127257, 8,
       num("yaw", &Attitude::yaw, at(1), 16, true, 0.0001),
       num("pitch", &Attitude::pitch, at(3), 16, true, 0.0001),
       num("roll", &Attitude::roll, at(5), 16, true, 0.0001))
LAYOUT(MagneticVariation, 127258, 8,
       num("variation", &MagneticVariation::variation, at(4), 16, true, 0.0001))
LAYOUT(EngineRapid, 127488, 8,
       code("instance", &EngineRapid::instance, at(0), 8),
       num("speed", &EngineRapid::speed, at(1), 16, false, kRpm),
       num("boost_pressure", &EngineRapid::boost_pressure, at(3), 16, false, 100),
       num("tilt_trim", &EngineRapid::tilt_trim, at(5), 8, true, 0.01))
LAYOUT(EngineDynamic, 127489, 26,
       code("instance", &EngineDynamic::instance, at(0), 8),
       num("oil_pressure", &EngineDynamic::oil_pressure, at(1), 16, false, 100),
       num("oil_temperature", &EngineDynamic::oil_temperature, at(3), 16, false, 0.1),
       num("coolant_temperature", &EngineDynamic::coolant_temperature, at(5), 16, false, 0.01),
       num("alternator_voltage", &EngineDynamic::alternator_voltage, at(7), 16, true, 0.01),
       num("fuel_rate", &EngineDynamic::fuel_rate, at(9), 16, true, kLph),
       num("engine_hours", &EngineDynamic::engine_hours, at(11), 32, false, 1),
       num("coolant_pressure", &EngineDynamic::coolant_pressure, at(15), 16, false, 100),
       num("fuel_pressure", &EngineDynamic::fuel_pressure, at(17), 16, false, 1000),
       num("engine_load", &EngineDynamic::engine_load, at(24), 8, true, 0.01),
       num("engine_torque", &EngineDynamic::engine_torque, at(25), 8, true, 0.01))
LAYOUT(FluidLevel, 127505, 8,
       code("instance", &FluidLevel::instance, at(0), 4),
       code("fluid_type", &FluidLevel::fluid_type, at(0, 4), 4),
       num("level", &FluidLevel::level, at(1), 16, true, 0.00004),
       num("capacity", &FluidLevel::capacity, at(3), 32, false, 0.0001))
LAYOUT(DcDetailedStatus, 127506, 11,
       code("instance", &DcDetailedStatus::instance, at(1), 8),
       code("dc_type", &DcDetailedStatus::dc_type, at(2), 8),
       num("state_of_charge", &DcDetailedStatus::state_of_charge, at(3), 8, false, 0.01),
       num("state_of_health", &DcDetailedStatus::state_of_health, at(4), 8, false, 0.01),
       num("time_remaining", &DcDetailedStatus::time_remaining, at(5), 16, false, 60),
       num("ripple_voltage", &DcDetailedStatus::ripple_voltage, at(7), 16, false, 0.001),
       num("capacity", &DcDetailedStatus::capacity, at(9), 16, false, 3600))
LAYOUT(BatteryStatus, 127508, 8,
       code("instance", &BatteryStatus::instance, at(0), 8),
       num("voltage", &BatteryStatus::voltage, at(1), 16, true, 0.01),
       num("current", &BatteryStatus::current, at(3), 16, true, 0.1),
       num("temperature", &BatteryStatus::temperature, at(5), 16, false, 0.01))
LAYOUT(Speed, 128259, 8,
       num("speed_water", &Speed::speed_water, at(1), 16, false, 0.01),
       num("speed_ground", &Speed::speed_ground, at(3), 16, false, 0.01))
LAYOUT(WaterDepth, 128267, 8,
       num("depth", &WaterDepth::depth, at(1), 32, false, 0.01),
       num("offset", &WaterDepth::offset, at(5), 16, true, 0.001))
LAYOUT(DistanceLog, 128275, 14,
       num("log", &DistanceLog::log, at(6), 32, false, 1),
       num("trip_log", &DistanceLog::trip_log, at(10), 32, false, 1))
LAYOUT(PositionRapid, 129025, 8,
       pos("position", &PositionRapid::position, at(0), at(4), 32, 1e-7))
LAYOUT(CogSogRapid, 129026, 8,
       ref("reference", &CogSogRapid::reference, at(1)),
       course("cog", &CogSogRapid::cog, at(2)),
       num("sog", &CogSogRapid::sog, at(4), 16, false, 0.01))
LAYOUT(GnssPosition, 129029, 43,
       pos("position", &GnssPosition::position, at(7), at(15), 64, 1e-16),
       num("altitude", &GnssPosition::altitude, at(23), 64, true, 1e-6),
       code("method", &GnssPosition::method, at(31, 4), 4),
       code("satellites", &GnssPosition::satellites, at(33), 8),
       num("hdop", &GnssPosition::hdop, at(34), 16, true, 0.01))
LAYOUT(CrossTrackError, 129283, 8,
       num("xte", &CrossTrackError::xte, at(2), 32, true, 0.01))
LAYOUT(NavigationData, 129284, 34,
       num("distance", &NavigationData::distance, at(1), 32, false, 0.01),
       ref("reference", &NavigationData::reference, at(5)),
       num("bearing", &NavigationData::bearing, at(14), 16, false, 0.0001),
       pos("destination", &NavigationData::destination, at(24), at(28), 32, 1e-7),
       num("closing_velocity", &NavigationData::closing_velocity, at(32), 16, true, 0.01))
LAYOUT(GnssDops, 129539, 8,
       num("hdop", &GnssDops::hdop, at(2), 16, true, 0.01))
LAYOUT(Wind, 130306, 8,
       num("speed", &Wind::speed, at(1), 16, false, 0.01),
       num("angle", &Wind::angle, at(3), 16, false, 0.0001),
       code("reference", &Wind::reference, at(5), 3, 4, true))
LAYOUT(OutsideEnvironment, 130310, 8,
       num("water_temperature", &OutsideEnvironment::water_temperature, at(1), 16, false, 0.01),
       num("air_temperature", &OutsideEnvironment::air_temperature, at(3), 16, false, 0.01),
       num("pressure", &OutsideEnvironment::pressure, at(5), 16, false, 100))
LAYOUT(EnvironmentalParameters, 130311, 8,
       code("temperature_source", &EnvironmentalParameters::temperature_source, at(1), 6),
       code("humidity_source", &EnvironmentalParameters::humidity_source, at(1, 6), 2, 2),
       num("temperature", &EnvironmentalParameters::temperature, at(2), 16, false, 0.01),
       num("humidity", &EnvironmentalParameters::humidity, at(4), 16, true, 0.00004),
       num("pressure", &EnvironmentalParameters::pressure, at(6), 16, false, 100))
LAYOUT(Temperature, 130312, 8,
       code("instance", &Temperature::instance, at(1), 8),
       code("source", &Temperature::source, at(2), 8),
       num("actual", &Temperature::actual, at(3), 16, false, 0.01),
       num("set", &Temperature::set, at(5), 16, false, 0.01))
LAYOUT(ActualPressure, 130314, 8,
       code("instance", &ActualPressure::instance, at(1), 8),
       code("source", &ActualPressure::source, at(2), 8),
       num("pressure", &ActualPressure::pressure, at(3), 32, true, 0.1))
LAYOUT(DirectionData, 130577, 14,
       ref("cog_reference", &DirectionData::cog_reference, at(0, 4)),
       course("cog", &DirectionData::cog, at(2)),
       num("sog", &DirectionData::sog, at(4), 16, false, 0.01),
       num("heading", &DirectionData::heading, at(6), 16, false, 0.0001),
       num("stw", &DirectionData::stw, at(8), 16, false, 0.01),
       num("set", &DirectionData::set, at(10), 16, false, 0.0001),
       num("drift", &DirectionData::drift, at(12), 16, false, 0.01))
#undef LAYOUT

// 130316 carries the same record with a 24-bit actual temperature and a coarser set value.
constexpr auto kTemperatureExtended = std::to_array<Field<Temperature>>({
    code("instance", &Temperature::instance, at(1), 8),
    code("source", &Temperature::source, at(2), 8),
    num("actual", &Temperature::actual, at(3), 24, false, 0.001),
    num("set", &Temperature::set, at(6), 16, false, 0.1),
});

// ---- Bit access ----------------------------------------------------------------------------

// A field is read only when the data holds all of its bytes.
bool holds(std::span<const std::uint8_t> d, unsigned bit, unsigned bits) { return d.size() >= (bit + bits + 7) / 8; }

// Collects the field bit by bit, so it may start anywhere and cross byte borders: four bits from
// bit 4 of 0xA3 give 0xA. There is no range check here, so callers must ask holds() first.
std::uint64_t read_raw(std::span<const std::uint8_t> d, unsigned bit, unsigned bits) {
  std::uint64_t v = 0;
  for (unsigned i = 0; i < bits; ++i) {
    unsigned b = bit + i;
    // The one must be 64 bits wide before the shift, since i goes up to 63 and shifting a plain
    // int that far is undefined.
    if ((d[b / 8] >> (b % 8)) & 1) v |= std::uint64_t{1} << i;
  }
  return v;
}

// Clears bits as well as setting them, because the buffer starts out all ones. Neighbouring fields
// in the same byte keep their bits, and bits of v above the width are ignored, which is what cuts
// a negative number to its field.
void write_raw(std::vector<std::uint8_t>& d, unsigned bit, unsigned bits, std::uint64_t v) {
  for (unsigned i = 0; i < bits; ++i) {
    unsigned b = bit + i;
    // Bits past the end of the buffer are dropped without an error; the ones before it are already
    // written.
    if (b / 8 >= d.size()) return;
    auto mask = static_cast<std::uint8_t>(1u << (b % 8));
    if ((v >> i) & 1) d[b / 8] |= mask;
    else d[b / 8] = static_cast<std::uint8_t>(d[b / 8] & ~mask);
  }
}

// A 64-bit width is handled apart because shifting a 64-bit value by 64 is undefined.
std::uint64_t ones(unsigned bits) { return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1; }

// The raw value as a number, or nothing for the two not-available codes of its kind.
std::optional<double> read_value(std::span<const std::uint8_t> d, unsigned bit, unsigned bits, bool is_signed) {
  // A field that is cut off midway counts as absent, so a short payload never yields a value made
  // of half its bytes.
  if (!holds(d, bit, bits)) return std::nullopt;
  std::uint64_t raw = read_raw(d, bit, bits);
  if (!is_signed) {
    // For 16 bits these are 0xFFFF and 0xFFFE, leaving 0xFFFD as the largest number.
    if (raw == ones(bits) || raw == ones(bits) - 1) return std::nullopt;
    return static_cast<double>(raw);
  }
  // A signed field marks absence at the top of its positive range, 0x7FFF and 0x7FFE for 16 bits.
  // All ones is an ordinary -1 here.
  std::uint64_t max_pos = ones(bits - 1);
  if (raw == max_pos || raw == max_pos - 1) return std::nullopt;
  // When the field's top bit is set, the bits above the field are filled with ones: 0xCE in eight
  // bits becomes -50. A 64-bit value already has its sign in place, and skipping it avoids a
  // needless extension.
  std::int64_t v = bits < 64 && (raw >> (bits - 1)) & 1 ? static_cast<std::int64_t>(raw | ~ones(bits))
                                                        : static_cast<std::int64_t>(raw);
  return static_cast<double>(v);
}

// Writes the member only when the data holds an accepted value and otherwise leaves it untouched.
// That is why decode_with starts from a fresh record.
template <typename M>
void decode_field(const Field<M>& f, std::span<const std::uint8_t> d, M& m) {
  switch (f.kind) {
    case FieldKind::Number:
      if (auto v = read_value(d, f.bit, f.bits, f.is_signed)) {
        double value = *v * f.factor;
        // Written as a negation so that numbers without the course flag pass whatever their size:
        // a heading of 6.5533 rad is kept, a course of that size is not.
        if (!(f.course && value >= 2 * std::numbers::pi)) m.*f.num = value;
      }
      break;
    case FieldKind::Code:
      if (holds(d, f.bit, f.bits)) {
        auto raw = read_raw(d, f.bit, f.bits);
        // The wind reference allows up to 4, so raw 5 to 7 leave it unset.
        if (raw <= f.max_code) m.*f.code = static_cast<std::uint8_t>(raw);
      }
      break;
    case FieldKind::Reference:
      if (holds(d, f.bit, 2)) {
        auto raw = read_raw(d, f.bit, 2);
        if (raw < 2) m.*f.ref = raw == 0 ? N2kReference::True : N2kReference::Magnetic;
      }
      break;
    case FieldKind::Position: {
      // The two halves are read independently but stored together: if either is cut off, marked
      // absent or out of range, no position is set.
      auto lat = read_value(d, f.bit, f.bits, true);
      auto lon = read_value(d, f.lon_bit, f.bits, true);
      if (lat && lon) {
        double la = *lat * f.factor, lo = *lon * f.factor;
        // The limits themselves are allowed. At 1e-7 degrees per step raw 900000000 is the pole
        // and passes, while 900000001 does not.
        if (std::fabs(la) <= 90 && std::fabs(lo) <= 180) m.*f.pos = N2kPosition{la, lo};
      }
      break;
    }
  }
}

template <typename M, std::size_t N>
M decode_with(const std::array<Field<M>, N>& fields, std::span<const std::uint8_t> d) {
  // Fields missing from the data keep the state they have here, so an empty payload gives the same
  // record as M{}.
  M m;
  for (auto& f : fields) decode_field(f, d, m);
  return m;
}

// ---- Encoding ------------------------------------------------------------------------------

void write_number(std::vector<std::uint8_t>& d, unsigned bit, unsigned bits, bool is_signed, double factor,
                  const std::optional<double>& v) {
  // NaN and infinity are sent as not available, just like an empty optional.
  bool present = v && std::isfinite(*v);
  if (!is_signed) {
    if (!present) return;  // the all-ones fill is the not-available code
    // Rounding matters because the division can fall just under a whole number: 0.3 / 0.1 is
    // 2.9999999999999996, which a plain cast would turn into 2.
    double raw = std::round(*v / factor);
    // Stops two below all ones, so a large value is capped and cannot turn into a not-available
    // code: 100 rad in a 16-bit heading becomes 0xFFFD.
    double hi = static_cast<double>(ones(bits) - 2);
    // The limits are applied while the value is still a double, since casting a negative or too
    // large double to an unsigned integer is undefined. Negative input becomes 0.
    raw = std::isnan(raw) ? 0 : std::fmin(std::fmax(raw, 0.0), hi);
    write_raw(d, bit, bits, static_cast<std::uint64_t>(raw));
    return;
  }
  std::int64_t lo, hi;
  // The 64-bit limits are about ±4.6e18, formed without overflowing the shift. 180 degrees at
  // 1e-16 per step is 1.8e18, so real positions fit.
  if (bits >= 64) {
    lo = -(std::int64_t{1} << 62) + 2;
    hi = (std::int64_t{1} << 62) - 3;
  } else {
    // Sixteen bits give -32766 to 32765. The upper limit keeps clear of the two not-available
    // codes, 32766 and 32767.
    lo = -(std::int64_t{1} << (bits - 1)) + 2;
    hi = (std::int64_t{1} << (bits - 1)) - 3;
  }
  // Absence has to be written out here: the 0xFF fill would read back as -1. For 16 bits this
  // stores 0x7FFF.
  if (!present) {
    write_raw(d, bit, bits, ones(bits - 1));
    return;
  }
  double raw = std::round(*v / factor);
  // Both limits are compared as doubles first, so the cast sees only values that fit, even when
  // the division overflowed to infinity.
  std::int64_t r = raw <= static_cast<double>(lo) ? lo : raw >= static_cast<double>(hi) ? hi : static_cast<std::int64_t>(raw);
  // The cast keeps the two's complement pattern and write_raw takes its low bits, so -50 in eight
  // bits is stored as 0xCE.
  write_raw(d, bit, bits, static_cast<std::uint64_t>(r));
}

// The reverse of decode_field. An absent code or reference writes nothing and relies on the 0xFF
// fill, which the decoder reads as absent, so the buffer must come in filled.
template <typename M>
void encode_field(const Field<M>& f, const M& m, std::vector<std::uint8_t>& d) {
  switch (f.kind) {
    case FieldKind::Number: write_number(d, f.bit, f.bits, f.is_signed, f.factor, m.*f.num); break;
    case FieldKind::Code:
      if (auto c = m.*f.code) {
        // Capping turns an instance of 255 into 253, which still reads as a value. The wind
        // reference masks instead: 9 keeps its low three bits and becomes 1.
        unsigned v = f.mask_code ? (*c & ones(f.bits)) : std::min<unsigned>(*c, f.max_code);
        write_raw(d, f.bit, f.bits, v);
      }
      break;
    case FieldKind::Reference:
      if (auto r = m.*f.ref) write_raw(d, f.bit, 2, *r == N2kReference::True ? 0 : 1);
      break;
    case FieldKind::Position: {
      auto& p = m.*f.pos;
      // One non-finite coordinate makes both halves absent, so a receiver does not get a latitude
      // without its longitude.
      bool ok = p && std::isfinite(p->lat) && std::isfinite(p->lon);
      write_number(d, f.bit, f.bits, true, f.factor, ok ? std::optional<double>(p->lat) : std::nullopt);
      write_number(d, f.lon_bit, f.bits, true, f.factor, ok ? std::optional<double>(p->lon) : std::nullopt);
      break;
    }
  }
}

template <typename M>
EncodedPgn encode_layout(const M& m) {
  using L = Layout<M>;
  // The payload always has the layout's full length, and the fill must come before the fields
  // because absent ones depend on it.
  EncodedPgn e{L::pgn, std::vector<std::uint8_t>(L::length, 0xFF)};
  for (auto& f : L::fields) encode_field(f, m, e.data);
  auto& d = e.data;
  // Bytes no field covers that the receivers expect with a fixed value.
  switch (L::pgn) {
    // Fixed values go in after the fields, so they must spare the bits a field owns. The switch is
    // compiled for each record type, but an index such as d[42] is reached only for the PGN whose
    // length covers it.
    case 126992: d[1] = 0xF0; break;  // time source GPS, reserved bits
    case 127489: d[20] = d[21] = d[22] = d[23] = 0; break;  // discrete status words: no alarms
    case 128259: d[5] = 0; break;  // speed-water reference: paddle wheel
    case 129029:
      // The upper four bits belong to `method` and are kept; with no method set the byte becomes
      // 0xF2.
      d[31] = static_cast<std::uint8_t>((d[31] & 0xF0) | 2);  // GNSS type GPS+GLONASS
      d[32] = static_cast<std::uint8_t>(d[32] & 0xFC);         // integrity: no checking
      d[42] = 0;                                                // no reference stations
      break;
    // Clears only the lower half, since cog_reference lies in bits 4 and 5.
    case 130577: d[0] = static_cast<std::uint8_t>(d[0] & 0xF0); break;  // data mode autonomous
    default: break;
  }
  return e;
}

// ---- JSON ----------------------------------------------------------------------------------

template <typename M>
void json_fields(std::string& out, const M& m) {
  // Absent members are left out rather than written as null. Each one written starts with a comma,
  // so the text cannot stand as a JSON object by itself.
  for (auto& f : Layout<M>::fields) {
    switch (f.kind) {
      case FieldKind::Number:
        if (auto v = m.*f.num) {
          out += ",\"";
          out += f.name;
          out += "\":";
          append_json_number(out, *v);
        }
        break;
      case FieldKind::Code:
        if (auto v = m.*f.code) out += std::string(",\"") + f.name + "\":" + std::to_string(*v);
        break;
      case FieldKind::Reference:
        if (auto v = m.*f.ref)
          out += std::string(",\"") + f.name + "\":" + (*v == N2kReference::True ? "\"true\"" : "\"magnetic\"");
        break;
      case FieldKind::Position:
        // The array holds latitude first, the reverse of the GeoJSON order.
        if (auto& p = m.*f.pos) {
          out += std::string(",\"") + f.name + "\":[";
          append_json_number(out, p->lat);
          out += ',';
          append_json_number(out, p->lon);
          out += ']';
        }
        break;
    }
  }
}
}  // namespace

// An empty result means an unknown PGN or an AIS payload that was refused. A known PGN with short
// data still returns a record, with the fields that did not fit unset.
std::optional<N2kMessage> decode_pgn(std::uint32_t pgn, std::span<const std::uint8_t> d) {
  switch (pgn) {
// Each layout supplies its own case label, so two layouts with one PGN would not compile. 130316
// therefore has a table of its own and fills the same Temperature record.
#define CASE(M) \
  case Layout<M>::pgn: return decode_with(Layout<M>::fields, d);
    CASE(SystemTime) CASE(Rudder) CASE(VesselHeading) CASE(RateOfTurn) CASE(Attitude) CASE(MagneticVariation)
    CASE(EngineRapid) CASE(EngineDynamic) CASE(FluidLevel) CASE(DcDetailedStatus) CASE(BatteryStatus) CASE(Speed)
    CASE(WaterDepth) CASE(DistanceLog) CASE(PositionRapid) CASE(CogSogRapid) CASE(GnssPosition)
    CASE(CrossTrackError) CASE(NavigationData) CASE(GnssDops) CASE(Wind) CASE(OutsideEnvironment)
    CASE(EnvironmentalParameters) CASE(Temperature) CASE(ActualPressure) CASE(DirectionData)
#undef CASE
    case 130316: return decode_with(kTemperatureExtended, d);
    // These go to the AIS decoder, which may refuse the payload; that refusal is passed on as an
    // empty result.
    case 129038: case 129039: case 129041: case 129794: case 129809: case 129810:
      if (auto a = decode_ais_pgn(pgn, d)) return n2k::Ais{std::move(*a)};
      return std::nullopt;
    default: return std::nullopt;
  }
}

// The PGN follows from the record type, not from where the record came from: a Temperature read
// from 130316 is written as 130312.
EncodedPgn encode_pgn(const N2kMessage& m) {
  return std::visit(
      [](const auto& v) -> EncodedPgn {
        using M = std::decay_t<decltype(v)>;
        // This has to be `if constexpr`: Ais has no Layout, so the other branch would not compile
        // for it.
        if constexpr (std::is_same_v<M, n2k::Ais>) return encode_ais_pgn(v.message);
        else return encode_layout(v);
      },
      m);
}

// The view points at string literals, so it stays valid after the message is gone.
std::string_view n2k_message_name(const N2kMessage& m) {
  return std::visit(
      [](const auto& v) -> std::string_view {
        using M = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<M, n2k::Ais>) return "Ais";
        else return Layout<M>::name;
      },
      m);
}

void append_ais_json_fields(std::string& out, const AisMessage& m);

// Layout records append text that begins with a comma, or nothing when no field is set. The caller
// supplies the braces and deals with the first comma.
void append_n2k_json_fields(std::string& out, const N2kMessage& m) {
  std::visit(
      [&](const auto& v) {
        using M = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<M, n2k::Ais>) append_ais_json_fields(out, v.message);
        else json_fields(out, v);
      },
      m);
}

}  // namespace navorin::marine
