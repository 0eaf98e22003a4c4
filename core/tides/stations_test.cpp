/*
 * Checks the station tables from parsing to queries. Small JSON documents put together by string
 * helpers go through the loaders, so that rejected values, lookups and subordinate corrections can
 * be compared with figures worked out in the tests. The tables from the embedded documents supply
 * real stations, whose cached or fast answers are compared with slower calculations written here.
 * Those tables and the failure reporter are process-wide state shared by the tests, so a test that
 * installs a reporter also has to take it out again.
 */
#include "tides/stations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace navorin::tides {
namespace {

// Midnight UTC on 1 January 2026 (20454 days of 86400 s). Node factors change with the year, so a
// span that starts before this instant and ends after it uses two sets of them.
constexpr double k2026 = 1767225600;

// Gives the error's detail, or "" when the table loaded, so one string comparison covers both
// outcomes. The detail does not tell the kind of failure; tests that care look at kind themselves.
// Each table has its own StationResult type, hence the two overloads.
std::string check_of(const StationResult<TideTable>& r) {
  if (auto* e = std::get_if<StationDataError>(&r)) return e->detail;
  return "";
}
std::string check_of(const StationResult<CurrentTable>& r) {
  if (auto* e = std::get_if<StationDataError>(&r)) return e->detail;
  return "";
}

// A small tide document: one harmonic station and whatever subordinates the case adds.
std::string tide_doc(const std::string& subordinates, const std::string& extra_term = "") {
  // The first number of each "c" entry indexes "constituents", so SIGMA1 is used by the third
  // term. extra_term is pasted inside that array after the last entry and must bring its own
  // leading comma, as in ",[7,0.1,0.0]".
  return R"({"version":1,"generated":"2026-01-02","constituents":["M2","S2","SIGMA1"],
    "harmonic":[{"id":"REF1","name":"SEATTLE","state":"WA","lat":47.6,"lon":-122.3,"msl":2.0,"mhw":3.0,"mhhw":3.4,
                 "c":[[0,1.2,10.0],[1,0.3,40.0],[2,0.1,0.0])" + extra_term + R"(]}],
    "subordinate":[)" + subordinates + "]}\r\n";
}

// std::to_string writes six decimals, so -0.061 goes in as -0.061000 and reads back as the same
// number; an offset finer than a millionth would be rounded before the loader saw it. The default
// position differs from REF1's.
std::string sub(const std::string& id, const std::string& ref, const std::string& rule, double hh, double hl,
                double th, double tl, double lat = 47.7, double lon = -122.4) {
  return R"({"id":")" + id + R"(","name":"SUB","state":"WA","lat":)" + std::to_string(lat) + R"(,"lon":)" +
         std::to_string(lon) + R"(,"ref":")" + ref + R"(","rule":")" + rule + R"(","hh":)" + std::to_string(hh) +
         R"(,"hl":)" + std::to_string(hl) + R"(,"th":)" + std::to_string(th) + R"(,"tl":)" + std::to_string(tl) + "}";
}

// Carries a single profile, so 0 is the one valid profile index. The terms are passed as JSON
// text, which lets a case supply an unknown constituent or a term with a number missing.
std::string current_doc(const std::string& stations, const std::string& profile_terms = "[[0,2.0,0.0],[1,0.2,30]]") {
  return R"({"version":2,"constituents":["M2","S2","SIGMA1"],
    "profiles":[{"mean":0.1,"c":)" + profile_terms + R"(}],
    "stations":[)" + stations + "]}\r\n";
}

const char* kHarmonicCurrent = R"({"id":"C1","name":"GATE","lat":37.8,"lon":-122.5,"kind":"h","p":0,"flood":60,"ebb":240})";

// Here "ref" is an index into the profiles, not a station id as in the tide document, so a
// subordinate current station loads without any harmonic station beside it. t and a are raw JSON
// arrays so that cases can give bad ones.
std::string sub_current(const std::string& id, const std::string& t, const std::string& a, double lat = 37.9,
                        double lon = -122.5) {
  return R"({"id":")" + id + R"(","name":"BAY","lat":)" + std::to_string(lat) + R"(,"lon":)" + std::to_string(lon) +
         R"(,"kind":"s","ref":0,"flood":50,"ebb":230,"depth":null,"t":)" + t + R"(,"a":)" + a + "}";
}

