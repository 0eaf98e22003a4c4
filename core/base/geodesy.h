// Distances, bearings and destinations on a spherical Earth, the flat plane the short
// distances are worked on, and the Earth sizes the answers use. The answers that were
// measured on different spheres or planes keep them, each named below; the JavaScript twin
// is qml/js/Geodesy.js.
#pragma once

#include <algorithm>
#include <cmath>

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

// Flat earth, for distances within a chart's reach: metres per degree of latitude, and per
// degree of longitude that times the cosine of a latitude the caller picks.
// The charts' plane: tiles, explanations, the route reach and the screen's camera.
inline constexpr double kMetresPerDegree = 111320;
// A degree of latitude is 60 NM: in nautical miles, the charts' download offer; in metres, 60 NM
// of 1852 m, the plane of the vessels' range, bearing, closest approach and track approach.
inline constexpr double kNmPerDegree = 60;
inline constexpr double kMetresPerDegreeLatNm = kNmPerDegree * kMetresPerNm;
// The charts' plane keeps at least this cosine, so that it still has a width beside a pole.
inline constexpr double kMinLonScale = 0.01;

struct LatLonDeg {
  double lat = 0, lon = 0;
};
struct EastNorth {
  double east = 0, north = 0;
};

// The cosine that turns degrees of longitude at a latitude into degrees' worth of metres, and
// the same held at kMinLonScale or more. A NaN stays NaN.
inline double lon_scale(double lat_deg) { return std::cos(lat_deg * kDegToRad); }
inline double lon_scale_held(double lat_deg) { return std::max(lon_scale(lat_deg), kMinLonScale); }

// Metres east and north of (lat, lon) from (lat0, lon0) on the flat plane: plain differences of
// degrees (longitude ones the short way round), longitude ones times `scale`. Another unit a degree gives the answers in that unit.
inline EastNorth flat_offset_m(double lat0, double lon0, double lat, double lon, double scale,
                               double per_degree = kMetresPerDegree) {
  // The short way round: a ship just across the antimeridian is near, not a world away.
  double dlon = lon - lon0;
  if (dlon > 180) dlon -= 360;
  else if (dlon < -180) dlon += 360;
  return {dlon * per_degree * scale, (lat - lat0) * per_degree};
}
inline double flat_distance_m(double lat0, double lon0, double lat, double lon, double scale,
                              double per_degree = kMetresPerDegree) {
  const EastNorth o = flat_offset_m(lat0, lon0, lat, lon, scale, per_degree);
  return std::hypot(o.east, o.north);
}
// The way back: the position `east` and `north` metres from (lat0, lon0).
inline LatLonDeg flat_moved(double lat0, double lon0, double east_m, double north_m, double scale,
                            double per_degree = kMetresPerDegree) {
  return {lat0 + north_m / per_degree, lon0 + east_m / (per_degree * scale)};
}

// A longitude brought into [-180, 180).
double normalised_lon(double lon_deg);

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

// The position `distance` along the great circle leaving (lat, lon) on `bearing_deg` true, on a
// sphere of `radius` given in the same unit as the distance; longitude within [-180, 180).
LatLonDeg moved_by(double lat, double lon, double bearing_deg, double distance, double radius = kMeanEarthRadiusM);

}  // namespace navorin::geodesy
