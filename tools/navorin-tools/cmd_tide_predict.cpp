// navorin-tools tide-predict: predictions from the embedded station tables, as JSON on
// stdout, for comparisons with other predictors.
//
//   tide-predict tide <station id> <from> <to> <step s> [without=M1,M3]
//       heights and highs and lows
//   tide-predict current <station id> <from> <to> <step s> [without=M1,M3]
//       speeds, slacks and strengths
// without= leaves the named constituents out of every station, for comparisons with a
// predictor that writes those constituents in another convention.
//   tide-predict astro <first year> <last year>             V0 + u at 1 January, f at mid-year
//   tide-predict sky <lat> <lon> <from> <to>                sun and moon events and phases
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/base.h"
#include "tides/tides.h"
#include "tool.h"

namespace {

using namespace navorin;
using namespace navorin::tides;

// Refuses infinities and NaN as well as text that doesn't parse, since these values bound loops
// later. On failure it has already told the user which argument was wrong, and out is not touched.
bool number_arg(const std::string& s, double& out) {
  auto v = parse_double(s);
  if (!v || !std::isfinite(*v)) {
    std::fprintf(stderr, "tide-predict: \"%s\" is not a number.\n", s.c_str());
    return false;
  }
  out = *v;
  return true;
}

// The embedded document with the named constituents' terms removed.
std::string without_terms(std::string_view document, const std::set<std::string>& names, const char* list) {
  auto doc = nlohmann::json::parse(document.begin(), document.end());
  // Terms name their constituent by its index in the "constituents" array, so the names are first
  // turned into indices.
  std::set<std::int64_t> drop;
  const auto& cs = doc["constituents"];
  for (std::size_t i = 0; i < cs.size(); ++i)
    if (names.count(cs[i].get<std::string>())) drop.insert(static_cast<std::int64_t>(i));
  // That array itself is left whole, because shortening it would shift the indices in the
  // remaining terms. With constituents A, B, C and B left out, drop is {1} and a term starting
  // with 2 still means C. Entries without a "c" list pass through unchanged.
  for (auto& entry : doc[list]) {
    if (!entry.contains("c")) continue;
    nlohmann::json kept = nlohmann::json::array();
    for (auto& t : entry["c"])
      if (!drop.count(t[0].get<std::int64_t>())) kept.push_back(t);
    entry["c"] = kept;
  }
  return doc.dump();
}

// Splits off a trailing "without=A,B" argument.
std::set<std::string> take_without(std::vector<std::string>& a) {
  std::set<std::string> names;
  // Only the last argument is looked at. It is removed from the list, so callers must do this
  // before they count their arguments.
  if (!a.empty() && a.back().rfind("without=", 0) == 0) {
    std::string list = a.back().substr(8);
    a.pop_back();
    std::size_t start = 0;
    while (start <= list.size()) {
      // For "M1,M3" the first comma is at 2, giving "M1"; the next search finds none and is capped
      // at the length 5, giving "M3". Start then becomes 6 and the loop ends. Empty names, as in
      // "M1,,M3", are skipped.
      const std::size_t comma = std::min(list.find(',', start), list.size());
      if (comma > start) names.insert(list.substr(start, comma - start));
      start = comma + 1;
    }
  }
  return names;
}

// Times from the first up to and including the last if a step lands on it: 0 to 10 by 4 gives 0,
// 4, 8. The step must be above zero or the loop would not end, which both callers check. An end
// before the start gives an empty list.
std::vector<double> steps(double from, double to, double step) {
  std::vector<double> t;
  for (double x = from; x <= to; x += step) t.push_back(x);
  return t;
}

int tide(std::vector<std::string> a) {
  const auto without = take_without(a);
  double from, to, step;
  // The subcommand word is still a[0], hence five entries for four arguments. The order of the
  // tests matters: the count guards the indexing, and step is compared only after it has been
  // read.
  if (a.size() != 5 || !number_arg(a[2], from) || !number_arg(a[3], to) || !number_arg(a[4], step) || step <= 0) {
    std::fprintf(stderr, "usage: tide-predict tide <station id> <from> <to> <step s>\n");
    return 2;
  }
  const TideTable* table = tide_table();
  // Holds the reduced table when constituents are left out. The table pointer then points into it,
  // so it must live as long as that pointer is used.
  std::optional<TideTable> own;
  if (!without.empty()) {
    auto r = TideTable::load(without_terms(embedded_tide_document(), without, "harmonic"));
    if (auto* t = std::get_if<TideTable>(&r)) own = std::move(*t);
    // A document that fails to load leaves the pointer null, and the run ends in the station
    // message below with status 1.
    table = own ? &*own : nullptr;
  }
  if (!table || !table->station(a[1])) {
    std::fprintf(stderr, "tide-predict: no tide station \"%s\".\n", a[1].c_str());
    return 1;
  }
  const auto times = steps(from, to, step);
  // The station was looked up just above, which is what the unchecked dereference of this result
  // below relies on.
  const auto heights = table->heights(a[1], times);
  const auto events = table->events(a[1], from, to);
  std::string o = "{\"heights\":[";
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (i) o += ',';
    // One [time, height] pair for each requested time. A time without a height keeps its place
    // with null, so rows still line up with the steps.
    o += '[' + json_number(times[i]) + ',' + ((*heights)[i] ? json_number(*(*heights)[i]) : "null") + ']';
  }
  o += "],\"events\":[";
  bool first = true;
  // If there is no event list, an empty array is printed. The loop runs over a temporary vector,
  // which the range-for keeps alive.
  for (const auto& e : events ? *events : std::vector<TideEvent>{}) {
    if (!first) o += ',';
    first = false;
    o += '[' + json_number(e.unix) + ',' + json_number(e.height_m) + ',' + (e.high ? "true" : "false") + ']';
  }
  o += "]}\n";
  std::fputs(o.c_str(), stdout);
  return 0;
}

