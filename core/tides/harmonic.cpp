#include "tides/harmonic.h"

#include <algorithm>
#include <cmath>

namespace navorin::tides {
namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kPi = 3.141592653589793;

double reduce360(double x) {
  double r = std::fmod(x, 360.0);
  if (r < 0) r += 360.0;
  return r;
}

using K = NodeFactorKind;
constexpr NodeTerm none{K::M2, 0};

constexpr Constituent row(std::string_view name, double tau, double s, double h, double p, double p1, double c0) {
  return Constituent{name, {none, none}, 0, tau, s, h, p, p1, c0};
}
constexpr Constituent row(std::string_view name, NodeTerm a, double tau, double s, double h, double p, double p1,
                          double c0) {
  return Constituent{name, {a, none}, 1, tau, s, h, p, p1, c0};
}
constexpr Constituent row(std::string_view name, NodeTerm a, NodeTerm b, double tau, double s, double h, double p,
                          double p1, double c0) {
  return Constituent{name, {a, b}, 2, tau, s, h, p, p1, c0};
}

constexpr std::array<Constituent, 37> kTable = {
    row("M2", {K::M2, 1}, 2, -2, 2, 0, 0, 0),
    row("S2", 2, 0, 0, 0, 0, 0),
    row("N2", {K::M2, 1}, 2, -3, 2, 1, 0, 0),
    row("K1", {K::K1, 1}, 1, 0, 1, 0, 0, -90),
    row("M4", {K::M2, 2}, 4, -4, 4, 0, 0, 0),
    row("O1", {K::O1, 1}, 1, -2, 1, 0, 0, 90),
    row("M6", {K::M2, 3}, 6, -6, 6, 0, 0, 0),
    row("MK3", {K::M2, 1}, {K::K1, 1}, 3, -2, 3, 0, 0, -90),
    row("S4", 4, 0, 0, 0, 0, 0),
    row("MN4", {K::M2, 2}, 4, -5, 4, 1, 0, 0),
    row("NU2", {K::M2, 1}, 2, -3, 4, -1, 0, 0),
    row("S6", 6, 0, 0, 0, 0, 0),
    row("MU2", {K::M2, 1}, 2, -4, 4, 0, 0, 0),
    row("2N2", {K::M2, 1}, 2, -4, 2, 2, 0, 0),
    row("OO1", {K::OO1, 1}, 1, 2, 1, 0, 0, -90),
    row("LAM2", {K::M2, 1}, 2, -1, 0, 1, 0, 180),
    row("S1", 1, 0, 0, 0, 0, 0),
    row("M1", {K::M1, 1}, 1, -1, 1, 0, 0, -90),
    row("J1", {K::J1, 1}, 1, 1, 1, -1, 0, -90),
    row("MM", {K::Mm, 1}, 0, 1, 0, -1, 0, 0),
    row("SSA", 0, 0, 2, 0, 0, 0),
    row("SA", 0, 0, 1, 0, 0, 0),
    row("MSF", {K::M2, -1}, 0, 2, -2, 0, 0, 0),
    row("MF", {K::Mf, 1}, 0, 2, 0, 0, 0, 0),
    row("RHO", {K::O1, 1}, 1, -3, 3, -1, 0, 90),
    row("Q1", {K::O1, 1}, 1, -3, 1, 1, 0, 90),
    row("T2", 2, 0, -1, 0, 1, 0),
    row("R2", 2, 0, 1, 0, -1, 180),
    row("2Q1", {K::O1, 1}, 1, -4, 1, 2, 0, 90),
    row("P1", 1, 0, -1, 0, 0, 90),
    row("2SM2", {K::M2, -1}, 2, 2, -2, 0, 0, 0),
    row("M3", {K::M2, 1.5}, 3, -3, 3, 0, 0, 0),
    row("L2", {K::L2, 1}, 2, -1, 2, -1, 0, 180),
    row("2MK3", {K::M2, 2}, {K::K1, -1}, 3, -4, 3, 0, 0, 90),
    row("K2", {K::K2, 1}, 2, 0, 2, 0, 0, 0),
    row("M8", {K::M2, 4}, 8, -8, 8, 0, 0, 0),
    row("MS4", {K::M2, 1}, 4, -2, 2, 0, 0, 0),
};

// Proleptic Gregorian days since 1970-01-01 of 1 January of a year.
long long days_from_civil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

long long year_of_day(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return y + (m <= 2);
}

}  // namespace

