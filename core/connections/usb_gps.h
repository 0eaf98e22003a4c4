// USB GPS and AIS receivers: a manager thread that probes new USB serial ports at the usual
// NMEA baud rates and one reader thread per receiver found, feeding the line dispatch.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "connections/connection.h"

namespace navorin::connections {

struct SerialPortInfo {
  std::string name;  // the device path
  bool usb = false;
  std::uint16_t vendor_id = 0, product_id = 0;
  std::optional<std::string> serial, manufacturer, product;
};

// One open port. read() gives the bytes read, 0 on a time-out, or nothing on an error
// (whose text goes to `error`).
class SerialPort {
 public:
  virtual ~SerialPort() = default;
  virtual std::optional<std::size_t> read(char* buf, std::size_t size, std::chrono::milliseconds limit,
                                          std::string& error) = 0;
};

class SerialPlatform {
 public:
  virtual ~SerialPlatform() = default;
  virtual std::vector<SerialPortInfo> list_ports() = 0;
  // Opens raw 8N1 with echo off at the baud rate; nothing (and the reason) when it can't.
  virtual std::unique_ptr<SerialPort> open(const std::string& name, int baud, std::string& error) = 0;
};
// The system's ports through libserialport. Ports that gpsd holds are never opened.
std::unique_ptr<SerialPlatform> system_serial_platform();
// The entries of one folder (devices such as pseudo-terminals, or links to them) taken as the
// USB ports, of no known maker: a stand-in for the system's list.
std::unique_ptr<SerialPlatform> folder_serial_platform(const std::string& folder);

std::optional<std::string> usb_maker_name(std::uint16_t vendor_id);

enum class ProbeLine { Ais, Nmea, NotRecognised };
ProbeLine probe_line(std::string_view line);

struct ProbeVerdict {
  enum class Kind { Found, TryLater, NotReceiver } kind = Kind::NotReceiver;
  int baud = 0;
  bool ais = false;
};

struct UsbTimes {
  std::chrono::milliseconds pass_sleep{3000}, probe_read{200}, rate_short{2500}, rate_long{30000}, reader_read{1000};
  std::chrono::seconds backoff_first{30}, backoff_most{300};
};

ProbeVerdict probe_port(SerialPlatform& platform, const std::string& name, const std::atomic<bool>& stop,
                        const UsbTimes& times = {});

struct UsbHost {
  LinkHost link;
  std::function<bool()> enabled;                   // under the lock: "connections.usb_gps"
  std::function<void(std::string)> post_notice;    // under the lock
};

// The manager loop; returns when the stop flag is set.
void run_usb_gps(UsbHost host, std::shared_ptr<SerialPlatform> platform, std::shared_ptr<std::atomic<bool>> stop,
                 UsbTimes times = {});
// Starts run_usb_gps on the thread "usb-gps".
void start_usb_gps(UsbHost host, std::shared_ptr<SerialPlatform> platform, std::shared_ptr<std::atomic<bool>> stop);

}  // namespace navorin::connections