// The counts are lower bounds, so the embedded data can change without breaking the test as long
// as it doesn't shrink below them.
TEST(StationTables, EmbeddedDocumentsLoad) {
  const TideTable* tides = tide_table();
  const CurrentTable* currents = current_table();
  ASSERT_NE(tides, nullptr);
  ASSERT_NE(currents, nullptr);
  EXPECT_GT(tides->stations().size(), 3000u);
  EXPECT_GT(currents->stations().size(), 2000u);
  EXPECT_NE(tides->station("9447130"), nullptr);  // Seattle
  EXPECT_EQ(tide_table(), tides);                 // loaded once
  ASSERT_TRUE(tide_data_generated());
  // Ten characters is the length of a date written like 2026-01-02.
  EXPECT_EQ(tide_data_generated()->size(), 10u);
  // Looking at the last two bytes shows that the embedded text reaches its closing line break and
  // was not cut short at the end.
  const std::string_view doc = embedded_tide_document();
  EXPECT_EQ(doc.substr(doc.size() - 2), "\r\n");
  // Every subordinate tide station follows a harmonic one; every current profile is in range.
  for (const auto& s : tides->stations())
    if (!s.harmonic) {
      EXPECT_TRUE(tides->station(s.reference) && tides->station(s.reference)->harmonic) << s.id;
    }
  // profile is used as an index into profiles(), so an index equal to the size would already be
  // past the end.
  for (const auto& s : currents->stations()) EXPECT_LT(s.profile, currents->profiles().size()) << s.id;
}

// Uses the reporting loaders directly, because the process-wide tables load only once and cannot
// be made to fail on demand. Of the three loads two fail, and the good one must add no message.
TEST(StationTables, AFailedLoadIsReported) {
  std::vector<std::string> messages;
  set_station_data_reporter([&](const std::string& m) { messages.push_back(m); });
  EXPECT_FALSE(load_tide_table_reported(R"({"version":1,"constituents":[],"harmonic":[]})"));
  EXPECT_FALSE(load_current_table_reported(current_doc(sub_current("S", "[721,0,0,0]", "[1,1]"))));
  EXPECT_TRUE(load_tide_table_reported(tide_doc("")));
  // The installed lambda refers to the local messages vector, so it has to be removed before the
  // test returns; a later report would otherwise write to a destroyed object.
  set_station_data_reporter(nullptr);
  ASSERT_EQ(messages.size(), 2u);
  // The text is a fixed opening for the table followed by the error's own sentence: a reader
  // failure here, a failed check in the second message.
  EXPECT_EQ(messages[0],
            "Tide predictions are not available: the tide station table did not load. The station document could "
            "not be read: the member \"subordinate\" is missing.");
  EXPECT_EQ(messages[1],
            "Tidal current predictions are not available: the tidal current station table did not load. The "
            "station document holds a bad value: a time offset.");
}

// In the check column "x" stands for a reader failure whatever its wording, and other text must
// equal the detail exactly. For an unsupported version the detail is the version found, so that
// case expects "2".
TEST(StationTables, TideDocumentChecks) {
  struct Case {
    std::string doc;
    std::string check;  // "" loads
  };
  // Time offsets are in minutes and the limit of one day is inclusive both ways: 1440 and -1440
  // load, 1441 does not. The height rule has to be exactly R or F, so lower case and "RF" fail. A
  // repeated member, a missing one and a string in place of a number are failures of the reader,
  // before any check of values.
  const Case cases[] = {
      {tide_doc(sub("S1", "REF1", "R", 0.9, 0.9, 1440, -1440)), ""},
      {tide_doc(sub("S1", "REF1", "R", 0.9, 0.9, 1441, 0)), "a time offset"},
      {tide_doc(sub("S1", "REF1", "r", 0.9, 0.9, 0, 0)), "a height rule"},
      {tide_doc(sub("S1", "REF1", "RF", 0.9, 0.9, 0, 0)), "a height rule"},
      {tide_doc("", ",[7,0.1,0.0]"), "a constituent index"},
      {R"({"version":2,"constituents":[],"harmonic":[],"subordinate":[]})", "2"},
      {R"({"version":1,"version":1,"constituents":[],"harmonic":[],"subordinate":[]})", "x"},
      {R"({"version":1,"constituents":[],"harmonic":[]})", "x"},
      {R"({"version":"1","constituents":[],"harmonic":[],"subordinate":[]})", "x"},
      {R"({"version":1,"constituents":[],"harmonic":[{"id":"A","name":"A","state":"","lat":"47","lon":0,"msl":0,"c":[]}],"subordinate":[]})", "x"},
      {"[1,2", "x"},
  };
  for (const auto& c : cases) {
    const auto r = TideTable::load(c.doc);
    if (c.check.empty()) {
      EXPECT_TRUE(std::holds_alternative<TideTable>(r)) << check_of(r);
    } else if (c.check == "x") {
      // Stops the test here on a wrong outcome, since std::get on the other alternative would
      // throw.
      ASSERT_TRUE(std::holds_alternative<StationDataError>(r)) << c.doc;
      EXPECT_EQ(std::get<StationDataError>(r).kind, StationDataError::Kind::reader);
    } else {
      EXPECT_EQ(check_of(r), c.check) << c.doc;
    }
  }
  // The table above compares only the detail for this document, so the kind is checked separately.
  const auto v = TideTable::load(R"({"version":2,"constituents":[],"harmonic":[],"subordinate":[]})");
  EXPECT_EQ(std::get<StationDataError>(v).kind, StationDataError::Kind::version);
}

