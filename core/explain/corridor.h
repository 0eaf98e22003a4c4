// Charted hazards in a straight strip of water ahead of a point: the look-ahead's and the
// waypoint check's one question to the chart object index.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tiles/tiles.h"

namespace navorin {

struct Corridor {
  double lon = 0, lat = 0;
  double bearing = 0;     // degrees true
  double length = 0;      // metres
  double half_width = 0;  // metres
};

struct HazardOptions {
  double safety_depth = 0;  // metres
  double mast_height = 0;   // metres; 0 = no overhead check
  bool slow = false;        // land and dry structures are not reported
};

struct Hazard {
  std::int64_t key = 0;
  std::string kind;
  double lat = 0, lon = 0;
  double along_m = 0, across_m = 0;  // across positive to starboard
  std::optional<double> depth, clearance;
  std::optional<std::string> tide;  // "covers" or "submerged"
};

// (along, across) of a position in the corridor's frame, and back.
struct CorridorFrame {
  explicit CorridorFrame(const Corridor& c);
  std::pair<double, double> to_frame(double lon, double lat) const;
  GeoPoint to_position(double along, double across) const;
  Corridor c;
  double k, sb, cb;
};

// [west, south, east, north]
std::array<double, 4> corridor_bbox(const Corridor& corridor);
std::optional<std::pair<double, double>> corridor_entry(const GeoParts& geometry, const Corridor& corridor,
                                                        bool polygon);
std::vector<Hazard> corridor_hazards(const std::vector<ObjectRow>& objects, const Corridor& corridor,
                                     const HazardOptions& options);

}  // namespace navorin
