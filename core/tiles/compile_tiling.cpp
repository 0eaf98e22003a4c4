// The tiling of a set's cells: workers cut the cells and store their pieces in their own
// files while the calling thread writes the object index in position order.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "tiles/compile_internal.h"
#include "tiles/mbtiles.h"

namespace navorin::compile_internal {

namespace {

// The tiling of a set's cells. Workers cut cells and store their pieces in their own files;
// the calling thread writes the object index in position order, as the objects come in, while
// the cutting goes on, and reports the progress.
class CellTiler {
 public:
  CellTiler(const SetSurvey& set, const CellProvider& provider,
            std::vector<std::optional<std::vector<TileFeature>>>* kept_features, unsigned threads, TiledCells& out)
      : set_(set),
        summaries_(set.summaries),
        provider_(provider),
        kept_features_(kept_features),
        n_(set.summaries.size()),
        // Workers beyond the number of cells still help with the cutting of the cells there are.
        workers_(std::min<std::size_t>(threads, 8)),
        ahead_(2 * workers_),
        top_zoom_(static_cast<std::uint8_t>(set.maxzoom)),
        out_(out) {}

  std::optional<CompileError> run(std::uint64_t count, const std::string& parts_path, const std::string& set_name,
                                  const std::string& building, const ProgressFn& progress) {
    if (auto e = open_shards(parts_path)) return e;
    out_.states.resize(n_);
    std::optional<CompileError> failure = start_workers();
    // The set's file is made while the workers read and cut their first cells.
    if (!failure) failure = open_set_file(set_name, building);
    failure = index_and_follow(count, progress, std::move(failure));
    cv_.notify_all();
    for (std::thread& t : pool_) t.join();
    return failure;
  }

 private:
  // The cutting of a cell shared out: its owner and every worker with nothing else to do
  // take its tasks, so one large cell does not leave the other workers idle.
  struct CutBatch {
    CutTasks* tasks = nullptr;
    std::size_t next = 0, left = 0;
    std::vector<std::exception_ptr> errors;
  };

  std::optional<CompileError> open_shards(const std::string& parts_path) {
    for (std::size_t w = 0; w < workers_ && n_ > 0; ++w) {
      out_.shards.push_back(std::make_unique<ShardFile>());
      if (auto r = out_.shards.back()->open(parts_path + "." + std::to_string(w)); !r) return io_error(r.message());
    }
    return std::nullopt;
  }

  std::optional<CompileError> start_workers() {
    std::optional<CompileError> failure;
    for (std::size_t w = 0; w < workers_ && n_ > 0; ++w) {
      try {
        pool_.emplace_back([this, w] { worker(w); });
      } catch (...) {
        failure = io_error("failed to spawn thread");
        break;
      }
    }
    if (pool_.empty() && n_ > 0 && !failure) failure = io_error("failed to spawn thread");
    return failure;
  }

  std::optional<CompileError> open_set_file(const std::string& set_name, const std::string& building) {
    if (auto r = create_mbtiles(building, chart_set_metadata(set_name, set_.minzoom, set_.maxzoom, set_.bounds,
                                                             set_.contours, set_.scale));
        !r)
      return db_error(r.error());
    auto opened = open_object_index(building, top_zoom_);
    if (!opened) return db_error(opened.error());
    out_.index.emplace(std::move(*opened));
    return std::nullopt;
  }

