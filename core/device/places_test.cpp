// The places browser over temporary folders, with fake lsblk and udisksctl programs on PATH.
#include "device/places.h"

#include "device/fake_commands_test.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace navorin::device {
namespace {

namespace fs = std::filesystem;

// An mtime of 0 leaves the time the write gave the file; tests that depend on order pass their
// own.
void touch(const fs::path& p, double mtime = 0, const std::string& text = "x") {
  // The temporary stream closes at the end of this statement, so the text is on disk before utimes
  // runs. A later flush would set the modification time anew.
  std::ofstream(p) << text;
  if (mtime > 0) {
    timeval tv[2];
    tv[0].tv_sec = tv[1].tv_sec = static_cast<time_t>(mtime);
    // The fraction becomes microseconds: 1700000000.5 gives tv_sec 1700000000 and tv_usec 500000.
    tv[0].tv_usec = tv[1].tv_usec = static_cast<suseconds_t>((mtime - static_cast<double>(static_cast<time_t>(mtime))) * 1e6);
    ::utimes(p.c_str(), tv);
  }
}

// A file that can't be opened reads as "", so comparing with a non-empty text also proves that the
// file is there.
std::string read(const fs::path& p) {
  std::ifstream f(p);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs the browser on one thread: blocking jobs wait in jobs_ until the test drains them, so a
// test can look at the state between a command and its job. What the browser publishes is parsed
// into section_, and most checks read that copy instead of browser_.
class Places : public FakeCommandsTest {
 protected:
  void SetUp() override {
    FakeCommandsTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be checked
    // here before dir_ is used.
    if (HasFatalFailure()) return;
    for (auto* d : {"sys", "home/boat/old", "outside", "stick", "card"}) fs::create_directories(dir_ / d);
    home_ = (dir_ / "home").string();
    // An empty folder takes the place of /sys/block, so the listing isn't pointed at the drives of
    // the machine running the tests.
    browser_.sys_block = (dir_ / "sys").string();
    host_.mutex = &mutex_;
    host_.browser = &browser_;
    // Called with the lock held, so it must not lock mutex_ itself. With the browser off section_
    // becomes JSON null, which the tests check with is_null().
    host_.publish = [this] {
      section_ = browser_.view ? nlohmann::json::parse(places_json(*browser_.view)) : nlohmann::json();
    };
    host_.submit = [this](std::function<void()> job) { jobs_.push_back(std::move(job)); };
    host_.post_notice = [this](std::string text) { notices_.push_back(std::move(text)); };
    host_.write_export = [this](const std::string& path) -> std::optional<std::string> {
      // Recorded before the file is opened, so written_ also holds paths the writer then refuses.
      written_.push_back(path);
      // Like the export writer: a new file or nothing, never over an existing one.
      int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) return std::nullopt;
      ::close(fd);
      // The answer is not added to notices_, so that list holds only what arrives through
      // post_notice.
      return "Exported 1 route to " + fs::path(path).filename().string();
    };
    // No drives unless a test says otherwise.
    fake("lsblk", "echo '{\"blockdevices\":[]}'\n");
  }
  // Runs the queued blocking jobs (and those they queue) in order.
  void drain() {
    while (!jobs_.empty()) {
      // The job is taken off the queue before it runs; jobs it submits go to the back and are
      // picked up by the same loop.
      auto j = std::move(jobs_.front());
      jobs_.pop_front();
      j();
    }
  }
  void tick() {
    {
      // The guard ends with this block because places_drives_listed takes the lock itself, and
      // std::mutex can't be locked twice by one thread.
      std::lock_guard l(mutex_);
      if (!places_listing_due(browser_, std::chrono::steady_clock::now())) return;
    }
    places_drives_listed(host_, list_block_devices(browser_.sys_block));
    drain();
  }
  // Passes home_ each time and drains, so section_ is settled on return. Tests that need a browser
  // without a home call places_watch directly.
  void watch(bool on, std::optional<std::string> folder = std::nullopt) {
    places_watch(host_, on, home_, folder);
    drain();
  }
  // Serves both lists: folders are plain strings, files are objects with a name. The order is
  // kept, so callers check sorting too. Use it only while the browser is on, since [] on a null
  // section_ would turn it into an object.
  std::vector<std::string> names(const char* key) {
    std::vector<std::string> out;
    for (auto& f : section_[key]) out.push_back(f.is_string() ? f.get<std::string>() : f["name"].get<std::string>());
    return out;
  }
  // A drive's mount point must look like a removable one's (under /mnt/) to be offered; this
  // one leads back into the test's folder.
  std::string mount_of(const char* sub) { return "/mnt/../" + (dir_ / sub).string().substr(1); }
  // The fake programs share state through marker files in dir_: a successful mount creates m1 or
  // m2, and the next lsblk call picks its answer by them. Unmounting leaves the markers in place,
  // so a drive goes on looking mounted until a test removes its marker.
  void fake_drives() {
    // MP1 and MP2 stand without quotes because they become either a quoted path or null; MP3 is
    // quoted because the card is mounted in each answer. One size is a number and one a string, so
    // both forms get parsed.
    const std::string lsblk = R"({"blockdevices":[
      {"path":"/dev/sdc","pkname":null,"label":null,"size":8015314944,"fstype":null,"mountpoint":null,"tran":"usb","type":"disk","children":[
        {"path":"/dev/sdc1","pkname":"sdc","label":"STICK","size":4000000000,"fstype":"vfat","mountpoint":MP1,"tran":null,"type":"part"},
        {"path":"/dev/sdc2","pkname":"sdc","label":"WIN","size":"4000000000","fstype":"ntfs","mountpoint":MP2,"tran":null,"type":"part"}]},
      {"path":"/dev/sdd","pkname":null,"label":"CARD","size":1000,"fstype":"exfat","mountpoint":"MP3","tran":"usb","type":"disk"}]})";
    auto with = [&](bool m1, bool m2) {
      auto s = lsblk;
      s.replace(s.find("MP1"), 3, m1 ? "\"" + mount_of("stick") + "\"" : "null");
      s.replace(s.find("MP2"), 3, m2 ? "\"" + mount_of("card") + "\"" : "null");
      s.replace(s.find("MP3"), 3, mount_of("card"));
      return s;
    };
    std::ofstream(dir_ / "none.json") << with(false, false);
    std::ofstream(dir_ / "one.json") << with(true, false);
    // Chosen whenever m2 exists, even without m1, and it shows both partitions mounted. A test
    // using both should therefore open the stick first.
    std::ofstream(dir_ / "two.json") << with(true, true);
    std::ofstream(dir_ / "gone.json") << R"({"blockdevices":[]})";
    const std::string d = dir_.string();
    // The order of the checks matters: pulled wins over any mount, and m2 comes before m1, since
    // with both present one.json would hide the second mount.
    fake("lsblk", "if [ -e '" + d + "/pulled' ]; then /bin/cat '" + d + "/gone.json'\n"
                  "elif [ -e '" + d + "/m2' ]; then /bin/cat '" + d + "/two.json'\n"
                  "elif [ -e '" + d + "/m1' ]; then /bin/cat '" + d + "/one.json'\nelse /bin/cat '" + d + "/none.json'; fi\n");
    // The stick mounts read-write; the NTFS partition only read-only.
    fake("udisksctl", "case \"$*\" in\n"
                      "  'mount|-b|/dev/sdc1|--no-user-interaction') : > '" + d + "/m1'; exit 0;;\n"
                      "  'mount|-b|/dev/sdc2|-o|ro|--no-user-interaction') : > '" + d + "/m2'; exit 0;;\n"
                      "  'mount|-b|/dev/sdc2|--no-user-interaction') echo 'wrong fs type' >&2; exit 1;;\n"
                      "  unmount*) [ -e '" + d + "/unmount-fails' ] && { echo busy >&2; exit 1; }; exit 0;;\n"
                      "esac\nexit 2\n");
  }

  std::string home_;
  std::mutex mutex_;
  PlacesBrowser browser_;
  PlacesHost host_;
  std::deque<std::function<void()>> jobs_;
  // The last published view. It changes only when publish runs, so a change in browser_ that isn't
  // published doesn't show here.
  nlohmann::json section_;
  std::vector<std::string> notices_, written_;
};

