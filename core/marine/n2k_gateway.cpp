// Gateway RAW lines ("hh:mm:ss.sss R CANID b0 … b7"), CAN identifiers and fast packets.
#include <algorithm>

#include "marine/n2k.h"

namespace navorin::marine {

std::string_view gateway_error_text(GatewayLineError e) {
  switch (e) {
    case GatewayLineError::NotGatewayLine: return "not a gateway line";
    case GatewayLineError::BadCanId: return "bad CAN id";
    case GatewayLineError::BadDataByte: return "bad data byte";
    case GatewayLineError::TooManyBytes: return "more than 8 data bytes";
  }
  // Reached only for a value outside the enumerators, which a cast can produce.
  return "bad gateway line";
}

namespace {
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
// Returns -1 for anything but a hex digit, so callers must test the sign before using the result.
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Hands out views into the line without copying, so the line must outlive them. Runs of blanks
// count as one separator and a trailing CR LF yields no token.
struct Tokens {
  std::string_view rest;
  std::optional<std::string_view> next() {
    while (!rest.empty() && is_space(rest.front())) rest.remove_prefix(1);
    if (rest.empty()) return std::nullopt;
    std::size_t n = 0;
    while (n < rest.size() && !is_space(rest[n])) ++n;
    auto t = rest.substr(0, n);
    rest.remove_prefix(n);
    return t;
  }
};

// One or two decimal digits, at most `max`.
std::optional<unsigned> clock_field(std::string_view s, unsigned max) {
  if (s.empty() || s.size() > 2) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > max) return std::nullopt;
  return v;
}

// Milliseconds since midnight: "01:02:03.5" is 3600000 + 120000 + 3000 + 500 = 3723500. The
// fraction may be missing or have up to three digits.
std::optional<std::uint32_t> read_time(std::string_view t) {
  auto dot = t.find('.');
  auto clock = t.substr(0, dot);
  auto frac = dot == std::string_view::npos ? std::string_view{} : t.substr(dot + 1);
  auto c1 = clock.find(':');
  if (c1 == std::string_view::npos) return std::nullopt;
  auto c2 = clock.find(':', c1 + 1);
  // Exactly two colons are required, so both "12:30" and "1:2:3:4" fail.
  if (c2 == std::string_view::npos || clock.find(':', c2 + 1) != std::string_view::npos) return std::nullopt;
  auto h = clock_field(clock.substr(0, c1), 23);
  auto m = clock_field(clock.substr(c1 + 1, c2 - c1 - 1), 59);
  auto s = clock_field(clock.substr(c2 + 1), 60);  // a leap second is accepted
  if (!h || !m || !s || frac.size() > 3) return std::nullopt;
  unsigned ms = 0;
  // Runs three times whatever the length, counting missing digits as zeros; this makes ".5" 500 ms
  // and not 5.
  for (std::size_t i = 0; i < 3; ++i) {
    if (i < frac.size() && (frac[i] < '0' || frac[i] > '9')) return std::nullopt;
    ms = ms * 10 + (i < frac.size() ? static_cast<unsigned>(frac[i] - '0') : 0);
  }
  return *h * 3600000u + *m * 60000u + *s * 1000u + ms;
}
}  // namespace