TEST(StationTables, TideSubordinatesAndUnknownTerms) {
  // An unknown constituent name is dropped; a subordinate naming an unknown or a subordinate
  // reference is left out while the rest loads.
  const auto r = TideTable::load(tide_doc(sub("S1", "REF1", "R", 0.9, 0.9, 0, 0) + "," +
                                          sub("S2", "NOPE", "R", 0.9, 0.9, 0, 0) + "," +
                                          sub("S3", "S1", "R", 0.9, 0.9, 0, 0)));
  ASSERT_TRUE(std::holds_alternative<TideTable>(r)) << check_of(r);
  const TideTable& t = std::get<TideTable>(r);
  // REF1 and S1 remain. S2 names a station that does not exist, and S3 names S1, which is itself a
  // subordinate; chains of references are not followed.
  ASSERT_EQ(t.stations().size(), 2u);
  // Three terms were given and the one for SIGMA1 is gone, leaving M2 and S2.
  EXPECT_EQ(t.stations()[0].predictor.terms.size(), 2u);
  EXPECT_NE(t.station("S1"), nullptr);
  EXPECT_EQ(t.station("S2"), nullptr);
  EXPECT_EQ(t.station("S3"), nullptr);
  // Ids are matched with case.
  EXPECT_EQ(t.station("ref1"), nullptr);
}

// Differs from the tide document in two ways: offsets are limited to 720 minutes instead of 1440,
// and a term with an unknown constituent rejects the whole document instead of being dropped.
TEST(StationTables, CurrentDocumentChecks) {
  struct Case {
    std::string doc;
    std::string check;
  };
  // "a station's kind" also covers a known kind that lacks its members, such as "s" without "a" or
  // "h" without "p". A profile index of 1 is already out of range, as there is one profile.
  // Constituent 2 has an unknown name and 5 is past the list, and both give the same error.
  const Case cases[] = {
      {current_doc(std::string(kHarmonicCurrent) + "," + sub_current("S", "[720,0,-720,0]", "[1,1]")), ""},
      {current_doc(sub_current("S", "[721,0,0,0]", "[1,1]")), "a time offset"},
      {current_doc(R"({"id":"S","name":"B","lat":1,"lon":1,"kind":"s","ref":0,"flood":1,"ebb":2,"t":[0,0,0,0]})"),
       "a station's kind"},
      {current_doc(R"({"id":"S","name":"B","lat":1,"lon":1,"kind":"h","flood":1,"ebb":2})"), "a station's kind"},
      {current_doc(R"({"id":"S","name":"B","lat":1,"lon":1,"kind":"x","p":0,"flood":1,"ebb":2})"), "a station's kind"},
      {current_doc(R"({"id":"S","name":"B","lat":1,"lon":1,"kind":"hh","p":0,"flood":1,"ebb":2})"), "a station's kind"},
      {current_doc(R"({"id":"S","name":"B","lat":1,"lon":1,"kind":"h","p":1,"flood":1,"ebb":2})"), "a profile index"},
      {current_doc(R"({"id":"S","name":"B","lat":1,"lon":1,"kind":"s","ref":3,"flood":1,"ebb":2,"t":[0,0,0,0],"a":[1,1]})"),
       "a profile index"},
      {current_doc(kHarmonicCurrent, "[[2,0.5,0]]"), "a constituent"},
      {current_doc(kHarmonicCurrent, "[[5,0.5,0]]"), "a constituent"},
      {current_doc(kHarmonicCurrent, "[[0,0.5]]"), "x"},
  };
  for (const auto& c : cases) {
    const auto r = CurrentTable::load(c.doc);
    if (c.check.empty())
      EXPECT_TRUE(std::holds_alternative<CurrentTable>(r)) << check_of(r);
    else if (c.check == "x")
      EXPECT_EQ(std::get<StationDataError>(r).kind, StationDataError::Kind::reader);
    else
      EXPECT_EQ(check_of(r), c.check) << c.doc;
  }
  // A null depth loads as no depth rather than as 0.
  const auto ok = CurrentTable::load(current_doc(sub_current("S", "[0,0,0,0]", "[1,1]")));
  ASSERT_TRUE(std::holds_alternative<CurrentTable>(ok));
  EXPECT_FALSE(std::get<CurrentTable>(ok).station("S")->depth_m);
}

