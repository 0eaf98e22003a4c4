/*
 * Checks the AIS code in both directions. For decoding, messages are built bit by bit or taken
 * from payload text, and the fields of the resulting AisMessage are compared with expected values.
 * The assembly cases feed VdmRecords to an AisAssembler, whose open entries carry over between
 * calls, so the order of calls matters. For encoding, raw fields are read back by bit offset, and
 * whole messages go through sentences and the assembler again.
 */
#include <gtest/gtest.h>

#include <optional>

#include "marine/marine.h"

using namespace navorin::marine;

namespace {
// A bit string from (value, width) pairs.
AisBits bits(std::initializer_list<std::pair<std::uint64_t, unsigned>> parts, std::size_t pad_to = 0) {
  AisBits b;
  for (auto& [v, w] : parts) b.push_bits(v, w);
  while (b.size() < pad_to) b.push_bit(false);
  return b;
}

AisMessage decoded(const AisBits& b) {
  // EXPECT_TRUE records a failed decode but does not end the test, so the caller goes on with an
  // empty AisMessage whose optional parts are unset.
  auto r = decode_ais(b);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message());
  return r.ok() ? r.value() : AisMessage{};
}

AisBits type1(std::uint64_t lon, std::uint64_t lat, unsigned sog = 0, unsigned cog = 2193, unsigned hdg = 1,
              unsigned ts = 59, std::uint64_t rot = 0) {
  // The widths add up to 149 bits, and padding brings them to 168. Each start is the sum of the
  // widths before it: sog at 50, lon at 61, lat at 89, cog at 116. lon and lat are raw, so a
  // negative one must go through mask() first.
  return bits({{1, 6}, {0, 2}, {123456789, 30}, {3, 4}, {rot, 8}, {sog, 10}, {1, 1}, {lon, 28}, {lat, 27},
               {cog, 12}, {hdg, 9}, {ts, 6}, {2, 2}, {0, 3}, {1, 1}},
              168);
}
// Keeps the low w bits, the two's complement form of a signed field: mask(-1, 4) is 15. w must
// stay below 64, or the shift is undefined.
constexpr std::uint64_t mask(std::int64_t v, unsigned w) { return static_cast<std::uint64_t>(v) & ((1ull << w) - 1); }

VdmRecord frag(int n, int k, std::string payload, std::optional<std::uint8_t> seq = 1, std::optional<char> ch = 'A',
               std::uint8_t fill = 0) {
  return VdmRecord{static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(k), seq, ch, std::move(payload), fill};
}
const std::string kType1 = "13u?etPv2;0n:dDPwUM1U1Cb069D";
}  // namespace

TEST(AisPayload, SixBitCharacters) {
  // A character stands for its code less 48, less 8 more when that is above 40: w is 119, so 71
  // and then 63. W is 87 and gives 39.
  auto w = payload_bits("w", 0).value();
  EXPECT_EQ(w.read_unsigned(0, 6), 63u);
  EXPECT_EQ(payload_bits("`", 0).value().read_unsigned(0, 6), 0b101000u);
  EXPECT_EQ(payload_bits("W", 0).value().read_unsigned(0, 6), 0b100111u);
  EXPECT_EQ(payload_bits("0", 5).value().size(), 1u);
  EXPECT_EQ(payload_bits("", 0).value().size(), 0u);
  // Six or more fill bits would drop a whole character, X lies in the unused gap between W and the
  // backquote, and an empty payload has no bits to drop.
  for (auto [p, fill] : {std::pair<std::string, int>{"0", 6}, {"X", 0}, {"0", 7}, {"", 1}})
    EXPECT_EQ(payload_bits(p, static_cast<std::uint8_t>(fill)).error().kind, AisError::Kind::BadPayload) << p;
}