TEST_F(Places, DeviceOpensTransferFolderInsideHomeOnly) {
  fs::create_symlink(dir_ / "outside", dir_ / "home" / "away");
  struct Case {
    std::optional<std::string> folder;
    std::string shown;
  } cases[] = {
      {home_ + "/boat", home_ + "/boat"},
      {home_ + "/boat/", home_ + "/boat"},
      {std::nullopt, home_},
      {(dir_ / "outside").string(), home_},
      {home_ + "/missing", home_},
      {home_ + "bo", home_},               // a prefix, not a part
      {home_ + "/away", home_},            // inside home by name, outside by the link
      {home_ + "/boat/../../outside", home_},
  };
  // The browser stays on between the cases, so each call has to choose the folder again and not
  // keep the one shown before.
  for (const auto& c : cases) {
    watch(true, c.folder);
    EXPECT_EQ(section_["path"], c.shown) << c.folder.value_or("none");
    EXPECT_EQ(section_["open"], "device");
    EXPECT_TRUE(section_["error"].is_null());
  }
  watch(true, home_ + "/boat");
  EXPECT_EQ(section_["folder"], "boat");
  EXPECT_EQ(names("folders"), std::vector<std::string>{"old"});
  auto places = section_["places"];
  ASSERT_EQ(places.size(), 1u);
  // nlohmann::json keeps object keys sorted, so dump() gives the same text whatever order
  // places_json writes them in.
  EXPECT_EQ(places[0].dump(), R"({"id":"device","kind":"device","label":"","size_bytes":0})");

  watch(false);
  EXPECT_TRUE(section_.is_null());
  PlacesBrowser fresh;
  // Default data drops the home from the earlier calls. It also puts sys_block back to the real
  // path, which is fine only because no tick follows.
  browser_ = fresh;
  places_watch(host_, true, std::nullopt, std::nullopt);
  drain();
  EXPECT_EQ(section_["error"], "There's no folder for files on this device.");
  EXPECT_TRUE(section_["detail"].is_null());
}

