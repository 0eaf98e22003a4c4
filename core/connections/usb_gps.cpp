/*
 * Finds GPS and AIS receivers on USB serial ports and feeds their lines to the link's dispatch.
 * One scanning thread lists the ports, probes the new ones at several baud rates and starts a
 * detached reader thread for each receiver found. Reader and scanner share a set of busy ports, so
 * a port being read is not probed. Everything ends through the shared stop flag, which the loops
 * check between short waits; no thread is joined, so what they use is copied or held by
 * shared_ptr.
 */
#include "connections/usb_gps.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <libserialport.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace navorin::connections {

namespace {

using Clock = std::chrono::steady_clock;
// Tried in this order, and the first rate that yields a recognised line wins. A rate added here
// needs a case in speed_of too.
constexpr int kBauds[] = {9600, 4800, 38400, 115200};

// Linux refuses thread names longer than 15 characters, so longer ones are cut: "usb /dev/ttyUSB0"
// has 16 and becomes "usb /dev/ttyUSB".
void name_thread(const std::string& name) { pthread_setname_np(pthread_self(), name.substr(0, 15).c_str()); }

// libserialport returns null for a text the device doesn't give, and a std::string must not be
// built from null.
std::optional<std::string> text(const char* s) {
  if (!s) return std::nullopt;
  return std::string(s);
}

std::string real_path(const std::string& p) {
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

// True when a process named gpsd has the device open (readable only where we may look).
bool held_by_gpsd(const std::string& device) {
  // The links under /proc/<pid>/fd name the real device file, so a port given as a symbolic link
  // has to be resolved before the comparison.
  const std::string target = real_path(device);
  std::error_code ec;
  for (auto& proc : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string pid = proc.path().filename();
    if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
    std::ifstream comm(proc.path() / "comm");
    std::string name;
    if (!std::getline(comm, name) || name != "gpsd") continue;
    std::error_code fe;
    for (auto& fd : std::filesystem::directory_iterator(proc.path() / "fd", fe)) {
      std::error_code le;
      auto to = std::filesystem::read_symlink(fd.path(), le);
      if (!le && to.string() == target) return true;
    }
  }
  return false;
}

speed_t speed_of(int baud) {
  switch (baud) {
    case 4800: return B4800;
    case 9600: return B9600;
    case 38400: return B38400;
    case 115200: return B115200;
    default: return B0;
  }
}

// An open port: a raw file descriptor read with poll(), so that a read never waits longer
// than its limit.
class PosixSerialPort : public SerialPort {
 public:
  explicit PosixSerialPort(int fd) : fd_(fd) {}
  ~PosixSerialPort() override { ::close(fd_); }
  // Has three outcomes: a byte count, 0 when nothing came within the limit, and nullopt with error
  // set when the port can't be used any more. Callers go on after 0.
  std::optional<std::size_t> read(char* buf, std::size_t size, std::chrono::milliseconds limit,
                                  std::string& error) override {
    pollfd p{fd_, POLLIN, 0};
    int r = ::poll(&p, 1, static_cast<int>(limit.count()));
    if (r < 0) {
      if (errno == EINTR) return 0;
      error = std::strerror(errno);
      return std::nullopt;
    }
    if (r == 0) return 0;
    // poll also wakes for a hang-up, which was not asked for. The read then tells the cases apart:
    // bytes, a harmless interruption, or a device that has gone.
    auto n = ::read(fd_, buf, size);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    // Readable but nothing to read, or an I/O error: the device has gone.
    error = n < 0 ? std::strerror(errno) : "the port has gone";
    return std::nullopt;
  }

 private:
  int fd_;
};

class SystemSerial : public SerialPlatform {
 public:
  std::vector<SerialPortInfo> list_ports() override {
    std::vector<SerialPortInfo> out;
    sp_port** ports = nullptr;
    if (sp_list_ports(&ports) != SP_OK) return out;
    for (int i = 0; ports[i]; ++i) {
      SerialPortInfo info;
      info.name = sp_get_port_name(ports[i]);
      info.usb = sp_get_port_transport(ports[i]) == SP_TRANSPORT_USB;
      if (info.usb) {
        // Both stay 0 if the ids can't be read, and 0 matches no known maker.
        int vid = 0, pid = 0;
        sp_get_port_usb_vid_pid(ports[i], &vid, &pid);
        info.vendor_id = static_cast<std::uint16_t>(vid);
        info.product_id = static_cast<std::uint16_t>(pid);
        info.serial = text(sp_get_port_usb_serial(ports[i]));
        info.manufacturer = text(sp_get_port_usb_manufacturer(ports[i]));
        info.product = text(sp_get_port_usb_product(ports[i]));
      }
      out.push_back(std::move(info));
    }
    // The port names and USB texts belong to this list, so it is freed only after they have been
    // copied.
    sp_free_port_list(ports);
    return out;
  }

  // libserialport lists the ports (with their USB ids); opening is plain termios, which also
  // takes the pseudo-terminals that libserialport cannot describe.
  std::unique_ptr<SerialPort> open(const std::string& name, int baud, std::string& error) override {
    // Asked before opening, so that a port gpsd is using is left untouched.
    if (held_by_gpsd(name)) {
      error = "gpsd is reading this port";
      return nullptr;
    }
    // Read-only, as nothing is sent to the receiver. O_NOCTTY keeps the port from becoming the
    // controlling terminal, O_NONBLOCK keeps open from waiting for a carrier signal, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    int fd = ::open(name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = std::strerror(errno);
      return nullptr;
    }
    // From here on the object owns the descriptor, so the early returns below close it. They copy
    // errno first, because closing may change it.
    auto port = std::make_unique<PosixSerialPort>(fd);
    // Exclusive, so that no other program opens it meanwhile (gpsd does the same).
    if (ioctl(fd, TIOCEXCL) != 0) {
      error = std::strerror(errno);
      return nullptr;
    }
    // Raw 8N1, no echo, no flow control.
    termios t{};
    if (tcgetattr(fd, &t) != 0) {
      error = std::strerror(errno);
      return nullptr;
    }
    cfmakeraw(&t);
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS | CSIZE);
    // CS8 goes in after the CSIZE mask was cleared. CLOCAL ignores the modem control lines, and
    // CREAD turns the receiver on.
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_lflag &= ~(ECHO | ECHOE | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read returns at once, leaving the waiting to poll. A read of 0 bytes
    // therefore means a lost port only after poll has reported it readable.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (cfsetspeed(&t, speed_of(baud)) != 0 || tcsetattr(fd, TCSANOW, &t) != 0) {
      error = std::strerror(errno);
      return nullptr;
    }
    return port;
  }
};

