/*
 * Reads processor, memory, temperature, disk and identity data from the files under SystemRoots
 * and from system calls, and builds two reports from them: named values for the plotter and one
 * JSON object of diagnostics. The refresh methods store readings in SystemReader and its accessors
 * return what the last refresh left, so both reports refresh before they read. Processor use is
 * the difference between two refreshes; reports sharing a SystemSampler therefore measure since
 * whichever ran last. The plotter report keeps disk use and the power text in the sampler between
 * calls, while the diagnostics read both anew.
 */
#include "device/system.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "base/base.h"
#include "device/process.h"

namespace navorin::device {
namespace {

namespace fs = std::filesystem;

// Passes on a limit of 1 MiB and turns any failure into nullopt, so callers can't tell a missing
// file from an unreadable one.
std::optional<std::string> read_text(const std::string& p) {
  auto r = read_file(p, 1 << 20);
  if (!r) return std::nullopt;
  return std::move(r.value());
}

// Text that isn't a number counts as 0, so a damaged counter lowers a sum and doesn't stop the
// refresh.
std::uint64_t to_u64(std::string_view s) { return parse_uint64(s).value_or(0); }

// Splits at runs of white space and gives no empty words, so a field's index doesn't depend on how
// a file pads its columns.
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Mount points in /proc/mounts escape blanks and a few others as octal.
std::string unescape_mount(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Takes the backslash and three digits as one byte: "/mnt/a\040b" becomes "/mnt/a b". The
    // length test makes sure all three characters exist; a shorter tail is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
      out += static_cast<char>(std::strtol(s.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Counts in units of 1048576 bytes, which is what the diagnostics' members ending in _mb hold.
double mib(std::uint64_t bytes) { return static_cast<double>(bytes) / 1048576.0; }

}  // namespace

SystemReader::SystemReader(SystemRoots roots) : roots_(std::move(roots)) {}

// Stores a busy and a total counter for each cpu line and derives use from their growth since the
// last call. If busy grows by 50 while total grows by 200, use is 25 percent. An unreadable file
// leaves the earlier figures in place.
void SystemReader::refresh_cpu() {
  auto text = read_text(roots_.proc + "/stat");
  if (!text) return;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> now;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) {
    // The kernel puts the line for all processors together first, then one for each core, so entry
    // 0 is the overall figure and the cores start at 1.
    if (line.rfind("cpu", 0) != 0) continue;
    auto w = words(line);
    if (w.size() < 5) continue;
    std::uint64_t total = 0;
    // Stops after the eighth counter: the guest times that follow are already part of user and
    // nice time and would count twice.
    for (std::size_t i = 1; i < w.size() && i <= 8; ++i) total += to_u64(w[i]);
    // Time spent waiting for input and output, the fifth counter, counts as idle; very old formats
    // may lack it.
    const std::uint64_t idle = to_u64(w[4]) + (w.size() > 5 ? to_u64(w[5]) : 0);
    now.push_back({total - std::min(idle, total), total});
  }
  auto usage = [&](std::size_t i) -> float {
    // On the first refresh there is nothing to compare with, so use is reported as 0.
    if (i >= last_cpu_.size()) return 0;
    // The counters are unsigned. Taking the smaller value turns a counter that went backwards into
    // a difference of 0 and not a huge number.
    const auto dt = now[i].second - std::min(now[i].second, last_cpu_[i].second);
    const auto db = now[i].first - std::min(now[i].first, last_cpu_[i].first);
    return dt ? static_cast<float>(100.0 * static_cast<double>(db) / static_cast<double>(dt)) : 0.0f;
  };
  if (!now.empty()) {
    all_ = usage(0);
    cores_.clear();
    for (std::size_t i = 1; i < now.size(); ++i) cores_.push_back(usage(i));
  }
  // Replaced only now, because usage above still needs the previous counters.
  last_cpu_ = std::move(now);
}

void SystemReader::refresh_memory() {
  auto text = read_text(roots_.proc + "/meminfo");
  if (!text) return;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) {
    auto w = words(line);
    if (w.size() < 2) continue;
    // The file gives KiB and the members hold bytes. A label that isn't found leaves the earlier
    // value.
    if (w[0] == "MemTotal:") mem_total_ = to_u64(w[1]) * 1024;
    if (w[0] == "MemAvailable:") mem_available_ = to_u64(w[1]) * 1024;
  }
}

// Processor use of pid since the previous call, and its resident memory. Every false return comes
// before a member is changed, so a failed call keeps the last good sample.
bool SystemReader::refresh_process(int pid) {
  auto text = read_text(roots_.proc + "/" + std::to_string(pid) + "/stat");
  if (!text) return false;
  // The command name may hold blanks and parentheses: the fields start after the last ')'.
  const auto close = text->rfind(')');
  if (close == std::string::npos) return false;
  auto w = words(text->substr(close + 1));
  // Counting restarts after the name, so field n of the kernel's description is w[n - 3]: user
  // time, 14, is w[11], system time, 15, is w[12] and resident pages, 24, is w[21]. That last one
  // needs 22 words.
  if (w.size() < 22) return false;
  const std::uint64_t ticks = to_u64(w[11]) + to_u64(w[12]);
  const auto now = std::chrono::steady_clock::now();
  const double hz = static_cast<double>(::sysconf(_SC_CLK_TCK));
  // Ticks of another process can't be compared, so a new pid starts at 0 and has a figure from its
  // second call on.
  if (pid == last_pid_) {
    const double secs = std::chrono::duration<double>(now - last_proc_at_).count();
    // Ticks divided by hz are processor seconds: 50 ticks at 100 a second, over 2 s, give 25
    // percent. Several busy threads can take this above 100.
    proc_cpu_ = secs > 0 && hz > 0 ? static_cast<float>(100.0 * static_cast<double>(ticks - std::min(ticks, last_ticks_)) / hz / secs) : 0.0f;
  } else {
    proc_cpu_ = 0;
  }
  last_pid_ = pid;
  last_ticks_ = ticks;
  last_proc_at_ = now;
  // The resident size from statm, the kernel's memory file (qemu-user, which runs the arm64
  // tests, writes a stat of its own with no resident size); stat's field where statm is missing.
  auto pages = parse_int64(w[21]).value_or(0);
  if (auto statm = read_text(roots_.proc + "/" + std::to_string(pid) + "/statm")) {
    auto m = words(*statm);
    if (m.size() >= 2) pages = parse_int64(m[1]).value_or(pages);
  }
  // The sign is checked before the cast, which would turn a negative count into an enormous size.
  proc_rss_ = pages > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) : 0;
  return true;
}

// Thermal zones come first, then the hwmon inputs. A sensor that can't be read keeps its place as
// nullopt.
std::vector<std::optional<float>> SystemReader::temperatures() const {
  std::vector<std::optional<float>> out;
  auto milli = [&](const fs::path& p) {
    auto t = read_text(p.string());
    auto v = t ? parse_double(trim_white_space(*t)) : std::nullopt;
    // The files hold thousandths of a degree Celsius, so 48312 becomes 48.312.
    out.push_back(v ? std::optional<float>(static_cast<float>(*v / 1000.0)) : std::nullopt);
  };
  // With an error code a missing folder ends the loop without an exception, and the other source
  // is still read.
  std::error_code ec;
  std::vector<fs::path> zones;
  for (fs::directory_iterator it(roots_.sys + "/class/thermal", ec), e; !ec && it != e; it.increment(ec))
    if (it->path().filename().string().rfind("thermal_zone", 0) == 0) zones.push_back(it->path() / "temp");
  // Directory order is unspecified, so sorting keeps positions steady between calls. It compares
  // text: thermal_zone10 comes before thermal_zone2.
  std::sort(zones.begin(), zones.end());
  for (const auto& z : zones) milli(z);
  ec.clear();
  std::vector<fs::path> inputs;
  for (fs::directory_iterator it(roots_.sys + "/class/hwmon", ec), e; !ec && it != e; it.increment(ec)) {
    // Its own error code, so one unreadable sensor folder doesn't end the loop over the others.
    std::error_code ec2;
    for (fs::directory_iterator f(it->path(), ec2), fe; !ec2 && f != fe; f.increment(ec2)) {
      const auto n = f->path().filename().string();
      // Accepts names such as temp1_input and passes over limits such as temp1_max.
      if (n.rfind("temp", 0) == 0 && n.size() > 6 && n.substr(n.size() - 6) == "_input") inputs.push_back(f->path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  for (const auto& i : inputs) milli(i);
  return out;
}

std::vector<DiskInfo> SystemReader::disks() const {
  std::vector<DiskInfo> out;
  auto text = read_text(roots_.mounts);
  if (!text) return out;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) {
    auto w = words(line);
    if (w.size() < 3) continue;
    struct statvfs st {};
    const auto mp = unescape_mount(w[1]);
    // Kernel file systems such as proc report no blocks; skipping them also keeps a total of 0 out
    // of the list.
    if (::statvfs(mp.c_str(), &st) != 0 || st.f_blocks == 0) continue;
    // Both counts are in units of f_frsize. f_bavail leaves out the blocks reserved for root, so
    // it can be less than all free space.
    out.push_back({mp, static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize, static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize});
  }
  return out;
}

std::string SystemReader::os_long_name() const {
  auto text = read_text(roots_.etc + "/os-release");
  if (!text) return {};
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    auto v = line.substr(12);
    // Removes quotes only as a matching pair; the length test keeps a single quote character from
    // being taken for both ends.
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
    return replace_invalid_utf8(v);
  }
  return {};
}

std::string SystemReader::kernel_release() const {
  struct utsname u {};
  return ::uname(&u) == 0 ? std::string(u.release) : std::string();
}

// Describes the running kernel and not the files under the roots; aarch64 is the answer when uname
// gives none.
std::string SystemReader::architecture() const {
  struct utsname u {};
  return ::uname(&u) == 0 && u.machine[0] ? std::string(u.machine) : std::string("aarch64");
}

// Takes the current process as the one to measure. The running time in the diagnostics counts from
// here, not from the start of the process.
SystemSampler::SystemSampler(SystemRoots roots)
    : reader(std::move(roots)), pid(static_cast<int>(::getpid())), started(std::chrono::steady_clock::now()) {}

std::optional<std::string> power_text_from(std::string_view answer) {
  const auto t = trimmed(answer);
  // The prefix is 12 characters long, so at least one more must follow it.
  if (t.size() <= 12 || t.rfind("throttled=0x", 0) != 0) return std::nullopt;
  std::string hex = t.substr(12);
  if (!hex.empty() && hex[0] == '+') hex.erase(0, 1);
  if (hex.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : hex) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + static_cast<unsigned>(d);
    // Checked after every digit, so v stays within 32 bits before it is multiplied again and can't
    // overflow, however long the text is.
    if (v > 0xFFFFFFFFu) return std::nullopt;
  }
  static const char* names[] = {"Under-voltage", "CPU speed capped", "Throttled", "Temperature limit"};
  std::string out;
  // Bit b means the condition holds now and bit b + 16 that it has occurred; the first hides the
  // second. For 0x50005, bits 0, 2, 16 and 18 are set, which gives "Under-voltage now, Throttled
  // now". Other bits are ignored, so they alone give "OK".
  for (int b = 0; b < 4; ++b) {
    std::string part;
    if (v & (1u << b))
      part = std::string(names[b]) + " now";
    else if (v & (1u << (b + 16)))
      part = std::string(names[b]) + " has occurred";
    if (part.empty()) continue;
    if (!out.empty()) out += ", ";
    out += part;
  }
  return out.empty() ? std::string("OK") : out;
}

// Waits for the program, up to the default time limit. The exit status isn't looked at: the output
// has to parse, or there is no value.
std::optional<std::string> power_text() {
  auto r = run_program("vcgencmd", {"get_throttled"});
  if (!r.started) return std::nullopt;
  return power_text_from(r.out);
}

std::optional<float> hottest_temperature(const std::vector<std::optional<float>>& readings) {
  std::optional<float> best;
  for (const auto& r : readings)
    if (r && std::isfinite(*r) && *r > -50.0f && (!best || *r > *best)) best = *r;
  return best;
}

// Returns available bytes, then total bytes, of the file system that holds path.
std::optional<std::pair<std::uint64_t, std::uint64_t>> disk_space(const std::vector<DiskInfo>& disks,
                                                                  const std::optional<std::string>& path) {
  if (!path || path->empty()) return std::nullopt;
  std::error_code ec;
  // Resolves symbolic links, so a linked folder is matched to the disk it really lies on. It fails
  // for a path that doesn't exist, which gives no value.
  const auto real = fs::canonical(*path, ec);
  if (ec) return std::nullopt;
  const DiskInfo* best = nullptr;
  std::size_t best_len = 0;
  for (const auto& d : disks) {
    const fs::path mp(d.mount_point);
    auto a = mp.begin();
    auto b = real.begin();
    bool leading = true;
    std::size_t n = 0;
    // Compares whole path components, so "/data" doesn't match "/data2". For "/data/charts", the
    // mount "/" gives n = 1 and "/data" gives n = 2, and the longer one wins.
    for (; a != mp.end(); ++a, ++n) {
      if (a->empty()) continue;  // a trailing separator
      if (b == real.end() || *a != *b) {
        leading = false;
        break;
      }
      ++b;
    }
    // At equal length the later entry wins, as a later mount on the same folder covers the earlier
    // one.
    if (leading && (!best || n >= best_len)) best = &d, best_len = n;
  }
  if (!best) return std::nullopt;
  return std::pair<std::uint64_t, std::uint64_t>(best->available, best->total);
}

std::string utc_stamp(std::chrono::system_clock::time_point now) {
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // Times before 1970 are raised to the epoch and give "19700101-000000".
  if (secs < 0) secs = 0;
  const std::time_t t = static_cast<std::time_t>(secs);
  std::tm tm{};
  ::gmtime_r(&t, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min, tm.tm_sec);
  return buf;
}

// Uses the first source that can be read: computer_name if it is valid UTF-8, then proc_file, then
// etc_file. A source that turns out blank or "localhost" ends the search without a name; the next
// one isn't tried.
std::optional<std::string> host_name_from(std::optional<std::string> computer_name, const std::string& proc_file,
                                          const std::string& etc_file) {
  std::optional<std::string> raw;
  if (computer_name && replace_invalid_utf8(*computer_name) == *computer_name) raw = computer_name;
  if (!raw) raw = read_text(proc_file);
  if (!raw) raw = read_text(etc_file);
  if (!raw) return std::nullopt;
  const auto text = trimmed(replace_invalid_utf8(*raw));
  std::string out;
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size() && count < 40;) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The length follows from the first byte. This, and reading text[i + 1] below, relies on the
    // text having been made valid UTF-8 above.
    const std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // Only one- and two-byte characters are decoded, because the control characters end at 159;
    // 0x100 stands for any longer one. The bytes C2 85 give 133, which is dropped and doesn't
    // count towards the 40.
    std::uint32_t cp = n == 1 ? c : n == 2 ? ((c & 0x1F) << 6) | (text[i + 1] & 0x3F) : 0x100;
    if (!(cp <= 31 || (cp >= 127 && cp <= 159))) {
      out.append(text, i, n);
      ++count;
    }
    i += n;
  }
  if (out.empty() || out == "localhost") return std::nullopt;
  return out;
}

