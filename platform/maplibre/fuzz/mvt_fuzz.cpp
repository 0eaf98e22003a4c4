// libFuzzer: vector tiles (MVT 2.1 protocol buffers), decoded as the renderer reads them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "maplibre/source/tile_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto tile = navorin::maplibre::decode_mvt(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!tile) (void)tile.message();
  return 0;
}