// Every entry of one folder (a device, or a link to one) listed as a USB port of no known
// maker, sorted by name; opened as the system's ports are.
class FolderSerial : public SystemSerial {
 public:
  explicit FolderSerial(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::vector<SerialPortInfo> list_ports() override {
    std::vector<SerialPortInfo> out;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(folder_, ec)) {
      SerialPortInfo info;
      info.name = e.path().string();
      // The scan skips ports that aren't USB, so these entries must say they are.
      info.usb = true;
      out.push_back(std::move(info));
    }
    // A directory is read in no particular order; sorting keeps the probing order the same on each
    // pass.
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
    return out;
  }

 private:
  std::filesystem::path folder_;
};

bool known_maker(const SerialPortInfo& p) { return usb_maker_name(p.vendor_id).has_value(); }

}  // namespace

std::unique_ptr<SerialPlatform> folder_serial_platform(const std::string& folder) {
  return std::make_unique<FolderSerial>(folder);
}

std::unique_ptr<SerialPlatform> system_serial_platform() { return std::make_unique<SystemSerial>(); }

// Serves two purposes: the name goes into the label, and ports with a known maker are probed
// first.
std::optional<std::string> usb_maker_name(std::uint16_t vid) {
  if (vid == 0x1546) return "u-blox";
  if (vid == 0x10C4) return "Silicon Labs";
  if (vid == 0x067B) return "Prolific";
  return std::nullopt;
}

ProbeLine probe_line(std::string_view line) {
  for (unsigned char c : line)
    if (c >= 0x80) return ProbeLine::NotRecognised;  // NMEA is ASCII; anything else is noise here
  auto p = marine::parse_sentence(line);
  if (p) {
    if (p->kind == marine::SentenceKind::VDM || p->kind == marine::SentenceKind::VDO) return ProbeLine::Ais;
    return ProbeLine::Nmea;
  }
  // A sentence of an unsupported type still shows that the port speaks NMEA at this rate, so it
  // counts as a find.
  return p.error().kind == marine::SentenceError::Kind::UnsupportedType ? ProbeLine::Nmea : ProbeLine::NotRecognised;
}

