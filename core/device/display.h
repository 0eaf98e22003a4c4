// The screen's brightness in the hardware: a built-in panel's backlight in sysfs, or an
// external monitor through DDC/CI over the I2C bus of its video cable.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/base.h"

namespace navorin::device {

// The I2C character devices: one exchange per call, the device opened anew each time.
class I2cAccess {
 public:
  virtual ~I2cAccess() = default;
  virtual Result<void> write(const std::string& device, int address, const std::vector<std::uint8_t>& bytes) = 0;
  virtual Result<std::vector<std::uint8_t>> read(const std::string& device, int address, std::size_t count) = 0;
};
I2cAccess& system_i2c();

// Where the display is looked for; tests point the folders at a fake tree.
struct DisplayEnv {
  std::string backlight = "/sys/class/backlight";
  std::string drm = "/sys/class/drm";
  std::string dev = "/dev";
  I2cAccess* i2c = nullptr;  // the system's when null
  std::function<void(std::chrono::milliseconds)> wait;  // sleeps when empty
};

struct DisplayControl {
  enum class Kind { Panel, Monitor } kind = Kind::Panel;
  std::string path;  // the backlight's "brightness" file, or the monitor's I2C device
  std::uint32_t max = 0;
  const char* kind_text() const { return kind == Kind::Panel ? "panel" : "monitor"; }
};

constexpr std::uint8_t kVcpBrightness = 0x10;

std::optional<DisplayControl> find_display_control(const DisplayEnv& env = {});
// The hardware value for a percentage: never 0, so the screen is never fully dark.
std::uint32_t brightness_value(double percent, std::uint32_t max);
Result<void> apply_brightness(const DisplayControl& control, std::uint32_t value, const DisplayEnv& env = {});
Result<std::pair<std::uint16_t, std::uint16_t>> ddc_get_vcp(const DisplayEnv& env, const std::string& device, std::uint8_t code);
Result<void> ddc_set_vcp(const DisplayEnv& env, const std::string& device, std::uint8_t code, std::uint16_t value);

}  // namespace navorin::device