TEST_F(Places, ListingFiltersSortsAndStaysInside) {
  const auto boat = dir_ / "home" / "boat";
  for (auto* d : {"$RECYCLE.BIN", ".Trashes", "lost+found", "System Volume Information", "zeta", "Alpha", "Élan", "beta"})
    fs::create_directories(boat / d);
  // Equal times with a.GPX force the order to be settled by name.
  touch(boat / "b.gpx", 1700000000.5);
  touch(boat / "a.GPX", 1700000000.5);
  touch(boat / "new.tldash", 1700000100);
  touch(boat / "photo.JPeg", 1600000000);
  // The entries that must be left out get the newest time, so any that slipped through would stand
  // first in the list.
  touch(boat / "notes.txt", 1750000000);
  touch(boat / ".hidden.gpx", 1750000000);
  touch(boat / "noext", 1750000000);
  touch(dir_ / "outside" / "secret.gpx", 1750000000);
  fs::create_symlink(dir_ / "outside" / "secret.gpx", boat / "leak.gpx");
  fs::create_symlink(dir_ / "outside", boat / "escape");
  fs::create_symlink("/", boat / "root");
  // The link takes its target's time, 1700000000.5, which places it after b.gpx by name and before
  // the older photo.
  fs::create_symlink(boat / "b.gpx", boat / "same.gpx");  // inside: listed
  fs::create_symlink(boat / "nowhere.gpx", boat / "dangling.gpx");
  watch(true, boat.string());
  // Letter case doesn't count, so beta follows Alpha, while "Élan" comes last because its first
  // byte in UTF-8 is above ASCII.
  EXPECT_EQ(names("folders"), (std::vector<std::string>{"Alpha", "beta", "old", "zeta", "Élan"}));
  EXPECT_EQ(names("files"), (std::vector<std::string>{"new.tldash", "a.GPX", "b.gpx", "same.gpx", "photo.JPeg"}));
  auto f = section_["files"][1];
  EXPECT_EQ(f["path"], (boat / "a.GPX").string());
  EXPECT_EQ(f["size_bytes"], 1u);
  EXPECT_DOUBLE_EQ(f["modified_unix"].get<double>(), 1700000000.5);

  // A folder that has been swapped for a link out of the place shows nothing of what is there.
  EXPECT_TRUE(list_place_folder((boat / "escape").string(), home_).files.empty());
  EXPECT_TRUE(list_place_folder((dir_ / "gone").string(), home_).folders.empty());
}

