// Expressions evaluated alone, with values worked out by hand from the reference's own
// formulas, so that a slip in one operator shows here before any picture is compared.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "maplibre/maplibre.h"

namespace navorin::maplibre {
namespace {

double at_zoom(const char* expression, double zoom) {
  auto e = parse_expression(nlohmann::json::parse(expression), "", std::nullopt);
  EXPECT_TRUE(e) << e.message();
  if (!e) return NAN;
  auto v = (*e)->evaluate(EvalContext{zoom, nullptr});
  EXPECT_TRUE(v) << v.message();
  return v ? value_to_json(*v).get<double>() : NAN;
}

// The factor between two stops is (input - lower) / (upper - lower) when linear, and
// (base^(input - lower) - 1) / (base^(upper - lower) - 1) when exponential. Stops away from 0
// and more than 1 apart tell a wrong denominator from the right one.
TEST(Interpolate, FactorBetweenTheStopsAroundTheInput) {
  struct Case { const char* expression; double zoom; double want; };
  const Case cases[] = {
      {R"(["interpolate", ["linear"], ["zoom"], 10, 0, 20, 100])", 12.5, 25},
      {R"(["interpolate", ["linear"], ["zoom"], 0, 0, 10, 10, 30, 50])", 20, 30},
      {R"(["interpolate", ["linear"], ["zoom"], 10, 0, 20, 100])", 9, 0},    // below the first stop
      {R"(["interpolate", ["linear"], ["zoom"], 10, 0, 20, 100])", 21, 100}, // above the last
      {R"(["interpolate", ["exponential", 2], ["zoom"], 10, 0, 12, 30])", 11, 10},  // (2-1)/(4-1)
      {R"(["interpolate", ["exponential", 1.5], ["zoom"], 5, 10, 8, 20])", 6, 10 + 10 * 0.5 / 2.375},
      {R"(["interpolate", ["exponential", 1], ["zoom"], 4, 2, 8, 6])", 7, 5},  // base 1 is linear
  };
  for (const Case& c : cases) EXPECT_NEAR(at_zoom(c.expression, c.zoom), c.want, 1e-9) << c.expression << " at " << c.zoom;
}

}  // namespace
}  // namespace navorin::maplibre
