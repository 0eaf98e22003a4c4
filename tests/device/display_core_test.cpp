// The display thread of a running core against a stand-in /sys/class (NAVORIN_SYS_CLASS_DIR):
// the panel's backlight found and set from the brightness setting, its loss told and shown,
// and a panel that comes back used again.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "runtime/runtime.h"
#include "../support/running_core.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class DisplayCore : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/navorin-display-core-XXXXXX";
    ASSERT_TRUE(::mkdtemp(t));
    dir_ = t;
    fs::create_directories(dir_ / "class" / "drm");
    add_panel();
    ::setenv("NAVORIN_SYS_CLASS_DIR", (dir_ / "class").c_str(), 1);
    // The core's standard error goes to a file for the test to read.
    std::fflush(stderr);
    saved_err_ = ::dup(2);
    const int f = ::open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(f, 2);
    ::close(f);
  }
  void TearDown() override {
    core_.stop();
    std::fflush(stderr);
    ::dup2(saved_err_, 2);
    ::close(saved_err_);
    ::unsetenv("NAVORIN_SYS_CLASS_DIR");
    // SQLite may let go of its write-ahead log while the folder goes: a file gone first is no
    // failure of the test.
    std::error_code gone;
    fs::remove_all(dir_, gone);
  }
  void add_panel() {
    fs::create_directories(panel());
    std::ofstream(panel() / "max_brightness") << "255\n";
    // Three digits, as every value written here: a plain file keeps what a shorter write leaves.
    std::ofstream(panel() / "brightness") << "000";
  }
  fs::path panel() const { return dir_ / "class" / "backlight" / "panel0"; }
  // The backlight's file once it reads `want`, or what it reads after the deadline.
  std::string brightness_once(const std::string& want) {
    auto until = std::chrono::steady_clock::now() + 10s;
    std::string got;
    while (std::chrono::steady_clock::now() < until) {
      got = read(panel() / "brightness");
      if (got == want) break;
      std::this_thread::sleep_for(10ms);
    }
    return got;
  }
  void set_brightness(int percent) {
    core_.send({{"cmd", "settings_set"}, {"key", "display.brightness"}, {"value", percent}});
  }
  fs::path dir_;
  int saved_err_ = -1;
  navorin::testing::RunningCore core_;
};

TEST_F(DisplayCore, ThePanelFollowsTheBrightnessSettingAndComesBackAfterItWasGone) {
  ASSERT_TRUE(core_.start());
  auto doc = core_.wait_for([](auto& d) { return d["display"]["hardware"] == "panel"; });
  EXPECT_EQ(doc["display"]["hardware"], "panel") << doc["display"].dump();

  // Opening the settings applies the stored brightness (100 % by default).
  core_.send({{"cmd", "settings_open"}, {"path", (dir_ / "settings.db").string()}});
  EXPECT_EQ(brightness_once("255"), "255");
  set_brightness(50);
  EXPECT_EQ(brightness_once("128"), "128");
  set_brightness(40);
  EXPECT_EQ(brightness_once("102"), "102");

  // The panel gone: the failed write is told on standard error and the state shows no hardware.
  fs::remove_all(dir_ / "class" / "backlight");
  set_brightness(60);
  doc = core_.wait_for([](auto& d) { return d["display"]["hardware"].is_null(); });
  EXPECT_TRUE(doc["display"]["hardware"].is_null()) << doc["display"].dump();
  std::fflush(stderr);
  EXPECT_NE(read(dir_ / "stderr").find("display: can't set the panel brightness: "), std::string::npos)
      << read(dir_ / "stderr");

  // Back again: the next change finds it and sets it.
  add_panel();
  set_brightness(70);
  EXPECT_EQ(brightness_once("179"), "179");
  doc = core_.wait_for([](auto& d) { return d["display"]["hardware"] == "panel"; });
  EXPECT_EQ(doc["display"]["hardware"], "panel");
}

}  // namespace
