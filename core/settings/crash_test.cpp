// A writer killed in the middle of its writes leaves a sound database holding its last
// committed value.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>

#include "settings/settings.h"
#include "settings/test_util.h"

namespace navorin::settings {
namespace {

using testing::TempDir;

// The value written for round n: a long text so that each write spans many pages.
std::string marker_text(std::uint64_t n) { return std::to_string(n) + ":" + std::string(60000, 'a' + n % 26); }

[[noreturn]] void write_forever(const std::string& path, int report_fd, std::uint64_t first) {
  auto store = Store::open(path);
  if (!store) _exit(3);
  for (std::uint64_t n = first;; ++n) {
    if (!store->set("nav.markers", Json(marker_text(n)))) _exit(4);
    // Alternate a small key too, so both the page of the long text and another row move.
    if (!store->set("anchor.radius", Json(static_cast<std::int64_t>(5 + n % 1000)))) _exit(4);
    if (::write(report_fd, &n, sizeof n) != sizeof n) _exit(5);
  }
}

TEST(SettingsCrash, KilledWriterLeavesLastCommittedValue) {
  TempDir dir;
  std::string path = dir.file("settings.db");
  std::mt19937 random(12345);
  std::uint64_t next = 1;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      write_forever(path, fds[1], next);
    }
    ::close(fds[1]);
    // Let it commit a varying number of writes, then kill it while it is in the next one.
    int wanted = 5 + static_cast<int>(random() % 40);
    std::uint64_t last = 0;
    for (int got = 0; got < wanted;) {
      std::uint64_t n;
      ssize_t r = ::read(fds[0], &n, sizeof n);
      ASSERT_EQ(r, static_cast<ssize_t>(sizeof n)) << "the writer stopped early";
      last = n;
      ++got;
    }
    ::usleep(static_cast<useconds_t>(random() % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    // Reports written before the kill are still in the pipe.
    for (std::uint64_t n; ::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) last = n;
    ::close(fds[0]);

    {
      auto db = testing::raw(path);
      auto check = db.prepare("PRAGMA integrity_check");
      ASSERT_TRUE(check);
      ASSERT_TRUE(*check->step());
      EXPECT_EQ(check->column_text(0), "ok");
    }
    auto store = Store::open(path);
    ASSERT_TRUE(store) << store.message();
    auto text = store->get("nav.markers");
    ASSERT_TRUE(text);
    ASSERT_TRUE(text->is_string());
    const std::string& s = text->get_ref<const std::string&>();
    std::uint64_t stored = std::stoull(s.substr(0, s.find(':')));
    // The last reported write is committed; the one after it may have committed before the kill.
    EXPECT_TRUE(stored == last || stored == last + 1) << "stored " << stored << ", last reported " << last;
    EXPECT_EQ(s, marker_text(stored));
    auto radius = store->get("anchor.radius");
    ASSERT_TRUE(radius);
    // The pair of one round is written in order: the radius is that of the stored text's round,
    // or of the round before it when the kill fell between the two writes.
    auto r = radius->get<std::int64_t>();
    EXPECT_TRUE(r == static_cast<std::int64_t>(5 + stored % 1000) ||
                r == static_cast<std::int64_t>(5 + (stored - 1) % 1000))
        << r;
    next = stored + 1;
  }
}

}  // namespace
}  // namespace navorin::settings
