// A station's predictions against xtide-data's harmonics file, read with libtcd: its own
// constants with the file's own V0 + u (1 January) and f (the year's middle) for every
// constituent the station has. (The arguments and factors themselves are compared with the
// file by astro_reference.js.)
//
// Run with no arguments it is the test. With "--year Y" it prints that year's V0 + u and f
// of xtide-data for our constituents as JSON, which the comparison with the npm predictor
// takes for the constituents whose convention that predictor writes another way.
// With "--predict ID FROM TO STEP" it prints xtide-data's own prediction for one station
// (NOAA id; current stations carry xtide's "_1" suffix) as JSON: for a harmonic station the
// heights or speeds every STEP seconds and its highs and lows (slacks and strongest flows), for
// a subordinate one the events of its reference station moved by its own offsets, as xtide
// applies them. xtide_stations.py compares these with navorin-tools tide-predict.
#include <tcd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tides/tides.h"

namespace {

using namespace navorin::tides;

// xtide-data names two of ours differently.
std::string tcd_name(std::string_view ours) {
  if (ours == "LAM2") return "LDA2";
  if (ours == "RHO") return "RHO1";
  return std::string(ours);
}

int tcd_index(const std::string& name) {
  const DB_HEADER_PUBLIC h = get_tide_db_header();
  for (NV_U_INT32 i = 0; i < h.constituents; ++i)
    if (name == get_constituent(static_cast<NV_INT32>(i))) return static_cast<int>(i);
  return -1;
}

double jan1(int y) {
  long long days = 0;
  for (int k = 1970; k < y; ++k) days += (k % 4 == 0 && (k % 100 != 0 || k % 400 == 0)) ? 366 : 365;
  return static_cast<double>(days) * 86400.0;
}

int failures = 0;
void fail(const std::string& what) {
  std::fprintf(stderr, "FAIL: %s\n", what.c_str());
  ++failures;
}

int print_year(int year) {
  const DB_HEADER_PUBLIC h = get_tide_db_header();
  std::printf("{");
  bool first = true;
  for (const Constituent& c : constituents()) {
    const int k = tcd_index(tcd_name(c.name));
    if (k < 0) continue;
    std::printf("%s\"%s\":{\"arg\":%.6f,\"f\":%.6f,\"speed\":%.9f}", first ? "" : ",", std::string(c.name).c_str(),
                get_equilibrium(k, year - h.start_year), get_node_factor(k, year - h.start_year), get_speed(k));
    first = false;
  }
  std::printf("}\n");
  return 0;
}

double unit_of(const TIDE_RECORD& r) {
  return std::strcmp(get_level_units(r.level_units), "feet") == 0 ? 0.3048 : 1.0;
}

// "hhmm" offsets of the file (hours times 100 plus minutes, signed) in seconds.
double offset_s(NV_INT32 v) {
  const NV_INT32 a = v < 0 ? -v : v;
  return (v < 0 ? -1.0 : 1.0) * ((a / 100) * 3600.0 + (a % 100) * 60.0);
}

// A harmonic station's level and its rate of change at UTC time t (2026..), in its own units.
// The constants of current stations are given for the local meridian of the record: phases
// are then taken at local standard time.
struct Harmonic {
  TIDE_RECORD rec;
  int year0 = 0;
  double level(double t, double* rate = nullptr) const {
    const DB_HEADER_PUBLIC h = get_tide_db_header();
    int y = year0;
    while (t >= jan1(y + 1)) ++y;
    const double hours = (t - jan1(y)) / 3600.0 + offset_s(rec.zone_offset) / 3600.0;
    double v = rec.datum_offset, d = 0;
    for (NV_U_INT32 k = 0; k < h.constituents; ++k) {
      if (rec.amplitude[k] == 0) continue;
      const auto ki = static_cast<NV_INT32>(k);
      const double a = rec.amplitude[k] * get_node_factor(ki, y - h.start_year);
      const double w = get_speed(ki);
      const double arg = (w * hours + get_equilibrium(ki, y - h.start_year) - rec.epoch[k]) * M_PI / 180.0;
      v += a * std::cos(arg);
      d -= a * std::sin(arg) * w * M_PI / 180.0;
    }
    if (rate) *rate = d;
    return v;
  }
};

// An event with how sharp it is: the curve's second derivative at a high or low (a
// strongest flow), its slope at a slack, per second, so that the comparison can tell how far
// in time a small difference in height moves it.
struct Event {
  double t, v;
  std::string kind;
  double sharpness = 0;
};

// Roots of f between samples a minute apart, refined by bisection to a tenth of a second.
template <class F>
std::vector<double> roots(const F& f, double from, double to) {
  std::vector<double> out;
  double ta = from, fa = f(from);
  for (double tb = from + 60; tb <= to; tb += 60) {
    const double fb = f(tb);
    if ((fa < 0) != (fb < 0)) {
      double lo = ta, hi = tb, flo = fa;
      while (hi - lo > 0.1) {
        const double mid = (lo + hi) / 2, fm = f(mid);
        if ((fm < 0) == (flo < 0)) lo = mid, flo = fm;
        else hi = mid;
      }
      out.push_back((lo + hi) / 2);
    }
    ta = tb, fa = fb;
  }
  return out;
}

std::vector<Event> harmonic_events(const Harmonic& s, bool current, double from, double to) {
  std::vector<Event> out;
  const auto rate = [&](double t) { double d; s.level(t, &d); return d; };
  for (double t : roots(rate, from, to)) {
    double d0, d1;
    s.level(t - 30, &d0), s.level(t + 30, &d1);
    const bool high = d0 > 0 && d1 < 0;
    const double v = s.level(t);
    const double curvature = (d1 - d0) / 60.0 / 3600.0;  // rates are per hour
    if (current) {
      // Only the strongest flow of each flood (above zero) and ebb (below) counts.
      if (high && v > 0) out.push_back({t, v, "max_flood", curvature});
      if (!high && v < 0) out.push_back({t, v, "max_ebb", curvature});
    } else {
      out.push_back({t, v, high ? "high" : "low", curvature});
    }
  }
  if (current) {
    for (double t : roots([&](double x) { return s.level(x); }, from, to))
      out.push_back({t, 0.0, s.level(t + 30) > 0 ? "slack_flood" : "slack_ebb", rate(t) / 3600.0});
  }
  return out;
}

bool find_record(const std::string& id, TIDE_RECORD& out) {
  const DB_HEADER_PUBLIC h = get_tide_db_header();
  for (const std::string& want : {id, id + "_1"}) {
    for (NV_U_INT32 i = 0; i < h.number_of_records; ++i) {
      if (read_tide_record(static_cast<NV_INT32>(i), &out) < 0) continue;
      if (want == out.station_id) return true;
    }
  }
  return false;
}

int predict(const std::string& id, double from, double to, double step) {
  TIDE_RECORD rec;
  if (!find_record(id, rec)) {
    std::fprintf(stderr, "xtide-data has no station %s\n", id.c_str());
    return 1;
  }
  const bool current = std::strstr(get_level_units(rec.level_units), "knots") != nullptr;
  if (std::strcmp(get_level_units(rec.level_units), "knots^2") == 0) {
    std::fprintf(stderr, "%s: hydraulic current (knots squared), not compared\n", id.c_str());
    return 1;
  }
  Harmonic base;
  base.year0 = 2026;
  while (from < jan1(base.year0)) --base.year0;
  const bool sub = rec.header.record_type == SUBORDINATE_STATION;
  if (sub) {
    if (read_tide_record(rec.header.reference_station, &base.rec) < 0) return 1;
  } else {
    base.rec = rec;
  }
  const double unit = current ? 1.0 : unit_of(base.rec);
  // A subordinate's events need its reference's events around the window too.
  const double margin = sub ? 6 * 3600.0 : 0.0;
  std::vector<Event> events = harmonic_events(base, current, from - margin, to + margin);
  std::string o = "{\"name\":\"";
  for (const char* c = rec.header.name; *c; ++c)
    if (*c != '"' && *c != '\\') o += *c;
  o += std::string("\",\"record\":\"") + (sub ? "subordinate" : "reference") + "\",\"kind\":\"" +
       (current ? "current" : "tide") + "\"";
  char buf[96];
  if (!sub) {
    o += ",\"values\":[";
    bool first = true;
    for (double t = from; t <= to; t += step) {
      std::snprintf(buf, sizeof buf, "%s[%.1f,%.6f]", first ? "" : ",", t, base.level(t) * unit);
      o += buf;
      first = false;
    }
    o += "]";
  }
  const double sub_unit = unit_of(rec);
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.t < b.t; });
  o += ",\"events\":[";
  bool first = true;
  for (Event e : events) {
    if (sub) {
      const bool upper = e.kind == "high" || e.kind == "max_flood";
      if (e.kind == "slack_flood" || e.kind == "slack_ebb") {
        const NV_INT32 off = e.kind == "slack_flood" ? rec.flood_begins : rec.ebb_begins;
        if (off == NULLSLACKOFFSET) continue;  // xtide interpolates these: left out
        e.t += offset_s(off);
      } else {
        const double mul = upper ? rec.max_level_multiply : rec.min_level_multiply;
        const double add = upper ? rec.max_level_add : rec.min_level_add;
        e.t += offset_s(upper ? rec.max_time_add : rec.min_time_add);
        e.v = e.v * (mul == 0 ? 1.0 : mul) * (current ? 1.0 : unit_of(base.rec)) + add * (current ? 1.0 : sub_unit);
        e.sharpness *= (mul == 0 ? 1.0 : mul);
      }
    } else {
      e.v *= unit;
    }
    e.sharpness *= unit;
    if (e.t < from || e.t > to) continue;
    std::snprintf(buf, sizeof buf, "%s[%.1f,%.6f,\"%s\",%.6g]", first ? "" : ",", e.t, e.v, e.kind.c_str(),
                  e.sharpness);
    o += buf;
    first = false;
  }
  o += "]}";
  std::printf("%s\n", o.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* file = std::getenv("NAVORIN_XTIDE_HARMONICS");
  if (!file || !open_tide_db(const_cast<char*>(file))) {
    std::fprintf(stderr, "xtide-data's harmonics file could not be opened (NAVORIN_XTIDE_HARMONICS=%s)\n",
                 file ? file : "");
    return 1;
  }
  const DB_HEADER_PUBLIC h = get_tide_db_header();
  if (argc == 3 && std::strcmp(argv[1], "--year") == 0) return print_year(std::atoi(argv[2]));
  if (argc == 6 && std::strcmp(argv[1], "--predict") == 0)
    return predict(argv[2], std::atof(argv[3]), std::atof(argv[4]), std::atof(argv[5]));

  // A station in both tables, with every constituent each has: Seattle's heights over
  // 2026 from xtide-data's own constants, arguments and factors, against ours.
  const TideTable* table = tide_table();
  const TideStation* station = table ? table->station("9447130") : nullptr;
  const NV_INT32 record = search_station(const_cast<char*>("Seattle, Puget Sound, Washington"));
  TIDE_RECORD rec;
  if (!station || record < 0 || read_tide_record(record, &rec) < 0) {
    fail("Seattle is missing from one of the tables");
  } else {
    const double unit = std::strcmp(get_level_units(rec.level_units), "feet") == 0 ? 0.3048 : 1.0;
    std::vector<double> times;
    for (int i = 0; i < 365 * 24; ++i) times.push_back(jan1(2026) + i * 3600.0);
    const auto mine = table->heights("9447130", times);
    double sum_theirs = 0, sum_mine = 0;
    std::vector<double> theirs(times.size());
    int used = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
      const double hours = (times[i] - jan1(2026)) / 3600.0;
      double v = rec.datum_offset;
      used = 0;
      for (NV_U_INT32 k = 0; k < h.constituents; ++k) {
        if (rec.amplitude[k] == 0) continue;
        ++used;
        v += rec.amplitude[k] * get_node_factor(static_cast<NV_INT32>(k), 2026 - h.start_year) *
             std::cos((get_speed(static_cast<NV_INT32>(k)) * hours +
                       get_equilibrium(static_cast<NV_INT32>(k), 2026 - h.start_year) - rec.epoch[k]) *
                      M_PI / 180.0);
      }
      theirs[i] = v * unit;
      sum_theirs += theirs[i];
      sum_mine += (*mine)[i].value_or(NAN);
    }
    // Each table has its own datum: the curves are compared about their means.
    const double n = static_cast<double>(times.size());
    double worst = 0, sq = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
      const double d = ((*mine)[i].value_or(NAN) - sum_mine / n) - (theirs[i] - sum_theirs / n);
      worst = std::max(worst, std::fabs(d));
      sq += d * d;
    }
    std::printf("Seattle 2026, hourly: ours (%zu constituents) against xtide-data (%d): worst %.3f m, rms %.3f m\n",
                station->predictor.terms.size(), used, worst, std::sqrt(sq / n));
    // The two tables' constants come from different analyses (xtide-data 2019, NOAA's
    // current set): a few centimetres apart, never a wrong phase (which gives decimetres).
    if (!(worst < 0.10) || !(std::sqrt(sq / n) < 0.03)) fail("Seattle's heights differ from xtide-data's");
  }
  if (failures) return 1;
  std::printf("Seattle's heights agree with xtide-data\n");
  return 0;
}
