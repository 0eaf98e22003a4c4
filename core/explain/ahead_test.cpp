/*
 * Tests the look-ahead from the warning rules down to the choice of dangers from chart objects.
 * The AheadSafety tests mostly drive a Boat through successive looks with hand-made hazards, so
 * what carries over is the AheadMemory inside it. The Corridor tests instead place chart objects
 * in metres from a fixed start and check what corridor_hazards reports. With a half width of 100
 * m, dead ahead ends at 33.3 m, and at the usual 6 knots near ends at 185.2 m; many of the
 * distances are chosen around these two limits.
 */
#include "explain/ahead.h"

#include <gtest/gtest.h>

namespace navorin {
namespace {

// The start of the courses and the metres in a degree of latitude. The flat conversion is close
// enough over the few kilometres used here.
constexpr double kLat = 38.9, kLon = -76.4, kMPerDeg = 111320.0;

// A position (along, across) metres from the start of a northbound course.
GeoPoint at(double north, double east) {
  // Longitude comes first. A degree of longitude shrinks with the cosine of the latitude, to about
  // 86,600 m here, so metres east are divided by less than metres north.
  return {kLon + east / (kMPerDeg * std::cos(kLat * 3.14159265358979323846 / 180)), kLat + north / kMPerDeg};
}
// The shape number goes with the geometry: 0 here for a point, 1 in line() and 2 in box(). attrs
// is left at its default, and a test that needs it fills it in afterwards.
ObjectRow point(std::int64_t id, std::string layer, nlohmann::json props, double north, double east) {
  ObjectRow o;
  o.id = id;
  o.layer = std::move(layer);
  o.props = std::move(props);
  o.shape = 0;
  o.geometry = {{at(north, east)}};
  return o;
}
// The values are given by position, so they must follow the order of ObjectRow's members, here and
// in box().
ObjectRow line(std::int64_t id, std::string layer, nlohmann::json props, GeoPoint a, GeoPoint b) {
  ObjectRow o{id, std::move(layer), std::move(props), 1, {{a, b}}, "", nlohmann::json::object()};
  return o;
}
// n0 and n1 are metres north of the start, e0 and e1 metres east. The first corner is repeated as
// the fifth point to close the ring.
ObjectRow box(std::int64_t id, std::string layer, nlohmann::json props, double n0, double n1, double e0, double e1) {
  ObjectRow o{id, std::move(layer), std::move(props), 2,
              {{at(n0, e0), at(n0, e1), at(n1, e1), at(n1, e0), at(n0, e0)}}, "", nlohmann::json::object()};
  return o;
}

// Stands in for the state that lives from look to look. Change v between looks to move the
// one-minute limit.
struct Boat {
  AheadMemory m;
  views::AheadView r;
  double v = 6 * 1852.0 / 3600;
  // One look with the hazard list given directly (the chart side is tested apart).
  void look(std::vector<views::AheadHazard> hs, double half_width = 100) {
    views::AheadView next;
    next.active = true;
    next.half_width_m = half_width;
    next.hazards = std::move(hs);
    std::set<std::int64_t> keep;
    for (auto& h : next.hazards) keep.insert(h.key);
    // Repeats the trimming that look_store does for these sets, and has to be kept in step with
    // it. Without it, dangers that left the list would keep their old acknowledgements.
    for (auto* s : {&m.far_acked, &m.side_acked, &m.ack_lapsed, &m.warned_ids, &m.silenced_ids})
      std::erase_if(*s, [&](std::int64_t id) { return !keep.contains(id); });
    // ahead_ack judges far and near by this speed. The unit and safety depth it also reads are
    // left at their defaults, metres and 5, which match the arguments below.
    m.speed = v;
    build_ahead_warning(next, m, DepthUnit::metres, v, 5);
    r = next;
  }
};
// Negative across is to port. Depth, clearance and tide stay unset, and tests of the wording fill
// them in.
views::AheadHazard hz(std::int64_t key, std::string kind, double along, double across) {
  views::AheadHazard h;
  h.key = key;
  h.kind = std::move(kind);
  h.along_m = along;
  h.across_m = across;
  return h;
}

// Follows one acknowledgement through its life. 50 m is outside the inner third, so it can be
// given; 48 m is not yet under half of that, so it holds; 5 m is dead ahead and ends it for good.
TEST(AheadSafety, SideAcknowledgementLapsesWhenTheBoatTurnsOntoTheDanger) {
  Boat b;
  b.look({hz(7, "wreck", 150, 50)});  // within a minute, 50 m to starboard
  EXPECT_EQ(b.r.warning, "Wreck ahead, slightly to starboard");
  EXPECT_TRUE(b.r.can_ack);
  ahead_ack(b.r, b.m);
  EXPECT_FALSE(b.r.alert);
  b.look({hz(7, "wreck", 140, 48)});  // still to the side: stays acknowledged
  EXPECT_FALSE(b.r.alert);
  b.look({hz(7, "wreck", 120, 5)});  // now dead ahead
  EXPECT_TRUE(b.r.alert);
  EXPECT_EQ(b.r.warning, "Wreck ahead");
  EXPECT_FALSE(b.r.can_ack);
  EXPECT_TRUE(b.r.sounding);
  ahead_ack(b.r, b.m);  // cannot be acknowledged again
  EXPECT_TRUE(b.r.alert);
  // Turning away again does not bring the acknowledgement back.
  b.look({hz(7, "wreck", 110, 60)});
  // A new danger at 60 m to the side could be acknowledged, but this key is in ack_lapsed.
  EXPECT_TRUE(b.r.alert);
  EXPECT_FALSE(b.r.can_ack);
}

// A side acknowledgement that ends while the danger is far doesn't go into ack_lapsed, so the user
// may acknowledge it once more.
TEST(AheadSafety, SideAcknowledgementEndsWhenTheSlowingBoatTurnsOntoIt) {
  Boat b;
  b.look({hz(5, "wreck", 150, 60)});
  ahead_ack(b.r, b.m);
  EXPECT_FALSE(b.r.alert);
  // A minute at 1 knot is 30.9 m, so the 25 m of the last look is near again and ends the second
  // acknowledgement.
  b.v = 1 * 1852.0 / 3600;  // 1 knot: 150 m is now more than a minute away
  b.look({hz(5, "wreck", 150, 0)});
  EXPECT_TRUE(b.r.alert);
  EXPECT_EQ(b.r.warning, "Wreck ahead");
  EXPECT_TRUE(b.r.can_ack);  // far: may be acknowledged from afar, which lapses within a minute
  EXPECT_FALSE(b.r.sounding);
  ahead_ack(b.r, b.m);
  EXPECT_FALSE(b.r.alert);
  b.look({hz(5, "wreck", 25, 0)});
  EXPECT_TRUE(b.r.sounding);
}

TEST(AheadSafety, SideAcknowledgementLapsesWhenMuchCloserToTheCourseLine) {
  Boat b;
  b.look({hz(3, "rock", 150, -90)});
  ahead_ack(b.r, b.m);
  EXPECT_FALSE(b.r.alert);
  // Half of 90 is 45, so 40 m ends the acknowledgement although it lies outside the 33.3 m of the
  // inner third.
  b.look({hz(3, "rock", 130, -40)});  // still outside the inner third, but half as far off
  EXPECT_TRUE(b.r.alert);
  EXPECT_TRUE(b.r.sounding);
  EXPECT_EQ(b.r.warning, "Rock ahead, slightly to port");
}

// The chime sounds once for each danger: the key is still known when the acknowledgement lapses at
// 180 m, so the count stays at 1 and the alarm takes over.
TEST(AheadSafety, FarAcknowledgementLapsesWithinAMinute) {
  Boat b;  // 6 kn: 185.2 m per minute
  b.look({hz(1, "rock", 1500, 0)});
  EXPECT_EQ(b.r.warning, "Rock ahead");
  EXPECT_TRUE(b.r.can_ack);
  EXPECT_FALSE(b.r.sounding);
  EXPECT_EQ(b.r.chime, 1u);
  ahead_ack(b.r, b.m);
  EXPECT_TRUE(b.r.hazards[0].acked);
  EXPECT_FALSE(b.r.alert);
  b.look({hz(1, "rock", 180, 0)});
  EXPECT_TRUE(b.r.alert);
  EXPECT_FALSE(b.r.can_ack);
  EXPECT_TRUE(b.r.sounding);
  EXPECT_EQ(b.r.chime, 1u);
  ahead_silence(b.r, b.m);
  EXPECT_FALSE(b.r.sounding);
  // Silencing is remembered by key, so the next look stays quiet while the alert remains.
  b.look({hz(1, "rock", 150, 0)});
  EXPECT_FALSE(b.r.sounding);
  EXPECT_TRUE(b.r.alert);
}

// can_ack speaks for the danger in the warning, the rock, yet the acknowledgement still reaches
// the wreck behind it.
TEST(AheadSafety, AckTakesTheFarOnesButNeverTheCloseOneAhead) {
  Boat b;
  b.look({hz(1, "rock", 100, 0), hz(2, "wreck", 900, 0)});
  EXPECT_TRUE(b.r.sounding);
  EXPECT_FALSE(b.r.can_ack);
  EXPECT_EQ(b.r.chime, 0u);  // a danger that first appears sounding does not chime
  ahead_ack(b.r, b.m);
  EXPECT_FALSE(b.r.hazards[0].acked);
  EXPECT_TRUE(b.r.hazards[1].acked);
  EXPECT_EQ(b.r.warning, "Rock ahead");
  EXPECT_TRUE(b.r.sounding);
}

TEST(AheadSafety, UnreadableIndexIsReportedNotSilent) {
  AheadMemory m;
  views::AheadView r;
  LookInput in;
  in.position_fresh = in.course_fresh = in.moving = true;
  in.lat = kLat, in.lon = kLon, in.speed = 3;
  // There is no such file, so reading the objects fails after the earlier checks have passed.
  in.chart_path = "/nonexistent/folder/chartset.mbtiles";
  auto res = look_compute(in);
  EXPECT_TRUE(res.index_failed);
  auto notice = look_store(r, m, in, res);
  ASSERT_TRUE(notice);
  EXPECT_EQ(*notice, kAheadIndexUnreadable);
  EXPECT_FALSE(r.active);
  EXPECT_EQ(res.inactive, "charts unreadable");
  // The notice is posted once, not at every look.
  EXPECT_FALSE(look_store(r, m, in, look_compute(in)));
  // The section holds its listed members only; why a look did not run stays inside.
  std::string json;
  JsonWriter w(json);
  views::write(w, r);
  // Compares the whole text, so a member added to the view, renamed or moved breaks this test.
  EXPECT_EQ(json, R"({"active":false,"length_m":0.0,"half_width_m":0.0,"hazards":[],"alert":false,)"
                  R"("warning":null,"can_ack":false,"chime":0,"sounding":false})");

  // The reasons have an order: once the boat isn't moving, that is reported even though the chart
  // path is missing too.
  in.chart_path.reset();
  EXPECT_EQ(look_compute(in).inactive, "no charts");
  in.moving = false;
  EXPECT_EQ(look_compute(in).inactive, "not moving");
}

// Expected heights and depths are built with the same formatters, so the test fixes the sentences
// and not how numbers are written.
TEST(AheadTexts, WarningWords) {
  auto text = [](views::AheadHazard h, DepthUnit u = DepthUnit::metres) { return ahead_warning_text(h, 100, u, 5); };
  auto h = hz(1, "power line", 500, 0);
  EXPECT_EQ(text(h), "Power line ahead: clearance unknown");
  h = hz(1, "bridge", 500, 0);
  h.clearance = 10;
  EXPECT_EQ(text(h, DepthUnit::fathoms), "Low bridge ahead: " + format_height(DepthUnit::fathoms, 10) + " clearance");
  h = hz(1, "opening bridge", 500, 0);
  h.clearance = 4;
  EXPECT_EQ(text(h), "Opening bridge ahead: " + format_height(DepthUnit::metres, 4) + " clearance when closed");
  // "shallow" is in neither table and gets its words from the fallback at the end.
  EXPECT_EQ(text(hz(1, "shallow", 500, 0)), "Shallow water (under " + format_depth(DepthUnit::metres, 5) + ") ahead");
  h = hz(1, "pier", 500, -80);
  h.tide = "submerged";
  EXPECT_EQ(text(h), "Submerged pier ahead, slightly to port");
  h = hz(1, "pier", 500, 0);
  h.tide = "covers";
  EXPECT_EQ(text(h), "Pier ahead (covers at high tide)");
  EXPECT_EQ(text(hz(1, "mooring buoy", 500, 0)), "Mooring buoy ahead");
}

// 6 knots for 12 minutes is 3.0867 * 720 = 2222.4 m. The box runs west, south, east, north; its
// south edge is the start itself, so nothing astern is fetched.
TEST(Corridor, LengthAndBox) {
  EXPECT_NEAR(corridor_length(6 * 1852.0 / 3600, 12), 2222.4, 1e-9);
  EXPECT_EQ(corridor_length(0.2, 12), 185.2);
  auto b = corridor_bbox({kLon, kLat, 0, 1000, 100});
  EXPECT_LT(b[0], kLon);
  EXPECT_GT(b[2], kLon);
  EXPECT_DOUBLE_EQ(b[1], kLat);
  EXPECT_NEAR((b[3] - kLat) * kMPerDeg, 1000, 1e-6);
}

// The options are safety depth, mast height and slow. Left out are the beacon at 40 m, the wreck
// with watlev 3 at 6 m, the 10 m area, the bridge without a clearance and the rock with CATOBS 7.
// The wreck with watlev 4 counts in spite of its 6 m, and the power cable counts without a
// clearance.
TEST(Corridor, HazardRules) {
  Corridor c{kLon, kLat, 0, 2000, 100};
  HazardOptions opt{5, 11.5, false};
  std::vector<ObjectRow> rows = {
      point(1, "marks", {{"kind", "buoy"}}, 300, 20),     // in the inner strip
      point(2, "marks", {{"kind", "beacon"}}, 300, 40),   // outside it
      point(3, "dangers", {{"kind", "rock"}}, 400, -90),  // dangers count across the full width
      point(4, "dangers", {{"kind", "wreck"}, {"watlev", 3}, {"depth", 6}}, 500, 0),
      point(5, "dangers", {{"kind", "wreck"}, {"watlev", 4}, {"depth", 6}}, 600, 0),
      box(6, "depare", {{"drval1", 2}, {"drval2", 5}}, 700, 900, -300, 300),
      box(7, "depare", {{"drval1", 10}}, 1000, 1100, -300, 300),
      line(8, "overhead", {{"kind", "bridge"}, {"clr", 12}}, at(1200, -300), at(1200, 300)),
      line(9, "overhead", {{"kind", "cable"}, {"power", true}}, at(1300, -300), at(1300, 300)),
      line(10, "overhead", {{"kind", "bridge"}}, at(1400, -300), at(1400, 300)),
  };
  rows.push_back(point(11, "dangers", {{"kind", "rock"}}, 450, 0));
  rows.back().attrs = {{"CATOBS", "7"}};
  auto hs = corridor_hazards(rows, c, opt);
  std::vector<std::pair<std::int64_t, std::string>> got;
  for (auto& h : hs) got.emplace_back(h.key, h.kind);
  std::vector<std::pair<std::int64_t, std::string>> want = {
      {1, "buoy"}, {3, "rock"}, {5, "wreck"}, {6, "shallow"}, {8, "bridge"}, {9, "power line"}};
  EXPECT_EQ(got, want);
  // An area is reported where the course enters it, at its near edge, and has no sideways distance
  // when it lies across the course.
  EXPECT_NEAR(hs[3].along_m, 700, 0.01);
  EXPECT_EQ(hs[3].across_m, 0);
  EXPECT_EQ(hs[3].depth, 2);
  EXPECT_NEAR(hs[4].along_m, 1200, 0.01);
  EXPECT_EQ(hs[4].clearance, 12);
  EXPECT_FALSE(hs[5].clearance);
  // A mast of 11 m clears the 12 m bridge (12 is not below 12).
  opt.mast_height = 11;
  for (auto& h : corridor_hazards(rows, c, opt)) EXPECT_NE(h.key, 8);
  // No mast, no overhead check.
  opt.mast_height = 0;
  for (auto& h : corridor_hazards(rows, c, opt)) EXPECT_NE(h.kind, "power line");
}

// The safety depth is the line: a depth area or a danger with a charted depth counts when it
// is shallower than the setting, at any depth under it, and not at the setting itself.
TEST(Corridor, DepthsUnderTheSafetyDepthCount) {
  // Areas are judged by their shallow end: 4.9 to 10 m counts, 5 to 10 m doesn't. The obstruction
  // at 2.6 m has no watlev and counts all the same.
  Corridor c{kLon, kLat, 0, 2000, 100};
  HazardOptions opt{5, 0, false};
  std::vector<ObjectRow> rows = {
      box(1, "depare", {{"drval1", 3}, {"drval2", 5}}, 300, 400, -300, 300),
      box(2, "depare", {{"drval1", 4.9}, {"drval2", 10}}, 500, 600, -300, 300),
      box(3, "depare", {{"drval1", 5}, {"drval2", 10}}, 700, 800, -300, 300),
      point(4, "dangers", {{"kind", "rock"}, {"watlev", 3}, {"depth", 4}}, 900, 0),
      point(5, "dangers", {{"kind", "rock"}, {"watlev", 3}, {"depth", 5}}, 1000, 0),
      point(6, "dangers", {{"kind", "obstruction"}, {"depth", 2.6}}, 1100, 0),
  };
  std::vector<std::int64_t> got;
  for (auto& h : corridor_hazards(rows, c, opt)) got.push_back(h.key);
  EXPECT_EQ(got, (std::vector<std::int64_t>{1, 2, 4, 6}));
}

// The row with the higher id wins where areas overlap. First the deep area has id 2 and hides the
// shallow one; after the swap the shallow one has it and is reported.
TEST(Corridor, BetterChartGovernsOverlap) {
  Corridor c{kLon, kLat, 0, 2000, 100};
  std::vector<ObjectRow> rows = {box(1, "depare", {{"drval1", 2}}, 500, 800, -300, 300),
                                 box(2, "depare", {{"drval1", 10}}, 400, 900, -300, 300)};
  EXPECT_TRUE(corridor_hazards(rows, c, {5, 0, false}).empty());
  std::swap(rows[0].id, rows[1].id);
  EXPECT_EQ(corridor_hazards(rows, c, {5, 0, false}).size(), 1u);
}

// Distance is measured from the first pile of a group, not from the last one added. The piles at
// 110 and 120 m join the one at 100, the one at 130 starts a new group, and the one at 140 joins
// that. The post is only 1 m away but of another kind, so it stays apart.
TEST(Corridor, PilesMergeWithinThirtyMetres) {
  Corridor c{kLon, kLat, 0, 2000, 100};
  std::vector<ObjectRow> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(point(i + 1, "structures", {{"kind", "pile"}}, 100 + 10.0 * i, 0));
  rows.push_back(point(9, "structures", {{"kind", "post"}}, 100, 1));
  auto hs = corridor_hazards(rows, c, {5, 0, false});
  ASSERT_EQ(hs.size(), 3u);
  EXPECT_EQ(hs[0].key, 1);
  EXPECT_EQ(hs[1].key, 9);
  EXPECT_EQ(hs[2].key, 4);
  // Slow: dry structures are not reported.
  EXPECT_TRUE(corridor_hazards(rows, c, {5, 0, true}).empty());
}

// The area begins 100 m astern, so the boat is already in it and there is no edge ahead to warn
// of.
TEST(Corridor, StartingInsideAnAreaReportsNothing) {
  Corridor c{kLon, kLat, 0, 2000, 100};
  std::vector<ObjectRow> rows = {box(1, "depare", {{"drval1", 1}}, -100, 800, -300, 300)};
  EXPECT_TRUE(corridor_hazards(rows, c, {5, 0, false}).empty());
}

}  // namespace
}  // namespace navorin
