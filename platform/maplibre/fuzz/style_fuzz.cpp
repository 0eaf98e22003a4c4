// libFuzzer: style documents. Any bytes give a style or an error; every filter and property
// of a parsed style evaluates without a crash on a sample feature.
#include <cstddef>
#include <cstdint>
#include <string>

#include "maplibre/source/tile_data.h"
#include "maplibre/style/style.h"

using namespace navorin::maplibre;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto style = Style::parse(text);
  if (!style) return 0;
  TileFeature f;
  f.type = GeomType::Polygon;
  f.properties = {{"kind", Value(std::string("island"))}, {"depth", Value(12.5)}, {"minz", Value(3.0)}};
  for (const Layer& layer : style->layers)
    for (double zoom : {0.0, 7.5, 22.0}) {
      EvalContext ctx{zoom, &f};
      (void)layer.filter(ctx);
      for (const auto& [name, value] : layer.properties) (void)layer.get(name, ctx);
    }
  return 0;
}
