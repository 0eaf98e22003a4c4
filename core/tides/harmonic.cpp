#include "tides/harmonic.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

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
    // M1 turns at NOAA's speed, T − s + h + p (14.4966939°/h, as xtide-data has it): the
    // perigee's motion is in V, so its angle u is taken from the perigee of 1 January.
    row("M1", {K::M1, 1}, 1, -1, 1, 1, 0, -90),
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
      // Less the perigee at the year's start (half a Julian year of its motion before the
      // middle), which V now carries: V + u at 1 January is the same as before.
      u = xi - nu + Q - (p - 20.3450686 * kDeg);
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

// sin(x) on [−π/2, π/2] by its series through x^15 (the first term left out is below 7e-12),
// for one value or a vector of them, `top` being the highest coefficient in the same form: the
// same operations either way, so the same values. (By reference: a wide vector passed or
// returned by value would take another calling convention in the plain copy.)
constexpr double kSineTop = -7.6471637318198164e-13;
template <class T>
[[gnu::always_inline]] inline void sine_series(const T& x, const T& top, T& out) {
  const T x2 = x * x;
  T p = top;
  p = p * x2 + 1.6059043836821613e-10;
  p = p * x2 - 2.5052108385441720e-08;
  p = p * x2 + 2.7557319223985893e-06;
  p = p * x2 - 1.9841269841269841e-04;
  p = p * x2 + 8.3333333333333333e-03;
  p = p * x2 - 1.6666666666666667e-01;
  p = p * x2 + 1.0;
  out = x * p;
}

// cos of an angle in degrees without a library call, so that loops over terms vectorise:
// reduced to [-180°, 180°], then cos(a) = sin(90° − |a|) by its series on [−90°, 90°].
inline double cos_deg(double deg) {
  constexpr double kRound = 6755399441055744.0;  // 1.5 · 2^52: adding and taking it away rounds
  const double turns = (deg * (1.0 / 360.0) + kRound) - kRound;
  const double x = (90.0 - std::fabs(deg - turns * 360.0)) * kDeg;
  double out;
  sine_series(x, kSineTop, out);
  return out;
}

// Processor-specific copies are chosen by an ifunc resolver, which runs before the
// sanitizers' runtimes are ready; sanitized builds take the plain copy, and so do processors
// other than x86-64 (a Raspberry Pi), which have no such copies.
// A build may also name one copy (NAVORIN_WIDE_CLONES defined empty: the plain one).
#if defined(NAVORIN_WIDE_CLONES)
#elif !defined(__x86_64__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define NAVORIN_WIDE_CLONES
#else
#define NAVORIN_WIDE_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif

// Σ a·cos(θ + δ·(ω + δ·α)) over n terms: the terms first, in a loop the compiler vectorises
// (wider where the processor allows; no fused operations, so every build sums alike), then
// their sum in order.
NAVORIN_WIDE_CLONES double sum_terms(const double* a, const double* th,
                                                                   const double* w, const double* ac,
                                                                   std::size_t n, double dt) {
  constexpr std::size_t kChunk = 64;
  double sum = 0;
  for (std::size_t at = 0; at < n; at += kChunk) {
    const std::size_t m = std::min(kChunk, n - at);
    double c[kChunk];
    for (std::size_t i = 0; i < m; ++i) c[i] = a[at + i] * cos_deg(th[at + i] + dt * (w[at + i] + dt * ac[at + i]));
    for (std::size_t i = 0; i < m; ++i) sum += c[i];
  }
  return sum;
}

// Four and eight doubles, for loops the compiler would not vectorise on its own; each lane is
// worked by the same operations as a plain double (this file is built without fused
// operations), so the values are the same in every copy.
typedef double Four __attribute__((vector_size(32)));
typedef double Eight __attribute__((vector_size(64)));
typedef long long FourBits __attribute__((vector_size(32)));
typedef long long EightBits __attribute__((vector_size(64)));