TEST(StationTables, SearchAndNearest) {
  // Two subordinates at the reference's own position: equal distances keep table order.
  const auto r = TideTable::load(tide_doc(sub("S1", "REF1", "R", 1, 1, 0, 0, 47.6, -122.3) + "," +
                                          sub("S2", "REF1", "R", 1, 1, 0, 0, 47.8, -122.3)));
  const TideTable& t = std::get<TideTable>(r);
  // A reach of 0 still finds stations at the very point asked for, so the limit is inclusive. S2
  // lies 0.2 degrees north, about 22.2 km away, and joins only when the reach is 30 km.
  auto found = t.search(5, 47.6, -122.3, 0);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].first->id, "REF1");
  EXPECT_EQ(found[1].first->id, "S1");
  EXPECT_EQ(t.search(5, 47.6, -122.3, 30000).size(), 3u);
  EXPECT_EQ(t.search(1, 47.6, -122.3, 30000).size(), 1u);
  // A count of 0, a negative reach or a NaN in the reach or position gives an empty list.
  EXPECT_TRUE(t.search(0, 47.6, -122.3, 30000).empty());
  EXPECT_TRUE(t.search(5, 47.6, -122.3, -1).empty());
  EXPECT_TRUE(t.search(5, 47.6, -122.3, NAN).empty());
  EXPECT_TRUE(t.search(5, NAN, -122.3, 1e9).empty());
  // The expected distance is an arc on a sphere of radius 6371 km: 0.1 degrees of latitude is
  // about 11119 m, with 1 m allowed.
  EXPECT_NEAR(found.size() ? t.search(5, 47.7, -122.3, 1e6)[0].second : 0, 12742000 * 0.1 / 2 * 0.017453292519943295,
              1);

  // The longitudes lie a quarter degree either side of -122.5. Quarters are exact in binary, so
  // the two distances can tie exactly and the table order decides.
  const auto c = CurrentTable::load(current_doc(sub_current("A", "[0,0,0,0]", "[1,1]", 37.5, -122.25) + "," +
                                                sub_current("B", "[0,0,0,0]", "[1,1]", 37.5, -122.75)));
  const CurrentTable& ct = std::get<CurrentTable>(c);
  EXPECT_EQ(ct.nearest(37.5, -122.5, 30000)->id, "A");  // equal distances: the earlier
  // B is about 13 km away here; A is about 31 km away, beyond the reach.
  EXPECT_EQ(ct.nearest(37.5, -122.6, 30000)->id, "B");
  EXPECT_EQ(ct.nearest(37.5, -122.5, 100), nullptr);
}

