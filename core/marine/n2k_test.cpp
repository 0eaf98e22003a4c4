/*
 * Checks the path from a gateway text line to a decoded record and back, using literal bytes whose
 * values can be worked out by hand. The first tests cover line parsing, CAN identifiers and the
 * joining of fast-packet frames; the later ones cover the field tables and the AIS messages. Many
 * cases sit right at a limit, such as the last valid raw value and the first absent one. Round
 * trips encode a record, decode it and compare the result. In the fast-packet test one assembler
 * is shared by all the steps, so their order matters.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>

#include "marine/marine.h"

using namespace navorin::marine;
using Bytes = std::vector<std::uint8_t>;

namespace {
// A failed decode is recorded but does not stop the test: the caller gets an empty record.
template <typename M>
M decode_as(std::uint32_t pgn, Bytes d) {
  auto m = decode_pgn(pgn, d);
  EXPECT_TRUE(m) << pgn;
  if (!m) return M{};
  EXPECT_TRUE(std::holds_alternative<M>(*m)) << pgn;
  // std::get throws on the wrong alternative, so the check is repeated instead of relying on the
  // expectation above.
  return std::holds_alternative<M>(*m) ? std::get<M>(*m) : M{};
}
// Builds a priority 2 packet addressed to everyone (255).
N2kPacket packet(std::uint32_t pgn, std::uint8_t src, Bytes d) { return N2kPacket{CanId{pgn, 2, src, 255}, std::move(d)}; }
}  // namespace

TEST(GatewayLine, Reads) {
  auto g = parse_gateway_line("17:33:21.107 R 19F51323 01 2F 30 70 00 2F 30 70");
  ASSERT_TRUE(g.ok());
  // 17 h 33 min 21 s is 63201 s; adding 107 ms gives 63201107.
  EXPECT_EQ(g->time_of_day_ms, 63201107u);
  // In 0x19F51323 the top three bits give priority 6, the next eighteen PGN 0x1F513 = 128275, and
  // the last byte source 0x23 = 35.
  EXPECT_EQ(g->packet.id, (CanId{128275, 6, 35, 255}));
  EXPECT_EQ(g->packet.data.size(), 8u);
  // Accepted variations: a fraction may be missing or empty, ".4" means 400 ms, second 60 is
  // allowed and gives 86400000, time parts may have one digit, and spaces, tabs and a line ending
  // are skipped. A plus sign may take the place of a leading digit in the identifier or a byte.
  struct Case {
    const char* line;
    std::uint32_t ms;
  } ok[] = {{"17:33:21 R 19F51323 01", 63201000}, {"17:33:21. R 19F51323 01", 63201000},
            {"23:59:60.000 R 19F51323 01", 86400000}, {"1:2:3.4 R 19F51323 01", 3723400},
            {"  17:33:21\tR  19F51323   01\r\n", 63201000}, {"17:33:21 T +9F51323 +1", 63201000}};
  for (auto& c : ok) {
    auto r = parse_gateway_line(c.line);
    ASSERT_TRUE(r.ok()) << c.line;
    EXPECT_EQ(r->time_of_day_ms, c.ms) << c.line;
  }
  EXPECT_EQ(parse_gateway_line("17:33:21 T +9F51323 +1")->packet.data[0], 1);
  using E = GatewayLineError;
  // The rows also fix which error wins. The time and direction come first, then the identifier,
  // then the bytes from left to right. A ninth token is "too many" even when it is not hex, but a
  // bad byte among the first eight is reported before the count.
  struct Bad {
    const char* line;
    E error;
  } bad[] = {
      {"", E::NotGatewayLine}, {"17:33:21.1234 R 19F51323 01", E::NotGatewayLine},
      {"24:00:00 R 19F51323 01", E::NotGatewayLine}, {"23:60:00 R 19F51323 01", E::NotGatewayLine},
      {"23:59:61 R 19F51323 01", E::NotGatewayLine}, {"007:00:00 R 19F51323 01", E::NotGatewayLine},
      {"01:02 R 19F51323 01", E::NotGatewayLine}, {"+1:02:03 R 19F51323 01", E::NotGatewayLine},
      {"17:33:21.107 r 19F51323 01", E::NotGatewayLine}, {"17:33:21.107 19F51323 01", E::NotGatewayLine},
      {"17:33:21.107 R", E::BadCanId}, {"17:33:21.107 R 0x9F51323", E::BadCanId},
      {"17:33:21.107 R 019F51323", E::BadCanId}, {"17:33:21.107 R 20000000", E::BadCanId},
      {"17:33:21.107 R -1", E::BadCanId}, {"17:33:21.107 R 19F51323 0G", E::BadDataByte},
      {"17:33:21.107 R 19F51323 1", E::BadDataByte}, {"17:33:21.107 R 19F51323 001", E::BadDataByte},
      {"17:33:21.107 R 19F51323 01 02 03 04 05 06 07 08 09", E::TooManyBytes},
      {"17:33:21.107 R 19F51323 01 02 03 04 05 06 07 08 zz", E::TooManyBytes},
      {"17:33:21.107 R 19F51323 zz 02 03 04 05 06 07 08 09", E::BadDataByte},
  };
  for (auto& b : bad) {
    auto r = parse_gateway_line(b.line);
    ASSERT_FALSE(r.ok()) << b.line;
    EXPECT_EQ(r.error(), b.error) << b.line;
  }
  EXPECT_EQ(gateway_error_text(E::TooManyBytes), "more than 8 data bytes");
}

TEST(GatewayLine, CanIdsAndWriter) {
  // The byte 0xF8 is at least 0xF0, so the message is a broadcast and the byte after it belongs to
  // the PGN: 0x1F801 is 129025.
  EXPECT_EQ(split_can_id(0x09F80115), (CanId{129025, 2, 21, 255}));
  // 0xEE is below 0xF0, so the next byte is the destination (255) and the low byte of the PGN is
  // zero: 0x1EE00 is 126464.
  EXPECT_EQ(split_can_id(0x09EEFF05), (CanId{126464, 2, 5, 255}));
  EXPECT_EQ(split_can_id(0x1FFFFFFF), (CanId{262143, 7, 255, 255}));
  // With all higher bits zero the destination is 0, not 255, because format 0 is an addressed one.
  EXPECT_EQ(split_can_id(1), (CanId{0, 0, 1, 0}));
  EXPECT_EQ(format_gateway_line(63201107, false, packet(128275, 35, {1, 47})).substr(0, 14), "17:33:21.107 R");
  N2kPacket p{CanId{128275, 6, 35, 255}, {1, 47}};
  EXPECT_EQ(format_gateway_line(63201107, false, p), "17:33:21.107 R 19F51323 01 2F");
  // Three rules in one packet: the destination 7 goes into the identifier, only the first eight of
  // ten bytes are written, and a time of exactly 24 hours wraps to zero.
  N2kPacket q{CanId{126464, 2, 5, 7}, Bytes(10, 171)};
  EXPECT_EQ(format_gateway_line(86400000, true, q), "00:00:00.000 T 09EE0705 AB AB AB AB AB AB AB AB");
  // Identifiers come back through the writer unchanged.
  for (std::uint32_t id : {0x09F80115u, 0x19F51323u, 0x09EE0705u, 0x1DEFFF01u}) {
    auto line = format_gateway_line(0, false, N2kPacket{split_can_id(id), {}});
    EXPECT_EQ(parse_gateway_line(line)->packet.id, split_can_id(id)) << line;
  }
}

TEST(FastPacket, Reassembly) {
  // The first frame carries 6 bytes and each later one 7, so 43 bytes need 7 frames: 6 frames hold
  // only 41.
  Bytes msg(43);
  for (std::size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<std::uint8_t>(i);
  CanId id{129029, 3, 7, 255};
  auto frames = split_fast_packet(id, msg, 2);
  ASSERT_EQ(frames.size(), 7u);
  FastPacketAssembler a;
  // Only the last frame may return a packet.
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) EXPECT_FALSE(reassemble_fast_packet(a, frames[i]));
  auto done = reassemble_fast_packet(a, frames.back());
  ASSERT_TRUE(done);
  EXPECT_EQ(done->data, msg);
  // A finished message must leave no entry behind, or the steps below would start from a wrong
  // count.
  EXPECT_EQ(a.open_messages(), 0u);

  // Lost counter 1: dropped, and the late frame starts nothing.
  EXPECT_FALSE(reassemble_fast_packet(a, frames[0]));
  // Counter 2 comes where 1 is due, so the whole message is given up at once.
  EXPECT_FALSE(reassemble_fast_packet(a, frames[2]));
  EXPECT_EQ(a.open_messages(), 0u);
  EXPECT_FALSE(reassemble_fast_packet(a, frames[1]));

  // Another sequence id in a later frame.
  auto other = split_fast_packet(id, msg, 3);
  EXPECT_FALSE(reassemble_fast_packet(a, frames[0]));
  // The counter is the expected one, but the sequence id is 3 instead of 2, and that also ends the
  // open message.
  EXPECT_FALSE(reassemble_fast_packet(a, other[1]));
  EXPECT_EQ(a.open_messages(), 0u);

  // A new first frame restarts the message.
  Bytes ten(10, 9);
  auto second = split_fast_packet(id, ten, 2);
  // Leaves a 20-byte message open on purpose. The ten-byte one that follows must replace it, and
  // its result must hold none of the old bytes.
  EXPECT_FALSE(reassemble_fast_packet(a, split_fast_packet(id, Bytes(20, 1), 1)[0]));
  EXPECT_FALSE(reassemble_fast_packet(a, second[0]));
  EXPECT_EQ(reassemble_fast_packet(a, second[1])->data, ten);

  // Two sources interleaved.
  CanId id8 = id;
  // Only the source differs, so this shows that messages are kept apart by sender.
  id8.source = 8;
  auto f8 = split_fast_packet(id8, msg, 5);
  std::optional<N2kPacket> r7, r8;
  // r7 and r8 are overwritten on each pass, so after the loop they hold what the last frames
  // returned.
  for (std::size_t i = 0; i < frames.size(); ++i) {
    r7 = reassemble_fast_packet(a, frames[i]);
    r8 = reassemble_fast_packet(a, f8[i]);
  }
  EXPECT_EQ(r7->data, msg);
  EXPECT_EQ(r8->data, msg);
  EXPECT_EQ(r8->id.source, 8);

  // Short, empty and self-completing first frames; single-frame PGNs pass through.
  N2kPacket four{id, {0x20, 4, 1, 2, 3, 4, 0xFF, 0xFF}};
  EXPECT_EQ(reassemble_fast_packet(a, four)->data, (Bytes{1, 2, 3, 4}));
  // A declared length of 0 is a complete, empty message, while a frame without a length byte gives
  // nothing.
  EXPECT_EQ(reassemble_fast_packet(a, N2kPacket{id, {0x20, 0}})->data, Bytes{});
  EXPECT_FALSE(reassemble_fast_packet(a, N2kPacket{id, {0x20}}));
  EXPECT_FALSE(reassemble_fast_packet(a, N2kPacket{id, {}}));
  // 127250 is not a fast-packet PGN, so its data comes back unchanged, even with 12 bytes or none.
  for (Bytes d : {Bytes(12, 1), Bytes{}}) EXPECT_EQ(reassemble_fast_packet(a, packet(127250, 1, d))->data, d);

  // Declared 250 is taken as 223 and completes on counter 31; a slow message dies at 31.
  Bytes big(300, 0x55);
  auto bf = split_fast_packet(id, big, 1);
  ASSERT_EQ(bf.size(), 32u);
  EXPECT_EQ(bf[0].data[0], 0x20);
  EXPECT_EQ(bf[0].data[1], 0xDF);
  EXPECT_EQ(bf[31].data[0], 0x3F);
  // Raises the declared length past what 32 frames can carry.
  bf[0].data[1] = 250;
  std::optional<N2kPacket> last;
  for (auto& f : bf) last = reassemble_fast_packet(a, f);
  EXPECT_EQ(last->data.size(), 223u);
  // The later frames bring one byte each, so by counter 31 only 6 + 31 = 37 of the declared 100
  // have arrived. No further counter can follow, so the entry must be gone.
  EXPECT_FALSE(reassemble_fast_packet(a, N2kPacket{id, {0x40, 100, 1, 2, 3, 4, 5, 6}}));
  for (int c = 1; c <= 31; ++c) EXPECT_FALSE(reassemble_fast_packet(a, N2kPacket{id, {static_cast<std::uint8_t>(0x40 | c), 1}}));
  EXPECT_EQ(a.open_messages(), 0u);

  // 20 bytes fill three frames exactly (6 + 7 + 7). Sequence 3 sits in the top three bits, hence
  // 0x60 to 0x62.
  auto s20 = split_fast_packet(id, Bytes(20, 1), 3);
  ASSERT_EQ(s20.size(), 3u);
  EXPECT_EQ(s20[0].data[0], 0x60);
  EXPECT_EQ(s20[0].data[1], 0x14);
  EXPECT_EQ(s20[1].data[0], 0x61);
  EXPECT_EQ(s20[2].data[0], 0x62);
  // A short message is padded with 0xFF to a full 8-byte frame.
  EXPECT_EQ(split_fast_packet(id, Bytes{1, 2, 3}, 0)[0].data, (Bytes{0x20 & 0, 3, 1, 2, 3, 0xFF, 0xFF, 0xFF}));
  // The sequence id has three bits, so 9 wraps to 1.
  EXPECT_EQ(split_fast_packet(id, Bytes(20, 1), 9)[0].data, split_fast_packet(id, Bytes(20, 1), 1)[0].data);
}

TEST(Pgn, Decoding) {
  // 0x9C40 is 40000, times 0.0001 is 4 rad; 0x1E is 30, or 0.003. The low two bits of 0xFD are 1,
  // which is magnetic.
  auto h = decode_as<n2k::VesselHeading>(127250, {0x00, 0x40, 0x9C, 0x00, 0x00, 0x1E, 0x00, 0xFD});
  EXPECT_DOUBLE_EQ(*h.heading, 4.0);
  EXPECT_EQ(*h.deviation, 0);
  EXPECT_DOUBLE_EQ(*h.variation, 0.003);
  EXPECT_EQ(*h.reference, N2kReference::Magnetic);
  EXPECT_FALSE(decode_as<n2k::VesselHeading>(127250, {0, 0xFF, 0xFF}).heading);
  EXPECT_FALSE(decode_as<n2k::VesselHeading>(127250, {0, 0xFE, 0xFF}).heading);
  // 0xFFFD is the largest value that is not a code. Headings have no full-turn check, so it stays
  // even though it exceeds 2π.
  EXPECT_NEAR(*decode_as<n2k::VesselHeading>(127250, {0, 0xFD, 0xFF}).heading, 6.5533, 1e-12);
  EXPECT_FALSE(decode_as<n2k::VesselHeading>(127250, {0, 0, 0, 0xFE, 0x7F}).deviation);
  // The most negative raw value, -32768, is a real number and not a marker.
  EXPECT_NEAR(*decode_as<n2k::VesselHeading>(127250, {0, 0, 0, 0x00, 0x80}).deviation, -3.2768, 1e-12);
  // Three bytes hold all of the heading and nothing of the later fields, which stay unset.
  auto short3 = decode_as<n2k::VesselHeading>(127250, {0, 1, 0});
  EXPECT_TRUE(short3.heading && !short3.deviation && !short3.variation && !short3.reference);
  EXPECT_EQ(decode_as<n2k::VesselHeading>(127250, {}), n2k::VesselHeading{});

  auto depth = decode_as<n2k::WaterDepth>(128267, {0x01, 0xE8, 0x03, 0x00, 0x00, 0xF4, 0x01, 0xFF});
  EXPECT_DOUBLE_EQ(*depth.depth, 10);
  EXPECT_DOUBLE_EQ(*depth.offset, 0.5);
  // The signed tilt field is absent at 0x7F, while the unsigned pressure beside it needs 0xFFFF.
  auto eng = decode_as<n2k::EngineRapid>(127488, {0, 0xA0, 0x0F, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF});
  EXPECT_NEAR(*eng.speed, 1000.0 / 60, 1e-12);
  EXPECT_FALSE(eng.boost_pressure || eng.tilt_trim);
  // 0x04B0 is 1200 steps of 0.01 V, 0x64 is 100 steps of 0.1 A and 0x752A is 29994 steps of 0.01
  // K.
  auto bat = decode_as<n2k::BatteryStatus>(127508, {0x01, 0xB0, 0x04, 0x64, 0x00, 0x2A, 0x75, 0x01});
  EXPECT_EQ(*bat.instance, 1);
  EXPECT_DOUBLE_EQ(*bat.voltage, 12.0);
  EXPECT_DOUBLE_EQ(*bat.current, 10.0);
  EXPECT_NEAR(*bat.temperature, 299.94, 1e-9);

  auto pos = [](std::int32_t lat, std::int32_t lon) {
    Bytes d(8);
    // Writes both numbers low byte first. They are made unsigned before the shift so that negative
    // ones give their two's complement bytes.
    for (int i = 0; i < 4; ++i) d[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(lat) >> (8 * i)),
                                d[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(lon) >> (8 * i));
    return decode_as<n2k::PositionRapid>(129025, d).position;
  };
  // Exactly 90 and -180 degrees pass; one step of 1e-7 more is refused, and the good half is
  // dropped along with the bad one.
  EXPECT_TRUE(pos(900000000, -1800000000));
  EXPECT_FALSE(pos(900000001, 0));
  EXPECT_FALSE(pos(0, 1800000001));
  EXPECT_FALSE(pos(0x7FFFFFFF, 0));

  // The low three bits of 0xFD are 5, above the largest wind reference of 4.
  auto wind = decode_as<n2k::Wind>(130306, {0, 0x10, 0, 0x20, 0, 0xFD, 0xFF, 0xFF});
  EXPECT_FALSE(wind.reference);
  EXPECT_TRUE(wind.speed && wind.angle);
  // The top two bits of the byte are 2. The usual limit for a two-bit code would be 1, so this
  // guards the explicit one in the table.
  EXPECT_EQ(*decode_as<n2k::EnvironmentalParameters>(130311, {0, 0x80 | 0x05}).humidity_source, 2);
  auto env = decode_as<n2k::EnvironmentalParameters>(130311, {0, 0xFF});
  EXPECT_FALSE(env.humidity_source || env.temperature_source);
  // 0x3E is 62, the first absent value of a six-bit code.
  EXPECT_FALSE(decode_as<n2k::EnvironmentalParameters>(130311, {0, 0x3E}).temperature_source);
  // The 24-bit raw 0x0493E0 is 300000 steps of 0.001 K and 0x0BB8 is 3000 steps of 0.1 K, so both
  // give 300.
  auto t = decode_as<n2k::Temperature>(130316, {0, 1, 2, 0xE0, 0x93, 0x04, 0xB8, 0x0B});
  EXPECT_NEAR(*t.actual, 300.0, 1e-9);
  EXPECT_NEAR(*t.set, 300.0, 1e-9);
  EXPECT_FALSE(decode_pgn(129040, Bytes(30)));
  EXPECT_FALSE(decode_pgn(130000, Bytes(8)));
}

TEST(Pgn, Encoding) {
  Bytes hdg{0x00, 0x40, 0x9C, 0x00, 0x00, 0x1E, 0x00, 0xFD};
  auto e = encode_pgn(*decode_pgn(127250, hdg));
  EXPECT_EQ(e.pgn, 127250u);
  // Byte 0 has no field in this layout, so the original 0x00 is not carried over and the fill
  // shows instead.
  EXPECT_EQ(e.data, (Bytes{0xFF, 0x40, 0x9C, 0x00, 0x00, 0x1E, 0x00, 0xFD}));
  auto enc = [](n2k::VesselHeading h) { return encode_pgn(h).data; };
  // An unsigned field stops at 0 for negative input and at 0xFFFD for large input, while NaN is
  // sent as absent.
  EXPECT_EQ(enc({-0.5, {}, {}, {}})[1], 0);
  EXPECT_EQ(enc({100.0, {}, {}, {}})[1], 0xFD);
  EXPECT_EQ(enc({std::nan(""), {}, {}, {}})[1], 0xFF);
  // -4 rad would be raw -40000, so it is capped at -32766, which is 0x8002.
  EXPECT_EQ(enc({{}, -4.0, {}, {}})[3], 0x02);
  EXPECT_EQ(enc({{}, -4.0, {}, {}})[4], 0x80);
  EXPECT_EQ(enc({{}, 4.0, {}, {}})[4], 0x7F);
  EXPECT_EQ(enc({{}, {}, {}, {}})[4], 0x7F);  // absent signed: 0x7FFF
  // A tilt of -2.0 would be -200 and is capped at -126 (0x82), and an instance of 255 is capped at
  // 253.
  auto eng = encode_pgn(n2k::EngineRapid{{}, {}, -2.0, 255}).data;
  EXPECT_EQ(eng[0], 0xFD);
  EXPECT_EQ(eng[5], 0x82);
  EXPECT_EQ(encode_pgn(n2k::Temperature{300, {}, 1, 2}).pgn, 130312u);
  auto gnss = encode_pgn(n2k::GnssPosition{}).data;
  ASSERT_EQ(gnss.size(), 43u);
  // No method is set, so the upper half keeps its ones and the lower half holds the fixed system
  // type.
  EXPECT_EQ(gnss[31], 0xF2);
  EXPECT_EQ(gnss[32], 0xFC);
  EXPECT_EQ(gnss[42], 0);
  // The top byte of the 64-bit latitude, which starts at byte 7: an absent signed value ends in
  // 0x7F, not 0xFF.
  EXPECT_EQ(gnss[14], 0x7F);
  // Decode → encode → decode keeps every value of every layout.
  std::vector<N2kMessage> samples = {
      n2k::EngineDynamic{200000, 350, 360, 13.8, 1e-6, 3600, 100000, 300000, 0.5, -0.25, 1},
      n2k::GnssPosition{N2kPosition{-45.123456789, 170.5}, 12.5, 0.64, 1, 12},
      n2k::NavigationData{1852, 1.5, N2kPosition{10, 20}, -1.25, N2kReference::True},
      n2k::DirectionData{1, 2, 3, 4, 5, 6, N2kReference::Magnetic},
      n2k::FluidLevel{0.5, 0.2, 3, 1},
      n2k::DcDetailedStatus{0.9, 0.8, 3600, 0.05, 360000, 1, 0},
  };
  for (auto& m : samples) {
    auto bytes = encode_pgn(m);
    auto back = decode_pgn(bytes.pgn, bytes.data);
    ASSERT_TRUE(back) << n2k_message_name(m);
    // Compares the bytes of a second encoding instead of the doubles, so rounding in the factors
    // cannot fail the test.
    EXPECT_EQ(encode_pgn(*back).data, bytes.data) << n2k_message_name(m);
  }
}

// Every field that the standard gives a sign keeps it through the writer and the reader: a
// negative value read as unsigned comes back as a large positive one.
TEST(Pgn, SignedFieldsKeepTheirSign) {
  // If a table row lost its sign, the rudder's -0.25 would be raw 63036 and come back as 6.3036.
  const std::vector<N2kMessage> negatives = {
      n2k::Rudder{-0.25, 0},
      n2k::VesselHeading{1.0, -0.05, -0.25, N2kReference::Magnetic},
      n2k::RateOfTurn{-0.01},
      n2k::Attitude{-0.5, -0.25, -0.125},
      n2k::MagneticVariation{-0.2},
      n2k::EngineRapid{10, 100000, -0.5, 0},
      n2k::EngineDynamic{200000, 350, 360, -1.5, -1e-6, 3600, 100000, 300000, -0.5, -0.25, 1},
      n2k::FluidLevel{-0.5, 0.2, 3, 1},
      n2k::BatteryStatus{-12.5, -10.0, 300.0, 1},
      n2k::WaterDepth{10.0, -0.5},
      n2k::GnssPosition{N2kPosition{-45.5, -170.5}, -12.5, -0.5, 1, 12},
      n2k::CrossTrackError{-12.5},
      n2k::GnssDops{-0.5},
      n2k::NavigationData{1852, 1.5, N2kPosition{-10, -20}, -1.25, N2kReference::True},
      n2k::EnvironmentalParameters{290.0, -0.5, 101300, 1, 1},
      n2k::ActualPressure{-1000.0, 1, 0},
  };
  auto fields = [](const N2kMessage& m) {
    std::string out;
    append_n2k_json_fields(out, m);
    // The appended text starts with a comma, which substr(1) removes before the braces go around
    // it.
    return nlohmann::json::parse("{" + out.substr(1) + "}");
  };
  for (const N2kMessage& m : negatives) {
    auto bytes = encode_pgn(m);
    auto back = decode_pgn(bytes.pgn, bytes.data);
    ASSERT_TRUE(back) << n2k_message_name(m);
    // Flattening gives each array element its own key, so latitude and longitude are compared like
    // any other number.
    const auto want = fields(m).flatten(), got = fields(*back).flatten();
    for (const auto& [key, value] : want.items()) {
      // References are strings and have no tolerance to apply.
      if (!value.is_number()) continue;
      ASSERT_TRUE(got.contains(key) && got[key].is_number()) << n2k_message_name(m) << " " << key;
      // The tolerance is relative because the sizes run from a fuel rate of 1e-6 to a pressure of
      // 300000. For an expected zero it is zero, so the match must be exact.
      EXPECT_NEAR(got[key].get<double>(), value.get<double>(), 1e-3 * std::abs(value.get<double>()))
          << n2k_message_name(m) << " " << key;
    }
  }
}

TEST(Pgn, Ais) {
  // Everything after the id and MMSI is 0xFF; `len` cuts the payload to test short data.
  auto class_a = [](std::uint8_t id, std::size_t len = 28) {
    Bytes d(28, 0xFF);
    d[0] = id;
    d[1] = 0x15, d[2] = 0xCD, d[3] = 0x5B, d[4] = 0x07;  // 123456789
    d.resize(len);
    return decode_ais_pgn(129038, d);
  };
  EXPECT_EQ(class_a(2)->message_type, 2);
  // Message types 0 and 4 do not belong to this PGN and read as type 1.
  EXPECT_EQ(class_a(0)->message_type, 1);
  EXPECT_EQ(class_a(4)->message_type, 1);
  EXPECT_EQ(class_a(1)->mmsi, 123456789u);
  // The MMSI ends in byte 4, so four bytes are too few and the whole message is refused.
  EXPECT_FALSE(class_a(1, 4));

  // Encodes a motion without values and patches only the turn rate in bytes 23 and 24.
  auto rot = [](std::int16_t raw) {
    AisMessage m{1, 0, 1, AisMotion{}, {}, {}, {}};
    auto e = encode_ais_pgn(m);
    e.data[23] = static_cast<std::uint8_t>(raw), e.data[24] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(raw) >> 8);
    return decode_ais_pgn(129038, e.data)->motion->rot;
  };
  // The conversion is not a fixed factor: raw 1 already gives 2, while raw -1000 gives only -49.
  // Both ends stop at 126 in size.
  EXPECT_EQ(*rot(-1000), -49);
  EXPECT_EQ(*rot(1), 2);
  EXPECT_EQ(*rot(0x7FFD), 126);
  EXPECT_EQ(*rot(static_cast<std::int16_t>(0x8000)), -126);
  EXPECT_FALSE(rot(0x7FFF));

  auto heading = [](double rad) {
    AisMessage m{1, 0, 1, AisMotion{}, {}, {}, {}};
    auto e = encode_ais_pgn(m);
    auto raw = static_cast<std::uint16_t>(std::lround(rad / 0.0001));
    e.data[21] = static_cast<std::uint8_t>(raw), e.data[22] = static_cast<std::uint8_t>(raw >> 8);
    return *decode_ais_pgn(129038, e.data)->motion->heading_deg;
  };
  EXPECT_EQ(heading(2.0), 115);
  // 6.2822 rad is 359.94 degrees, which rounds to 360 and must be given as 0.
  EXPECT_EQ(heading(6.2822), 0);
  EXPECT_EQ(heading(0.0088), 1);

  // A course that reads as 360° or more is no course (raw 0xFFFD is 375.48°).
  AisMessage cm{1, 0, 1, AisMotion{}, {}, {}, {}};
  auto ce = encode_ais_pgn(cm);
  ce.data[14] = 0xFD, ce.data[15] = 0xFF;
  EXPECT_FALSE(decode_ais_pgn(129038, ce.data)->motion->cog_deg);

  AisMotion full{AisPosition{10, 20}, 5, 90, 115, 14, -126, 59, true, true, 2};
  auto fe = encode_ais_pgn(AisMessage{1, 0, 1, full, {}, {}, {}});
  // 115 degrees is 2.00713 rad, or 20071 steps of 0.0001, which is 0x4E67.
  EXPECT_EQ(fe.data[21] | fe.data[22] << 8, 0x4E67);
  EXPECT_EQ(static_cast<std::int16_t>(fe.data[23] | fe.data[24] << 8), -6597);
  // Shortens a full payload to see which fields survive. An optional field goes missing, but
  // `maneuver` falls back to 0.
  auto cut = [&](std::size_t n) { return decode_ais_pgn(129038, Bytes(fe.data.begin(), fe.data.begin() + static_cast<std::ptrdiff_t>(n)))->motion; };
  EXPECT_TRUE(cut(25)->rot && !cut(25)->nav_status && cut(25)->maneuver == 0);
  // The heading takes bytes 21 and 22, so 22 bytes cut it in half.
  EXPECT_FALSE(cut(22)->heading_deg);
  EXPECT_TRUE(cut(13)->position && !cut(13)->cog_deg && !cut(13)->timestamp_s);
  // The second sits in the upper six bits, and 60 is not a second of the minute.
  fe.data[13] = static_cast<std::uint8_t>(60 << 2);
  fe.data[25] = 0xCF;
  auto na = decode_ais_pgn(129038, fe.data)->motion;
  EXPECT_FALSE(na->timestamp_s || na->nav_status);

  // Static data: texts and dimensions.
  auto t5 = [](auto edit) {
    auto e = encode_ais_pgn(AisMessage{5, 0, 1, {}, AisStaticData{}, {}, {}});
    edit(e.data);
    return *decode_ais_pgn(129794, e.data)->static_data;
  };
  auto put16 = [](Bytes& d, std::size_t o, unsigned v) { d[o] = static_cast<std::uint8_t>(v), d[o + 1] = static_cast<std::uint8_t>(v >> 8); };
  auto name = t5([](Bytes& d) { std::string s = "AB  CD"; std::copy(s.begin(), s.end(), d.begin() + 16); });
  EXPECT_EQ(*name.name, "AB  CD");
  // Leading spaces are dropped, while the double space inside the name above is kept.
  EXPECT_EQ(*t5([](Bytes& d) { d[9] = ' ', d[10] = ' ', d[11] = 'X'; }).call_sign, "X");
  EXPECT_FALSE(t5([](Bytes& d) { std::fill(d.begin() + 16, d.begin() + 36, 0xFF); }).name);
  EXPECT_FALSE(t5([](Bytes& d) { std::fill(d.begin() + 16, d.begin() + 36, 0x00); }).name);
  // An "@" ends the text, whatever follows it.
  EXPECT_EQ(*t5([](Bytes& d) { std::string s = "ABC@DEF"; std::copy(s.begin(), s.end(), d.begin() + 16); }).name, "ABC");
  // A control character inside the text is replaced by a question mark, so the length stays the
  // same.
  EXPECT_EQ(*t5([](Bytes& d) { std::string s = "A\tB"; std::copy(s.begin(), s.end(), d.begin() + 16); }).name, "A?B");
  // Takes length, beam, distance from starboard and distance from the bow, each in tenths of a
  // metre.
  auto dims = [&](unsigned l, unsigned b, unsigned s, unsigned f) {
    return t5([&](Bytes& d) { put16(d, 37, l), put16(d, 39, b), put16(d, 41, s), put16(d, 43, f); }).dimensions;
  };
  // 20 m long with 15 m to the bow leaves 5 m to the stern; 5 m wide with 2 m to starboard leaves
  // 3 m to port.
  EXPECT_EQ(*dims(200, 50, 20, 150), (AisDimensions{15, 5, 3, 2}));
  // With the bow distance unknown, the whole length is counted towards the stern.
  EXPECT_EQ(*dims(200, 50, 20, 0xFFFF), (AisDimensions{0, 20, 3, 2}));
  // Distances greater than the ship itself are cut to its length and beam, so no side becomes
  // negative.
  EXPECT_EQ(*dims(100, 50, 60, 150), (AisDimensions{10, 0, 0, 5}));
  EXPECT_FALSE(dims(0xFFFF, 0xFFFF, 20, 150));
  // 600 m to the bow is capped at 511, but the stern is still worked out from the uncapped number:
  // 1000 - 600 = 400.
  EXPECT_EQ(*dims(10000, 50, 20, 6000), (AisDimensions{511, 400, 3, 2}));
  // Zero means absent for the IMO number and the ship type, but a draught of 0 is kept as a value.
  auto zero = t5([](Bytes& d) { d[5] = d[6] = d[7] = d[8] = 0, d[36] = 0, d[51] = d[52] = 0; });
  EXPECT_FALSE(zero.imo || zero.ship_type);
  EXPECT_EQ(*zero.draught_m, 0);

  // Replaces everything from byte 26 with a length byte, an encoding byte and text.
  auto aton = [](Bytes tail) {
    auto e = encode_ais_pgn(AisMessage{21, 0, 1, {}, AisStaticData{}, {}, {}});
    e.data.resize(26);
    e.data.insert(e.data.end(), tail.begin(), tail.end());
    return decode_ais_pgn(129041, e.data)->static_data->name;
  };
  // The length counts its own two leading bytes, so 7 means five characters.
  EXPECT_EQ(*aton({7, 1, 'B', 'U', 'O', 'Y', 'A'}), "BUOYA");
  // Encoding 0 is not read as text here, and a length of 2 leaves no characters; both give no
  // name.
  EXPECT_FALSE(aton({7, 0, 'B', 'U', 'O', 'Y', 'A'}));
  EXPECT_FALSE(aton({2, 1, 'B'}));
  // A declared length beyond the data is cut to what is there.
  EXPECT_EQ(*aton({40, 1, 'B', 'U'}), "BU");

  EXPECT_EQ(*decode_ais_pgn(129809, Bytes(27, 0x40))->part, 0);
  EXPECT_EQ(*decode_ais_pgn(129810, Bytes(35, 0x40))->part, 1);
  EXPECT_EQ(decode_ais_pgn(129810, Bytes(35, 0x40))->message_type, 24);
  EXPECT_FALSE(decode_ais_pgn(129040, Bytes(40)));
}

TEST(Pgn, AisEncoding) {
  // Only part 0 selects 129809. A missing part, or any other number tried below, goes to 129810.
  EXPECT_EQ(encode_ais_pgn(AisMessage{24, 0, 1, {}, {}, {}, 0}).pgn, 129809u);
  for (auto part : {std::optional<std::uint8_t>{}, std::optional<std::uint8_t>{1}, std::optional<std::uint8_t>{3}})
    EXPECT_EQ(encode_ais_pgn(AisMessage{24, 0, 1, {}, {}, {}, part}).pgn, 129810u);
  // Types tried here that have no matching PGN are sent as a position report whose type reads 1.
  for (std::uint8_t t : {4, 14, 27}) {
    auto e = encode_ais_pgn(AisMessage{t, 0, 1, {}, {}, {}, {}});
    EXPECT_EQ(e.pgn, 129038u);
    EXPECT_EQ(e.data[0] & 0x3F, 1);
  }
  AisStaticData st;
  st.name = std::string(40, 'N');
  auto e = encode_ais_pgn(AisMessage{21, 0, 1, {}, st, {}, {}});
  // The name is cut to 34 characters, and the length byte adds 2 for itself and the encoding byte.
  EXPECT_EQ(e.data[26], 36);
  EXPECT_EQ(e.data.size(), 28u + 34u);
  st.name = std::string("A\tB@C");
  e = encode_ais_pgn(AisMessage{21, 0, 1, {}, st, {}, {}});
  EXPECT_EQ(e.data[26], 7);
  // The tab is dropped and the text ends at "@", but the field keeps the original five characters
  // by padding with 0x40.
  EXPECT_EQ(Bytes(e.data.begin() + 28, e.data.end()), (Bytes{'A', 'B', 0x40, 0x40, 0x40}));
  st.name = std::string("\x01\x02XY");
  e = encode_ais_pgn(AisMessage{5, 0, 1, {}, st, {}, {}});
  Bytes expect{'X', 'Y'};
  expect.resize(20, 0x40);
  EXPECT_EQ(Bytes(e.data.begin() + 16, e.data.begin() + 36), expect);

  // Every AIS PGN decodes back to what was encoded (at the PGN's resolution).
  AisStaticData s5;
  s5.name = "SEA WITCH", s5.call_sign = "LA1234", s5.destination = "BERGEN", s5.imo = 9074729, s5.ship_type = 70;
  s5.dimensions = AisDimensions{100, 20, 5, 10}, s5.draught_m = 5.5;
  // The values are exact at the PGN's resolution, so the decoded messages can be compared with
  // plain equality.
  for (auto& m : {AisMessage{5, 1, 257000001, {}, s5, {}, {}}, AisMessage{24, 0, 7, {}, AisStaticData{{}, s5.name}, {}, 0}}) {
    auto enc = encode_ais_pgn(m);
    EXPECT_EQ(*decode_ais_pgn(enc.pgn, enc.data), m);
  }
}

TEST(Pgn, CourseOfAFullTurnIsAbsent) {
  // 0xFFFD reads as 6.5533 rad (375°): no course. Just below a full turn stays.
  EXPECT_FALSE(decode_as<n2k::CogSogRapid>(129026, {0, 0xFC, 0xFD, 0xFF, 0, 0, 0xFF, 0xFF}).cog);
  // 0xF56F is 62831, the last raw value below 2π.
  EXPECT_NEAR(*decode_as<n2k::CogSogRapid>(129026, {0, 0xFC, 0x6F, 0xF5, 0, 0, 0xFF, 0xFF}).cog, 6.2831, 1e-12);
  // 0xF580 is 62848, or 6.2848 rad, just over a full turn, so this layout must apply the same
  // limit.
  EXPECT_FALSE(decode_as<n2k::DirectionData>(130577, {0xF0, 0xFF, 0x80, 0xF5}).cog);
}