  // Runs one task of the front batch; called and returns with the lock held.
  void run_one(std::unique_lock<std::mutex>& lock) {
    CutBatch* b = batches_.front();
    std::size_t i = b->next++;
    if (b->next == b->tasks->size()) batches_.pop_front();
    lock.unlock();
    std::exception_ptr failed;
    try {
      (*b->tasks)[i]();
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    if (failed) b->errors[i] = failed;
    if (--b->left == 0) cv_.notify_all();
  }

  void share_cutting(CutTasks& tasks) {
    if (tasks.empty()) return;
    CutBatch b;
    b.tasks = &tasks;
    b.left = tasks.size();
    b.errors.resize(tasks.size());
    std::unique_lock lock(mutex_);
    batches_.push_back(&b);
    cv_.notify_all();
    while (b.next < tasks.size()) {
      // Another batch may be in front: help there too, ours comes round.
      run_one(lock);
    }
    cv_.wait(lock, [&] { return b.left == 0; });
    for (auto& e : b.errors)
      if (e) std::rethrow_exception(e);
  }

  // Cuts the cell at position P into worker W's file; called and returns with the lock held.
  // Its index objects are handed over as soon as they are ready, before the cutting ends.
  void tile_one(std::size_t w, std::size_t p, std::unique_lock<std::mutex>& lock) {
    ++tiling_;
    lock.unlock();
    bool handed = false;
    ObjectsReady early = [&](const ChartCell& cell, const std::vector<TileFeature>& objects) {
      CellObjects o;
      o.cell.name = cell.name;
      o.cell.edition = cell.edition;
      o.cell.update_no = cell.update_no;
      o.cell.update_date = cell.update_date;
      o.cell.issue_date = cell.issue_date;
      o.cell.scale = cell.scale;
      o.cell.vertical_datum = cell.vertical_datum;
      o.cell.sounding_datum = cell.sounding_datum;
      o.prepared = prepare_cell_objects(cell, objects, top_zoom_);
      std::lock_guard guard(mutex_);
      out_.states[p].objects = std::move(o);
      handed = true;
      cv_.notify_all();
    };
    std::optional<CompileError> error;
    std::optional<PieceRun> run;
    try {
      auto t = tile_cell_with(summaries_, p, provider_, &early, workers_ > 1 ? &share_ : nullptr,
                              kept_features_ ? &(*kept_features_)[summaries_[p].index] : nullptr);
      if (!t) error = cell_error(t.error(), summaries_[p].index / 2);
      else if (!handed) error = io_error(kFailed);
      else if (auto r = out_.shards[w]->append(t->pieces); !r) error = io_error(r.message());
      else run = *r;
    } catch (...) {
      error = io_error(summaries_[p].name.empty() ? std::string(kFailed) : std::string(kFailed) + ": " + summaries_[p].name);
    }
    lock.lock();
    if (error) out_.states[p].error = std::move(error);
    else out_.states[p].run = *run;
    --tiling_;
    cv_.notify_all();
  }

  void worker(std::size_t w) {
    reserve_thread_heap();
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stop_) return;
      if (next_position_ < n_ && next_position_ < written_ + ahead_) {
        tile_one(w, next_position_++, lock);
        continue;
      }
      if (!batches_.empty()) {
        run_one(lock);
        continue;
      }
      // Nothing left to take, and no cell still being tiled could share its cutting.
      if (next_position_ >= n_ && tiling_ == 0) return;
      cv_.wait(lock);
    }
  }

  // A failure is reported for the first cell in order that has one, as a serial compile would.
  std::optional<CompileError> first_error() const {
    for (const CellState& c : out_.states)
      if (c.error) return c.error;
    return std::nullopt;
  }

  // Writes each cell's objects to the index in position order and counts the cells whose
  // pieces are stored, until all are or something fails; then tells the workers to stop.
  std::optional<CompileError> index_and_follow(std::uint64_t count, const ProgressFn& progress,
                                               std::optional<CompileError> failure) {
    const std::uint64_t total = 3 * count;
    auto& states = out_.states;
    std::unique_lock lock(mutex_);
    std::size_t finished = 0;
    while (!failure && finished < n_) {
      if (written_ < n_ && states[written_].objects) {
        CellObjects o = std::move(*states[written_].objects);
        states[written_].objects.reset();
        lock.unlock();
        auto r = write_cell_objects(*out_.index, o.cell, o.prepared, summaries_[written_].index / 2);
        lock.lock();
        if (!r) {
          failure = db_error(r.error());
          break;
        }
        ++written_;
        cv_.notify_all();
        continue;
      }
      if (finished < written_ && (states[finished].run || states[finished].error)) {
        if (states[finished].error) {
          failure = first_error();
          break;
        }
        ++finished;
        // A cell across 180° is tiled as two charts: the count moves by cells, so that it
        // reaches 2 × count with the last chart and never passes what the merge reports next.
        std::uint64_t done = count + static_cast<std::uint64_t>(finished) * count / std::max<std::size_t>(n_, 1);
        lock.unlock();
        bool go = progress(done, total);
        lock.lock();
        if (!go) failure = CompileError{CompileErrorKind::stopped, "stopped"};
        continue;
      }
      if (written_ < n_ && states[written_].error) {
        failure = first_error();
        break;
      }
      if (pool_.empty()) break;
      cv_.wait(lock);
    }
    stop_ = true;
    return failure;
  }

  const SetSurvey& set_;
  const std::vector<CellSummary>& summaries_;
  const CellProvider& provider_;
  std::vector<std::optional<std::vector<TileFeature>>>* kept_features_;
  const std::size_t n_, workers_, ahead_;
  const std::uint8_t top_zoom_;
  TiledCells& out_;
  std::mutex mutex_;
  std::condition_variable cv_;  // every way: new results, room ahead, cutting tasks, their ends
  std::size_t written_ = 0;     // cells whose objects are in the index
  std::size_t next_position_ = 0, tiling_ = 0;  // cells taken; cells taken and not yet tiled
  bool stop_ = false;
  std::deque<CutBatch*> batches_;
  CutRunner share_ = [this](CutTasks& tasks) { share_cutting(tasks); };
  std::vector<std::thread> pool_;
};

}  // namespace

std::optional<CompileError> tile_cells(std::uint64_t count, const SetSurvey& set, const CellProvider& provider,
                                       std::vector<std::optional<std::vector<TileFeature>>>* kept_features,
                                       const std::string& parts_path, const std::string& set_name,
                                       const std::string& building, unsigned threads, const ProgressFn& progress,
                                       TiledCells& out) {
  return CellTiler(set, provider, kept_features, threads, out).run(count, parts_path, set_name, building, progress);
}

}  // namespace navorin::compile_internal
