// Parsers and field writers of the NMEA 0183 sentence types: position, course and time;
// heading, steering and engine; depth and water; wind and weather; transducers and alarms.
// Each parser reads its fields in a fixed order and returns the first failure.
#include <cmath>

#include "marine/nmea_util.h"

namespace navorin::marine {

namespace {
std::string_view at(const Fields& f, std::size_t i) { return i < f.list.size() ? f.list[i] : std::string_view{}; }
// Tells a missing field from an empty one, which at() reports alike.
bool exists(const Fields& f, std::size_t i) { return i < f.list.size(); }

// Units letters of the standard layouts, checked before any value.
Parsed<std::monostate> units(const Fields& f, std::initializer_list<std::pair<std::size_t, std::string_view>> list) {
  // Stops at the first wrong letter. Callers run this before reading numbers, so a value in an
  // unexpected unit is never converted.
  for (auto& [i, u] : list) MARINE_CHECK(expect_unit(f, i, u));
  return std::monostate{};
}

// Status fields of GLL, RMC, MWV, ROT, RSA, RPM and ALR: only "A" counts; empty or missing
// is not valid.
Parsed<bool> status(const Fields& f, std::size_t i, std::string_view name = "status") {
  auto s = at(f, i);
  // Any letter other than "A" or "V" is an error, not just "not valid".
  if (s == "A") return true;
  if (s.empty() || s == "V") return false;
  return invalid_field(f, name, i);
}

// Turns infinity and NaN into an absent value, so a conversion that overflows does not reach a
// record.
std::optional<double> finite(std::optional<double> v) {
  if (v && !std::isfinite(*v)) return std::nullopt;
  return v;
}

// Converts to knots by dividing by the number of units in one knot; an absent value stays absent.
// 18.52 km/h / 1.852 = 10 knots.
std::optional<double> div_opt(const std::optional<double>& v, double d) {
  return v ? finite(*v / d) : std::nullopt;
}

// Size of one knot in km/h, m/s and mph, used as divisors. kInHg goes the other way: it is the bar
// in one inch of mercury and is multiplied.
constexpr double kKmh = 1.852;
constexpr double kMps = 0.5144444444444445;
constexpr double kMph = 1.1507794480235425;
constexpr double kInHg = 0.0338638866667;

std::string tenths(const std::optional<double>& v) { return v ? fixed(round_half_away(*v, 1), 1) : std::string(); }
// Leaves the unit letter out when there is no value, but the caller still pushes the empty string
// so that later fields keep their positions.
std::string unit_if(const std::optional<double>& v, const char* u) { return v ? u : ""; }
}  // namespace

// ---- Position, course and time -----------------------------------------------------------

Parsed<GgaRecord> parse_gga(const Fields& f) {
  GgaRecord r;
  MARINE_TRY(q, read_u8(f, 5, "quality"));
  if (q && *q > 8) return invalid_field(f, "quality", 5);
  // A missing quality becomes 0, so the record always has one to write.
  r.quality = q.value_or(0);
  // The altitude and geoid units are always metres; the field name is "units" for both.
  for (std::size_t i : {std::size_t{9}, std::size_t{11}})
    if (exists(f, i) && !at(f, i).empty() && at(f, i) != "M") return invalid_field(f, "units", i);
  // Time and position come after quality and units on purpose: the order of the reads is the order
  // in which errors win. The position takes fields 1 to 4.
  MARINE_TRY(time, read_time(f, 0));
  MARINE_TRY(pos, read_position(f, 1));
  MARINE_TRY(sats, read_u8(f, 6, "satellites"));
  MARINE_TRY(hdop, read_number(f, 7, "HDOP"));
  MARINE_TRY(alt, read_number(f, 8, "altitude"));
  MARINE_TRY(geoid, read_number(f, 10, "geoid separation"));
  MARINE_TRY(age, read_number(f, 12, "DGPS age"));
  MARINE_TRY(station, read_u16(f, 13, "DGPS station"));
  r.time = time, r.position = pos, r.satellites = sats, r.hdop = hdop, r.altitude = alt;
  r.geoid_separation = geoid, r.dgps_age = age, r.dgps_station = station;
  return r;
}

Parsed<GllRecord> parse_gll(const Fields& f) {
  GllRecord r;
  MARINE_TRY(pos, read_position(f, 0));
  MARINE_TRY(time, read_time(f, 4));
  // A status of "V" does not fail the parse and does not clear the position; users of the record
  // must look at valid.
  MARINE_TRY(valid, status(f, 5));
  MARINE_TRY(mode, read_mode(f, 6));
  r.position = pos, r.time = time, r.valid = valid, r.mode = mode;
  return r;
}

Parsed<RmcRecord> parse_rmc(const Fields& f) {
  RmcRecord r;
  MARINE_TRY(time, read_time(f, 0));
  MARINE_TRY(valid, status(f, 1));
  MARINE_TRY(pos, read_position(f, 2));
  MARINE_TRY(speed, read_non_negative(f, 6, "speed"));
  MARINE_TRY(course, read_angle(f, 7, "course"));
  MARINE_TRY(date, read_date(f, 8));
  // One call covers two fields, the angle at 9 and its E/W letter at 10, so the mode follows at
  // 11.
  MARINE_TRY(var, read_signed_angle(f, 9, "magnetic variation", "variation E/W"));
  MARINE_TRY(mode, read_mode(f, 11));
  r.time = time, r.valid = valid, r.position = pos, r.speed_knots = speed, r.course_true = course;
  r.date = date, r.magnetic_variation = var, r.mode = mode;
  return r;
}

Parsed<VtgRecord> parse_vtg(const Fields& f) {
  VtgRecord r;
  MARINE_CHECK(units(f, {{1, "T"}, {3, "M"}, {5, "N"}, {7, "K"}}));
  MARINE_TRY(kn, read_non_negative(f, 4, "speed (knots)"));
  // Read even when knots are present, so a malformed km/h field still rejects the sentence.
  MARINE_TRY(kmh, read_non_negative(f, 6, "speed (km/h)"));
  MARINE_TRY(ct, read_angle(f, 0, "course (true)"));
  MARINE_TRY(cm, read_angle(f, 2, "course (magnetic)"));
  MARINE_TRY(mode, read_mode(f, 8));
  r.course_true = ct, r.course_magnetic = cm, r.mode = mode;
  // Knots win when both speeds are given; km/h is only a fallback. With knots empty and 9.26 km/h
  // the result is 5 knots.
  r.speed_knots = kn ? kn : div_opt(kmh, kKmh);
  return r;
}

Parsed<VhwRecord> parse_vhw(const Fields& f) {
  VhwRecord r;
  MARINE_CHECK(units(f, {{1, "T"}, {3, "M"}, {5, "N"}, {7, "K"}}));
  MARINE_TRY(kn, read_non_negative(f, 4, "speed (knots)"));
  MARINE_TRY(kmh, read_non_negative(f, 6, "speed (km/h)"));
  MARINE_TRY(ht, read_angle(f, 0, "heading (true)"));
  MARINE_TRY(hm, read_angle(f, 2, "heading (magnetic)"));
  r.heading_true = ht, r.heading_magnetic = hm;
  // Same rule as in parse_vtg: the record holds knots only, and the km/h field counts just when
  // knots are empty.
  r.speed_knots = kn ? kn : div_opt(kmh, kKmh);
  return r;
}

Parsed<ZdaRecord> parse_zda(const Fields& f) {
  ZdaRecord r;
  MARINE_TRY(time, read_time(f, 0));
  r.time = time;
  // The date is all or nothing. Three empty fields leave it unset, but once one is filled, all
  // three must be valid.
  if (!at(f, 1).empty() || !at(f, 2).empty() || !at(f, 3).empty()) {
    MARINE_TRY(day, read_u8(f, 1, "day"));
    MARINE_TRY(month, read_u8(f, 2, "month"));
    MARINE_TRY(year, read_u16(f, 3, "year"));
    if (!day || *day < 1 || *day > 31) return invalid_field(f, "day", 1);
    if (!month || *month < 1 || *month > 12) return invalid_field(f, "month", 2);
    // The length test refuses a two-digit year, which would otherwise be read as a year in the
    // first century.
    if (!year || at(f, 3).size() != 4) return invalid_field(f, "year", 3);
    r.date = UtcDate{*year, *month, *day};
  }
  MARINE_TRY(zh, read_i8(f, 4, "zone hours"));
  if (zh && (*zh < -13 || *zh > 13)) return invalid_field(f, "zone hours", 4);
  MARINE_TRY(zm, read_u8(f, 5, "zone minutes"));
  if (zm && *zm > 59) return invalid_field(f, "zone minutes", 5);
  if (zh) {
    int minutes = zm.value_or(0);
    // The sign is taken from the text because "-00" parses to 0 and loses it. "-00,30" gives -30
    // minutes, "-03,30" gives -180 - 30 = -210, and "05,45" gives 345.
    bool negative = !at(f, 4).empty() && at(f, 4)[0] == '-';
    r.utc_offset_minutes = static_cast<std::int16_t>(*zh * 60 + (negative ? -minutes : minutes));
  } else if (zm) {
    // Minutes without hours have no sign and no base, so they are refused, even when they are 0.
    return invalid_field(f, "zone hours", 4);
  }
  return r;
}

// ---- Heading, steering and engine ----------------------------------------------------------

namespace {
// Shared by HDT and HDM, which differ only in the expected letter. The record does not keep
// whether the heading is true or magnetic; the sentence kind does.
Parsed<HeadingRecord> parse_heading(const Fields& f, std::string_view letter) {
  MARINE_CHECK(expect_unit(f, 1, letter));
  MARINE_TRY(h, read_angle(f, 0, "heading"));
  return HeadingRecord{h};
}
}  // namespace

Parsed<HeadingRecord> parse_hdt(const Fields& f) { return parse_heading(f, "T"); }
Parsed<HeadingRecord> parse_hdm(const Fields& f) { return parse_heading(f, "M"); }

Parsed<HdgRecord> parse_hdg(const Fields& f) {
  MARINE_TRY(h, read_angle(f, 0, "heading"));
  // Deviation and variation each take two fields, an angle and its E/W letter, which is why the
  // indexes go 0, 1, 3.
  MARINE_TRY(dev, read_signed_angle(f, 1, "deviation", "deviation E/W"));
  MARINE_TRY(var, read_signed_angle(f, 3, "magnetic variation", "variation E/W"));
  return HdgRecord{h, dev, var};
}

Parsed<RotRecord> parse_rot(const Fields& f) {
  MARINE_TRY(rate, read_number(f, 0, "rate of turn"));
  MARINE_TRY(ok, status(f, 1));
  // A rate marked invalid is dropped, yet it has been parsed first, so a malformed number still
  // fails the sentence.
  return RotRecord{ok ? rate : std::nullopt};
}

Parsed<RsaRecord> parse_rsa(const Fields& f) {
  MARINE_TRY(stb, read_number(f, 0, "starboard rudder"));
  // The limit applies in both directions and before the status is read, so a value out of range
  // fails the sentence even when it is flagged "V".
  if (stb && std::fabs(*stb) > 180) return invalid_field(f, "starboard rudder", 0);
  MARINE_TRY(stb_ok, status(f, 1));
  MARINE_TRY(port, read_number(f, 2, "port rudder"));
  if (port && std::fabs(*port) > 180) return invalid_field(f, "port rudder", 2);
  MARINE_TRY(port_ok, status(f, 3));
  return RsaRecord{stb_ok ? stb : std::nullopt, port_ok ? port : std::nullopt};
}

Parsed<RpmRecord> parse_rpm(const Fields& f) {
  RpmRecord r;
  auto src = at(f, 0);
  if (src == "S") r.source = RpmSource::Shaft;
  else if (src == "E") r.source = RpmSource::Engine;
  else return invalid_field(f, "source", 0);
  MARINE_TRY(n, read_u8(f, 1, "number"));
  r.number = n.value_or(0);
  bool ok = false;
  // A sentence that ends before the status field is accepted, but its values count as not valid.
  if (f.list.size() >= 5) {
    MARINE_TRY(st, status(f, 4));
    ok = st;
  }
  MARINE_TRY(rpm, read_number(f, 2, "rpm"));
  MARINE_TRY(pitch, read_number(f, 3, "pitch"));
  // rpm and pitch share one status: without "A" both stay empty, while source and number are kept.
  if (ok) r.rpm = rpm, r.pitch = pitch;
  return r;
}

// ---- Depth and water -----------------------------------------------------------------------

Parsed<DptRecord> parse_dpt(const Fields& f) {
  MARINE_TRY(d, read_non_negative(f, 0, "depth"));
  MARINE_TRY(o, read_number(f, 1, "offset"));
  MARINE_TRY(range, read_non_negative(f, 2, "range"));
  // The offset keeps its sign and is not added to the depth; whoever uses the record has to
  // combine the two.
  return DptRecord{d, o, range};
}

Parsed<DepthRecord> parse_dbt(const Fields& f) {
  MARINE_CHECK(units(f, {{1, "f"}, {3, "M"}, {5, "F"}}));
  MARINE_TRY(ft, read_non_negative(f, 0, "depth (feet)"));
  MARINE_TRY(m, read_non_negative(f, 2, "depth (metres)"));
  MARINE_TRY(fa, read_non_negative(f, 4, "depth (fathoms)"));
  DepthRecord r;
  // The record holds metres only. All three fields are validated, then metres win over feet and
  // feet over fathoms. 10 feet give 3.048 m; 2 fathoms give 3.6576 m.
  if (m) r.depth = m;
  else if (ft) r.depth = finite(*ft * 0.3048);
  else if (fa) r.depth = finite(*fa * 1.8288);
  return r;
}

Parsed<MtwRecord> parse_mtw(const Fields& f) {
  MARINE_CHECK(expect_unit(f, 1, "C"));
  MARINE_TRY(t, read_number(f, 0, "temperature"));
  // Temperatures go through the plain number reader because they may be negative.
  return MtwRecord{t};
}

Parsed<VlwRecord> parse_vlw(const Fields& f) {
  MARINE_CHECK(units(f, {{1, "N"}, {3, "N"}, {5, "N"}, {7, "N"}}));
  // The distances over ground are checked but the plotter keeps only those through the water.
  MARINE_CHECK(read_non_negative(f, 4, "total (ground)"));
  MARINE_CHECK(read_non_negative(f, 6, "trip (ground)"));
  MARINE_TRY(total, read_non_negative(f, 0, "total"));
  MARINE_TRY(trip, read_non_negative(f, 2, "trip"));
  // Field 0 is the total and field 2 the trip; a bad distance over ground has already ended the
  // parse by now.
  return VlwRecord{total, trip};
}

Parsed<VdrRecord> parse_vdr(const Fields& f) {
  MARINE_CHECK(units(f, {{1, "T"}, {3, "M"}, {5, "N"}}));
  MARINE_TRY(st, read_angle(f, 0, "set (true)"));
  MARINE_TRY(sm, read_angle(f, 2, "set (magnetic)"));
  MARINE_TRY(drift, read_non_negative(f, 4, "drift"));
  return VdrRecord{st, sm, drift};
}

// ---- Wind and weather ----------------------------------------------------------------------

Parsed<MwvRecord> parse_mwv(const Fields& f) {
  MwvRecord r;
  auto ref = at(f, 1);
  // An empty reference leaves the member unset, so relative and true wind are not guessed.
  if (ref == "R") r.reference = WindReference::Relative;
  else if (ref == "T") r.reference = WindReference::True;
  else if (!ref.empty()) return invalid_field(f, "reference", 1);
  MARINE_TRY(speed, read_non_negative(f, 2, "speed"));
  // The unit letter is examined only when there is a speed, so an odd unit beside an empty speed
  // does not fail the sentence.
  if (speed) {
    auto u = at(f, 3);
    // Speed is stored in knots and a missing unit is taken as knots. 10 with unit "M" is 10 m/s,
    // which gives about 19.44 knots.
    if (u.empty() || u == "N") r.speed = speed;
    else if (u == "K") r.speed = div_opt(speed, kKmh);
    else if (u == "M") r.speed = div_opt(speed, kMps);
    else if (u == "S") r.speed = div_opt(speed, kMph);
    else return invalid_field(f, "speed unit", 3);
  }
  MARINE_TRY(angle, read_angle(f, 0, "angle"));
  MARINE_TRY(valid, status(f, 4));
  // An invalid status only clears the flag; angle and speed stay in the record.
  r.angle = angle, r.valid = valid;
  return r;
}

Parsed<MwdRecord> parse_mwd(const Fields& f) {
  MARINE_CHECK(units(f, {{1, "T"}, {3, "M"}, {5, "N"}, {7, "M"}}));
  MARINE_TRY(kn, read_non_negative(f, 4, "speed (knots)"));
  MARINE_TRY(ms, read_non_negative(f, 6, "speed (m/s)"));
  MARINE_TRY(dt, read_angle(f, 0, "direction (true)"));
  MARINE_TRY(dm, read_angle(f, 2, "direction (magnetic)"));
  // Knots win over m/s, so the m/s field is converted only when the knots field is empty.
  return MwdRecord{dt, dm, kn ? kn : div_opt(ms, kMps)};
}

Parsed<MdaRecord> parse_mda(const Fields& f) {
  // The humidity fields 8 and 9 carry no unit letter, so the pairs of value and unit shift from
  // odd unit indexes 1 to 7 on to 11 and later.
  MARINE_CHECK(units(f, {{1, "I"}, {3, "B"}, {5, "C"}, {7, "C"}, {11, "C"}, {13, "T"}, {15, "M"}, {17, "N"}, {19, "M"}}));
  MdaRecord r;
  MARINE_TRY(inches, read_non_negative(f, 0, "pressure (inches)"));
  MARINE_TRY(bar, read_non_negative(f, 2, "pressure (bar)"));
  // Bar wins over inches. With only inches given, 30 becomes 30 * 0.0338638866667, about 1.0159
  // bar.
  r.pressure = bar ? bar : (inches ? finite(*inches * kInHg) : std::nullopt);
  MARINE_TRY(rh, read_non_negative(f, 8, "relative humidity"));
  if (rh && *rh > 100) return invalid_field(f, "relative humidity", 8);
  r.relative_humidity = rh;
  // Validated but not stored, so w_mda leaves this field empty.
  MARINE_CHECK(read_non_negative(f, 9, "absolute humidity"));
  MARINE_TRY(wkn, read_non_negative(f, 16, "wind speed (knots)"));
  MARINE_TRY(wms, read_non_negative(f, 18, "wind speed (m/s)"));
  r.wind_speed = wkn ? wkn : div_opt(wms, kMps);
  MARINE_TRY(air, read_number(f, 4, "air temperature"));
  MARINE_TRY(water, read_number(f, 6, "water temperature"));
  MARINE_TRY(dew, read_number(f, 10, "dew point"));
  MARINE_TRY(wdt, read_angle(f, 12, "wind direction (true)"));
  MARINE_TRY(wdm, read_angle(f, 14, "wind direction (magnetic)"));
  r.air_temperature = air, r.water_temperature = water, r.dew_point = dew;
  r.wind_direction_true = wdt, r.wind_direction_magnetic = wdm;
  return r;
}

// ---- Transducers and alarms ----------------------------------------------------------------

Parsed<XdrRecord> parse_xdr(const Fields& f) {
  XdrRecord r;
  auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // Each measurement takes four fields: type, value, unit, name. A last group that is cut short is
  // still read, with its missing parts empty.
  for (std::size_t g = 0; exists(f, g); g += 4) {
    // After 20 measurements the rest of the sentence is ignored, not refused, and its fields are
    // not even checked.
    if (r.measurements.size() == 20) break;
    // A wholly empty group ends the list. A group with any content must have a type letter.
    if (at(f, g).empty() && at(f, g + 1).empty() && at(f, g + 2).empty() && at(f, g + 3).empty()) break;
    XdrMeasurement m;
    MARINE_TRY(type, read_char(f, g, "type"));
    if (!type || !is_letter(*type)) return invalid_field(f, "type", g);
    m.transducer_type = *type;
    MARINE_TRY(unit, read_char(f, g + 2, "unit"));
    // Units may be a digit as well as a letter; the type above must be a letter.
    if (unit && !is_letter(*unit) && !(*unit >= '0' && *unit <= '9')) return invalid_field(f, "unit", g + 2);
    m.unit = unit;
    MARINE_TRY(value, read_number(f, g + 1, "value"));
    m.value = value;
    m.name = std::string(at(f, g + 3));
    r.measurements.push_back(std::move(m));
  }
  return r;
}

Parsed<AlrRecord> parse_alr(const Fields& f) {
  AlrRecord r;
  MARINE_TRY(n, read_u16(f, 1, "alarm number"));
  // The number is required and limited to 999, so it fits the three digits that w_alr writes.
  if (!n || *n >= 1000) return invalid_field(f, "alarm number", 1);
  r.number = *n;
  MARINE_TRY(time, read_time(f, 0));
  r.time = time;
  MARINE_TRY(active, status(f, 2));
  MARINE_TRY(ack, status(f, 3));
  r.active = active, r.acknowledged = ack;
  // A description with commas arrives as several fields: join them back.
  for (std::size_t i = 4; i < f.list.size(); ++i) {
    // The comma goes before each field except the first: "PUMP" and "HOT" become "PUMP,HOT". Empty
    // fields keep their commas too.
    if (i > 4) r.description += ',';
    r.description += f.list[i];
  }
  return r;
}

// ---- Writers -------------------------------------------------------------------------------

namespace {
using Out = std::vector<std::string>;

// write_position has to append the four fields 1 to 4, since parse_gga expects quality at 5.
// Absent values are written as empty fields for the same reason.
Out w_gga(const GgaRecord& r) {
  Out o{write_time(r.time)};
  write_position(o, r.position);
  o.push_back(padded(r.quality, 1));
  o.push_back(r.satellites ? padded(*r.satellites, 2) : "");
  o.push_back(write_number(r.hdop, 1));
  o.push_back(write_number(r.altitude, 1));
  o.push_back(unit_if(r.altitude, "M"));
  o.push_back(write_number(r.geoid_separation, 1));
  o.push_back(unit_if(r.geoid_separation, "M"));
  o.push_back(write_number(r.dgps_age, 1));
  o.push_back(r.dgps_station ? padded(*r.dgps_station, 1) : "");
  return o;
}
Out w_gll(const GllRecord& r) {
  Out o;
  write_position(o, r.position);
  o.push_back(write_time(r.time));
  o.push_back(write_status(r.valid));
  o.push_back(write_mode(r.mode));
  return o;
}
// Follows the index layout of parse_rmc: four position fields from 2, two variation fields from 9,
// then the mode at 11.
Out w_rmc(const RmcRecord& r) {
  Out o{write_time(r.time), write_status(r.valid)};
  write_position(o, r.position);
  o.push_back(write_number(r.speed_knots, 1));
  o.push_back(write_angle(r.course_true));
  o.push_back(write_date(r.date));
  write_variation(o, r.magnetic_variation);
  o.push_back(write_mode(r.mode));
  return o;
}
Out w_vtg(const VtgRecord& r) {
  std::optional<double> sp;
  // km/h is derived from the rounded knots so that the two written speeds agree. 5.44 knots is
  // written as 5.4, and 5.4 * 1.852 = 10.0008 gives 10.0, whereas the unrounded speed would give
  // 10.1.
  if (r.speed_knots) sp = round_half_away(*r.speed_knots, 1);
  std::string kmh = sp ? fixed(*sp * 1.852, 1) : "";
  return {write_angle(r.course_true), unit_if(r.course_true, "T"), write_angle(r.course_magnetic),
          unit_if(r.course_magnetic, "M"), write_number(sp, 1), unit_if(sp, "N"), kmh, unit_if(sp, "K"),
          write_mode(r.mode)};
}
// Speed goes out in knots with two decimals. The km/h pair stays empty, which parse_vhw accepts
// because knots win anyway.
Out w_vhw(const VhwRecord& r) {
  return {write_angle(r.heading_true), unit_if(r.heading_true, "T"), write_angle(r.heading_magnetic),
          unit_if(r.heading_magnetic, "M"), write_number(r.speed_knots, 2), unit_if(r.speed_knots, "N"), "", ""};
}
Out w_zda(const ZdaRecord& r) {
  Out o{write_time(r.time)};
  if (r.date) {
    o.push_back(padded(r.date->day, 2));
    o.push_back(padded(r.date->month, 2));
    o.push_back(padded(r.date->year, 4));
  } else {
    // Keeps the places of day, month and year, so the zone stays at fields 4 and 5.
    o.insert(o.end(), 3, "");
  }
  if (r.utc_offset_minutes) {
    int v = *r.utc_offset_minutes;
    int mag = v < 0 ? -v : v;
    // Sign and size are split first, because dividing -30 by 60 gives 0 and would lose the sign.
    // -30 is written as "-00,30" and -210 as "-03,30", the forms parse_zda reads back.
    o.push_back((v < 0 ? "-" : "") + padded(static_cast<unsigned>(mag / 60), 2));
    o.push_back(padded(static_cast<unsigned>(mag % 60), 2));
  } else {
    o.insert(o.end(), 2, "");
  }
  return o;
}
Out w_heading(const HeadingRecord& r, const char* letter) { return {write_angle(r.heading), unit_if(r.heading, letter)}; }
Out w_hdg(const HdgRecord& r) {
  Out o{write_angle(r.heading)};
  write_variation(o, r.deviation);
  write_variation(o, r.variation);
  return o;
}
// The status follows from the presence of a value, mirroring parse_rot, where an invalid rate
// becomes absent.
Out w_rot(const RotRecord& r) { return {tenths(r.rate_of_turn), r.rate_of_turn ? "A" : "V"}; }
Out w_rsa(const RsaRecord& r) {
  return {tenths(r.starboard), r.starboard ? "A" : "V", tenths(r.port), r.port ? "A" : "V"};
}
Out w_rpm(const RpmRecord& r) {
  // One status covers both values, so "A" is written when either is present and the other is
  // simply an empty field.
  return {r.source == RpmSource::Shaft ? "S" : "E", padded(r.number, 1), write_number(r.rpm, 0),
          write_number(r.pitch, 1), (r.rpm || r.pitch) ? "A" : "V"};
}
Out w_dpt(const DptRecord& r) {
  Out o{write_number(r.depth, 1), write_number(r.offset, 1)};
  // The range is the last field and can be left out altogether instead of being sent empty.
  if (r.range) o.push_back(write_number(r.range, 0));
  return o;
}
// Writes metres only. The empty feet and fathoms pairs keep metres at field 2, where parse_dbt
// looks first.
Out w_depth(const DepthRecord& r) { return {"", "", write_number(r.depth, 1), unit_if(r.depth, "M"), "", ""}; }
Out w_mtw(const MtwRecord& r) { return {write_number(r.temperature, 1), unit_if(r.temperature, "C")}; }
// Writes only the two distances through the water; the sentence ends before the ground fields.
Out w_vlw(const VlwRecord& r) {
  return {write_number(r.total, 2), unit_if(r.total, "N"), write_number(r.trip, 2), unit_if(r.trip, "N")};
}
Out w_vdr(const VdrRecord& r) {
  return {write_angle(r.set_true), unit_if(r.set_true, "T"), write_angle(r.set_magnetic), unit_if(r.set_magnetic, "M"),
          write_number(r.drift, 1), unit_if(r.drift, "N")};
}
// The unit is always "N" because parse_mwv has already converted the speed to knots. An unset
// reference is written as an empty field.
Out w_mwv(const MwvRecord& r) {
  std::string ref = !r.reference ? "" : *r.reference == WindReference::True ? "T" : "R";
  return {write_angle(r.angle), ref, tenths(r.speed), unit_if(r.speed, "N"), r.valid ? "A" : "V"};
}
// The m/s pair at the end stays empty, as the record keeps only knots.
Out w_mwd(const MwdRecord& r) {
  return {write_angle(r.direction_true), unit_if(r.direction_true, "T"), write_angle(r.direction_magnetic),
          unit_if(r.direction_magnetic, "M"), tenths(r.speed), unit_if(r.speed, "N"), "", ""};
}
// Twenty fields at the positions parse_mda reads. Inches, absolute humidity and wind speed in m/s
// are empty: the record holds pressure in bar and wind in knots, and does not keep absolute
// humidity.
Out w_mda(const MdaRecord& r) {
  return {"", "", write_number(r.pressure, 4), unit_if(r.pressure, "B"), write_number(r.air_temperature, 1),
          unit_if(r.air_temperature, "C"), write_number(r.water_temperature, 1), unit_if(r.water_temperature, "C"),
          tenths(r.relative_humidity), "", write_number(r.dew_point, 1), unit_if(r.dew_point, "C"),
          write_angle(r.wind_direction_true), unit_if(r.wind_direction_true, "T"),
          write_angle(r.wind_direction_magnetic), unit_if(r.wind_direction_magnetic, "M"), tenths(r.wind_speed),
          unit_if(r.wind_speed, "N"), "", ""};
}
Out w_xdr(const XdrRecord& r) {
  Out o;
  // Writes every measurement, although parse_xdr reads back no more than 20.
  for (auto& m : r.measurements) {
    o.push_back(write_text(std::string(1, m.transducer_type)));
    o.push_back(m.value ? fixed(round_half_away(*m.value, 2), 2) : "");
    o.push_back(m.unit ? write_text(std::string(1, *m.unit)) : "");
    // A comma inside a name would shift every later group.
    std::string name = write_text(m.name);
    for (char& c : name)
      if (c == ',') c = '?';
    o.push_back(name);
  }
  return o;
}
// The description comes last and gets no comma replacement like the one in w_xdr: extra fields
// there shift nothing, and parse_alr joins them again.
Out w_alr(const AlrRecord& r) {
  return {write_time(r.time), padded(r.number, 3), r.active ? "A" : "V", r.acknowledged ? "A" : "V",
          write_text(r.description)};
}
}  // namespace

// These three are defined in nmea_sentence.cpp. The parameter types must stay the same in both
// places, or the program will not link.
Out write_gsa_fields(const GsaRecord& r);
Out write_gsv_fields(const GsvRecord& r);
Out write_vdm_fields(const VdmRecord& r);

// Counterpart of parse_kind. std::get throws std::bad_variant_access if the record is not the type
// the kind calls for. Kinds that share a record type, such as HDT and HDM, are not told apart by
// that test, so a wrong kind there changes the meaning silently.
std::vector<std::string> write_fields(SentenceKind kind, const SentenceRecord& rec) {
  using K = SentenceKind;
  switch (kind) {
    case K::RMC: return w_rmc(std::get<RmcRecord>(rec));
    case K::GGA: return w_gga(std::get<GgaRecord>(rec));
    case K::GLL: return w_gll(std::get<GllRecord>(rec));
    case K::VTG: return w_vtg(std::get<VtgRecord>(rec));
    case K::HDT: return w_heading(std::get<HeadingRecord>(rec), "T");
    case K::HDM: return w_heading(std::get<HeadingRecord>(rec), "M");
    case K::HDG: return w_hdg(std::get<HdgRecord>(rec));
    case K::ZDA: return w_zda(std::get<ZdaRecord>(rec));
    case K::GSA: return write_gsa_fields(std::get<GsaRecord>(rec));
    case K::GSV: return write_gsv_fields(std::get<GsvRecord>(rec));
    case K::VDM:
    case K::VDO: return write_vdm_fields(std::get<VdmRecord>(rec));
    case K::DPT: return w_dpt(std::get<DptRecord>(rec));
    case K::DBT:
    case K::DBS:
    case K::DBK: return w_depth(std::get<DepthRecord>(rec));
    case K::MWV: return w_mwv(std::get<MwvRecord>(rec));
    case K::MWD: return w_mwd(std::get<MwdRecord>(rec));
    case K::MTW: return w_mtw(std::get<MtwRecord>(rec));
    case K::VHW: return w_vhw(std::get<VhwRecord>(rec));
    case K::VLW: return w_vlw(std::get<VlwRecord>(rec));
    case K::VDR: return w_vdr(std::get<VdrRecord>(rec));
    case K::RSA: return w_rsa(std::get<RsaRecord>(rec));
    case K::ROT: return w_rot(std::get<RotRecord>(rec));
    case K::RPM: return w_rpm(std::get<RpmRecord>(rec));
    case K::MDA: return w_mda(std::get<MdaRecord>(rec));
    case K::ALR: return w_alr(std::get<AlrRecord>(rec));
    case K::XDR: return w_xdr(std::get<XdrRecord>(rec));
  }
  // Reached only by a value outside the enumeration; write_sentence would then emit an address
  // without fields.
  return {};
}

}  // namespace navorin::marine
