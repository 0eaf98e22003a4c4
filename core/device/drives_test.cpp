// Drives through fake lsblk and udisksctl programs on PATH.
#include "device/drives.h"
#include "device/process.h"

#include "device/fake_commands_test.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace navorin::device {
namespace {

namespace fs = std::filesystem;

// Captured from util-linux lsblk 2.38.1 (Debian bookworm) with a USB stick, an SD card in a
// card reader, the system disk and a LUKS-formatted USB disk attached; the card reader's
// /sys/block/mmcblk0/device/type says "SD".
const char* kLsblk = R"({
   "blockdevices": [
      {"path":"/dev/sda", "pkname":null, "label":null, "size":500107862016, "fstype":null, "mountpoint":null, "tran":"sata", "type":"disk",
         "children": [
            {"path":"/dev/sda1", "pkname":"sda", "label":null, "size":536870912, "fstype":"vfat", "mountpoint":"/boot/efi", "tran":null, "type":"part"},
            {"path":"/dev/sda2", "pkname":"sda", "label":null, "size":499570991104, "fstype":"ext4", "mountpoint":"/", "tran":null, "type":"part"}
         ]
      },
      {"path":"/dev/sdb", "pkname":null, "label":null, "size":"15631122432", "fstype":null, "mountpoint":null, "tran":"usb", "type":"disk",
         "children": [
            {"path":"/dev/sdb1", "pkname":"sdb", "label":"CHARTS", "size":"15630073856", "fstype":"vfat", "mountpoint":"/media/pi/CHARTS", "tran":null, "type":"part"},
            {"path":"/dev/sdb2", "pkname":"sdb", "label":"WIN", "size":null, "fstype":"ntfs", "mountpoint":null, "tran":null, "type":"part"}
         ]
      },
      {"path":"/dev/sdc", "pkname":null, "label":"STICK", "size":8015314944, "fstype":"exfat", "mountpoint":null, "tran":"usb", "type":"disk"},
      {"path":"/dev/sdd", "pkname":null, "label":null, "size":1000204886016, "fstype":null, "mountpoint":null, "tran":"usb", "type":"disk",
         "children": [
            {"path":"/dev/sdd1", "pkname":"sdd", "label":null, "size":1000203837440, "fstype":"crypto_LUKS", "mountpoint":null, "tran":null, "type":"part"},
            {"path":"/dev/sdd2", "pkname":"sdd", "label":null, "size":1048576, "fstype":"swap", "mountpoint":null, "tran":null, "type":"part"}
         ]
      },
      {"path":"/dev/sde", "pkname":null, "label":null, "size":64023257088, "fstype":null, "mountpoint":null, "tran":"usb", "type":"disk",
         "children": [
            {"path":"/dev/sde1", "pkname":"sde", "label":"DATA", "size":64022208512, "fstype":"ext4", "mountpoint":"/boot", "tran":null, "type":"part"},
            {"path":"/dev/sde2", "pkname":"sde", "label":"MORE", "size":1048576, "fstype":"ext4", "mountpoint":null, "tran":null, "type":"part"}
         ]
      },
      {"path":"/dev/mmcblk0", "pkname":null, "label":null, "size":31914983424, "fstype":null, "mountpoint":null, "tran":"mmc", "type":"disk",
         "children": [
            {"path":"/dev/mmcblk0p1", "pkname":"mmcblk0", "label":"CARD", "size":31913934848, "fstype":"vfat", "mountpoint":null, "tran":null, "type":"part"}
         ]
      },
      {"path":"/dev/mmcblk1", "pkname":null, "label":null, "size":7818182656, "fstype":"ext4", "mountpoint":null, "tran":"mmc", "type":"disk"}
   ]
})";

// Adds a folder laid out like /sys/block to the base fixture: mmcblk0 reports type SD and mmcblk1
// reports MMC. Tests hand sys() to the drive functions as sys_block, so the card type is read from
// here and not from the machine that runs the tests.
class FakeDrives : public FakeCommandsTest {
 protected:
  void SetUp() override {
    FakeCommandsTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function. Without this check dir_
    // would still be empty and the folders below would be made in the current directory.
    if (HasFatalFailure()) return;
    fs::create_directories(dir_ / "sys" / "mmcblk0" / "device");
    fs::create_directories(dir_ / "sys" / "mmcblk1" / "device");
    std::ofstream(dir_ / "sys" / "mmcblk0" / "device" / "type") << "SD\n";
    std::ofstream(dir_ / "sys" / "mmcblk1" / "device" / "type") << "MMC\n";
  }
  std::string sys() { return (dir_ / "sys").string(); }
};

