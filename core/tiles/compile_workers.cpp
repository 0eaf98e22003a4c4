// The compile's workers: cells tiled on several threads, their results handed on strictly
// in position order.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "tiles/compile_internal.h"

namespace navorin {

using namespace compile_internal;

// A request of 0 asks the hardware. hardware_concurrency may itself answer 0 when it cannot tell,
// and then 4 is used, so the result is at least 1.
unsigned available_parallelism(unsigned requested) {
  if (requested) return requested;
  unsigned n = std::thread::hardware_concurrency();
  return n ? n : 4;
}

namespace {

// Many senders, one receiver; reports closure once every sender has gone.
template <typename T>
class Channel {
 public:
  explicit Channel(std::size_t senders) : senders_(senders) {}
  bool send(T v) {
    std::lock_guard lock(m_);
    if (closed_) return false;
    q_.push_back(std::move(v));
    cv_.notify_one();
    return true;
  }
  void sender_done() {
    std::lock_guard lock(m_);
    --senders_;
    cv_.notify_one();
  }
  // Blocks until an item is queued or the last sender has signed off. Items still queued when the
  // senders are gone are handed out first, and only then does it return nullopt.
  std::optional<T> receive() {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return !q_.empty() || senders_ == 0; });
    if (q_.empty()) return std::nullopt;
    T v = std::move(q_.front());
    q_.pop_front();
    return v;
  }
  void close() {
    std::lock_guard lock(m_);
    closed_ = true;
    q_.clear();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<T> q_;
  std::size_t senders_;
  bool closed_ = false;
};

}  // namespace

// The workers take positions from a shared counter and finish in any order; the calling thread
// keeps early results in pending and gives them to sink by position. An error at position 5 is
// thus reported only after 0 to 4 have gone to sink. The threads are joined before the return,
// since they hold references to the locals here.
std::optional<CompileError> run_compile_workers(const std::vector<CellSummary>& sorted, const CellProvider& provider,
                                                const TileSink& sink, unsigned parallelism,
                                                const std::function<Result<TiledCell>(std::size_t)>& work) {
  const std::size_t n = sorted.size();
  if (n == 0) return std::nullopt;
  const std::size_t workers = std::min<std::size_t>(available_parallelism(parallelism), 8);
  const std::size_t started = std::min(workers, n);
  const std::size_t ahead = 2 * workers;
  std::atomic<std::size_t> next_position{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable cv;
  std::size_t collected = 0;
  using Item = std::pair<std::size_t, std::variant<TiledCell, CompileError>>;
  Channel<Item> channel(started);

  auto body = [&] {
    for (std::size_t p = next_position.fetch_add(1); p < n; p = next_position.fetch_add(1)) {
      {
        std::unique_lock lock(mutex);
        // Limits how many results pile up: with 4 workers ahead is 8, so position 8 waits until
        // position 0 has gone to sink. The test of stop lets a waiting worker leave after a
        // failure.
        cv.wait(lock, [&] { return p < collected + ahead || stop.load(); });
      }
      if (stop.load()) break;
      std::variant<TiledCell, CompileError> r = io_error(kFailed);
      try {
        auto t = work ? work(p) : tile_cell(sorted, p, provider);
        if (t) r = std::move(*t);
        else r = cell_error(t.error(), sorted[p].index / 2);
      } catch (...) {
        // In a compile of many cells the message says which one.
        r = io_error(sorted[p].name.empty() ? std::string(kFailed) : std::string(kFailed) + ": " + sorted[p].name);
      }
      if (!channel.send({p, std::move(r)})) break;
    }
    channel.sender_done();
  };

  std::vector<std::thread> threads;
  std::optional<CompileError> failure;
  for (std::size_t i = 0; i < started; ++i) {
    try {
      threads.emplace_back(body);
    } catch (...) {
      failure = io_error("failed to spawn thread");
      // The channel was told to expect as many senders as started. The one that failed and those
      // after it never run body, so they are signed off here.
      for (std::size_t k = i; k < started; ++k) channel.sender_done();
      break;
    }
  }

  std::map<std::size_t, std::variant<TiledCell, CompileError>> pending;
  for (std::size_t next = 0; !failure && next < n;) {
    auto it = pending.find(next);
    if (it == pending.end()) {
      auto item = channel.receive();
      if (!item) {
        failure = io_error(kFailed);
        break;
      }
      pending.insert_or_assign(item->first, std::move(item->second));
      continue;
    }
    auto value = std::move(it->second);
    pending.erase(it);
    if (auto* e = std::get_if<CompileError>(&value)) {
      failure = std::move(*e);
      break;
    }
    if (auto e = sink(std::get<TiledCell>(value))) {
      failure = std::move(*e);
      break;
    }
    {
      std::lock_guard lock(mutex);
      collected = next + 1;
    }
    cv.notify_all();
    ++next;
  }
  stop.store(true);
  {
    // Taking the lock, though nothing changes under it, keeps a worker from finding stop still
    // false and then missing the notify just before it sleeps.
    std::lock_guard lock(mutex);
  }
  cv.notify_all();
  channel.close();
  for (std::thread& t : threads) t.join();
  return failure;
}

}  // namespace navorin
