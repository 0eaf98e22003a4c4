/*
 * Spherical trigonometry for distance, course and destination. Callers give degrees; the work is
 * done in radians, and the sphere's size enters only where a distance is turned into an angle.
 * Bearings in degrees are built on the course in radians, and destinations pass through the
 * longitude wrap before they are returned.
 */
#include "base/geodesy.h"

#include <cmath>

namespace navorin::geodesy {

double central_angle_rad(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * kDegToRad, p2 = lat2 * kDegToRad;
  const double s1 = std::sin((p2 - p1) / 2), s2 = std::sin((lon2 - lon1) * kDegToRad / 2);
  double root = std::sqrt(s1 * s1 + std::cos(p1) * std::cos(p2) * s2 * s2);
  if (root > 1) root = 1;  // rounding near the antipode; not std::min, which turns a NaN into 1
  return 2 * std::asin(root);
}

double initial_course_rad(double lat1, double lon1, double lat2, double lon2) {
  const double p1 = lat1 * kDegToRad, p2 = lat2 * kDegToRad, dl = (lon2 - lon1) * kDegToRad;
  return std::atan2(std::sin(dl) * std::cos(p2), std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl));
}

double initial_bearing_deg(double lat1, double lon1, double lat2, double lon2) {
  double d = std::fmod(initial_course_rad(lat1, lon1, lat2, lon2) * kRadToDeg, 360.0);
  if (d < 0) d += 360;
  // A course a hair west of north adds up to 360 itself; -0 is written as 0.
  if (d >= 360) d = 0;
  // Adding 0.0 turns -0 into +0 and changes no other value.
  return d + 0.0;
}

// 540 is a full turn plus the 180 taken off at the end: 190 gives 730, remainder 10, so -170, and
// 180 itself becomes -180.
double normalised_lon(double lon_deg) {
  double r = std::fmod(lon_deg + 540, 360);
  // Sums below zero keep their sign in fmod: -600 gives -60, then 300, so 120.
  if (r < 0) r += 360;
  return r - 180;
}

LatLonDeg moved_by(double lat, double lon, double bearing_deg, double distance, double radius) {
  const double p1 = lat * kDegToRad, l1 = lon * kDegToRad, th = bearing_deg * kDegToRad;
  const double d = distance / radius;
  const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(th));
  // Needs the new latitude p2, so it is worked out second.
  const double l2 = l1 + std::atan2(std::cos(p1) * (std::sin(th) * std::sin(d)), std::cos(d) - std::sin(p1) * std::sin(p2));
  return {p2 * kRadToDeg, normalised_lon(l2 * kRadToDeg)};
}

}  // namespace navorin::geodesy
