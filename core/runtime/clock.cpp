/*
 * Reads the system's wall and steady clocks, and shares one clock object across the process.
 */
#include "runtime/clock.h"

namespace navorin::runtime {

double Clock::wall_now() const {
  auto d = std::chrono::system_clock::now().time_since_epoch();
  double s = std::chrono::duration<double>(d).count();
  return s < 0 ? 0 : s;
}

std::chrono::steady_clock::time_point Clock::mono_now() const { return std::chrono::steady_clock::now(); }

std::shared_ptr<Clock> system_clock() {
  // Built on the first call, even when several threads race for it.
  static auto clock = std::make_shared<Clock>();
  return clock;
}

}  // namespace navorin::runtime