TEST_F(Places, ListingStopsAt500) {
  const auto many = dir_ / "home" / "many";
  fs::create_directories(many);
  // Times differ by a second per file, so the order can be checked without ties. Which 500 of the
  // 600 are kept is not checked.
  for (int i = 0; i < 600; ++i) touch(many / ("t" + std::to_string(i) + ".gpx"), 1700000000 + i);
  auto l = list_place_folder(many.string(), home_);
  ASSERT_EQ(l.files.size(), 500u);
  for (std::size_t i = 1; i < l.files.size(); ++i) EXPECT_GE(l.files[i - 1].modified_unix, l.files[i].modified_unix);
}

TEST_F(Places, MovingNeverLeavesThePlace) {
  fs::create_symlink(dir_ / "outside", dir_ / "home" / "escape");
  fs::create_symlink(dir_ / "home" / "boat", dir_ / "home" / "shortcut");
  touch(dir_ / "home" / "file.gpx");
  watch(true);
  ASSERT_EQ(section_["path"], home_);
  const std::string long_name(300, 'a');
  // The explicit length 11 keeps the NUL and what follows it. Built from the literal alone, the
  // string would end at "boat", a folder that may be opened.
  for (const std::string& into : std::vector<std::string>{"..", ".", "", "a/b", "boat/old", "..\\..", "boat\\", std::string("boat\0/../..", 11), long_name,
                           "file.gpx", "missing", "escape", "/", std::string(1, '\0')}) {
    place_folder(host_, into);
    drain();
    EXPECT_EQ(section_["path"], home_) << into;
  }
  place_folder(host_, "boat");
  drain();
  EXPECT_EQ(section_["folder"], "boat");
  place_folder(host_, "old");
  drain();
  EXPECT_EQ(section_["folder"], "boat/old");
  // One step more than the depth: boat/old, boat, the top, and then a ".." that must change
  // nothing.
  for (int i = 0; i < 3; ++i) place_folder(host_, ".."), drain();
  EXPECT_EQ(section_["path"], home_);
  EXPECT_EQ(section_["folder"], "");
  place_folder(host_, "shortcut");  // a link that stays inside is followed
  drain();
  // The folder is shown under the link's own name, not as the "boat" it leads to.
  EXPECT_EQ(section_["folder"], "shortcut");
}

TEST_F(Places, ExportNamesNeverReplaceAFile) {
  struct Case {
    const char* name;
    const char* ext;
    const char* base;
  } cases[] = {
      {" Trip.gpx.gpx ", "gpx", "Trip"},       {"Trip.GPX", "gpx", "Trip.GPX"},  {"?", "gpx", "Tidelark"},
      {"../../etc/passwd", "gpx", "....etcpasswd"}, {"a:b*c|d<e>f\"g\\h", "tldash", "abcdefgh"},
      {"  .gpx  ", "gpx", "Tidelark"},        {"Log.tldash", "tldash", "Log"},
  };
  // Repeated extensions are all cut, but only in the same letter case, so "Trip.GPX" stays whole.
  // Separators are removed and dots kept: "../../etc/passwd" becomes "....etcpasswd", a single
  // harmless-looking part with no way up.
  for (const auto& c : cases) EXPECT_EQ(export_base_name(c.name, c.ext), c.base) << c.name;
  EXPECT_EQ(export_base_name(std::string("Trip\0/x", 7), "gpx"), "Tripx");
  // A long name is cut on a character boundary, leaving room in a file name's 255 bytes.
  std::string longer;
  // Each "é" takes two bytes, so the name is 300 bytes and the cut at 200 keeps 100 whole
  // characters. The longest addition, " (999).tldash", brings that to 213.
  for (int i = 0; i < 150; ++i) longer += "é";
  auto cut = export_base_name(longer, "gpx");
  EXPECT_LE(cut.size(), 200u);
  EXPECT_EQ(cut, longer.substr(0, 200));

  const auto boat = dir_ / "home" / "boat";
  touch(boat / "Passage.gpx", 0, "first");
  touch(boat / "Passage (2).gpx", 0, "second");
  watch(true, boat.string());
  place_export(host_, " Passage.gpx ", false);
  drain();
  ASSERT_EQ(written_.size(), 1u);
  EXPECT_EQ(written_[0], (boat / "Passage (3).gpx").string());
  EXPECT_EQ(read(boat / "Passage.gpx"), "first");
  EXPECT_EQ(read(boat / "Passage (2).gpx"), "second");
  EXPECT_EQ(names("files").size(), 3u);  // listed again with the new file

  // The flag selects the tldash extension, and "?" leaves nothing of the name, so the fallback is
  // used.
  place_export(host_, "?", true);
  drain();
  EXPECT_EQ(written_.back(), (boat / "Tidelark.tldash").string());

  // Every numbered name taken: the base name is offered and the writer refuses it.
  for (int i = 2; i <= 999; ++i) touch(boat / ("Full (" + std::to_string(i) + ").gpx"));
  touch(boat / "Full.gpx", 0, "keep");
  EXPECT_EQ(free_export_name(boat.string(), "Full", "gpx"), "Full");
  place_export(host_, "Full", false);
  drain();
  EXPECT_EQ(read(boat / "Full.gpx"), "keep");
  // A dangling link counts as taken: writing through it would create a file elsewhere.
  fs::create_symlink(dir_ / "outside" / "made.gpx", boat / "Link.gpx");
  // A check that follows links would find no file behind Link.gpx and offer the name as free.
  EXPECT_EQ(free_export_name(boat.string(), "Link", "gpx"), "Link (2)");
}

