/*
 * Computes where the sun and moon stand from Unix time with trigonometric series, then finds
 * rises, sets, twilights and moon phases as sign changes of a function of time. Both bodies pass
 * through one altitude routine, and one scan routine finds every kind of crossing. The top-level
 * call gathers these results into a single state, kept in a cache the caller owns, and a writer
 * turns that state into JSON. Angles are in degrees except directly around the standard
 * trigonometric calls. The time zone lookup is the shared state here and is guarded by a mutex;
 * the cache is not locked, so threads sharing one must synchronise themselves.
 */
#include "tides/sky.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <mutex>

#include "base/base.h"

namespace navorin::tides {
namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr double kRad = 57.29577951308232;

// fmod keeps the sign of its input, so a negative remainder is moved up a turn: -30 becomes 330.
double mod360(double x) {
  double r = std::fmod(x, 360.0);
  if (r < 0) r += 360.0;
  return r;
}

double sind(double x) { return std::sin(x * kDeg); }
double cosd(double x) { return std::cos(x * kDeg); }
// Rounding can push a product of sines and cosines just past 1, where asin and acos return NaN.
double clamp1(double x) { return std::clamp(x, -1.0, 1.0); }

struct Time {
  double d, T;
};
// Goes through the Julian date to days (d) and Julian centuries (T) since J2000. For t =
// 946728000, 2000-01-01 12:00 UTC, jd is 2451545.0 and both are 0.
Time time_of(double t) {
  const double jd = t / 86400.0 + 2440587.5;
  const double d = jd - 2451545.0;
  return {d, d / 36525.0};
}

struct SunEcliptic {
  double lambda, epsilon;
};

// Adds the equation of centre C to the mean longitude L0 to get the true longitude. T is in Julian
// centuries from J2000.
SunEcliptic sun_ecliptic(double T) {
  const double M = 357.52911 + 35999.05029 * T - 0.0001537 * T * T;
  const double C = (1.914602 - 0.004817 * T - 0.000014 * T * T) * sind(M) + (0.019993 - 0.000101 * T) * sind(2 * M) +
                   0.000289 * sind(3 * M);
  const double L0 = 280.46646 + 36000.76983 * T + 0.0003032 * T * T;
  const double omega = 125.04 - 1934.136 * T;
  // The last two terms bring in aberration and the main nutation term, giving the apparent
  // longitude; the cosine of omega below is the matching correction to the obliquity.
  const double lambda = mod360(L0 + C - 0.00569 - 0.00478 * sind(omega));
  const double eps = 23.439291111 - 0.0130041667 * T - 1.6389e-7 * T * T + 5.0361e-7 * T * T * T + 0.00256 * cosd(omega);
  return {lambda, eps};
}

// Turns Greenwich sidereal time into the local hour angle H, so lon counts positive to the east. H
// needs no reduction because only its cosine is used. The result has neither refraction nor
// parallax; callers put those into the threshold they compare with.
double altitude(double d, double T, double lat, double lon, double ra, double dec) {
  const double theta = mod360(280.46061837 + 360.98564736629 * d + 0.000387933 * T * T - T * T * T / 38710000.0);
  const double H = theta + lon - ra;
  return std::asin(clamp1(sind(lat) * sind(dec) + cosd(lat) * cosd(dec) * cosd(H))) * kRad;
}

// One periodic term: d, m, mp and f multiply the angles D, M, Mp and F. The sum goes through a
// sine for longitude (l, millionths of a degree) and a cosine for distance (r, thousandths of a
// kilometre). The first row alone swings the longitude by about 6.29 degrees.
struct LrRow {
  int d, m, mp, f;
  double l, r;
};
constexpr std::array<LrRow, 32> kLr = {{
    {0, 0, 1, 0, 6288774, -20905355}, {2, 0, -1, 0, 1274027, -3699111}, {2, 0, 0, 0, 658314, -2955968},
    {0, 0, 2, 0, 213618, -569925},    {0, 1, 0, 0, -185116, 48888},     {0, 0, 0, 2, -114332, -3149},
    {2, 0, -2, 0, 58793, 246158},     {2, -1, -1, 0, 57066, -152138},   {2, 0, 1, 0, 53322, -170733},
    {2, -1, 0, 0, 45758, -204586},    {0, 1, -1, 0, -40923, -129620},   {1, 0, 0, 0, -34720, 108743},
    {0, 1, 1, 0, -30383, 104755},     {2, 0, 0, -2, 15327, 10321},      {0, 0, 1, 2, -12528, 0},
    {0, 0, 1, -2, 10980, 79661},      {4, 0, -1, 0, 10675, -34782},     {0, 0, 3, 0, 10034, -23210},
    {4, 0, -2, 0, 8548, -21636},      {2, 1, -1, 0, -7888, 24208},      {2, 1, 0, 0, -6766, 30824},
    {1, 0, -1, 0, -5163, -8379},      {1, 1, 0, 0, 4987, -16675},       {2, -1, 1, 0, 4036, -12831},
    {2, 0, 2, 0, 3994, -10445},       {4, 0, 0, 0, 3861, -11650},       {2, 0, -3, 0, 3665, 14403},
    {0, 1, -2, 0, -2689, -7003},      {2, 0, -1, 2, -2602, 0},          {2, -1, -2, 0, 2390, 10056},
    {1, 0, 1, 0, -2348, 6322},        {2, -2, 0, 0, 2236, -9884},
}};

// As LrRow, with b the sine coefficient of latitude in millionths of a degree.
struct BRow {
  int d, m, mp, f;
  double b;
};
constexpr std::array<BRow, 20> kB = {{
    {0, 0, 0, 1, 5128122}, {0, 0, 1, 1, 280602},   {0, 0, 1, -1, 277693}, {2, 0, 0, -1, 173237},
    {2, 0, -1, 1, 55413},  {2, 0, -1, -1, 46271},  {2, 0, 0, 1, 32573},   {0, 0, 2, 1, 17198},
    {2, 0, 1, -1, 9266},   {0, 0, 2, -1, 8822},    {2, -1, 0, -1, 8216},  {2, 0, -2, -1, 4324},
    {2, 0, 1, 1, 4200},    {2, 1, 0, -1, -3359},   {2, -1, -1, 1, 2463},  {2, -1, 0, 1, 2211},
    {2, -1, -1, -1, 2065}, {0, 1, -1, -1, -1870},  {4, 0, -1, -1, 1828},  {0, 1, 0, 1, -1794},
}};

double sun_lambda(double t) { return sun_ecliptic(time_of(t).T).lambda; }

// Samples g once per step and bisects each interval whose ends differ in sign, passing emit the
// instant and whether g was rising. Zero counts as not negative. Two crossings inside one step
// cancel and go unseen, so step must be shorter than the gap between crossings that matter. 24
// halvings narrow 600 s to about 36 microseconds.
template <typename G>
void scan(double t0, double t1, double step, G g, const std::function<void(double, bool)>& emit) {
  double a = t0, ga = g(a);
  while (a < t1) {
    const double b = std::min(a + step, t1);
    const double gb = g(b);
    if ((ga < 0) != (gb < 0)) {
      double lo = a, hi = b;
      const bool lo_neg = ga < 0;
      for (int i = 0; i < 24; ++i) {
        const double mid = (lo + hi) / 2;
        // lo stays on the side with the starting sign, so the crossing remains between lo and hi.
        if ((g(mid) < 0) == lo_neg)
          lo = mid;
        else
          hi = mid;
      }
      emit((lo + hi) / 2, !(gb < 0));
    }
    a = b;
    ga = gb;
  }
}

// A function-local static is built on first use, so a lookup can be installed even during another
// file's static initialisation.
std::mutex& zone_mutex() {
  static std::mutex m;
  return m;
}
TimeZoneLookup& zone_lookup() {
  static TimeZoneLookup lookup;
  return lookup;
}

std::int64_t round_key(double x) { return static_cast<std::int64_t>(std::llround(x)); }

}  // namespace

