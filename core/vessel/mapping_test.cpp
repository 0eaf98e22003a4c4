/*
 * Pins down which store paths and values come out of NMEA 0183 sentences, XDR readings, AIS
 * messages and NMEA 2000 messages. Most tests are tables: a record goes through its mapping,
 * values_of flattens the resulting delta to path and value pairs, and same compares these with the
 * expected JSON. The expected values are in SI units and radians, apart from positions, which stay
 * in degrees. Order matters in the comparison, so a mapping that emits the same values in another
 * sequence fails.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "marine/marine.h"
#include "vessel/vessel.h"

namespace navorin::vessel {
namespace {

using nlohmann::json;

// The values of a delta as [[path, value], ...], numbers compared with a small tolerance.
json values_of(const std::optional<Delta>& d) {
  // A missing delta becomes JSON null, which keeps it apart from a delta with an empty value list.
  if (!d) return nullptr;
  json out = json::array();
  const json whole = delta_to_json(*d);
  // Looks at the first update alone; the sentence table checks separately that there is exactly
  // one.
  for (auto& v : whole["updates"][0]["values"]) out.push_back({v["path"], v["value"]});
  return out;
}

// Compares JSON recursively with a tolerance on numbers. Arrays must match in order, while the key
// order of objects does not matter.
bool same(const json& a, const json& b) {
  // Numbers are handled before the type check because 10 and 10.0 have different JSON types but
  // must count as equal.
  if (a.is_number() && b.is_number()) {
    const double x = a.get<double>(), y = b.get<double>();
    // The tolerance is absolute up to 1 and relative above it: 1e-9 for an angle of 0.5, but about
    // 0.0002 for a log of 185200 m.
    return std::fabs(x - y) <= 1e-9 * std::fmax(1.0, std::fabs(y));
  }
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_array()) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!same(a[i], b[i])) return false;
    return true;
  }
  if (a.is_object()) {
    // The sizes are already equal, so finding every key of a in b proves that the key sets are the
    // same.
    for (auto it = a.begin(); it != a.end(); ++it)
      if (!b.contains(it.key()) || !same(*it, b[it.key()])) return false;
    return true;
  }
  return a == b;
}

std::optional<Delta> sentence_delta(const std::string& line) {
  auto s = marine::parse_sentence(line);
  EXPECT_TRUE(s) << line << ": " << (s ? "" : s.error().message());
  // The result looks like a sentence that maps to nothing, but the expectation above has already
  // marked the test as failed.
  if (!s) return std::nullopt;
  // The source number, preference, connection and time are the values that the sentence table
  // checks in the delta.
  return map_sentence(*s, 3, 4, "conn3", 1234);
}

constexpr double d2r = kDegToRad;

// Covers when a sentence yields nothing as well as what it yields. A void status or mode N drops
// the whole RMC, and so does a missing position, even though speed and course are present. The
// reverse is allowed: a position without speed and course is stored alone. GGA with quality 0, VTG
// with mode N and MWV with status V or no reference are dropped too, and GSV, GSA and ZDA parse
// but map to nothing.
TEST(SentenceMapping, Table) {
  // One input line and the complete list it must produce; an additional value fails the row just
  // as a missing one does.
  struct Row {
    const char* line;
    const char* values;  // JSON [[path, value], ...] or null
  };
  const std::string kn = format_double(kKnot);
  // Worked values: latitude 4807.038 is 48 + 7.038 / 60 = 48.1173. HDG 359 with 3 E gives 362,
  // wrapped to 2 degrees or 0.0349 rad, and 1 with 3 W gives 358. A DPT offset of 0.5 adds up to
  // 10.5 below the surface, -0.4 leaves 9.6 below the keel, and 0 adds no further path. A wind
  // angle of 270 becomes -90 degrees. 1200 rpm is 20 per second, 1.02 bar is 102000 Pa, and 100 nm
  // is 185200 m.
  const Row rows[] = {
      {"$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", "null"},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W,N", "null"},
      {"$GPRMC,123519,A,,,,,022.4,084.4,230394,003.1,W", "null"},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,,,A",
       R"([["navigation.position",{"latitude":48.1173,"longitude":11.516666666666667}]])"},
      {"$GPGGA,123519,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,", "null"},
      {"$GPGGA,123519,4807.038,N,01131.000,E,4,08,0.9,545.4,M,46.9,M,,",
       R"([["navigation.position",{"latitude":48.1173,"longitude":11.516666666666667}],
           ["navigation.gnss.methodQuality","RTK fixed integer"],["navigation.gnss.satellites",8],
           ["navigation.gnss.horizontalDilution",0.9],["navigation.gnss.antennaAltitude",545.4]])"},
      {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K",
       R"([["navigation.courseOverGroundTrue",0.9546951008884],["navigation.courseOverGroundMagnetic",0.6003932626860],
           ["navigation.speedOverGround",2.8294444444444446]])"},
      {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,N", "null"},
      {"$HCHDG,359,3,E,,", R"([["navigation.headingMagnetic",0.03490658503988659],["navigation.magneticDeviation",0.05235987755982989]])"},
      {"$HCHDG,1,3,W,,", R"([["navigation.headingMagnetic",6.248278722139244],["navigation.magneticDeviation",-0.05235987755982989]])"},
      {"$SDDPT,10,0.5", R"([["environment.depth.belowTransducer",10],["environment.depth.belowSurface",10.5],
                            ["environment.depth.surfaceToTransducer",0.5]])"},
      {"$SDDPT,10,-0.4", R"([["environment.depth.belowTransducer",10],["environment.depth.belowKeel",9.6],
                             ["environment.depth.transducerToKeel",0.4]])"},
      {"$SDDPT,10,0", R"([["environment.depth.belowTransducer",10]])"},
      {"$IIMWV,270,R,10,N,A", R"([["environment.wind.angleApparent",-1.5707963267948966],["environment.wind.speedApparent",5.144444444444445]])"},
      {"$IIMWV,45,T,10,N,A", R"([["environment.wind.angleTrueWater",0.7853981633974483],["environment.wind.speedTrue",5.144444444444445]])"},
      {"$IIMWV,270,R,10,N,V", "null"},
      {"$IIMWV,270,,10,N,A", "null"},
      {"$IIRPM,S,1,1200,,A", "null"},
      {"$IIRPM,E,1,1200,,A", R"([["propulsion.starboard.revolutions",20]])"},
      {"$IIRPM,E,5,1200,,A", R"([["propulsion.5.revolutions",20]])"},
      {"$IIMDA,,I,1.02,B,,C,,C,65,,,C,,T,,M,,N,,M",
       R"([["environment.outside.pressure",102000],["environment.outside.relativeHumidity",0.65]])"},
      {"$IIALR,120000,5,A,V,Bilge high", R"([["notifications.nmea0183.005",{"state":"alarm","message":"Bilge high"}]])"},
      {"$IIALR,120000,5,V,V,Bilge high", R"([["notifications.nmea0183.005",{"state":"normal","message":"Bilge high"}]])"},
      {"$IIMTW,15.5,C", R"([["environment.water.temperature",288.65]])"},
      {"$IIVLW,100,N,2.5,N", R"([["navigation.log",185200],["navigation.trip.log",4630]])"},
      {"$IIXDR,C,21.5,C,ENV_OUTAIR_T,U,12.7,V,BATT#2,C,,C,EMPTY",
       R"([["environment.outside.temperature",294.65],["electrical.batteries.2.voltage",12.7]])"},
      {"$GPGSV,1,1,01,01,40,083,46", "null"},
      {"$GPGSA,A,3,04,05,,,,,,,,,,,2.5,1.3,2.1", "null"},
      {"$GPZDA,201530.00,04,07,2002,00,00", "null"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    auto d = sentence_delta(r.line);
    // A row with the text null parses to JSON null, which is what values_of returns for no delta.
    json got = values_of(d), want = json::parse(r.values);
    EXPECT_TRUE(same(got, want)) << got.dump() << "\nwant " << want.dump();
    if (d) {
      EXPECT_TRUE(std::holds_alternative<OwnVessel>(d->context));
      ASSERT_EQ(d->updates.size(), 1u);
      // The six characters are the connection identifier and the dot; what follows comes from the
      // sentence and varies by row.
      EXPECT_EQ(d->updates[0].source.substr(0, 6), "conn3.");
      EXPECT_EQ(d->updates[0].timestamp_ms, 1234);
      EXPECT_EQ(d->updates[0].source_number, 3);
      EXPECT_EQ(d->updates[0].preference, 4);
    }
  }
}

// The talker becomes part of the source label, which has to stay valid text. With one bad byte
// both characters turn into question marks, the valid X included.
TEST(SentenceMapping, TalkerThatIsNotUtf8) {
  auto s = marine::parse_sentence("$GPHDT,123.4,T");
  ASSERT_TRUE(s);
  marine::Sentence odd = *s;
  // The byte 0xFF never occurs in UTF-8. It is put in after parsing, so the test does not depend
  // on how the parser treats such a line.
  odd.talker = {static_cast<char>(0xFF), 'X'};
  EXPECT_EQ(map_sentence(odd, 1, 1, "c", 0)->updates[0].source, "c.??");
  EXPECT_EQ(map_sentence(*s, 1, 1, "c", 0)->updates[0].source, "c.GP");
}

// Checks how type, unit and transducer name together choose the path. The same name can lead to
// different places: Engine Room#2 is an inside temperature for type C but a generic sensor value
// for type G. A name that fits no known place for its type falls back to sensors.xdr with the name
// in camel case, so Bilge pump#1 becomes bilgePump1.
TEST(XdrMapping, Table) {
  struct Row {
    char type;
    // Empty for a reading without a number, which must give no path, as the AIR row shows.
    std::optional<double> value;
    // A missing unit is tolerated for some types: a temperature without one is taken as Celsius,
    // so 20 becomes 293.15, while a tank level without one is dropped.
    std::optional<char> unit;
    const char* name;
    const char* path;  // nullptr: nothing
    // The value after conversion to the stored unit; rows without a path do not use it.
    double stored;
  };
  // The number after the hash picks the instance. BATT without a number and BATT#300 both give
  // battery 0, and the spaces in "BATT# 7 " are ignored. For engines 0 is main and 2 is port, and
  // SOLAR without a number is main. Conversions: 1800 per minute is 30 per second, 55 percent is
  // 0.55, and 1.02 bar is 102000 Pa, whereas kelvin and pascal pass through unchanged. Fahrenheit
  // gives nothing, and neither does a name made of the hash alone.
  const Row rows[] = {
      {'C', 21.5, 'C', "ENV_OUTAIR_T", "environment.outside.temperature", 294.65},
      {'C', 4, 'K', "FRIDGE", "environment.inside.refrigerator.temperature", 4},
      {'U', 12.7, 'V', "BATT#2", "electrical.batteries.2.voltage", 12.7},
      {'U', 12.7, 'V', "BATT", "electrical.batteries.0.voltage", 12.7},
      {'U', 12.7, 'V', "House#1", "electrical.batteries.house1.voltage", 12.7},
      {'U', 12.7, 'V', "House", "electrical.batteries.house.voltage", 12.7},
      {'I', 3, 'A', "SOLAR", "electrical.solar.main.current", 3},
      {'I', 3, 'A', "SOLAR#3", "electrical.solar.3.current", 3},
      {'P', 1.02, 'B', "Baro", "environment.outside.pressure", 102000},
      {'T', 1800, 'R', "ENGINE#2", "propulsion.port.revolutions", 30},
      {'T', 1800, 'R', "ENGINE#0", "propulsion.main.revolutions", 30},
      {'V', 55, 'P', "Fuel#1", "tanks.fuel.1.currentLevel", 0.55},
      {'V', 55, std::nullopt, "Fuel#1", nullptr, 0},
      {'A', -3, 'D', "HEEL", "navigation.attitude.roll", -3 * kDegToRad},
      {'G', 7, std::nullopt, "Bilge pump#1", "sensors.xdr.bilgePump1.value", 7},
      {'C', 70, 'F', "AIR", nullptr, 0},
      {'C', std::nullopt, 'C', "AIR", nullptr, 0},
      {'C', 20, 'C', "#", nullptr, 0},
      {'U', 12, 'V', "BATT#300", "electrical.batteries.0.voltage", 12},
      {'U', 12, 'V', "BATT# 7 ", "electrical.batteries.7.voltage", 12},
      {'P', 5, 'P', "HOUSE", "sensors.xdr.house.pressure", 5},
      {'C', 20, std::nullopt, "Engine Room#2", "environment.inside.engineRoom.temperature", 293.15},
      {'G', 20, std::nullopt, "Engine Room#2", "sensors.xdr.engineRoom2.value", 20},
      {'P', 2, 'P', "ENV_OUTAIR_T", "sensors.xdr.envOutairT.pressure", 2},
      {'E', 40, 'P', "WASTEWATER", "tanks.wasteWater.0.currentLevel", 0.4},
      {'H', 55, 'P', "CABIN", "environment.inside.relativeHumidity", 0.55},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto got = xdr_path(marine::XdrMeasurement{r.type, r.value, r.unit, r.name});
    if (!r.path) {
      EXPECT_FALSE(got) << got->first;
      // Without this the lines below would read a path that the row says does not exist.
      continue;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(got->first, r.path);
    EXPECT_NEAR(got->second, r.stored, 1e-9);
  }
}

// Builds the position report that several tests start from and then alter. Heading is left unset,
// and rot is -128, for which PositionReports expects no rate of turn.
marine::AisMessage position_report(std::uint8_t type, std::uint32_t mmsi) {
  marine::AisMessage m;
  m.message_type = type;
  m.mmsi = mmsi;
  marine::AisMotion d;
  d.position = marine::AisPosition{50.5, -1.25};
  d.sog_knots = 10;
  d.cog_deg = 90;
  d.nav_status = 0;
  d.rot = -128;
  m.motion = d;
  return m;
}

// Starts from a minimal class A report, then adds fields to see where they appear, and finally
// maps the same message as the own transponder's.
TEST(AisMapping, PositionReports) {
  auto m = position_report(1, 230000001);
  auto got = values_of(map_ais_message(m, false, 2, 2, "gw", 5));
  EXPECT_TRUE(same(got, json::parse(R"([["navigation.position",{"latitude":50.5,"longitude":-1.25}],
      ["navigation.courseOverGroundTrue",1.5707963267948966],["navigation.speedOverGround",5.144444444444445],
      ["navigation.state","motoring"],["sensors.ais.class","A"]])")))
      << got.dump();
  auto d = map_ais_message(m, false, 2, 2, "gw", 5);
  // The context of another vessel is its MMSI as a number, not the OwnVessel marker.
  EXPECT_EQ(std::get<std::uint32_t>(d->context), 230000001u);
  EXPECT_EQ(d->updates[0].source, "gw.AI");

  // By the AIS scale 20 stands for (20 / 4.733) squared, about 17.86 degrees per minute or
  // 0.005194 rad/s. Squaring loses the sign, so -20 is tested further down as well.
  m.motion->rot = 20;
  m.motion->nav_status = 11;
  m.motion->heading_deg = 45;
  got = values_of(map_ais_message(m, false, 2, 2, "gw", 5));
  // Position, course, speed, heading, rate of turn and class: the two new values go in before the
  // class, and the navigation state is gone.
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[3][0], "navigation.headingTrue");
  EXPECT_EQ(got[4][0], "navigation.rateOfTurn");
  EXPECT_NEAR(got[4][1].get<double>(), 0.005195, 1e-6);
  EXPECT_EQ(got[5][1], "A");  // status 11 has no word
  m.motion->rot = -20;
  EXPECT_NEAR(values_of(map_ais_message(m, false, 2, 2, "gw", 5))[4][1].get<double>(), -0.005195, 1e-6);

  // The own transponder: position, course, speed and heading for the own vessel, nothing more.
  auto own = map_ais_message(m, true, 2, 2, "gw", 5);
  ASSERT_TRUE(own);
  EXPECT_TRUE(std::holds_alternative<OwnVessel>(own->context));
  // The rate of turn is set in this message but is not among the four values.
  EXPECT_EQ(own->updates[0].values.size(), 4u);
  // The MMSI still travels in the delta, beside the values instead of in the context.
  EXPECT_EQ(own->own_mmsi, std::optional<std::uint32_t>(230000001));

  // Zero identifies no vessel, so there is nothing to file the report under.
  m.mmsi = 0;
  EXPECT_FALSE(map_ais_message(m, false, 2, 2, "gw", 5));
}

// Covers reports that carry names, sizes or text instead of motion, including an aid to navigation
// that combines a position with static data.
TEST(AisMapping, StaticSafetyAndAidMessages) {
  marine::AisMessage st;
  st.message_type = 5;
  st.mmsi = 230000002;
  marine::AisStaticData sd;
  sd.name = "SEA OTTER";
  sd.call_sign = "MABC1";
  sd.destination = "COWES";
  sd.ship_type = 36;
  // The last two add up to a beam of 8 and give a centre offset of (3 - 5) / 2 = -1. The first two
  // are zero, so no length is expected.
  sd.dimensions = marine::AisDimensions{0, 0, 3, 5};
  sd.draught_m = 1.8;
  st.static_data = sd;
  auto got = values_of(map_ais_message(st, false, 1, 1, "c", 0));
  EXPECT_TRUE(same(got, json::parse(R"([["sensors.ais.class","A"],["name","SEA OTTER"],["communication.callsignVhf","MABC1"],
      ["navigation.destination.commonName","COWES"],["design.aisShipType",{"id":36}],["design.beam",8],
      ["sensors.ais.fromCenter",-1],["design.draft",{"current":1.8}]])")))
      << got.dump();
  EXPECT_FALSE(map_ais_message(st, true, 1, 1, "c", 0));  // a static report of the own ship

  // Type 24 reports as class B where type 5 was class A. The dimensions are turned round: 8 + 2
  // gives a length of 10 and the zeros give no beam, so length and fromBow take over positions 5
  // and 6.
  st.message_type = 24;
  st.static_data->dimensions = marine::AisDimensions{8, 2, 0, 0};
  got = values_of(map_ais_message(st, false, 1, 1, "c", 0));
  EXPECT_EQ(got[0], json::parse(R"(["sensors.ais.class","B"])"));
  EXPECT_TRUE(same(got[5], json::parse(R"(["design.length",{"overall":10}])")));
  EXPECT_TRUE(same(got[6], json::parse(R"(["sensors.ais.fromBow",8])")));

  marine::AisMessage safety;
  safety.message_type = 14;
  safety.mmsi = 970000001;
  safety.safety_text = "SART TEST";
  // The text stands alone: unlike the vessel reports, a safety message adds no class.
  EXPECT_EQ(values_of(map_ais_message(safety, false, 1, 1, "c", 0)),
            json::parse(R"([["communication.aisSafetyText","SART TEST"]])"));

  auto aid = position_report(21, 992000001);
  // Clears the motion fields that position_report fills in, so the position is all that remains of
  // them.
  aid.motion->nav_status.reset();
  aid.motion->sog_knots.reset();
  aid.motion->cog_deg.reset();
  marine::AisStaticData ad;
  ad.name = "BUOY";
  // By the expected values below these are virtual, off position and the type of aid, in that
  // order.
  ad.aton = marine::AisAton{false, true, 13};
  aid.static_data = ad;
  got = values_of(map_ais_message(aid, false, 1, 1, "c", 0));
  EXPECT_TRUE(same(got, json::parse(R"([["navigation.position",{"latitude":50.5,"longitude":-1.25}],["name","BUOY"],
      ["atonType",{"id":13}],["virtual",false],["offPosition",true]])")))
      << got.dump();
}

// These messages already hold SI units and radians, so most values pass through unchanged. The
// rows concentrate on which path is chosen and which messages are dropped.
TEST(N2kMapping, Table) {
  using namespace marine::n2k;
  using marine::N2kMessage;
  using marine::N2kReference;
  // The message is held by value, and the initialiser in a row picks its kind.
  struct Row {
    const char* what;
    N2kMessage m;
    const char* values;
  };
  // A value that cannot be used is dropped by itself: a course of 6.3 rad exceeds a full circle of
  // 6.2832, yet the speed beside it is kept. A wind angle of 4.0 becomes 4.0 - 6.2832 = -2.2832
  // when apparent, but stays 4.0 as a true direction. Depth offsets follow the DPT rule, so 10
  // with -1.2 leaves 8.8 below the keel. Engine 0 keeps its number in the path, and an engine
  // without an instance gives nothing.
  const Row rows[] = {
      {"heading magnetic", VesselHeading{1.0, std::nullopt, 0.1, N2kReference::Magnetic},
       R"([["navigation.headingMagnetic",1.0],["navigation.magneticVariation",0.1]])"},
      {"depth offset +", WaterDepth{10, 0.4},
       R"([["environment.depth.belowTransducer",10],["environment.depth.belowSurface",10.4],["environment.depth.surfaceToTransducer",0.4]])"},
      {"depth offset -", WaterDepth{10, -1.2},
       R"([["environment.depth.belowTransducer",10],["environment.depth.belowKeel",8.8],["environment.depth.transducerToKeel",1.2]])"},
      {"apparent wind", Wind{5, 4.0, 2}, R"([["environment.wind.angleApparent",-2.283185307179586],["environment.wind.speedApparent",5]])"},
      {"true wind ground", Wind{5, 4.0, 0}, R"([["environment.wind.directionTrue",4.0],["environment.wind.speedOverGround",5]])"},
      {"gnss no fix", GnssPosition{marine::N2kPosition{1, 2}, 10, 1, 0, 7}, "null"},
      {"gnss", GnssPosition{marine::N2kPosition{1, 2}, 10, 1.5, 2, 7},
       R"([["navigation.position",{"latitude":1,"longitude":2}],["navigation.gnss.methodQuality","DGNSS fix"],
           ["navigation.gnss.satellites",7],["navigation.gnss.horizontalDilution",1.5],["navigation.gnss.antennaAltitude",10]])"},
      {"fluid type 6", FluidLevel{0.5, 0.1, 2, 6}, "null"},
      {"fluid fuel 2", FluidLevel{0.5, 0.1, 2, 0}, R"([["tanks.fuel.2.currentLevel",0.5],["tanks.fuel.2.capacity",0.1]])"},
      {"engine without instance", EngineRapid{30, 1000, 0, std::nullopt}, "null"},
      {"engine 0", EngineRapid{30, std::nullopt, std::nullopt, 0}, R"([["propulsion.0.revolutions",30]])"},
      {"exhaust", Temperature{600, std::nullopt, 1, 14}, R"([["propulsion.1.exhaustTemperature",600]])"},
      {"temperature source 5", Temperature{300, std::nullopt, 1, 5}, "null"},
      {"system time", SystemTime{1, 2}, "null"},
      {"cog full circle", CogSogRapid{6.3, 3, N2kReference::True}, R"([["navigation.speedOverGround",3]])"},
      {"cog magnetic", CogSogRapid{1, 3, N2kReference::Magnetic},
       R"([["navigation.courseOverGroundMagnetic",1],["navigation.speedOverGround",3]])"},
      {"nan skipped", Speed{std::nan(""), 2}, "null"},
      {"pressure not atmospheric", ActualPressure{101000, 0, 1}, "null"},
      {"humidity outside", EnvironmentalParameters{290, 0.6, 101000, 1, 1},
       R"([["environment.outside.temperature",290],["environment.outside.relativeHumidity",0.6],["environment.outside.pressure",101000]])"},
      {"direction data magnetic", DirectionData{1, 2, 1.1, 2.5, 0.5, 0.3, N2kReference::Magnetic},
       R"([["navigation.courseOverGroundMagnetic",1],["navigation.speedOverGround",2],["navigation.headingMagnetic",1.1],
           ["environment.current.setMagnetic",0.5],["navigation.speedThroughWater",2.5],["environment.current.drift",0.3]])"},
      {"navigation data", NavigationData{1000, 0.5, marine::N2kPosition{1, 2}, 2, N2kReference::True},
       R"([["navigation.courseGreatCircle.nextPoint.distance",1000],["navigation.courseGreatCircle.nextPoint.bearingTrue",0.5],
           ["navigation.courseGreatCircle.nextPoint.velocityMadeGood",2],["navigation.courseGreatCircle.nextPoint.position",{"latitude":1,"longitude":2}]])"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // The 35 is the device address, which ends up in the source label after the connection, and 99
    // is the receive time expected as the timestamp.
    auto d = map_n2k_message(r.m, 5, 6, "gw1", 35, 99);
    json got = values_of(d), want = json::parse(r.values);
    EXPECT_TRUE(same(got, want)) << got.dump();
    if (d) {
      EXPECT_EQ(d->updates[0].source, "gw1.35");
      EXPECT_EQ(d->updates[0].timestamp_ms, 99);
    }
  }
  // AIS carried by NMEA 2000: a target of another vessel, labelled by the device address.
  auto ais = map_n2k_message(Ais{position_report(18, 230000003)}, 5, 6, "gw1", 35, 99);
  ASSERT_TRUE(ais);
  // The context comes from the MMSI inside the AIS message, while the source keeps the device
  // address instead of the AI label used for AIS received directly.
  EXPECT_EQ(std::get<std::uint32_t>(ais->context), 230000003u);
  EXPECT_EQ(ais->updates[0].source, "gw1.35");
}

}  // namespace
}  // namespace navorin::vessel
