/*
 * Exercises the system readings on literal inputs, on an invented tree of /proc, /sys and /etc
 * files with a shell script in place of vcgencmd, and once on the real machine. The SystemTree
 * fixture writes its files under dir_, and roots() points a SystemSampler at them. CPU load needs
 * two samples, so the main test reads once, rewrites proc/stat and reads again through the same
 * sampler, which then also supplies the JSON record.
 */
#include "device/system.h"

#include "device/fake_commands_test.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace navorin::device {
namespace {

namespace fs = std::filesystem;

class SystemTree : public FakeCommandsTest {
 protected:
  // A second call for the same path replaces the content, which is how a test moves the counters
  // on. Binary mode keeps the text byte for byte.
  void file(const fs::path& rel, const std::string& text) {
    fs::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel, std::ios::binary) << text;
  }
  // The script exits with 9 unless get_throttled is its whole argument list, so a call with other
  // arguments gets no answer. The text sits in single quotes and must not contain one.
  void vcgencmd(const std::string& answer) {
    file("bin/vcgencmd", "#!/bin/sh\n[ \"$*\" = get_throttled ] || exit 9\necho '" + answer + "'\n");
    ::chmod((dir_ / "bin" / "vcgencmd").c_str(), 0755);
  }
  // Busy ticks go in the first column and idle ticks in the fourth, and the leading line holds the
  // sum: 8 cores at 100 and 100 give 800 and 800 there. The intr line checks that other lines are
  // not taken for cores.
  std::string stat_lines(int cores, std::uint64_t busy, std::uint64_t idle) {
    std::string s = "cpu  " + std::to_string(busy * cores) + " 0 0 " + std::to_string(idle * cores) + " 0 0 0 0 0 0\n";
    for (int i = 0; i < cores; ++i) s += "cpu" + std::to_string(i) + " " + std::to_string(busy) + " 0 0 " + std::to_string(idle) + " 0 0 0 0 0 0\n";
    return s + "intr 1 2 3\n";
  }
  SystemRoots roots() {
    return {(dir_ / "proc").string(), (dir_ / "sys").string(), (dir_ / "etc").string(), (dir_ / "mounts").string()};
  }
};

TEST(PowerText, Answers) {
  // Bits 0 to 3 tell the present state and bits 16 to 19 what has occurred; a condition with both
  // bits set is named once, as "now". So 0x50005, bits 0, 2, 16 and 18, gives two phrases. A null
  // text means that no result is expected.
  struct Case { const char* answer; const char* text; } cases[] = {
      {"throttled=0x0", "OK"},
      {"throttled=0x50005", "Under-voltage now, Throttled now"},
      {"throttled=0x20000", "CPU speed capped has occurred"},
      {"throttled=0x10001", "Under-voltage now"},
      {"throttled=0xF0000\n", "Under-voltage has occurred, CPU speed capped has occurred, Throttled has occurred, Temperature limit has occurred"},
      {"throttled=0x", nullptr}, {"throttled=0xZZ", nullptr}, {"throttled=0x100000000", nullptr},
      {"error=1 error_msg=\"Command not registered\"", nullptr}, {"", nullptr}};
  for (const auto& c : cases) {
    auto t = power_text_from(c.answer);
    if (c.text)
      EXPECT_EQ(t.value_or("none"), c.text) << c.answer;
    else
      EXPECT_FALSE(t) << c.answer;
  }
}

TEST(SystemPieces, TemperatureStampsAndNames) {
  EXPECT_EQ(hottest_temperature({-60.0f, 45.5f, std::nullopt}).value_or(0), 45.5f);
  // -50 itself is refused, so a reading must lie above it, and NaN must not win the comparison.
  EXPECT_FALSE(hottest_temperature({-50.0f, -60.0f, NAN}));
  using namespace std::chrono;
  EXPECT_EQ(utc_stamp(system_clock::time_point(seconds(1797499805))), "20261217-093005");
  EXPECT_EQ(utc_stamp(system_clock::time_point(seconds(-5))), "19700101-000000");
  char t[] = "/tmp/navorin-host-XXXXXX";
  ASSERT_TRUE(::mkdtemp(t));
  const fs::path dir = t;
  std::ofstream(dir / "localhost") << "localhost\n";
  std::ofstream(dir / "long") << std::string(50, 'a') << "\n";
  // The escape ends at 01 because p is no hex digit, so a control character stands between the two
  // halves.
  std::ofstream(dir / "ctrl") << " boat\x01pi \n";
  // The explicit length of 31 keeps the closing NUL, which device_name must strip.
  std::ofstream(dir / "model", std::ios::binary) << std::string("Raspberry Pi 4 Model B Rev 1.4\0", 31);
  std::ofstream(dir / "empty");
  EXPECT_FALSE(host_name_from(std::nullopt, (dir / "localhost").string(), (dir / "none").string()));
  EXPECT_EQ(host_name_from(std::nullopt, (dir / "long").string(), "").value_or(""), std::string(40, 'a'));
  EXPECT_EQ(host_name_from(std::nullopt, (dir / "none").string(), (dir / "ctrl").string()).value_or(""), "boatpi");
  EXPECT_EQ(host_name_from("Nav", (dir / "long").string(), "").value_or(""), "Nav");
  EXPECT_FALSE(host_name_from(std::nullopt, (dir / "none").string(), (dir / "none").string()));
  EXPECT_EQ(device_name((dir / "model").string()).value_or(""), "Raspberry Pi 4 Model B Rev 1.4");
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  EXPECT_EQ(device_name((dir / "empty").string()).value_or(""), host);
  fs::remove_all(dir);
}