const char* sky_event_word(SkyEventKind k) {
  switch (k) {
    case SkyEventKind::sunrise: return "sunrise";
    case SkyEventKind::sunset: return "sunset";
    case SkyEventKind::civil_dawn: return "civil_dawn";
    case SkyEventKind::civil_dusk: return "civil_dusk";
    case SkyEventKind::nautical_dawn: return "nautical_dawn";
    case SkyEventKind::nautical_dusk: return "nautical_dusk";
    case SkyEventKind::moonrise: return "moonrise";
    case SkyEventKind::moonset: return "moonset";
  }
  // Reached only by a value outside the enumerators; the switch has no default, which lets
  // compilers warn when a new kind is not handled.
  return "sunrise";
}

// The sun's ecliptic latitude is taken as zero, which is why the conversion to right ascension and
// declination has no latitude terms. The altitude is that of the disc's centre.
double sun_altitude_deg(double t, double lat, double lon) {
  const Time tm = time_of(t);
  const SunEcliptic s = sun_ecliptic(tm.T);
  const double ra = mod360(std::atan2(cosd(s.epsilon) * sind(s.lambda), cosd(s.lambda)) * kRad);
  const double dec = std::asin(clamp1(sind(s.epsilon) * sind(s.lambda))) * kRad;
  return altitude(tm.d, tm.T, lat, lon, ra, dec);
}