// Opens the port anew for each rate and listens for a limited time. One silent rate is enough for
// TryLater: nothing at 9600 and noise at the other three gives TryLater, while noise at all four
// gives NotReceiver. A failed open ends the probe at once.
ProbeVerdict probe_port(SerialPlatform& platform, const std::string& name, const std::atomic<bool>& stop,
                        const UsbTimes& t) {
  bool any_silent = false;
  for (int baud : kBauds) {
    std::string error;
    // The port is closed at the end of each round. That has to happen before the next open, since
    // it is held exclusively.
    auto port = platform.open(name, baud, error);
    if (!port) return {};
    LineSplitter splitter(false);
    bool saw_start = false, saw_other = false;
    std::size_t count = 0;
    const auto began = Clock::now();
    std::optional<ProbeLine> found;
    char buf[512];
    while (!stop && !found) {
      // Worked out again on every turn. Clean text containing $ or ! earns the long limit, so that
      // a whole line can arrive; one unprintable byte brings back the short one. At 38400 a port
      // that has sent nothing also gets the long limit.
      const bool long_wait = (baud == 38400 && count == 0) || (count > 0 && saw_start && !saw_other);
      if (Clock::now() - began >= (long_wait ? t.rate_long : t.rate_short)) break;
      auto n = port->read(buf, sizeof buf, t.probe_read, error);
      if (!n || *n == 0) continue;
      for (std::size_t i = 0; i < *n; ++i) {
        unsigned char c = static_cast<unsigned char>(buf[i]);
        if (!((c >= 32 && c <= 126) || c == '\r' || c == '\n')) saw_other = true;
        if (c == '$' || c == '!') saw_start = true;
      }
      splitter.feed(std::string_view(buf, *n), [&](std::string_view line, bool too_long) {
        // One read can hold several lines; the first recognised one settles the result.
        if (found || too_long) return;
        auto r = probe_line(line);
        if (r != ProbeLine::NotRecognised) found = r;
      });
      count += *n;
    }
    if (found) return {ProbeVerdict::Kind::Found, baud, *found == ProbeLine::Ais};
    if (count == 0) any_silent = true;
    if (stop) break;
  }
  return {any_silent ? ProbeVerdict::Kind::TryLater : ProbeVerdict::Kind::NotReceiver, 0, false};
}

namespace {

// The names of ports that have a reader, guarded by m. It is held by shared_ptr because a detached
// reader may outlast the scan loop.
struct Running {
  std::mutex m;
  std::set<std::string> ports;
};

// Takes the link's mutex itself, so it must not be called with that mutex held.
bool enabled(const UsbHost& h) {
  std::lock_guard l(*h.link.mutex);
  return h.enabled();
}

// Carries one receiver from start to end: registers its status, announces it, reads until stop,
// disabling or failure, then removes the status. The arguments are copies because the thread is
// detached.
void read_usb_port(UsbHost host, std::shared_ptr<SerialPlatform> platform, std::shared_ptr<std::atomic<bool>> stop,
                   SerialPortInfo info, int baud, bool ais, UsbTimes t) {
  const auto maker = usb_maker_name(info.vendor_id);
  const std::string label = usb_label(maker, {}, ais);
  const std::string id = "usb_gps/" + info.name;
  register_status(host.link, id, "usb_gps", label, info.name);
  {
    std::lock_guard l(*host.link.mutex);
    if (auto it = host.link.statuses->find(id); it != host.link.statuses->end()) it->second.status = "silent";
    host.post_notice(ais ? "AIS receiver found" : "GPS found: " + label);
  }
  std::optional<std::string> failure;
  std::string error;
  if (auto port = platform->open(info.name, baud, error)) {
    LineSplitter splitter(true);
    char buf[1024];
    // Checked once per read, so a stop or a switch-off takes effect after at most about one
    // reader_read wait.
    while (!*stop && enabled(host)) {
      auto n = port->read(buf, sizeof buf, t.reader_read, error);
      if (!n) {
        failure = error;
        break;
      }
      if (*n) split_lines(host.link, std::string_view(buf, *n), splitter, id);
      // Runs after empty reads as well, so the status is kept up while the device says nothing.
      tick_status(host.link, id);
      host.link.setters().update_usb_label(id, maker, ais);
    }
  } else {
    failure = error;
  }
  host.link.setters().set_error(id, failure);
  std::lock_guard l(*host.link.mutex);
  host.link.statuses->erase(id);
  // A stop or a switch-off leaves failure empty and passes without a notice; a failed open or read
  // is announced.
  if (failure) host.post_notice(label + " disconnected");
}

}  // namespace

