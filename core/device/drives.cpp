/*
 * Lists removable drives from lsblk's JSON and mounts or unmounts them through udisksctl.
 * drives_from_lsblk flattens the block tree into rows that share the key of their whole disk, then
 * judges a file system by its disk's transport and by what is mounted anywhere on that disk.
 * mount_drive mounts first and then lists again to learn the mount point. A failed lsblk or
 * unreadable output gives an empty list, while udisksctl's failures come back as a text for the
 * user with a detail.
 */
#include "device/drives.h"

#include <nlohmann/json.hpp>

#include "base/base.h"
#include "device/process.h"

namespace navorin::device {
namespace {

// block points into the parsed document, which must outlive the rows and stay unchanged.
struct Flat {
  const nlohmann::json* block;
  std::string key;
};

std::optional<std::string> text_of(const nlohmann::json& b, const char* key) {
  auto it = b.find(key);
  if (it == b.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::string last_part(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::uint64_t size_of(const nlohmann::json& b) {
  auto it = b.find("size");
  if (it == b.end()) return 0;
  if (it->is_number_unsigned()) return it->get<std::uint64_t>();
  if (it->is_number_integer()) return it->get<std::int64_t>() >= 0 ? static_cast<std::uint64_t>(it->get<std::int64_t>()) : 0;
  if (it->is_string()) {
    auto s = it->get<std::string>();
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return 0;
    return parse_uint64(s).value_or(0);
  }
  return 0;
}

void flatten(const nlohmann::json& list, const std::string* parent_key, std::vector<Flat>& out) {
  if (!list.is_array()) return;
  for (const auto& b : list) {
    if (!b.is_object()) continue;
    std::string key;
    if (parent_key) {
      key = *parent_key;
    } else if (auto pk = text_of(b, "pkname"); pk) {
      key = *pk;
    } else if (auto p = text_of(b, "path"); p) {
      key = last_part(*p);
    }
    out.push_back({&b, key});
    // The top block's key goes down to all levels, so a partition sda1 and a volume inside it both
    // get "sda" and not "sda1".
    if (auto c = b.find("children"); c != b.end()) flatten(*c, parent_key ? parent_key : &key, out);
  }
}

// Decides which mounts mark a disk as the system's own: / and /boot do, as does swap, while
// /mnt/usb, /media/x and an unmounted row don't.
bool system_mount(const std::string& m) {
  if (m == "[SWAP]") return true;
  if (m.empty() || m[0] != '/') return false;
  if (m == "/mnt" || m.rfind("/mnt/", 0) == 0 || m.rfind("/media/", 0) == 0 || m.rfind("/run/media/", 0) == 0) return false;
  return true;
}

}  // namespace

std::vector<Drive> drives_from_lsblk(const std::string& json, const std::string& sys_block) {
  if (json_nested_deeper(json)) return {};
  auto doc = nlohmann::json::parse(replace_invalid_utf8(json), nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("blockdevices") || !doc["blockdevices"].is_array()) return {};
  std::vector<Flat> all;
  flatten(doc["blockdevices"], nullptr, all);
  std::vector<Drive> out;
  for (const auto& f : all) {
    const auto& b = *f.block;
    const auto type = text_of(b, "type").value_or("");
    const auto fstype = text_of(b, "fstype").value_or("");
    if (type != "part" && type != "disk") continue;
    if (fstype.empty() || fstype == "swap" || fstype.rfind("crypto", 0) == 0) continue;
    std::optional<std::string> tran;
    // lsblk gives the transport on the disk's row, not the partition's: /dev/sda1 has the key sda
    // and takes "usb" from /dev/sda. If that row has none, the first row of the group with one
    // decides.
    for (const auto& g : all)
      if (g.key == f.key && last_part(text_of(*g.block, "path").value_or("")) == f.key) tran = text_of(*g.block, "tran");
    if (!tran)
      for (const auto& g : all)
        if (g.key == f.key && (tran = text_of(*g.block, "tran"))) break;
    if (!tran) continue;
    DriveKind kind;
    if (*tran == "usb") {
      kind = DriveKind::Usb;
    } else if (*tran == "mmc") {
      // The key comes from lsblk's output: it must stay one plain name under /sys/block.
      if (f.key.empty() || f.key.find('/') != std::string::npos || f.key == "." || f.key == "..") continue;
      // Built-in eMMC storage has the transport mmc too; the kernel reports its type as MMC and a
      // card's as SD.
      auto t = read_file(sys_block + "/" + f.key + "/device/type", 4096);
      if (!t || trim_white_space(t.value()) != "SD") continue;
      kind = DriveKind::Sd;
    } else {
      continue;
    }
    // One system mount anywhere on the disk excludes all its partitions: with sda1 on /boot, sda2
    // isn't offered either.
    bool system = false;
    for (const auto& g : all)
      if (g.key == f.key && system_mount(text_of(*g.block, "mountpoint").value_or(""))) system = true;
    if (system) continue;
    auto path = text_of(b, "path");
    // The device path and mount point are used as they are, so overlong ones are not cut but
    // the drive is left out; the label and file system are only shown.
    if (!path || path->size() > kShownNameLimit) continue;
    auto mount = text_of(b, "mountpoint");
    if (mount && mount->size() > 4096) continue;
    Drive d;
    d.id = *path;
    d.label = bounded_text(text_of(b, "label").value_or(""), kShownNameLimit);
    d.fstype = bounded_text(fstype, 32);
    if (mount && !mount->empty() && (*mount)[0] == '/') d.mount_point = *mount;
    d.size_bytes = size_of(b);
    d.kind = kind;
    out.push_back(std::move(d));
  }
  return out;
}

std::vector<Drive> list_block_devices(const std::string& sys_block) {
  auto r = run_program("lsblk", {"-J", "-b", "-o", "PATH,PKNAME,LABEL,SIZE,FSTYPE,MOUNTPOINT,TRAN,TYPE"});
  if (!r.ok()) return {};
  return drives_from_lsblk(r.out, sys_block);
}

DriveResult<std::string> run_udisksctl(std::vector<std::string> args) {
  // Keeps udisksctl from asking for a password, so a request that needs one fails instead of
  // waiting for an answer.
  args.push_back("--no-user-interaction");
  auto r = run_program("udisksctl", args);
  DriveResult<std::string> out;
  if (!r.started) {
    out.error = {"Drives can't be opened on this device.", r.start_error};
  } else if (!r.ok()) {
    auto detail = r.timed_out ? r.failure() : bounded_text(trimmed(r.err), kShownTextLimit);
    out.error = {detail.find("NotAuthorized") != std::string::npos ? "This device doesn't let the app open drives."
                                                                    : "Couldn't open the drive.",
                 detail};
  } else {
    out.value = r.out;
  }
  return out;
}

DriveResult<Mounted> mount_drive(const std::string& device, const std::string& fstype, const std::string& sys_block) {
  DriveResult<Mounted> out;
  bool read_only = false;
  auto first = run_udisksctl({"mount", "-b", device});
  if (!first.ok()) {
    if (fstype.rfind("ntfs", 0) != 0) {
      out.error = first.error;
      return out;
    }
    // Only file systems whose name starts with ntfs get a second, read-only try; if that fails
    // too, the first error is the one reported.
    auto second = run_udisksctl({"mount", "-b", device, "-o", "ro"});
    if (!second.ok()) {
      out.error = first.error;
      return out;
    }
    read_only = true;
  }
  // The mount point is taken from a fresh listing, not from udisksctl's text; a drive that is
  // missing there or shows no mount gives an error even though the mount command succeeded.
  for (const auto& d : list_block_devices(sys_block)) {
    if (d.id != device) continue;
    if (d.mount_point) out.value = Mounted{*d.mount_point, read_only};
    break;
  }
  if (!out.value) out.error = {"Couldn't open the drive.", std::nullopt};
  return out;
}

// Stops at the first failure and leaves the drives before it unmounted; an empty list gives true.
bool unmount_drives(const std::vector<std::string>& devices) {
  for (const auto& d : devices)
    if (!run_udisksctl({"unmount", "-b", d}).ok()) return false;
  return true;
}

}  // namespace navorin::device
