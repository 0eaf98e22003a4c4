// AIS encoding: an AisMessage back to the bit layouts the decoder reads, six-bit armour and
// whole VDM/VDO sentences. Absent values go out as the standard's not-available codes.
#include <algorithm>
#include <cmath>

#include "marine/ais.h"

namespace navorin::marine {

// Writes exactly count symbols, cutting longer text and padding shorter text with 0, the "@" that
// ends text in read_text.
void push_text(AisBits& bits, std::string_view text, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i >= text.size()) {
      bits.push_bits(0, 6);
      continue;
    }
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    // 'A' (65) becomes 1 and '5' (53) stays 53. Anything outside codes 32 to 95 after upper-casing
    // turns into 63, a question mark, so bytes of a UTF-8 sequence give one mark apiece. An "@" in
    // the text encodes as 0 and cuts it short on decoding.
    unsigned v = (c >= 64 && c <= 95) ? c - 64u : (c >= 32 && c <= 63) ? c : 63u;
    bits.push_bits(v, 6);
  }
}

// Absent dimensions go out as four zeros, which read_dimensions turns back into nullopt. Values
// must fit their field widths, as push_bits keeps only the low bits.
void push_dimensions(AisBits& bits, const std::optional<AisDimensions>& d) {
  AisDimensions v = d.value_or(AisDimensions{});
  bits.push_bits(v.to_bow, 9);
  bits.push_bits(v.to_stern, 9);
  bits.push_bits(v.to_port, 6);
  bits.push_bits(v.to_starboard, 6);
}

namespace {
// The clamp keeps llround inside the 64-bit range, where its result would otherwise be
// unspecified. Non-finite input gives 0.
std::int64_t nearest(double v) { return std::isfinite(v) ? static_cast<std::int64_t>(std::llround(std::clamp(v, -4e18, 4e18))) : 0; }

// Scales, rounds and limits to 0..max. Callers with a separate absent code pass a max below it, so
// a real value cannot turn into "not available": a course of 359.96 rounds to 3600 but is sent as
// 3599.
std::uint64_t scaled_clamped(const std::optional<double>& v, double scale, std::int64_t max, std::uint64_t absent) {
  if (!v) return absent;
  if (std::isnan(*v)) return 0;
  return static_cast<std::uint64_t>(std::clamp<std::int64_t>(nearest(*v * scale), 0, max));
}

void push_position(AisBits& b, const std::optional<AisPosition>& p, double scale, unsigned lon_bits, unsigned lat_bits,
                   bool lon_first = true) {
  // Starts from the not-available pair 181/91, which the decoder's range check rejects. It is
  // replaced only when both coordinates are finite.
  std::int64_t lon = nearest(181 * scale), lat = nearest(91 * scale);
  if (p && std::isfinite(p->lat) && std::isfinite(p->lon)) lon = nearest(p->lon * scale), lat = nearest(p->lat * scale);
  (void)lon_first;
  // A negative value keeps its two's complement form in the low bits: longitude -1 is -600000,
  // sent in 28 bits as 267835456, and read_signed restores the sign.
  b.push_bits(static_cast<std::uint64_t>(lon), lon_bits);
  b.push_bits(static_cast<std::uint64_t>(lat), lat_bits);
}

template <typename T>
std::uint64_t or_na(const std::optional<T>& v, std::uint64_t na) {
  return v ? static_cast<std::uint64_t>(*v) : na;
}

std::string text_or_empty(const std::optional<std::string>& s) { return s.value_or(std::string()); }

void pad_to_byte(AisBits& b) {
  while (b.size() % 8) b.push_bit(false);
}
}  // namespace

