#include "runtime/tasks.h"

#include <pthread.h>

namespace navorin::runtime {

std::string thread_name_cut(const std::string& name) { return name.substr(0, 15); }

void set_thread_name(const std::string& name) {
  ::pthread_setname_np(::pthread_self(), thread_name_cut(name).c_str());
}

awaitable<void> sleep(std::chrono::steady_clock::duration d) {
  asio::steady_timer t(co_await asio::this_coro::executor, d);
  co_await t.async_wait(asio::use_awaitable);
}

Interval::Interval(Executor ex, std::chrono::steady_clock::duration period) : timer_(ex), period_(period) {}

awaitable<void> Interval::tick() {
  auto now = std::chrono::steady_clock::now();
  if (!next_) {
    next_ = now + period_;
    co_return;
  }
  timer_.expires_at(*next_);
  co_await timer_.async_wait(asio::use_awaitable);
  // Skip ticks missed while the thread was busy rather than firing them in a burst.
  auto after = std::chrono::steady_clock::now();
  do *next_ += period_;
  while (*next_ <= after);
}

BlockingPool::BlockingPool(std::size_t max_threads, std::chrono::milliseconds idle_exit)
    : max_(max_threads), idle_exit_(idle_exit) {}

BlockingPool::~BlockingPool() { shutdown(); }

bool BlockingPool::submit(std::function<void()> job) {
  std::lock_guard l(m_);
  if (stopping_) return false;
  jobs_.push_back(std::move(job));
  if (idle_ > jobs_.size() - 1) {
    cv_.notify_one();
    return true;
  }
  if (threads_ < max_) {
    ++threads_;
    std::thread t([this] { worker(); });
    t.detach();
    return true;
  }
  cv_.notify_one();
  return true;
}

void BlockingPool::worker() {
  set_thread_name("chartcore-job");
  std::unique_lock l(m_);
  for (;;) {
    while (jobs_.empty()) {
      if (stopping_) goto out;
      ++idle_;
      bool woke = cv_.wait_for(l, idle_exit_, [this] { return !jobs_.empty() || stopping_; });
      --idle_;
      if (!woke) goto out;
    }
    {
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      ++running_;
      l.unlock();
      try {
        job();
      } catch (...) {
        // A failed job leaves only what it stored; the pool goes on.
      }
      job = nullptr;
      l.lock();
      --running_;
    }
  }
out:
  --threads_;
  all_done_.notify_all();
}

void BlockingPool::shutdown() {
  std::unique_lock l(m_);
  stopping_ = true;
  cv_.notify_all();
  all_done_.wait(l, [this] { return threads_ == 0; });
}

std::size_t BlockingPool::thread_count() const {
  std::lock_guard l(m_);
  return threads_;
}

void SerialJobs::submit(std::function<void()> job) {
  {
    std::lock_guard l(s_->m);
    s_->jobs.push_back(std::move(job));
    if (s_->draining) return;
    s_->draining = true;
  }
  // A pool that is stopping takes no more jobs: this one is not dropped but done here.
  if (!pool_.submit([s = s_] { drain(s); })) drain(s_);
}

void SerialJobs::drain(const std::shared_ptr<Shared>& s) {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard l(s->m);
      if (s->jobs.empty()) {
        s->draining = false;
        return;
      }
      job = std::move(s->jobs.front());
      s->jobs.pop_front();
    }
    try {
      job();
    } catch (...) {
      // As on the pool: a failed job leaves only what it stored; the next one runs.
    }
  }
}

}  // namespace navorin::runtime
