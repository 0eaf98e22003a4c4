// A station's predictions against xtide-data's harmonics file, read with libtcd: its own
// constants with the file's own V0 + u (1 January) and f (the year's middle) for every
// constituent the station has. (The arguments and factors themselves are compared with the
// file by astro_reference.js.)
//
// Run with no arguments it is the test. With "--year Y" it prints that year's V0 + u and f
// of xtide-data for our constituents as JSON, which the comparison with the npm predictor
// takes for the constituents whose convention that predictor writes another way.
#include <tcd.h>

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