// Whether eight doubles a lane fit the processor's registers: AVX-512's 32 wide ones hold a
// group of eight terms (or eight instants) with room to spare, AVX2's 16 of four doubles don't,
// and a group split in two is worked through the stack. Where they don't, the loops below take
// four at a time, with the same operations and sums in the same order: the same values.
inline bool eight_wide() {
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx512f");
  return wide;
#else
  return true;
#endif
}

// out[k] = mean + Σ Re z, turning each z by its r between steps; z is left turned past the
// last step. Per step, four running sums in a fixed order (terms i, i + 4, i + 8, ... in
// lane i mod 4, the last n mod 4 terms in lane 0): alike in every build. The terms are taken
// eight (then four) at a time over kSteps steps, their z held in registers, the steps' sums
// side by side.
// One group of terms (a vector's width) turned over the steps, each step's z added into its
// lane by `add`; the first step of a sweep (`turned` false) is the terms' z as they stand.
template <class V, std::size_t kSteps, class Add>
[[gnu::always_inline]] inline void turn_group(double* zr, double* zi, const double* rr, const double* ri, bool turned,
                                              Four* lane, Add add) {
  V a, b, c, d;
  __builtin_memcpy(&a, zr, sizeof a);
  __builtin_memcpy(&b, zi, sizeof b);
  __builtin_memcpy(&c, rr, sizeof c);
  __builtin_memcpy(&d, ri, sizeof d);
  for (std::size_t s = 0; s < kSteps; ++s) {
    if (s || turned) {
      const V r = a * c - b * d;
      b = a * d + b * c;
      a = r;
    }
    add(lane[s], a);
  }
  __builtin_memcpy(zr, &a, sizeof a);
  __builtin_memcpy(zi, &b, sizeof b);
}

NAVORIN_WIDE_CLONES void rotate_terms(double* zr, double* zi, const double* rr, const double* ri, std::size_t n,
                                      double mean, std::size_t count, double* out) {
  constexpr std::size_t kSteps = 8;
  // A group of eight adds its first four, then its last four, as two groups of four do.
  const std::size_t eights = eight_wide() ? n / 8 : 0, fours = n / 4;
  for (std::size_t k0 = 0; k0 < count; k0 += kSteps) {
    Four lane[kSteps];
    for (std::size_t s = 0; s < kSteps; ++s) lane[s] = Four{0, 0, 0, 0};
    for (std::size_t g = 0; g < eights; ++g)
      turn_group<Eight, kSteps>(zr + 8 * g, zi + 8 * g, rr + 8 * g, ri + 8 * g, k0 != 0, lane, [](Four& l, const Eight& a) {
        l += __builtin_shufflevector(a, a, 0, 1, 2, 3);
        l += __builtin_shufflevector(a, a, 4, 5, 6, 7);
      });
    for (std::size_t g = 2 * eights; g < fours; ++g)
      turn_group<Four, kSteps>(zr + 4 * g, zi + 4 * g, rr + 4 * g, ri + 4 * g, k0 != 0, lane,
                               [](Four& l, const Four& a) { l += a; });
    // The last n mod 4 terms turned side by side (the other lanes idle), summed in lane 0.
    if (const std::size_t rest = n - 4 * fours) {
      Four a = {0, 0, 0, 0}, b = a, c = a, d = a;
      for (std::size_t j = 0; j < rest; ++j) {
        a[j] = zr[4 * fours + j];
        b[j] = zi[4 * fours + j];
        c[j] = rr[4 * fours + j];
        d[j] = ri[4 * fours + j];
      }
      for (std::size_t s = 0; s < kSteps; ++s) {
        if (s || k0) {
          const Four r = a * c - b * d;
          b = a * d + b * c;
          a = r;
        }
        for (std::size_t j = 0; j < rest; ++j) lane[s][0] += a[j];
      }
      for (std::size_t j = 0; j < rest; ++j) {
        zr[4 * fours + j] = a[j];
        zi[4 * fours + j] = b[j];
      }
    }
    const std::size_t m = std::min(kSteps, count - k0);
    for (std::size_t s = 0; s < m; ++s) out[k0 + s] = mean + ((lane[s][0] + lane[s][1]) + (lane[s][2] + lane[s][3]));
  }
}