MoonPosition moon_position(double t) {
  const double T = time_of(t).T;
  const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
  const double Lp = 218.3164477 + 481267.88123421 * T - 0.0015786 * T2 + T3 / 538841.0 - T4 / 65194000.0;
  const double D = 297.8501921 + 445267.1114034 * T - 0.0018819 * T2 + T3 / 545868.0 - T4 / 113065000.0;
  const double M = 357.5291092 + 35999.0502909 * T - 0.0001536 * T2 + T3 / 24490000.0;
  const double Mp = 134.9633964 + 477198.8675055 * T + 0.0087414 * T2 + T3 / 69699.0 - T4 / 14712000.0;
  const double F = 93.272095 + 483202.0175233 * T - 0.0036539 * T2 - T3 / 3526000.0 + T4 / 863310000.0;
  const double E = 1 - 0.002516 * T - 0.0000074 * T2;
  // Terms containing the sun's anomaly M scale with the eccentricity of the Earth's orbit: once
  // for a multiple of 1 or -1, squared for 2 or -2.
  auto efac = [&](int m) { return std::abs(m) == 1 ? E : std::abs(m) == 2 ? E * E : 1.0; };
  double sl = 0, sr = 0, sb = 0;
  for (const auto& r : kLr) {
    const double arg = D * r.d + M * r.m + Mp * r.mp + F * r.f;
    sl += r.l * efac(r.m) * sind(arg);
    sr += r.r * efac(r.m) * cosd(arg);
  }
  for (const auto& r : kB) sb += r.b * efac(r.m) * sind(D * r.d + M * r.m + Mp * r.mp + F * r.f);
  const double A1 = 119.75 + 131.849 * T, A2 = 53.09 + 479264.29 * T, A3 = 313.45 + 481266.484 * T;
  // These additions lie outside the tables but share their unit, so they must go in before the
  // division by 1000000.
  sl += 3958 * sind(A1) + 1962 * sind(Lp - F) + 318 * sind(A2);
  sb += -2235 * sind(Lp) + 382 * sind(A3) + 175 * sind(A1 - F) + 175 * sind(A1 + F) + 127 * sind(Lp - Mp) -
        115 * sind(Lp + Mp);
  MoonPosition p;
  p.lon_deg = mod360(Lp + sl / 1000000.0);
  p.lat_deg = sb / 1000000.0;
  // With Mp at 0, the first table row alone takes 20905 km off the mean, leaving about 364095 km.
  p.distance_km = 385000.56 + sr / 1000.0;
  const double eps = sun_ecliptic(T).epsilon;
  // atan2 keeps the quadrant that a plain arctangent of the ratio would lose.
  p.ra_deg = mod360(std::atan2(sind(p.lon_deg) * cosd(eps) - std::tan(p.lat_deg * kDeg) * sind(eps), cosd(p.lon_deg)) * kRad);
  p.dec_deg = std::asin(clamp1(sind(p.lat_deg) * cosd(eps) + cosd(p.lat_deg) * sind(eps) * sind(p.lon_deg))) * kRad;
  return p;
}

double moon_altitude_deg(double t, double lat, double lon) {
  const Time tm = time_of(t);
  const MoonPosition p = moon_position(t);
  return altitude(tm.d, tm.T, lat, lon, p.ra_deg, p.dec_deg);
}

// The moon's lead over the sun in longitude: 0 is new, 180 is full. Moon at 10 and sun at 350
// gives -340, which wraps to 20.
double moon_phase_angle(double t) { return mod360(moon_position(t).lon_deg - sun_lambda(t)); }