void run_usb_gps(UsbHost host, std::shared_ptr<SerialPlatform> platform, std::shared_ptr<std::atomic<bool>> stop,
                 UsbTimes t) {
  auto running = std::make_shared<Running>();
  // Ports that sent data but no recognised line. A name is forgotten once its port is no longer
  // listed, so plugging a device in again gets it a fresh probe.
  std::set<std::string> not_receivers;
  // For each quiet port, when it may be probed next and the wait that led there.
  std::map<std::string, std::pair<Clock::time_point, std::chrono::seconds>> retry;
  while (!*stop) {
    if (enabled(host)) {
      std::vector<SerialPortInfo> ports;
      for (auto& p : platform->list_ports())
        if (p.usb) ports.push_back(p);
      std::stable_partition(ports.begin(), ports.end(), known_maker);
      auto listed = [&](const std::string& n) {
        return std::any_of(ports.begin(), ports.end(), [&](auto& p) { return p.name == n; });
      };
      std::erase_if(not_receivers, [&](const std::string& n) { return !listed(n); });
      std::erase_if(retry, [&](auto& r) { return !listed(r.first); });
      // A copy, so that the lock isn't held during the slow probes and readers can sign off
      // meanwhile.
      std::set<std::string> busy;
      {
        std::lock_guard l(running->m);
        busy = running->ports;
      }
      for (auto& p : ports) {
        if (busy.count(p.name) || not_receivers.count(p.name)) continue;
        if (auto r = retry.find(p.name); r != retry.end() && Clock::now() < r->second.first) continue;
        // Checked again for each port, since probing the one before may have taken a while.
        if (*stop || !enabled(host)) break;
        auto v = probe_port(*platform, p.name, *stop, t);
        if (v.kind == ProbeVerdict::Kind::Found) {
          retry.erase(p.name);
          {
            std::lock_guard l(running->m);
            // Must come before the thread starts. A reader that ended at once would otherwise
            // erase the name first, and the late insert would leave the port busy for good.
            running->ports.insert(p.name);
          }
          try {
            // p is a reference into ports, but capturing by value copies the port's record, so the
            // reader doesn't depend on this pass's list.
            std::thread([=] {
              name_thread("usb " + p.name);
              read_usb_port(host, platform, stop, p, v.baud, v.ais, t);
              std::lock_guard l(running->m);
              running->ports.erase(p.name);
            }).detach();
          } catch (...) {
            // The thread could not be started, so the name is taken out again and a later pass can
            // try the port.
            std::lock_guard l(running->m);
            running->ports.erase(p.name);
          }
        } else if (v.kind == ProbeVerdict::Kind::TryLater) {
          auto it = retry.find(p.name);
          // Doubles the wait up to the maximum. If the first were 10 s and the most 60 s, the
          // waits would be 10, 20, 40, 60 and 60 s.
          auto backoff = it == retry.end() ? t.backoff_first : std::min(it->second.second * 2, t.backoff_most);
          retry[p.name] = {Clock::now() + backoff, backoff};
        } else {
          not_receivers.insert(p.name);
        }
      }
    }
    // Sleeps in slices of 100 ms so that a stop is noticed quickly. The total rounds up to whole
    // slices: 250 ms would take three.
    for (auto slept = std::chrono::milliseconds(0); slept < t.pass_sleep && !*stop; slept += std::chrono::milliseconds(100))
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// Returns at once, and the caller ends the work by setting *stop. The thread holds its own
// shared_ptr copies, so the caller may let go of its own.
void start_usb_gps(UsbHost host, std::shared_ptr<SerialPlatform> platform, std::shared_ptr<std::atomic<bool>> stop) {
  try {
    std::thread([=] {
      name_thread("usb-gps");
      run_usb_gps(host, platform, stop);
    }).detach();
  } catch (...) {
    // Without the thread there are no USB receivers; the rest of the core runs on.
  }
}

}  // namespace navorin::connections
