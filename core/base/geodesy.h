// Distances and bearings on a spherical Earth, and the Earth sizes the answers are worked on.
// The answers that were measured on different spheres keep them, each named below; the
// JavaScript twin is qml/js/Geodesy.js.
#pragma once

namespace navorin::geodesy {

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;
inline constexpr double kMetresPerNm = 1852;

// The mean Earth radius: routes, tracks and the route ahead, the anchor watch, the distance
// to a tapped spot and to the station of a chart's tide.
inline constexpr double kMeanEarthRadiusM = 6371008.8;
// The tide and current station searches rank stations on a round 6371 km sphere.
inline constexpr double kStationSearchRadiusM = 6371000;
// Positions ahead along a course (course vectors, ghosts, dead reckoning), in nautical miles.
inline constexpr double kCourseEarthRadiusNm = 3440.065;

// The angle at the Earth's centre between two positions (haversine), in radians. A NaN in
// gives NaN out rather than half a world.
double central_angle_rad(double lat1, double lon1, double lat2, double lon2);

// Great-circle distance in metres on a sphere of the given radius.
inline double distance_m(double lat1, double lon1, double lat2, double lon2, double radius_m = kMeanEarthRadiusM) {
  return radius_m * central_angle_rad(lat1, lon1, lat2, lon2);
}

// The initial great-circle course from the first position to the second, in radians as
// atan2 gives it ((-pi, pi], 0 north, east positive), and in degrees true within [0, 360).
// Identical positions give 0.
double initial_course_rad(double lat1, double lon1, double lat2, double lon2);
double initial_bearing_deg(double lat1, double lon1, double lat2, double lon2);

}  // namespace navorin::geodesy
