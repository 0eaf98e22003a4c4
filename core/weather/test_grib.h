// GRIB2 wind messages made with ecCodes from its GRIB2 sample, for tests and benchmarks: one
// field of the 2026-12-19 06:00 UTC run on a regular latitude/longitude grid.
#pragma once

#include <eccodes.h>

#include <string>
#include <vector>

namespace navorin::weather {

struct TestGribField {
  long number = 2;                        // in category 2 (momentum): 2 u, 3 v, 22 gust
  long surface = 103, level = 10;         // 10 m above ground; 1 and 0 for the surface
  long hour = 0;                          // forecast hour
  long ni = 0, nj = 0;                    // points west to east, north to south
  double north = 0, west = 0, south = 0, east = 0;
  double step = 1;                        // degrees between points
  long bits = 0;                          // bits per value; 0 keeps the sample's
  std::vector<double> values;             // ni * nj, rows from the north
};

// The message's bytes; empty, with the refused key in *failed, when ecCodes takes a key badly.
inline std::string test_grib_message(const TestGribField& f, std::string* failed = nullptr) {
  codes_handle* h = codes_grib_handle_new_from_samples(nullptr, "GRIB2");
  if (!h) {
    if (failed) *failed = "the GRIB2 sample";
    return {};
  }
  std::string bad;
  auto set_long = [&](const char* k, long v) {
    if (bad.empty() && codes_set_long(h, k, v) != 0) bad = k;
  };
  auto set_double = [&](const char* k, double v) {
    if (bad.empty() && codes_set_double(h, k, v) != 0) bad = k;
  };
  set_long("discipline", 0);
  set_long("parameterCategory", 2);
  set_long("parameterNumber", f.number);
  set_long("typeOfFirstFixedSurface", f.surface);
  set_long("scaleFactorOfFirstFixedSurface", 0);
  set_long("scaledValueOfFirstFixedSurface", f.level);
  set_long("dataDate", 20261219);
  set_long("dataTime", 600);
  set_long("indicatorOfUnitOfTimeRange", 1);
  set_long("forecastTime", f.hour);
  set_long("Ni", f.ni);
  set_long("Nj", f.nj);
  set_double("latitudeOfFirstGridPointInDegrees", f.north);
  set_double("longitudeOfFirstGridPointInDegrees", f.west);
  set_double("latitudeOfLastGridPointInDegrees", f.south);
  set_double("longitudeOfLastGridPointInDegrees", f.east);
  set_double("iDirectionIncrementInDegrees", f.step);
  set_double("jDirectionIncrementInDegrees", f.step);
  set_long("jScansPositively", 0);
  if (f.bits) set_long("bitsPerValue", f.bits);
  if (bad.empty() && codes_set_double_array(h, "values", f.values.data(), f.values.size()) != 0) bad = "values";
  const void* msg = nullptr;
  std::size_t len = 0;
  if (bad.empty() && codes_get_message(h, &msg, &len) != 0) bad = "the message";
  std::string out = bad.empty() ? std::string(static_cast<const char*>(msg), len) : std::string();
  codes_handle_delete(h);
  if (failed) *failed = bad;
  return out;
}

}  // namespace navorin::weather