TEST(AisDecode, ClassAFieldsAndLimits) {
  // Raw positions count 1/600000 degree. From millionths of a degree that is a factor of 6/10, and
  // integer division drops the rest: 11226363 becomes 6735817.
  std::int64_t lon = 11226363 * 6 / 10, lat = 64858795 * 6 / 10;
  auto m = decoded(type1(mask(lon, 28), mask(lat, 27)));
  ASSERT_TRUE(m.motion);
  auto& mo = *m.motion;
  EXPECT_EQ(m.mmsi, 123456789u);
  EXPECT_EQ(*mo.nav_status, 3);
  EXPECT_EQ(*mo.rot, 0);
  EXPECT_EQ(*mo.sog_knots, 0.0);
  EXPECT_DOUBLE_EQ(*mo.cog_deg, 219.3);
  EXPECT_EQ(*mo.heading_deg, 1);
  EXPECT_EQ(*mo.timestamp_s, 59);
  EXPECT_EQ(mo.maneuver, 2);
  EXPECT_TRUE(mo.accuracy && mo.raim);
  EXPECT_DOUBLE_EQ(mo.position->lon, lon / 600000.0);
  EXPECT_DOUBLE_EQ(mo.position->lat, lat / 600000.0);

  // 180 * 600000 = 108000000 and 90 * 600000 = 54000000 are the last valid raw values. One step
  // more on either axis drops the whole position, as do the not-available values of 181 and 91
  // degrees.
  struct Edge {
    std::int64_t lon, lat;
    bool present;
  } edges[] = {{108000000, 54000000, true}, {-108000000, -54000000, true}, {108000001, 0, false},
               {0, 54000001, false},        {181 * 600000, 0, false},      {0, 91 * 600000, false}};
  for (auto& e : edges) {
    auto p = decoded(type1(mask(e.lon, 28), mask(e.lat, 27)));
    EXPECT_EQ(p.motion->position.has_value(), e.present) << e.lon << " " << e.lat;
    EXPECT_TRUE(p.motion->cog_deg);  // other fields stay
  }
  EXPECT_DOUBLE_EQ(*decoded(type1(0, 0, 1022)).motion->sog_knots, 102.2);
  EXPECT_FALSE(decoded(type1(0, 0, 1023)).motion->sog_knots);
  EXPECT_DOUBLE_EQ(*decoded(type1(0, 0, 0, 3599)).motion->cog_deg, 359.9);
  EXPECT_FALSE(decoded(type1(0, 0, 0, 3600)).motion->cog_deg);
  EXPECT_EQ(*decoded(type1(0, 0, 0, 0, 359)).motion->heading_deg, 359);
  EXPECT_FALSE(decoded(type1(0, 0, 0, 0, 360)).motion->heading_deg);
  EXPECT_FALSE(decoded(type1(0, 0, 0, 0, 511)).motion->heading_deg);
  EXPECT_FALSE(decoded(type1(0, 0, 0, 0, 0, 60)).motion->timestamp_s);
  EXPECT_FALSE(decoded(type1(0, 0, 0, 0, 0, 0, 0x80)).motion->rot);
  EXPECT_EQ(*decoded(type1(0, 0, 0, 0, 0, 0, 0x81)).motion->rot, -127);
}

// Class B reports from real traffic, with the values gpsd's gpsdecode -j reads from them:
// the course sits one bit further on than in a class A report.
TEST(AisDecode, ClassBAsGpsdReadsIt) {
  struct Case {
    const char* payload;
    std::uint32_t type, mmsi;
    double sog, lon, lat, cog;
    std::optional<std::uint16_t> heading;
    std::uint8_t second;
    bool accuracy, raim;
  };
  const Case cases[] = {
      {"B3=2V`@07`30l15b1U`GSw`5oP06", 18, 215000737, 3.0, 2.632537, 39.542763, 37.6, std::nullopt, 16, true, true},
      {"B3Ht2jP07?tWO16iq:e5owc5oP06", 18, 227476170, 2.8, -2.956157, 47.392712, 111.7, std::nullopt, 22, true, true},
      {"B3HsSRP00frDcUR4=32ocw`UoP06", 18, 227468170, 0.2, -60.884568, 14.440187, 293.8, std::nullopt, 17, true, true},
      {"C69EG6@0026tkc3Ln`sBL000JBM0l@2L?0jc1QWQed00f0D210R0", 19, 412440345, 0.0, 117.921210, 24.123117, 336.7, 0, 0,
       false, false},
  };
  for (const Case& c : cases) {
    auto m = decoded(payload_bits(c.payload, 0).value());
    ASSERT_TRUE(m.motion) << c.payload;
    const AisMotion& mo = *m.motion;
    EXPECT_EQ(m.message_type, c.type) << c.payload;
    EXPECT_EQ(m.mmsi, c.mmsi) << c.payload;
    EXPECT_DOUBLE_EQ(*mo.sog_knots, c.sog) << c.payload;
    ASSERT_TRUE(mo.position) << c.payload;
    // The expected positions have six decimals, so they can be off by 0.0000005. The tolerance
    // covers that and is still finer than one raw step of about 0.0000017 degrees.
    EXPECT_NEAR(mo.position->lon, c.lon, 1e-6) << c.payload;
    EXPECT_NEAR(mo.position->lat, c.lat, 1e-6) << c.payload;
    ASSERT_TRUE(mo.cog_deg) << c.payload;
    EXPECT_DOUBLE_EQ(*mo.cog_deg, c.cog) << c.payload;
    EXPECT_EQ(mo.heading_deg, c.heading) << c.payload;
    EXPECT_EQ(mo.timestamp_s, c.second) << c.payload;
    EXPECT_EQ(mo.accuracy, c.accuracy) << c.payload;
    EXPECT_EQ(mo.raim, c.raim) << c.payload;
  }
}