// cos_deg in each lane: the same operations, so the same values. (By reference: a vector
// passed by value would take another calling convention in the plain copy.)
template <class V, class Bits>
[[gnu::always_inline]] inline void cos_deg(const V& deg, V& out) {
  constexpr double kRound = 6755399441055744.0;
  const V turns = (deg * (1.0 / 360.0) + kRound) - kRound;
  const V r = deg - turns * 360.0;
  const V x = (90.0 - (V)((Bits)r & 0x7fffffffffffffffLL)) * kDeg;
  const V top = V{} + kSineTop;
  sine_series(x, top, out);
}
inline void cos_deg(const Eight& deg, Eight& out) { cos_deg<Eight, EightBits>(deg, out); }

// slope_terms8 over the lanes of one vector (eight or four instants).
template <class V, class Bits>
[[gnu::always_inline]] inline void slope_terms(const double* a, const double* th, const double* w, const double* ac,
                                               std::size_t n, const double* dt, double* d1, double* d2) {
  V t, s1 = V{}, s2 = V{};
  __builtin_memcpy(&t, dt, sizeof t);
  const V two_t = 2.0 * t;
  for (std::size_t i = 0; i < n; ++i) {
    const V phase = th[i] + t * (w[i] + t * ac[i]);
    const V rate = (w[i] + two_t * ac[i]) * kDeg;
    const V shifted = phase - 90.0;
    V c, sn;
    cos_deg<V, Bits>(phase, c);
    cos_deg<V, Bits>(shifted, sn);
    c = a[i] * c;
    sn = a[i] * sn;
    s1 += -sn * rate;
    s2 += -c * rate * rate - sn * 2.0 * ac[i] * kDeg;
  }
  __builtin_memcpy(d1, &s1, sizeof s1);
  __builtin_memcpy(d2, &s2, sizeof s2);
}

// The first and second derivatives in t of Σ a·cos(φ), φ = θ + δ·(ω + δ·α) degrees, at eight
// δ at once, one in each lane: the same operations and sums in order as at one.
NAVORIN_WIDE_CLONES void slope_terms8(const double* a, const double* th, const double* w, const double* ac,
                                      std::size_t n, const double* dt, double* d1, double* d2) {
  if (eight_wide()) {
    slope_terms<Eight, EightBits>(a, th, w, ac, n, dt, d1, d2);
    return;
  }
  slope_terms<Four, FourBits>(a, th, w, ac, n, dt, d1, d2);
  slope_terms<Four, FourBits>(a, th, w, ac, n, dt + 4, d1 + 4, d2 + 4);
}

// sum_terms at eight instants at once, one in each lane: lane by lane the same operations and
// the same sum in order.
NAVORIN_WIDE_CLONES void sum_terms8(const double* a, const double* th, const double* w, const double* ac,
                                    std::size_t n, const double* dt, double* out) {
  Eight t, sum = {0, 0, 0, 0, 0, 0, 0, 0};
  __builtin_memcpy(&t, dt, sizeof t);
  for (std::size_t i = 0; i < n; ++i) {
    const Eight phase = th[i] + t * (w[i] + t * ac[i]);
    Eight c;
    cos_deg(phase, c);
    sum += a[i] * c;
  }
  __builtin_memcpy(out, &sum, sizeof sum);
}

