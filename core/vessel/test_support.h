// Small builders shared by the vessel tests.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "vessel/vessel.h"

namespace navorin::vessel::test {

// Builds the monotonic times, path values and own-ship or target deltas the tests start from; the
// added hour leaves room below zero, so at(-30) is still 59 minutes 30 seconds past the default
// MonoTime.
inline MonoTime at(double seconds) {
  return MonoTime{} + std::chrono::hours(1) +
         std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

inline PathValue pv(std::string_view path, Value v) { return PathValue{PathKey::from_text(path), std::move(v)}; }

inline Delta own_delta(std::vector<PathValue> values, std::uint8_t source = 1, std::uint8_t preference = 1) {
  Delta d;
  d.updates.push_back(Update{0, "t", std::move(values), source, preference});
  return d;
}

inline Delta target_delta(std::uint32_t mmsi, std::vector<PathValue> values, std::uint8_t source = 1,
                          std::uint8_t preference = 1) {
  // Same update as an own-ship delta; the context set below is the one difference.
  Delta d = own_delta(std::move(values), source, preference);
  d.context = mmsi;
  return d;
}

inline Value pos(double lat, double lon) { return Position{lat, lon, std::nullopt}; }

}  // namespace navorin::vessel::test