TEST(StationTables, PrettifiedNames) {
  // The expected results fix the exceptions: compass points and abbreviations such as NNE, NOAA
  // and ICWW keep their capitals, and so does OF, while MT and ST. are treated as words. The
  // accented letter's bytes pass through unchanged and the C after them still starts a word. That
  // literal is split in two because a hex escape would otherwise take the C as another digit.
  const std::pair<const char*, const char*> cases[] = {
      {"SAN FRANCISCO (GOLDEN GATE), CA", "San Francisco (Golden Gate), CA"},
      {"ST. JOHNS RIVER ENTRANCE", "St. Johns River Entrance"},
      {"POINT OF ROCKS", "Point OF Rocks"},
      {"NOAA BUOY", "NOAA Buoy"},
      {"ICWW MILE 12", "ICWW Mile 12"},
      {"NNE POINT", "NNE Point"},
      {"MT DESERT", "Mt Desert"},
      {"Ft. Pierce", "Ft. Pierce"},
      {"A B", "A B"},
      {"\xc3\x89" "COLE", "\xc3\x89" "Cole"},
      {"PIER 39B", "Pier 39B"},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(prettify_station_name(in), out) << in;
}

TEST(StationQueries, SubordinateTideCorrections) {
  const auto r = TideTable::load(tide_doc(sub("R", "REF1", "R", 0.77, 0.5, -16, 30) + "," +
                                          sub("F", "REF1", "F", -0.061, 0.1, 0, 0)));
  const TideTable& t = std::get<TideTable>(r);
  // All three lists cover the same two days, so differences between them come only from the
  // corrections.
  const auto ref = *t.events("REF1", k2026, k2026 + 2 * 86400);
  const auto ratio = *t.events("R", k2026, k2026 + 2 * 86400);
  const auto fixed = *t.events("F", k2026, k2026 + 2 * 86400);
  ASSERT_GE(ref.size(), 6u);
  // A high moves by th and scales by hh; a low by tl and hl.
  const TideEvent& h = ref[2];
  // Looked up by time, not by index: the shifts can carry events over either edge of the span, so
  // the two lists need not line up.
  bool found = false;
  for (const auto& e : ratio)
    if (e.high == h.high && std::fabs(e.unix - (h.unix + (h.high ? -16 : 30) * 60.0)) < 1e-6) {
      EXPECT_NEAR(e.height_m, h.height_m * (h.high ? 0.77 : 0.5), 1e-12);
      found = true;
    }
  EXPECT_TRUE(found);
  // Highs move 16 minutes earlier and lows 30 minutes later, and the corrected list must still be
  // in time order.
  for (std::size_t i = 1; i < ratio.size(); ++i) EXPECT_LE(ratio[i - 1].unix, ratio[i].unix);
  // F has no time offsets, so its events match the reference's one for one and can be compared by
  // index.
  ASSERT_EQ(fixed.size(), ref.size());
  for (std::size_t i = 0; i < ref.size(); ++i)
    EXPECT_NEAR(fixed[i].height_m, ref[i].height_m + (ref[i].high ? -0.061 : 0.1), 1e-12);
  // At an event's instant the interpolated height is that event's height.
  EXPECT_NEAR(*t.height("F", fixed[2].unix), fixed[2].height_m, 1e-12);
  // High-water datums take the high offset: 3.0 becomes 2.939 and 3.4 becomes 3.339. Mean sea
  // level takes the average of the high and low offsets, (-0.061 + 0.1) / 2 = 0.0195, giving
  // 2.0195.
  const auto datums = *t.datums("F");
  EXPECT_NEAR(*datums.mhw, 3.0 - 0.061, 1e-12);
  EXPECT_NEAR(*datums.mhhw, 3.4 - 0.061, 1e-12);
  EXPECT_NEAR(datums.msl, 2.0 + (-0.061 + 0.1) / 2, 1e-12);
  // A curve in one go agrees with single heights.
  const std::vector<double> times = {k2026 + 3600, k2026 + 7200, NAN, k2026 + 40000};
  // The result has one slot per time asked; a NaN leaves its own slot empty and does not disturb
  // the others.
  const auto hs = *t.heights("R", times);
  ASSERT_EQ(hs.size(), 4u);
  EXPECT_NEAR(*hs[0], *t.height("R", times[0]), 1e-6);
  EXPECT_FALSE(hs[2]);
  EXPECT_NEAR(*hs[3], *t.height("R", times[3]), 1e-6);
  // Times out of order give the same heights as in order.
  const std::vector<double> mixed = {k2026 + 40000, k2026 + 3600, NAN, k2026 + 7200, k2026 + 3600, k2026 + 90000};
  const auto hm = *t.heights("R", mixed);
  ASSERT_EQ(hm.size(), mixed.size());
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    if (std::isnan(mixed[i])) {
      EXPECT_FALSE(hm[i]);
      continue;
    }
    ASSERT_TRUE(hm[i]);
    EXPECT_NEAR(*hm[i], *t.height("R", mixed[i]), 1e-12) << i;
  }
  // An empty list of times gives an empty curve, which is different from the missing result given
  // for an unknown id.
  EXPECT_TRUE(t.heights("R", {})->empty());
  // Harmonic stations answer every instant, however far.
  EXPECT_TRUE(t.heights("REF1", {1e10, NAN}).value()[0].has_value());
  EXPECT_FALSE(t.height("nope", k2026));
  EXPECT_FALSE(t.events("nope", k2026, k2026 + 1));
}

// At 9817583 (Panama) a high falls three minutes after midnight on 1 January 2027, where the
// sum takes the new year's node factors: a search stepping across midnight must still find it
// and the low before it, whatever instant it started from.
TEST(StationQueries, AHighAtNewYearIsFoundFromAnyStart) {
  const TideTable* table = tide_table();
  ASSERT_TRUE(table);
  const TideStation* s = table->station("9817583");
  ASSERT_TRUE(s);
  const double low = 1798744935, high = 1798761780;  // 2026-12-31 19:22 and 2027-01-01 00:03 UTC
  for (int j = 0; j < 10; ++j) {
    // Ten starts a minute apart move a search with 600-s steps through every whole-minute position
    // against midnight, so the awkward alignment is bound to be among them.
    const double from = 1767181680 + 60.0 * j;  // late on 31 December 2025
    int found = 0;
    for (const TideEvent& e : s->predictor.extremes(from, high + 86400))
      if ((!e.high && std::fabs(e.unix - low) < 60) || (e.high && std::fabs(e.unix - high) < 60)) ++found;
    // Exactly two, one low and one high: a missed event gives less and an event reported twice
    // gives more.
    EXPECT_EQ(found, 2) << "from " << from;
  }
}

