// AIS fragment assembly, six-bit payload and message decoding. Field tables follow the bit
// layouts of ITU-R M.1371: first bit, width, field, rule.
#include <cmath>

#include "marine/ais.h"

namespace navorin::marine {

// ---- Bits ----------------------------------------------------------------------------------

void AisBits::push_bit(bool b) {
  // A new byte starts as zero, so only the ones need setting and a false bit just advances size_.
  if ((size_ & 7) == 0) bytes_.push_back(0);
  if (b) bytes_[size_ >> 3] |= static_cast<std::uint8_t>(0x80 >> (size_ & 7));
  ++size_;
}

void AisBits::truncate(std::size_t n) {
  if (n >= size_) return;
  size_ = n;
  bytes_.resize((n + 7) / 8);
  // Clears the bits cut off in the last byte. Both push functions OR into that byte and operator==
  // compares whole bytes, so leftover ones would corrupt later writes and make equal strings
  // differ.
  if (n & 7) bytes_.back() &= static_cast<std::uint8_t>(0xFF << (8 - (n & 7)));
}

// Takes a fast path when the field lies wholly inside the string and falls back to bit() one bit
// at a time when it runs past the end, which supplies the zeros. The range test is written as
// width <= size_ - pos, after pos <= size_, so that it cannot wrap.
std::uint32_t AisBits::read_unsigned(std::size_t pos, unsigned width) const {
  if (width > 0 && width <= 32 && pos <= size_ && width <= size_ - pos) {
    // Within the bits: the bytes that hold them at once (at most five).
    const std::size_t first = pos >> 3, last = (pos + width - 1) >> 3;
    std::uint64_t acc = 0;
    for (std::size_t b = first; b <= last; ++b) acc = (acc << 8) | bytes_[b];
    // Unwanted bits after the field in the last byte. For pos 8 and width 30, bytes 1 to 4 are
    // loaded and tail is 40 - 38 = 2. At worst 39 bits are spanned, so the 64-bit accumulator does
    // not overflow.
    const auto tail = static_cast<unsigned>(((last + 1) << 3) - (pos + width));
    return static_cast<std::uint32_t>((acc >> tail) & ((std::uint64_t{1} << width) - 1));
  }
  std::uint32_t v = 0;
  for (unsigned i = 0; i < width; ++i) v = (v << 1) | (bit(pos + i) ? 1u : 0u);
  return v;
}

std::int32_t AisBits::read_signed(std::size_t pos, unsigned width) const {
  std::uint32_t v = read_unsigned(pos, width);
  // Two's complement sign extension: an 8-bit 0x80 gets its upper 24 bits set and becomes -128.
  // Width 32 needs none, and shifting 1u by 32 would be undefined.
  if (width > 0 && width < 32 && (v >> (width - 1)) & 1) v |= ~((1u << width) - 1);
  return static_cast<std::int32_t>(v);
}

void AisBits::push_bits(std::uint64_t value, unsigned width) {
  // As many bits at a time as the last byte has room for; bits above the 64th are 0.
  while (width > 0) {
    if ((size_ & 7) == 0) bytes_.push_back(0);
    const unsigned room = 8 - static_cast<unsigned>(size_ & 7);
    const unsigned take = room < width ? room : width;
    const unsigned shift = width - take;
    // Takes the next highest bits of value first. With 6 bits stored and width 24, the passes
    // write 2, 8, 8 and 6 bits. Bits of value above width are dropped, which lets callers pass
    // negative numbers cast to unsigned.
    const std::uint64_t chunk = shift < 64 ? (value >> shift) & ((1u << take) - 1) : 0;
    bytes_[size_ >> 3] |= static_cast<std::uint8_t>(chunk << (room - take));
    size_ += take;
    width -= take;
  }
}

// ---- Errors and payload --------------------------------------------------------------------

std::string AisError::message() const {
  switch (kind) {
    case Kind::BadPayload: return "AIS payload has characters outside the 6-bit set, or bad fill bits";
    case Kind::TooShort:
      return "AIS message type " + std::to_string(message_type) + " is too short (" + std::to_string(bits) + " bits)";
    case Kind::MissingFragments: return "AIS fragment arrived without the ones before it";
  }
  return "AIS error";
}

namespace {
AisError bad_payload() { return AisError{AisError::Kind::BadPayload, 0, 0}; }
}  // namespace

// Turns armoured characters into bits and drops the fill bits from the end. A symbol carries six
// bits, so a fill of 6 or more would mean a whole surplus character and is refused. An empty
// payload with no fill yields an empty string of bits, which decode_ais then rejects as too short.
Outcome<AisBits, AisError> payload_bits(std::string_view payload, std::uint8_t fill_bits) {
  if (fill_bits >= 6) return bad_payload();
  AisBits bits;
  bits.reserve(payload.size() * 6);
  // Four characters (three whole bytes) at a time.
  std::uint32_t group = 0;
  unsigned in_group = 0;
  for (char ch : payload) {
    int c = static_cast<unsigned char>(ch);
    if (!((c >= 48 && c <= 87) || (c >= 96 && c <= 119))) return bad_payload();
    int v = c - 48;
    // The character set has a gap between 'W' (87) and '`' (96). 'W' gives 39 directly, while '`'
    // gives 48 and must drop by 8 to follow on as 40; 'w' (119) ends the range at 63.
    if (v > 40) v -= 8;
    group = (group << 6) | static_cast<unsigned>(v);
    if (++in_group == 4) {
      bits.push_bits(group, 24);
      group = 0;
      in_group = 0;
    }
  }
  // One to three characters left over from the last group, 6 bits apiece.
  if (in_group) bits.push_bits(group, 6 * in_group);
  if (bits.size() < fill_bits) return bad_payload();
  bits.truncate(bits.size() - fill_bits);
  return bits;
}

Outcome<AisMessage, AisError> decode_payload(std::string_view payload, std::uint8_t fill_bits) {
  auto bits = payload_bits(payload, fill_bits);
  if (!bits) return bits.error();
  return decode_ais(bits.value());
}

// ---- Assembly ------------------------------------------------------------------------------

namespace {
// Unpacks the two-way Outcome into the three-way AisOutcome, whose extra alternative is
// AisPending.
AisOutcome from(Outcome<AisMessage, AisError> r) {
  if (r) return std::move(r).value();
  return r.error();
}
}  // namespace

// Returns a message or error at once for a single-fragment record. For a longer message it returns
// AisPending until the last fragment arrives, and fragments must arrive in order. Messages on
// different channels, sequence ids or VDM/VDO sources may interleave, since those three values
// tell the partials apart.
AisOutcome assemble_ais(AisAssembler& a, const VdmRecord& r, bool from_vdo) {
  auto& open = a.open_;
  if (r.fragments <= 1) return from(decode_payload(r.payload, r.fill_bits));
  if (r.fragment_number <= 1) {
    // A repeated first fragment restarts its message. Removing the old partial before the size
    // check also keeps a restart from pushing out an unrelated message.
    std::erase_if(open, [&](const AisAssembler::Partial& p) {
      return p.from_vdo == from_vdo && p.sequence_id == r.sequence_id && p.channel == r.channel;
    });
    if (open.size() >= 8) open.erase(open.begin());
    // The first part is cut at 1025 characters, one over the limit below, so memory stays bounded
    // while an oversized start still fails when its next fragment is appended.
    open.push_back({from_vdo, r.sequence_id, r.channel, r.fragments, 2, r.payload.substr(0, 1025)});
    return AisPending{};
  }
  for (auto it = open.begin(); it != open.end(); ++it) {
    // All five values must match. A duplicate or skipped fragment therefore matches nothing and
    // ends as MissingFragments, while the partial stays open and can still accept the fragment it
    // expects.
    if (it->from_vdo != from_vdo || it->sequence_id != r.sequence_id || it->channel != r.channel ||
        it->fragments != r.fragments || it->next_fragment != r.fragment_number)
      continue;
    it->payload += r.payload;
    it->next_fragment = static_cast<std::uint8_t>(it->next_fragment + 1);
    if (it->payload.size() > 1024) {
      open.erase(it);
      return bad_payload();
    }
    if (r.fragment_number >= r.fragments) {
      // The payload is moved out first because erase destroys the partial that holds it. Only the
      // last fragment's fill_bits are used; those of earlier fragments are ignored.
      std::string payload = std::move(it->payload);
      open.erase(it);
      return from(decode_payload(payload, r.fill_bits));
    }
    return AisPending{};
  }
  return AisError{AisError::Kind::MissingFragments, 0, 0};
}

// ---- Decoding ------------------------------------------------------------------------------

std::string read_text(const AisBits& bits, std::size_t pos, std::size_t count) {
  std::string s;
  s.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto v = bits.read_unsigned(pos + 6 * i, 6);
    if (v == 0) break;  // "@" ends the text
    s += static_cast<char>(v < 32 ? v + 64 : v);
  }
  return s;
}

