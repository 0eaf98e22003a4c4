/*
 * Runs the tide and current answers against the loaded station tables and checks the numbers, the
 * texts and the JSON they give. The pure steps come first: readings restated with a tide height,
 * answers computed for a point and an instant, and GeoJSON layers for the map. The handler tests
 * then drive a TidesState through begin, run and finish in mixed orders, to show that a result is
 * stored only while its sequence number is current. The last tests cover the shared cache of
 * subordinate current windows, first by counting the windows made and then from four threads at
 * once.
 */
#include "tides/answers.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <thread>

namespace navorin::tides {
namespace {

using json = nlohmann::ordered_json;

// Every call gets its instant as an argument derived from this one, so the expected values don't
// depend on when the tests run.
constexpr double kAt = 1781870400;  // 2026-06-19 12:00 UTC
const char* kSeattle = "9447130";

// Positive values lie below the chart datum and negative ones dry above it. The label decides
// where the reading ends up: without one it goes to readings, while the one labelled "Rock" goes
// to dangers.
ExplainReading depth(double v, std::optional<std::string> label = std::nullopt) {
  ExplainReading r;
  r.kind = ExplainReading::Kind::depth;
  r.value = v;
  r.label = std::move(label);
  r.datum = 12;
  return r;
}
// The first value is the shallow limit of the area and the second the deep one. Without a deep
// limit only the shallow one is known.
ExplainReading area(double a, std::optional<double> b) {
  ExplainReading r;
  r.kind = ExplainReading::Kind::area;
  r.value = a;
  r.drval2 = b;
  return r;
}
// The datum number picks the level the clearance is measured from. In the expected texts 16
// appears as MHW and 3 as MSL.
ExplainReading clearance(double v, int datum, std::string label = "Bridge") {
  ExplainReading r;
  r.kind = ExplainReading::Kind::clearance;
  r.value = v;
  r.datum = static_cast<std::uint8_t>(datum);
  r.label = std::move(label);
  return r;
}

// Works as an order check only because ordered_json keeps keys as they stand in the text. Plain
// nlohmann::json would sort them and hide a change of order.
std::vector<std::string> keys(const json& j) {
  std::vector<std::string> out;
  for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
  return out;
}

TEST(TideAnswer, RestatedReadings) {
  // The first figure serves as MSL and the second as MHW, both in metres above the depth datum,
  // and the third is missing. A missing level must make its clearances drop out rather than count
  // as zero.
  const Datums d{2.0, 1.5, std::nullopt};
  TideAnswer a;
  restate_readings(a, {depth(2.4), depth(-0.5, "Rock"), area(2, 5), clearance(12, 16), clearance(12, 21), clearance(5, 12)},
                   d, 1.0, DepthUnit::metres);
  ASSERT_EQ(a.readings.size(), 2u);
  // Depths add the tide: 2.4 + 1.0 = 3.4 m. The charted figure follows in brackets.
  EXPECT_EQ(a.readings[0], "Depth 3.4 m including estimated tide (2.4 m MLLW)");
  EXPECT_EQ(a.readings[1], "Depth at least 3 m including estimated tide (at least 2 m MLLW)");
  ASSERT_EQ(a.dangers.size(), 1u);
  EXPECT_EQ(a.dangers[0].what, "Rock");
  // The charted figure of a drying danger is written without its sign. With the tide, -0.5 + 1.0
  // leaves 0.5 m of water over it.
  EXPECT_EQ(a.dangers[0].charted, "0.5 m");
  EXPECT_EQ(a.dangers[0].text, "Depth 0.5 m including estimated tide (dries 0.5 m MLLW)");
  // Above MHW restated; MHHW missing at the station and MLLW are skipped.
  ASSERT_EQ(a.clearances.size(), 1u);
  // A clearance is moved to the depth datum and loses the tide: 12 + 1.5 - 1.0 = 12.5 m.
  EXPECT_EQ(a.clearances[0].text, "12.5 m clearance including estimated tide (12 m MHW)");
  EXPECT_EQ(a.clearances[0].charted, "12 m");

  TideAnswer low;
  restate_readings(low, {depth(-0.5), depth(0.0), area(-1, std::nullopt), area(2.0, 2.04), area(2.0, 2.1)}, d, 0.3,
                   DepthUnit::metres);
  ASSERT_EQ(low.readings.size(), 3u);  // never more than three
  // -0.5 + 0.3 = -0.2 m is still above water, so the text says dry instead of giving a negative
  // depth.
  EXPECT_EQ(low.readings[0], "Dry with the estimated tide (dries 0.5 m MLLW)");
  EXPECT_EQ(low.readings[1], "Depth 0.3 m including estimated tide (0 m MLLW)");
  // An area with only its shallow limit above water is just possibly dry: -1 + 0.3 = -0.7 m at the
  // worst spot, with deeper parts unknown.
  EXPECT_EQ(low.readings[2], "May be dry with the estimated tide (dries up to 1 m MLLW)");
  // A clearance the tide closes reads 0, never negative; feet where depths are in fathoms.
  TideAnswer high;
  // At 2.5 m of tide the first clearance works out at 0.5 + 1.5 - 2.5 = -0.5 m and is held at 0.
  // The second is 12 + 2.0 - 2.5 = 11.5 m, about 37.7 ft, written as 38 ft.
  restate_readings(high, {clearance(0.5, 16), clearance(12, 3)}, d, 2.5, DepthUnit::fathoms);
  ASSERT_EQ(high.clearances.size(), 2u);
  EXPECT_EQ(high.clearances[0].text, "0 ft clearance including estimated tide (2 ft MHW)");
  EXPECT_EQ(high.clearances[1].text, "38 ft clearance including estimated tide (39 ft MSL)");

  TideAnswer bounds;
  restate_readings(bounds, {depth(0.0), area(2.0, 2.04), area(2.0, 2.04), area(2.0, 2.1)}, d, 0.0, DepthUnit::metres);
  ASSERT_EQ(bounds.readings.size(), 3u);  // the repeat is dropped and does not count
  // Exactly zero water counts as dry, so the boundary belongs to the dry side.
  EXPECT_EQ(bounds.readings[0], "Dry with the estimated tide (0 m MLLW)");
  // An area from 2.0 to 2.04 m reads as a single depth, while one from 2.0 to 2.1 m keeps its "at
  // least".
  EXPECT_EQ(bounds.readings[1], "Depth 2 m including estimated tide (2 m MLLW)");
  EXPECT_EQ(bounds.readings[2], "Depth at least 2 m including estimated tide (at least 2 m MLLW)");
}

TEST(TideAnswer, ComputedForSeattle) {
  const TideTable* t = tide_table();
  ASSERT_TRUE(t);
  const auto* s = t->station(kSeattle);
  ASSERT_TRUE(s);
  // The point lies 0.01 degrees of latitude, about 1.1 km, north of the station, and the station
  // distance is 0. That makes it a plain chart point, which needs at least one reading to get an
  // answer.
  TideAtFields f{s->lat + 0.01, s->lon, std::nullopt, 0.0, kAt - 3600, kAt + 86400};
  // No readings and no tap on a station: nothing.
  EXPECT_FALSE(compute_tide_answer(f, {}, DepthUnit::metres, f.lat, f.lon, kAt));
  const auto a = compute_tide_answer(f, {depth(3.0)}, DepthUnit::metres, f.lat, f.lon, kAt);
  ASSERT_TRUE(a);
  EXPECT_LE(a->stations.size(), 3u);
  // Without a picked station the nearest candidate is chosen, which relies on the list being
  // sorted by distance.
  EXPECT_EQ(a->chosen, a->stations.front().id);
  for (std::size_t i = 1; i < a->stations.size(); ++i)
    EXPECT_LE(a->stations[i - 1].distance_m, a->stations[i].distance_m);
  ASSERT_TRUE(a->height_m);
  // Heights are rounded to the millimetre, so the raw table height has to be rounded the same way
  // before an exact comparison.
  EXPECT_EQ(*a->height_m, std::round(*t->height(a->chosen, kAt) * 1000) / 1000);
  // One point every 600 s plus the end point: the window is 90000 s long, giving 150 + 1 = 151
  // points. The ceil adds a point for a last, shorter step, so the curve always ends exactly at
  // the window's end.
  ASSERT_EQ(a->curve.size(), static_cast<std::size_t>(std::ceil((f.to - f.from) / 600)) + 1);
  EXPECT_EQ(a->curve.back().first, f.to);
  ASSERT_TRUE(a->next);
  // The half second of slack here and on the turns lets an event time rounded to a whole second
  // fall just outside the bound.
  EXPECT_GE(a->next->unix, kAt - 0.5);
  for (const auto& e : a->turns) EXPECT_TRUE(e.unix >= f.from - 0.5 && e.unix <= f.to + 0.5);
  EXPECT_EQ(a->readings.size(), 1u);

  // Picking a station among the candidates, and one that is not among them.
  if (a->stations.size() > 1) {
    TideAtFields g = f;
    g.station = a->stations[1].id;
    EXPECT_EQ(compute_tide_answer(g, {depth(3.0)}, DepthUnit::metres, f.lat, f.lon, kAt)->chosen, a->stations[1].id);
  }
  TideAtFields far = f;
  far.station = "1612340";  // Honolulu
  // A picked station that isn't a candidate for this point is ignored, and the choice falls back
  // to the nearest one.
  EXPECT_EQ(compute_tide_answer(far, {depth(3.0)}, DepthUnit::metres, f.lat, f.lon, kAt)->chosen, a->chosen);

  // A tap on the station itself; a subordinate station names its reference.
  TideAtFields tap{s->lat, s->lon, std::nullopt, 500.0, kAt, kAt + 3600};
  // With a distance given, a tap on the station gets an answer even without readings.
  const auto on = compute_tide_answer(tap, {}, DepthUnit::metres, tap.lat, tap.lon, kAt);
  ASSERT_TRUE(on);
  EXPECT_EQ(on->chosen, kSeattle);
  EXPECT_FALSE(on->follows);
  for (const auto& st : t->stations())
    if (!st.harmonic) {
      TideAtFields sub_tap{st.lat, st.lon, std::nullopt, 1.0, kAt, kAt + 3600};
      const auto sa = compute_tide_answer(sub_tap, {}, DepthUnit::metres, st.lat, st.lon, kAt);
      ASSERT_TRUE(sa);
      // Another station can win the tap, for instance one at the same position, so the reference
      // name is compared only when the tapped station itself was chosen.
      if (sa->chosen == st.id) {
        EXPECT_EQ(*sa->follows, prettify_station_name(t->station(st.reference)->name));
        break;
      }
    }

  // Far out at sea: nothing within 92.6 km.
  EXPECT_FALSE(compute_tide_answer(f, {depth(3.0)}, DepthUnit::metres, 40.0, -140.0, kAt));
  // Windows: empty, reversed or over three days give nothing; exactly three days is fine.
  for (double span : {0.0, -600.0, 259201.0}) {
    // The start stays fixed and only the end moves. 259201 s is one second more than 3 * 86400, so
    // it sits just past the longest window allowed.
    TideAtFields w = f;
    w.to = w.from + span;
    EXPECT_FALSE(compute_tide_answer(w, {depth(3.0)}, DepthUnit::metres, f.lat, f.lon, kAt)) << span;
  }
  TideAtFields three = f;
  three.to = three.from + 259200;
  EXPECT_TRUE(compute_tide_answer(three, {depth(3.0)}, DepthUnit::metres, f.lat, f.lon, kAt));
}

TEST(TideAnswer, JsonKeysInOrder) {
  const auto* s = tide_table()->station(kSeattle);
  TideAtFields tap{s->lat, s->lon, std::nullopt, 500.0, kAt, kAt + 3600};
  auto a = *compute_tide_answer(tap, {}, DepthUnit::metres, tap.lat, tap.lon, kAt);
  // compute_tide_answer takes no sequence number, so one is set by hand to see it written.
  a.seq = 7;
  const json j = json::parse(tide_answer_json(a));
  // This station follows no other, yet "follows" is still among the keys: a tide answer keeps its
  // keys when a value is missing.
  EXPECT_EQ(keys(j), (std::vector<std::string>{"seq", "lat", "lon", "readings", "clearances", "dangers", "stations",
                                               "chosen", "follows", "at", "height_m", "next", "from", "to", "curve",
                                               "turns"}));
  EXPECT_EQ(j["seq"], 7);
  EXPECT_EQ(keys(j["stations"][0]), (std::vector<std::string>{"id", "name", "state", "lat", "lon", "distance_m"}));
  EXPECT_EQ(keys(j["next"]), (std::vector<std::string>{"unix", "height_m", "high"}));
  EXPECT_EQ(j["next"]["unix"].get<double>(), std::round(j["next"]["unix"].get<double>()));
}

TEST(ChartTide, PlainAndDetailed) {
  const auto* s = tide_table()->station(kSeattle);
  // Without detail the JSON has only four keys. The optional ones are left out altogether, unlike
  // in the tide answer.
  const auto plain = compute_chart_tide(std::nullopt, false, 0, 0, s->lat, s->lon, kAt);
  ASSERT_TRUE(plain);
  EXPECT_EQ(keys(json::parse(chart_tide_json(*plain))),
            (std::vector<std::string>{"height_m", "station", "at", "distance_m"}));
  EXPECT_EQ(plain->distance_m, 0);
  // Missing spans default to 6 hours before and 12 hours after, returned in seconds.
  const auto [before, after] = tide_chart_spans(std::nullopt, std::nullopt);
  EXPECT_EQ(before, 6 * 3600.0);
  EXPECT_EQ(after, 12 * 3600.0);
  // The before span is capped at 24 hours and the after span is raised to at least 1 hour, so 30
  // and 0.5 become 24 and 1.
  EXPECT_EQ(tide_chart_spans(30.0, 0.5), std::make_pair(24 * 3600.0, 3600.0));
  // A negative before span becomes 0, while NaN is treated as missing and takes the default
  // instead of passing through the clamp.
  EXPECT_EQ(tide_chart_spans(-3.0, NAN), std::make_pair(0.0, 12 * 3600.0));
  const auto detail = compute_chart_tide(std::string(kSeattle), true, before, after, s->lat, s->lon, kAt);
  ASSERT_TRUE(detail);
  EXPECT_EQ(keys(json::parse(chart_tide_json(*detail))),
            (std::vector<std::string>{"height_m", "station", "at", "distance_m", "rising", "next", "curve", "turns"}));
  // 6 + 12 hours are 64800 s, which in steps of 600 s gives 108 + 1 = 109 points.
  EXPECT_EQ(detail->curve.size(), 109u);
  EXPECT_EQ(detail->curve.front().first, kAt - before);
  // Rising means that the water stands higher ten minutes later than at the instant itself.
  EXPECT_EQ(*detail->rising, *tide_table()->height(kSeattle, kAt + 600) > *tide_table()->height(kSeattle, kAt));
  // A known station far away still answers, with its distance.
  const auto far = compute_chart_tide(std::string(kSeattle), false, 0, 0, 37.8, -122.4, kAt);
  ASSERT_TRUE(far);
  EXPECT_NEAR(far->distance_m, 1094000, 10000);
  EXPECT_FALSE(compute_chart_tide(std::nullopt, false, 0, 0, 40.0, -140.0, kAt));
}

TEST(TideStationsLayer, EveryStationAsAPoint) {
  const std::string text = tide_stations_geojson();
  // A search with rfind from position 0 can only match at the start, so this pins the first bytes
  // of the text, key order included.
  EXPECT_EQ(text.rfind(R"({"features":[{"geometry":{"coordinates":[)", 0), 0u);
  const json j = json::parse(text);
  EXPECT_EQ(keys(j), (std::vector<std::string>{"features", "type"}));
  ASSERT_EQ(j["features"].size(), tide_table()->stations().size());
  EXPECT_EQ(keys(j["features"][0]), (std::vector<std::string>{"geometry", "properties", "type"}));
  // GeoJSON puts longitude before latitude, and the features follow the table's station order.
  EXPECT_EQ(j["features"][0]["geometry"]["coordinates"][0], tide_table()->stations()[0].lon);
}

TEST(TideHandlers, SequenceNumbersDropLateAnswers) {
  TidesState st;
  const auto* s = tide_table()->station(kSeattle);
  TideAtFields f{s->lat, s->lon, std::nullopt, 500.0, kAt, kAt + 3600};
  // Refused asks change nothing.
  for (auto bad : {TideAtFields{91, 0, {}, {}, kAt, kAt + 1}, TideAtFields{0, 181, {}, {}, kAt, kAt + 1},
                   TideAtFields{0, 0, {}, {}, kAt, kAt}, TideAtFields{0, 0, {}, {}, kAt, kAt + 259201},
                   TideAtFields{NAN, 0, {}, {}, kAt, kAt + 1}})
    EXPECT_FALSE(begin_tide_at(st, bad, {}, DepthUnit::metres, kAt));
  // A refused ask must not raise the number, or it would make the answer of an earlier, valid ask
  // still being computed count as late.
  EXPECT_EQ(st.tide_seq, 0u);
  const auto first = begin_tide_at(st, f, {}, DepthUnit::metres, kAt);
  const auto second = begin_tide_at(st, f, {}, DepthUnit::metres, kAt);
  ASSERT_TRUE(first && second);
  finish_tide_at(st, second->seq, run_tide_at(*second));
  ASSERT_TRUE(st.tide);
  EXPECT_EQ(st.tide->seq, second->seq);
  finish_tide_at(st, first->seq, std::nullopt);  // late: dropped
  EXPECT_TRUE(st.tide);
  const auto explain = begin_explain_tide(st);
  // The explain job draws from the same counter as tide_at, so whichever was asked last owns the
  // tide answer.
  EXPECT_EQ(explain, second->seq + 1);
  tide_clear(st);
  EXPECT_EQ(tide_section_json(st), "null");
  // Emptying the answer isn't enough: tide_clear must also retire the number in use, or this job
  // would bring the cleared card back.
  finish_tide_at(st, explain, run_tide_at(*second));  // cleared meanwhile: dropped
  EXPECT_FALSE(st.tide);

  // Chart tides per view: an older job never overwrites or clears a newer answer.
  TideChartFields c;
  c.lat = s->lat;
  c.lon = s->lon;
  // Both jobs are begun before either finishes, and the newer one finishes first. Their instants
  // differ by 60 s, so the stored "at" tells whose answer was kept.
  const auto old_job = begin_tide_chart(st, c, kAt);
  const auto new_job = begin_tide_chart(st, c, kAt + 60);
  finish_tide_chart(st, *new_job, run_tide_chart(*new_job));
  finish_tide_chart(st, *old_job, run_tide_chart(*old_job));
  finish_tide_chart(st, *old_job, std::nullopt);
  const json views = json::parse(chart_tide_section_json(st));
  ASSERT_TRUE(views.contains("home"));
  EXPECT_EQ(views["home"]["at"], kAt + 60);
  const auto empty_job = begin_tide_chart(st, c, kAt);
  finish_tide_chart(st, *empty_job, std::nullopt);  // the current job finds nothing: emptied
  // A view whose entry holds no answer is left out of the section rather than written as null.
  EXPECT_EQ(chart_tide_section_json(st), "{}");
  c.lat = 95;
  EXPECT_FALSE(begin_tide_chart(st, c, kAt));
}

TEST(ViewAnswers, AskPutClearRemove) {
  ViewAnswers<int> v;
  const auto a = v.ask("b");
  const auto b = v.ask("a");
  EXPECT_TRUE(v.put("b", a, 1));
  EXPECT_TRUE(v.put("a", b, 2));
  const auto c = v.ask("b");  // keeps its old answer under the new number
  EXPECT_EQ(*v.find("b")->answer, 1);
  // The number from the first ask went stale with the second ask, although no newer answer has
  // been put yet.
  EXPECT_FALSE(v.put("b", a, 3));
  EXPECT_TRUE(v.put("b", c, 4));
  v.clear("b");
  // Clearing empties the answer but keeps the entry, and it retires the number, so the put with c
  // that follows is refused.
  EXPECT_FALSE(v.find("b")->answer);
  EXPECT_FALSE(v.put("b", c, 5));
  v.remove("a");
  EXPECT_FALSE(v.find("a"));
  // A put never creates an entry: a view that was not asked for, or has been removed, takes no
  // answer.
  EXPECT_FALSE(v.put("zzz", 1, 1));
  EXPECT_EQ(v.entries().begin()->first, "b");
}

TEST(CurrentAnswer, ComputedAndWritten) {
  const CurrentTable* t = current_table();
  ASSERT_TRUE(t);
  const CurrentStation* s = t->station("ACT1616");
  ASSERT_TRUE(s);
  const double from = kAt - 3600, to = kAt + 86400;
  // The point is the station's own position, well inside the 1000 m reach.
  auto a = compute_current_answer(1000, from, to, DepthUnit::feet, s->lat, s->lon, kAt);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->id, "ACT1616");
  EXPECT_FALSE(a->estimated);
  ASSERT_TRUE(a->kn);
  EXPECT_EQ(a->curve.back().first, to);
  ASSERT_TRUE(a->next);
  EXPECT_GT(a->next->unix, kAt);
  // An event exactly at the instant is not "next".
  const auto again = compute_current_answer(1000, from, to, DepthUnit::feet, s->lat, s->lon, a->next->unix);
  EXPECT_GT(again->next->unix, a->next->unix);
  a->seq = 3;
  const json j = json::parse(current_answer_json(*a));
  EXPECT_EQ(keys(j), (std::vector<std::string>{"seq", "lat", "lon", "id", "name", "estimated", "depth", "flood_deg",
                                               "ebb_deg", "slack_kn", "at", "kn", "from", "to", "curve", "events",
                                               "next"}));
  // The slack limit in knots is not a field of CurrentAnswer; the writer adds it for the reader of
  // the JSON.
  EXPECT_EQ(j["slack_kn"], 0.3);
  EXPECT_TRUE(j["depth"].is_null());
  EXPECT_EQ(keys(j["next"]), (std::vector<std::string>{"unix", "kind", "kn"}));
  for (const auto& e : j["events"]) {
    const std::string kind = e["kind"];
    EXPECT_TRUE(kind == "slack" || kind == "flood" || kind == "ebb");
    if (kind == "slack") {
      EXPECT_EQ(e["kn"], 0);
    } else if (kind == "ebb") {
      // Speeds carry the direction in their sign: ebb is negative, and slack is written as exactly
      // 0.
      EXPECT_LT(e["kn"].get<double>(), 0);
    }
  }
  // 0.1 degrees of latitude is about 11 km, far outside a reach of 1 m, so no station is found.
  EXPECT_FALSE(compute_current_answer(1, from, to, DepthUnit::feet, s->lat + 0.1, s->lon, kAt));
}

TEST(CurrentHandlers, OutdatedViewJobNeverClearsANewerAnswer) {
  TidesState st;
  const CurrentStation* s = current_table()->station("ACT1616");
  CurrentAtFields f{s->lat, s->lon, 1000, kAt, kAt + 3600};
  // The reach must be greater than zero. NaN has to be refused as well, and a test such as reach
  // <= 0 alone would let it through.
  for (double reach : {0.0, -5.0, std::nan("")}) {
    CurrentAtFields bad = f;
    bad.reach_m = reach;
    EXPECT_FALSE(begin_current_at(st, bad, DepthUnit::metres, kAt));
    EXPECT_FALSE(begin_current_view(st, "tile", bad, DepthUnit::metres, kAt));
  }
  const auto old_job = begin_current_view(st, "tile", f, DepthUnit::metres, kAt);
  const auto new_job = begin_current_view(st, "tile", f, DepthUnit::metres, kAt + 60);
  finish_current_view(st, *new_job, run_current(*new_job));
  finish_current_view(st, *old_job, std::nullopt);  // outdated and empty: the newer answer stays
  finish_current_view(st, *old_job, run_current(*old_job));
  json views = json::parse(current_views_section_json(st));
  ASSERT_TRUE(views.contains("tile"));
  EXPECT_EQ(views["tile"]["seq"], new_job->seq);
  EXPECT_EQ(views["tile"]["at"], kAt + 60);
  const auto empty_job = begin_current_view(st, "tile", f, DepthUnit::metres, kAt);
  finish_current_view(st, *empty_job, std::nullopt);  // the current job finds nothing: emptied
  EXPECT_EQ(current_views_section_json(st), "{}");

  const auto a1 = begin_current_at(st, f, DepthUnit::metres, kAt);
  const auto a2 = begin_current_at(st, f, DepthUnit::metres, kAt);
  finish_current_at(st, *a1, run_current(*a1));
  // The first job did find an answer, but the second ask had already replaced its number, so
  // nothing is stored.
  EXPECT_FALSE(st.current);
  finish_current_at(st, *a2, run_current(*a2));
  ASSERT_TRUE(st.current);
  EXPECT_EQ(st.current->seq, a2->seq);
  current_clear(st);
  EXPECT_EQ(current_section_json(st), "null");
  remove_view(st, "tile");
  // remove_view takes the whole entry away, where an empty result had left it in place without an
  // answer.
  EXPECT_FALSE(st.current_views.find("tile"));
}

TEST(CurrentArrows, BoxesHeadingsAndCache) {
  // Zero speed takes the flood direction, and only negative speeds take the ebb.
  EXPECT_EQ(arrow_heading(0.0, 37, 217), 37);
  EXPECT_EQ(arrow_heading(-0.1, 37, 217), 217);
  // Directions are first brought into the circle, so -10 becomes 350, and then rounded. That order
  // is why 359.6 gives 360 and not 0.
  EXPECT_EQ(arrow_heading(1.0, -10, 170), 350);
  EXPECT_EQ(arrow_heading(1.0, 359.6, 170), 360);

  const CurrentTable* t = current_table();
  // Across the 180th meridian: west 170, east -170.
  const auto [across, n_across] = currents_map_geojson(170, -90, -170, 90, kAt);
  const json a = json::parse(across);
  EXPECT_EQ(a["features"].size(), n_across);
  for (const auto& f : a["features"]) {
    const double lon = f["geometry"]["coordinates"][0];
    EXPECT_TRUE(lon >= 170 || lon <= -170) << lon;
  }
  // The west edge may lie beyond -180. The longitudes written must still be at or west of -170, so
  // a point written as 175 would fail here.
  const auto [west, n_west] = currents_map_geojson(-190, -90, -170, 90, kAt);
  const json w_features = json::parse(west)["features"];
  EXPECT_EQ(w_features.size(), n_west);
  for (const auto& f : w_features) EXPECT_LE(f["geometry"]["coordinates"][0].get<double>(), -170);
  // The whole world: the first 700 stations only.
  const auto [world, n_world] = currents_map_geojson(-180, -90, 180, 90, kAt);
  EXPECT_LE(n_world, 700u);
  // The count can stay below the limit of 700 because a station may yield no arrow.
  EXPECT_GT(n_world, 600u);
  const json w = json::parse(world);
  EXPECT_EQ(keys(w), (std::vector<std::string>{"features", "type"}));
  EXPECT_EQ(keys(w["features"][0]["properties"]), (std::vector<std::string>{"heading", "kind", "kn", "trend"}));
  EXPECT_EQ(w["features"][0]["geometry"]["coordinates"][0], t->stations()[0].lon);
  for (const auto& f : w["features"]) {
    const double kn = f["properties"]["kn"];
    EXPECT_EQ(kn, std::round(kn * 10) / 10);
    EXPECT_LT(json(kn).dump().size(), 6u) << kn;  // written as 1.2, not 1.2000000000000002
  }

  // A subordinate station's window is made once for instants a day apart, again three days on.
  const CurrentStation* sub = nullptr;
  for (const auto& s : t->stations())
    if (s.subordinate) {
      sub = &s;
      break;
    }
  ASSERT_TRUE(sub);
  clear_subordinate_series_cache();
  // The counter is read after the clearing and compared by difference, so the test holds whether
  // or not clearing resets it.
  const auto made = subordinate_series_cache_stats().windows_made;
  const auto f1 = current_station_feature(*sub, kAt);
  ASSERT_TRUE(f1);
  EXPECT_NE(f1->find("\"kind\":\"subordinate\""), std::string::npos);
  // Same station, one day on: the window made for the first instant still covers this one.
  current_station_feature(*sub, kAt + 86400);
  EXPECT_EQ(subordinate_series_cache_stats().windows_made, made + 1);
  current_station_feature(*sub, kAt + 3 * 86400);
  EXPECT_EQ(subordinate_series_cache_stats().windows_made, made + 2);

  // State and getter: seq, at and count per view; the text through the getter.
  TidesState st;
  CurrentsMapFields box{"chart", -71, 41, -69, 43};
  const auto job = begin_currents_map(st, box, kAt);
  ASSERT_TRUE(job);
  EXPECT_TRUE(currents_map_still_wanted(st, *job));
  const auto newer = begin_currents_map(st, box, kAt);
  EXPECT_FALSE(currents_map_still_wanted(st, *job));
  // The outdated job runs to the end here, to show that finish drops its arrows even when the
  // check before the work was skipped.
  finish_currents_map(st, *job, run_currents_map(*job));
  EXPECT_EQ(current_arrows_json(st, "chart"), "");
  const auto arrows = run_currents_map(*newer);
  finish_currents_map(st, *newer, arrows);
  EXPECT_EQ(current_arrows_json(st, "chart"), arrows.geojson);
  const json section = json::parse(current_arrows_section_json(st));
  // The section carries only the figures. The GeoJSON text stays out of the state document and is
  // fetched through the getter.
  EXPECT_EQ(keys(section["chart"]), (std::vector<std::string>{"seq", "at", "count"}));
  EXPECT_EQ(section["chart"]["count"], arrows.count);
  currents_map_clear(st, "chart");
  EXPECT_EQ(current_arrows_json(st, "chart"), "");
  EXPECT_EQ(current_arrows_section_json(st), "{}");
  // Without a position there is no sky to compute. With one, the pair holds latitude first, then
  // longitude.
  EXPECT_EQ(sky_section_json(st, std::nullopt, kAt), "null");
  EXPECT_EQ(sky_section_json(st, std::make_pair(47.6, -122.3), kAt).rfind("{\"at\":", 0), 0u);
  CurrentsMapFields bad{"chart", -361, 41, -69, 43};
  EXPECT_FALSE(begin_currents_map(st, bad, kAt));
}

TEST(CurrentArrows, JobsInParallelGiveTheSameArrows) {
  // Starting with an empty cache makes the four jobs need the same windows at the same time,
  // instead of only reading finished ones.
  clear_subordinate_series_cache();
  const double at = kAt + 12345;
  // The vector has its full size before the threads start, and each thread writes only its own
  // element, so the texts need no lock. The index is captured by value because the loop changes it
  // while threads run.
  std::vector<std::string> texts(4);
  std::vector<std::thread> jobs;
  for (std::size_t i = 0; i < texts.size(); ++i)
    jobs.emplace_back([&, i] { texts[i] = currents_map_geojson(-125, 30, -115, 50, at).first; });
  // All threads must be joined before the texts are read, and before the vector they write to goes
  // out of scope.
  for (auto& j : jobs) j.join();
  // Made after the parallel jobs from the windows they left behind, so equal texts also show that
  // kept windows give the same arrows as new ones.
  const std::string alone = currents_map_geojson(-125, 30, -115, 50, at).first;
  for (const auto& t : texts) EXPECT_EQ(t, alone);
}

}  // namespace
}  // namespace navorin::tides