// Runs the whole path from the lsblk command line to the Drive values, then feeds the parser
// malformed answers and lets the command fail.
TEST_F(FakeDrives, Listing) {
  answer_file("lsblk.json", kLsblk);
  // The programs used inside a fake need absolute paths, because PATH holds nothing but the
  // fixture's bin folder.
  fake("lsblk", "/bin/cat '" + file("lsblk.json") + "'\n");
  const auto drives = list_block_devices(sys());
  // The fake joins its arguments with '|', so one string pins both their order and their number.
  // Comparing the whole log also proves that a listing runs lsblk once.
  EXPECT_EQ(calls("lsblk"), std::vector<std::string>{"-J|-b|-o|PATH,PKNAME,LABEL,SIZE,FSTYPE,MOUNTPOINT,TRAN,TYPE"});
  std::vector<std::string> ids;
  // The ids are compared in sequence, so the test also requires the drives to keep the order of
  // the lsblk answer, with partitions standing where their disk stood.
  for (const auto& d : drives) ids.push_back(d.id);
  // Not the system disk, not the LUKS or swap partitions, not a USB disk with /boot on it, not the MMC chip.
  EXPECT_EQ(ids, (std::vector<std::string>{"/dev/sdb1", "/dev/sdb2", "/dev/sdc", "/dev/mmcblk0p1"}));
  ASSERT_EQ(drives.size(), 4u);
  // The size of sdb1 is a quoted string in kLsblk, so this also checks that text sizes become
  // numbers. The comparison covers every field through the defaulted operator==.
  EXPECT_EQ(drives[0], (Drive{"/dev/sdb1", "CHARTS", "vfat", "/media/pi/CHARTS", 15630073856u, DriveKind::Usb}));
  EXPECT_EQ(drives[1].size_bytes, 0u);  // null size
  EXPECT_FALSE(drives[1].mount_point);
  // This disk has no partitions and carries its file system itself, so the disk is the drive. Its
  // size is a bare JSON number, the other form that has to be accepted.
  EXPECT_EQ(drives[2].size_bytes, 8015314944u);
  // Both mmc disks have the same transport in the answer; only the type file under sys() tells the
  // SD card from the chip that is left out.
  EXPECT_EQ(drives[3].kind, DriveKind::Sd);

  // Empty text, text that isn't JSON, an array at the top, a number where the list belongs, and
  // entries of the wrong type must each give an empty list. An exception would fail the test too.
  for (const char* bad : {"", "not json", "[]", R"({"blockdevices": 3})", R"({"blockdevices": [1, null, {"type": 5}]})"})
    EXPECT_TRUE(drives_from_lsblk(bad, sys()).empty()) << bad;
  // The fake writes only to stderr and exits with 32, so a failed lsblk has to look like no drives
  // at all.
  fake("lsblk", "echo 'lsblk: failed to access sysfs directory: /sys/dev/block: No such file or directory' >&2\nexit 32\n");
  EXPECT_TRUE(list_block_devices(sys()).empty());
}

// Outside programs can print text of any length; this test sets what is cut short and what makes a
// drive unusable.
TEST_F(FakeDrives, LongTextsFromLsblkAndUdisksctlAreBounded) {
  const std::string huge(200 * 1024, 'L');
  // Three otherwise valid partitions, each with one field of about 200 KiB: the first its label,
  // the second its device path, the third its mount point.
  const std::string json = R"({"blockdevices":[
      {"path":"/dev/sdb1", "pkname":null, "label":")" + huge + R"(", "size":1, "fstype":"vfat", "mountpoint":null, "tran":"usb", "type":"part"},
      {"path":"/dev/)" + huge + R"(", "pkname":null, "label":"X", "size":1, "fstype":"vfat", "mountpoint":null, "tran":"usb", "type":"part"},
      {"path":"/dev/sdc1", "pkname":null, "label":"Y", "size":1, "fstype":"vfat", "mountpoint":"/media/)" + huge + R"(", "tran":"usb", "type":"part"}]})";
  const auto drives = drives_from_lsblk(json, sys());
  // The label is cut; a device path or mount point that can't be used whole leaves its drive out.
  ASSERT_EQ(drives.size(), 1u);
  EXPECT_EQ(drives[0].id, "/dev/sdb1");
  // Up to three bytes beyond the limit are accepted. The next check, a test for the starting
  // letters, makes sure the label was shortened and not emptied.
  EXPECT_LE(drives[0].label.size(), kShownNameLimit + 3);
  EXPECT_EQ(drives[0].label.rfind("LLL", 0), 0u);

  // Writes 300000 letters to stderr and fails, so the error detail is built from far more text
  // than may be shown.
  fake("udisksctl", "/usr/bin/head -c 300000 /dev/zero | /usr/bin/tr '\\0' e >&2; exit 1\n");
  auto r = run_udisksctl({"mount", "-b", "/dev/sdb1"});
  EXPECT_LE(r.error.detail.value_or("").size(), kShownTextLimit + 3);
}

