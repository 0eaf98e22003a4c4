// USB receivers against a pseudo-terminal pair standing in for the receiver: the real port
// opener (libserialport, raw 8N1) on its far end, an injected listing that calls it a USB port.
#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <thread>

#include "connections/usb_gps.h"

namespace navorin::connections {
namespace {

using namespace std::chrono_literals;

// The manager thread reads ports without a lock, so a test fills it before starting that thread
// and leaves it alone afterwards.
struct PtyPlatform : SerialPlatform {
  std::vector<SerialPortInfo> ports;
  std::unique_ptr<SerialPlatform> real = system_serial_platform();
  std::vector<SerialPortInfo> list_ports() override { return ports; }
  std::unique_ptr<SerialPort> open(const std::string& name, int baud, std::string& error) override {
    return real->open(name, baud, error);
  }
};

struct Pty {
  int master = -1, slave = -1;
  std::string name;
  Pty() {
    char n[256];
    EXPECT_EQ(openpty(&master, &slave, n, nullptr, nullptr), 0);
    name = n;
  }
  ~Pty() { close_master(); if (slave >= 0) ::close(slave); }
  // Resetting the descriptor to -1 lets a test close the master early without the destructor
  // closing the same number again.
  void close_master() { if (master >= 0) ::close(master), master = -1; }
  void write(const std::string& s) { ASSERT_EQ(::write(master, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
};

// The digits after the star are the XOR of the characters between $ and *, so a changed field
// needs a new checksum.
const char* kRmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n";

TEST(UsbGps, ProbeLinesAndMakers) {
  EXPECT_EQ(probe_line("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A"), ProbeLine::Nmea);
  EXPECT_EQ(probe_line("!AIVDM,1,1,,B,15M67FC000G?ufbE`FepT@3n00Sa,0*5C"), ProbeLine::Ais);
  EXPECT_EQ(probe_line("hello"), ProbeLine::NotRecognised);
  EXPECT_EQ(probe_line("$GPRMC\xff"), ProbeLine::NotRecognised);
  EXPECT_EQ(usb_maker_name(0x1546), "u-blox");
  EXPECT_EQ(usb_maker_name(0x1234), std::nullopt);
}

TEST(UsbGps, PortsOpenRaw8N1WithoutEcho) {
  Pty pty;
  std::string error;
  auto port = system_serial_platform()->open(pty.name, 4800, error);
  ASSERT_TRUE(port) << error;
  termios t{};
  // Terminal settings belong to the device, not to one descriptor, so the slave opened by openpty
  // shows what the opener set through the path.
  ASSERT_EQ(tcgetattr(pty.slave, &t), 0);
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B4800));
}

TEST(UsbGps, ProbeVerdicts) {
  PtyPlatform platform;
  std::atomic<bool> stop{false};
  UsbTimes t;
  // The default waits of 2.5 s and 30 s would make the silent and garbage cases slow; 300 ms still
  // leaves room for several 50 ms reads.
  t.rate_short = t.rate_long = 300ms;
  t.probe_read = 50ms;
  {
    Pty pty;
    std::thread feed([&] {
      for (int i = 0; i < 10; ++i, std::this_thread::sleep_for(20ms)) pty.write(kRmc);
    });
    auto v = probe_port(platform, pty.name, stop, t);
    feed.join();
    EXPECT_EQ(v.kind, ProbeVerdict::Kind::Found);
    // A pseudo-terminal passes the same bytes at every baud rate, so this 9600 follows from the
    // order in which rates are tried, not from line speed.
    EXPECT_EQ(v.baud, 9600);
    EXPECT_FALSE(v.ais);
  }
  {
    Pty pty;
    // Silence doesn't rule a receiver out, so the verdict differs from that for the unreadable
    // bytes below.
    EXPECT_EQ(probe_port(platform, pty.name, stop, t).kind, ProbeVerdict::Kind::TryLater);
  }
  {
    Pty pty;
    std::atomic<bool> done{false};
    std::thread feed([&] {
      while (!done) pty.write("\x01\x02garbage"), std::this_thread::sleep_for(10ms);
    });
    EXPECT_EQ(probe_port(platform, pty.name, stop, t).kind, ProbeVerdict::Kind::NotReceiver);
    // The feed loops until this flag is set, so joining first would never return.
    done = true;
    feed.join();
  }
  EXPECT_EQ(probe_port(platform, "/dev/no-such-port", stop, t).kind, ProbeVerdict::Kind::NotReceiver);
}

TEST(UsbGps, ReceiverFoundReadAndLost) {
  // One mutex covers the statuses and the notices: the host's callbacks run with it held, so
  // post_notice appends without locking.
  std::mutex mutex;
  StatusMap statuses;
  vessel::VesselStore store;
  SourceRegistry sources;
  std::vector<std::string> notices;
  bool on = true;
  UsbHost h;
  h.link.mutex = &mutex;
  h.link.statuses = &statuses;
  h.link.vessel = &store;
  h.link.sources = &sources;
  h.link.effective_list = [] { return effective_connection_list(nullptr); };
  h.link.gate = [] { return GateInputs{}; };
  h.link.mono_now = [] { return std::chrono::steady_clock::now(); };
  h.enabled = [&] { return on; };
  h.post_notice = [&](std::string n) { notices.push_back(std::move(n)); };

  auto pty = std::make_unique<Pty>();
  auto platform = std::make_shared<PtyPlatform>();
  platform->ports = {SerialPortInfo{pty->name, true, 0x1546, 0x01a8, {}, {}, {}},
                     SerialPortInfo{"/dev/ttyS0-not-usb", false, 0, 0, {}, {}, {}}};
  auto stop = std::make_shared<std::atomic<bool>>(false);
  UsbTimes t;
  t.pass_sleep = 200ms;
  t.reader_read = 100ms;
  std::atomic<bool> feeding{true};
  std::thread feed([&] {
    while (feeding) pty->write(kRmc), std::this_thread::sleep_for(20ms);
  });
  std::thread manager([&] { run_usb_gps(h, platform, stop, t); });
  const std::string id = "usb_gps/" + pty->name;
  // The predicate runs with the mutex held and must not lock it again. The sleep is outside the
  // lock so that the manager and the reader can get it; 100 rounds of 50 ms give up after about 5
  // s.
  auto wait_for = [&](auto pred) {
    for (int i = 0; i < 100; ++i) {
      {
        std::lock_guard l(mutex);
        if (pred()) return true;
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  };
  EXPECT_TRUE(wait_for([&] { return statuses.count(id) && statuses.at(id).sentences > 5; }));
  {
    std::lock_guard l(mutex);
    ASSERT_TRUE(statuses.count(id));
    auto& s = statuses.at(id);
    EXPECT_EQ(s.kind, "usb_gps");
    EXPECT_EQ(s.label, "u-blox USB GPS");
    EXPECT_EQ(s.address, pty->name);
    EXPECT_EQ(s.status, "receiving");
    EXPECT_EQ(s.order, 1);  // ranks as the "usb_gps" entry, the first of the list
  }
  // The feed must end before the master is closed, or its next write would go to descriptor -1 and
  // fail the test.
  feeding = false;
  feed.join();
  pty->close_master();  // unplugged
  EXPECT_TRUE(wait_for([&] { return !statuses.count(id); }));
  {
    std::lock_guard l(mutex);
    ASSERT_GE(notices.size(), 2u);
    EXPECT_EQ(notices[0], "GPS found: u-blox USB GPS");
    EXPECT_EQ(notices[1], "u-blox USB GPS disconnected");
  }
  *stop = true;
  manager.join();
  // Each reader thread holds its own share of the platform until it has ended: the test's
  // locals, which the readers reach, outlive them.
  std::weak_ptr<PtyPlatform> held = platform;
  // With the manager joined and this share gone, only reader threads can keep the platform alive;
  // the loop below gives them about 10 s to end.
  platform.reset();
  for (int i = 0; i < 1000 && !held.expired(); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_TRUE(held.expired()) << "a reader thread is still running";
}

}  // namespace
}  // namespace navorin::connections
