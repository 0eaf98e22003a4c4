// Positions and the navigation geometry: destinations along a course, the flat-plane range,
// bearing and closest approach, and a target's approach to the own planned track.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base.h"

namespace navorin::vessel {

inline constexpr double kDegToRad = geodesy::kDegToRad;
inline constexpr double kRadToDeg = geodesy::kRadToDeg;
inline constexpr double kKnot = 0.5144444444444445;  // m/s
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kEarthRadiusNm = geodesy::kCourseEarthRadiusNm;
inline constexpr double kMetresPerDegree = geodesy::kMetresPerDegreeLatNm;

struct Position {
  double latitude = 0, longitude = 0;
  std::optional<double> altitude;
  bool operator==(const Position&) const = default;
};

using LatLonDeg = geodesy::LatLonDeg;

struct RangeBearing {
  std::optional<double> cpa_m, tcpa_s;
  double distance_m = 0, bearing_deg = 0;
};

// One straight run of the own boat's planned track ahead.
struct TrackAheadSample {
  double latitude = 0, longitude = 0;
  double velocity_east = 0, velocity_north = 0;
  double start_s = 0, end_s = 0;
};

struct Velocity {
  double east = 0, north = 0;
};

LatLonDeg great_circle_destination(double lat, double lon, double bearing_deg, double distance_nm);
LatLonDeg rhumb_destination(double lat, double lon, double bearing_deg, double distance_nm);
RangeBearing range_bearing_cpa(double own_lat, double own_lon, double own_ve, double own_vn, double target_lat,
                               double target_lon, std::optional<Velocity> target_velocity);
std::optional<std::pair<double, double>> track_closest_approach(const std::vector<TrackAheadSample>& samples,
                                                                double target_lat, double target_lon,
                                                                double target_ve, double target_vn);

// A position from a Signal K value: {"latitude", "longitude", "altitude"?} or [lat, lon, alt?].
Result<Position> position_from_json(const nlohmann::json& v);

// The own boat's track ahead along the remaining route points at a constant speed: one run
// per leg, then a run at rest at the last point until the horizon.
std::vector<TrackAheadSample> plan_track_ahead(LatLonDeg boat, const std::vector<LatLonDeg>& route_ahead,
                                               double speed_knots, double horizon_s);

}  // namespace navorin::vessel