// Follows mount_drive and unmount_drives through success, refusal and a missing program. The steps
// share one udisksctl log and one marker file, so their order matters.
TEST_F(FakeDrives, MountingAndErrors) {
  answer_file("lsblk.json", kLsblk);
  auto mounted = std::string(kLsblk);
  // Makes a second lsblk answer in which sdb2 has a mount point. The searched text must match
  // kLsblk exactly: otherwise find gives npos and replace throws.
  mounted.replace(mounted.find(R"("WIN", "size":null, "fstype":"ntfs", "mountpoint":null)"),
                  std::string(R"("WIN", "size":null, "fstype":"ntfs", "mountpoint":null)").size(),
                  R"("WIN", "size":null, "fstype":"ntfs", "mountpoint":"/media/pi/WIN")");
  answer_file("lsblk-mounted.json", mounted);
  // The file ro-ok is the state shared by the two fakes. The udisksctl fake creates it on a
  // read-only mount, and from then on lsblk answers that sdb2 is mounted.
  fake("lsblk", "if [ -e '" + file("ro-ok") + "' ]; then /bin/cat '" + file("lsblk-mounted.json") + "'; else /bin/cat '" +
                    file("lsblk.json") + "'; fi\n");
  // udisksctl refuses read-write NTFS (a dirty volume), allows it read-only.
  fake("udisksctl",
       "case \"$*\" in\n"
       "  *'-o|ro'*) : > '" + file("ro-ok") + "'; echo 'Mounted /dev/sdb2 at /media/pi/WIN'; exit 0;;\n"
       "  'mount|-b|/dev/sdb2|--no-user-interaction') echo 'Error mounting /dev/sdb2: GDBus.Error:org.freedesktop.UDisks2.Error.Failed: Error mounting system-managed device /dev/sdb2: wrong fs type' >&2; exit 1;;\n"
       "  'mount|-b|/dev/sdc|--no-user-interaction') echo 'Error mounting /dev/sdc: GDBus.Error:org.freedesktop.UDisks2.Error.NotAuthorized: Not authorized to perform operation' >&2; exit 1;;\n"
       "  'mount|-b|/dev/mmcblk0p1|--no-user-interaction') echo 'Mounted /dev/mmcblk0p1 at /media/pi/CARD'; exit 0;;\n"
       "  'unmount|-b|/dev/sdb1|--no-user-interaction') exit 0;;\n"
       "  'unmount|-b|/dev/sdc|--no-user-interaction') echo 'Error unmounting /dev/sdc: target is busy' >&2; exit 1;;\n"
       "esac\nexit 2\n");
  // The plain mount is refused with a wrong fs type error, the second try with -o ro succeeds, and
  // lsblk then supplies the mount point. The result must say read_only so that callers know not to
  // write.
  auto ntfs = mount_drive("/dev/sdb2", "ntfs", sys());
  ASSERT_TRUE(ntfs.ok()) << ntfs.error.message;
  EXPECT_EQ(ntfs.value->mount_point, "/media/pi/WIN");
  EXPECT_TRUE(ntfs.value->read_only);

  // A NotAuthorized error gets a message of its own, while the program's own line is passed on as
  // the detail without its line end.
  auto refused = mount_drive("/dev/sdc", "exfat", sys());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error.message, "This device doesn't let the app open drives.");
  EXPECT_EQ(refused.error.detail.value_or(""),
            "Error mounting /dev/sdc: GDBus.Error:org.freedesktop.UDisks2.Error.NotAuthorized: Not authorized to perform operation");

  // Mounted by udisksctl's word, but lsblk shows no mount point: no detail to give.
  auto vanished = mount_drive("/dev/mmcblk0p1", "vfat", sys());
  // The mount point has to come from lsblk: udisksctl's "Mounted ... at" line isn't enough to call
  // the mount a success.
  ASSERT_FALSE(vanished.ok());
  EXPECT_EQ(vanished.error.message, "Couldn't open the drive.");
  EXPECT_FALSE(vanished.error.detail);
  // No case of the fake matches this mount, so it exits with 2 and prints nothing. The detail is
  // then present but empty, which value_or("none") tells apart from the absent detail above.
  auto other = mount_drive("/dev/sdb1", "vfat", sys());
  EXPECT_EQ(other.error.message, "Couldn't open the drive.");
  EXPECT_EQ(other.error.detail.value_or("none"), "");

  // sdb1 unmounts, sdc is busy, and sdb2 must not be tried after that, so the last line of the log
  // is the one for sdc.
  EXPECT_FALSE(unmount_drives({"/dev/sdb1", "/dev/sdc", "/dev/sdb2"}));
  const auto log = calls("udisksctl");
  EXPECT_EQ(log.back(), "unmount|-b|/dev/sdc|--no-user-interaction");  // stopped at the failure
  // The first two log lines belong to the NTFS mount and prove that read-write is tried before
  // read-only.
  EXPECT_EQ(log[0], "mount|-b|/dev/sdb2|--no-user-interaction");
  EXPECT_EQ(log[1], "mount|-b|/dev/sdb2|-o|ro|--no-user-interaction");

  // PATH has no other folder, so removing the fake is the same as a device without udisksctl. That
  // case needs its own message, apart from a mount that was refused.
  fs::remove(dir_ / "bin" / "udisksctl");
  auto missing = mount_drive("/dev/sdc", "exfat", sys());
  EXPECT_EQ(missing.error.message, "Drives can't be opened on this device.");
  EXPECT_EQ(missing.error.detail.value_or(""), "udisksctl isn't installed on this device");
}

}  // namespace
}  // namespace navorin::device
