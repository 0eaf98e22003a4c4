/*
 * Feeds arbitrary bytes to the Signal K reader and, when they give a Delta, passes it through a
 * store and both view builders, so that a crash anywhere on that path shows.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vessel/vessel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so values from earlier inputs remain and later ones meet a filled store.
  static navorin::vessel::VesselStore store;
  auto stream = navorin::vessel::new_signalk_stream(1, 1, "fz");
  auto r = navorin::vessel::read_signalk_delta(stream, std::string_view(reinterpret_cast<const char*>(data), size), 0);
  if (auto* m = std::get_if<navorin::vessel::DeltaMessage>(&r))
    if (auto* d = std::get_if<navorin::vessel::Delta>(m)) {
      navorin::vessel::apply_path_values(store, *d, std::chrono::steady_clock::time_point{});
      (void)navorin::vessel::build_boat_values(store, std::chrono::steady_clock::time_point{});
      (void)navorin::vessel::build_ship_views(store, std::chrono::steady_clock::time_point{});
    }
  return 0;
}
