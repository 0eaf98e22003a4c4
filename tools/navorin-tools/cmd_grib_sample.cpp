// navorin-tools grib-sample FILE: reads a GRIB2 forecast file as the app does and samples
// its wind at the positions given on stdin, one "lat lon [time]" per line (the time defaults
// to the first forecast time). Prints the grid as one JSON line, then one line per position:
// {"u":…,"v":…,"gust":…} or null. For comparisons with ecCodes' own tools.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "base/base.h"
#include "tool.h"
#include "weather/weather.h"

namespace {

using namespace navorin;
using namespace navorin::weather;

int run_grib_sample(std::vector<std::string> args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: grib-sample FILE < positions\n");
    return 2;
  }
  auto read = scan_grib_file(args[0]);
  if (!read) {
    std::fprintf(stderr, "grib-sample: %s\n", read.message().c_str());
    return 1;
  }
  GribResult& r = *read;
  if (auto* e = std::get_if<GribError>(&r)) {
    std::printf("{\"error\":%s}\n", json_string(grib_error_text(*e)).c_str());
    return 0;
  }
  auto grid = std::make_shared<ForecastGrid>(std::get<ForecastGrid>(std::move(r)));
  std::string o = "{\"kind\":";
  o += grid->kind == GridKind::Lambert ? "\"lambert\"" : "\"latlon\"";
  o += ",\"ni\":" + std::to_string(grid->ni) + ",\"nj\":" + std::to_string(grid->nj) + ",\"made\":";
  append_json_number(o, grid->made);
  o += ",\"steps\":[";
  for (std::size_t k = 0; k < grid->steps.size(); ++k) {
    if (k) o += ',';
    append_json_number(o, grid->steps[k].time);
  }
  Box b = grid_box(*grid);
  o += "],\"box\":[";
  append_json_number(o, b.west);
  o += ',';
  append_json_number(o, b.south);
  o += ',';
  append_json_number(o, b.east);
  o += ',';
  append_json_number(o, b.north);
  o += "]}\n";
  std::fputs(o.c_str(), stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string a, b2, c;
    in >> a >> b2 >> c;
    auto lat = parse_double(a), lon = parse_double(b2);
    double t = grid->steps.front().time;
    if (!c.empty())
      if (auto tt = parse_double(c)) t = *tt;
    std::optional<WindSample> s;
    if (lat && lon) s = sample_grid(*grid, *lat, *lon, t);
    if (!s) {
      std::fputs("null\n", stdout);
      continue;
    }
    std::string p = "{\"u\":";
    append_json_number(p, s->u);
    p += ",\"v\":";
    append_json_number(p, s->v);
    p += ",\"gust\":";
    if (s->gust) append_json_number(p, *s->gust);
    else p += "null";
    p += "}\n";
    std::fputs(p.c_str(), stdout);
  }
  return 0;
}

}  // namespace

NAVORIN_TOOL_COMMAND(grib_sample, "grib-sample", "read a GRIB2 forecast file and sample its wind", run_grib_sample)