TEST(AisDecode, Lengths) {
  auto b = type1(0, 0);
  b.truncate(167);
  auto e = decode_ais(b).error();
  EXPECT_EQ(e.kind, AisError::Kind::TooShort);
  EXPECT_EQ(e.message(), "AIS message type 1 is too short (167 bits)");
  EXPECT_EQ(decode_ais(AisBits{}).error().message(), "AIS message type 0 is too short (0 bits)");
  // Even an unknown type needs the common header of 6 + 2 + 30 = 38 bits. With exactly that
  // length, type 4 gives a message without motion or static data.
  EXPECT_FALSE(decode_ais(bits({{63, 6}}, 37)).ok());
  auto header = decoded(bits({{4, 6}, {2, 2}, {970010000, 30}}));
  EXPECT_EQ(header.message_type, 4);
  EXPECT_EQ(header.repeat, 2);
  EXPECT_FALSE(header.motion || header.static_data);
  // Type 24: part A needs 160 bits, part B 168.
  EXPECT_TRUE(decode_ais(bits({{24, 6}, {0, 32}, {0, 2}}, 160)).ok());
  EXPECT_FALSE(decode_ais(bits({{24, 6}, {0, 32}, {1, 2}}, 160)).ok());
  // A part number of 3 is read like part B, with the ship type at bit 40.
  EXPECT_EQ(decoded(bits({{24, 6}, {0, 32}, {3, 2}, {30, 8}}, 168)).static_data->ship_type, 30);
  EXPECT_FALSE(decode_ais(bits({{24, 6}}, 39)).ok());
}

