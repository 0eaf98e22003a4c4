// The AIS PGNs of NMEA 2000 (129038, 129039, 129041, 129794, 129809, 129810), read into and
// written from the same AisMessage that VDM sentences give. Byte offsets per field below.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "marine/n2k.h"

namespace navorin::marine {

namespace {
using Bytes = std::span<const std::uint8_t>;
constexpr double kKnot = 1852.0 / 3600.0;  // m/s per knot
// Degrees per radian: multiply when reading the bus, divide when writing to it.
constexpr double kDeg = 180.0 / std::numbers::pi;

// The readers below check this before indexing, so a field beyond a short payload becomes absent
// instead of being read out of bounds.
bool has(Bytes d, std::size_t off, std::size_t n) { return d.size() >= off + n; }
// Little-endian. The two top values, 0xFFFE and 0xFFFF, are reserved on the bus for error and not
// available, so 0xFFFD is the largest number returned.
std::optional<std::uint16_t> u16(Bytes d, std::size_t off) {
  if (!has(d, off, 2)) return std::nullopt;
  std::uint16_t v = static_cast<std::uint16_t>(d[off] | d[off + 1] << 8);
  if (v >= 0xFFFE) return std::nullopt;
  return v;
}
// Unlike u16, this does not filter reserved values: s32 must see the raw bits, and the IMO number
// is checked where it is read.
std::optional<std::uint32_t> u32(Bytes d, std::size_t off) {
  if (!has(d, off, 4)) return std::nullopt;
  return static_cast<std::uint32_t>(d[off]) | static_cast<std::uint32_t>(d[off + 1]) << 8 |
         static_cast<std::uint32_t>(d[off + 2]) << 16 | static_cast<std::uint32_t>(d[off + 3]) << 24;
}
std::optional<std::int32_t> s32(Bytes d, std::size_t off) {
  auto v = u32(d, off);
  // For signed fields the reserved values are the two largest positive ones. 0xFFFFFFFF is a plain
  // -1 here, which is why u32 must let it through.
  if (!v || *v == 0x7FFFFFFF || *v == 0x7FFFFFFE) return std::nullopt;
  return static_cast<std::int32_t>(*v);
}
// Reads the bytes itself instead of calling u16, which would reject 0xFFFF and 0xFFFE although
// they are -1 and -2 in a signed field.
std::optional<std::int16_t> s16(Bytes d, std::size_t off) {
  if (!has(d, off, 2)) return std::nullopt;
  auto v = static_cast<std::uint16_t>(d[off] | d[off + 1] << 8);
  if (v == 0x7FFF || v == 0x7FFE) return std::nullopt;
  return static_cast<std::int16_t>(v);
}

// Reads up to the first fill byte, turns other unprintable bytes into '?', then trims spaces at
// both ends. "AB  @@@" gives "AB"; a blank field, or one not wholly inside the payload, gives
// nothing.
std::optional<std::string> text(Bytes d, std::size_t off, std::size_t n) {
  if (!has(d, off, n)) return std::nullopt;
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    auto c = d[off + i];
    if (c == 0x40 || c == 0x00 || c == 0xFF) break;  // AIS padding and the usual fills
    s += (c >= 32 && c <= 126) ? static_cast<char>(c) : '?';
  }
  auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  auto e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// The PGN carries length, beam and the distances from starboard and bow in 0.1 m; AIS wants four
// distances from the reference point. Raw 1000, 200, 50, 300 is 100 m by 20 m, giving bow 30,
// stern 70, starboard 5, port 15.
std::optional<AisDimensions> dimensions(Bytes d, std::size_t off) {
  auto len = u16(d, off), beam = u16(d, off + 2), stbd = u16(d, off + 4), bow = u16(d, off + 6);
  // Absent only if length and beam are both missing; any other missing value counts as 0 m.
  if (!len && !beam) return std::nullopt;
  auto metres = [](const std::optional<std::uint16_t>& v) { return v ? static_cast<long>(std::lround(*v * 0.1)) : 0L; };
  long L = metres(len), B = metres(beam), S = metres(stbd), F = metres(bow);
  // Limiting the offsets to length and beam keeps the subtractions for stern and port from going
  // negative.
  long to_bow = std::min(F, L), to_stbd = std::min(S, B);
  AisDimensions r;
  // 511 and 63 are the largest values of the 9-bit and 6-bit AIS dimension fields.
  r.to_bow = static_cast<std::uint16_t>(std::min(to_bow, 511L));
  r.to_stern = static_cast<std::uint16_t>(std::min(L - to_bow, 511L));
  r.to_starboard = static_cast<std::uint8_t>(std::min(to_stbd, 63L));
  r.to_port = static_cast<std::uint8_t>(std::min(B - to_stbd, 63L));
  return r;
}

// Type 0 means not available in AIS, and 0xFE and 0xFF are the reserved byte values; all three
// become absent.
std::optional<std::uint8_t> ship_type(Bytes d, std::size_t off) {
  if (!has(d, off, 1) || d[off] == 0 || d[off] >= 0xFE) return std::nullopt;
  return d[off];
}

// Bytes 5–13: position, accuracy, RAIM, time stamp.
void position_part(Bytes d, AisMotion& m) {
  // Longitude comes first on the wire. Both must be present, since half a position is useless.
  auto lon = s32(d, 5), lat = s32(d, 9);
  if (lon && lat) {
    double lo = *lon * 1e-7, la = *lat * 1e-7;
    // Also drops the AIS "not available" position, longitude 181 and latitude 91, which fits in
    // the 32-bit field and so passes s32.
    if (std::fabs(la) <= 90 && std::fabs(lo) <= 180) m.position = AisPosition{la, lo};
  }
  if (has(d, 13, 1)) {
    m.accuracy = d[13] & 1;
    m.raim = d[13] >> 1 & 1;
    // The upper six bits are the UTC second. 60 to 63 are status codes, not seconds, and leave the
    // time stamp absent.
    if ((d[13] >> 2) < 60) m.timestamp_s = static_cast<std::uint8_t>(d[13] >> 2);
  }
}

// Bytes 14–22: course, speed, heading.
void course_part(Bytes d, AisMotion& m) {
  // Units of 0.0001 rad: raw 15708 is 1.5708 rad, about 90°.
  if (auto c = u16(d, 14)) {
    double deg = *c * 0.0001 * kDeg;
    // A course of 360° or more is not a course: absent, as from VDM sentences.
    if (deg < 360) m.cog_deg = deg;
  }
  if (auto s = u16(d, 16)) m.sog_knots = *s * 0.01 / kKnot;
  // Rounding to whole degrees can reach 360, so the remainder brings it back to 0: raw 62830 is
  // 359.99°, rounds to 360 and becomes heading 0.
  if (auto h = u16(d, 21)) m.heading_deg = static_cast<std::uint16_t>(std::lround(*h * 0.0001 * kDeg) % 360);
}
}  // namespace

std::optional<AisMessage> decode_ais_pgn(std::uint32_t pgn, std::span<const std::uint8_t> d) {
  // Five bytes hold the message id, repeat indicator and MMSI. This check is what permits the
  // unchecked d[0] and the dereference of u32 below.
  if (d.size() < 5) return std::nullopt;
  AisMessage m;
  unsigned id = d[0] & 0x3F;
  m.repeat = d[0] >> 6;
  m.mmsi = *u32(d, 1);
  switch (pgn) {
    case 129038: {
      // Types 1 to 3 share this PGN and keep their own number; any other id is read as type 1.
      m.message_type = static_cast<std::uint8_t>(id >= 1 && id <= 3 ? id : 1);
      AisMotion mo;
      position_part(d, mo);
      course_part(d, mo);
      if (auto r = s16(d, 23)) {
        // From 3.125e-5 rad/s to degrees per minute, then to the AIS scale of 4.733 times the
        // square root. Raw 1000 is about 107.4°/min and gives 49; the sign is put back afterwards,
        // as a root needs a positive number.
        double deg_min = std::fabs(*r * 3.125e-5 * kDeg * 60);
        // Stops at 126 because AIS gives 127 a different meaning: turning, but with no
        // rate-of-turn sensor.
        long c = std::min(std::lround(4.733 * std::sqrt(deg_min)), 126L);
        mo.rot = static_cast<std::int8_t>(*r < 0 ? -c : c);
      }
      if (has(d, 25, 1)) {
        // 15 is the AIS code for an undefined status.
        if ((d[25] & 15) != 15) mo.nav_status = d[25] & 15;
        mo.maneuver = d[25] >> 4 & 3;
      }
      m.motion = mo;
      break;
    }
    case 129039: {
      m.message_type = 18;
      AisMotion mo;
      position_part(d, mo);
      course_part(d, mo);
      m.motion = mo;
      break;
    }
    case 129041: {
      m.message_type = 21;
      AisMotion mo;
      position_part(d, mo);
      // No course_part here: in this PGN the bytes from 14 on hold the dimensions.
      m.motion = mo;
      AisStaticData s;
      s.dimensions = dimensions(d, 14);
      AisAton a;
      if (has(d, 22, 1)) {
        a.aid_type = d[22] & 31;
        a.off_position = d[22] >> 5 & 1;
        a.virtual_aid = d[22] >> 6 & 1;
      }
      s.aton = a;
      // Variable-length name: byte 26 its length with the two header bytes, byte 27 its encoding.
      if (d.size() > 27 && d[26] >= 2 && d[27] == 1) {
        // The smaller of announced and available length, so that a truncated name is still read in
        // part; text() would reject a range past the end. A length byte of 12 with 34 payload
        // bytes gives min(10, 6) = 6 characters.
        std::size_t n = std::min<std::size_t>(d[26] - 2u, d.size() - 28);
        s.name = text(d, 28, n);
      }
      m.static_data = s;
      break;
    }
    case 129794: {
      m.message_type = 5;
      AisStaticData s;
      if (auto imo = u32(d, 5); imo && *imo != 0 && *imo < 0xFFFFFFFE) s.imo = imo;
      s.call_sign = text(d, 9, 7);
      s.name = text(d, 16, 20);
      s.ship_type = ship_type(d, 36);
      s.dimensions = dimensions(d, 37);
      if (auto dr = u16(d, 51)) s.draught_m = *dr * 0.01;
      s.destination = text(d, 53, 20);
      m.static_data = s;
      break;
    }
    case 129809: {
      m.message_type = 24;
      // Type 24 arrives as two separate messages. Part 0 brings the name, part 1 the type, call
      // sign and dimensions; joining them by MMSI is left to the caller.
      m.part = 0;
      AisStaticData s;
      s.name = text(d, 5, 20);
      m.static_data = s;
      break;
    }
    case 129810: {
      m.message_type = 24;
      m.part = 1;
      AisStaticData s;
      s.ship_type = ship_type(d, 5);
      s.call_sign = text(d, 13, 7);
      s.dimensions = dimensions(d, 20);
      m.static_data = s;
      break;
    }
    default: return std::nullopt;
  }
  return m;
}

// ---- Encoding ------------------------------------------------------------------------------

namespace {
// The put functions do not check offsets: the vector must already have its full length, which
// encode_ais_pgn sets before the first write.
void put16(std::vector<std::uint8_t>& d, std::size_t off, std::uint16_t v) {
  d[off] = static_cast<std::uint8_t>(v);
  d[off + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::vector<std::uint8_t>& d, std::size_t off, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d[off + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
// Unsigned 16-bit at a resolution, rounded half away from zero and clamped to 0…0xFFFD.
void put_u16(std::vector<std::uint8_t>& d, std::size_t off, const std::optional<double>& v, double res) {
  if (!v || !std::isfinite(*v)) return;  // stays 0xFFFF
  double raw = std::round(*v / res);
  put16(d, off, static_cast<std::uint16_t>(std::clamp(raw, 0.0, 65533.0)));
}
// Absence must be written out here. The 0xFF fill would read back as -1, a valid coordinate just
// beside zero.
void put_s32_deg(std::vector<std::uint8_t>& d, std::size_t off, std::optional<double> v) {
  if (!v || !std::isfinite(*v)) {
    put32(d, off, 0x7FFFFFFF);
    return;
  }
  // Clamping before the cast keeps the value inside int32, where the conversion is defined, and
  // below the two reserved values.
  double raw = std::clamp(std::round(*v * 1e7), -2147483646.0, 2147483645.0);
  put32(d, off, static_cast<std::uint32_t>(static_cast<std::int32_t>(raw)));
}
// Writes exactly n bytes. Unprintable characters are skipped, an '@' ends the text because readers
// take it as padding, and the rest is filled with '@', so a missing string reads back as absent.
void put_text(std::vector<std::uint8_t>& d, std::size_t off, std::size_t n, const std::optional<std::string>& s) {
  std::size_t k = 0;
  if (s) {
    for (unsigned char c : *s) {
      if (k == n || c == 0x40) break;
      if (c < 32 || c > 126) continue;
      d[off + k++] = c;
    }
  }
  for (; k < n; ++k) d[off + k] = 0x40;
}
void put_dimensions(std::vector<std::uint8_t>& d, std::size_t off, const std::optional<AisDimensions>& dim) {
  // Leaves the 0xFF fill in place, which dimensions() reads as absent.
  if (!dim) return;
  auto put = [&](std::size_t o, unsigned metres) { put16(d, o, static_cast<std::uint16_t>(std::min(metres * 10u, 0xFFFDu))); };
  // Inverse of dimensions(): the sums give length and beam, then come the distances from starboard
  // and bow.
  put(off, dim->to_bow + dim->to_stern);
  put(off + 2, static_cast<unsigned>(dim->to_port + dim->to_starboard));
  put(off + 4, dim->to_starboard);
  put(off + 6, dim->to_bow);
}
// course must be false for aids to navigation, otherwise bytes 14 to 22 would be overwritten with
// course, speed and heading.
void put_motion(std::vector<std::uint8_t>& d, const AisMotion& m, bool course) {
  put_s32_deg(d, 5, m.position ? std::optional<double>(m.position->lon) : std::nullopt);
  put_s32_deg(d, 9, m.position ? std::optional<double>(m.position->lat) : std::nullopt);
  // 60 stands for "no time stamp" and is dropped again by position_part.
  d[13] = static_cast<std::uint8_t>((m.accuracy ? 1 : 0) | (m.raim ? 2 : 0) | ((m.timestamp_s.value_or(60) & 63) << 2));
  if (!course) return;
  auto rad = [](const auto& v) -> std::optional<double> {
    if (!v) return std::nullopt;
    return static_cast<double>(*v) / kDeg;
  };
  put_u16(d, 14, rad(m.cog_deg), 0.0001);
  put_u16(d, 16, m.sog_knots ? std::optional<double>(*m.sog_knots * kKnot) : std::nullopt, 0.01);
  put_u16(d, 21, rad(m.heading_deg), 0.0001);
}
}  // namespace

// Works in two passes: the first switch picks PGN and length, the second writes the fields into
// the sized buffer. Types 18 and 19 share a PGN, so a type 19 message decodes as 18.
EncodedPgn encode_ais_pgn(const AisMessage& m) {
  EncodedPgn e;
  std::size_t len = 28;
  unsigned id = m.message_type;
  switch (m.message_type) {
    case 5: e.pgn = 129794, len = 76; break;
    case 18: case 19: e.pgn = 129039, len = 27; break;
    case 21: e.pgn = 129041; break;
    case 24:
      if (m.part && *m.part == 0) e.pgn = 129809, len = 27;
      else e.pgn = 129810, len = 35;
      break;
    default:
      e.pgn = 129038;
      // Types without a case of their own go out as position reports, and an id outside 1 to 3
      // becomes 1 to match.
      if (id < 1 || id > 3) id = 1;
      break;
  }
  const AisStaticData st = m.static_data.value_or(AisStaticData{});
  std::size_t name_len = 0;
  if (e.pgn == 129041) {
    // Measured before put_text filters the name; any characters it skips are made up with '@', so
    // the announced length still holds.
    name_len = std::min<std::size_t>(st.name ? st.name->size() : 0, 34);
    len = 28 + name_len;
  }
  auto& d = e.data;
  // 0xFF in every byte means not available for unsigned fields, so only known values and the
  // signed fields need writing.
  d.assign(len, 0xFF);
  d[0] = static_cast<std::uint8_t>((id & 0x3F) | (m.repeat & 3) << 6);
  put32(d, 1, m.mmsi);
  const AisMotion mo = m.motion.value_or(AisMotion{});
  switch (e.pgn) {
    case 129038: {
      put_motion(d, mo, true);
      if (mo.rot) {
        double c = *mo.rot;
        // Inverse of the decoder's root. Squaring loses the sign, so it is restored first; 49
        // gives about 107.2°/min and raw 998, close to the 1000 it may have come from.
        double deg_min = (c < 0 ? -1 : 1) * (c / 4.733) * (c / 4.733);
        double raw = std::round(deg_min / kDeg / 60 / 3.125e-5);
        put16(d, 23, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(raw, -32766.0, 32765.0))));
      } else {
        // The fill bytes would read as -1, a very slow turn, so the signed "not available" value
        // is written explicitly.
        put16(d, 23, 0x7FFF);
      }
      d[25] = static_cast<std::uint8_t>((mo.nav_status.value_or(15) & 15) | (mo.maneuver & 3) << 4 | 0xC0);
      break;
    }
    case 129039: put_motion(d, mo, true); break;
    case 129041: {
      put_motion(d, mo, false);
      put_dimensions(d, 14, st.dimensions);
      AisAton a = st.aton.value_or(AisAton{});
      d[22] = static_cast<std::uint8_t>((a.aid_type & 31) | (a.off_position ? 0x20 : 0) | (a.virtual_aid ? 0x40 : 0) | 0x80);
      // The length byte counts itself and the encoding byte; the decoder subtracts the same 2.
      d[26] = static_cast<std::uint8_t>(name_len + 2);
      d[27] = 1;  // ASCII
      put_text(d, 28, name_len, st.name);
      break;
    }
    case 129794: {
      put32(d, 5, st.imo.value_or(0));
      put_text(d, 9, 7, st.call_sign);
      put_text(d, 16, 20, st.name);
      // Capped at 253 so that a type cannot turn into one of the two reserved values; 0 reads back
      // as absent.
      d[36] = std::min<std::uint8_t>(st.ship_type.value_or(0), 253);
      put_dimensions(d, 37, st.dimensions);
      put_u16(d, 51, st.draught_m, 0.01);
      put_text(d, 53, 20, st.destination);
      break;
    }
    case 129809: put_text(d, 5, 20, st.name); break;
    case 129810:
      d[5] = std::min<std::uint8_t>(st.ship_type.value_or(0), 253);
      put_text(d, 13, 7, st.call_sign);
      put_dimensions(d, 20, st.dimensions);
      break;
    default: break;
  }
  return e;
}

}  // namespace navorin::marine
