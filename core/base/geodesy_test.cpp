#include "base/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/base.h"

using namespace navorin;

namespace {

// The table the JavaScript twin is checked against too (qml/tests/tst_geodesy.qml).
nlohmann::json cases() {
  auto text = read_file("core/base/testdata/geodesy_cases.json");
  EXPECT_TRUE(text) << text.message();
  return nlohmann::json::parse(text ? *text : std::string("{}"))["cases"];
}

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
    EXPECT_FALSE(std::signbit(b));
    if (!c["bearing_deg"].is_null()) {
      EXPECT_LT(course_gap(b, c["bearing_deg"]), 1e-9) << b;
    }
  }
}

TEST(Geodesy, TheStationSearchesKeepTheirOwnSphere) {
  // A degree on the equator (GeodSolve -e 6371000 0): 0.15 m less than on the mean sphere.
  EXPECT_NEAR(geodesy::distance_m(0, 0, 0, 1), 111195.0802335329, 1e-6);
  EXPECT_NEAR(geodesy::distance_m(0, 0, 0, 1, geodesy::kStationSearchRadiusM), 111194.9266445587, 1e-6);
}

TEST(Geodesy, NoPositionGivesNoDistance) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(geodesy::distance_m(nan, 0, 1, 1)));
  EXPECT_TRUE(std::isnan(geodesy::distance_m(0, 0, 1, nan)));
  EXPECT_TRUE(std::isnan(geodesy::initial_bearing_deg(0, 0, nan, 1)));
}