// Writes the fields strictly in order, so a field's position is the sum of the widths before it.
// Changing any width, including the zero fillers, shifts all that follows and must be matched by
// the offsets in the decoder. An unsupported type yields just the 38-bit header.
AisBits encode_ais(const AisMessage& m) {
  AisBits b;
  b.push_bits(m.message_type, 6);
  b.push_bits(m.repeat, 2);
  b.push_bits(m.mmsi, 30);
  const AisMotion mo = m.motion.value_or(AisMotion{});
  const AisStaticData st = m.static_data.value_or(AisStaticData{});
  switch (m.message_type) {
    case 1: case 2: case 3:
      b.push_bits(or_na(mo.nav_status, 15), 4);
      b.push_bits(mo.rot ? static_cast<std::uint8_t>(*mo.rot) : 0x80, 8);
      b.push_bits(scaled_clamped(mo.sog_knots, 10, 1022, 1023), 10);
      b.push_flag(mo.accuracy);
      push_position(b, mo.position, 600000.0, 28, 27);
      b.push_bits(scaled_clamped(mo.cog_deg, 10, 3599, 3600), 12);
      b.push_bits(or_na(mo.heading_deg, 511), 9);
      b.push_bits(or_na(mo.timestamp_s, 60), 6);
      b.push_bits(mo.maneuver, 2);
      b.push_bits(0, 3);
      b.push_flag(mo.raim);
      b.push_bits(0, 19);  // radio status
      break;
    case 5: {
      b.push_bits(0, 2);  // AIS version
      b.push_bits(or_na(st.imo, 0), 30);
      push_text(b, text_or_empty(st.call_sign), 7);
      push_text(b, text_or_empty(st.name), 20);
      b.push_bits(or_na(st.ship_type, 0), 8);
      push_dimensions(b, st.dimensions);
      b.push_bits(0, 4);  // position fixing device
      // An absent ETA must be spelled out as 24:60, since all zeros would decode as a real ETA at
      // 00:00.
      AisEta eta = st.eta.value_or(AisEta{0, 0, 24, 60});
      b.push_bits(eta.month, 4);
      b.push_bits(eta.day, 5);
      b.push_bits(eta.hour, 5);
      b.push_bits(eta.minute, 6);
      // Zero doubles as the absent code here, so a draught that rounds to 0 decodes as none. The
      // maximum is 25.5 m.
      b.push_bits(scaled_clamped(st.draught_m, 10, 255, 0), 8);
      push_text(b, text_or_empty(st.destination), 20);
      b.push_bits(0, 2);  // DTE, spare
      break;
    }
    case 14: {
      b.push_bits(0, 2);
      std::string t = text_or_empty(m.safety_text);
      push_text(b, t, std::min<std::size_t>(t.size(), 161));
      // Padding cannot add text. Three characters give 58 bits, padded to 64; the decoder then
      // sees four symbols, but the fourth is 0 and ends the text.
      pad_to_byte(b);
      break;
    }
    // Both types share the fields up to bit 138 and then part ways, finishing at 168 and 312 bits.
    case 18: case 19: {
      b.push_bits(0, 8);
      b.push_bits(scaled_clamped(mo.sog_knots, 10, 1022, 1023), 10);
      b.push_flag(mo.accuracy);
      push_position(b, mo.position, 600000.0, 28, 27);
      b.push_bits(scaled_clamped(mo.cog_deg, 10, 3599, 3600), 12);
      b.push_bits(or_na(mo.heading_deg, 511), 9);
      b.push_bits(or_na(mo.timestamp_s, 60), 6);
      if (m.message_type == 18) {
        b.push_bits(0b00100000, 8);  // bit 141: class B "CS" unit
        b.push_flag(mo.raim);
        b.push_bits(0, 20);
      } else {
        b.push_bits(0, 4);
        push_text(b, text_or_empty(st.name), 20);
        b.push_bits(or_na(st.ship_type, 0), 8);
        push_dimensions(b, st.dimensions);
        b.push_bits(0, 4);
        b.push_flag(mo.raim);
        b.push_bits(0, 6);
      }
      break;
    }
    case 21: {
      AisAton aton = st.aton.value_or(AisAton{});
      std::string name = text_or_empty(st.name);
      b.push_bits(aton.aid_type, 5);
      push_text(b, name, 20);
      b.push_flag(mo.accuracy);
      push_position(b, mo.position, 600000.0, 28, 27);
      push_dimensions(b, st.dimensions);
      b.push_bits(0, 4);
      b.push_bits(or_na(mo.timestamp_s, 60), 6);
      b.push_flag(aton.off_position);
      b.push_bits(0, 8);
      b.push_flag(mo.raim);
      b.push_flag(aton.virtual_aid);
      b.push_bits(0, 2);
      // The first 20 characters are already in the fixed name field. Up to 14 more follow bit 272,
      // and the decoder finds their number from the message length.
      if (name.size() > 20) {
        std::string ext = name.substr(20, 14);
        push_text(b, ext, ext.size());
        pad_to_byte(b);
      }
      break;
    }
    case 24: {
      std::uint8_t part = m.part.value_or(0);
      b.push_bits(part, 2);
      if (part == 0) {
        push_text(b, text_or_empty(st.name), 20);
        b.push_bits(0, 8);
      } else {
        b.push_bits(or_na(st.ship_type, 0), 8);
        b.push_bits(0, 42);
        push_text(b, text_or_empty(st.call_sign), 7);
        push_dimensions(b, st.dimensions);
        b.push_bits(0, 6);
      }
      break;
    }
    case 27:
      b.push_flag(mo.accuracy);
      b.push_flag(mo.raim);
      b.push_bits(or_na(mo.nav_status, 15), 4);
      push_position(b, mo.position, 600.0, 18, 17);
      // Whole knots up to 62, with 63 for absent. Course likewise stops at 359 and uses 511 for
      // absent.
      b.push_bits(scaled_clamped(mo.sog_knots, 1, 62, 63), 6);
      b.push_bits(scaled_clamped(mo.cog_deg, 1, 359, 511), 9);
      b.push_bits(0, 2);
      break;
    default: break;
  }
  return b;
}