// A sweep's first values and turns: z = a·(cos φ, sin φ) at its start and r = (cos, sin) of
// one step's turn, φ = θ + δ·(ω + δ·α) degrees at δ.
NAVORIN_WIDE_CLONES void sweep_start(const double* __restrict a, const double* __restrict th,
                                     const double* __restrict w, const double* __restrict ac, std::size_t n, double d0,
                                     double h, double* __restrict zr, double* __restrict zi, double* __restrict rr,
                                     double* __restrict ri) {
  for (std::size_t i = 0; i < n; ++i) {
    const double phase = th[i] + d0 * (w[i] + d0 * ac[i]);
    zr[i] = a[i] * cos_deg(phase);
    zi[i] = a[i] * cos_deg(phase - 90.0);
    // The speed at the start; its change over a sweep is far below a millimetre's worth.
    const double step = h * (w[i] + 2 * d0 * ac[i]);
    rr[i] = cos_deg(step);
    ri[i] = cos_deg(step - 90.0);
  }
}

// The equilibrium argument is a quadratic in time (the mean longitudes are quadratics in
// Julian centuries; the hour angle is linear), so about any instant A it is exactly
// V(A) + speed·(t − A) + accel·(t − A)², in degrees and seconds.
struct PhaseLaw {
  double f = 1;
  double phase = 0;  // u + V at the anchor, degrees
  double speed = 0;  // degrees per second
  double accel = 0;  // degrees per second squared
};

constexpr double kCentury = 3155760000.0;

PhaseLaw phase_law(const Constituent& c, double anchor, const AstroArguments& at_mid) {
  const NodeFactor nf = constituent_node_factor(c, at_mid);
  const double T = (anchor - 946728000.0) / kCentury;
  // d/dT and the T² coefficient of c_s·s + c_h·h + c_p·p + c_p1·p1 (astro_arguments' series).
  const double lin = c.c_s * 481267.88123421 + c.c_h * 36000.76983 + c.c_p * 4069.0137287 + c.c_p1 * 1.71946;
  const double quad = c.c_s * -0.0015786 + c.c_h * 0.0003032 + c.c_p * -0.01032 + c.c_p1 * 0.00046;
  PhaseLaw law;
  law.f = nf.f;
  law.phase = nf.u_deg + equilibrium_argument(c, astro_arguments(anchor));
  law.speed = c.c_tau / 240.0 + (lin + 2 * quad * T) / kCentury;
  law.accel = quad / (kCentury * kCentury);
  return law;
}

// The built-in constituents for one calendar year: node factors at its middle, phases
// anchored there. Kept per thread for the last two years asked (a span across New Year
// turns between them).
struct YearLaws {
  double start = NAN, end = NAN, mid = NAN;
  std::array<PhaseLaw, 37> laws;
};

const YearLaws& year_laws(double unix) {
  thread_local std::array<YearLaws, 2> cache;
  thread_local std::size_t last = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    const YearLaws& y = cache[(last + i) % 2];
    if (y.start <= unix && unix < y.end) {
      last = (last + i) % 2;
      return y;
    }
  }
  last = (last + 1) % 2;
  YearLaws& y = cache[last];
  const long long day = static_cast<long long>(std::floor(unix / 86400.0));
  const long long year = year_of_day(day);
  y.start = static_cast<double>(days_from_civil(year, 1, 1)) * 86400.0;
  y.end = static_cast<double>(days_from_civil(year + 1, 1, 1)) * 86400.0;
  y.mid = (y.start + y.end) / 2;
  const AstroArguments at_mid = astro_arguments(y.mid);
  for (std::size_t i = 0; i < kTable.size(); ++i) y.laws[i] = phase_law(kTable[i], y.mid, at_mid);
  return y;
}

PhaseLaw term_law(const HarmonicTerm& t, const YearLaws& y) {
  const bool built_in = t.constituent >= kTable.data() && t.constituent < kTable.data() + kTable.size();
  if (built_in) return y.laws[static_cast<std::size_t>(t.constituent - kTable.data())];
  return phase_law(*t.constituent, y.mid, astro_arguments(y.mid));
}