const std::array<Constituent, 37>& constituents() { return kTable; }

const Constituent* find_constituent(std::string_view name) {
  for (const auto& c : kTable)
    if (c.name == name) return &c;
  return nullptr;
}

const char* trend_word(CurrentTrend t) {
  switch (t) {
    case CurrentTrend::slack: return "slack";
    case CurrentTrend::building: return "building";
    case CurrentTrend::peak: return "peak";
    case CurrentTrend::easing: return "easing";
  }
  return "slack";
}

AstroArguments astro_arguments(double t) {
  const double T = (t - 946728000.0) / 3155760000.0;
  const double T2 = T * T;
  AstroArguments a;
  a.s = reduce360(218.3164477 + 481267.88123421 * T - 0.0015786 * T2);
  a.h = reduce360(280.46646 + 36000.76983 * T + 0.0003032 * T2);
  a.p = reduce360(83.3532465 + 4069.0137287 * T - 0.01032 * T2);
  a.N = reduce360(125.0445479 - 1934.1362891 * T + 0.0020754 * T2);
  a.p1 = reduce360(282.93735 + 1.71946 * T + 0.00046 * T2);
  double d = std::fmod(t, 86400.0);
  if (d < 0) d += 86400.0;
  a.tau = reduce360(15.0 * (d / 3600.0) + 180.0);
  return a;
}

NodeFactor node_factor(NodeFactorKind kind, double N_deg, double p_deg) {
  const double N = N_deg * kDeg;
  const double p = p_deg * kDeg;
  const double I = std::acos(0.9136949 - 0.0356926 * std::cos(N));
  const double nu = std::asin(0.0897056 * std::sin(N) / std::sin(I));
  const double xi = N - 2.0 * std::atan(0.64412 * std::tan(N / 2.0)) - nu;
  const double nu_p = std::atan2(std::sin(2 * I) * std::sin(nu), std::sin(2 * I) * std::cos(nu) + 0.3347);
  const double sinI2 = std::sin(I) * std::sin(I);
  const double two_nu_pp = std::atan2(sinI2 * std::sin(2 * nu), sinI2 * std::cos(2 * nu) + 0.0727);
  const double P = p - xi;
  const double cosHalf = std::cos(I / 2);
  const double sinHalf = std::sin(I / 2);
  auto fM2 = [&] { return std::pow(cosHalf, 4) / 0.9154; };
  auto fO1 = [&] { return std::sin(I) * cosHalf * cosHalf / 0.38; };
  double f = 1, u = 0;
  switch (kind) {
    case K::M2: f = fM2(); u = 2 * xi - 2 * nu; break;
    case K::O1: f = fO1(); u = 2 * xi - nu; break;
    case K::K1: {
      const double s2I = std::sin(2 * I);
      f = std::sqrt(0.8965 * s2I * s2I + 0.6001 * s2I * std::cos(nu) + 0.1006);
      u = -nu_p;
      break;
    }
    case K::K2:
      f = std::sqrt(19.0444 * sinI2 * sinI2 + 2.7702 * sinI2 * std::cos(2 * nu) + 0.0981);
      u = -two_nu_pp;
      break;
    case K::J1: f = std::sin(2 * I) / 0.7214; u = -nu; break;
    case K::OO1: f = std::sin(I) * sinHalf * sinHalf / 0.0164; u = -2 * xi - nu; break;
    case K::Mf: f = sinI2 / 0.1578; u = -2 * xi; break;
    case K::Mm: f = (2.0 / 3.0 - sinI2) / 0.5021; u = 0; break;
    case K::L2: {
      const double t2 = std::tan(I / 2) * std::tan(I / 2);
      f = fM2() * std::sqrt(1 - 12 * t2 * std::cos(2 * P) + 36 * t2 * t2);
      const double R = std::atan2(std::sin(2 * P), 1 / (6 * t2) - std::cos(2 * P));
      u = 2 * xi - 2 * nu - R;
      break;
    }
    case K::M1: {
      f = fO1() * std::sqrt(2.31 + 1.435 * std::cos(2 * P));
      double Q = std::atan((5 * std::cos(I) - 1) / (7 * std::cos(I) + 1) * std::tan(P));
      if (std::cos(P) < 0) Q += kPi;
      u = xi - nu + Q;
      break;
    }
  }
  return NodeFactor{f, u * kRadToDeg};
}

