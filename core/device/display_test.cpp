/*
 * Checks the brightness scaling, the search for a display and the bytes sent to a monitor without
 * touching real hardware. The fixture builds a temporary tree shaped like sysfs and points a
 * DisplayEnv at it, with a fake bus that holds replies by device path and a wait that only adds up
 * the time. The tests fill the tree and the replies, run the search, apply a value, then look at
 * the file or the recorded writes.
 */
#include "device/display.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

namespace navorin::device {
namespace {

namespace fs = std::filesystem;

// A monitor on a fake bus: answers Get VCP with its reply and records every write.
struct FakeI2c : I2cAccess {
  std::map<std::string, std::vector<std::uint8_t>> replies;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> writes;
  Result<void> write(const std::string& d, int address, const std::vector<std::uint8_t>& b) override {
    EXPECT_EQ(address, 0x37);
    writes.push_back({d, b});
    if (!replies.count(d)) return make_error("No such device or address");
    return {};
  }
  Result<std::vector<std::uint8_t>> read(const std::string& d, int, std::size_t n) override {
    auto it = replies.find(d);
    if (it == replies.end()) return make_error("No such device or address");
    auto r = it->second;
    r.resize(n);
    return r;
  }
};

// Builds the 11-byte answer for code 0x10, with a last byte that brings the XOR, started at 0x50,
// to 0. For reply(100, 50) the value bytes are 00 64 00 32 and the checksum is 0xF2.
std::vector<std::uint8_t> reply(std::uint16_t max, std::uint16_t cur) {
  std::vector<std::uint8_t> b{0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, std::uint8_t(max >> 8), std::uint8_t(max & 0xFF),
                              std::uint8_t(cur >> 8), std::uint8_t(cur & 0xFF)};
  std::uint8_t x = 0x50;
  for (auto v : b) x ^= v;
  b.push_back(x);
  return b;
}

class FakeSysfs : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/navorin-sysfs-XXXXXX";
    ASSERT_TRUE(::mkdtemp(t));
    root_ = t;
    fs::create_directories(root_ / "backlight");
    fs::create_directories(root_ / "drm");
    env_.backlight = (root_ / "backlight").string();
    env_.drm = (root_ / "drm").string();
    env_.dev = "/dev";
    env_.i2c = &bus_;
    env_.wait = [this](std::chrono::milliseconds ms) { waited_ += ms; };
  }
  void TearDown() override { fs::remove_all(root_); }
  void file(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  void connector(const std::string& name, const std::string& status, const std::string& adapter) {
    file(root_ / "drm" / name / "status", status);
    // The link's target doesn't exist; the search reads only its last name. The status file comes
    // first because writing it creates the connector's folder.
    fs::create_symlink("../../devices/i2c/" + adapter, root_ / "drm" / name / "ddc");
  }
  std::string read(const fs::path& p) {
    std::ifstream f(p);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  fs::path root_;
  FakeI2c bus_;
  DisplayEnv env_;
  std::chrono::milliseconds waited_{0};
};

TEST(Brightness, Scaling) {
  // 50 percent of 255 is 127.5 and rounds up to 128; the last case shows that the top 32-bit value
  // comes through exactly.
  struct Case { double percent; std::uint32_t max, value; } cases[] = {
      {50, 255, 128}, {100, 255, 255}, {0, 255, 1}, {-5, 255, 1}, {150, 255, 255}, {10, 100, 10},
      {NAN, 255, 1}, {INFINITY, 255, 255}, {50, 0, 1}, {100, 4294967295u, 4294967295u}};
  for (const auto& c : cases) EXPECT_EQ(brightness_value(c.percent, c.max), c.value) << c.percent << " of " << c.max;
}

TEST_F(FakeSysfs, PanelFoundAndWritten) {
  file(root_ / "backlight" / "bad" / "max_brightness", "lots\n");
  file(root_ / "backlight" / "bad" / "brightness", "0");
  file(root_ / "backlight" / "intel_backlight" / "max_brightness", " +255\n");
  // The file isn't truncated on writing: the three bytes of "128" exactly replace "17" and its
  // newline. Longer old text would leave a tail and fail the comparison.
  file(root_ / "backlight" / "intel_backlight" / "brightness", "17\n");
  auto c = find_display_control(env_);
  ASSERT_TRUE(c);
  EXPECT_STREQ(c->kind_text(), "panel");
  EXPECT_EQ(c->max, 255u);
  ASSERT_TRUE(apply_brightness(*c, brightness_value(50, c->max), env_));
  EXPECT_EQ(read(root_ / "backlight" / "intel_backlight" / "brightness"), "128");
}

TEST_F(FakeSysfs, UnwritableOrMissingTree) {
  // A brightness "file" that can't be opened for writing (here a folder) is passed over.
  file(root_ / "backlight" / "acpi_video0" / "max_brightness", "15");
  // Opening a folder for writing fails even for root, so the result doesn't depend on who runs the
  // test.
  fs::create_directories(root_ / "backlight" / "acpi_video0" / "brightness");
  EXPECT_FALSE(find_display_control(env_));
  env_.backlight = (root_ / "none").string();
  env_.drm = (root_ / "none").string();
  EXPECT_FALSE(find_display_control(env_));
  // A control whose file went away reports the reason.
  DisplayControl gone{DisplayControl::Kind::Panel, (root_ / "none" / "brightness").string(), 255};
  auto r = apply_brightness(gone, 10, env_);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.message(), "No such file or directory");
}

TEST_F(FakeSysfs, MonitorThroughDdc) {
  connector("card0-HDMI-A-1", "disconnected", "i2c-3");
  connector("card0-DP-1", "connected\n", "i2c-5");
  connector("card0-DP-2", "connected", "i2c-6");
  bus_.replies["/dev/i2c-3"] = reply(100, 50);
  auto bad = reply(100, 50);
  bad[10] ^= 1;  // wrong checksum
  bus_.replies["/dev/i2c-5"] = bad;
  bus_.replies["/dev/i2c-6"] = reply(100, 40);
  auto c = find_display_control(env_);
  ASSERT_TRUE(c);
  EXPECT_STREQ(c->kind_text(), "monitor");
  EXPECT_EQ(c->path, "/dev/i2c-6");
  EXPECT_EQ(c->max, 100u);
  // The disconnected connector was never probed.
  ASSERT_EQ(bus_.writes.size(), 2u);
  EXPECT_EQ(bus_.writes[0].first, "/dev/i2c-5");
  EXPECT_EQ(bus_.writes[1].second, (std::vector<std::uint8_t>{0x51, 0x82, 0x01, 0x10, 0xAC}));
  ASSERT_TRUE(apply_brightness(*c, brightness_value(10, c->max), env_));
  EXPECT_EQ(bus_.writes.back().second, (std::vector<std::uint8_t>{0x51, 0x84, 0x03, 0x10, 0x00, 0x0A, 0x10 ^ 0x0A ^ 0xB8}));
  // Five waits of 50 ms: two for the bad answer, two for the good one and one after setting.
  EXPECT_EQ(waited_.count(), 50 * 5);

  bus_.replies["/dev/i2c-6"] = reply(0, 0);  // a maximum of 0 isn't used
  // The search now gets past DP-2 to the HDMI connector, which sorts last. Its reply is good, so
  // only its disconnected status keeps it from being chosen.
  EXPECT_FALSE(find_display_control(env_));
  auto two = reply(100, 40);
  // The checksum isn't redone, so this answer fails both the test of this byte and the XOR.
  two[2] = 0x03;
  bus_.replies["/dev/i2c-6"] = two;
  auto answer = ddc_get_vcp(env_, "/dev/i2c-6", 0x10);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.message(), "no DDC/CI answer");
}

}  // namespace
}  // namespace navorin::device
