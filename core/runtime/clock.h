// Injected clocks, so that timing rules are tested without waiting.
#pragma once

#include <chrono>
#include <memory>

namespace navorin::runtime {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the Unix epoch; 0 when the clock reads before it.
  virtual double wall_now() const;
  virtual std::chrono::steady_clock::time_point mono_now() const;
};

// A clock that moves only when told to.
class ManualClock : public Clock {
 public:
  explicit ManualClock(double wall = 1'700'000'000.0) : wall_(wall), mono_(std::chrono::steady_clock::time_point{}) {}
  double wall_now() const override { return wall_; }
  std::chrono::steady_clock::time_point mono_now() const override { return mono_; }
  void advance(double seconds) {
    wall_ += seconds;
    mono_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  }
  void set_wall(double wall) { wall_ = wall; }

 private:
  double wall_;
  std::chrono::steady_clock::time_point mono_;
};

std::shared_ptr<Clock> system_clock();

}  // namespace navorin::runtime
