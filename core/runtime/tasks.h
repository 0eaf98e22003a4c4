// The core's asynchronous runtime: one io_context on the "chartcore" thread, abortable tasks,
// timers, an unbounded many-to-one queue and a growable pool for blocking jobs.
#pragma once

#include <boost/asio.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace navorin::runtime {

namespace asio = boost::asio;
template <typename T>
using awaitable = asio::awaitable<T>;
using Executor = asio::any_io_executor;

// Names the calling thread; Linux keeps at most 15 bytes.
void set_thread_name(const std::string& name);
std::string thread_name_cut(const std::string& name);

// A running task. abort() ends it at its next wait (it sees operation_aborted there);
// dropping the handle without abort() leaves the task running until the runtime ends.
// abort() must be called on the runtime's own thread.
class TaskHandle {
 public:
  TaskHandle() = default;
  explicit TaskHandle(std::shared_ptr<asio::cancellation_signal> s, std::shared_ptr<std::atomic<bool>> done)
      : signal_(std::move(s)), done_(std::move(done)) {}
  void abort() {
    if (signal_ && !*done_) signal_->emit(asio::cancellation_type::all);
  }
  bool finished() const { return !done_ || *done_; }
  explicit operator bool() const { return signal_ != nullptr; }

 private:
  std::shared_ptr<asio::cancellation_signal> signal_;
  std::shared_ptr<std::atomic<bool>> done_;
};

// Starts a task on the executor. An exception other than an abort ends the task only.
template <typename Ex, typename F>
TaskHandle spawn(Ex ex, F make_task) {
  auto signal = std::make_shared<asio::cancellation_signal>();
  auto done = std::make_shared<std::atomic<bool>>(false);
  asio::co_spawn(
      ex,
      [f = std::move(make_task)]() mutable -> awaitable<void> { co_await f(); },
      asio::bind_cancellation_slot(signal->slot(), [signal, done](std::exception_ptr) { *done = true; }));
  return TaskHandle(signal, done);
}

// Waits for the given time; throws operation_aborted when the task is aborted.
awaitable<void> sleep(std::chrono::steady_clock::duration d);

// A periodic timer whose first tick is immediate; missed ticks are skipped, not made up.
class Interval {
 public:
  Interval(Executor ex, std::chrono::steady_clock::duration period);
  awaitable<void> tick();

 private:
  asio::steady_timer timer_;
  std::chrono::steady_clock::duration period_;
  std::optional<std::chrono::steady_clock::time_point> next_;
};

// An unbounded first-in first-out queue with many senders and one receiver. It closes when
// every sender is gone (recv then yields none once the queue is empty) or when the receiver
// closes it (send then fails).
template <typename T>
class Queue {
 public:
  struct Shared {
    std::mutex m;
    std::deque<T> items;
    std::size_t senders = 0;
    bool receiver_closed = false;
    std::shared_ptr<asio::steady_timer> wake;  // lives on the receiver's executor
    bool waiting = false;
  };

  class Sender {
   public:
    Sender() = default;
    explicit Sender(std::shared_ptr<Shared> s) : s_(std::move(s)) {
      std::lock_guard l(s_->m);
      ++s_->senders;
    }
    Sender(const Sender& o) : Sender(o.s_) {}
    Sender(Sender&& o) noexcept : s_(std::move(o.s_)) {}
    Sender& operator=(Sender o) {
      std::swap(s_, o.s_);
      return *this;
    }
    ~Sender() { reset(); }
    void reset() {
      if (!s_) return;
      {
        std::lock_guard l(s_->m);
        --s_->senders;
        if (s_->senders == 0) notify_locked();
      }
      s_.reset();
    }
    // False when the receiving end has closed; the item is dropped.
    bool send(T item) {
      if (!s_) return false;
      std::lock_guard l(s_->m);
      if (s_->receiver_closed) return false;
      s_->items.push_back(std::move(item));
      notify_locked();
      return true;
    }
    bool valid() const { return s_ != nullptr; }

   private:
    void notify_locked() {
      if (s_->waiting && s_->wake) {
        s_->waiting = false;
        auto t = s_->wake;
        asio::post(t->get_executor(), [t] { t->cancel(); });
      }
    }
    std::shared_ptr<Shared> s_;
  };

  class Receiver {
   public:
    Receiver() = default;
    explicit Receiver(std::shared_ptr<Shared> s) : s_(std::move(s)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) noexcept = default;
    ~Receiver() { close(); }