Outcome<GatewayLine, GatewayLineError> parse_gateway_line(std::string_view line) {
  Tokens tok{line};
  GatewayLine g;
  auto time = tok.next();
  if (!time) return GatewayLineError::NotGatewayLine;
  auto ms = read_time(*time);
  if (!ms) return GatewayLineError::NotGatewayLine;
  g.time_of_day_ms = *ms;
  auto dir = tok.next();
  if (!dir || (*dir != "R" && *dir != "T")) return GatewayLineError::NotGatewayLine;
  g.transmitted = *dir == "T";
  auto id = tok.next();
  // The limit includes an optional leading '+'. Eight hex digits fill 32 bits exactly, so the loop
  // below cannot overflow.
  if (!id || id->empty() || id->size() > 8) return GatewayLineError::BadCanId;
  std::string_view digits = *id;
  if (digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return GatewayLineError::BadCanId;
  std::uint32_t v = 0;
  for (char c : digits) {
    int h = hex(c);
    if (h < 0) return GatewayLineError::BadCanId;
    v = v * 16 + static_cast<std::uint32_t>(h);
  }
  // Extended CAN identifiers have 29 bits, so 1FFFFFFF is the largest accepted.
  if (v >= (1u << 29)) return GatewayLineError::BadCanId;
  g.packet.id = split_can_id(v);
  g.packet.data.reserve(8);
  // No data bytes at all is valid and leaves the packet empty.
  while (auto t = tok.next()) {
    // Tested before the token's form, so a malformed ninth token is reported as TooManyBytes.
    if (g.packet.data.size() == 8) return GatewayLineError::TooManyBytes;
    if (t->size() != 2) return GatewayLineError::BadDataByte;
    // A '+' in first place counts as a zero digit: "+A" is read as 0x0A.
    int hi = (*t)[0] == '+' ? 0 : hex((*t)[0]);
    int lo = hex((*t)[1]);
    if (hi < 0 || lo < 0) return GatewayLineError::BadDataByte;
    g.packet.data.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
  }
  return g;
}

// Example: 09F80115 has priority 2, source 0x15 and PGN 0x1F801 = 129025. Its format byte 0xF8 is
// at least 240, so the message goes to all nodes.
CanId split_can_id(std::uint32_t id) {
  CanId c;
  c.source = static_cast<std::uint8_t>(id & 0xFF);
  c.priority = static_cast<std::uint8_t>((id >> 26) & 7);
  std::uint32_t pf = (id >> 16) & 0xFF;
  // Below 240 the next byte is a destination address and must stay out of the PGN: 18EA2301 is PGN
  // 0xEA00 = 59904 sent to address 0x23.
  if (pf < 240) {
    c.destination = static_cast<std::uint8_t>((id >> 8) & 0xFF);
    c.pgn = ((id >> 16) & 0x3FF) << 8;
  } else {
    c.destination = 255;
    c.pgn = (id >> 8) & 0x3FFFF;
  }
  return c;
}

// Inverse of split_can_id. The masks cut priority to 3 bits and the PGN to 18, so oversized values
// cannot spill into neighbouring fields.
std::uint32_t join_can_id(const CanId& c) {
  std::uint32_t pf = (c.pgn >> 8) & 0xFF;
  std::uint32_t ps = pf < 240 ? c.destination : (c.pgn & 0xFF);
  return (static_cast<std::uint32_t>(c.priority & 7) << 26) | ((c.pgn << 8) & 0x03FF0000u) | (ps << 8) | c.source;
}

std::string format_gateway_line(std::uint32_t time_ms, bool transmitted, const N2kPacket& p) {
  static const char* hexd = "0123456789ABCDEF";
  // Wraps at 24 hours, so the leap second 23:59:60.000 is printed as 00:00:00.000.
  std::uint32_t t = time_ms % 86400000u;
  char buf[16];
  unsigned parts[4] = {t / 3600000u, t / 60000u % 60, t / 1000u % 60, t % 1000u};
  std::string s;
  s.reserve(48);
  for (int i = 0; i < 3; ++i) {
    buf[0] = static_cast<char>('0' + parts[i] / 10);
    buf[1] = static_cast<char>('0' + parts[i] % 10);
    s.append(buf, 2);
    s += i < 2 ? ':' : '.';
  }
  s += static_cast<char>('0' + parts[3] / 100);
  s += static_cast<char>('0' + parts[3] / 10 % 10);
  s += static_cast<char>('0' + parts[3] % 10);
  s += transmitted ? " T " : " R ";
  std::uint32_t id = join_can_id(p.id);
  for (int shift = 28; shift >= 0; shift -= 4) s += hexd[(id >> shift) & 15];
  // A line is one CAN frame, so bytes after the eighth are left out; longer messages must go
  // through split_fast_packet first.
  for (std::size_t i = 0; i < p.data.size() && i < 8; ++i) {
    s += ' ';
    s += hexd[p.data[i] >> 4];
    s += hexd[p.data[i] & 15];
  }
  return s;
}

bool is_fast_packet_pgn(std::uint32_t pgn) {
  switch (pgn) {
    case 126996: case 127489: case 127506: case 128275: case 129029: case 129038: case 129039: case 129040:
    case 129041: case 129284: case 129285: case 129540: case 129794: case 129798: case 129802: case 129809:
    case 129810: case 130577:
      return true;
    default:
      return false;
  }
}

std::optional<N2kPacket> reassemble_fast_packet(FastPacketAssembler& store, const N2kPacket& frame) {
  if (!is_fast_packet_pgn(frame.id.pgn)) return frame;
  const auto& d = frame.data;
  if (d.empty()) return std::nullopt;
  // Byte 0 holds the sequence number in its top three bits and the frame counter in the lower
  // five: 0x42 is sequence 2, frame 2.
  std::uint8_t seq = d[0] >> 5, counter = d[0] & 0x1F;
  std::uint64_t key = (static_cast<std::uint64_t>(frame.id.source) << 32) | frame.id.pgn;
  auto& open = store.open_;
  if (counter == 0) {
    if (d.size() < 2) return std::nullopt;
    std::size_t declared = std::min<std::size_t>(d[1], 223);
    // The whole message fits in frame 0. Any older unfinished message under the same key is
    // dropped, as this one supersedes it.
    if (d.size() - 2 >= declared) {
      open.erase(key);
      return N2kPacket{frame.id, std::vector<std::uint8_t>(d.begin() + 2, d.begin() + 2 + static_cast<std::ptrdiff_t>(declared))};
    }
    // Creates or reuses the entry. All four fields are set again, so nothing of an abandoned
    // message survives.
    auto& p = open[key];
    p.sequence_id = seq;
    p.next_counter = 1;
    p.declared = declared;
    p.bytes.assign(d.begin() + 2, d.end());
    return std::nullopt;
  }
  auto it = open.find(key);
  // A listener that joins in the middle of a message skips its frames until the next frame 0.
  if (it == open.end()) return std::nullopt;
  auto& p = it->second;
  if (p.sequence_id != seq || p.next_counter != counter) {
    // A lost, repeated or out-of-order frame: the message cannot be trusted any more.
    open.erase(it);
    return std::nullopt;
  }
  p.bytes.insert(p.bytes.end(), d.begin() + 1, d.end());
  p.next_counter = static_cast<std::uint8_t>(counter + 1);
  // The last frame is usually padded to 8 bytes; cutting to the declared length removes that
  // padding.
  if (p.bytes.size() >= p.declared) {
    p.bytes.resize(p.declared);
    // The bytes are moved out before the erase, which destroys the entry that p refers to.
    N2kPacket done{frame.id, std::move(p.bytes)};
    open.erase(it);
    return done;
  }
  // 31 is the highest counter five bits can hold. If short frames leave the message incomplete
  // even then, no further frame can continue it.
  if (counter > 30) open.erase(it);
  return std::nullopt;
}

std::vector<N2kPacket> split_fast_packet(const CanId& id, std::span<const std::uint8_t> bytes, std::uint8_t seq) {
  std::vector<N2kPacket> frames;
  if (!is_fast_packet_pgn(id.pgn)) {
    auto n = std::min<std::size_t>(bytes.size(), 8);
    frames.push_back({id, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n))});
    return frames;
  }
  std::size_t total = std::min<std::size_t>(bytes.size(), 223);
  // The shift pushes all but the low three bits of seq out of the byte, leaving the counter bits
  // zero for frame 0.
  auto head = static_cast<std::uint8_t>((seq << 5) & 0xFF);
  std::vector<std::uint8_t> first{head, static_cast<std::uint8_t>(total)};
  // Frame 0 has two header bytes and room for 6 of data, later frames one and room for 7: 20 bytes
  // become 6 + 7 + 7, three frames. An empty message still yields frame 0 with length 0.
  std::size_t pos = std::min<std::size_t>(total, 6);
  first.insert(first.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(pos));
  // Padding to 8 bytes is harmless because the length in byte 1 tells the receiver where the data
  // ends.
  first.resize(8, 0xFF);
  frames.push_back({id, std::move(first)});
  // The cap of 223 bytes means i ends at 31 at most, so the counter does not wrap.
  for (unsigned i = 1; pos < total; ++i) {
    std::vector<std::uint8_t> f{static_cast<std::uint8_t>(head | (i & 0x1F))};
    std::size_t n = std::min<std::size_t>(total - pos, 7);
    f.insert(f.end(), bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.begin() + static_cast<std::ptrdiff_t>(pos + n));
    f.resize(8, 0xFF);
    pos += n;
    frames.push_back({id, std::move(f)});
  }
  return frames;
}

}  // namespace navorin::marine
