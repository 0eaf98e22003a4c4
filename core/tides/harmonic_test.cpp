#include "tides/harmonic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace navorin::tides {
namespace {

// 2026-01-01 00:00 UTC and friends.
constexpr double k2026 = 1767225600;
constexpr double k2027 = 1798761600;

Predictor single(const char* name, double amplitude, double mean = 0, double phase = 0) {
  Predictor p;
  p.terms.push_back({find_constituent(name), amplitude, phase});
  p.mean = mean;
  return p;
}

TEST(Constituents, TableAndLookup) {
  std::set<std::string_view> names;
  for (const auto& c : constituents()) names.insert(c.name);
  EXPECT_EQ(names.size(), 37u);
  ASSERT_NE(find_constituent("M2"), nullptr);
  EXPECT_EQ(find_constituent("m2"), nullptr);  // exact, case-sensitive
  EXPECT_EQ(find_constituent("SIGMA1"), nullptr);
  // MSF takes M2's factor with its angle negated; 2MK3 combines M2 twice against K1.
  const AstroArguments a = astro_arguments(k2026);
  const NodeFactor m2 = node_factor(NodeFactorKind::M2, a.N, a.p);
  const NodeFactor k1 = node_factor(NodeFactorKind::K1, a.N, a.p);
  const NodeFactor msf = constituent_node_factor(*find_constituent("MSF"), a);
  const NodeFactor mk3 = constituent_node_factor(*find_constituent("2MK3"), a);
  EXPECT_DOUBLE_EQ(msf.f, m2.f);
  EXPECT_DOUBLE_EQ(msf.u_deg, -m2.u_deg);
  EXPECT_NEAR(mk3.f, m2.f * m2.f * k1.f, 1e-12);
  EXPECT_NEAR(mk3.u_deg, 2 * m2.u_deg - k1.u_deg, 1e-12);
  const NodeFactor s2 = constituent_node_factor(*find_constituent("S2"), a);
  EXPECT_EQ(s2.f, 1.0);
  EXPECT_EQ(s2.u_deg, 0.0);
}

// Node factors at the middle of a year against the table of node factors by year in
// xtide-data's harmonics file (dumped with restore_tide_db), across half a nodal cycle: a
// wrong term in one constituent's factor shows here.
TEST(Constituents, NodeFactorsAgreeWithXtidesTable) {
  struct Case { const char* name; double jan1; double f; };
  constexpr double k2030 = 1893456000, k2034 = 2019686400;
  const Case cases[] = {
      {"K1", k2026, 1.1031}, {"K1", k2030, 0.9845}, {"K1", k2034, 0.8818},
      {"O1", k2026, 1.1668}, {"O1", k2030, 0.9745}, {"O1", k2034, 0.8059},
      {"M2", k2026, 0.9674}, {"M2", k2030, 1.0098}, {"M2", k2034, 1.0378},
  };
  for (const Case& k : cases) {
    const NodeFactor nf = constituent_node_factor(*find_constituent(k.name), astro_arguments(mid_year(k.jan1)));
    EXPECT_NEAR(nf.f, k.f, 0.002) << k.name << " from " << k.jan1;
  }
}

TEST(Constituents, MidYear) {
  const double mid2026 = 1782993600;  // 2026-07-02 12:00 UTC
  EXPECT_EQ(mid_year(k2026), mid2026);
  EXPECT_EQ(mid_year(k2027 - 1), mid2026);
  EXPECT_EQ(mid_year(k2027), 1814529600);            // 2027-07-02 12:00
  EXPECT_EQ(mid_year(1704067200), 1719878400);       // 2024-01-01 gives 2024-07-02 00:00
  EXPECT_EQ(mid_year(1735689599), 1719878400);       // 2024-12-31 23:59:59
  EXPECT_EQ(mid_year(-1), mid_year(-86400 * 100.0));  // 1969
}

TEST(Predictor, WithoutTermsIsItsMean) {
  Predictor p;
  p.mean = 1.25;
  EXPECT_EQ(p.value_at(k2026), 1.25);
  EXPECT_TRUE(p.extremes(k2026, k2026 + 86400).empty());
  EXPECT_TRUE(p.current_events(k2026, k2026 + 86400).empty());
  EXPECT_TRUE(std::isnan(single("M2", 1).value_at(NAN)));
}

TEST(Predictor, ExtremesAlternateAndKeepTheirWindow) {
  const Predictor p = single("M2", 1.0, 2.0);
  const auto ev = p.extremes(k2026, k2026 + 3 * 86400);
  ASSERT_GE(ev.size(), 10u);
  for (std::size_t i = 0; i < ev.size(); ++i) {
    EXPECT_NEAR(ev[i].height_m, ev[i].high ? 2 + 0.967 : 2 - 0.967, 0.01);
    EXPECT_EQ(ev[i].height_m, p.value_at(ev[i].unix));
    if (i) {
      EXPECT_NE(ev[i].high, ev[i - 1].high);
      EXPECT_NEAR(ev[i].unix - ev[i - 1].unix, 12.4206 * 3600 / 2, 60);
    }
  }
  // An event just inside either end is kept; one just outside is dropped.
  const double h = ev[3].unix;
  // (Another sampling grid refines the instant to within a few milliseconds.)
  EXPECT_NEAR(p.extremes(h - 0.5, h + 3600).front().unix, h, 0.01);
  EXPECT_NEAR(p.extremes(h - 3600, h + 0.5).back().unix, h, 0.01);
  for (const auto& e : p.extremes(h + 0.5, h + 3600)) EXPECT_GT(std::fabs(e.unix - h), 1);
  for (const auto& e : p.extremes(h - 3600, h - 0.5)) EXPECT_GT(std::fabs(e.unix - h), 1);
  EXPECT_TRUE(p.extremes(k2026 + 2000, k2026).empty());
  EXPECT_TRUE(p.extremes(k2026, INFINITY).empty());
}

TEST(Predictor, ExtremesAcrossNewYearUseEachYearsFactors) {
  const Predictor p = single("K1", 1.0);
  const auto ev = p.extremes(k2027 - 2 * 86400, k2027 + 2 * 86400);
  ASSERT_GE(ev.size(), 6u);
  // Each event is a turning point of the curve of its own year.
  for (const auto& e : ev) {
    const double here = p.value_at(e.unix);
    EXPECT_EQ(e.height_m, here);
    if (e.high) {
      EXPECT_GE(here, p.value_at(e.unix - 60));
      EXPECT_GE(here, p.value_at(e.unix + 60));
    } else {
      EXPECT_LE(here, p.value_at(e.unix - 60));
      EXPECT_LE(here, p.value_at(e.unix + 60));
    }
  }
}

// The sums take their terms eight, four and one at a time, and the search settles its highs
// and lows in batches: with 3, 6 and all 37 terms, a year's events are turning points whose
// heights are value_at's own, and a timeline's values agree with value_at. (Near New Year a
// high or low may be settled with the next year's factors: the turning points are looked at
// away from it.)
TEST(Predictor, ManyTermsAgreeWithTheirValueAt) {
  for (std::size_t count : {3u, 6u, 37u}) {
    SCOPED_TRACE(count);
    Predictor p;
    p.mean = 1.5;
    for (std::size_t i = 0; i < count; ++i) {
      const Constituent& c = constituents()[i];
      p.terms.push_back({&c, i == 0 ? 1.0 : 0.4 / static_cast<double>(i + 1), 37.0 * static_cast<double>(i)});
    }
    const auto ev = p.extremes(k2026, k2027);
    ASSERT_GE(ev.size(), 600u);
    for (std::size_t i = 0; i < ev.size(); ++i) {
      const TideEvent& e = ev[i];
      EXPECT_EQ(e.height_m, p.value_at(e.unix));
      if (i) {
        EXPECT_NE(e.high, ev[i - 1].high);
      }
      if (e.unix > k2027 - 3600) continue;
      const double before = p.value_at(e.unix - 60), after = p.value_at(e.unix + 60);
      if (e.high) {
        EXPECT_GE(e.height_m, std::max(before, after));
      } else {
        EXPECT_LE(e.height_m, std::min(before, after));
      }
    }
    std::vector<double> times;
    for (double t = k2026; t < k2026 + 10 * 86400; t += 600) times.push_back(t);
    const auto values = p.values(times);
    for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(values[i], p.value_at(times[i]), 1e-9);
  }
}

TEST(Predictor, CurrentEventsOfReversingAndOneWayCurrents) {
  const Predictor tidal = single("M2", 2.0);
  const auto ev = tidal.current_events(k2026, k2026 + 86400);
  ASSERT_GE(ev.size(), 8u);
  for (std::size_t i = 0; i < ev.size(); ++i) {
    if (i) {
      EXPECT_LE(ev[i - 1].unix, ev[i].unix);
    }
    switch (ev[i].kind) {
      case CurrentEventKind::SlackToFlood:
      case CurrentEventKind::SlackToEbb: EXPECT_EQ(ev[i].kn, 0); EXPECT_NEAR(tidal.value_at(ev[i].unix), 0, 0.002); break;
      case CurrentEventKind::MaxFlood: EXPECT_GT(ev[i].kn, 1.9); break;
      case CurrentEventKind::MaxEbb: EXPECT_LT(ev[i].kn, -1.9); break;
    }
  }
  EXPECT_GE(ev.front().unix, k2026 - 360);
  EXPECT_LE(ev.back().unix, k2026 + 86400 + 360);

  // Never reversing: no slack, and its weakest moments (minima above zero) are no ebb.
  const Predictor oneway = single("M2", 1.0, 3.0);
  for (const auto& e : oneway.current_events(k2026, k2026 + 86400)) EXPECT_EQ(e.kind, CurrentEventKind::MaxFlood);
  // An ebb that weakens without turning gives no flood.
  const Predictor ebbing = single("M2", 1.0, -3.0);
  for (const auto& e : ebbing.current_events(k2026, k2026 + 86400)) EXPECT_EQ(e.kind, CurrentEventKind::MaxEbb);
  // A speed of exactly zero is not negative: no slack.
  Predictor still;
  EXPECT_TRUE(still.current_events(k2026, k2026 + 86400).empty());
}

TEST(Predictor, TurnsAndTrend) {
  const Predictor p = single("M2", 2.0);
  const auto ev = p.current_events(k2026, k2026 + 86400);
  const CurrentEvent* slack = nullptr;
  const CurrentEvent* peak = nullptr;
  for (const auto& e : ev) {
    if (!slack && e.kind == CurrentEventKind::SlackToFlood) slack = &e;
    if (slack && !peak && e.kind == CurrentEventKind::MaxFlood && e.unix > slack->unix) peak = &e;
  }
  ASSERT_TRUE(slack && peak);
  const auto turn = p.find_turn(slack->unix + 1800, -1);
  ASSERT_TRUE(turn);
  EXPECT_NEAR(*turn, slack->unix, 3);
  EXPECT_EQ(p.trend(slack->unix), CurrentTrend::slack);
  EXPECT_EQ(p.trend(slack->unix + 3600), CurrentTrend::building);
  EXPECT_EQ(p.trend(peak->unix), CurrentTrend::peak);
  EXPECT_EQ(p.trend(peak->unix + 5400), CurrentTrend::easing);
  // No reversal within 12 hours either side: peak unless below slack speed.
  EXPECT_EQ(single("M2", 1.0, 3.0).trend(k2026), CurrentTrend::peak);
  EXPECT_FALSE(single("M2", 1.0, 3.0).find_turn(k2026, +1));
  EXPECT_EQ(single("M2", 0.1, 0.1).trend(k2026), CurrentTrend::slack);
}

}  // namespace
}  // namespace navorin::tides
