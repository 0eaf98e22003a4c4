// The settings folder's lock between processes: a second copy is refused however the lock
// file is deleted, replaced or linked around, and a folder that can't be locked is never
// treated as locked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "settings/settings.h"
#include "settings/test_util.h"

namespace navorin::settings {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Another process that runs `take` (as the user `uid` when not -1), tells what it got and
// keeps what it holds until it is released.
class Other {
 public:
  Other(std::function<std::string()> take, int uid = -1) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      if (uid >= 0 && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(3);
      std::string got = take();
      got += '\n';
      (void)!::write(up[1], got.data(), got.size());
      char c;
      (void)!::read(down[0], &c, 1);
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    release_ = down[1];
    char buf[512];
    ssize_t n;
    while ((n = ::read(up[0], buf, sizeof buf)) > 0) {
      said_.append(buf, static_cast<std::size_t>(n));
      if (said_.back() == '\n') break;
    }
    ::close(up[0]);
    if (!said_.empty()) said_.pop_back();
  }
  ~Other() {
    if (release_ >= 0) ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  // "held", or the error it was given.
  const std::string& said() const { return said_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  std::string said_;
};

std::string outcome(const Result<FolderLock>& r) { return r ? "held" : r.message(); }
// Takes the lock in the other process and keeps it there until that process ends.
std::function<std::string()> taking(const std::string& file) {
  return [file] {
    static Result<FolderLock> kept = make_error("");
    kept = FolderLock::take(file);
    return outcome(kept);
  };
}
const std::string kInUse = "is in use by another running copy of Tidelark Navorin";

TEST(SettingsFolderLock, ASecondProcessIsRefusedHoweverTheLockFileIsTreated) {
  struct Case {
    const char* name;
    // Done while the first holds the folder: the file the first opened, the second's.
    std::function<void(const TempDir&)> meanwhile;
    std::string first = "a/settings.db", second = "a/settings.db";
  };
  const Case cases[] = {
      {"held", [](const TempDir&) {}},
      {"lock file deleted", [](const TempDir& d) { fs::remove(d.file("a/settings.lock")); }},
      {"lock file replaced",
       [](const TempDir& d) {
         { std::FILE* f = std::fopen(d.file("a/new").c_str(), "w"); std::fclose(f); }
         fs::rename(d.file("a/new"), d.file("a/settings.lock"));
       }},
      {"first through a file link", [](const TempDir&) {}, "link/settings.db", "a/settings.db"},
      {"second through a file link", [](const TempDir&) {}, "a/settings.db", "link/settings.db"},
      {"second through a folder link", [](const TempDir&) {}, "a/settings.db", "folder-link/settings.db"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directories(dir.file("a"));
    fs::create_directories(dir.file("link"));
    { auto store = Store::open(dir.file("a/settings.db")); ASSERT_TRUE(store); }
    fs::create_symlink(dir.file("a/settings.db"), dir.file("link/settings.db"));
    fs::create_directory_symlink(dir.file("a"), dir.file("folder-link"));
    Other first(taking(dir.file(c.first)));
    ASSERT_EQ(first.said(), "held");
    c.meanwhile(dir);
    // In this process and in a third: neither may write there.
    auto here = FolderLock::take(dir.file(c.second));
    EXPECT_NE(outcome(here).find(kInUse), std::string::npos) << outcome(here);
    Other third(taking(dir.file(c.second)));
    EXPECT_NE(third.said().find(kInUse), std::string::npos) << third.said();
  }
}

TEST(SettingsFolderLock, AnOlderReleasesLockOnTheFileAloneIsHonoured) {
  TempDir dir;
  Other older([&]() -> std::string {
    int fd = ::open(dir.file("settings.lock").c_str(), O_RDWR | O_CREAT, 0600);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? "held" : "failed";
  });
  ASSERT_EQ(older.said(), "held");
  EXPECT_NE(outcome(FolderLock::take(dir.file("settings.db"))).find(kInUse), std::string::npos);
}

TEST(SettingsFolderLock, OneProcessSharesItsLockAndLetsItGoWithTheLastHolder) {
  TempDir dir;
  const std::string db = dir.file("settings.db");
  {
    // Two cores of one process on one folder; the first lets go, the second still holds it.
    Other two([&]() -> std::string {
      static Result<FolderLock> a = FolderLock::take(db), b = FolderLock::take(db);
      if (!a || !b) return "failed";
      a = FolderLock();
      return "held";
    });
    ASSERT_EQ(two.said(), "held");
    EXPECT_NE(outcome(FolderLock::take(db)).find(kInUse), std::string::npos);
  }
  EXPECT_EQ(outcome(FolderLock::take(db)), "held");
}

std::string bytes_of(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string out;
  char buf[4096];
  for (std::size_t n; f && (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  if (f) std::fclose(f);
  return out;
}

// A lock file an older release couldn't lock: the folder stays locked against this release,
// and the settings there are read, in force, and never written.
TEST(SettingsFolderLock, ALockFileThatCantBeLockedLeavesTheSettingsUnwritten) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;  // given the lock file's path
    std::string words;
    int uid = -1;
  };
  const Case cases[] = {
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, "settings.lock there is a folder"},
      {"a symbolic link",
       [](const std::string& p) {
         std::FILE* f = std::fopen((p + "-target").c_str(), "w");
         std::fclose(f);
         fs::create_symlink(p + "-target", p);
       },
       "settings.lock there is a symbolic link"},
      {"a pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, "settings.lock there isn't a plain file"},
      // Another user's private file in a folder everyone may write to.
      {"another user's file",
       [](const std::string& p) {
         std::FILE* f = std::fopen(p.c_str(), "w");
         std::fclose(f);
         ::chmod(p.c_str(), 0600);
       },
       "settings.lock there can't be opened: Permission denied", 65534},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.uid >= 0 && ::geteuid() != 0) continue;  // only root can make another user's file
    TempDir dir;
    const std::string db = dir.file("settings.db");
    {
      std::mutex m;
      SettingsState s;
      connections::SignalkTokens tokens;
      open_settings(m, s, tokens, db);
      ASSERT_FALSE(set_setting(m, s, "boat.safety_depth", Json(7.5)));
    }
    ::chmod(dir.path.c_str(), 0777);
    ::chmod(db.c_str(), 0666);
    fs::remove(dir.file("settings.lock"));
    c.make(dir.file("settings.lock"));
    const std::string before = bytes_of(db);
    const std::string why = "the settings folder " + dir.path + " can't be locked (" + c.words + ")";
    Other first(
        [&]() -> std::string {
          static std::mutex m;
          static SettingsState s;
          static connections::SignalkTokens tokens;
          open_settings(m, s, tokens, db);
          std::string bad;
          if (!s.view.ready || view_value(s.view, "boat.safety_depth") != Json(7.5)) bad += "the stored depth isn't in force; ";
          if (s.view.last_error != "Settings changes can't be saved: " + why)
            bad += "the open said " + s.view.last_error.value_or("nothing") + "; ";
          if (set_setting(m, s, "boat.safety_depth", Json(3.0)) != "the settings can't be saved (" + why + ")")
            bad += "a change wasn't refused with the cause; ";
          return bad.empty() ? "held" : bad;
        },
        c.uid);
    EXPECT_EQ(first.said(), "held");
    Other second(taking(db), c.uid);
    EXPECT_NE(second.said().find(kInUse), std::string::npos) << second.said();
    EXPECT_EQ(bytes_of(db), before);
  }
}

// Where no lock file can be made, the folder's own lock keeps a second copy out.
TEST(SettingsFolderLock, AFolderThatCantTakeTheLockFileIsStillLocked) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as a user who can't write the folder";
  TempDir dir;
  ::chmod(dir.path.c_str(), 0555);
  Other first(taking(dir.file("settings.db")), 65534);
  EXPECT_EQ(first.said(), "held");
  Other second(taking(dir.file("settings.db")), 65534);
  EXPECT_NE(second.said().find(kInUse), std::string::npos) << second.said();
  EXPECT_FALSE(fs::exists(dir.file("settings.lock")));
}

}  // namespace
}  // namespace navorin::settings