MoonState moon_state(double t) {
  const MoonPosition m = moon_position(t);
  const double ls = sun_lambda(t);
  const double psi = std::acos(clamp1(cosd(m.lat_deg) * cosd(m.lon_deg - ls)));
  constexpr double R = 149597870.0;
  // The sun-moon-Earth angle, from the elongation psi and both distances in kilometres. At psi =
  // 180 degrees it is 0 and the disc is fully lit; at psi = 0 the second argument is negative, the
  // angle is 180 degrees and illumination is 0.
  const double i = std::atan2(R * std::sin(psi), m.distance_km - R * std::cos(psi));
  MoonState s;
  s.illumination = (1 + std::cos(i)) / 2;
  s.age = mod360(m.lon_deg - ls) / 360.0;
  s.waxing = s.age < 0.5;
  return s;
}

// Searches 31 days, longer than a lunation of about 29.5, so the window holds the target phase. A
// phase falling exactly at t is no sign change, so the following one is found.
std::optional<double> next_moon_phase(double t, double target) {
  const double end = t + 2678400.0;
  if (!std::isfinite(t) || !std::isfinite(end) || !(end > t)) return std::nullopt;
  // Signed distance from the target, crossing zero upwards as the phase arrives: for target 180,
  // an angle of 170 gives -10 and 190 gives 10.
  auto f = [&](double x) { return mod360(moon_phase_angle(x) - target + 540.0) - 180.0; };
  std::optional<double> found;
  scan(t, end, 21600.0, f, [&](double x, bool rising) {
    if (found || !rising) return;
    // Half a turn from the target f jumps from near 180 to -180. That is a falling change, already
    // refused above; the size check also requires a real zero.
    if (std::fabs(f(x)) < 1.0) found = x;
  });
  return found;
}

std::vector<SkyEvent> sky_events(double t0, double t1, double lat_in, double lon) {
  std::vector<SkyEvent> out;
  if (!std::isfinite(lat_in) || !std::isfinite(lon) || !(t1 > t0)) return out;
  const double lat = std::clamp(lat_in, -90.0, 90.0);
  struct Threshold {
    double deg;
    SkyEventKind up, down;
  };
  // The altitudes are for the disc's centre without refraction, so sunrise and sunset sit at
  // -0.833: about 34 arcminutes of refraction plus 16 of solar radius. Where the sun never crosses
  // a threshold, that pair is simply absent.
  const Threshold thresholds[] = {{-0.833, SkyEventKind::sunrise, SkyEventKind::sunset},
                                  {-6, SkyEventKind::civil_dawn, SkyEventKind::civil_dusk},
                                  {-12, SkyEventKind::nautical_dawn, SkyEventKind::nautical_dusk}};
  for (const auto& th : thresholds)
    scan(t0, t1, 600.0, [&](double x) { return sun_altitude_deg(x, lat, lon) - th.deg; },
         [&](double x, bool rising) { out.push_back({rising ? th.up : th.down, x}); });
  auto moon_g = [&](double x) {
    const Time tm = time_of(x);
    const MoonPosition p = moon_position(x);
    // The moon is near enough for parallax to outweigh refraction. At 384400 km parallax is about
    // 0.951 degrees, so h0 is about 0.125, above the horizon rather than below it as for the sun.
    const double parallax = std::asin(6378.14 / p.distance_km) * kRad;
    const double h0 = 0.7275 * parallax - 0.5667;
    return altitude(tm.d, tm.T, lat, lon, p.ra_deg, p.dec_deg) - h0;
  };
  scan(t0, t1, 600.0, moon_g,
       [&](double x, bool rising) { out.push_back({rising ? SkyEventKind::moonrise : SkyEventKind::moonset, x}); });
  // Events arrive grouped by threshold, so they are merged by time here; equal instants keep the
  // order in which they were added.
  std::stable_sort(out.begin(), out.end(),
                   [](const SkyEvent& a, const SkyEvent& b) { return std::strong_order(a.unix, b.unix) < 0; });
  return out;
}

// 209 samples 900 s apart span 52 hours with both ends included, rounded to a tenth of a degree.
std::vector<double> sun_path_samples(double from, double lat, double lon) {
  std::vector<double> out;
  out.reserve(209);
  for (int i = 0; i <= 208; ++i) out.push_back(std::round(sun_altitude_deg(from + i * 900.0, lat, lon) * 10) / 10);
  return out;
}

