// Removable drives: USB and SD partitions found with lsblk, mounted and unmounted with udisksctl.
// Every call waits for an outside program: run them as blocking jobs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace navorin::device {

enum class DriveKind { Usb, Sd };

struct Drive {
  std::string id, label, fstype;
  std::optional<std::string> mount_point;
  std::uint64_t size_bytes = 0;
  DriveKind kind = DriveKind::Usb;
  bool operator==(const Drive&) const = default;
};

struct DriveError {
  std::string message;
  std::optional<std::string> detail;
};

template <typename T>
struct DriveResult {
  std::optional<T> value;
  DriveError error;
  bool ok() const { return value.has_value(); }
};

struct Mounted {
  std::string mount_point;
  bool read_only = false;
};

// The drives in an lsblk JSON answer; sys_block is where "<disk>/device/type" is read.
std::vector<Drive> drives_from_lsblk(const std::string& json, const std::string& sys_block = "/sys/block");
std::vector<Drive> list_block_devices(const std::string& sys_block = "/sys/block");
DriveResult<std::string> run_udisksctl(std::vector<std::string> args);
DriveResult<Mounted> mount_drive(const std::string& device, const std::string& fstype,
                                 const std::string& sys_block = "/sys/block");
bool unmount_drives(const std::vector<std::string>& devices);

}  // namespace navorin::device