std::optional<std::string> host_name() {
  // Worked out once, on the first call, so a later change of the host's name isn't seen until the
  // process starts again.
  static const std::optional<std::string> name = [] {
    const char* env = std::getenv("COMPUTERNAME");
    return host_name_from(env ? std::optional<std::string>(env) : std::nullopt, "/proc/sys/kernel/hostname", "/etc/hostname");
  }();
  return name;
}

std::optional<std::string> device_name(const std::string& model_file) {
  // A missing or blank model file falls through to the host name. The model text ends in a zero
  // byte, which has to go before blanks are trimmed.
  if (auto raw = read_text(model_file)) {
    auto text = replace_invalid_utf8(*raw);
    while (!text.empty() && text.back() == '\0') text.pop_back();
    auto t = trimmed(text);
    if (!t.empty()) return t;
  }
  char buf[256] = {};
  // The last byte of buf is never handed over and stays zero, so even a name that was cut off is
  // terminated.
  if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return std::nullopt;
  return replace_invalid_utf8(buf);
}

std::vector<std::pair<std::string, PlotterValue>> plotter_system_values(SystemSampler& s,
                                                                        const std::optional<std::string>& charts_dir) {
  std::vector<std::pair<std::string, PlotterValue>> out;
  auto& r = s.reader;
  r.refresh_cpu();
  r.refresh_memory();
  auto num = [&](std::string path, double v) {
    // NaN and infinite values are left out of the list.
    if (std::isfinite(v)) out.push_back({std::move(path), v});
  };
  // The reader gives percent and the plotter gets a share, so 25 becomes 0.25.
  num("cpu.utilisation", r.cpu_usage() / 100.0);
  for (std::size_t i = 0; i < r.core_usage().size(); ++i)
    num("cpu.core." + std::to_string(i + 1) + ".utilisation", r.core_usage()[i] / 100.0);
  // Needs a known total to divide by; the smaller value keeps the unsigned subtraction from
  // wrapping.
  if (r.memory_total() > 0)
    num("memory.utilisation", static_cast<double>(r.memory_total() - std::min(r.memory_available(), r.memory_total())) /
                                  static_cast<double>(r.memory_total()));
  // Converts Celsius to kelvin: 45 becomes 318.15.
  if (auto t = hottest_temperature(r.temperatures())) num("cpu.temperature", static_cast<double>(*t) + 273.15);
  const auto now = std::chrono::steady_clock::now();
  // Disk use and power text are kept for 30 seconds, which spares starting a program on each call.
  // While the disk state isn't Valid, both are read again every time.
  if (!(s.disk_state == SystemSampler::Disk::Valid && now - s.disk_read_at < std::chrono::seconds(30))) {
    auto d = disk_space(r.disks(), charts_dir);
    if (d && d->second > 0) {
      // The share that isn't available: 25 of 100 bytes available gives 0.75, blocks reserved for
      // root included.
      s.disk_utilisation = 1.0 - static_cast<double>(d->first) / static_cast<double>(d->second);
      s.disk_state = SystemSampler::Disk::Valid;
    } else {
      s.disk_state = SystemSampler::Disk::Failed;
    }
    s.power = power_text();
    s.disk_read_at = now;
  }
  if (s.disk_state == SystemSampler::Disk::Valid) num("disk.utilisation", s.disk_utilisation);
  if (s.power) out.push_back({"power", *s.power});
  // Adds the common prefix in one place, so "power" becomes "environment.plotter.power".
  for (auto& [path, v] : out) path = "environment.plotter." + path;
  return out;
}