TEST(AisDecode, StaticAndTexts) {
  auto t5 = [](std::uint64_t imo, unsigned type, std::uint64_t dims, unsigned draught, std::uint64_t eta) {
    AisBits b = bits({{5, 6}, {0, 2}, {1, 30}, {0, 2}, {imo, 30}});
    push_text(b, "AB", 7);
    push_text(b, "  ABC   ", 20);
    b.push_bits(type, 8);
    b.push_bits(dims, 30);
    b.push_bits(0, 4);
    b.push_bits(eta, 20);
    b.push_bits(draught, 8);
    push_text(b, "", 20);
    return b;
  };
  // The ETA packs month, day, hour and minute, shifted by 16, 11, 6 and 0. Hour 24 and minute 60
  // with a zero month and day mean no ETA; the other zero fields are unset too.
  auto empty = decoded(t5(0, 0, 0, 0, (0ull << 16) | (0 << 11) | (24 << 6) | 60)).static_data;
  EXPECT_FALSE(empty->imo || empty->ship_type || empty->dimensions || empty->draught_m || empty->eta || empty->destination);
  EXPECT_EQ(*empty->name, "  ABC");
  EXPECT_EQ(*empty->call_sign, "AB");
  auto full = decoded(t5(9, 70, (10ull << 21) | (20ull << 12) | (3 << 6) | 4, 255, 0)).static_data;
  EXPECT_EQ(*full->draught_m, 25.5);
  // Month 0 and day 0 do not unset the ETA when hour and minute are real values, as 00:00 is.
  EXPECT_EQ(*full->eta, (AisEta{0, 0, 0, 0}));
  EXPECT_EQ(*full->dimensions, (AisDimensions{10, 20, 3, 4}));

  // In the six-bit alphabet 1 is A, 2 is B, 3 is C and 0 is @, which ends the text, so the B
  // behind it is dropped.
  AisBits t = bits({{1, 6}, {2, 6}, {3, 6}, {0, 6}, {2, 6}});
  EXPECT_EQ(read_text(t, 0, 5), "ABC");
  EXPECT_EQ(read_text(bits({{1, 6}, {0, 6}, {2, 6}}), 0, 3), "A");
  EXPECT_FALSE(read_trimmed_text(bits({{0, 6}, {1, 6}}), 0, 2));

  auto t14 = [](std::size_t n) { return decoded(bits({{14, 6}, {0, 32}}, n)).safety_text; };
  auto text14 = [](std::string s, std::size_t extra) {
    AisBits b = bits({{14, 6}, {0, 34}});
    push_text(b, s, s.size());
    b.push_bits(0, static_cast<unsigned>(extra));
    return decoded(b).safety_text;
  };
  EXPECT_EQ(text14(std::string(170, 'A'), 0)->size(), 161u);
  EXPECT_EQ(*text14("ABC", 4), "ABC");
  EXPECT_FALSE(t14(40));
}

TEST(AisDecode, AtonNameExtension) {
  auto t21 = [](std::string name, std::string ext) {
    AisBits b = bits({{21, 6}, {0, 32}, {5, 5}});
    push_text(b, name, 20);
    // The name ends at bit 43 + 120 = 163 and the extension starts at 272.
    b.push_bits(0, 272 - 163);
    push_text(b, ext, ext.size());
    while (b.size() % 8) b.push_bit(false);
    return decoded(b);
  };
  EXPECT_EQ(*t21(std::string(20, 'N'), "EXTENSIO").static_data->name, std::string(20, 'N') + "EXTENSIO");
  // A short name is filled up with @, so the extension joins right after ABC. Spaces that belong
  // to the name stay when an extension follows, and trailing spaces of the joined name are cut.
  EXPECT_EQ(*t21("ABC", "DEF").static_data->name, "ABCDEF");
  EXPECT_EQ(*t21("ABC" + std::string(17, ' '), "DEF").static_data->name, "ABC" + std::string(17, ' ') + "DEF");
  EXPECT_EQ(*t21("ABC", "  ").static_data->name, "ABC");
  EXPECT_EQ(t21("ABC", "").static_data->aton->aid_type, 5);
}

TEST(AisDecode, LongRange) {
  // Type 27 is coarser: positions count 1/600 degree, speed whole knots and course whole degrees.
  // The fields take 94 bits, padded to 96.
  auto t27 = [](std::int64_t lon, std::int64_t lat, unsigned sog, unsigned cog) {
    return decoded(bits({{27, 6}, {0, 32}, {1, 1}, {0, 1}, {15, 4}, {mask(lon, 18), 18}, {mask(lat, 17), 17},
                         {sog, 6}, {cog, 9}}, 96));
  };
  auto m = t27(-600 * 70, 600 * 40, 62, 359);
  EXPECT_EQ(*m.motion->sog_knots, 62.0);
  EXPECT_EQ(*m.motion->cog_deg, 359.0);
  EXPECT_DOUBLE_EQ(m.motion->position->lon, -70.0);
  EXPECT_FALSE(m.motion->nav_status);
  auto na = t27(181 * 600, 91 * 600, 63, 360);
  EXPECT_FALSE(na.motion->position || na.motion->sog_knots || na.motion->cog_deg);
}