    // The next item, or none once the queue is closed and empty.
    awaitable<std::optional<T>> recv() {
      auto ex = co_await asio::this_coro::executor;
      for (;;) {
        {
          std::lock_guard l(s_->m);
          if (!s_->items.empty()) {
            T item = std::move(s_->items.front());
            s_->items.pop_front();
            co_return std::optional<T>(std::move(item));
          }
          if (s_->senders == 0 || s_->receiver_closed) co_return std::nullopt;
          if (!s_->wake) s_->wake = std::make_shared<asio::steady_timer>(ex);
          s_->wake->expires_at(asio::steady_timer::time_point::max());
          s_->waiting = true;
        }
        boost::system::error_code ec;
        auto wake = s_->wake;
        co_await wake->async_wait(asio::redirect_error(asio::use_awaitable, ec));
        {
          std::lock_guard l(s_->m);
          s_->waiting = false;
        }
        // A cancellation of the task itself (not our own wake-up) ends the wait.
        auto cs = co_await asio::this_coro::cancellation_state;
        if (cs.cancelled() != asio::cancellation_type::none) throw boost::system::system_error(asio::error::operation_aborted);
      }
    }

    // Non-blocking take, for tests and for draining.
    std::optional<T> try_recv() {
      std::lock_guard l(s_->m);
      if (s_->items.empty()) return std::nullopt;
      T item = std::move(s_->items.front());
      s_->items.pop_front();
      return item;
    }

    void close() {
      if (!s_) return;
      std::lock_guard l(s_->m);
      s_->receiver_closed = true;
      s_->items.clear();
      s_->wake.reset();
    }

   private:
    std::shared_ptr<Shared> s_;
  };

  static std::pair<Sender, Receiver> make() {
    auto s = std::make_shared<Shared>();
    return {Sender(s), Receiver(s)};
  }
};

// A pool of threads for blocking work. It grows on demand up to its limit (512); idle
// threads end after a while. Jobs run exactly once; a job's exception is caught there and
// the pool stays usable.
class BlockingPool {
 public:
  explicit BlockingPool(std::size_t max_threads = 512, std::chrono::milliseconds idle_exit = std::chrono::seconds(10));
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // Runs the job on a pool thread; the caller keeps no handle (a detached job). False when
  // the pool is shutting down and the job was dropped.
  bool submit(std::function<void()> job);
  // Waits for every queued and running job, then ends the threads. Later submits are dropped.
  void shutdown();

  std::size_t thread_count() const;
  std::size_t max_threads() const { return max_; }

 private:
  void worker();
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::condition_variable all_done_;
  std::deque<std::function<void()>> jobs_;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::size_t max_;
  std::chrono::milliseconds idle_exit_;
  std::vector<std::thread> finished_;  // threads that ended, joined at shutdown
};

// Jobs run on the pool one after another, in the order they were given: the saved files'
// reads and writes keep the order of the commands that asked for them without holding the
// loop. At most one pool thread drains it at a time.
class SerialJobs {
 public:
  explicit SerialJobs(BlockingPool& pool) : pool_(pool), s_(std::make_shared<Shared>()) {}
  void submit(std::function<void()> job);

 private:
  struct Shared {
    std::mutex m;
    std::deque<std::function<void()>> jobs;
    bool draining = false;
  };
  static void drain(const std::shared_ptr<Shared>& s);
  BlockingPool& pool_;
  std::shared_ptr<Shared> s_;
};

// Runs f on the pool and resumes the awaiting task with its result once it is done. If the
// awaiting task is gone (aborted or the runtime ended), the result is simply dropped.
template <typename F>
auto run_blocking(BlockingPool& pool, F f) -> awaitable<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  using Stored = std::conditional_t<std::is_void_v<R>, bool, R>;
  auto ex = co_await asio::this_coro::executor;
  auto out = std::make_shared<std::optional<Stored>>();
  auto err = std::make_shared<std::exception_ptr>();
  auto timer = std::make_shared<asio::steady_timer>(ex, asio::steady_timer::time_point::max());
  // Set once the job has stored its result: a wait ended by an abort must not read a result
  // the job may still be writing.
  auto done = std::make_shared<std::atomic<bool>>(false);
  pool.submit([f = std::move(f), out, err, done, timer, work = asio::make_work_guard(ex)]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        f();
        out->emplace(true);
      } else {
        out->emplace(f());
      }
    } catch (...) {
      *err = std::current_exception();
    }
    done->store(true, std::memory_order_release);
    asio::post(work.get_executor(), [timer] { timer->cancel(); });
  });
  boost::system::error_code ec;
  co_await timer->async_wait(asio::redirect_error(asio::use_awaitable, ec));
  if (!done->load(std::memory_order_acquire)) throw boost::system::system_error(asio::error::operation_aborted);
  if (!out->has_value() && !*err) throw boost::system::system_error(asio::error::operation_aborted);
  if (*err) std::rethrow_exception(*err);
  if constexpr (!std::is_void_v<R>) co_return std::move(**out);
}

}  // namespace navorin::runtime
