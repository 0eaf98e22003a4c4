// navorin-tools tile-math: for each "ZOOM LON LAT" line on standard input, prints one JSON line
// with the world position, the tile that holds it and that tile's bounds (for reference checks).
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tiles/tiles.h"
#include "tool.h"

namespace {

int run_tile_math(std::vector<std::string>) {
  std::string line;
  while (std::getline(std::cin, line)) {
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() != 3) continue;
    auto z = navorin::parse_uint64(words[0]);
    auto lon = navorin::parse_double(words[1]);
    auto lat = navorin::parse_double(words[2]);
    if (!z || *z > 24 || !lon || !lat) {
      std::fprintf(stderr, "tile-math: bad line: %s\n", line.c_str());
      return 2;
    }
    unsigned zoom = static_cast<unsigned>(*z);
    navorin::GeoPoint w = navorin::lonlat_to_world(zoom, *lon, *lat);
    auto tiles = navorin::tiles_covering({*lon, *lat, *lon, *lat}, zoom);
    auto [row, col] = *tiles.begin();
    auto b = navorin::tile_bounds(zoom, col, row);
    std::printf("{\"z\":%u,\"world\":[%s,%s],\"tile\":[%u,%u],\"bounds\":[%s,%s,%s,%s]}\n", zoom,
                navorin::json_number(w.x).c_str(), navorin::json_number(w.y).c_str(), col, row,
                navorin::json_number(b[0]).c_str(), navorin::json_number(b[1]).c_str(),
                navorin::json_number(b[2]).c_str(), navorin::json_number(b[3]).c_str());
  }
  return 0;
}

}  // namespace

NAVORIN_TOOL_COMMAND(tile_math, "tile-math", "print tile coordinates of ZOOM LON LAT lines (reference checks)",
                     run_tile_math)