// A subordinate station's events from its reference's highs and lows kept in pieces agree with
// one search of the reference over the whole span on the same 600-s grid, asked again or not,
// for spans of any start.
TEST(StationQueries, SubordinateTideEventsAgreeWithOneSearchOfTheReference) {
  const TideTable* table = tide_table();
  ASSERT_TRUE(table);
  std::vector<const TideStation*> subs;
  for (const TideStation& s : table->stations())
    if (!s.harmonic) subs.push_back(&s);
  // Keeps the loops below from passing because there was nothing to compare.
  ASSERT_GT(subs.size(), 100u);
  auto direct = [&](const TideStation& s, double from, double to) {
    const TideStation& ref = *table->station(s.reference);
    // The search must reach past the span, as an event outside it can be shifted in. With th = -16
    // and tl = 30 the pad is 43200 + 1800 = 45000 s on each side.
    const double pad = 43200.0 + 60.0 * std::max(std::fabs(s.th), std::fabs(s.tl));
    std::vector<TideEvent> out;
    // One search from the 600-s step at or before the padded start: the grid the pieces use.
    for (TideEvent e : ref.predictor.extremes(std::floor((from - pad) / 600) * 600, to + pad)) {
      // Rounding the start down to the grid can bring in up to 600 s of events before the padded
      // start; they are dropped.
      if (e.unix < from - pad) continue;
      e.height_m = s.ratio ? e.height_m * (e.high ? s.hh : s.hl) : e.height_m + (e.high ? s.hh : s.hl);
      e.unix += (e.high ? s.th : s.tl) * 60.0;
      // The span is tested after the shift and includes both ends.
      if (from <= e.unix && e.unix <= to) out.push_back(e);
    }
    // Highs and lows move by different amounts, so the order found in the reference may no longer
    // hold.
    std::stable_sort(out.begin(), out.end(), [](const TideEvent& a, const TideEvent& b) { return a.unix < b.unix; });
    return out;
  };
  // every is the stride through the subordinates, wider for longer spans to limit the work. The
  // 41-day span cannot fit in one 30-day piece, so its events have to be joined across a boundary.
  struct Span { double from, to; std::size_t every; } spans[] = {
      {k2026, k2026 + 365 * 86400.0, 400},                  // a year at a few stations
      {k2026 - 20 * 86400.0 + 1234.5, k2026 + 21 * 86400.0, 20},  // across the new year, odd start
      {k2026 + 100 * 86400.0 + 17, k2026 + 101 * 86400.0, 7},    // a day
  };
  for (const auto& span : spans)
    for (std::size_t i = 0; i < subs.size(); i += span.every) {
      const auto want = direct(*subs[i], span.from, span.to);
      for (int round = 0; round < 2; ++round) {  // from the search, then from the pieces kept
        const auto got = *table->events(subs[i]->id, span.from, span.to);
        // Sizes must agree before want is indexed by got's positions.
        ASSERT_EQ(got.size(), want.size()) << subs[i]->id << " from " << span.from;
        for (std::size_t k = 0; k < got.size(); ++k) {
          EXPECT_EQ(got[k].high, want[k].high) << subs[i]->id;
          // A top is flat: a picometre of rounding in the sum moves it by hundredths of a second.
          EXPECT_NEAR(got[k].unix, want[k].unix, 0.05) << subs[i]->id;
          EXPECT_NEAR(got[k].height_m, want[k].height_m, 1e-9) << subs[i]->id;
        }
      }
    }
}

TEST(StationQueries, SubordinateCurrents) {
  const auto r = CurrentTable::load(current_doc(std::string(kHarmonicCurrent) + "," +
                                                sub_current("S", "[-30,20,10,-15]", "[1.5,0.5]") + "," +
                                                sub_current("Z", "[0,0,0,0]", "[0,0]")));
  const CurrentTable& t = std::get<CurrentTable>(r);
  const auto w = t.window("S", k2026, k2026 + 86400);
  ASSERT_TRUE(w);
  // Only a subordinate station has an event window; a harmonic one is answered from its own
  // profile, so its trend still works.
  EXPECT_FALSE(t.window("C1", k2026, k2026 + 86400));
  EXPECT_TRUE(t.trend("C1", k2026));
  for (const auto& e : w->events) {
    const bool slack = e.kind == CurrentEventKind::SlackToFlood || e.kind == CurrentEventKind::SlackToEbb;
    // The window also holds events beyond the span, needed to interpolate near its edges, but
    // speed_at gives nothing out there.
    if (e.unix < k2026 || e.unix > k2026 + 86400) continue;
    EXPECT_EQ(*w->speed_at(e.unix), slack ? 0.0 : e.kn);
  }
  // Each event is the reference's, moved by its kind's offset and scaled by its ratio.
  const auto ref = *t.events("C1", k2026 - 86400, k2026 + 2 * 86400);
  // The document lists offsets as slack before flood, max flood, slack before ebb, max ebb, while
  // the event kinds put both slacks first. The middle two therefore change places: [-30,20,10,-15]
  // becomes -30, 10, 20, -15.
  const double shift[] = {-30, 10, 20, -15};  // by kind: slack to flood, to ebb, max flood, max ebb
  const double ratio[] = {0, 0, 1.5, 0.5};
  std::size_t matched = 0;
  for (const auto& e : w->events) {
    const auto k = static_cast<std::size_t>(e.kind);
    for (const auto& r : ref)
      if (r.kind == e.kind && std::fabs(r.unix + shift[k] * 60 - e.unix) < 0.01) {
        EXPECT_NEAR(e.kn, r.kn * ratio[k], 1e-6);
        ++matched;
      }
  }
  // Each match adds one, so an event without a counterpart in the reference leaves the count
  // short.
  EXPECT_EQ(matched, w->events.size());
  EXPECT_FALSE(w->speed_at(k2026 - 1));  // outside the window's span
  EXPECT_TRUE(t.speeds("S", {})->empty());
  EXPECT_FALSE(t.speed("C1", k2026)->estimated);
  EXPECT_TRUE(t.speed("S", k2026)->estimated);
  // Ratios of 0: no speed and slack throughout.
  for (double x = k2026; x < k2026 + 86400; x += 3000) {
    EXPECT_EQ(t.speed("Z", x)->kn, 0);
    EXPECT_EQ(*t.trend("Z", x), CurrentTrend::slack);
  }
  EXPECT_FALSE(t.speed("nope", k2026));
}