TEST(AisAssembly, Fragments) {
  auto t5 = encode_ais_sentences(AisMessage{5, 0, 244660000, {}, AisStaticData{}, {}, {}}, false, 'A', 1);
  ASSERT_EQ(t5.size(), 2u);
  auto rec = [](const std::string& line) { return std::get<VdmRecord>(parse_sentence(line)->record); };
  VdmRecord a = rec(t5[0]), b = rec(t5[1]);
  auto is_msg = [](const AisOutcome& o) { return std::holds_alternative<AisMessage>(o); };
  auto err = [](const AisOutcome& o) { return std::holds_alternative<AisError>(o) ? std::get<AisError>(o).kind : AisError::Kind{}; };

  AisAssembler asm1;
  EXPECT_TRUE(is_msg(assemble_ais(asm1, frag(1, 1, kType1, {}), false)));
  EXPECT_EQ(asm1.open_messages(), 0u);
  EXPECT_TRUE(std::holds_alternative<AisPending>(assemble_ais(asm1, a, false)));
  EXPECT_TRUE(is_msg(assemble_ais(asm1, b, false)));
  EXPECT_EQ(asm1.open_messages(), 0u);
  // The entry went away with the completed message, so a repeated second half finds no first
  // fragment and opens no entry either.
  EXPECT_EQ(err(assemble_ais(asm1, b, false)), AisError::Kind::MissingFragments);
  EXPECT_EQ(asm1.open_messages(), 0u);

  // Mismatched halves: channel, sentence kind, sequence id, fragment count.
  VdmRecord other_channel = b, no_seq = b, of3 = b;
  other_channel.channel = 'B';
  no_seq.sequence_id.reset();
  of3.fragments = 3;
  // Each case starts with a fresh assembler holding the first half. The mismatched second half is
  // refused, and the entry stays open.
  for (auto [second, vdo] : {std::pair{other_channel, false}, {b, true}, {no_seq, false}, {of3, false}}) {
    AisAssembler s;
    (void)assemble_ais(s, a, false);
    EXPECT_EQ(err(assemble_ais(s, second, vdo)), AisError::Kind::MissingFragments);
    EXPECT_EQ(s.open_messages(), 1u);
  }

  // 1 of 3, 3 of 3 (refused, entry kept), then 2 and 3 complete.
  AisAssembler s3;
  (void)assemble_ais(s3, frag(3, 1, kType1.substr(0, 10)), false);
  EXPECT_EQ(err(assemble_ais(s3, frag(3, 3, kType1.substr(20)), false)), AisError::Kind::MissingFragments);
  EXPECT_FALSE(is_msg(assemble_ais(s3, frag(3, 2, kType1.substr(10, 10)), false)));
  auto done = assemble_ais(s3, frag(3, 3, kType1.substr(20)), false);
  ASSERT_TRUE(is_msg(done));
  EXPECT_EQ(std::get<AisMessage>(done), decode_payload(kType1, 0).value());

  // A repeated first fragment replaces the open one.
  AisAssembler rep;
  (void)assemble_ais(rep, frag(2, 1, "0000000000"), false);
  (void)assemble_ais(rep, frag(2, 1, kType1.substr(0, 14)), false);
  EXPECT_EQ(rep.open_messages(), 1u);
  EXPECT_EQ(std::get<AisMessage>(assemble_ais(rep, frag(2, 2, kType1.substr(14)), false)).mmsi,
            decode_payload(kType1, 0)->mmsi);

  // Nine open messages: the oldest goes.
  AisAssembler nine;
  for (int i = 0; i < 9; ++i) (void)assemble_ais(nine, frag(2, 1, kType1.substr(0, 14), static_cast<std::uint8_t>(i)), false);
  EXPECT_EQ(nine.open_messages(), 8u);
  // Sequence ids tell the entries apart. Id 0 came first and is gone, while id 1 can still be
  // completed afterwards.
  EXPECT_EQ(err(assemble_ais(nine, frag(2, 2, kType1.substr(14), 0), false)), AisError::Kind::MissingFragments);
  EXPECT_TRUE(is_msg(assemble_ais(nine, frag(2, 2, kType1.substr(14), 1), false)));

  // The joined payload is capped at 1024 characters.
  std::string head = "5" + std::string(599, '0');
  // 600 + 424 = 1024 characters are accepted and 600 + 425 = 1025 refused. This refusal also
  // removes the entry, unlike that of a fragment out of order.
  AisAssembler cap;
  (void)assemble_ais(cap, frag(2, 1, head), false);
  EXPECT_FALSE(std::holds_alternative<AisError>(assemble_ais(cap, frag(2, 2, std::string(424, '0')), false)));
  (void)assemble_ais(cap, frag(2, 1, head), false);
  EXPECT_EQ(err(assemble_ais(cap, frag(2, 2, std::string(425, '0')), false)), AisError::Kind::BadPayload);
  EXPECT_EQ(cap.open_messages(), 0u);
}