namespace {
// Strips trailing spaces only; leading ones stay. Text that is empty or all spaces becomes
// nullopt, so callers see one form of "no text".
std::optional<std::string> trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  if (s.empty()) return std::nullopt;
  return s;
}
}  // namespace

std::optional<std::string> read_trimmed_text(const AisBits& bits, std::size_t pos, std::size_t count) {
  return trimmed(read_text(bits, pos, count));
}

// Reads 30 bits: 9, 9, 6 and 6. All four at zero means no dimensions were given, whereas a single
// nonzero distance keeps the whole set.
std::optional<AisDimensions> read_dimensions(const AisBits& bits, std::size_t pos) {
  AisDimensions d{static_cast<std::uint16_t>(bits.read_unsigned(pos, 9)),
                  static_cast<std::uint16_t>(bits.read_unsigned(pos + 9, 9)),
                  static_cast<std::uint8_t>(bits.read_unsigned(pos + 18, 6)),
                  static_cast<std::uint8_t>(bits.read_unsigned(pos + 24, 6))};
  if (d == AisDimensions{}) return std::nullopt;
  return d;
}

namespace {
// Common conversions.
std::optional<AisPosition> position(std::int32_t lon_raw, std::int32_t lat_raw, double scale) {
  double lon = lon_raw / scale, lat = lat_raw / scale;
  if (std::fabs(lat) > 90.0 || std::fabs(lon) > 180.0) return std::nullopt;  // also 91/181: not available
  return AisPosition{lat, lon};
}
// Tenths of a knot. 1023 means not available, so 1022, or 102.2 knots, is the highest value kept.
std::optional<double> speed(std::uint32_t raw) { return raw == 1023 ? std::nullopt : std::optional<double>(raw / 10.0); }
std::optional<double> course(std::uint32_t raw) { return raw >= 3600 ? std::nullopt : std::optional<double>(raw / 10.0); }
std::optional<std::uint16_t> heading(std::uint32_t raw) {
  return raw >= 360 ? std::nullopt : std::optional<std::uint16_t>(static_cast<std::uint16_t>(raw));
}
std::optional<std::uint8_t> timestamp(std::uint32_t raw) {
  return raw >= 60 ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(raw));
}
std::optional<std::uint8_t> nav_status(std::uint32_t raw) {
  return raw == 15 ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(raw));
}
std::optional<std::uint8_t> nonzero8(std::uint32_t raw) {
  return raw == 0 ? std::nullopt : std::optional<std::uint8_t>(static_cast<std::uint8_t>(raw));
}

