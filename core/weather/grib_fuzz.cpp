// The GRIB2 reader on arbitrary bytes: it must never crash, whatever ecCodes is handed, and a
// grid it accepts must hold a full list of values per step and sample without fault.
#include <eccodes.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "weather/weather.h"

namespace {
void quiet(const codes_context*, int, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace navorin::weather;
  static bool once = (codes_context_set_logging_proc(codes_context_get_default(), quiet), true);
  (void)once;
  auto r = scan_grib(std::string_view(reinterpret_cast<const char*>(data), size));
  auto* g = std::get_if<ForecastGrid>(&r);
  if (!g) {
    (void)grib_error_text(std::get<GribError>(r));
    return 0;
  }
  const std::size_t n = static_cast<std::size_t>(g->ni) * g->nj;
  if (g->steps.empty() || n == 0) std::abort();
  for (const auto& s : g->steps)
    if (s.u.size() != n || s.v.size() != n || (s.gust && s.gust->size() != n)) std::abort();
  const Box b = grid_box(*g);
  for (int k = 0; k <= 4; ++k)
    (void)sample_grid(*g, b.south + (b.north - b.south) * k / 4, b.west + box_width(b) * k / 4, g->steps[0].time);
  return 0;
}