// The extremes search's steps from t, at 600 s, while each is within [start, end) and at
// most last, its value (the next step's) within the sweep (values from bf, at most
// top + 1 of them), and neither a high nor a low: t, c and a end at the first step that is
// not so, with the values before and at it. Apart, so that the loop keeps them in registers.
__attribute__((noinline)) void scan_steps(const double* values, double bf, double top, double start, double end,
                                          double last, double& t_io, double& c_io, double& a_io) {
  double t = t_io, c = c_io, a = a_io;
  while (t <= last && start <= t && t < end) {
    const double k = (t + 600 - bf) / 600;
    if (!(k >= 0 && k <= top)) break;
    const double e = values[static_cast<std::size_t>(k + 0.5)];
    if (((a > c) & (a >= e)) | ((a < c) & (a <= e))) break;
    c = a;
    a = e;
    t += 600;
  }
  t_io = t;
  c_io = c;
  a_io = a;
}

// value_at for many instants: each year's terms laid out once, then the same products and
// the same sum in order as value_at works them, so the heights are the same.
class YearHeights {
 public:
  explicit YearHeights(const Predictor& p) : p_(p), data_(4 * p.terms.size()) {}

  double operator()(double unix) {
    use_year(unix);
    const std::size_t n = p_.terms.size();
    const double* d = data_.data();
    return p_.mean + sum_terms(d, d + n, d + 2 * n, d + 3 * n, n, unix - mid_);
  }

  // At eight instants: those in the first one's year side by side, any other alone.
  void eight(const double* unix, double* out) {
    use_year(unix[0]);
    const std::size_t n = p_.terms.size();
    const double* d = data_.data();
    double dt[8];
    for (std::size_t l = 0; l < 8; ++l) dt[l] = unix[l] - mid_;
    sum_terms8(d, d + n, d + 2 * n, d + 3 * n, n, dt, out);
    const double start = start_, end = end_;
    for (std::size_t l = 0; l < 8; ++l)
      out[l] = start <= unix[l] && unix[l] < end ? p_.mean + out[l] : (*this)(unix[l]);
  }

 private:
  void use_year(double unix) {
    const YearLaws& y = year_laws(unix);
    if (y.start == start_) return;
    start_ = y.start;
    end_ = y.end;
    mid_ = y.mid;
    const std::size_t n = p_.terms.size();
    for (std::size_t i = 0; i < n; ++i) {
      const HarmonicTerm& t = p_.terms[i];
      const PhaseLaw law = term_law(t, y);
      data_[i] = law.f * t.amplitude;
      data_[n + i] = law.phase - t.phase_deg;
      data_[2 * n + i] = law.speed;
      data_[3 * n + i] = law.accel;
    }
  }

  const Predictor& p_;
  std::vector<double> data_;
  double start_ = NAN, end_ = NAN, mid_ = NAN;
};

}  // namespace

// The terms of one predictor in one calendar year, anchored at an instant near which it is
// asked: Σ a·cos(θ + ω·δ + α·δ²) with δ the time from the anchor.
class Predictor::Sum {
 public:
  Sum(const Predictor& p, double anchor) : mean_(p.mean), anchor_(anchor) {
    const YearLaws& y = year_laws(anchor);
    start_ = y.start;
    end_ = y.end;
    const std::size_t n = p.terms.size();
    n_ = n;
    data_.resize(4 * n);
    const double d = anchor - y.mid;
    for (std::size_t i = 0; i < n; ++i) {
      const HarmonicTerm& t = p.terms[i];
      const PhaseLaw law = term_law(t, y);
      amp()[i] = law.f * t.amplitude;
      theta()[i] = std::fmod(law.phase - t.phase_deg + d * (law.speed + d * law.accel), 360.0);
      omega()[i] = law.speed + 2 * d * law.accel;
      accel()[i] = law.accel;
    }
  }

  bool covers(double t) const { return start_ <= t && t < end_; }
  double start() const { return start_; }
  double end() const { return end_; }