// Fewest bits accepted for a type. The type decoders rely on this check having passed: types 14
// and 21 subtract 40 and 272 from the unsigned size, which would wrap on a shorter string.
std::size_t min_bits(std::uint32_t type, const AisBits& b) {
  switch (type) {
    case 1: case 2: case 3: case 18: return 168;
    case 5: return 420;
    case 14: return 40;
    case 19: return 312;
    case 21: return 272;
    // The part number at bits 38 and 39 picks the minimum, so it can only be consulted once 40
    // bits are there. Part 0 is accepted without its last 8 bits, which hold no field read here.
    case 24: return b.size() < 40 ? 40 : (b.read_unsigned(38, 2) == 0 ? 160 : 168);
    case 27: return 96;
    default: return 38;
  }
}

void decode_class_a(const AisBits& b, AisMessage& m) {
  AisMotion mo;
  mo.nav_status = nav_status(b.read_unsigned(38, 4));
  auto rot = b.read_signed(42, 8);
  // -128 is the not-available code for rate of turn. Other values are stored raw, not converted to
  // degrees per minute.
  if (rot != -128) mo.rot = static_cast<std::int8_t>(rot);
  mo.sog_knots = speed(b.read_unsigned(50, 10));
  mo.accuracy = b.read_flag(60);
  mo.position = position(b.read_signed(61, 28), b.read_signed(89, 27), 600000.0);
  mo.cog_deg = course(b.read_unsigned(116, 12));
  mo.heading_deg = heading(b.read_unsigned(128, 9));
  mo.timestamp_s = timestamp(b.read_unsigned(137, 6));
  mo.maneuver = static_cast<std::uint8_t>(b.read_unsigned(143, 2));
  mo.raim = b.read_flag(148);
  m.motion = mo;
}

