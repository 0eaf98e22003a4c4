// navorin-tools tide-predict: predictions from the embedded station tables, as JSON on
// stdout, for comparisons with other predictors.
//
//   tide-predict tide <station id> <from> <to> <step s>     heights and highs and lows
//   tide-predict current <station id> <from> <to> <step s>  speeds, slacks and strengths
//   tide-predict astro <first year> <last year>             V0 + u at 1 January, f at mid-year
//   tide-predict sky <lat> <lon> <from> <to>                sun and moon events and phases
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/base.h"
#include "tides/tides.h"
#include "tool.h"

namespace {

using namespace navorin;
using namespace navorin::tides;

bool number_arg(const std::string& s, double& out) {
  auto v = parse_double(s);
  if (!v || !std::isfinite(*v)) {
    std::fprintf(stderr, "tide-predict: \"%s\" is not a number.\n", s.c_str());
    return false;
  }
  out = *v;
  return true;
}

std::vector<double> steps(double from, double to, double step) {
  std::vector<double> t;
  for (double x = from; x <= to; x += step) t.push_back(x);
  return t;
}

int tide(const std::vector<std::string>& a) {
  double from, to, step;
  if (a.size() != 5 || !number_arg(a[2], from) || !number_arg(a[3], to) || !number_arg(a[4], step) || step <= 0) {
    std::fprintf(stderr, "usage: tide-predict tide <station id> <from> <to> <step s>\n");
    return 2;
  }
  const TideTable* table = tide_table();
  if (!table || !table->station(a[1])) {
    std::fprintf(stderr, "tide-predict: no tide station \"%s\".\n", a[1].c_str());
    return 1;
  }
  const auto times = steps(from, to, step);
  const auto heights = table->heights(a[1], times);
  const auto events = table->events(a[1], from, to);
  std::string o = "{\"heights\":[";
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (i) o += ',';
    o += '[' + json_number(times[i]) + ',' + ((*heights)[i] ? json_number(*(*heights)[i]) : "null") + ']';
  }
  o += "],\"events\":[";
  bool first = true;
  for (const auto& e : events ? *events : std::vector<TideEvent>{}) {
    if (!first) o += ',';
    first = false;
    o += '[' + json_number(e.unix) + ',' + json_number(e.height_m) + ',' + (e.high ? "true" : "false") + ']';
  }
  o += "]}\n";
  std::fputs(o.c_str(), stdout);
  return 0;
}

int current(const std::vector<std::string>& a) {
  double from, to, step;
  if (a.size() != 5 || !number_arg(a[2], from) || !number_arg(a[3], to) || !number_arg(a[4], step) || step <= 0) {
    std::fprintf(stderr, "usage: tide-predict current <station id> <from> <to> <step s>\n");
    return 2;
  }
  const CurrentTable* table = current_table();
  if (!table || !table->station(a[1])) {
    std::fprintf(stderr, "tide-predict: no current station \"%s\".\n", a[1].c_str());
    return 1;
  }
  const auto times = steps(from, to, step);
  const auto speeds = table->speeds(a[1], times);
  const auto events = table->events(a[1], from, to);
  static const char* kinds[] = {"slack_flood", "slack_ebb", "max_flood", "max_ebb"};
  std::string o = "{\"speeds\":[";
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (i) o += ',';
    o += '[' + json_number(times[i]) + ',' + ((*speeds)[i] ? json_number((*speeds)[i]->kn) : "null") + ']';
  }
  o += "],\"events\":[";
  bool first = true;
  for (const auto& e : events ? *events : std::vector<CurrentEvent>{}) {
    if (!first) o += ',';
    first = false;
    o += '[' + json_number(e.unix) + ',' + json_number(e.kn) + ",\"" + kinds[static_cast<int>(e.kind)] + "\"]";
  }
  o += "]}\n";
  std::fputs(o.c_str(), stdout);
  return 0;
}

