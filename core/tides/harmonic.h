// Harmonic tide and current prediction: the 37 constituents, the astronomical arguments and
// node factors, and a predictor that sums f·H·cos(V + u − κ) with its highs, lows, slacks
// and the trend of a current.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace navorin::tides {

enum class NodeFactorKind { M2, O1, K1, K2, J1, OO1, Mf, Mm, L2, M1 };

struct NodeTerm {
  NodeFactorKind kind;
  double exponent;
};

struct Constituent {
  std::string_view name;
  std::array<NodeTerm, 2> node_terms;
  int node_term_count;
  double c_tau, c_s, c_h, c_p, c_p1, c0;
};

// The built-in table, in its fixed order.
const std::array<Constituent, 37>& constituents();
// Exact, case-sensitive lookup; null when the name is not one of the 37.
const Constituent* find_constituent(std::string_view name);

struct AstroArguments {
  double tau, s, h, p, N, p1;
};

struct NodeFactor {
  double f = 1;
  double u_deg = 0;
};

struct HarmonicTerm {
  const Constituent* constituent;
  double amplitude;
  double phase_deg;
};

AstroArguments astro_arguments(double unix);
NodeFactor node_factor(NodeFactorKind kind, double N_deg, double p_deg);
NodeFactor constituent_node_factor(const Constituent& c, const AstroArguments& a);
std::vector<NodeFactor> node_factors(const std::vector<HarmonicTerm>& terms, const AstroArguments& a);
// Equilibrium argument V of a constituent in [0, 360).
double equilibrium_argument(const Constituent& c, const AstroArguments& a);
// The middle of the calendar year holding unix.
double mid_year(double unix);

struct TideEvent {
  double unix;
  double height_m;
  bool high;
};

enum class CurrentEventKind { SlackToFlood, SlackToEbb, MaxFlood, MaxEbb };

struct CurrentEvent {
  double unix;
  double kn;
  CurrentEventKind kind;
};

enum class CurrentTrend { slack, building, peak, easing };
const char* trend_word(CurrentTrend t);

// The speed below which a current counts as slack, knots.
inline constexpr double kSlackKnots = 0.3;

struct Predictor {
  std::vector<HarmonicTerm> terms;
  double mean = 0;

  double value_at(double unix) const;
  // value_at at many instants; evenly spaced ones (a timeline) are worked by rotating each
  // term from the last instant rather than by a cosine per term.
  std::vector<double> values(const std::vector<double>& times) const;
  std::vector<TideEvent> extremes(double from, double to) const;
  std::vector<CurrentEvent> current_events(double from, double to) const;
  std::optional<double> find_turn(double unix, int direction) const;
  CurrentTrend trend(double unix) const;

  // The sum with node factors held fixed (one per term), as the extremes search uses it.
  double value_with(const std::vector<NodeFactor>& factors, double unix) const;

 private:
  class Sum;
  class Near;
};

}  // namespace navorin::tides
