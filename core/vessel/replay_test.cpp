// Real logs through the whole road: parser, mapping, store and the three views.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "marine/marine.h"
#include "vessel/test_support.h"
#include "vessel/vessel.h"

namespace navorin::vessel {
namespace {

using test::at;

// Without the environment variable the path is relative, so the test must then run from the
// directory that holds tests/data.
std::string data_file(const char* name) {
  const char* dir = std::getenv("NAVORIN_SHARED_DATA");
  return std::string(dir ? dir : "tests/data") + "/nmea0183/" + name;
}

// Feeds a log at `per_second` lines a second; returns the time of the last line.
double replay(VesselStore& s, const char* name, int per_second) {
  std::ifstream in(data_file(name));
  // EXPECT, since ASSERT needs a function that returns void. If the file cannot be opened, the
  // loop does not run and 0 is returned.
  EXPECT_TRUE(in) << name;
  // Lives for the whole log, because an AIS message can be split over several sentences; a delta
  // comes only once an AisMessage is returned.
  marine::AisAssembler ais;
  std::string line;
  int n = 0;
  double t = 0;
  while (std::getline(in, line)) {
    // getline removes only the line feed, so logs with CRLF endings would keep a carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Lines the parser rejects count too, so time follows the place in the file: at 50 lines a
    // second the 101st line has n = 100 and t = 2.0.
    t = static_cast<double>(n++) / per_second;
    auto p = marine::parse_sentence(line);
    if (!p) continue;
    std::optional<Delta> d;
    if (p->kind == marine::SentenceKind::VDM || p->kind == marine::SentenceKind::VDO) {
      const bool own = p->kind == marine::SentenceKind::VDO;
      auto out = marine::assemble_ais(ais, std::get<marine::VdmRecord>(p->record), own);
      if (auto* m = std::get_if<marine::AisMessage>(&out)) d = map_ais_message(*m, own, 1, 1, "c1", 0);
    } else {
      d = map_sentence(*p, 1, 1, "c1", 0);
    }
    if (d) apply_path_values(s, *d, at(t));
  }
  return t;
}

TEST(Replay, SailingBoatLogGivesAMovingBoatAndItsInstruments) {
  VesselStore s;
  const double end = replay(s, "bundg_zeus_9.nmea", 33);
  // Built at the time of the last line, so ages are measured on the log's own clock.
  auto v = build_vessel_view(s, at(end));
  ASSERT_TRUE(v.position);
  EXPECT_FALSE(v.position->stale);
  EXPECT_NEAR(v.position->value.lat, 54.0, 2.0);
  ASSERT_TRUE(v.sog_knots);
  ASSERT_TRUE(v.heading_true_deg);
  EXPECT_TRUE(v.moving);
  EXPECT_TRUE(v.cog_vector_end);

  auto values = build_boat_values(s, at(end));
  // ASSERT, because values[0] is read next.
  ASSERT_GT(values.size(), 8u);
  EXPECT_EQ(values[0].path, "navigation.speedOverGround");
  std::vector<std::string> paths;
  for (auto& b : values) paths.push_back(b.path);
  // Its XDR names the heel, the rudder and a trim angle that only the fallback path knows.
  for (const char* p : {"environment.depth.belowTransducer", "environment.wind.angleApparent", "navigation.trip.log",
                        "navigation.attitude.roll", "steering.rudderAngle", "sensors.xdr.trim.angle"})
    EXPECT_NE(std::find(paths.begin(), paths.end(), p), paths.end()) << p;
  // Equal ranks are allowed here; only a falling rank fails.
  for (std::size_t i = 1; i < values.size(); ++i) EXPECT_LE(path_rank(values[i - 1].path), path_rank(values[i].path));
  ValueRanges ranges;
  track_value_ranges(ranges, values);
  EXPECT_FALSE(ranges.empty());
}

TEST(Replay, AisLogGivesShipViewsAndNeverTheOwnTransponder) {
  VesselStore s;
  const double end = replay(s, "ais-nmea-type6-fid55.nmea", 50);
  auto ships = build_ship_views(s, at(end));
  ASSERT_GT(ships.size(), 10u);
  // Strictly rising, which also rules out the same MMSI appearing twice.
  for (std::size_t i = 1; i < ships.size(); ++i) EXPECT_LT(ships[i - 1].mmsi, ships[i].mmsi);
  int named = 0;
  for (auto& v : ships) {
    if (v.name) ++named;
    if (s.own_mmsi) {
      EXPECT_NE(v.mmsi, *s.own_mmsi);
    }
  }
  EXPECT_GT(named, 0);
}

}  // namespace
}  // namespace navorin::vessel