TEST(AisEncode, RoundTripAndLayouts) {
  auto original = payload_bits(kType1, 0).value();
  auto m = decode_ais(original).value();
  auto again = encode_ais(m);
  ASSERT_EQ(again.size(), 168u);
  // Bits 0 to 148 hold the decoded fields and must come back unchanged. The last 19 are not zero
  // in kType1, but the encoder writes zeros there.
  for (std::size_t i = 0; i < 149; ++i) EXPECT_EQ(again.bit(i), original.bit(i)) << i;
  for (std::size_t i = 149; i < 168; ++i) EXPECT_FALSE(again.bit(i));

  auto none = encode_ais(AisMessage{1, 0, 1, {}, {}, {}, {}});
  // Without motion data these fields get the raw values that the decoder reads as absent; zero
  // would be a real reading.
  EXPECT_EQ(none.read_unsigned(38, 4), 15u);
  EXPECT_EQ(none.read_signed(42, 8), -128);
  EXPECT_EQ(none.read_unsigned(50, 10), 1023u);
  EXPECT_EQ(none.read_signed(61, 28), 181 * 600000);
  EXPECT_EQ(none.read_signed(89, 27), 91 * 600000);
  EXPECT_EQ(none.read_unsigned(116, 12), 3600u);
  EXPECT_EQ(none.read_unsigned(128, 9), 511u);
  EXPECT_EQ(none.read_unsigned(137, 6), 60u);

  auto with = [](AisMotion mo) { return encode_ais(AisMessage{1, 0, 1, mo, {}, {}, {}}); };
  AisMotion mo;
  // Speed is rounded to tenths and capped: 0.05 gives 0.5 and so 1, while 200.0 is held at 1022,
  // because 1023 means no speed.
  for (auto [sog, raw] : {std::pair{0.04, 0u}, {0.05, 1u}, {200.0, 1022u}}) {
    mo.sog_knots = sog;
    EXPECT_EQ(with(mo).read_unsigned(50, 10), raw) << sog;
  }
  // Course is held at 3599, as 3600 means none, but heading and second keep their low bits: 600 -
  // 512 = 88 in nine bits, and 64 leaves 0 in six.
  mo.cog_deg = 360.0;
  mo.heading_deg = 600;
  mo.timestamp_s = 64;
  // Latitude comes first. Times 600000 these are 0.498 and 0.504, one on each side of the rounding
  // border.
  mo.position = AisPosition{8.3e-7, 8.4e-7};
  auto w = with(mo);
  EXPECT_EQ(w.read_unsigned(116, 12), 3599u);
  EXPECT_EQ(w.read_unsigned(128, 9), 88u);
  EXPECT_EQ(w.read_unsigned(137, 6), 0u);
  EXPECT_EQ(w.read_signed(89, 27), 0);
  EXPECT_EQ(w.read_signed(61, 28), 1);

  AisStaticData st;
  st.call_sign = "ab c";
  st.name = std::string(25, 'N');
  // Five bytes of UTF-8. Each byte outside the six-bit alphabet becomes a question mark, so one
  // accented letter gives two.
  st.destination = "\xC3\xA9t\xC3\xA9";
  auto t5 = decode_ais(encode_ais(AisMessage{5, 0, 1, {}, st, {}, {}})).value().static_data;
  EXPECT_EQ(*t5->call_sign, "AB C");
  EXPECT_EQ(*t5->name, std::string(20, 'N'));
  EXPECT_EQ(*t5->destination, "??T??");

  EXPECT_EQ(encode_ais(AisMessage{14, 0, 1, {}, {}, std::string("HELLO"), {}}).size(), 72u);
  EXPECT_EQ(encode_ais(AisMessage{14, 0, 1, {}, {}, {}, {}}).size(), 40u);
  AisStaticData aton;
  aton.name = std::string(35, 'X');
  // The name field takes 20 characters and the extension at most 14: 272 + 14 * 6 = 356, padded to
  // 360. With 21 characters it is 272 + 6 = 278, padded to 280.
  EXPECT_EQ(encode_ais(AisMessage{21, 0, 1, {}, aton, {}, {}}).size(), 360u);
  aton.name = std::string(21, 'X');
  EXPECT_EQ(encode_ais(AisMessage{21, 0, 1, {}, aton, {}, {}}).size(), 280u);
  EXPECT_EQ(encode_ais(AisMessage{24, 0, 1, {}, {}, {}, {}}).size(), 168u);
  EXPECT_EQ(encode_ais(AisMessage{24, 0, 1, {}, {}, {}, 2}).read_unsigned(38, 2), 2u);
  EXPECT_EQ(encode_ais(AisMessage{18, 0, 1, {}, {}, {}, {}}).read_unsigned(141, 1), 1u);
  auto header = encode_ais(AisMessage{6, 0, 1, {}, {}, {}, {}});
  EXPECT_EQ(header.size(), 38u);
  EXPECT_EQ(armour_bits(header).payload.size(), 7u);
  EXPECT_EQ(armour_bits(header).fill_bits, 4);

  // The sequence id is one digit, so 13 becomes 3. The 424 bits take 60 + 11 characters, 426 bits,
  // and the last sentence carries the 2 fill bits.
  auto s5 = encode_ais_sentences(AisMessage{5, 0, 1, {}, {}, {}, {}}, true, {}, 13);
  ASSERT_EQ(s5.size(), 2u);
  auto r1 = std::get<VdmRecord>(parse_sentence(s5[0])->record), r2 = std::get<VdmRecord>(parse_sentence(s5[1])->record);
  EXPECT_EQ(parse_sentence(s5[0])->kind, SentenceKind::VDO);
  EXPECT_EQ(r1.payload.size(), 60u);
  EXPECT_EQ(r2.payload.size(), 11u);
  EXPECT_EQ(*r1.sequence_id, 3);
  EXPECT_EQ(r1.fill_bits, 0);
  EXPECT_EQ(r2.fill_bits, 2);
  EXPECT_FALSE(r1.channel);
  auto s1 = encode_ais_sentences(m, false, 'B', 13);
  ASSERT_EQ(s1.size(), 1u);
  // A single sentence leaves the sequence id empty, although 13 was passed.
  EXPECT_EQ(s1[0].rfind("!AIVDM,1,1,,B,", 0), 0u);
}

