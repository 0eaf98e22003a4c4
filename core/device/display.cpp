/*
 * Sets the display's brightness by one of two routes: decimal text written to a panel's sysfs
 * file, or DDC/CI messages sent to a monitor over I2C. find_display_control looks for a writable
 * backlight first and only then asks the connected monitors; the control it returns carries the
 * route, the path and the maximum. brightness_value turns a percentage into a value for that
 * maximum, and apply_brightness sends it. The DisplayEnv passed along supplies the folders, the
 * bus and the wait.
 */
#include "device/display.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

namespace navorin::device {
namespace {

namespace fs = std::filesystem;
// This is the seven-bit address; on the wire it is shifted left to 0x6E, the value that enters the
// message checksums below.
constexpr int kDdcAddress = 0x37;

class SystemI2c : public I2cAccess {
 public:
  Result<void> write(const std::string& device, int address, const std::vector<std::uint8_t>& bytes) override {
    const int fd = open_at(device, address);
    if (fd < 0) return make_error(std::strerror(errno));
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    const int e = errno;
    ::close(fd);
    if (n != static_cast<ssize_t>(bytes.size())) return make_error(n < 0 ? std::strerror(e) : "short write");
    return {};
  }
  Result<std::vector<std::uint8_t>> read(const std::string& device, int address, std::size_t count) override {
    const int fd = open_at(device, address);
    if (fd < 0) return make_error(std::strerror(errno));
    std::vector<std::uint8_t> buf(count);
    const ssize_t n = ::read(fd, buf.data(), count);
    const int e = errno;
    ::close(fd);
    if (n != static_cast<ssize_t>(count)) return make_error(n < 0 ? std::strerror(e) : "short read");
    return buf;
  }