TEST_F(Places, ExportRefusedWithoutAFolderOrWhileOff) {
  place_export(host_, "off", false);  // browser off
  PlacesBrowser fresh;
  browser_ = fresh;
  places_watch(host_, true, std::nullopt, std::nullopt);  // no home: no folder shown
  drain();
  place_export(host_, "nofolder", false);
  drain();
  EXPECT_TRUE(written_.empty());
}

TEST_F(Places, DrivesMountExportUnmount) {
  fake_drives();
  watch(true);
  tick();
  auto places = section_["places"];
  // The device, two partitions and the card. The disk /dev/sdc has no file system of its own and
  // isn't offered.
  ASSERT_EQ(places.size(), 4u);
  EXPECT_EQ(places[1].dump(), R"({"id":"/dev/sdc1","kind":"usb","label":"STICK","size_bytes":4000000000})");
  EXPECT_EQ(places[2]["size_bytes"], 4000000000u);
  EXPECT_EQ(places[3]["id"], "/dev/sdd");

  // The stick mounts; a late opening for it still records the mount when another place is open.
  place_open(host_, "/dev/sdc1");
  // Checked before drain, while the mount job is still queued.
  EXPECT_TRUE(section_["busy"].get<bool>());
  place_folder(host_, "boat");  // refused while busy
  place_open(host_, "device");
  drain();
  EXPECT_EQ(section_["open"], "device");
  EXPECT_EQ(section_["path"], home_);
  // The mount must be recorded although its view is gone, as this list decides what is unmounted
  // when the browser goes off.
  EXPECT_EQ(browser_.mounted_here, std::vector<std::string>{"/dev/sdc1"});

  place_open(host_, "/dev/sdc1");
  drain();
  EXPECT_FALSE(section_["busy"].get<bool>());
  EXPECT_FALSE(section_["read_only"].get<bool>());
  EXPECT_EQ(section_["folder"], "");
  // Created after the folder was listed, so it can appear below only if the export lists the
  // folder again.
  touch(dir_ / "stick" / "route.gpx");
  place_export(host_, "Passage", false);
  drain();
  EXPECT_EQ(names("files"), (std::vector<std::string>{"Passage.gpx", "route.gpx"}));
  EXPECT_EQ(browser_.export_notice.value_or(""), "Exported 1 route to Passage.gpx");

  // Opening an already mounted drive mounts nothing and never unmounts it.
  place_open(host_, "/dev/sdd");
  drain();
  EXPECT_EQ(section_["path"], mount_of("card"));
  EXPECT_EQ(browser_.mounted_here, std::vector<std::string>{"/dev/sdc1"});

  // NTFS only read-only: shown read-only, even after opening another place in between.
  place_open(host_, "/dev/sdc2");
  drain();
  EXPECT_TRUE(section_["read_only"].get<bool>());
  place_open(host_, "device");
  drain();
  place_open(host_, "/dev/sdc2");
  // Checked before the job runs, so the answer comes from what the first mount left behind and not
  // from a new one.
  EXPECT_TRUE(section_["read_only"].get<bool>());
  drain();
  EXPECT_TRUE(section_["read_only"].get<bool>());
  written_.clear();
  place_export(host_, "refused", false);
  drain();
  EXPECT_TRUE(written_.empty());

  // The next listing keeps the mount points and the mounted list.
  browser_.refresh_wanted = true;
  tick();
  EXPECT_EQ(browser_.mounted_here, (std::vector<std::string>{"/dev/sdc1", "/dev/sdc2"}));

  watch(false);
  EXPECT_TRUE(section_.is_null());
  auto log = calls("udisksctl");
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "unmount|-b|/dev/sdc1|--no-user-interaction");
  EXPECT_EQ(log.back(), "unmount|-b|/dev/sdc2|--no-user-interaction");
  // Two drives are unmounted but one notice is posted, joining the kept export notice with the
  // advice about the drive.
  EXPECT_EQ(notices_, std::vector<std::string>{"Exported 1 route to Passage.gpx. You can take out the drive now."});
  for (auto& l : log) EXPECT_EQ(l.find("sdd"), std::string::npos) << l;
}