NodeFactor constituent_node_factor(const Constituent& c, const AstroArguments& a) {
  NodeFactor out;
  for (int i = 0; i < c.node_term_count; ++i) {
    const NodeTerm& t = c.node_terms[static_cast<std::size_t>(i)];
    const NodeFactor k = node_factor(t.kind, a.N, a.p);
    out.f *= std::pow(k.f, std::fabs(t.exponent));
    out.u_deg += t.exponent * k.u_deg;
  }
  return out;
}

std::vector<NodeFactor> node_factors(const std::vector<HarmonicTerm>& terms, const AstroArguments& a) {
  std::vector<NodeFactor> out;
  out.reserve(terms.size());
  // Each kind's formulas are worked once per call, whatever the number of terms.
  std::array<std::optional<NodeFactor>, 10> memo;
  for (const auto& term : terms) {
    NodeFactor nf;
    const Constituent& c = *term.constituent;
    for (int i = 0; i < c.node_term_count; ++i) {
      const NodeTerm& t = c.node_terms[static_cast<std::size_t>(i)];
      auto& m = memo[static_cast<std::size_t>(t.kind)];
      if (!m) m = node_factor(t.kind, a.N, a.p);
      nf.f *= std::pow(m->f, std::fabs(t.exponent));
      nf.u_deg += t.exponent * m->u_deg;
    }
    out.push_back(nf);
  }
  return out;
}

double equilibrium_argument(const Constituent& c, const AstroArguments& a) {
  return reduce360(c.c_tau * a.tau + c.c_s * a.s + c.c_h * a.h + c.c_p * a.p + c.c_p1 * a.p1 + c.c0);
}

double mid_year(double unix) {
  if (!std::isfinite(unix)) return unix;
  const long long day = static_cast<long long>(std::floor(unix / 86400.0));
  const long long y = year_of_day(day);
  const double a = static_cast<double>(days_from_civil(y, 1, 1)) * 86400.0;
  const double b = static_cast<double>(days_from_civil(y + 1, 1, 1)) * 86400.0;
  return (a + b) / 2;
}

double Predictor::value_with(const std::vector<NodeFactor>& factors, double unix) const {
  const AstroArguments a = astro_arguments(unix);
  double sum = 0;
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const HarmonicTerm& t = terms[i];
    const double V = equilibrium_argument(*t.constituent, a);
    sum += factors[i].f * t.amplitude * std::cos((factors[i].u_deg + V - t.phase_deg) * kDeg);
  }
  return mean + sum;
}

namespace {

// The 37 constituents' node factors for one year's middle, worked out once per thread and
// year: value_at is asked thousands of times per answer, almost always within one year.
const std::array<NodeFactor, 37>& year_factors(double mid) {
  thread_local double cached_mid = std::nan("");
  thread_local std::array<NodeFactor, 37> cached;
  if (!(cached_mid == mid)) {
    const AstroArguments a = astro_arguments(mid);
    for (std::size_t i = 0; i < kTable.size(); ++i) cached[i] = constituent_node_factor(kTable[i], a);
    cached_mid = mid;
  }
  return cached;
}

}  // namespace

double Predictor::value_at(double unix) const {
  if (terms.empty()) return std::isnan(unix) ? unix : mean;
  const auto& factors = year_factors(mid_year(unix));
  const AstroArguments a = astro_arguments(unix);
  double sum = 0;
  for (const HarmonicTerm& t : terms) {
    const bool built_in = t.constituent >= kTable.data() && t.constituent < kTable.data() + kTable.size();
    const NodeFactor nf = built_in ? factors[static_cast<std::size_t>(t.constituent - kTable.data())]
                                   : constituent_node_factor(*t.constituent, astro_arguments(mid_year(unix)));
    const double V = equilibrium_argument(*t.constituent, a);
    sum += nf.f * t.amplitude * std::cos((nf.u_deg + V - t.phase_deg) * kDeg);
  }
  return mean + sum;
}