void decode_static_voyage(const AisBits& b, AisMessage& m) {
  AisStaticData s;
  if (auto imo = b.read_unsigned(40, 30)) s.imo = imo;
  s.call_sign = read_trimmed_text(b, 70, 7);
  s.name = read_trimmed_text(b, 112, 20);
  s.ship_type = nonzero8(b.read_unsigned(232, 8));
  s.dimensions = read_dimensions(b, 240);
  AisEta eta{static_cast<std::uint8_t>(b.read_unsigned(274, 4)), static_cast<std::uint8_t>(b.read_unsigned(278, 5)),
             static_cast<std::uint8_t>(b.read_unsigned(283, 5)), static_cast<std::uint8_t>(b.read_unsigned(288, 6))};
  // Only the complete not-available set 0/0/24:60 is dropped. A partly filled ETA, such as hour 24
  // with a real month, is kept as sent, so users of eta must expect such values.
  if (!(eta.month == 0 && eta.day == 0 && eta.hour == 24 && eta.minute == 60)) s.eta = eta;
  if (auto d = b.read_unsigned(294, 8)) s.draught_m = d / 10.0;
  // The last destination symbol may run past a 420-bit string; its missing bits read as 0.
  s.destination = read_trimmed_text(b, 302, 20);
  m.static_data = s;
}

// Types 18 and 19 share this layout up to bit 138. RAIM sits elsewhere in each, at 147 and 305, so
// the callers fill it in.
AisMotion class_b_motion(const AisBits& b) {
  AisMotion mo;
  mo.sog_knots = speed(b.read_unsigned(46, 10));
  mo.accuracy = b.read_flag(56);
  mo.position = position(b.read_signed(57, 28), b.read_signed(85, 27), 600000.0);
  mo.cog_deg = course(b.read_unsigned(112, 12));
  mo.heading_deg = heading(b.read_unsigned(124, 9));
  mo.timestamp_s = timestamp(b.read_unsigned(133, 6));
  return mo;
}

void decode_class_b(const AisBits& b, AisMessage& m) {
  AisMotion mo = class_b_motion(b);
  mo.raim = b.read_flag(147);
  m.motion = mo;
}

void decode_class_b_extended(const AisBits& b, AisMessage& m) {
  AisMotion mo = class_b_motion(b);
  mo.raim = b.read_flag(305);
  m.motion = mo;
  AisStaticData s;
  s.name = read_trimmed_text(b, 143, 20);
  s.ship_type = nonzero8(b.read_unsigned(263, 8));
  s.dimensions = read_dimensions(b, 271);
  m.static_data = s;
}