void set_time_zone_lookup(TimeZoneLookup lookup) {
  std::lock_guard lock(zone_mutex());
  zone_lookup() = std::move(lookup);
}

std::string time_zone_at(double lat, double lon) {
  TimeZoneLookup lookup;
  {
    // The lookup is copied under the lock and called after its release, so a slow lookup holds up
    // nobody and one that calls set_time_zone_lookup cannot deadlock.
    std::lock_guard lock(zone_mutex());
    lookup = zone_lookup();
  }
  if (lookup) {
    std::string zone = lookup(lat, lon);
    if (!zone.empty()) return zone;
  }
  return "UTC";
}

std::optional<SkyState> sky_state(SkyCache& cache, std::optional<std::pair<double, double>> position, double t) {
  if (!position) return std::nullopt;
  const auto [lat, lon] = *position;
  const std::int64_t minute = static_cast<std::int64_t>(std::floor(t / 60));
  const std::int64_t klat = round_key(lat * 100), klon = round_key(lon * 100);
  // Positions match to a hundredth of a degree: latitudes 48.118 and 48.123 both give 4812. A hit
  // returns the stored state unchanged, including the time and position of the call that filled
  // it, and a newly installed zone lookup shows only after a key changes.
  if (cache.valid && cache.minute == minute && cache.lat == klat && cache.lon == klon) return cache.state;
  SkyState s;
  s.at = t;
  s.lat = lat;
  s.lon = lon;
  s.moon = moon_state(t);
  // Aligned down to a quarter hour so sample instants stay put as t advances. The path starts up
  // to 15 minutes before the event window and ends as much before its end.
  s.sun_path_from = std::floor((t - 93600) / 900) * 900;
  s.sun_path_step_s = 900;
  s.sun_path = sun_path_samples(s.sun_path_from, lat, lon);
  s.sun_altitude_deg = sun_altitude_deg(t, lat, lon);
  s.events = sky_events(t - 93600, t + 93600, lat, lon);
  // The two phases must be set after s.moon is assigned above, since that assignment replaces the
  // whole struct.
  s.moon.next_full = next_moon_phase(t, 180);
  s.moon.next_new = next_moon_phase(t, 0);
  s.zone = time_zone_at(lat, lon);
  cache.valid = true;
  cache.minute = minute;
  cache.lat = klat;
  cache.lon = klon;
  cache.state = s;
  return s;
}

// An absent sky, or a phase that was not found, is written as null, so its key is still present.
std::string sky_json(const std::optional<SkyState>& sky) {
  if (!sky) return "null";
  const SkyState& s = *sky;
  std::string o = "{\"at\":";
  append_json_number(o, s.at);
  o += ",\"lat\":";
  append_json_number(o, s.lat);
  o += ",\"lon\":";
  append_json_number(o, s.lon);
  o += ",\"sun_altitude_deg\":";
  append_json_number(o, s.sun_altitude_deg);
  o += ",\"events\":[";
  for (std::size_t i = 0; i < s.events.size(); ++i) {
    if (i) o += ',';
    o += "{\"kind\":";
    append_json_string(o, sky_event_word(s.events[i].kind));
    o += ",\"unix\":";
    append_json_number(o, s.events[i].unix);
    o += '}';
  }
  o += "],\"sun_path_from\":";
  append_json_number(o, s.sun_path_from);
  o += ",\"sun_path_step_s\":";
  append_json_number(o, s.sun_path_step_s);
  o += ",\"sun_path\":[";
  for (std::size_t i = 0; i < s.sun_path.size(); ++i) {
    if (i) o += ',';
    append_json_number(o, s.sun_path[i]);
  }
  o += "],\"moon\":{\"illumination\":";
  append_json_number(o, s.moon.illumination);
  o += ",\"age\":";
  append_json_number(o, s.moon.age);
  o += ",\"waxing\":";
  o += s.moon.waxing ? "true" : "false";
  o += ",\"next_full\":";
  // Both branches of a conditional must be void when one is, hence the cast on the append.
  s.moon.next_full ? append_json_number(o, *s.moon.next_full) : void(o += "null");
  o += ",\"next_new\":";
  s.moon.next_new ? append_json_number(o, *s.moon.next_new) : void(o += "null");
  o += "},\"zone\":";
  append_json_string(o, s.zone);
  o += '}';
  return o;
}

}  // namespace navorin::tides