// Days since 1970 of 1 January of a year (proleptic Gregorian).
double jan1(long long y) {
  long long days = 0;
  for (long long k = 1970; k < y; ++k) days += (k % 4 == 0 && (k % 100 != 0 || k % 400 == 0)) ? 366 : 365;
  for (long long k = y; k < 1970; ++k) days -= (k % 4 == 0 && (k % 100 != 0 || k % 400 == 0)) ? 366 : 365;
  return static_cast<double>(days) * 86400.0;
}

int astro(const std::vector<std::string>& a) {
  double y0, y1;
  if (a.size() != 3 || !number_arg(a[1], y0) || !number_arg(a[2], y1) || y1 < y0 || y1 - y0 > 1000) {
    std::fprintf(stderr, "usage: tide-predict astro <first year> <last year>\n");
    return 2;
  }
  std::string o = "{";
  bool first_c = true;
  for (const Constituent& c : constituents()) {
    if (!first_c) o += ',';
    first_c = false;
    o += json_string(c.name) + ":[";
    for (long long y = static_cast<long long>(y0); y <= static_cast<long long>(y1); ++y) {
      const double start = jan1(y);
      const AstroArguments at_start = astro_arguments(start);
      const AstroArguments at_mid = astro_arguments(mid_year(start));
      const NodeFactor nf = constituent_node_factor(c, at_mid);
      double arg = std::fmod(equilibrium_argument(c, at_start) + nf.u_deg, 360.0);
      if (arg < 0) arg += 360.0;
      if (y != static_cast<long long>(y0)) o += ',';
      o += '[' + std::to_string(y) + ',' + json_number(arg) + ',' + json_number(nf.f) + ']';
    }
    o += ']';
  }
  o += "}\n";
  std::fputs(o.c_str(), stdout);
  return 0;
}

int sky(const std::vector<std::string>& a) {
  double lat, lon, from, to;
  if (a.size() != 5 || !number_arg(a[1], lat) || !number_arg(a[2], lon) || !number_arg(a[3], from) ||
      !number_arg(a[4], to) || to <= from || to - from > 400 * 86400.0) {
    std::fprintf(stderr, "usage: tide-predict sky <lat> <lon> <from> <to>\n");
    return 2;
  }
  std::string o = "{\"events\":[";
  bool first = true;
  for (const SkyEvent& e : sky_events(from, to, lat, lon)) {
    if (!first) o += ',';
    first = false;
    o += "[\"" + std::string(sky_event_word(e.kind)) + "\"," + json_number(e.unix) + ']';
  }
  o += "],\"full\":[";
  first = true;
  for (double t = from; t < to;) {
    auto n = next_moon_phase(t, 180);
    if (!n || *n >= to) break;
    if (!first) o += ',';
    first = false;
    o += json_number(*n);
    t = *n + 86400;
  }
  o += "],\"new\":[";
  first = true;
  for (double t = from; t < to;) {
    auto n = next_moon_phase(t, 0);
    if (!n || *n >= to) break;
    if (!first) o += ',';
    first = false;
    o += json_number(*n);
    t = *n + 86400;
  }
  o += "]}\n";
  std::fputs(o.c_str(), stdout);
  return 0;
}

int run_tide_predict(std::vector<std::string> args) {
  if (!args.empty()) {
    if (args[0] == "tide") return tide(args);
    if (args[0] == "current") return current(args);
    if (args[0] == "astro") return astro(args);
    if (args[0] == "sky") return sky(args);
  }
  std::fprintf(stderr,
               "usage: tide-predict tide|current <station id> <from> <to> <step s>\n"
               "       tide-predict astro <first year> <last year>\n"
               "       tide-predict sky <lat> <lon> <from> <to>\n");
  return 2;
}

}  // namespace

NAVORIN_TOOL_COMMAND(tide_predict, "tide-predict", "predict tides, currents and the sky from the embedded tables",
                     run_tide_predict)
