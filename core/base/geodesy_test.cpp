/*
 * Checks the spherical and flat-plane formulas against a shared JSON table, whose parts hold
 * distances with bearings, moves along a course, and flat offsets. Each table test first asks for
 * a minimum number of rows, then runs every row through the functions. The remaining tests use
 * fixed figures for the station searches' sphere and NaN inputs for missing positions.
 */
#include "base/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/base.h"

using namespace navorin;

namespace {

// The table the JavaScript twin is checked against too (qml/tests/tst_geodesy.qml).
nlohmann::json cases(const char* part = "cases") {
  // The path is relative, so the test must run from the directory that holds core/.
  auto text = read_file("core/base/testdata/geodesy_cases.json");
  EXPECT_TRUE(text) << text.message();
  // If the file can't be read, the empty object yields a null part of size 0, and the callers' row
  // minimum stops the test.
  return nlohmann::json::parse(text ? *text : std::string("{}"))[part];
}

// The smaller angle between two courses, so that 359.9 and 0.1 are 0.2 apart, not 359.8.
double course_gap(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return std::min(d, 360 - d);
}

}  // namespace

TEST(Geodesy, DistancesAndBearingsAgreeWithGeographicLib) {
  auto table = cases();
  ASSERT_GE(table.size(), 10u);
  for (const auto& c : table) {
    SCOPED_TRACE(c["what"].get<std::string>());
    const double lat1 = c["from"][0], lon1 = c["from"][1], lat2 = c["to"][0], lon2 = c["to"][1];
    EXPECT_NEAR(geodesy::distance_m(lat1, lon1, lat2, lon2), c["distance_m"].get<double>(), 1e-6);
    const double b = geodesy::initial_bearing_deg(lat1, lon1, lat2, lon2);
    EXPECT_GE(b, 0);
    EXPECT_LT(b, 360);
    // -0 would pass the check for 0 or more, so the sign is looked at separately.
    EXPECT_FALSE(std::signbit(b));
    // Some rows may have no bearing to compare; the range checks above still hold for them.
    if (!c["bearing_deg"].is_null()) {
      EXPECT_LT(course_gap(b, c["bearing_deg"]), 1e-9) << b;
    }
  }
}

TEST(Geodesy, MovesAgreeWithGeographicLib) {
  auto table = cases("moves");
  ASSERT_GE(table.size(), 8u);
  for (const auto& c : table) {
    SCOPED_TRACE(c["what"].get<std::string>());
    const double lat = c["from"][0];
    const auto got = geodesy::moved_by(lat, c["from"][1], c["bearing_deg"], c["metres"]);
    // Beside a pole the asin of the latitude keeps digits to within a millimetre only.
    const double within = std::fabs(lat) > 89.99 ? 1e-3 : 1e-6;
    // The error is measured as a distance, because close to a pole a large difference in longitude
    // can be a tiny one on the ground.
    EXPECT_LT(geodesy::distance_m(got.lat, got.lon, c["to"][0], c["to"][1]), within) << got.lat << " " << got.lon;
    EXPECT_GE(got.lon, -180);
    EXPECT_LT(got.lon, 180);
  }
  // The same move on a sphere counted in nautical miles.
  const auto nm = geodesy::moved_by(47.68, -122.41, 45, 1, geodesy::kMeanEarthRadiusM / geodesy::kMetresPerNm);
  // Only distance divided by radius matters, so 1 on a radius in nautical miles must land where
  // 1852 does on the radius in metres.
  const auto m = geodesy::moved_by(47.68, -122.41, 45, geodesy::kMetresPerNm);
  EXPECT_NEAR(nm.lat, m.lat, 1e-12);
  EXPECT_NEAR(nm.lon, m.lon, 1e-12);
}

TEST(Geodesy, FlatPlaneOffsetsAndTheWayBack) {
  auto table = cases("flat");
  ASSERT_GE(table.size(), 8u);
  for (const auto& c : table) {
    SCOPED_TRACE(c["what"].get<std::string>());
    const double lat0 = c["from"][0], lon0 = c["from"][1], lat = c["to"][0], lon = c["to"][1];
    // `held` rows use the cosine with its lower limit, which matters only beside a pole.
    const double k = c["held"] ? geodesy::lon_scale_held(c["scale_lat"]) : geodesy::lon_scale(c["scale_lat"]);
    // The charts' plane through the default, so that the named values are what is checked.
    const bool chart = c["plane"] == "chart";
    const auto o = chart ? geodesy::flat_offset_m(lat0, lon0, lat, lon, k)
                         : geodesy::flat_offset_m(lat0, lon0, lat, lon, k, geodesy::kMetresPerDegreeLatNm);
    EXPECT_NEAR(o.east, c["east_m"].get<double>(), 1e-6);
    EXPECT_NEAR(o.north, c["north_m"].get<double>(), 1e-6);
    const double d = chart ? geodesy::flat_distance_m(lat0, lon0, lat, lon, k)
                           : geodesy::flat_distance_m(lat0, lon0, lat, lon, k, geodesy::kMetresPerDegreeLatNm);
    EXPECT_NEAR(d, c["distance_m"].get<double>(), 1e-6);
    // Going back needs the same scale and metres per degree as the way out, or the position would
    // not return.
    const auto back = chart ? geodesy::flat_moved(lat0, lon0, o.east, o.north, k)
                            : geodesy::flat_moved(lat0, lon0, o.east, o.north, k, geodesy::kMetresPerDegreeLatNm);
    EXPECT_NEAR(back.lat, lat, 1e-12);
    // The way back may land past 180: the same meridian.
    EXPECT_NEAR(geodesy::normalised_lon(back.lon - lon), 0, 1e-9);
  }
  // The NaN survives because std::max returns its first argument when the comparison is false;
  // swapping the arguments would give the limit instead.
  EXPECT_TRUE(std::isnan(geodesy::lon_scale_held(std::numeric_limits<double>::quiet_NaN())));
}

TEST(Geodesy, TheStationSearchesKeepTheirOwnSphere) {
  // A degree on the equator (GeodSolve -e 6371000 0): 0.15 m less than on the mean sphere.
  EXPECT_NEAR(geodesy::distance_m(0, 0, 0, 1), 111195.0802335329, 1e-6);
  // One degree of arc: 6371000 times pi / 180.
  EXPECT_NEAR(geodesy::distance_m(0, 0, 0, 1, geodesy::kStationSearchRadiusM), 111194.9266445587, 1e-6);
}

TEST(Geodesy, NoPositionGivesNoDistance) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(geodesy::distance_m(nan, 0, 1, 1)));
  EXPECT_TRUE(std::isnan(geodesy::distance_m(0, 0, 1, nan)));
  // A NaN fails both range comparisons in the bearing, so it comes out unchanged.
  EXPECT_TRUE(std::isnan(geodesy::initial_bearing_deg(0, 0, nan, 1)));
}