std::string system_diagnostics(SystemSampler& s, const std::optional<std::string>& charts_dir,
                               const std::optional<std::string>& tide_data) {
  auto& r = s.reader;
  r.refresh_cpu();
  r.refresh_memory();
  std::optional<double> cpu_app, mem_app;
  // Both values stay empty when the process can't be read. On the first call for this pid the
  // processor figure is 0, since there is no earlier sample.
  if (s.pid && r.refresh_process(*s.pid)) cpu_app = r.process_cpu(), mem_app = mib(r.process_memory());
  const auto temp = hottest_temperature(r.temperatures());
  const auto disk = disk_space(r.disks(), charts_dir);
  const auto device = device_name(r.roots().proc + "/device-tree/model");
  // sysconf returns -1 when it doesn't know the count; the report then says 1.
  const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
  const auto used = r.memory_total() - std::min(r.memory_available(), r.memory_total());
  const auto running = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - s.started).count();
  std::string out;
  JsonWriter w(out);
  w.begin_object()
      .member("device", device)
      .member("os", r.os_long_name() + " " + r.kernel_release() + ", " + r.architecture())
      .member("cpus", static_cast<std::uint64_t>(cpus > 0 ? cpus : 1))
      .member("cpu_app", cpu_app)
      .member("cpu_all", static_cast<double>(r.cpu_usage()))
      .member("temperature_c", temp ? std::optional<double>(*temp) : std::nullopt)
      .member("throttled", power_text())
      .member("memory_app_mb", mem_app)
      .member("memory_used_mb", mib(used))
      .member("memory_total_mb", mib(r.memory_total()))
      .member("disk_free_mb", disk ? std::optional<double>(mib(disk->first)) : std::nullopt)
      .member("running_s", static_cast<std::uint64_t>(running > 0 ? running : 0))
      .member("chart_format", std::uint64_t{52})
      .member("tide_data", tide_data)
      .end_object();
  return out;
}

}  // namespace navorin::device