std::vector<TideEvent> Predictor::extremes(double from, double to) const {
  std::vector<TideEvent> out;
  if (!std::isfinite(from) || !std::isfinite(to) || terms.empty()) return out;
  if (from > to + 600) return out;
  double Y = mid_year(from);
  auto F = node_factors(terms, astro_arguments(Y));
  auto v = [&](double x) { return value_with(F, x); };
  double C = v(from - 600), A = v(from), t = from;
  while (t <= to + 600) {
    const double y = mid_year(t);
    if (y != Y) {
      Y = y;
      F = node_factors(terms, astro_arguments(Y));
      C = v(t - 600);
      A = v(t);
    }
    const double E = v(t + 600);
    const bool high = A > C && A >= E;
    const bool low = A < C && A <= E;
    if (high || low) {
      double lo = t - 600, hi = t + 600;
      for (int i = 0; i < 30; ++i) {
        const double g = 0.381966 * (hi - lo);
        const double x1 = lo + g, x2 = hi - g;
        const double v1 = v(x1), v2 = v(x2);
        if (high ? v2 >= v1 : v2 < v1)
          lo = x1;
        else
          hi = x2;
      }
      const double R = (lo + hi) / 2;
      if (from <= R && R <= to) {
        const double height = value_at(R);
        if (!out.empty() && out.back().high == high) {
          if (high ? height > out.back().height_m : height <= out.back().height_m) out.back() = {R, height, high};
        } else {
          out.push_back({R, height, high});
        }
      }
    }
    C = A;
    A = E;
    t += 600;
  }
  return out;
}

std::vector<CurrentEvent> Predictor::current_events(double from, double to) const {
  std::vector<CurrentEvent> out;
  if (!std::isfinite(from) || !std::isfinite(to)) return out;
  const double a = from - 360, b = to + 360;
  double ta = a, ya = value_at(a);
  while (ta < b) {
    const double tb = ta + 360;
    const double yb = value_at(tb);
    if ((ya < 0) != (yb < 0)) {
      double lo = ta, hi = tb;
      for (int i = 0; i < 10; ++i) {
        const double mid = (lo + hi) / 2;
        if ((value_at(mid) < 0) == (ya < 0))
          lo = mid;
        else
          hi = mid;
      }
      out.push_back({(lo + hi) / 2, 0.0, yb < 0 ? CurrentEventKind::SlackToEbb : CurrentEventKind::SlackToFlood});
    }
    ta = tb;
    ya = yb;
    if (tb >= b) break;
  }
  for (const TideEvent& e : extremes(a, b)) {
    if (e.high && e.height_m > 0) out.push_back({e.unix, e.height_m, CurrentEventKind::MaxFlood});
    if (!e.high && e.height_m < 0) out.push_back({e.unix, e.height_m, CurrentEventKind::MaxEbb});
  }
  std::stable_sort(out.begin(), out.end(), [](const CurrentEvent& x, const CurrentEvent& y) {
    return std::strong_order(x.unix, y.unix) < 0;
  });
  return out;
}

std::optional<double> Predictor::find_turn(double unix, int direction) const {
  if (!std::isfinite(unix)) return std::nullopt;
  const double d = direction < 0 ? -1.0 : 1.0;
  const bool ref = value_at(unix) < 0;
  double prev = unix;
  for (int k = 1; k <= 24; ++k) {
    const double x = unix + k * d * 1800.0;
    if ((value_at(x) < 0) != ref) {
      double lo = prev, hi = x;  // lo keeps the reference sign
      for (int i = 0; i < 10; ++i) {
        const double mid = (lo + hi) / 2;
        if ((value_at(mid) < 0) == ref)
          lo = mid;
        else
          hi = mid;
      }
      return (lo + hi) / 2;
    }
    prev = x;
  }
  return std::nullopt;
}

CurrentTrend Predictor::trend(double unix) const {
  const double v = value_at(unix);
  if (!(std::fabs(v) >= kSlackKnots)) return CurrentTrend::slack;
  const auto ta = find_turn(unix, -1);
  const auto tb = find_turn(unix, +1);
  if (!ta || !tb) return CurrentTrend::peak;
  double a = *ta, b = *tb;
  const double sigma = v < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 24; ++i) {
    const double g = 0.381966 * (b - a);
    const double x1 = a + g, x2 = b - g;
    if (sigma * value_at(x1) > sigma * value_at(x2))
      b = x2;
    else
      a = x1;
  }
  const double m = (a + b) / 2;
  const double peak = sigma * value_at(m);
  if (std::fabs(v) >= 0.95 * peak) return CurrentTrend::peak;
  return unix < m ? CurrentTrend::building : CurrentTrend::easing;
}

}  // namespace navorin::tides