  // The first and second derivatives at eight instants (metres or knots per second, and per
  // second squared).
  void slopes8(const double* t, double* d1, double* d2) const {
    double dt[8];
    for (std::size_t l = 0; l < 8; ++l) dt[l] = t[l] - anchor_;
    slope_terms8(amp(), theta(), omega(), accel(), n_, dt, d1, d2);
  }
  double anchor() const { return anchor_; }

  // With this year's node factors, whatever year t is in.
  double operator()(double t) const {
    const double dt = t - anchor_;
    const double* a = amp();
    const double* th = theta();
    const double* w = omega();
    const double* ac = accel();
    return mean_ + sum_terms(a, th, w, ac, n_, dt);
  }

  // Values at t0, t0 + h, ..., for count steps, each from the last by a rotation.
  void sweep(double t0, double h, std::size_t count, double* out) const {
    thread_local std::vector<double> z;
    z.resize(4 * n_);
    double* zr = z.data();
    double* zi = zr + n_;
    double* rr = zi + n_;
    double* ri = rr + n_;
    sweep_start(amp(), theta(), omega(), accel(), n_, t0 - anchor_, h, zr, zi, rr, ri);
    rotate_terms(zr, zi, rr, ri, n_, mean_, count, out);
  }

 private:
  double* amp() { return data_.data(); }
  double* theta() { return data_.data() + n_; }
  double* omega() { return data_.data() + 2 * n_; }
  double* accel() { return data_.data() + 3 * n_; }
  const double* amp() const { return data_.data(); }
  const double* theta() const { return data_.data() + n_; }
  const double* omega() const { return data_.data() + 2 * n_; }
  const double* accel() const { return data_.data() + 3 * n_; }

  double mean_, anchor_, start_ = 0, end_ = 0;
  std::size_t n_ = 0;
  std::vector<double> data_;
};

// value_at's answers near an anchor: each instant with the node factors of its own year.
class Predictor::Near {
 public:
  Near(const Predictor& p, double anchor) : p_(p), sum_(std::in_place, p, anchor) {}
  double operator()(double t) const {
    if (!sum_->covers(t)) {
      if (!std::isfinite(t)) return p_.value_at(t);
      sum_.emplace(p_, t);
    }
    return (*sum_)(t);
  }

 private:
  const Predictor& p_;
  mutable std::optional<Sum> sum_;
};

double Predictor::value_at(double unix) const {
  if (terms.empty()) return std::isnan(unix) ? unix : mean;
  if (!std::isfinite(unix)) return NAN;
  const YearLaws& y = year_laws(unix);
  const double d = unix - y.mid;
  double sum = 0;
  for (const HarmonicTerm& t : terms) {
    const PhaseLaw law = term_law(t, y);
    sum += law.f * t.amplitude * cos_deg(law.phase - t.phase_deg + d * (law.speed + d * law.accel));
  }
  return mean + sum;
}

std::vector<double> Predictor::values(const std::vector<double>& times) const {
  std::vector<double> out(times.size());
  const std::size_t n = times.size();
  std::size_t i = 0;
  // Sweeps of evenly spaced instants, begun afresh every kBlock steps or kSpan seconds (so
  // that neither rounding nor the slow change of the speeds builds up), at a change of year,
  // and wherever the spacing changes.
  constexpr std::size_t kBlock = 256;
  constexpr double kSpan = 4 * 86400.0;
  while (i < n) {
    const double t = times[i];
    if (terms.empty() || !std::isfinite(t)) {
      out[i++] = value_at(t);
      continue;
    }
    const Sum sum(*this, t);
    std::size_t m = 1;
    const double h = i + 1 < n ? times[i + 1] - t : 0;
    if (h > 0 && std::isfinite(h))
      while (m < kBlock && i + m < n && times[i + m] - times[i + m - 1] == h && times[i + m] - t <= kSpan &&
             sum.covers(times[i + m]))
        ++m;
    if (m == 1)
      out[i] = sum(t);
    else
      sum.sweep(t, h, m, out.data() + i);
    i += m;
  }
  return out;
}