int current(std::vector<std::string> a) {
  const auto without = take_without(a);
  double from, to, step;
  if (a.size() != 5 || !number_arg(a[2], from) || !number_arg(a[3], to) || !number_arg(a[4], step) || step <= 0) {
    std::fprintf(stderr, "usage: tide-predict current <station id> <from> <to> <step s>\n");
    return 2;
  }
  const CurrentTable* table = current_table();
  std::optional<CurrentTable> own;
  if (!without.empty()) {
    // Same scheme as in tide(), but the terms of a current document sit in the entries of
    // "profiles".
    auto r = CurrentTable::load(without_terms(embedded_current_document(), without, "profiles"));
    if (auto* t = std::get_if<CurrentTable>(&r)) own = std::move(*t);
    table = own ? &*own : nullptr;
  }
  if (!table || !table->station(a[1])) {
    std::fprintf(stderr, "tide-predict: no current station \"%s\".\n", a[1].c_str());
    return 1;
  }
  const auto times = steps(from, to, step);
  const auto speeds = table->speeds(a[1], times);
  const auto events = table->events(a[1], from, to);
  // Indexed by the numeric value of the event kind, so the order of these words must follow the
  // order of that enumeration.
  static const char* kinds[] = {"slack_flood", "slack_ebb", "max_flood", "max_ebb"};
  std::string o = "{\"speeds\":[";
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (i) o += ',';
    // Only the speed in knots is taken from each sample; a time without one prints null.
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
  // Only one of the two loops runs: this one for years after 1970, the next for earlier ones, and
  // neither for 1970 itself. Century years are leap years only when divisible by 400, so 2000 adds
  // 366 days and 1900 takes off 365.
  for (long long k = 1970; k < y; ++k) days += (k % 4 == 0 && (k % 100 != 0 || k % 400 == 0)) ? 366 : 365;
  for (long long k = y; k < 1970; ++k) days -= (k % 4 == 0 && (k % 100 != 0 || k % 400 == 0)) ? 366 : 365;
  // The day count leaves as seconds: 1971 gives 365 * 86400 = 31536000, and 1969 gives the same
  // number below zero.
  return static_cast<double>(days) * 86400.0;
}

int astro(const std::vector<std::string>& a) {
  double y0, y1;
  // The span is held to 1000 years because every constituent gets a row for each year. Fractions
  // of a year pass this test and are cut off by the casts below.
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
      // Two moments are used for each year: the equilibrium argument is taken at 1 January, while
      // the node factor and its angle u come from the middle of the year and stand for all of it.
      const AstroArguments at_start = astro_arguments(start);
      const AstroArguments at_mid = astro_arguments(mid_year(start));
      const NodeFactor nf = constituent_node_factor(c, at_mid);
      double arg = std::fmod(equilibrium_argument(c, at_start) + nf.u_deg, 360.0);
      // fmod keeps the sign of its first operand, so -30 has to become 330 for the result to lie
      // from 0 up to 360.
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
  // The range must run forwards and span at most 400 days, which bounds both the event search and
  // the phase loops.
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
  // Collects the full moons, phase angle 180, one search at a time until none is found or one
  // falls at or after the end.
  for (double t = from; t < to;) {
    auto n = next_moon_phase(t, 180);
    if (!n || *n >= to) break;
    if (!first) o += ',';
    first = false;
    o += json_number(*n);
    // Restarting a day later keeps the search from finding the same moon again. Full moons are
    // about 29.5 days apart, so none is skipped.
    t = *n + 86400;
  }
  o += "],\"new\":[";
  first = true;
  // The same walk for new moons, phase angle 0, starting again from the beginning of the range.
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
    // The whole list is passed on with the subcommand word still in front, so the handlers count
    // it and read their own arguments from index 1.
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