TEST_F(Places, UnmountFailureAndPulledDrive) {
  fake_drives();
  watch(true);
  tick();
  place_open(host_, "/dev/sdc1");
  drain();
  place_export(host_, "Log", false);
  drain();
  touch(dir_ / "unmount-fails");
  watch(false);
  EXPECT_EQ(notices_, std::vector<std::string>{"Exported 1 route to Log.gpx. Wait a moment before taking out the drive."});

  // Without an export the drive is unmounted without a notice.
  fs::remove(dir_ / "unmount-fails");
  // Without this lsblk would still report the stick as mounted, the browser would not mount it
  // itself, and there would be no unmount to count.
  fs::remove(dir_ / "m1");
  watch(true);
  tick();
  place_open(host_, "/dev/sdc1");
  drain();
  auto before = calls("udisksctl").size();
  watch(false);
  EXPECT_EQ(calls("udisksctl").size(), before + 1);
  // Still the one notice from the first round, so its export text was not carried into this one.
  EXPECT_EQ(notices_.size(), 1u);

  // The open drive pulled out: back to the device at the next listing.
  watch(true);
  tick();
  place_open(host_, "/dev/sdd");
  drain();
  ASSERT_EQ(section_["open"], "/dev/sdd");
  // From here lsblk lists no drives at all, whatever the mount markers say.
  touch(dir_ / "pulled");
  browser_.refresh_wanted = true;
  tick();
  EXPECT_EQ(section_["open"], "device");
  EXPECT_EQ(section_["path"], home_);
  EXPECT_EQ(section_["places"].size(), 1u);
  place_open(host_, "/dev/sdd");  // no such drive any more: ignored
  EXPECT_EQ(section_["open"], "device");
}

TEST_F(Places, MountFailureIsShown) {
  fake_drives();
  // Replaces the program set up by fake_drives, so both the plain and the read-only mount would
  // fail. The error name in the output selects the sentence shown, and the full line is kept as
  // detail.
  fake("udisksctl", "echo 'Error mounting /dev/sdc1: GDBus.Error:org.freedesktop.UDisks2.Error.NotAuthorized: no' >&2\nexit 1\n");
  watch(true);
  tick();
  place_open(host_, "/dev/sdc1");
  drain();
  EXPECT_EQ(section_["error"], "This device doesn't let the app open drives.");
  EXPECT_EQ(section_["detail"], "Error mounting /dev/sdc1: GDBus.Error:org.freedesktop.UDisks2.Error.NotAuthorized: no");
  EXPECT_FALSE(section_["busy"].get<bool>());
  EXPECT_TRUE(browser_.mounted_here.empty());
}

}  // namespace
}  // namespace navorin::device