// Every message type survives encode → armour → sentences → assemble → decode.
TEST(AisEncode, SentenceRoundTrip) {
  // The values are whole multiples of the raw steps, such as 12.3 knots as 123 tenths, because the
  // final comparison is exact.
  AisMotion mo{AisPosition{59.5, -10.25}, 12.3, 45.6, 46, 5, -20, 30, true, false, 1};
  AisStaticData st;
  st.name = "SEA WITCH", st.call_sign = "LA1234", st.destination = "BERGEN", st.imo = 9074729, st.ship_type = 70;
  st.dimensions = AisDimensions{100, 20, 5, 10};
  st.draught_m = 5.5, st.eta = AisEta{12, 24, 13, 45};
  std::vector<AisMessage> msgs = {
      {1, 0, 257000000, mo, {}, {}, {}},
      {5, 1, 257000001, {}, st, {}, {}},
      {14, 0, 257000002, {}, {}, std::string("SECURITE SECURITE"), {}},
  };
  for (auto& m : msgs) {
    AisAssembler a;
    AisOutcome last = AisPending{};
    for (auto& line : encode_ais_sentences(m, false, 'A', 7)) last = assemble_ais(a, std::get<VdmRecord>(parse_sentence(line)->record), false);
    ASSERT_TRUE(std::holds_alternative<AisMessage>(last)) << int(m.message_type);
    EXPECT_EQ(std::get<AisMessage>(last), m) << int(m.message_type);
  }
}