// Inverse of payload_bits. Values 0 to 39 map to '0' through 'W' and 40 to 63 to '`' through 'w',
// skipping the gap between them.
ArmouredPayload armour_bits(const AisBits& bits) {
  ArmouredPayload out;
  std::size_t n = bits.size();
  out.payload.reserve((n + 5) / 6);
  for (std::size_t i = 0; i < n; i += 6) {
    unsigned v = bits.read_unsigned(i, 6);  // bits past the end read as 0
    out.payload += static_cast<char>(v < 40 ? v + 48 : v + 56);
  }
  // Number of zero bits added to complete the last symbol. A type 5 message of 424 bits makes 71
  // characters, or 426 bits, so the fill is 2.
  out.fill_bits = static_cast<std::uint8_t>(n % 6 ? 6 - n % 6 : 0);
  return out;
}

std::vector<std::string> encode_ais_sentences(const AisMessage& m, bool own, std::optional<char> channel,
                                              std::uint8_t sequence) {
  auto armoured = armour_bits(encode_ais(m));
  std::vector<std::string> out;
  // Rounds up to sentences of 60 payload characters: 71 characters make two, of 60 and 11.
  std::size_t total = (armoured.payload.size() + 59) / 60;
  if (total == 0) total = 1;
  std::size_t n = std::min<std::size_t>(total, 9);
  for (std::size_t k = 1; k <= n; ++k) {
    VdmRecord r;
    r.fragments = static_cast<std::uint8_t>(n);
    r.fragment_number = static_cast<std::uint8_t>(k);
    // Ties the sentences of one message together for the assembler. It is a single digit, so
    // sequence 12 is sent as 2, and a lone sentence leaves it empty.
    if (n > 1) r.sequence_id = static_cast<std::uint8_t>(sequence % 10);
    r.channel = channel;
    r.payload = armoured.payload.substr((k - 1) * 60, 60);
    // Only the final sentence carries the fill count, which is where assemble_ais takes it from.
    r.fill_bits = k == total ? armoured.fill_bits : 0;
    auto kind = own ? SentenceKind::VDO : SentenceKind::VDM;
    out.push_back(write_sentence({'A', 'I'}, make_sentence({'A', 'I'}, kind, r)));
  }
  return out;
}

}  // namespace navorin::marine
