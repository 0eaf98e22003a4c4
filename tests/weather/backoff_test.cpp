// The automatic forecast update for a chart view that stays put, against a stand-in filter
// service on 127.0.0.1 that fails: each failure pauses the update (10 minutes, doubling up to an
// hour; an hour after a rate limit), nothing is asked during a pause, and the same area is asked
// again once it is over. The core runs on a clock the test moves.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "runtime/runtime.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using navorin::runtime::Clock;

class SteppedClock : public Clock {
 public:
  explicit SteppedClock(double wall) : wall_(wall) {}
  double wall_now() const override { return wall_.load(); }
  void advance(double s) { wall_.store(wall_.load() + s); }

 private:
  std::atomic<double> wall_;
};

std::vector<std::string> lines(const fs::path& p) {
  std::ifstream f(p);
  std::vector<std::string> out;
  for (std::string l; std::getline(f, l);) out.push_back(l);
  return out;
}

class Backoff : public ::testing::Test {
 protected:
  void SetUp() override {
    char t[] = "/tmp/navorin-backoff-XXXXXX";
    ASSERT_TRUE(::mkdtemp(t));
    dir_ = t;
    fs::create_directories(dir_ / "server");
    fs::create_directories(dir_ / "boat");
    // The server reads its standard input until it closes: a pipe that ends with this test.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
    posix_spawn_file_actions_addclose(&fa, fds[1]);
    const std::string script = NAVORIN_FILTER_SERVER, folder = (dir_ / "server").string();
    std::vector<char*> argv{const_cast<char*>("/usr/bin/python3"), const_cast<char*>(script.c_str()),
                            const_cast<char*>(folder.c_str()), nullptr};
    ASSERT_EQ(posix_spawn(&server_, argv[0], &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[0]);
    server_in_ = fds[1];
    auto until = std::chrono::steady_clock::now() + 30s;
    while (!fs::exists(dir_ / "server" / "ready") && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(fs::exists(dir_ / "server" / "ready")) << "the stand-in service did not start (python3, openssl)";
    auto ready = nlohmann::json::parse(std::ifstream(dir_ / "server" / "ready"));
    ::setenv("NAVORIN_FORECAST_SERVER", ("https://127.0.0.1:" + std::to_string(ready["port"].get<int>())).c_str(), 1);
    ::setenv("NAVORIN_FORECAST_CA_FILE", ready["cert"].get<std::string>().c_str(), 1);
    clock_ = std::make_shared<SteppedClock>(std::floor(static_cast<double>(std::time(nullptr))));
    navorin::runtime::StartOptions options;
    options.clock = clock_;
    started_ = navorin::runtime::start(options);
    ASSERT_TRUE(started_.core);
  }
  void TearDown() override {
    started_.core.reset();
    if (server_in_ >= 0) ::close(server_in_);
    if (server_ > 0) {
      int status = 0;
      ::waitpid(server_, &status, 0);
    }
    // SQLite may let go of its write-ahead log while the folder goes: a file gone first is no
    // failure of the test.
    std::error_code gone;
    fs::remove_all(dir_, gone);
  }
  void send(const nlohmann::json& c) { ASSERT_FALSE(started_.core->command(c.dump())) << c.dump(); }
  std::size_t asked() { return lines(dir_ / "server" / "asked.log").size(); }
  void answer_with(int status) { std::ofstream(dir_ / "server" / "status") << status; }
  struct Seen {
    int failures = 0;
    double retry_after = 0;
    bool downloading = false, busy = false;
  };
  Seen seen() {
    auto& shared = *started_.core->shared();
    std::lock_guard l(shared.mutex);
    auto& w = shared.state.weather.store;
    return {w.failures, w.retry_after, w.downloading.has_value(), w.busy};
  }
  // Waits until the update's download has ended with the given count of failures in a row.
  bool ended_with(int failures, double within_s = 20) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(within_s);
    while (std::chrono::steady_clock::now() < until) {
      auto s = seen();
      if (!s.downloading && s.failures == failures && s.retry_after > 0) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  bool asked_more_than(std::size_t n, double within_s) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(within_s);
    while (std::chrono::steady_clock::now() < until) {
      if (asked() > n) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  fs::path dir_;
  pid_t server_ = -1;
  int server_in_ = -1;
  std::shared_ptr<SteppedClock> clock_;
  navorin::runtime::StartResult started_;
};

TEST_F(Backoff, FailedUpdatesAreRetriedAfterGrowingPauses) {
  answer_with(500);
  send({{"cmd", "settings_open"}, {"path", (dir_ / "boat" / "settings.db").string()}});
  send({{"cmd", "weather_map"}, {"view", "home"}, {"west", -1}, {"south", 49}, {"east", 1}, {"north", 51}, {"zoom", 7}});
  ASSERT_TRUE(ended_with(1)) << "the first automatic download did not fail as served";
  std::size_t n = asked();
  ASSERT_GT(n, 0u);
  const std::string area = lines(dir_ / "server" / "asked.log").back().substr(lines(dir_ / "server" / "asked.log").back().find("&toplat="));

  // Pauses of 10, 20 and 40 minutes; then a rate limit pauses an hour and doesn't count as a failure.
  struct Step {
    double pause;
    int status, failures_after;
  } steps[] = {{600, 500, 2}, {1200, 500, 3}, {2400, 429, 3}, {3600, 500, 4}};
  for (const auto& step : steps) {
    auto s = seen();
    EXPECT_NEAR(s.retry_after - clock_->wall_now(), step.pause, 1.0);
    answer_with(step.status);
    // Just before the pause ends nothing is asked.
    clock_->advance(step.pause - 2);
    EXPECT_FALSE(asked_more_than(n, 3.5)) << "asked during the pause of " << step.pause << " s";
    clock_->advance(3);
    ASSERT_TRUE(asked_more_than(n, 10)) << "not asked again after the pause of " << step.pause << " s";
    ASSERT_TRUE(ended_with(step.failures_after)) << "after the pause of " << step.pause << " s";
    auto log = lines(dir_ / "server" / "asked.log");
    for (std::size_t k = n; k < log.size(); ++k)
      EXPECT_NE(log[k].find(area), std::string::npos) << "the view did not move, but " << log[k];
    n = log.size();
    if (step.status == 429) {
      EXPECT_TRUE(seen().busy);
    }
  }
  // Doubling stops at an hour.
  EXPECT_NEAR(seen().retry_after - clock_->wall_now(), 3600, 1.0);
}

// A chart moved while the update pauses: the last view's update ends then, not when its pause of
// up to two hours is over. Each update holds the core's state, so the holders count them.
TEST_F(Backoff, AMovedViewEndsTheLastViewsUpdate) {
  answer_with(500);
  send({{"cmd", "settings_open"}, {"path", (dir_ / "boat" / "settings.db").string()}});
  auto view = [&](double west) {
    send({{"cmd", "weather_map"}, {"view", "home"}, {"west", west}, {"south", 49}, {"east", west + 2},
          {"north", 51}, {"zoom", 7}});
  };
  view(-1);
  ASSERT_TRUE(ended_with(1)) << "the first automatic download did not fail as served";
  const auto& state = started_.core->shared();
  // The core's own tasks hold the state for moments too: the count at rest is the least seen.
  auto at_rest = [&](std::chrono::milliseconds over) {
    long least = state.use_count();
    for (auto until = std::chrono::steady_clock::now() + over; std::chrono::steady_clock::now() < until;) {
      least = std::min(least, state.use_count());
      std::this_thread::sleep_for(5ms);
    }
    return least;
  };
  auto settled = [&](long want) {
    auto until = std::chrono::steady_clock::now() + 10s;
    while (state.use_count() > want && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
    return state.use_count() > want ? at_rest(1s) : want;
  };
  // The first update now sleeps through its pause.
  std::this_thread::sleep_for(3s);
  const long one_update = at_rest(1s);
  for (double west : {-0.5, 0.0, 0.5}) {
    view(west);
    std::this_thread::sleep_for(4s);  // past the new update's first look, into its pause
    EXPECT_LE(settled(one_update), one_update) << "updates of views left behind still hold the state";
  }
}

}  // namespace