void decode_aton(const AisBits& b, AisMessage& m) {
  AisAton aton;
  aton.aid_type = static_cast<std::uint8_t>(b.read_unsigned(38, 5));
  // Read untrimmed, because a space in the 20th place may separate words once the extension is
  // appended. Trimming happens after the two halves are joined.
  std::string name = read_text(b, 43, 20);
  AisMotion mo;
  mo.accuracy = b.read_flag(163);
  mo.position = position(b.read_signed(164, 28), b.read_signed(192, 27), 600000.0);
  AisStaticData s;
  s.dimensions = read_dimensions(b, 219);
  mo.timestamp_s = timestamp(b.read_unsigned(253, 6));
  aton.off_position = b.read_flag(259);
  mo.raim = b.read_flag(268);
  aton.virtual_aid = b.read_flag(269);
  // Whole symbols after bit 272, at most 14. A 280-bit message has 8 bits left and gives one
  // symbol; the remaining 2 bits are padding.
  std::size_t n = std::min<std::size_t>((b.size() - 272) / 6, 14);
  if (auto ext = read_trimmed_text(b, 272, n)) name += *ext;
  s.name = trimmed(std::move(name));
  s.aton = aton;
  m.motion = mo;
  m.static_data = s;
}

// Part 0 carries the name; any other part number is read with the layout of ship type, call sign
// and dimensions. The two halves arrive as separate messages, so the caller has to join them by
// mmsi.
void decode_static_report(const AisBits& b, AisMessage& m) {
  auto part = static_cast<std::uint8_t>(b.read_unsigned(38, 2));
  m.part = part;
  AisStaticData s;
  if (part == 0) {
    s.name = read_trimmed_text(b, 40, 20);
  } else {
    s.ship_type = nonzero8(b.read_unsigned(40, 8));
    s.call_sign = read_trimmed_text(b, 90, 7);
    s.dimensions = read_dimensions(b, 132);  // also for an auxiliary craft
  }
  m.static_data = s;
}

void decode_long_range(const AisBits& b, AisMessage& m) {
  AisMotion mo;
  mo.accuracy = b.read_flag(38);
  mo.raim = b.read_flag(39);
  mo.nav_status = nav_status(b.read_unsigned(40, 4));
  // Coarser units than the other types: 600 to the degree, in 18 and 17 bits. Speed and course
  // below are whole knots and degrees, with 63 and anything from 360 up meaning absent.
  mo.position = position(b.read_signed(44, 18), b.read_signed(62, 17), 600.0);
  auto sog = b.read_unsigned(79, 6);
  if (sog != 63) mo.sog_knots = sog;
  auto cog = b.read_unsigned(85, 9);
  if (cog < 360) mo.cog_deg = cog;
  m.motion = mo;
}
}  // namespace

// Checks the length first, then reads the 38-bit header and hands over to the decoder for the
// type. Empty input reads as type 0 and fails the 38-bit minimum, giving TooShort with 0 bits.
// Types without a decoder succeed with motion and static_data unset.
Outcome<AisMessage, AisError> decode_ais(const AisBits& b) {
  auto type = b.read_unsigned(0, 6);
  if (b.size() < min_bits(type, b))
    return AisError{AisError::Kind::TooShort, static_cast<std::uint8_t>(type), b.size()};
  AisMessage m;
  m.message_type = static_cast<std::uint8_t>(type);
  m.repeat = static_cast<std::uint8_t>(b.read_unsigned(6, 2));
  m.mmsi = b.read_unsigned(8, 30);
  switch (type) {
    case 1: case 2: case 3: decode_class_a(b, m); break;
    case 5: decode_static_voyage(b, m); break;
    case 14: m.safety_text = read_trimmed_text(b, 40, std::min<std::size_t>((b.size() - 40) / 6, 161)); break;
    case 18: decode_class_b(b, m); break;
    case 19: decode_class_b_extended(b, m); break;
    case 21: decode_aton(b, m); break;
    case 24: decode_static_report(b, m); break;
    case 27: decode_long_range(b, m); break;
    default: break;  // header only
  }
  return m;
}

}  // namespace navorin::marine
