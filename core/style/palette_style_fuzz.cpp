// Style texts from the front end: any bytes must give a document or a plain error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "style/style.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto r = navorin::palette_style(text, "night");
  if (r.ok()) {
    // The written form must read back as JSON.
    (void)nlohmann::json::parse(*r);
  }
  (void)navorin::repaint_colour_text(text, 1);
  return 0;
}
