// navorin-tools time-zone: the zone at positions from the built-in boundary table.
//
//   time-zone < points        one "lat lon" pair per line in, one zone per line out
#include <cstdio>
#include <iostream>
#include <string>

#include "base/base.h"
#include "device/device.h"
#include "tool.h"

namespace {

int run_time_zone(std::vector<std::string> args) {
  if (!args.empty()) {
    std::fprintf(stderr, "time-zone: reads \"lat lon\" lines on standard input and takes no arguments.\n");
    return 2;
  }
  std::string line, out;
  int line_no = 0;
  while (std::getline(std::cin, line)) {
    ++line_no;
    const auto text = std::string(navorin::trim_white_space(line));
    if (text.empty()) continue;
    const auto gap = text.find_first_of(" \t,");
    const auto lat = navorin::parse_double(text.substr(0, gap));
    const auto lon = gap == std::string::npos ? std::nullopt
                                              : navorin::parse_double(navorin::trim_white_space(text.substr(gap + 1)));
    if (!lat || !lon) {
      std::fprintf(stderr, "time-zone: line %d isn't a \"lat lon\" pair.\n", line_no);
      return 1;
    }
    out += navorin::device::time_zone_at(*lat, *lon);
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

NAVORIN_TOOL_COMMAND(time_zone, "time-zone", "the time zone of \"lat lon\" lines on stdin, one per line",
                     run_time_zone)
