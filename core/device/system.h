// The plotter's own health: CPU, memory, temperature, the charts disk and the power supply,
// read from /proc and /sys (under an injectable root) and from vcgencmd.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace navorin::device {

// Tests fill this by position, so the order proc, sys, etc, mounts matters. mounts is a path of
// its own and does not follow a changed proc.
struct SystemRoots {
  std::string proc = "/proc";
  std::string sys = "/sys";
  std::string etc = "/etc";
  std::string mounts = "/proc/self/mounts";
};

struct DiskInfo {
  std::string mount_point;
  std::uint64_t total = 0, available = 0;
};

// The system reader: CPU usage needs the previous refresh, so it is kept between samples.
class SystemReader {
 public:
  explicit SystemReader(SystemRoots roots = {});
  void refresh_cpu();
  float cpu_usage() const { return all_; }
  const std::vector<float>& core_usage() const { return cores_; }
  void refresh_memory();
  std::uint64_t memory_total() const { return mem_total_; }
  std::uint64_t memory_available() const { return mem_available_; }
  // False when the process can't be read.
  bool refresh_process(int pid);
  float process_cpu() const { return proc_cpu_; }
  std::uint64_t process_memory() const { return proc_rss_; }
  std::vector<std::optional<float>> temperatures() const;
  std::vector<DiskInfo> disks() const;
  std::string os_long_name() const;
  std::string kernel_release() const;
  std::string architecture() const;
  const SystemRoots& roots() const { return roots_; }

 private:
  SystemRoots roots_;
  // Usage comes from the difference of two samples: a line going from (100, 200) to (175, 300) was
  // busy for 75 of 100 ticks.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> last_cpu_;  // (busy, total) per line
  float all_ = 0;
  std::vector<float> cores_;
  std::uint64_t mem_total_ = 0, mem_available_ = 0;
  int last_pid_ = -1;
  std::uint64_t last_ticks_ = 0;
  std::chrono::steady_clock::time_point last_proc_at_{};
  float proc_cpu_ = 0;
  std::uint64_t proc_rss_ = 0;
};

// Carries what must last from one call to the next, so pass the same object again: a new one has
// no earlier CPU sample to compare with.
struct SystemSampler {
  explicit SystemSampler(SystemRoots roots = {});
  SystemReader reader;
  std::optional<int> pid;
  std::chrono::steady_clock::time_point started;
  enum class Disk { None, Valid, Failed } disk_state = Disk::None;
  double disk_utilisation = 0;
  std::chrono::steady_clock::time_point disk_read_at{};
  std::optional<std::string> power;
};

using PlotterValue = std::variant<double, std::string>;
// A power or disk reading that can't be had is left out of this list, while system_diagnostics
// keeps its key with null.
std::vector<std::pair<std::string, PlotterValue>> plotter_system_values(SystemSampler& sampler,
                                                                        const std::optional<std::string>& charts_dir);
// The "system" section's JSON.
std::string system_diagnostics(SystemSampler& sampler, const std::optional<std::string>& charts_dir,
                               const std::optional<std::string>& tide_data);

// Takes the command's answer as text, so the decoding can be tested without running anything. Zero
// gives "OK"; missing digits or more than 32 bits give none.
std::optional<std::string> power_text_from(std::string_view answer);
std::optional<std::string> power_text();
std::optional<float> hottest_temperature(const std::vector<std::optional<float>>& readings);
// Gives (available, total), the reverse of the field order in DiskInfo. An empty path or one that
// doesn't exist gives none.
std::optional<std::pair<std::uint64_t, std::uint64_t>> disk_space(const std::vector<DiskInfo>& disks,
                                                                  const std::optional<std::string>& path);
std::string utc_stamp(std::chrono::system_clock::time_point now);
// A given computer_name comes before the files. Surrounding blanks and control characters go, a
// name from a file is cut to 40 characters, and "localhost" counts as no name.
std::optional<std::string> host_name_from(std::optional<std::string> computer_name, const std::string& proc_file,
                                          const std::string& etc_file);
std::optional<std::string> host_name();
std::optional<std::string> device_name(const std::string& model_file);

}  // namespace navorin::device
