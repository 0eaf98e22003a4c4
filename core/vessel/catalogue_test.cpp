/*
 * Checks the names, short labels, kinds, ranks and descriptions that the catalogue derives from a
 * path's text. One table pairs paths with their expected answers, and a single loop puts every row
 * through the lookups, so a new path is covered by adding a row. A few checks after the loop cover
 * what a row can't express, and a second test runs the word-splitting steps on their own. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "vessel/vessel.h"

namespace navorin::vessel {
namespace {

struct Row {
  const char* path;
  const char* name;
  const char* short_label;  // nullptr: none
  // Holds the word from value_kind_word rather than the enum value, so a failed comparison prints
  // readable text.
  const char* kind;
  int rank;
};

TEST(Catalogue, NamesShortLabelsKindsAndRanks) {
  // For tanks and engines index 0 drops out of the name and 1 is shown as 2, as in "Fresh water
  // level" and "Fresh water 2 level". Batteries count from 1 even for index 0, hence "Battery 1
  // voltage". Rank goes by the path and not the name: both "Engine speed" rows differ, 13 for main
  // and 14 for 0.
  const Row rows[] = {
      {"navigation.headingTrue", "Heading", "HDG", "bearing", 1},
      {"environment.depth.belowTransducer", "Depth", "DBT", "depth", 3},
      {"environment.wind.gust", "Wind gust", nullptr, "number", 14},
      {"tanks.freshWater.0.currentLevel", "Fresh water level", "FRESH WATER", "percent", 14},
      {"tanks.freshWater.1.currentLevel", "Fresh water 2 level", "FRESH WATER 2", "percent", 14},
      {"tanks.fuel.port.currentLevel", "Fuel port level", "FUEL port", "percent", 14},
      {"tanks.ballast.0.currentLevel", "Ballast tank level", "BALLAST TANK", "percent", 14},
      {"tanks.wasteWater.0.capacity", "Gray water capacity", nullptr, "number", 14},
      {"electrical.batteries.house.voltage", "House battery voltage", "HOUSE V", "voltage", 12},
      {"electrical.batteries.0.voltage", "Battery 1 voltage", "BAT 1 V", "voltage", 14},
      {"electrical.batteries.starter.current", "Engine battery current", "ENGINE A", "current", 14},
      {"electrical.batteries.house.capacity.stateOfCharge", "House battery charge", "HOUSE %", "percent", 14},
      {"electrical.batteries.1.capacity.timeRemaining", "Battery 2 capacity time remaining", nullptr, "hours", 14},
      {"propulsion.main.revolutions", "Engine speed", "RPM", "rpm", 13},
      {"propulsion.0.revolutions", "Engine speed", "RPM", "rpm", 14},
      {"propulsion.1.revolutions", "Engine 2 speed", "RPM 2", "rpm", 14},
      {"propulsion.port.revolutions", "Port engine speed", "RPM PORT", "rpm", 14},
      {"propulsion.genset.oilPressure", "Generator oil pressure", nullptr, "pressure", 14},
      {"propulsion.main.fuel.rate", "Engine fuel use", nullptr, "flow", 14},
      {"propulsion.main.transmission.gear", "Engine gear", nullptr, "number", 14},
      {"electrical.solar.0.current", "Solar current", nullptr, "current", 14},
      {"electrical.solar.port.voltage", "Solar (port) voltage", nullptr, "voltage", 14},
      {"environment.inside.engineRoom.temperature", "Engine room temperature", nullptr, "temperature", 14},
      {"environment.plotter.cpu.core.0.utilisation", "Plotter CPU core 0 use", nullptr, "percent", 14},
      {"environment.current", "Environment current", nullptr, "number", 14},
      {"propulsion.main.oilPressure", "Engine oil pressure", nullptr, "pressure", 14},
      {"navigation.rate", "Navigation rate", nullptr, "number", 14},
      {"sensors.xdr.CABIN.temperature", "C a b i n temperature", nullptr, "temperature", 14},
      {"environment.inside.pressure", "Pressure", nullptr, "air_pressure", 14},
      {"navigation.speedOverGround", "Speed over ground", "SOG", "speed", 0},
      {"navigation.state", "Underway", nullptr, "text", 14},
      {"propulsion.1.runTime", "Engine 2 hours", nullptr, "hours", 14},
      {"", "", nullptr, "number", 14},
      {"tanks.éau.0.currentLevel", "Éau tank level", "ÉAU TANK", "percent", 14},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    auto [name, kind] = instrument_name(r.path, false);
    EXPECT_EQ(name, r.name);
    EXPECT_EQ(value_kind_word(kind), r.kind);
    auto s = instrument_short(r.path);
    if (r.short_label) {
      EXPECT_EQ(s, std::optional<std::string>(r.short_label));
    } else {
      // The streamed *s is evaluated only when the check fails, which is when s holds a value.
      EXPECT_FALSE(s) << *s;
    }
    EXPECT_EQ(path_rank(r.path), r.rank);
    // Of the paths in the table, only this one is expected to have a description.
    if (std::string_view(r.path) != "navigation.headingTrue") {
      EXPECT_FALSE(instrument_about(r.path));
    }
  }
  // With value_is_text set, the kind becomes text although the path alone gives bearing.
  EXPECT_EQ(instrument_name("navigation.headingTrue", true).second, ValueKind::text);
  EXPECT_TRUE(instrument_about("navigation.headingTrue")->starts_with("Where the bow points, from true north"));
  EXPECT_EQ(instrument_about("environment.current.setMagnetic"), instrument_about("environment.current.setTrue"));
}

TEST(Catalogue, NamingSteps) {
  EXPECT_EQ(camel_words("freshWater"), "fresh water");
  // Each capital starts a new word, so an all-capitals part falls into letters. The
  // sensors.xdr.CABIN row above expects the same effect.
  EXPECT_EQ(camel_words("CABIN"), "c a b i n");
  EXPECT_EQ(upper_words("engineRoom"), "ENGINE ROOM");
}

}  // namespace
}  // namespace navorin::vessel
