/*
 * Exercises the marine sentence code in both directions: text is framed, checked and read into
 * typed records, and records are turned back into text. Small helpers wrap parse_sentence so that
 * a test can demand either a given error or a given record type. The tests climb from framing and
 * single field readers, through whole sentences and the writers, to the assembling of
 * multi-message satellite views. Most expectations sit in tables, where a new case is one more
 * row. The log round trip also needs data files, found through an environment variable or the
 * working directory.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/base.h"
#include "marine/marine.h"

using namespace navorin::marine;
using K = SentenceError::Kind;

namespace {
// The sum covers the body alone, without the start character or the asterisk. The high four bits
// are written first: a sum of 0x4B becomes "*4B".
std::string with_sum(const std::string& body, char start = '$') {
  static const char* hex = "0123456789ABCDEF";
  auto c = sentence_checksum(body);
  return std::string(1, start) + body + "*" + hex[c >> 4] + hex[c & 15];
}

// The failed expectation does not stop the test, so a line that parses after all yields a default
// SentenceError instead of a call to error() on a good result.
SentenceError error_of(const std::string& line) {
  auto r = parse_sentence(line);
  EXPECT_FALSE(r.ok()) << line;
  return r.ok() ? SentenceError{} : r.error();
}

// Returns a copy, since the pointer from record_of points into the local result. A refused line or
// a record of another type is reported and gives a default R, so the caller's own checks still
// run.
template <typename R>
R parse_as(const std::string& line) {
  auto r = parse_sentence(line);
  EXPECT_TRUE(r.ok()) << line << ": " << (r.ok() ? "" : r.error().message());
  if (!r.ok()) return R{};
  auto* p = record_of<R>(*r);
  EXPECT_NE(p, nullptr) << line;
  return p ? *p : R{};
}

// "TYPE: invalid NAME: TEXT" of a sentence without checksum.
std::string field_error(const std::string& body) {
  // The start character is '$' for each body, also for the AIVDM rows further down. With no
  // checksum in the line, a row can hold a broken field without a matching sum having to be worked
  // out.
  auto e = error_of("$" + body);
  EXPECT_EQ(e.kind, K::InvalidField) << body << " gave " << e.message();
  return e.message();
}
}  // namespace

// Some rows carry two faults and fix which one is reported. The bytes of "GPHDT,\xC3\xA9" sum to
// 09, not 00, yet the answer is NonAscii, so the character check comes before the checksum. A
// complete TAG block with nothing behind it counts as a missing start character, not as a
// malformed block.
TEST(Framing, ErrorKindsInOrder) {
  struct Case {
    std::string line;
    K kind;
  } cases[] = {
      {"$GPGGA,1*00", K::ChecksumMismatch},
      {"$GPHDT,1.0,T*2 ", K::ChecksumNotHex},
      {"$GPHDT,1.0,T*2G", K::ChecksumNotHex},
      {"$GPHDT,\xC3\xA9*00", K::NonAscii},
      {"$GPHDT,1*00\xFF", K::NonAscii},
      {" $GPHDT,1", K::NoStartCharacter},
      {"", K::NoStartCharacter},
      {"\\c:1\\", K::NoStartCharacter},
      {"$gphdt,1", K::BadAddressField},
      {"$GPHDTX,1", K::BadAddressField},
      {"$,1", K::BadAddressField},
      {"$G", K::BadAddressField},
      {"$GPhdt", K::BadAddressField},
      {"$PGRME,1", K::UnsupportedType},
      {"$P", K::UnsupportedType},
      {"$GPGNS,1", K::UnsupportedType},
      {"\\c:1", K::MalformedTagBlock},
      {"\\c:1,x\\$GPHDT,1,T", K::MalformedTagBlock},
      {"\\c:+1\\$GPHDT,1,T", K::MalformedTagBlock},
      {"\\c:\\$GPHDT,1,T", K::MalformedTagBlock},
      {"\\c:99999999999999999999\\$GPHDT,1,T", K::MalformedTagBlock},
      {"\\c:1*00\\$GPHDT,1,T", K::ChecksumMismatch},
  };
  for (auto& c : cases) EXPECT_EQ(error_of(c.line).kind, c.kind) << c.line;
  // For an address starting with P the text holds the whole address, while for a standard one the
  // message names just the three letters after the talker. This is also why "$P" is an unsupported
  // type but "$G" a bad address.
  EXPECT_EQ(error_of("$PGRME,1").text, "PGRME");
  EXPECT_EQ(error_of("$GPGNS,1").message(), "unsupported sentence type GNS");
  // The digits come back in upper case however they were sent. The XOR of "GPGGA,1" runs 47, 17,
  // 50, 17, 56, 7A, 4B, which is the computed value in the message.
  auto e = error_of("$GPGGA,1*0a");
  EXPECT_EQ(e.message(), "checksum mismatch: sentence says 0A, computed 4B");
  EXPECT_EQ(error_of("\\c:1").message(), "TAG block (\\...\\ before the sentence) is malformed");
}

TEST(Framing, AcceptedForms) {
  std::string hdt = with_sum("GPHDT,12.5,T");
  std::string lower = hdt;
  for (auto& c : lower) c = static_cast<char>(std::tolower(c));
  lower = hdt.substr(0, hdt.size() - 2) + lower.substr(lower.size() - 2);
  // A line end after the checksum, a missing checksum, and a TAG block with or without its own
  // checksum must all lead to the same record.
  for (const std::string& line : {hdt, lower, hdt + "\r\n", std::string("$GPHDT,12.5,T"),
                                  "\\s:r003669,c:1241544035*41\\" + hdt, "\\g:1-2-73874,s:x\\" + hdt}) {
    auto r = parse_sentence(line);
    ASSERT_TRUE(r.ok()) << line << ": " << r.error().message();
    EXPECT_EQ(r->kind, SentenceKind::HDT);
    EXPECT_DOUBLE_EQ(*record_of<HeadingRecord>(*r)->heading, 12.5);
  }
  auto tb = split_tag_block("\\s:r1,c:42,s:r2,xx:9*" + std::string("00") + "\\rest");
  EXPECT_FALSE(tb.ok());  // wrong checksum
  // The key s appears twice and the later value wins, giving "r2". The unknown key xx is passed
  // over without an error, and what follows the closing backslash is handed back unread.
  tb = split_tag_block("\\s:r1,c:42,s:r2,xx:9\\rest");
  ASSERT_TRUE(tb.ok());
  EXPECT_EQ(*tb->source, "r2");
  EXPECT_EQ(*tb->time, 42);
  EXPECT_EQ(tb->rest, "rest");
  // The writer puts c before s, the reverse of the block accepted above, yet both end in *41: XOR
  // does not depend on the order of the characters, and both texts hold the same ones.
  auto written = write_tag_block(1241544035, "r003669");
  EXPECT_EQ(written, "\\c:1241544035,s:r003669*41\\");
  EXPECT_TRUE(frame_sentence("$GPGGA,1*4b").ok());  // lower-case checksum digits
  auto back = split_tag_block(written + "$X");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back->time, 1241544035);
}

TEST(Framing, FieldSlices) {
  auto f = frame_sentence("!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*24");
  ASSERT_TRUE(f.ok());
  // The length is given explicitly because the talker is two bare characters, and a std::string
  // built from the pointer alone would read on to the next zero byte.
  EXPECT_EQ(std::string(f->talker.data(), 2), "AI");
  EXPECT_EQ(f->fields.size(), 6u);
  // The number of fields equals the number of commas after the address: none without a comma, one
  // empty field for a single trailing comma, one hundred for a hundred.
  EXPECT_EQ(frame_sentence("$GPHDT")->fields.size(), 0u);
  EXPECT_EQ(frame_sentence("$GPHDT,")->fields.size(), 1u);
  std::string long_line = "$GPXDR" + std::string(100, ',');
  EXPECT_EQ(frame_sentence(long_line)->fields.size(), 100u);
}

TEST(Fields, Readers) {
  auto fields = [](std::initializer_list<std::string_view> l) { return std::vector<std::string_view>(l); };
  auto v = fields({"12", "12.", ".5", "-0.5", "007.50", "+1", "1e3", " 1", "-", ".", "1.2.3"});
  Fields f{"TST", v};
  // These match the first five texts; the remaining ones must be refused. A point may lead or
  // trail, but a plus sign, an exponent, a blank, a second point or a text without digits is an
  // error.
  double expect[] = {12, 12, 0.5, -0.5, 7.5};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(*read_number(f, i, "n").value(), expect[i]);
  for (std::size_t i = 5; i < v.size(); ++i) EXPECT_FALSE(read_number(f, i, "n").ok()) << v[i];
  // The readers answer in two layers: the outer result says whether the text was valid, the inner
  // optional whether there was a value. An index past the last field is valid but empty, which
  // lets shortened sentences parse.
  EXPECT_FALSE(read_number(f, 99, "n").value().has_value());  // missing: absent

  auto t = fields({"123519", "235960.5", "240000", "12351", "123519.", "123519.123456"});
  Fields tf{"TST", t};
  // Second 60 is accepted for leap seconds, hour 24 is not. The fraction is scaled to
  // milliseconds, so ".5" is 500 and ".123456" gives 123, and a bare trailing point means 0.
  EXPECT_EQ(*read_time(tf, 0).value(), (UtcTime{12, 35, 19, 0}));
  EXPECT_EQ(*read_time(tf, 1).value(), (UtcTime{23, 59, 60, 500}));
  EXPECT_FALSE(read_time(tf, 2).ok());
  EXPECT_FALSE(read_time(tf, 3).ok());
  EXPECT_EQ(read_time(tf, 4).value()->millisecond, 0);
  EXPECT_EQ(read_time(tf, 5).value()->millisecond, 123);

  auto d = fields({"230394", "230379", "000394", "231394", "310294"});
  Fields df{"TST", d};
  // Two-digit years are split between centuries: 94 becomes 1994 but 79 becomes 2079. Day 0 and
  // month 13 are refused, whereas 31 February passes, so the day is not compared with the length
  // of its month.
  EXPECT_EQ(*read_date(df, 0).value(), (UtcDate{1994, 3, 23}));
  EXPECT_EQ(read_date(df, 1).value()->year, 2079);
  EXPECT_FALSE(read_date(df, 2).ok());
  EXPECT_FALSE(read_date(df, 3).ok());
  EXPECT_TRUE(read_date(df, 4).ok());

  auto n = fields({"+5", "256", "-13", "-", "128", "360", "-0.5", "0", "359.9", "-0"});
  Fields nf{"TST", n};
  // Integers take no plus sign and must fit their type: 256 is too large for read_u8 and 128 for
  // read_i8. Angles run from 0 up to but not including 360. "-0" counts as non-negative because
  // negative zero is not less than zero.
  EXPECT_FALSE(read_u8(nf, 0, "x").ok());
  EXPECT_FALSE(read_u8(nf, 1, "x").ok());
  EXPECT_EQ(*read_i8(nf, 2, "x").value(), -13);
  EXPECT_FALSE(read_i8(nf, 3, "x").ok());
  EXPECT_FALSE(read_i8(nf, 4, "x").ok());
  EXPECT_FALSE(read_angle(nf, 5, "x").ok());
  EXPECT_FALSE(read_angle(nf, 6, "x").ok());
  EXPECT_TRUE(read_angle(nf, 7, "x").ok());
  EXPECT_TRUE(read_angle(nf, 8, "x").ok());
  EXPECT_TRUE(read_non_negative(nf, 9, "x").ok());
}

TEST(Fields, Positions) {
  // The limits apply to the combined value: 9000.0 is exactly 90 degrees and passes, 9000.1 is
  // just beyond. Minutes must stay below 60, so 4960.0 fails although it would equal 50 degrees. A
  // coordinate without its letter is an error, but a position whose fields are all empty is merely
  // absent.
  struct Case {
    std::string body;
    std::string error;  // empty: parses
  } cases[] = {
      {"GPGLL,9000.0,N,00000.0,E", ""},
      {"GPGLL,9000.1,N,00000.0,E", "GLL: invalid latitude: 9000.1"},
      {"GPGLL,4960.0,N,00000.0,E", "GLL: invalid latitude: 4960.0"},
      {"GPGLL,-4916.45,N,00000.0,E", "GLL: invalid latitude: -4916.45"},
      {"GPGLL,4916.45,,12311.12,W", "GLL: invalid N/S: "},
      {"GPGLL,4916.45,N,18000.1,W", "GLL: invalid longitude: 18000.1"},
      {"GPGLL,4916.45,N,12311.12,X", "GLL: invalid E/W: X"},
      {"GPGLL,,,,", ""},
  };
  for (auto& c : cases) {
    if (c.error.empty()) EXPECT_TRUE(parse_sentence("$" + c.body).ok()) << c.body;
    else EXPECT_EQ(field_error(c.body), c.error);
  }
  auto gll = parse_as<GllRecord>("$GPGLL,4916.45,N,12311.12,W,225444,A,A");
  // The last two digits before the point belong to the minutes: 4916.45 is 49 degrees and 16.45
  // minutes, about 49.27417. West and south are negative.
  EXPECT_NEAR(gll.position->lat, 49 + 16.45 / 60, 1e-12);
  EXPECT_NEAR(gll.position->lon, -(123 + 11.12 / 60), 1e-12);
  EXPECT_FALSE(parse_as<GllRecord>("$GPGLL,,,,").position);
}

TEST(Fields, Writers) {
  // 0.000001 degrees is 0.00006 minutes, which rounds up to 0.0001. The sign is not part of this
  // text; write_position conveys it by the letter.
  EXPECT_EQ(write_coordinate(-0.000001, 2, 'N', 'S'), "0000.0001");
  std::vector<std::string> p;
  // The letter follows the rounded number. The latitude still shows 0.0001 and keeps S, while the
  // longitude, 0.000006 minutes west, rounds to zero and becomes E.
  write_position(p, Position{-0.000001, -0.0000001});
  EXPECT_EQ(p, (std::vector<std::string>{"0000.0001", "S", "00000.0000", "E"}));
  p.clear();
  write_position(p, Position{49.274166666666666, -123.18533333333333});
  EXPECT_EQ(p, (std::vector<std::string>{"4916.4500", "N", "12311.1200", "W"}));
  // Wrapping has to take the rounding into account: 359.96 would print as 360.0, which read_angle
  // refuses, so it becomes 0.0.
  EXPECT_EQ(write_angle(359.96), "0.0");
  EXPECT_EQ(write_angle(-0.04), "0.0");
  EXPECT_EQ(write_angle(-10.0), "350.0");
  std::vector<std::string> var;
  write_variation(var, -0.04);
  EXPECT_EQ(var, (std::vector<std::string>{"0.0", "E"}));
  // Times carry hundredths, cut and not rounded: 456 ms is written as .45.
  EXPECT_EQ(write_time(UtcTime{1, 2, 3, 456}), "010203.45");
  EXPECT_EQ(write_date(UtcDate{2079, 3, 23}), "230379");
  // Characters with a meaning in the framing are replaced one for one by '?', so the text keeps
  // its length.
  EXPECT_EQ(write_text(std::string("a*b$c!d\\e\rf")), "a?b?c?d?e?f");
}

TEST(Sentences, FieldErrors) {
  // One row per refusal: the exact error text names type, field and text.
  struct Case {
    // Where two fields are bad, the text also fixes the reading order: "GPGGA,bad,,,,,9" reports
    // the quality, not the time. A value without its companion letter is refused with an empty
    // text after the colon, as in "HDG: invalid deviation E/W: ".
    std::string body, error;
  } cases[] = {
      {"GPGGA,,,,,,9,01,1.0,5.0,M,1.0,M,,", "GGA: invalid quality: 9"},
      {"GPGGA,bad,,,,,9", "GGA: invalid quality: 9"},
      {"GPGGA,,,,,,1,01,1.0,5.0,F,1.0,M,,", "GGA: invalid units: F"},
      {"GPGLL,,,,,,a", "GLL: invalid status: a"},
      {"GPRMC,,A,,,,,,360.0", "RMC: invalid course: 360.0"},
      {"GPRMC,,A,,,,,-0.1", "RMC: invalid speed: -0.1"},
      {"GPRMC,,A,,,,,,,,3.1,", "RMC: invalid variation E/W: "},
      {"GPVTG,1,t", "VTG: invalid T: t"},
      {"GPZDA,,1,2,94", "ZDA: invalid year: 94"},
      {"GPZDA,,,,,14,00", "ZDA: invalid zone hours: 14"},
      {"GPZDA,,,,,,30", "ZDA: invalid zone hours: "},
      {"GPZDA,,0,2,1994", "ZDA: invalid day: 0"},
      {"HCHDT,360,T", "HDT: invalid heading: 360"},
      {"HCHDT,10,M", "HDT: invalid T: M"},
      {"HCHDG,98.3,1.0,,12.6,W", "HDG: invalid deviation E/W: "},
      {"HCHDG,98.3,,,181,W", "HDG: invalid magnetic variation: 181"},
      {"TIROT,-3.5,B", "ROT: invalid status: B"},
      {"TIROT,abc,V", "ROT: invalid rate of turn: abc"},
      {"IIRSA,10,A,-181,V", "RSA: invalid port rudder: -181"},
      {"IIRPM,,1,1500,,A", "RPM: invalid source: "},
      {"SDDBT,10.0,F", "DBT: invalid f: F"},
      {"SDDBT,-1,f,,M,,F", "DBT: invalid depth (feet): -1"},
      {"IIMTW,20,F", "MTW: invalid C: F"},
      {"VWVLW,1,N,2,N,-3,N,,N", "VLW: invalid total (ground): -3"},
      {"IIVDR,360,T,,M,,N", "VDR: invalid set (true): 360"},
      {"WIMWV,45,A,10,N,A", "MWV: invalid reference: A"},
      {"WIMWV,45,R,10,X,A", "MWV: invalid speed unit: X"},
      {"WIMWV,45,R,10,NN,A", "MWV: invalid speed unit: NN"},
      {"WIMWV,45,R,10,N,B", "MWV: invalid status: B"},
      {"WIMWD,,T,,M,5,K", "MWD: invalid N: K"},
      {"WIMDA,,I,,B,,C,,C,100.1", "MDA: invalid relative humidity: 100.1"},
      {"WIMDA,,I,,B,,C,,C,50,-1", "MDA: invalid absolute humidity: -1"},
      {"IIXDR,1,19.5,C,CABIN", "XDR: invalid type: 1"},
      {"IIXDR,CC,19.5,C,CABIN", "XDR: invalid type: CC"},
      {"IIXDR,,19.5,C,CABIN", "XDR: invalid type: "},
      {"IIXDR,C,19.5,%,CABIN", "XDR: invalid unit: %"},
      {"IIXDR,C,1e3,C,CABIN", "XDR: invalid value: 1e3"},
      {"IIALR,,1000,A,V,x", "ALR: invalid alarm number: 1000"},
      {"IIALR,,,A,V,x", "ALR: invalid alarm number: "},
      {"IIALR,,1,X,V,x", "ALR: invalid status: X"},
      {"GPGSA,A,0", "GSA: invalid fix type: 0"},
      {"GPGSA,A,3,,,,,,,,,,,,,1,1,1,16", "GSA: invalid system ID: 16"},
      {"GPGSA,X", "GSA: invalid selection: X"},
      {"GPGSV,3,0,11", "GSV: invalid message number: 0"},
      {"GPGSV,3,4,11", "GSV: invalid message number: 4"},
      {"GPGSV,0,1,11", "GSV: invalid total messages: 0"},
      {"GPGSV,1,1,11,,45,,", "GSV: invalid satellite ID: "},
      {"GPGSV,1,1,11,01,91,,", "GSV: invalid elevation: 91"},
      {"GPGSV,1,1,11,01,,360,", "GSV: invalid azimuth: 360"},
      {"GPGSV,1,1,11,01,,,100", "GSV: invalid SNR: 100"},
      {"GPGSV,1,1,20,1,,,,2,,,,3,,,,4,,,,5,,", "GSV: invalid satellite: 5"},
      {"AIVDM,1,2,,A,1,0", "VDM: invalid fragment number: 2"},
      {"AIVDM,10,1,,A,1,0", "VDM: invalid fragments: 10"},
      {"AIVDM,,1,,A,1,0", "VDM: invalid fragments: "},
      {"AIVDM,1,1,10,A,1,0", "VDM: invalid sequential message ID: 10"},
      {"AIVDM,1,1,,C,1,0", "VDM: invalid channel: C"},
      {"AIVDM,1,1,,AB,1,0", "VDM: invalid channel: AB"},
      {"AIVDM,1,1,,A,1X,0", "VDM: invalid payload: 1X"},
      {"AIVDM,1,1,,A,1 ,0", "VDM: invalid payload: 1 "},
      {"AIVDM,1,1,,A,,0", "VDM: invalid payload: "},
      {"AIVDM,1,1,,A,1,6", "VDM: invalid fill bits: 6"},
  };
  for (auto& c : cases) EXPECT_EQ(field_error(c.body), c.error);
}

TEST(Sentences, Values) {
  auto gga = parse_as<GgaRecord>("$GPGGA,123519,4807.038,N,01131.000,E");
  EXPECT_EQ(gga.quality, 0);
  EXPECT_FALSE(gga.satellites || gga.hdop || gga.altitude);
  // The talker is not part of the record, so GN and GP sentences with equal fields give equal
  // records.
  EXPECT_EQ(parse_as<GgaRecord>("$GNGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
            parse_as<GgaRecord>("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"));
  EXPECT_FALSE(parse_as<RmcRecord>("$GPRMC,123519,,4807.038,N,01131.000,E").valid);
  // Knots are preferred. The km/h field is converted only when knots are empty, so 5.0 wins over
  // 18.5 km/h, which would be about 9.99 knots.
  EXPECT_NEAR(*parse_as<VtgRecord>("$GPVTG,,T,,M,,N,18.5,K").speed_knots, 18.5 / 1.852, 1e-12);
  EXPECT_DOUBLE_EQ(*parse_as<VtgRecord>("$GPVTG,,T,,M,5.0,N,18.5,K").speed_knots, 5.0);

  auto zda = parse_as<ZdaRecord>("$GPZDA,201530.00,,,,,");
  EXPECT_FALSE(zda.date || zda.utc_offset_minutes);
  // The sign of the hours applies to the minutes too: -(3 * 60 + 30) = -210. For "-00" it must be
  // taken from the text, because the integer 0 has lost it, and the result is -30.
  EXPECT_EQ(*parse_as<ZdaRecord>("$GPZDA,201530.00,04,07,2002,-03,30").utc_offset_minutes, -210);
  EXPECT_EQ(*parse_as<ZdaRecord>("$GPZDA,201530.00,04,07,2002,-00,30").utc_offset_minutes, -30);

  auto hdg = parse_as<HdgRecord>("$HCHDG,98.3,0.0,E,12.6,W");
  EXPECT_EQ(*hdg.deviation, 0);
  EXPECT_DOUBLE_EQ(*hdg.variation, -12.6);
  // A direction letter without a number means no value, while a number without a letter is an
  // error.
  EXPECT_FALSE(parse_as<HdgRecord>("$HCHDG,98.3,,W,12.6,W").deviation);

  EXPECT_DOUBLE_EQ(*parse_as<RotRecord>("$TIROT,-3.5,A").rate_of_turn, -3.5);
  // A rate counts only with status A; V, an empty status and a missing one leave it absent. Its
  // text is still checked, since "abc" with status V is refused in the table above.
  for (auto* s : {"$TIROT,-3.5,V", "$TIROT,-3.5,", "$TIROT,-3.5"}) EXPECT_FALSE(parse_as<RotRecord>(s).rate_of_turn) << s;
  auto rsa = parse_as<RsaRecord>("$IIRSA,10,A");
  EXPECT_EQ(*rsa.starboard, 10);
  EXPECT_FALSE(rsa.port);
  auto rpm = parse_as<RpmRecord>("$IIRPM,E,2,1500,,A");
  EXPECT_EQ(rpm.source, RpmSource::Engine);
  EXPECT_EQ(rpm.number, 2);
  EXPECT_EQ(*rpm.rpm, 1500);
  EXPECT_FALSE(rpm.pitch);
  EXPECT_FALSE(parse_as<RpmRecord>("$IIRPM,E,2,1500,,V").rpm);
  EXPECT_EQ(parse_as<RpmRecord>("$IIRPM,S,,1500,,V").number, 0);

  // Metres win when present; otherwise feet or fathoms are converted: 10 ft * 0.3048 = 3.048 m and
  // 1 fathom = 1.8288 m.
  EXPECT_DOUBLE_EQ(*parse_as<DepthRecord>("$SDDBT,10.0,f,,M,,F").depth, 3.048);
  EXPECT_DOUBLE_EQ(*parse_as<DepthRecord>("$SDDBT,10.0,f,5.0,M,,F").depth, 5.0);
  EXPECT_DOUBLE_EQ(*parse_as<DepthRecord>("$SDDBT,,f,,M,1,F").depth, 1.8288);
  EXPECT_FALSE(parse_as<DepthRecord>("$SDDBT,,f,,M,,F").depth);
  EXPECT_DOUBLE_EQ(*parse_as<DepthRecord>("$SDDBT,10.0,f").depth, 3.048);
  EXPECT_EQ(*parse_as<DptRecord>("$SDDPT,5.3,-0.5").offset, -0.5);
  EXPECT_EQ(*parse_as<MtwRecord>("$YXMTW,-2.5,C").temperature, -2.5);

  // The record holds knots whatever the sentence used, for example 10 m/s / 0.51444 = 19.44 knots.
  // An empty unit is taken as knots.
  auto mwv = [](const char* unit) { return *parse_as<MwvRecord>(std::string("$WIMWV,45,R,10,") + unit + ",A").speed; };
  EXPECT_DOUBLE_EQ(mwv("M"), 10 / 0.5144444444444445);
  EXPECT_DOUBLE_EQ(mwv("K"), 10 / 1.852);
  EXPECT_DOUBLE_EQ(mwv("S"), 10 / 1.1507794480235425);
  EXPECT_DOUBLE_EQ(mwv(""), 10);
  // Without a speed the unit is not looked at, so X passes here although it is refused next to a
  // number.
  EXPECT_FALSE(parse_as<MwvRecord>("$WIMWV,45,R,,X,A").speed);
  EXPECT_FALSE(parse_as<MwvRecord>("$WIMWV,45,R,10,N").valid);
  EXPECT_DOUBLE_EQ(*parse_as<MwdRecord>("$WIMWD,,T,,M,,N,5,M").speed, 5 / 0.5144444444444445);
  EXPECT_DOUBLE_EQ(*parse_as<MdaRecord>("$WIMDA,29.92,I,,B").pressure, 29.92 * 0.0338638866667);
  EXPECT_DOUBLE_EQ(*parse_as<MdaRecord>("$WIMDA,29.92,I,1.1,B").pressure, 1.1);

  auto xdr = parse_as<XdrRecord>("$IIXDR,C,19.5,C,CABIN,p,1.02,B,BARO,U,,3,");
  ASSERT_EQ(xdr.measurements.size(), 3u);
  EXPECT_EQ(xdr.measurements[1].transducer_type, 'p');
  EXPECT_FALSE(xdr.measurements[2].value);
  EXPECT_EQ(*xdr.measurements[2].unit, '3');
  // An entirely empty group of four ends the list, so the second complete measurement is not read.
  // GSV differs: there an empty group is skipped and later satellites still count.
  EXPECT_EQ(parse_as<XdrRecord>("$IIXDR,C,1,C,A,,,,,C,2,C,B").measurements.size(), 1u);
  std::string many = "$IIXDR";
  for (int i = 0; i < 21; ++i) many += ",C,1,C,T" + std::to_string(i);
  // The list is capped at 20 measurements; the 21st is dropped without an error.
  EXPECT_EQ(parse_as<XdrRecord>(many).measurements.size(), 20u);

  auto alr = parse_as<AlrRecord>("$IIALR,120000,999,A,V,Bilge, high");
  // The description is the last field and may contain commas, so it takes in everything that
  // remains of the sentence.
  EXPECT_EQ(alr.description, "Bilge, high");
  EXPECT_TRUE(alr.active);
  EXPECT_FALSE(parse_as<AlrRecord>("$IIALR,,7").active);

  // Empty satellite slots are skipped and the order of the others kept. The 15 sits in field 18,
  // behind the twelve slots and the three dilution values.
  auto gsa = parse_as<GsaRecord>("$GPGSA,,,,,,05,,,,09,,,,,,,,15");
  EXPECT_EQ(gsa.satellites, (std::vector<std::uint16_t>{5, 9}));
  EXPECT_EQ(*gsa.system_id, 15);
  EXPECT_EQ(parse_as<GsaRecord>("$GPGSA,,,,,,,,,,,,,,,,,").satellites.size(), 0u);
  auto gsv = parse_as<GsvRecord>("$GPGSV,3,1,11");
  EXPECT_TRUE(gsv.satellites.empty());
  EXPECT_EQ(*gsv.in_view, 11);
  // After four complete groups of four, a single extra field is the signal ID. Several extra
  // fields are taken for a fifth satellite and refused, as the "5,," row among the errors shows.
  auto gsv17 = parse_as<GsvRecord>("$GPGSV,1,1,4,1,,,,2,,,,3,,,,4,,,,7");
  EXPECT_EQ(gsv17.satellites.size(), 4u);
  EXPECT_EQ(*gsv17.signal_id, 7);
  EXPECT_EQ(parse_as<GsvRecord>("$GPGSV,1,1,4,1,,,,,,,,3,90,359,99").satellites.size(), 2u);

  auto vdm = parse_as<VdmRecord>("!AIVDM,1,1,,A,13u?etPv2;0n:dDPwUM1U1Cb069D,0*24");
  EXPECT_FALSE(vdm.sequence_id);
  EXPECT_EQ(*vdm.channel, 'A');
  EXPECT_EQ(vdm.payload.size(), 28u);
  // VDO shares the record type of VDM, and empty fill bits read as 0.
  EXPECT_EQ(parse_as<VdmRecord>("!AIVDO,1,1,,,13u?etPv2;0n:dDPwUM1U1Cb069D,"), (VdmRecord{1, 1, {}, {}, vdm.payload, 0}));
}

TEST(Writer, FieldTexts) {
  struct Case {
    SentenceKind kind;
    SentenceRecord rec;
    // In the VTG row km/h is derived from the knots as printed: 5.25 becomes 5.3, and 5.3 * 1.852
    // = 9.82 gives 9.8, where the unrounded speed would give 9.7. This keeps a second write equal
    // to the first. In the VDR row the two directions wrap to 0.0, but 359.96 as a speed stays
    // 360.0.
    std::vector<std::string> fields;
  } cases[] = {
      {SentenceKind::RMC, RmcRecord{{}, true, {}, {}, 359.96, {}, {}, {}},
       {"", "A", "", "", "", "", "", "0.0", "", "", "", ""}},
      {SentenceKind::VTG, VtgRecord{{}, {}, 5.25, {}}, {"", "", "", "", "5.3", "N", "9.8", "K", ""}},
      {SentenceKind::ZDA, ZdaRecord{{}, {}, -330}, {"", "", "", "", "-05", "30"}},
      {SentenceKind::HDT, HeadingRecord{359.96}, {"0.0", "T"}},
      {SentenceKind::RPM, RpmRecord{RpmSource::Engine, 1, 99.6, {}}, {"E", "1", "100", "", "A"}},
      {SentenceKind::DPT, DptRecord{3, 0.5, 120}, {"3.0", "0.5", "120"}},
      {SentenceKind::DPT, DptRecord{3, 0.5, {}}, {"3.0", "0.5"}},
      {SentenceKind::VLW, VlwRecord{2.5, {}}, {"2.50", "N", "", ""}},
      {SentenceKind::VDR, VdrRecord{-0.04, -360, 359.96}, {"0.0", "T", "0.0", "M", "360.0", "N"}},
      {SentenceKind::MWV, MwvRecord{10, WindReference::True, 12.25, true}, {"10.0", "T", "12.3", "N", "A"}},
      {SentenceKind::ALR, AlrRecord{{}, 7, false, false, "a, b"}, {"", "007", "V", "V", "a, b"}},
      {SentenceKind::GSV, GsvRecord{1, 1, 1, {Satellite{7, 5, 45, {}}}, {}}, {"1", "1", "01", "07", "05", "045", ""}},
  };
  // An absent last value is handled per type: DPT without a range ends after two fields, while VLW
  // keeps empty places for its missing total.
  for (auto& c : cases) EXPECT_EQ(write_fields(c.kind, c.rec), c.fields) << sentence_type_name(c.kind);
  auto mda = write_fields(SentenceKind::MDA, MdaRecord{1.02});
  EXPECT_EQ(mda.size(), 20u);
  EXPECT_EQ(mda[2], "1.0200");
  EXPECT_EQ(mda[3], "B");
  auto gsa = write_fields(SentenceKind::GSA, GsaRecord{{}, {}, {5, 9}, {}, {}, {}, {}});
  // Two leading fields, twelve satellite slots padded with empty texts and three dilution values
  // make 17; without a system ID no 18th field is written.
  EXPECT_EQ(gsa.size(), 17u);
  EXPECT_EQ(gsa[2], "05");
  EXPECT_EQ(gsa[4], "");
}

// Every record the parser gives must come back from its own written sentence.
TEST(Writer, RoundTripsRealLogs) {
  const char* base = std::getenv("NAVORIN_SHARED_DATA");
  std::string dir = base ? base : "tests/data";
  int checked = 0;
  for (auto* name : {"bundg_zeus_9.nmea", "haicom-305N.nmea", "sirfstarv-nmea.nmea", "ublox-zed-f9p-nmea.nmea",
                     "ais-nmea-type6-fid55.nmea"}) {
    auto text = navorin::read_file(dir + "/nmea0183/" + name);
    ASSERT_TRUE(text.ok()) << name;
    // The views for the rest and for each line point into the file text, which therefore has to
    // outlive the loop.
    std::string_view rest = *text;
    while (!rest.empty()) {
      auto nl = rest.find('\n');
      auto line = rest.substr(0, nl);
      // A last line without a newline gives npos: substr then takes all that is left, and the rest
      // must be emptied by hand, because npos + 1 is 0 and would start the same text again.
      rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
      auto s = parse_sentence(line);
      // Logs also hold lines the parser refuses, and these are skipped. The minimum count after
      // the loop keeps the test from passing when nearly everything is skipped.
      if (!s) continue;
      auto written = write_sentence(s->talker, *s);
      auto back = parse_sentence(written);
      ASSERT_TRUE(back.ok()) << line << " -> " << written << ": " << back.error().message();
      // Written with the writer's precision: compare the second write, which must be stable.
      EXPECT_EQ(write_sentence(back->talker, *back), written) << line;
      ++checked;
    }
  }
  EXPECT_GT(checked, 5000);
}

TEST(Writer, FramesAndParsesBack) {
  VdmRecord v{2, 1, 3, 'B', "13u?etPv2;0n:dDPwUM1U1Cb069D", 0};
  auto text = write_sentence({'A', 'I'}, make_sentence({'A', 'I'}, SentenceKind::VDM, v));
  // VDM sentences start with '!' where others use '$'. The asterisk third from the end shows that
  // no line end is appended.
  EXPECT_EQ(text.rfind("!AIVDM,", 0), 0u);
  EXPECT_EQ(text[text.size() - 3], '*');
  auto back = parse_sentence(text);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back->kind, SentenceKind::VDM);
  EXPECT_EQ(std::get<VdmRecord>(back->record), v);
  auto hdt = write_sentence({'H', 'C'}, make_sentence({'H', 'C'}, SentenceKind::HDT, HeadingRecord{12}));
  EXPECT_EQ(hdt, "$HCHDT,12.0,T*1A");
  // A description holding sentence characters cannot end the sentence early.
  auto alr = write_sentence({'I', 'I'}, make_sentence({'I', 'I'}, SentenceKind::ALR, AlrRecord{{}, 1, true, false, "x*y\r\n$z"}));
  auto alr_back = parse_sentence(alr);
  ASSERT_TRUE(alr_back.ok()) << alr;
  EXPECT_EQ(std::get<AlrRecord>(alr_back->record).description, "x?y???z");
}

TEST(GsvAssembler, Views) {
  GsvAssembler a;
  // Builds one message of a view with a single satellite, so the size of a finished view equals
  // the number of messages that went into it.
  auto rec = [](int total, int num, int id, std::optional<std::uint8_t> sig = {}) {
    return GsvRecord{static_cast<std::uint8_t>(total), static_cast<std::uint8_t>(num), {}, {Satellite{static_cast<std::uint16_t>(id), {}, {}, {}}}, sig};
  };
  std::array<char, 2> gp{'G', 'P'}, gl{'G', 'L'};
  EXPECT_FALSE(a.push(gp, rec(3, 1, 1)));
  // Messages of two talkers are interleaved on purpose: open views are kept apart by talker, so
  // the GL message must not count as a gap in the GP sequence.
  EXPECT_FALSE(a.push(gl, rec(2, 1, 10)));
  EXPECT_FALSE(a.push(gp, rec(3, 2, 2)));
  EXPECT_FALSE(a.push(gl, rec(2, 2, 11)) == std::nullopt);  // the other talker completes on its own
  auto v = a.push(gp, rec(3, 3, 3));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->satellites.size(), 3u);
  EXPECT_EQ(a.open_views(), 0u);

  EXPECT_FALSE(a.push(gp, rec(3, 1, 1)));
  EXPECT_FALSE(a.push(gp, rec(3, 3, 3)));  // 2 missing: dropped
  EXPECT_EQ(a.open_views(), 0u);
  EXPECT_FALSE(a.push(gp, rec(3, 2, 2)));  // no open view: ignored
  EXPECT_EQ(a.open_views(), 0u);
  EXPECT_FALSE(a.push(gp, rec(2, 1, 1)));
  // A new first message discards what was collected: the finished view holds satellites 5 and 6,
  // not 1, 5 and 6.
  EXPECT_FALSE(a.push(gp, rec(2, 1, 5)));  // restart
  EXPECT_EQ(a.push(gp, rec(2, 2, 6))->satellites.size(), 2u);
  EXPECT_TRUE(a.push(gp, rec(1, 1, 1)));
  // The signal ID separates views as well, so these are 17 unfinished views of one talker. At most
  // 16 stay open, and opening the one for signal 16 drops signal 0.
  for (int s = 0; s < 17; ++s) EXPECT_FALSE(a.push(gp, rec(2, 1, 1, static_cast<std::uint8_t>(s))));
  EXPECT_EQ(a.open_views(), 16u);
  EXPECT_FALSE(a.push(gp, rec(2, 2, 2, 0)));  // the oldest (signal 0) was pushed out
  EXPECT_TRUE(a.push(gp, rec(2, 2, 2, 1)));
}

// Every writer: a record at the writer's precision comes back equal from its sentence.
TEST(Writer, EveryKindRoundTrips) {
  using SK = SentenceKind;
  // Values must be exact at the precision of the writer, or the comparison at the end fails: 250
  // ms, for example, fits the hundredths of a time.
  UtcTime t{12, 35, 19, 250};
  UtcDate d{2024, 2, 29};
  Position p{49.2741666666, -123.1853333333};
  std::vector<std::pair<SK, SentenceRecord>> cases = {
      {SK::RMC, RmcRecord{t, true, p, 5.5, 359.9, d, -12.3, ModeIndicator::Differential}},
      {SK::GGA, GgaRecord{t, p, 2, 8, 0.9, 545.4, -46.9, 3.5, 17}},
      {SK::GLL, GllRecord{p, t, false, ModeIndicator::Estimated}},
      {SK::VTG, VtgRecord{10.5, 20.5, 5.3, ModeIndicator::Autonomous}},
      {SK::HDT, HeadingRecord{123.4}},
      {SK::HDM, HeadingRecord{0.0}},
      {SK::HDG, HdgRecord{98.3, -1.5, 12.6}},
      {SK::ZDA, ZdaRecord{t, d, -330}},
      {SK::GSA, GsaRecord{SelectionMode::Automatic, FixType::Fix3D, {5, 9, 123}, 1.8, 0.9, 1.5, 1}},
      {SK::GSV, GsvRecord{3, 2, 11, {Satellite{7, 45, 270, 40}, Satellite{8, {}, {}, {}}}, 7}},
      {SK::VDM, VdmRecord{2, 1, 3, 'A', "13u?etPv2;0n:dDPwUM1U1Cb069D", 0}},
      {SK::VDO, VdmRecord{1, 1, {}, {}, "13u?etPv2;0n:dDPwUM1U1Cb069D", 2}},
      {SK::DPT, DptRecord{5.3, -0.4, 100}},
      {SK::DBT, DepthRecord{5.4}},
      {SK::DBS, DepthRecord{6.1}},
      {SK::DBK, DepthRecord{{}}},
      {SK::MWV, MwvRecord{57.5, WindReference::Relative, 13.0, true}},
      {SK::MWD, MwdRecord{328.2, 326.8, 11.2}},
      {SK::MTW, MtwRecord{-2.5}},
      {SK::VHW, VhwRecord{231.3, 229.9, 6.65}},
      {SK::VLW, VlwRecord{545.61, 12.25}},
      {SK::VDR, VdrRecord{10.5, 12.5, 1.5}},
      {SK::RSA, RsaRecord{-10.5, 3.5}},
      {SK::ROT, RotRecord{-3.5}},
      {SK::RPM, RpmRecord{RpmSource::Engine, 2, 1500, 12.5}},
      {SK::MDA, MdaRecord{1.0213, 21.5, 14.5, 65.5, 12.5, 270.5, 268.5, 12.5}},
      {SK::ALR, AlrRecord{t, 7, true, true, "BILGE, HIGH"}},
      {SK::XDR, XdrRecord{{XdrMeasurement{'C', 19.55, 'C', "CABIN"}, XdrMeasurement{'P', {}, {}, ""}}}},
  };
  // A sentence kind added to the library without a row here fails at this point. Only the count is
  // compared, so a row repeated in place of another kind would go unnoticed.
  ASSERT_EQ(cases.size(), static_cast<std::size_t>(kSentenceKinds));
  for (auto& [kind, rec] : cases) {
    auto s = make_sentence({'I', 'I'}, kind, rec);
    auto text = write_sentence({'I', 'I'}, s);
    auto back = parse_sentence(text);
    ASSERT_TRUE(back.ok()) << text << ": " << back.error().message();
    EXPECT_EQ(back->kind, kind) << text;
    // Positions go through ddmm.mmmm: equal to 1e-9 degrees, then the rest must be exact.
    Sentence got = *back;
    // The written position keeps four decimals of a minute: 49.2741666666 becomes 4916.4500 and
    // returns about 7e-11 degrees higher. After the tolerance check the wanted position is copied
    // over the parsed one, so that the final comparison can demand equality for the rest.
    std::visit(
        [&](auto& r) {
          if constexpr (requires { r.position; }) {
            // std::visit needs one return type for all record types, hence the explicit reference
            // type. Records without a position return a static empty optional, since a reference
            // to a local one would dangle.
            auto& want = std::visit([](auto& w) -> const std::optional<Position>& {
              if constexpr (requires { w.position; }) return w.position;
              else { static const std::optional<Position> none; return none; }
            }, s.record);
            // A failure here leaves only the lambda, not the test: the position is then not
            // replaced and the comparison after the visit still runs.
            ASSERT_TRUE(r.position && want);
            EXPECT_NEAR(r.position->lat, want->lat, 1e-9);
            EXPECT_NEAR(r.position->lon, want->lon, 1e-9);
            r.position = want;
          }
        },
        got.record);
    EXPECT_EQ(got, s) << text;
  }
}
