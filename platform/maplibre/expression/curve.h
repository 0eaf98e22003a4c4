// Shared by "step" and "interpolate": the stop search.
#pragma once

#include <cstddef>
#include <vector>

namespace navorin::maplibre {
// Index of the last stop <= input (stops ascending); 0 when input is below the first.
inline size_t stop_index(const std::vector<double>& stops, double input) {
  size_t lo = 0, hi = stops.size();
  while (hi - lo > 1) {
    size_t mid = (lo + hi) / 2;
    if (stops[mid] <= input) lo = mid;
    else hi = mid;
  }
  return lo;
}
}  // namespace navorin::maplibre