 private:
  // Returns a descriptor bound to the address, which the caller closes, or -1 with errno telling
  // why. I2C_SLAVE fails with EBUSY when a kernel driver already holds the address.
  static int open_at(const std::string& device, int address) {
    const int fd = ::open(device.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    if (::ioctl(fd, I2C_SLAVE, address) < 0) {
      const int e = errno;
      ::close(fd);
      errno = e;
      return -1;
    }
    return fd;
  }
};

I2cAccess& i2c_of(const DisplayEnv& env) { return env.i2c ? *env.i2c : system_i2c(); }
void wait_of(const DisplayEnv& env, std::chrono::milliseconds ms) {
  if (env.wait)
    env.wait(ms);
  else
    std::this_thread::sleep_for(ms);
}

std::optional<std::string> read_small(const fs::path& p) {
  auto r = read_file(p.string(), 4096);
  if (!r) return std::nullopt;
  return std::string(trim_white_space(r.value()));
}

// Accepts one leading plus and then digits only: "+255" gives 255, while "lots", "-1" and
// "4294967296" give nothing.
std::optional<std::uint32_t> parse_u32(std::string s) {
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  auto v = parse_uint64(s);
  if (!v || *v > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(*v);
}

}  // namespace

I2cAccess& system_i2c() {
  static SystemI2c i2c;
  return i2c;
}

// Returns the maximum first and the current value second. The wait after the read comes before the
// answer is checked, so even a bad answer leaves 50 ms before the next message.
Result<std::pair<std::uint16_t, std::uint16_t>> ddc_get_vcp(const DisplayEnv& env, const std::string& device,
                                                             std::uint8_t code) {
  auto& bus = i2c_of(env);
  // The last byte is the XOR of 0x6E and the bytes before it; the fixed ones fold to 0xBC, so code
  // 0x10 gives 0xAC.
  const std::vector<std::uint8_t> ask{0x51, 0x82, 0x01, code, static_cast<std::uint8_t>(code ^ 0xBC)};
  if (auto w = bus.write(device, kDdcAddress, ask); !w) return w.error();
  wait_of(env, std::chrono::milliseconds(50));
  auto r = bus.read(device, kDdcAddress, 11);
  if (!r) return r.error();
  wait_of(env, std::chrono::milliseconds(50));
  const auto& b = r.value();
  // The answer's checksum is seeded with 0x50, and the XOR over all 11 bytes, the checksum
  // included, must come to 0.
  std::uint8_t x = 0x50;
  for (auto v : b) x ^= v;
  if (b.size() != 11 || b[1] != 0x88 || b[2] != 0x02 || b[3] != 0x00 || b[4] != code || x != 0)
    return make_error("no DDC/CI answer");
  return std::pair<std::uint16_t, std::uint16_t>(static_cast<std::uint16_t>(b[6] * 256 + b[7]),
                                                 static_cast<std::uint16_t>(b[8] * 256 + b[9]));
}

Result<void> ddc_set_vcp(const DisplayEnv& env, const std::string& device, std::uint8_t code, std::uint16_t value) {
  const auto hi = static_cast<std::uint8_t>(value >> 8), lo = static_cast<std::uint8_t>(value & 0xFF);
  const std::vector<std::uint8_t> msg{0x51, 0x84, 0x03, code, hi, lo, static_cast<std::uint8_t>(code ^ hi ^ lo ^ 0xB8)};
  auto w = i2c_of(env).write(device, kDdcAddress, msg);
  if (!w) return w;
  wait_of(env, std::chrono::milliseconds(50));
  return {};
}

std::optional<DisplayControl> find_display_control(const DisplayEnv& env) {
  std::error_code ec;
  for (fs::directory_iterator it(env.backlight, ec), end; !ec && it != end; it.increment(ec)) {
    const auto max = read_small(it->path() / "max_brightness");
    const auto value = max ? parse_u32(*max) : std::nullopt;
    if (!value) continue;
    const auto file = (it->path() / "brightness").string();
    // Opening for writing without writing anything shows whether this process may set the
    // brightness; entries it can't write are passed over.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    ::close(fd);
    return DisplayControl{DisplayControl::Kind::Panel, file, *value};
  }
  std::vector<fs::path> connectors;
  ec.clear();
  for (fs::directory_iterator it(env.drm, ec), end; !ec && it != end; it.increment(ec)) connectors.push_back(it->path());
  if (ec) return std::nullopt;
  // Directory order is unspecified, so sorting makes the choice among several monitors repeatable.
  std::sort(connectors.begin(), connectors.end());
  for (const auto& c : connectors) {
    if (read_small(c / "status").value_or("") != "connected") continue;
    std::error_code lec;
    // Only the last name of the link matters: ../../devices/i2c/i2c-5 leads to /dev/i2c-5.
    const auto link = fs::read_symlink(c / "ddc", lec);
    if (lec || link.filename().empty()) continue;
    const auto device = (fs::path(env.dev) / link.filename()).string();
    auto vcp = ddc_get_vcp(env, device, kVcpBrightness);
    if (!vcp || vcp->first == 0) continue;
    return DisplayControl{DisplayControl::Kind::Monitor, device, vcp->first};
  }
  return std::nullopt;
}

// Half of 255 is 127.5, which rounds to 128. NaN counts as 0 and infinity is clamped to 100
// percent; a result of 0 becomes 1, and a maximum of 0 is treated as 1.
std::uint32_t brightness_value(double percent, std::uint32_t max) {
  double p = std::isnan(percent) ? 0 : std::clamp(percent, 0.0, 100.0);
  const double t = std::round(p / 100.0 * max);
  const auto ti = std::isfinite(t) && t > 0 ? static_cast<std::uint32_t>(std::min(t, 4294967295.0)) : 0u;
  return ti == 0 ? 1u : std::min(ti, std::max<std::uint32_t>(max, 1));
}

Result<void> apply_brightness(const DisplayControl& control, std::uint32_t value, const DisplayEnv& env) {
  if (control.kind == DisplayControl::Kind::Monitor)
    return ddc_set_vcp(env, control.path, kVcpBrightness, static_cast<std::uint16_t>(std::min<std::uint32_t>(value, 65535)));
  const int fd = ::open(control.path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return make_error(std::strerror(errno));
  const auto text = std::to_string(value);
  const ssize_t n = ::write(fd, text.data(), text.size());
  const int e = errno;
  // An error may surface only at close, so its result counts too, after the write's own.
  const int closed = ::close(fd);
  if (n != static_cast<ssize_t>(text.size())) return make_error(n < 0 ? std::strerror(e) : "short write");
  if (closed != 0) return make_error(std::strerror(errno));
  return {};
}

}  // namespace navorin::device