std::vector<TideEvent> Predictor::extremes(double from, double to) const {
  std::vector<TideEvent> out;
  if (!std::isfinite(from) || !std::isfinite(to) || terms.empty()) return out;
  if (from > to + 600) return out;
  // One year's sum at a time, held for every instant the search asks about that year.
  std::optional<Sum> sum(std::in_place, *this, from);
  auto v = [&](double x) { return (*sum)(x); };
  YearHeights height_at(*this);
  // The steps' values come a day at a time from a sweep of the year's sum.
  constexpr std::size_t kBlock = 144;
  std::vector<double> block(kBlock + 3);
  double block_from = NAN;
  auto step_value = [&](double x) {
    const double k = (x - block_from) / 600;
    if (!(k >= 0 && k <= kBlock + 2)) {
      block_from = x - 1200;
      sum->sweep(block_from, 600, block.size(), block.data());
      return block[2];
    }
    return block[static_cast<std::size_t>(k + 0.5)];
  };
  double C = step_value(from - 600), A = step_value(from), t = from;
  // Each high and low joins the list in the order found; two highs (or lows) in a row keep
  // the higher (lower).
  auto add = [&](double R, double height, bool high) {
    if (from <= R && R <= to) {
      if (!out.empty() && out.back().high == high) {
        if (high ? height > out.back().height_m : height <= out.back().height_m) out.back() = {R, height, high};
      } else {
        out.push_back({R, height, high});
      }
    }
  };
  // A high or low bracketed at the step at: Newton's steps on the slope, which settle in a few;
  // a golden-section search where they don't (a stand, where the curve hardly bends). Eight
  // brackets are settled side by side, each with its own steps, then added in order.
  struct Bracket {
    double at;
    bool high;
    double R;
    bool settled, done;
  };
  constexpr std::size_t kBatch = 8;
  std::array<Bracket, kBatch> batch;
  std::size_t batched = 0;
  auto flush = [&] {
    if (!batched) return;
    for (std::size_t l = batched; l < kBatch; ++l) batch[l] = {batch[0].at, batch[0].high, batch[0].R, true, true};
    for (int i = 0; i < 12; ++i) {
      double at[kBatch], d1[kBatch], d2[kBatch];
      bool all_done = true;
      for (std::size_t l = 0; l < kBatch; ++l) {
        at[l] = batch[l].R;
        all_done = all_done && batch[l].done;
      }
      if (all_done) break;
      sum->slopes8(at, d1, d2);
      for (std::size_t l = 0; l < kBatch; ++l) {
        Bracket& b = batch[l];
        if (b.done) continue;
        if (b.high ? !(d2[l] < 0) : !(d2[l] > 0)) {
          b.done = true;
          continue;
        }
        const double step = d1[l] / d2[l];
        b.R -= step;
        if (!(std::fabs(b.R - b.at) <= 600)) {
          b.done = true;
          continue;
        }
        b.settled = std::fabs(step) < 1e-3;
        b.done = b.settled;
      }
    }
    for (std::size_t l = 0; l < batched; ++l) {
      Bracket& b = batch[l];
      if (!b.settled) {
        double lo = b.at - 600, hi = b.at + 600;
        for (int i = 0; i < 30; ++i) {
          const double g = 0.381966 * (hi - lo);
          const double x1 = lo + g, x2 = hi - g;
          const double v1 = v(x1), v2 = v(x2);
          if (b.high ? v2 >= v1 : v2 < v1)
            lo = x1;
          else
            hi = x2;
        }
        b.R = (lo + hi) / 2;
      }
    }
    double at[kBatch], heights[kBatch];
    for (std::size_t l = 0; l < kBatch; ++l) at[l] = l < batched ? batch[l].R : batch[0].R;
    height_at.eight(at, heights);
    for (std::size_t l = 0; l < batched; ++l) add(batch[l].R, heights[l], batch[l].high);
    batched = 0;
  };
  auto settle = [&](double at, bool high, double before, double here, double after) {
    // From the top of the parabola through the three steps' values.
    const double bend = before - 2 * here + after;
    const double R = at + (bend != 0 ? std::clamp(300 * (before - after) / bend, -300.0, 300.0) : 0.0);
    batch[batched++] = {at, high, R, false, false};
    if (batched == kBatch) flush();
  };
  bool found_before = false;
  while (t <= to + 600) {
    if (!sum->covers(t)) {
      flush();
      sum.emplace(*this, t);
      block_from = NAN;
      C = step_value(t - 600);
      A = step_value(t);
      // The new year's node factors move the curve by a hair: a flat high or low between the
      // last step and this one may then look like neither from either side. The last step is
      // looked at again with them (a high found twice is merged like any two highs in a row).
      if (!found_before) {
        const double B = step_value(t - 1200);
        if ((C > B && C >= A) || (C < B && C <= A)) settle(t - 600, C > B, B, C, A);
      }
    }
    // The steps up to the next high or low, the end of the day's sweep, the year or the
    // search, as step_value and the steps below take them.
    {
      const double last = to + 600;
      const double tt = t;
      scan_steps(block.data(), block_from, kBlock + 2, sum->start(), sum->end(), last, t, C, A);
      if (tt != t) found_before = false;
      if (!(t <= last)) break;
      if (!sum->covers(t)) continue;
    }
    const double E = step_value(t + 600);
    const bool high = A > C && A >= E;
    const bool low = A < C && A <= E;
    found_before = high || low;
    if (high || low) settle(t, high, C, A, E);
    C = A;
    A = E;
    t += 600;
  }
  flush();
  return out;
}