TEST_F(SystemTree, DiskOfTheChartsFolder) {
  fs::create_directories(dir_ / "media" / "usb" / "charts");
  const std::string base = fs::canonical(dir_).string();
  // The last mount shares its leading letters with /media/usb but is no parent of the charts
  // folder, so taking the last textual prefix would pick the wrong disk.
  const std::vector<DiskInfo> disks{{"/", 100, 60}, {base + "/media/usb", 50, 5}, {base + "/media/us", 1, 1}};
  EXPECT_EQ(disk_space(disks, base + "/media/usb/charts"), (std::pair<std::uint64_t, std::uint64_t>(5, 50)));
  EXPECT_EQ(disk_space(disks, base), (std::pair<std::uint64_t, std::uint64_t>(60, 100)));
  EXPECT_FALSE(disk_space(disks, std::nullopt));
  EXPECT_FALSE(disk_space(disks, std::string()));
  EXPECT_FALSE(disk_space(disks, base + "/missing"));
}

TEST_F(SystemTree, ValuesAndRecord) {
  file("proc/stat", stat_lines(8, 100, 100));
  // MemAvailable counts, not MemFree: 1 - 1000000/4000000 is 0.75, where MemFree would give 0.975.
  file("proc/meminfo", "MemTotal:        4000000 kB\nMemFree:          100000 kB\nMemAvailable:    1000000 kB\n");
  // Millidegrees: 45500 is 45.5 °C, or 318.65 K in the values list.
  file("sys/class/thermal/thermal_zone0/temp", "45500\n");
  file("sys/class/hwmon/hwmon0/temp1_input", "-60000\n");
  file("etc/os-release", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  file("proc/device-tree/model", std::string("Raspberry Pi 5\0", 15));
  fs::create_directories(dir_ / "charts");
  file("mounts", "/dev/root / ext4 rw 0 0\n");
  vcgencmd("throttled=0x50005");
  SystemSampler s(roots());
  auto first = plotter_system_values(s, (dir_ / "charts").string());
  file("proc/stat", stat_lines(8, 175, 125));  // 75 busy of 100 more ticks on every core
  auto values = plotter_system_values(s, (dir_ / "charts").string());
  std::map<std::string, PlotterValue> m(values.begin(), values.end());
  EXPECT_EQ(std::get<double>(m.at("environment.plotter.cpu.utilisation")), 0.75);
  // Keys count cores from 1 while proc/stat counts from 0, so cpu0 appears as core.1.
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(std::get<double>(m.at("environment.plotter.cpu.core." + std::to_string(n) + ".utilisation")), 0.75);
  EXPECT_FALSE(m.count("environment.plotter.cpu.core.9.utilisation"));
  EXPECT_EQ(std::get<double>(m.at("environment.plotter.memory.utilisation")), 0.75);
  EXPECT_NEAR(std::get<double>(m.at("environment.plotter.cpu.temperature")), 318.65, 1e-4);
  EXPECT_TRUE(m.count("environment.plotter.disk.utilisation"));
  EXPECT_EQ(std::get<std::string>(m.at("environment.plotter.power")), "Under-voltage now, Throttled now");
  EXPECT_EQ(values[0].first, "environment.plotter.cpu.utilisation");

  // ordered_json keeps the keys as written; the plain json type would sort them and spoil the
  // order check.
  auto record = nlohmann::ordered_json::parse(system_diagnostics(s, std::nullopt, std::string("2026-11-01")));
  std::vector<std::string> keys;
  for (auto& [k, v] : record.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"device", "os", "cpus", "cpu_app", "cpu_all", "temperature_c", "throttled",
                                            "memory_app_mb", "memory_used_mb", "memory_total_mb", "disk_free_mb",
                                            "running_s", "chart_format", "tide_data"}));
  EXPECT_EQ(record["device"], "Raspberry Pi 5");
  EXPECT_EQ(record["os"].get<std::string>().rfind("Debian GNU/Linux 12 (bookworm) ", 0), 0u);
  EXPECT_EQ(record["temperature_c"], 45.5);
  EXPECT_EQ(record["throttled"], "Under-voltage now, Throttled now");
  EXPECT_TRUE(record["disk_free_mb"].is_null());
  EXPECT_EQ(record["memory_total_mb"].get<double>(), 4000000.0 * 1024 / 1048576);
  EXPECT_EQ(record["chart_format"], 52);
  EXPECT_TRUE(record["cpu_app"].is_null());  // no process under the fake /proc

  // Without vcgencmd and without a charts folder: no power, no disk value.
  fs::remove(dir_ / "bin" / "vcgencmd");
  SystemSampler bare(roots());
  auto none = plotter_system_values(bare, std::nullopt);
  for (const auto& [k, v] : none) {
    EXPECT_NE(k, "environment.plotter.power");
    EXPECT_NE(k, "environment.plotter.disk.utilisation");
  }
  EXPECT_TRUE(nlohmann::json::parse(system_diagnostics(bare, std::nullopt, std::nullopt))["throttled"].is_null());
}

TEST(SystemReal, ThisProcess) {
  SystemSampler s;
  auto record = nlohmann::json::parse(system_diagnostics(s, std::string("/"), std::nullopt));
  // The running test is a process in the real /proc, so the figure that was null under the
  // invented tree must be a number here.
  EXPECT_TRUE(record["cpu_app"].is_number());
  EXPECT_GT(record["memory_app_mb"].get<double>(), 0);
  EXPECT_GT(record["memory_total_mb"].get<double>(), 0);
  EXPECT_TRUE(record["disk_free_mb"].is_number());
}

}  // namespace
}  // namespace navorin::device
