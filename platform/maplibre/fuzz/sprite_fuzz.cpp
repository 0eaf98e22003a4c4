// libFuzzer: sprite sheets. The input is the index text, then the separator "--png--" and
// the picture's bytes; any of them gives a sheet or an error.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "maplibre/style/sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view separator = "--png--";
  std::size_t at = in.find(separator);
  std::string index(in.substr(0, at));
  std::string png = at == std::string_view::npos ? std::string() : std::string(in.substr(at + separator.size()));
  navorin::maplibre::SpriteSheet sheet;
  (void)sheet.load_data(index, png, "fuzz");
  (void)sheet.find("a");
  return 0;
}
