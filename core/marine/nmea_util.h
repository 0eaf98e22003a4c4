// Helpers shared by the NMEA 0183 sources of this folder (not part of the public header).
#pragma once

#include "marine/nmea0183.h"

#define MARINE_TRY(name, expr)              \
  auto name##_r = (expr);                   \
  if (!name##_r.ok()) return name##_r.error(); \
  auto name = std::move(name##_r).value();

#define MARINE_CHECK(expr)               \
  do {                                   \
    auto check_r_ = (expr);              \
    if (!check_r_.ok()) return check_r_.error(); \
  } while (0)

namespace navorin::marine {
// x rounded to `decimals` with halves away from zero; the unrounded value when that overflows.
double round_half_away(double v, int decimals);
// Plain decimal with exactly `decimals` digits, no exponent, never "-0.0"; empty when not finite.
std::string fixed(double v, int decimals);
std::string padded(std::uint64_t v, int width);
}  // namespace navorin::marine