TEST(StationQueries, EventWindowInterpolationAndTrend) {
  using K = CurrentEventKind;
  EventWindow w;
  w.from = 0;
  w.to = 10000;
  // Made by hand as time, knots and kind, with two flood maxima in a row and no slack between
  // them. From slack to a maximum the speed follows a quarter sine, so halfway to 2.0 kn it is
  // 1.414 kn and not 1.0.
  w.events = {{0, 0, K::SlackToFlood}, {1000, 2.0, K::MaxFlood}, {2000, 1.0, K::MaxFlood}, {3000, 0, K::SlackToEbb}};
  EXPECT_NEAR(*w.speed_at(500), 2.0 * std::sin(0.5 * M_PI / 2), 1e-12);
  EXPECT_NEAR(*w.speed_at(1500), 1.5, 1e-12);  // two strengths in a row: linear
  EXPECT_NEAR(*w.speed_at(2500), 1.0 * std::cos(0.5 * M_PI / 2), 1e-12);
  // The word depends on closeness to the neighbouring maximum: 1.414 of 2.0 kn at 500 s is
  // building, while 1.975 kn at 900 s is already peak. Between the two maxima it is peak
  // throughout, even at 1.5 kn. At 2990 s about 0.016 kn is left, which counts as slack.
  EXPECT_EQ(*w.trend_at(500), CurrentTrend::building);
  EXPECT_EQ(*w.trend_at(900), CurrentTrend::peak);
  EXPECT_EQ(*w.trend_at(1500), CurrentTrend::peak);
  EXPECT_EQ(*w.trend_at(2100), CurrentTrend::peak);
  EXPECT_EQ(*w.trend_at(2500), CurrentTrend::easing);
  EXPECT_EQ(*w.trend_at(2990), CurrentTrend::slack);
  // The span runs to 10000, but interpolation needs an event on both sides.
  EXPECT_FALSE(w.speed_at(3500));  // nothing after the last event
  EXPECT_FALSE(w.trend_at(-1));
}

}  // namespace
}  // namespace navorin::tides

