// libFuzzer: GeoJSON data, parsed and cut into the tiles of the first zooms.
#include <cstddef>
#include <cstdint>
#include <string>

#include "maplibre/source/source.h"

using namespace navorin::maplibre;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  GeoJsonOptions options;
  options.maxzoom = 3;
  auto src = GeoJsonSource::parse(text, options);
  if (!src) return 0;
  for (int z = 0; z <= 2; ++z)
    for (int x = 0; x < (1 << z); ++x)
      for (int y = 0; y < (1 << z); ++y) (void)(*src)->load(TileId{z, x, y});
  return 0;
}