std::vector<CurrentEvent> Predictor::current_events(double from, double to) const {
  std::vector<CurrentEvent> out;
  if (!std::isfinite(from) || !std::isfinite(to)) return out;
  const double a = from - 360, b = to + 360;
  const Near value(*this, a);
  auto value_at = [&](double x) { return value(x); };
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

namespace {

template <typename Value>
std::optional<double> turn_of(const Value& value_at, double unix, int direction) {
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

}  // namespace

std::optional<double> Predictor::find_turn(double unix, int direction) const {
  if (terms.empty()) return turn_of([&](double x) { return value_at(x); }, unix, direction);
  const Near value(*this, unix);
  return turn_of(value, unix, direction);
}

CurrentTrend Predictor::trend(double unix) const {
  if (terms.empty() || !std::isfinite(unix)) return std::fabs(value_at(unix)) >= kSlackKnots ? CurrentTrend::peak : CurrentTrend::slack;
  const Near near(*this, unix);
  auto value_at = [&](double x) { return near(x); };
  const double v = value_at(unix);
  if (!(std::fabs(v) >= kSlackKnots)) return CurrentTrend::slack;
  const auto ta = turn_of(near, unix, -1);
  const auto tb = turn_of(near, unix, +1);
  if (!ta || !tb) return CurrentTrend::peak;
  double a = *ta, b = *tb;
  const double sigma = v < 0 ? -1.0 : 1.0;
  // A golden-section search: each step keeps one of its two inner points for the next.
  double x1 = a + 0.381966 * (b - a), x2 = b - 0.381966 * (b - a);
  double f1 = sigma * value_at(x1), f2 = sigma * value_at(x2);
  for (int i = 0; i < 24; ++i) {
    if (f1 > f2) {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = a + 0.381966 * (b - a);
      f1 = sigma * value_at(x1);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = b - 0.381966 * (b - a);
      f2 = sigma * value_at(x2);
    }
  }
  const double m = (a + b) / 2;
  const double peak = sigma * value_at(m);
  if (std::fabs(v) >= 0.95 * peak) return CurrentTrend::peak;
  return unix < m ? CurrentTrend::building : CurrentTrend::easing;
}

}  // namespace navorin::tides
