/*
 * Turns positions, courses and speeds into destinations, ranges and closest approaches. Angles
 * come in as degrees and are converted to radians for the trigonometry, while the approach
 * functions work in metres east and north on a flat plane. plan_track_ahead cuts a route into
 * timed runs of constant velocity, and track_closest_approach reads runs of that form, so both
 * must count time from the same zero. position_from_json stands apart and reports bad input as an
 * error result.
 */
#include "vessel/geometry.h"

#include <cmath>

namespace navorin::vessel {

namespace {
// Radians, about 85.05 degrees. The log-tangent in rhumb_destination grows without bound towards a
// pole, so end latitudes are held inside this.
constexpr double kMercatorLimit = 1.4844025288211773;
constexpr double kPi = 3.141592653589793;
constexpr double kQuarterPi = 0.7853981633974483;
}  // namespace

LatLonDeg great_circle_destination(double lat, double lon, double bearing_deg, double distance_nm) {
  return geodesy::moved_by(lat, lon, bearing_deg, distance_nm, kEarthRadiusNm);
}

LatLonDeg rhumb_destination(double lat, double lon, double bearing_deg, double distance_nm) {
  const double th = bearing_deg * kDegToRad, c = std::cos(th);
  // Due east or west the tangent of the course blows up while the latitude difference vanishes, so
  // that case needs its own formula.
  const bool east_west = !(std::fabs(c) > 1e-9);
  const double p1 = lat * kDegToRad;
  double d = distance_nm / kEarthRadiusNm;
  double p2 = 0, dl = 0;
  auto run = [&] {
    p2 = p1 + d * c;
    if (p2 < -kMercatorLimit) p2 = -kMercatorLimit;
    if (p2 > kMercatorLimit) p2 = kMercatorLimit;
    if (east_west) {
      double cp = std::cos(p1);
      // The floor on the cosine keeps the division finite for a start at a pole.
      dl = d * std::sin(th) / (cp > 1e-9 ? cp : 1e-9);
    } else {
      dl = std::tan(th) * (std::log(std::tan(p2 / 2 + kQuarterPi)) - std::log(std::tan(p1 / 2 + kQuarterPi)));
    }
  };
  run();
  // A run longer than half the world is cut to half the world once.
  if (std::fabs(dl) > kPi) {
    // On an east-west course dl is proportional to d, so the second run lands on half the world:
    // 20000 nm east from 60 N gives about 11.6 rad, cut to pi. On a slanting course the scaling is
    // only approximate.
    d = d * kPi / std::fabs(dl);
    run();
  }
  // The longitude is not wrapped: 1200 nm east from 170 gives about 189.99.
  return {p2 * kRadToDeg, (lon * kDegToRad + dl) * kRadToDeg};
}

RangeBearing range_bearing_cpa(double own_lat, double own_lon, double own_ve, double own_vn, double target_lat,
                               double target_lon, std::optional<Velocity> tv) {
  RangeBearing r;
  const auto [east, north] = geodesy::flat_offset_m(own_lat, own_lon, target_lat, target_lon,
                                                    geodesy::lon_scale((own_lat + target_lat) * 0.5), kMetresPerDegree);
  r.distance_m = std::hypot(east, north);
  double b = std::fmod(std::atan2(east, north) * kRadToDeg, 360);
  // atan2 gives -180 to 180 clockwise from north, so -90 becomes 270.
  if (b < 0) b += 360;
  r.bearing_deg = b;
  if (tv) {
    const double re = tv->east - own_ve, rn = tv->north - own_vn;
    const double s = re * re + rn * rn;
    // Below 1 mm/s of relative speed the range hardly changes and the division would be
    // meaningless, so both CPA fields stay empty.
    if (s >= 1e-6) {
      const double tau = -(east * re + north * rn) / s;
      // A negative tau means the closest point has passed. A target 11112 m north coming south at
      // 5 m/s gives 55560 / 25 = 2222.4 s.
      if (tau > 0) {
        r.cpa_m = std::hypot(east + re * tau, north + rn * tau);
        r.tcpa_s = tau;
      }
    }
  }
  return r;
}

std::optional<std::pair<double, double>> track_closest_approach(const std::vector<TrackAheadSample>& samples,
                                                                double target_lat, double target_lon,
                                                                double target_ve, double target_vn) {
  if (samples.empty()) return std::nullopt;
  const double p0 = samples.front().latitude, l0 = samples.front().longitude;
  // One origin and one longitude scale serve all runs, so their distances can be compared.
  const double c0 = geodesy::lon_scale(p0);
  const auto [et, nt] = geodesy::flat_offset_m(p0, l0, target_lat, target_lon, c0, kMetresPerDegree);
  std::optional<std::pair<double, double>> best;
  for (const auto& s : samples) {
    if (!(s.end_s >= s.start_s)) continue;
    const auto [es, ns] = geodesy::flat_offset_m(p0, l0, s.latitude, s.longitude, c0, kMetresPerDegree);
    // Moves the run's start back to time zero, so that pe + de * tau is the offset at time tau on
    // the shared clock.
    const double pe = s.start_s * s.velocity_east + (et - es);
    const double pn = (nt - ns) + s.start_s * s.velocity_north;
    const double de = target_ve - s.velocity_east, dn = target_vn - s.velocity_north;
    const double sq = de * de + dn * dn;
    double tau;
    if (sq < 1e-9) {
      // With equal velocities the distance is constant, so the earliest moment stands for the run.
      tau = s.start_s;
    } else {
      tau = -(dn * pn + de * pe) / sq;
      if (tau < s.start_s) tau = s.start_s;
      if (tau > s.end_s) tau = s.end_s;
    }
    const double d = std::hypot(pe + de * tau, pn + dn * tau);
    if (!best || d < best->first) best = std::pair{d, tau};
  }
  // A minimum within the first second counts as no approach ahead, which covers a target already
  // falling astern.
  if (best && best->second > 1.0) return best;
  return std::nullopt;
}

Result<Position> position_from_json(const nlohmann::json& v) {
  if (v.is_object()) {
    std::optional<double> lat, lon, alt;
    bool seen_lat = false, seen_lon = false, seen_alt = false;
    for (auto it = v.begin(); it != v.end(); ++it) {
      const std::string& k = it.key();
      if (k == "latitude" || k == "longitude") {
        bool& seen = k == "latitude" ? seen_lat : seen_lon;
        if (seen) return make_error("duplicate field `" + k + "`");
        seen = true;
        if (!it->is_number()) return make_error("invalid type for `" + k + "`: expected a number");
        (k == "latitude" ? lat : lon) = it->get<double>();
      } else if (k == "altitude") {
        if (seen_alt) return make_error("duplicate field `altitude`");
        seen_alt = true;
        if (it->is_null()) continue;
        if (!it->is_number()) return make_error("invalid type for `altitude`: expected a number or null");
        alt = it->get<double>();
      }
    }
    if (!lat) return make_error("missing field `latitude`");
    if (!lon) return make_error("missing field `longitude`");
    return Position{*lat, *lon, alt};
  }
  if (v.is_array()) {
    if (v.size() < 2 || v.size() > 3) return make_error("invalid length " + std::to_string(v.size()) + ", expected 2 or 3 elements");
    if (!v[0].is_number() || !v[1].is_number()) return make_error("invalid type: expected a number");
    Position p{v[0].get<double>(), v[1].get<double>(), std::nullopt};
    if (v.size() == 3) {
      if (v[2].is_number())
        p.altitude = v[2].get<double>();
      else if (!v[2].is_null())
        return make_error("invalid type for altitude: expected a number or null");
    }
    return p;
  }
  return make_error("invalid type: expected a position object or array");
}

std::vector<TrackAheadSample> plan_track_ahead(LatLonDeg boat, const std::vector<LatLonDeg>& route_ahead,
                                               double speed_knots, double horizon_s) {
  std::vector<TrackAheadSample> out;
  const double v = speed_knots * kKnot;
  // The negated comparisons also reject NaN.
  if (!(horizon_s > 0) || !(v > 0.05)) return out;
  LatLonDeg at = boat;
  double t = 0;
  for (const auto& next : route_ahead) {
    // Leg length and initial course as the route measures them.
    const double dist_m = geodesy::distance_m(at.lat, at.lon, next.lat, next.lon, geodesy::kMeanEarthRadiusM);
    const double brg = geodesy::initial_course_rad(at.lat, at.lon, next.lat, next.lon);
    const double end = t + dist_m / v;
    // The stored end is clipped to the horizon, but the test below uses the unclipped one.
    out.push_back({at.lat, at.lon, v * std::sin(brg), v * std::cos(brg), t, std::fmin(end, horizon_s)});
    if (end >= horizon_s) return out;
    t = end;
    at = next;
  }
  out.push_back({at.lat, at.lon, 0, 0, t, horizon_s});
  return out;
}

}  // namespace navorin::vessel
