// write_file_atomic when the disk refuses to sync: this program's own fsync stands in for
// the C library's, so that a failing sync can be made on demand.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "base/base.h"

namespace {
std::atomic<bool> g_fail_fsync{false};

int open_descriptors() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d)) ++n;
    ::closedir(d);
  }
  return n;
}
}  // namespace

extern "C" int fsync(int fd) {
  if (g_fail_fsync) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

TEST(Files, FailedSyncClosesTheFileAndLeavesTheOldContents) {
  auto dir = std::filesystem::temp_directory_path() / ("navorin-fsync-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::string path = (dir / "f.txt").string();
  ASSERT_TRUE(navorin::write_file_atomic(path, "old").ok());

  int before = open_descriptors();
  g_fail_fsync = true;
  for (int i = 0; i < 20; ++i) {
    auto r = navorin::write_file_atomic(path, "new");
    ASSERT_FALSE(r.ok());
    EXPECT_NE(r.message().find("Input/output error"), std::string::npos) << r.message();
  }
  g_fail_fsync = false;
  EXPECT_EQ(open_descriptors(), before);
  EXPECT_EQ(navorin::read_file(path).value(), "old");
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
  std::filesystem::remove_all(dir);
}