namespace navorin::tides {
namespace {

// The plain sum, a cosine per term per instant with each year's node factors: what the
// rotations and the cached year must reproduce.
double direct_sum(const Predictor& p, double t) {
  // The year is taken from t itself, so instants either side of New Year get different factors.
  // Nothing is kept between calls, which makes this slow but independent of any cache.
  return p.value_with(node_factors(p.terms, astro_arguments(mid_year(t))), t);
}

// The trend as worked from the plain sum: the turns either side, then the peak between them.
CurrentTrend direct_trend(const Predictor& p, double unix) {
  auto v = [&](double x) { return direct_sum(p, x); };
  // Walks away from unix in half-hour steps for up to 12 hours until the sign differs, then halves
  // that step ten times, leaving a bracket of about 1.8 s. lo stays on the side of unix, so going
  // backwards it is the later of the two. Zero counts as positive.
  auto turn = [&](int direction) -> std::optional<double> {
    const bool ref = v(unix) < 0;
    double prev = unix;
    for (int k = 1; k <= 24; ++k) {
      const double x = unix + k * direction * 1800.0;
      if ((v(x) < 0) != ref) {
        double lo = prev, hi = x;
        for (int i = 0; i < 10; ++i) {
          const double mid = (lo + hi) / 2;
          ((v(mid) < 0) == ref ? lo : hi) = mid;
        }
        return (lo + hi) / 2;
      }
      prev = x;
    }
    return std::nullopt;
  };
  const double now = v(unix);
  // Written as a negated comparison so that a NaN speed also ends here as slack.
  if (!(std::fabs(now) >= kSlackKnots)) return CurrentTrend::slack;
  const auto ta = turn(-1), tb = turn(+1);
  // With no reversal within 12 hours on one side there is no bracket to search for a maximum, and
  // the answer is peak.
  if (!ta || !tb) return CurrentTrend::peak;
  double a = *ta, b = *tb;
  // Turns ebb speeds positive so that the same search for a maximum serves both directions.
  const double sigma = now < 0 ? -1.0 : 1.0;
  // A golden-section search that keeps about 0.618 of the bracket each round. After 24 rounds six
  // hours shrink to roughly 0.2 s. It relies on a single top between the two reversals.
  for (int i = 0; i < 24; ++i) {
    const double g = 0.381966 * (b - a);
    if (sigma * v(a + g) > sigma * v(b - g))
      b = b - g;
    else
      a = a + g;
  }
  const double m = (a + b) / 2;
  // Within 5 percent of the maximum counts as peak: with a top of 2.0 kn, from 1.9 kn upward.
  if (std::fabs(now) >= 0.95 * sigma * v(m)) return CurrentTrend::peak;
  return unix < m ? CurrentTrend::building : CurrentTrend::easing;
}

TEST(StationQueries, FastSumsAgreeWithThePlainSum) {
  const TideTable* tides = tide_table();
  const CurrentTable* currents = current_table();
  ASSERT_TRUE(tides && currents);
  // Instants through 2026, a timeline across New Year, and a whole year at one station.
  std::vector<double> sparse, new_year, year;
  // The step is a little over six days and not a multiple of 600 s, so the samples fall at varying
  // times of day. The second list is one day centred on New Year 2027, and the third is 365 days
  // at 600-s steps.
  for (int i = 0; i < 60; ++i) sparse.push_back(k2026 + i * 525949.0);
  for (int i = 0; i < 144; ++i) new_year.push_back(1798761600.0 - 43200 + i * 600.0);
  for (int i = 0; i < 52560; ++i) year.push_back(k2026 + i * 600.0);
  double worst = 0;
  // The ASSERT inside leaves only this lambda, not the whole test.
  auto compare = [&](const Predictor& p, const std::vector<double>& times) {
    const auto fast = p.values(times);
    ASSERT_EQ(fast.size(), times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
      const double plain = direct_sum(p, times[i]);
      // Both fast routes, the batch and the single value, are held against the plain sum, and the
      // largest gap over all stations is kept.
      worst = std::max({worst, std::fabs(fast[i] - plain), std::fabs(p.value_at(times[i]) - plain)});
    }
  };
  std::size_t stations = 0;
  for (const TideStation& s : tides->stations()) {
    if (!s.harmonic) continue;
    ++stations;
    compare(s.predictor, sparse);
    if (stations % 10 == 0) compare(s.predictor, new_year);
  }
  for (const Predictor& p : currents->profiles()) compare(p, sparse);
  compare(tides->station("9447130")->predictor, year);
  EXPECT_GT(stations, 100u);
  EXPECT_LT(worst, 1e-4);  // a tenth of a millimetre (or of a thousandth of a knot)
  EXPECT_LT(worst, 1e-8);  // and in practice far closer
  // Irregular instants and ones that are not numbers keep value_at's answers.
  const Predictor& seattle = tides->station("9447130")->predictor;
  // The gaps are 600 and then 700 s, followed by a NaN and an infinity, so no constant step runs
  // through the list. Valid instants after a NaN must still come out right.
  const auto odd = seattle.values({k2026, k2026 + 600, k2026 + 1300, NAN, k2026 + 2000, INFINITY});
  EXPECT_NEAR(odd[2], direct_sum(seattle, k2026 + 1300), 1e-8);
  EXPECT_TRUE(std::isnan(odd[3]));
  EXPECT_NEAR(odd[4], direct_sum(seattle, k2026 + 2000), 1e-8);
  EXPECT_TRUE(std::isnan(odd[5]));

  // The trend words of the currents map, at instants through the year.
  std::size_t differ = 0, asked = 0;
  for (std::size_t i = 0; i < currents->profiles().size(); i += 3) {
    const Predictor& p = currents->profiles()[i];
    for (int k = 0; k < 8; ++k) {
      // Adding 977 s per profile index asks each profile at different instants, so the sample is
      // not tied to the same few moments of the year.
      const double t = k2026 + k * 3944719.0 + static_cast<double>(i) * 977.0;
      ++asked;
      if (p.trend(t) != direct_trend(p, t)) ++differ;
    }
  }
  // At eight instants per sampled profile this needs at least 126 of them, so a zero count of
  // differences cannot come from a nearly empty table.
  EXPECT_GT(asked, 1000u);
  EXPECT_EQ(differ, 0u);
}

}  // namespace
}  // namespace navorin::tides
