// Cells at the edges of the world: coordinates outside it, and cells across the 180° meridian,
// which the tile cutter would otherwise read as one area spanning the whole world.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tiles/chart.h"

namespace navorin {

// Drops what lies outside ±180° longitude or ±90° latitude (or is not a number): a sounding by
// itself, any other feature's whole geometry. Returns warnings naming the cell and features.
std::vector<std::string> drop_outside_world(ChartCell& cell);

// True when the cell has longitudes on both sides of 180° (beyond 90°E and beyond 90°W) and
// none between 90°W and 90°E.
bool crosses_antimeridian(const ChartCell& cell);

// The cell cut at 180°: `eastern` keeps the longitudes up to 180°, `western` those from -180°.
// A feature lands in each half that holds some of its geometry; one without any stays eastern.
struct CellHalves {
  ChartCell eastern, western;
};
CellHalves split_at_antimeridian(const ChartCell& cell);

// The smallest box (west, south, east, north) holding all the boxes on the circle of
// longitudes: west is greater than east when it crosses 180°. Empty boxes (west > east) are
// skipped; none at all gives the empty box.
std::array<double, 4> union_bounds(const std::vector<std::array<double, 4>>& boxes);

}  // namespace navorin
