/*
 * Checks the runtime from its small parts up to a whole started core: tasks and intervals, the
 * queue, the blocking pool, command handling, the state writer and the boundary's abort. Task and
 * queue tests drive an io_context on the test's own thread through run_until, so coroutines and
 * checks take turns and plain locals are enough. Pool and core tests involve real threads, so they
 * read results through atomics or after a shutdown or stop. The test thread's polling waits are
 * bounded, so a condition that never comes true ends in a failed check.
 */
#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "runtime/runtime.h"

using namespace navorin::runtime;
using namespace std::chrono_literals;

namespace {

// Runs the io_context until pred holds or a generous limit passes.
template <typename P>
void run_until(asio::io_context& io, P pred) {
  auto limit = std::chrono::steady_clock::now() + 10s;
  while (!pred() && std::chrono::steady_clock::now() < limit) {
    io.run_for(5ms);
    // An io_context that ran out of work stays stopped, and later run calls would return at once
    // without handling anything; restart clears that.
    io.restart();
  }
}

// Reads each thread's name from its comm entry under /proc. A thread that ends between the listing
// and the read adds an empty name, and a folder that can't be opened gives an empty set, so
// callers look for the names they expect.
std::set<std::string> thread_names() {
  std::set<std::string> names;
  DIR* d = opendir("/proc/self/task");
  while (auto* e = d ? readdir(d) : nullptr) {
    if (e->d_name[0] == '.') continue;
    std::ifstream f(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string n;
    std::getline(f, n);
    names.insert(n);
  }
  if (d) closedir(d);
  return names;
}

}  // namespace

TEST(Tasks, AbortEndsTheTaskAtItsNextWait) {
  asio::io_context io;
  int steps = 0;
  bool aborted_seen = false;
  auto h = spawn(io.get_executor(), [&]() -> awaitable<void> {
    ++steps;
    try {
      co_await sleep(1h);
    } catch (const boost::system::system_error& e) {
      aborted_seen = e.code() == asio::error::operation_aborted;
      // Passed on so that the abort ends the coroutine; swallowing it would run the second
      // ++steps.
      throw;
    }
    ++steps;
  });
  // Waits until the task has started, so that the abort meets it in its sleep and not before its
  // first line.
  run_until(io, [&] { return steps == 1; });
  EXPECT_FALSE(h.finished());
  h.abort();
  run_until(io, [&] { return h.finished(); });
  EXPECT_TRUE(h.finished());
  EXPECT_TRUE(aborted_seen);
  EXPECT_EQ(steps, 1);
}

TEST(Tasks, DroppedHandleLeavesTheTaskRunning) {
  asio::io_context io;
  int ticks = 0;
  // The returned handle is a temporary that is gone at the end of this statement; the ticks
  // counted afterwards show that dropping it isn't an abort.
  spawn(io.get_executor(), [&]() -> awaitable<void> {
    for (;;) {
      co_await sleep(1ms);
      ++ticks;
    }
  });
  run_until(io, [&] { return ticks >= 3; });
  EXPECT_GE(ticks, 3);
}

TEST(Tasks, IntervalFirstTickIsImmediate) {
  asio::io_context io;
  std::vector<std::chrono::steady_clock::time_point> at;
  auto start = std::chrono::steady_clock::now();
  spawn(io.get_executor(), [&]() -> awaitable<void> {
    Interval t(io.get_executor(), 50ms);
    for (int i = 0; i < 3; ++i) {
      co_await t.tick();
      at.push_back(std::chrono::steady_clock::now());
    }
  });
  run_until(io, [&] { return at.size() == 3; });
  ASSERT_EQ(at.size(), 3u);
  // A first tick that waited a whole 50 ms period would miss the 40 ms limit. The later ticks are
  // due at 50 and 100 ms from the start, checked with 5 ms to spare.
  EXPECT_LT(at[0] - start, 40ms);
  EXPECT_GE(at[1] - start, 45ms);
  EXPECT_GE(at[2] - start, 95ms);
}

TEST(Queue, ClosesWhenEverySenderIsGoneAfterDraining) {
  asio::io_context io;
  auto [tx, rx] = Queue<int>::make();
  std::vector<int> got;
  bool closed = false;
  // The second sender moves into the thread's lambda and goes away with it, so after the join tx
  // is the only one left.
  auto tx2 = tx;
  std::thread other([s = std::move(tx2)]() mutable {
    for (int i = 0; i < 100; ++i) s.send(i);
  });
  // Joining before the next send fixes the order: 0 to 99 from the thread, then 100.
  other.join();
  tx.send(100);
  spawn(io.get_executor(), [&]() -> awaitable<void> {
    while (auto v = co_await rx.recv()) got.push_back(*v);
    closed = true;
  });
  run_until(io, [&] { return got.size() == 101; });
  EXPECT_FALSE(closed);  // one sender is still alive
  // Dropping the last sender makes the waiting recv return an empty value, which ends the
  // receiving loop.
  tx.reset();
  run_until(io, [&] { return closed; });
  EXPECT_TRUE(closed);
  ASSERT_EQ(got.size(), 101u);
  for (int i = 0; i <= 100; ++i) EXPECT_EQ(got[i], i);
}

TEST(Queue, SendFailsOnceTheReceiverClosed) {
  auto [tx, rx] = Queue<int>::make();
  EXPECT_TRUE(tx.send(1));
  rx.close();
  EXPECT_FALSE(tx.send(2));
}

TEST(Pool, GrowsOnDemandUpToItsLimitAndRunsDetachedJobs) {
  BlockingPool pool(4, 200ms);
  std::atomic<int> running{0}, peak{0}, done{0};
  std::atomic<bool> release{false};
  for (int i = 0; i < 10; ++i) {
    pool.submit([&] {
      int now = ++running;
      int p = peak;
      // A failed exchange reloads p with the current peak. If this job saw 3 and another has
      // stored 4 meanwhile, 3 > 4 is false and the higher value stays.
      while (now > p && !peak.compare_exchange_weak(p, now)) {
      }
      while (!release) std::this_thread::sleep_for(1ms);
      --running;
      ++done;
    });
  }
  // The jobs hold their threads until release, so four run and six wait; growing to four threads
  // gets about a second.
  for (int i = 0; i < 1000 && peak < 4; ++i) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(peak, 4);
  EXPECT_EQ(pool.thread_count(), 4u);
  release = true;
  // Shutdown returns only after the six waiting jobs have run too, which the count of 10 relies
  // on.
  pool.shutdown();
  EXPECT_EQ(done, 10);
  EXPECT_EQ(pool.thread_count(), 0u);
}

TEST(Pool, AJobThatThrowsLeavesThePoolUsable) {
  asio::io_context io;
  BlockingPool pool;
  std::optional<int> got;
  bool threw = false;
  spawn(io.get_executor(), [&]() -> awaitable<void> {
    try {
      // The job's exception crosses from the pool thread and is rethrown here, in the awaiting
      // coroutine.
      co_await run_blocking(pool, []() -> int { throw std::runtime_error("boom"); });
    } catch (const std::runtime_error&) {
      threw = true;
    }
    got = co_await run_blocking(pool, [] { return 42; });
  });
  run_until(io, [&] { return got.has_value(); });
  EXPECT_TRUE(threw);
  EXPECT_EQ(got, 42);
}

// The saved files' jobs: one at a time, in the order given, a throwing one passed over; a
// stopping pool's refusal makes the job run at once rather than vanish.
TEST(Pool, SerialJobsRunOneAtATimeInOrder) {
  BlockingPool pool(8, 200ms);
  SerialJobs jobs(pool);
  std::vector<int> order;
  std::atomic<int> running{0}, peak{0};
  for (int i = 0; i < 200; ++i)
    jobs.submit([&, i] {
      peak = std::max(peak.load(), ++running);
      order.push_back(i);  // unguarded: two at once would show here under the sanitizers
      --running;
      // Job 7 throws after its own push and decrement, so all 200 entries are still expected and
      // running is back at 0 for job 8.
      if (i == 7) throw std::runtime_error("boom");
    });
  // Once this returns no job is running, so order can be read here without a lock.
  pool.shutdown();
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(peak, 1);
  bool ran = false;
  jobs.submit([&] { ran = true; });
  EXPECT_TRUE(ran);
}

namespace {
// The dispatch function captures nothing and reaches the test's local vector through this pointer.
// Set it before the core starts and clear it only once the core has stopped.
std::vector<std::string>* g_applied = nullptr;
std::mutex g_applied_mutex;
void record_dispatch(Loop&, Command c) {
  std::lock_guard l(g_applied_mutex);
  // Slow handling makes sure commands are still queued when the core is dropped.
  std::this_thread::sleep_for(2ms);
  // Any command other than timer_set is recorded as "timer_set:-1", which fails the comparison
  // instead of going unnoticed.
  auto* set = std::get_if<cmd::TimerSet>(&c.as_variant());
  g_applied->push_back("timer_set:" + std::to_string(set ? static_cast<int>(set->seconds) : -1));
}
}  // namespace

TEST(Core, CommandsQueuedBeforeStopAreAppliedInOrder) {
  std::vector<std::string> applied;
  g_applied = &applied;
  {
    auto started = start(StartOptions{system_clock(), record_dispatch});
    ASSERT_TRUE(started.core);
    // At 2 ms or more each, 50 commands take at least 100 ms to handle, so queueing them is
    // normally done long before that. The spaces and newline after the object must be accepted.
    for (int i = 0; i < 50; ++i)
      ASSERT_FALSE(started.core->command("{\"cmd\":\"timer_set\",\"seconds\":" + std::to_string(i) + "}  \n"));
  }  // destruction closes the queue and joins the thread
  ASSERT_EQ(applied.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(applied[i], "timer_set:" + std::to_string(i));
  g_applied = nullptr;
}

TEST(Core, StopAppliesWhatIsQueuedThenRefuses) {
  std::vector<std::string> applied;
  g_applied = &applied;
  auto started = start(StartOptions{system_clock(), record_dispatch});
  ASSERT_TRUE(started.core);
  for (int i = 0; i < 30; ++i)
    ASSERT_FALSE(started.core->command("{\"cmd\":\"timer_set\",\"seconds\":" + std::to_string(i) + "}"));
  started.core->stop();
  EXPECT_EQ(applied.size(), 30u);  // all of them, before stop returned
  auto refused = started.core->command("{\"cmd\":\"timer_set\",\"seconds\":1}");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->text(), "the core has stopped");
  started.core->stop();  // a second stop, and the destructor after it, change nothing
  started.core.reset();
  EXPECT_EQ(applied.size(), 30u);
  g_applied = nullptr;
}

TEST(Core, BadCommandIsRefusedAndNothingQueued) {
  auto started = start();
  // The object is valid by itself; the trailing x makes the whole text a bad command, unlike
  // trailing white space.
  auto err = started.core->command("{\"cmd\":\"timer_start\"} x");
  ASSERT_TRUE(err);
  EXPECT_EQ(err->kind, CoreError::Kind::BadCommand);
  // rfind from position 0 matches only at the start, so the detail after the prefix is left open.
  EXPECT_EQ(err->text().rfind("not a valid command: ", 0), 0u);
}

TEST(Core, StopRaisesTheCancelFlagsAndLaterCommandsAreRefused) {
  auto started = start();
  // This pointer keeps the state alive after the core is reset, so the flags can still be read.
  auto state = started.core->shared();
  auto cancel = state->state.charts.cancel;
  auto forecast = std::make_shared<std::atomic<bool>>(false);
  {
    // The core's threads are already running, so the flag is put in under the state lock.
    std::lock_guard l(state->mutex);
    state->state.weather.cancel = forecast;
  }
  started.core.reset();
  EXPECT_TRUE(*cancel);
  EXPECT_TRUE(*forecast);
  EXPECT_EQ((CoreError{CoreError::Kind::Stopped, ""}.text()), "the core has stopped");
}

TEST(Core, ThreadsAreNamedAndTheFreshDocumentHasAll49Sections) {
  auto started = start();
  auto deadline = std::chrono::steady_clock::now() + 5s;
  std::set<std::string> names;
  // A thread names itself after it has begun to run, which may be later than start returning,
  // hence the polling.
  while (std::chrono::steady_clock::now() < deadline) {
    names = thread_names();
    if (names.count("chartcore") && names.count("usb-gps") && names.count("display") && names.count("statewriter")) break;
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(names.count("chartcore"));
  EXPECT_TRUE(names.count("usb-gps"));
  EXPECT_TRUE(names.count("display"));
  EXPECT_TRUE(names.count("statewriter"));
  // Linux keeps 15 bytes of a thread name: "usb /dev/" is 9 and "ttyUSB" is 6.
  EXPECT_EQ(thread_name_cut("usb /dev/ttyUSB0-long-name"), "usb /dev/ttyUSB");

  // ordered_json keeps the written order; the plain json type would sort the keys, and the check
  // of the first section would mean nothing.
  auto doc = nlohmann::ordered_json::parse(started.core->state_json());
  EXPECT_EQ(doc.size(), 49u);
  EXPECT_EQ(doc.begin().key(), "vessel");
  EXPECT_TRUE(doc["notice"].is_null());
  EXPECT_EQ(doc["timer"]["length_s"], 300.0);
  EXPECT_TRUE(doc["wifi"].is_null());
  EXPECT_EQ(doc["clock_offset_s"], 0.0);
  EXPECT_EQ(started.core->wind_along_json(), "");
  EXPECT_EQ(started.core->weather_speeds("home"), "");
  EXPECT_EQ(started.core->current_arrows_json("home"), "");
  EXPECT_EQ(started.core->charts_veil_json(), R"({"type":"FeatureCollection","features":[]})");
}

// The poll's document comes from the writer's thread, byte for byte what a write on the
// caller's thread gives for the same state.
TEST(StateWriter, HandsOverTheDocumentAWriteHereGivesAndWritesOnItsOwnThread) {
  // The texts are compared byte for byte, so both writes need the same time; the test never moves
  // this clock.
  auto shared = std::make_shared<SharedState>(std::make_shared<ManualClock>(1'700'000'000.0));
  shared->state.settings.view.values["nav.route"] = R"([[38.9,-76.4],[39.0,-76.4]])";
  shared->state.post_notice("Anchor watch on");
  StateWriter writer(shared);
  std::string text = "old";
  EXPECT_FALSE(writer.take(text));  // nothing asked for yet
  EXPECT_EQ(text, "old");
  {
    // Held here, the lock keeps the writer from finishing: the request returns at once and
    // the document is written elsewhere, once the lock is free.
    std::unique_lock hold(shared->mutex);
    writer.request();
    EXPECT_FALSE(writer.take(text));
  }
  ASSERT_TRUE(writer.wait(10s));
  // Starts negative so that the check below shows take really filled it in.
  double ms = -1;
  ASSERT_TRUE(writer.take(text, &ms));
  EXPECT_GE(ms, 0);
  EXPECT_EQ(text, write_state_document(*shared));
  EXPECT_NE(text.find("\"Anchor watch on\""), std::string::npos);
  EXPECT_FALSE(writer.take(text));  // taken once
  // Asked again after a change: the next document shows it.
  shared->state.post_notice("Route saved");
  writer.request();
  ASSERT_TRUE(writer.wait(10s));
  ASSERT_TRUE(writer.take(text));
  EXPECT_NE(text.find("\"Route saved\""), std::string::npos);
  EXPECT_EQ(text, write_state_document(*shared));
}

TEST(CoreState, NoticesCountUpWhateverTheText) {
  CoreState s;
  s.post_notice("a");
  s.post_notice("a");
  s.post_notice("b");
  // The number counts posts, not different texts: a, a, b gives 3, so a repeated notice can be
  // told from the old one.
  EXPECT_EQ(s.notice->seq, 3u);
  EXPECT_EQ(s.notice->text, "b");
}

// GoogleTest runs suites whose names end in DeathTest first, before other tests have started
// threads. The expected text is a regular expression matched against the dying child's stderr,
// hence the escaped dot.
TEST(BoundaryDeathTest, UnexpectedExceptionAbortsWithTheLabel) {
  EXPECT_DEATH(boundary_call("state_json", []() -> int { throw std::logic_error("x"); }),
               "panic in ffi function state_json, aborting\\.");
}
