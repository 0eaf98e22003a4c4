// Explanations and dangers ahead against the real NOAA cell US4MD81M (upper Chesapeake Bay).
// The spots and their expected values come from what GDAL's S-57 driver reads of the cell
// (ogr2ogr -oo UPDATES=APPLY, layers named beside each case).
#include <gtest/gtest.h>

#include <cstdio>

#include "explain/explain.h"
#include "chart_set.h"

namespace navorin {
namespace {

// Text for failure messages only. An entry gives a line such as [Bridge] !, with its name in
// quotes when it has one and "!" for a warning, then its lines indented and its callout lines
// behind a bar.
std::string dump(const std::vector<Explanation>& es) {
  std::string out;
  for (auto& e : es) {
    out += "[" + e.title + "]" + (e.name ? " \"" + *e.name + "\"" : "") + (e.warning ? " !" : "") + "\n";
    for (auto& l : e.lines) out += "   " + l + "\n";
    for (auto& l : e.callout) out += "   | " + l + "\n";
  }
  return out;
}

// One expected entry near one position. Several rows may share a position, each checking another
// entry or another line of the same entry.
struct Spot {
  const char* what;  // the GDAL layer and object
  double lat, lon;
  // The unit the answer is worded in. The values in "what" are in metres, so a 5.4 m sounding is
  // expected as "Depth 18 ft" (17.7 rounded) and 0.3 m as "Depth 0.2 fm" (0.16 rounded).
  DepthUnit unit;
  const char* title;
  const char* name;  // empty: not checked
  const char* text;  // a line or callout line that must be there; empty: not checked
  bool warning;
};

// lat/lon are the positions ogr2ogr gives for the objects (points, or a vertex of a line or area).
const Spot kSpots[] = {
    {"BOYLAT CATLAM 2 COLOUR 3 + LIGHTS Fl R 2.5s", 38.9418108, -76.4261103, DepthUnit::metres,
     "Red starboard-side buoy", "Annapolis Harbor Lighted Buoy 2", "Light: flashes red every 2.5 seconds (Fl R 2.5s).",
     false},
    {"BOYLAT BOYSHP 4", 38.9418108, -76.4261103, DepthUnit::metres, "Red starboard-side buoy", "",
     "Shape: a pillar.", false},
    {"BOYLAT CATLAM 1 BOYSHP 2", 38.8672694, -76.1708806, DepthUnit::metres, "Green port-side buoy",
     "Wye East River Buoy 3", "Shape: a can (flat top).", false},
    {"BOYLAT CATLAM 1", 38.8672694, -76.1708806, DepthUnit::metres, "Green port-side buoy", "",
     "Heading in from sea, keep it on your left (port side).", false},
    {"BOYLAT + LIGHTS Fl R 4s", 39.015195, -76.181922, DepthUnit::metres, "Red starboard-side buoy",
     "Chester River Channel Lighted Buoy 12", "Light: flashes red every 4 seconds (Fl R 4s).", false},
    {"BOYLAT + LIGHTS Fl G 4s", 38.9930464, -76.21247, DepthUnit::metres, "Green port-side buoy",
     "Chester River Channel Lighted Buoy 9", "Light: flashes green every 4 seconds (Fl G 4s).", false},
    {"BCNLAT CATLAM 2 BCNSHP 1", 38.7105681, -76.2586386, DepthUnit::metres, "Red starboard-side beacon",
     "Broad Creek Daybeacon 2", "Shape: a stake or pole.", false},
    {"BCNLAT + LIGHTS HEIGHT 3.7", 38.9901889, -76.276775, DepthUnit::metres, "Green port-side beacon",
     "Castle Harbor Marina Channel Light 1",
     "Light: flashes green every 4 seconds (Fl G 4s). 3.7 m above the water. Works only at times.", false},
    {"BCNLAT + LIGHTS HEIGHT 3.7 in feet", 38.9901889, -76.276775, DepthUnit::feet, "Green port-side beacon", "",
     "Light: flashes green every 4 seconds (Fl G 4s). 12 ft above the water. Works only at times.", false},
    {"BCNLAT + LIGHTS HEIGHT 4.6", 38.9273839, -76.4632436, DepthUnit::metres, "Red starboard-side beacon",
     "Fishing Creek - Oyster Creek Light 6", "Light: flashes red every 4 seconds (Fl R 4s). 4.6 m above the water.",
     false},
    {"BCNLAT Knapps Narrows", 38.7207075, -76.3370939, DepthUnit::metres, "Green port-side beacon",
     "Knapps Narrows West Channel Daybeacon 5A", "", false},
    {"BCNLAT Prospect Bay", 38.9215178, -76.236445, DepthUnit::metres, "Red starboard-side beacon",
     "Prospect Bay Daybeacon 2", "", false},
    {"WRECKS CATWRK 2 VALSOU 1.2", 38.8773957, -76.5228865, DepthUnit::metres, "Dangerous wreck", "",
     "Depth over it: 1.2 m at average daily low tide (MLLW). Extra-low tides can result in water levels lower than "
     "indicated here.",
     true},
    {"WRECKS VALSOU 1.2 in feet", 38.8773957, -76.5228865, DepthUnit::feet, "Dangerous wreck", "",
     "Shallower than your safety depth (7 ft): keep clear.", true},
    {"WRECKS CATWRK 5 WATLEV 2", 38.8873154, -76.5210771, DepthUnit::metres, "Wreck with its hull showing", "",
     "Keep clear.", true},
    {"WRECKS CATWRK 2 no VALSOU", 38.9479884, -76.5523392, DepthUnit::metres, "Dangerous wreck", "",
     "Depth unknown, keep clear.", true},
    {"UWTROC WATLEV 4", 38.8693981, -76.5131505, DepthUnit::metres, "Rock that dries", "",
     "Covered at high tide, uncovered at low tide.", true},
    {"UWTROC WATLEV 3 VALSOU 0.6", 38.6325561, -76.3728569, DepthUnit::metres, "Underwater rock", "",
     "Shallower than your safety depth (2 m): keep clear.", true},
    {"UWTROC WATLEV 5", 38.932367, -76.3124453, DepthUnit::metres, "Rock awash", "", "At the surface at low tide.",
     true},
    {"UWTROC WATLEV 3 VALSOU 0.6 in fathoms", 38.6325561, -76.3728569, DepthUnit::fathoms, "Underwater rock", "",
     "", true},
    {"OBSTRN CATOBS 5 VALSOU 2.4", 38.839632, -76.3416009, DepthUnit::metres, "Fish haven", "",
     "Depth over it: 2.4 m at average daily low tide (MLLW). Extra-low tides can result in water levels lower than "
     "indicated here.",
     false},
    {"OBSTRN CATOBS 5 VALSOU 4.5", 38.7477934, -76.4830924, DepthUnit::metres, "Fish haven", "", "", false},
    {"BRIDGE CATBRG 5 VERCCL 5.4 HORCLR 12.1", 38.7944498, -76.126562, DepthUnit::metres, "Bascule bridge", "",
     "Clearance when closed: 5.4 m at average high tide (MHW). Higher tides leave less room.", true},
    {"BRIDGE HORCLR 12.1", 38.7944498, -76.126562, DepthUnit::metres, "Bascule bridge", "",
     "Width of the opening: 12.1 m.", true},
    {"BRIDGE mast check", 38.7944498, -76.126562, DepthUnit::metres, "Bascule bridge", "",
     "Too low for your mast (12 m) unless it opens.", true},
    {"BRIDGE CATBRG 1 VERCLR 3", 38.9070202, -76.132783, DepthUnit::metres, "Bridge", "",
     "Clearance under it: 3 m at average high tide (MHW). Higher tides leave less room.", true},
    {"BRIDGE VERCLR 3 in fathoms (feet)", 38.9070202, -76.132783, DepthUnit::fathoms, "Bridge", "",
     "Too low for your mast (39 ft).", true},
    {"CBLOHD CATCBL 1", 38.823887, -76.5485707, DepthUnit::metres, "Overhead power line", "",
     "Clearance unknown, keep clear.", true},
    {"CBLOHD CATCBL 4", 38.6171323, -76.5131879, DepthUnit::metres, "Overhead telephone line", "", "", true},
    {"PIPSOL", 38.7836946, -76.2120095, DepthUnit::metres, "Submarine pipeline", "",
     "Don't anchor or trawl near it.", false},
    {"PIPSOL", 38.8037035, -76.5091383, DepthUnit::metres, "Submarine pipeline", "", "", false},
    {"CBLARE RESTRN 2,6,24 (inside)", 38.7689862, -76.3311635, DepthUnit::metres, "Cable area", "", "Submarine cables.", false},
    {"RESARE RESTRN 4,8", 38.6918806, -76.4999872, DepthUnit::metres, "Military practice area",
     "Naval Research Laboratory Restricted Area B", "Entry restricted.", false},
    {"RESARE RESTRN 16 (40 CFR 140)", 38.7606136, -76.5528691, DepthUnit::metres, "Restricted area", "",
     "No discharging.", false},
    {"SOUNDG 2.4", 38.7606136, -76.5528691, DepthUnit::metres, "Depth 2.4 m", "",
     "2.4 m at average daily low tide (MLLW). Extra-low tides can result in water levels lower than indicated here.",
     false},
    {"SOUNDG 5.4 in feet", 38.9501272, -76.5515899, DepthUnit::feet, "Depth 18 ft", "", "", false},
    {"SOUNDG 0.3", 38.7615655, -76.5575894, DepthUnit::metres, "Depth 0.3 m", "",
     "Shallower than your safety depth (2 m).", true},
    {"SOUNDG 0.3 in fathoms", 38.7615655, -76.5575894, DepthUnit::fathoms, "Depth 0.2 fm", "", "", true},
    {"DAYMAR on BCNLAT", 38.7105681, -76.2586386, DepthUnit::metres, "Red daymark", "",
     "A sign on a post or structure, to see by day.", false},
};

TEST(ExplainCell, SpotsNameTheRightObjectsWithTheRightValues) {
  // The first call in the program compiles the cell and later calls return the same path. An empty
  // path means that the data is absent or the compile failed, which fails the test rather than
  // skipping it.
  auto path = testing::compiled_noaa_set();
  ASSERT_FALSE(path.empty()) << "NAVORIN_SHARED_DATA does not hold enc/US4MD81M, or it did not compile";
  for (auto& s : kSpots) {
    SCOPED_TRACE(s.what);
    // Zoom 16, a 15 m radius, a 2 m safety depth and a 12 m mast, whatever the unit of the
    // wording. That is why the rows in feet expect 7 ft for the safety depth (6.56 rounded) and
    // the bridge in fathoms expects 39 ft for the mast (39.37 rounded).
    auto a = explain_spot(path, s.unit, s.lat, s.lon, 16, 15, 2, 12);
    EXPECT_FALSE(a.note);
    // Points into a.entries, so it's good only within this pass of the loop, while "a" lives.
    const Explanation* found = nullptr;
    // The entry may stand anywhere in the answer, since other objects can lie within the radius.
    // Title, name and text must all fit the same entry; a name found on one and a line found on
    // another don't count. If several entries fit, the last is the one whose warning is checked.
    for (auto& e : a.entries)
      if (e.title == s.title && (!*s.name || e.name == std::string(s.name))) {
        // Starts true when the row has no text, so such a row needs only the title and, if given,
        // the name.
        bool has = !*s.text;
        // The text may be in either list, but must equal a whole line; part of a longer one isn't
        // enough.
        for (auto* list : {&e.lines, &e.callout})
          for (auto& l : *list) has = has || l == s.text;
        if (has) found = &e;
      }
    // Stops the whole test at the first spot not found, as the next line reads through the
    // pointer. Spots further down the table are then not checked.
    ASSERT_TRUE(found) << dump(a.entries);
    // Checked both ways: a warning on a harmless object fails just as a missing one on a danger
    // does.
    EXPECT_EQ(found->warning, s.warning) << dump(a.entries);
  }
}

TEST(ExplainCell, DepthAreaReadingsMatchGdal) {
  auto path = testing::compiled_noaa_set();
  ASSERT_FALSE(path.empty());
  // DEPARE holding each spot, by ogr2ogr and a point-in-polygon test over its rings.
  struct Case {
    // The shallow and deep limits of the depth area, in metres.
    double lat, lon, drval1, drval2;
  } cases[] = {{38.9, -76.4, 18.2, 36.5}, {38.8, -76.35, 3.6, 5.4}, {38.95, -76.45, 3.6, 5.4}, {38.7, -76.3, 3.6, 5.4}};
  for (auto& c : cases) {
    // A radius of 1 m keeps neighbouring objects out, so that the area reading comes from the spot
    // itself. The mast height of 0 plays no part in what is checked here.
    auto a = explain_spot(path, DepthUnit::metres, c.lat, c.lon, 16, 1, 2, 0);
    const ExplainReading* area = nullptr;
    // Other kinds of reading may be in the list as well; if there were several areas, the last
    // would be taken.
    for (auto& r : a.readings)
      if (r.kind == ExplainReading::Kind::area) area = &r;
    ASSERT_TRUE(area) << c.lat << "," << c.lon;
    // The reading's main value is the shallow limit and drval2 the deep one. At 38.9, -76.4 that
    // means 18.2 and 36.5; swapping them would overstate the depth.
    EXPECT_NEAR(area->value, c.drval1, 1e-9);
    // The deep limit is optional, so it has to be there before the next line reads it.
    ASSERT_TRUE(area->drval2);
    EXPECT_NEAR(*area->drval2, c.drval2, 1e-9);
    EXPECT_EQ(area->datum, 12);  // MLLW
  }
  // A wreck with VALSOU 1.2 gives a depth reading labelled with its entry's title.
  auto a = explain_spot(path, DepthUnit::metres, 38.8773957, -76.5228865, 16, 15, 2, 0);
  bool wreck = false;
  // One reading must have the kind, the label and the depth together. The label is what ties a
  // bare number to the object it came from, so 1.2 m under another title doesn't count.
  for (auto& r : a.readings) wreck = wreck || (r.kind == ExplainReading::Kind::depth && r.label == "Dangerous wreck" && std::fabs(r.value - 1.2) < 1e-9);
  EXPECT_TRUE(wreck);
}

TEST(ExplainCell, UnreadableIndexAndEmptySpots) {
  // A chart set that can't be opened gives a note and no entries, so the caller can tell it from a
  // spot where nothing is charted.
  auto a = explain_spot("/nonexistent/x.mbtiles", DepthUnit::metres, 38.9, -76.4, 16, 30, 2, 0);
  EXPECT_EQ(a.note, kChartsPreparingNote);
  EXPECT_TRUE(a.entries.empty());
  auto path = testing::compiled_noaa_set();
  ASSERT_FALSE(path.empty());
  // Open deep water in mid-bay: nothing charted within a metre.
  auto b = explain_spot(path, DepthUnit::metres, 38.9, -76.4, 16, 1, 2, 0);
  // No note here: the set was read, even if little or nothing lies within the radius.
  EXPECT_FALSE(b.note);
  // The sequence number and position are passed in by the caller and must come out unchanged in
  // the section.
  auto json = explain_section_json(3, 38.9, -76.4, b);
  // Finding the text at 0 means that the section starts with it; the entries after the bracket are
  // left open. In the position, 0.9 of a degree is 54.000 minutes and 0.4 is 24.000. Longitude
  // degrees are padded to three digits, and the minus sign becomes W.
  EXPECT_EQ(json.rfind(R"({"seq":3,"lat":38.9,"lon":-76.4,"position":"38°54.000′ N  076°24.000′ W","entries":[)", 0), 0u)
      << json;
}

}  // namespace
}  // namespace navorin
