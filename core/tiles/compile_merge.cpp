// The merge of the cells' piece runs into the set's tiles: encoded on every thread, stored
// in order by one writer.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <queue>
#include <thread>
#include <tuple>

#include "tiles/compile_internal.h"
#include "tiles/encoding.h"
#include "tiles/mbtiles.h"
#include "sqlite/sqlite.h"

namespace navorin::compile_internal {

namespace {

// A tile of the merge. It is encoded (pieces decoded, vector tile built, gzip) on the compile
// workers; a writer thread only inserts finished tiles.
struct PendingTile {
  std::uint8_t z = 0;
  std::uint32_t x = 0, y = 0;
  std::vector<std::pair<std::uint8_t, std::string>> pieces;  // layer, blob
  std::string gz;
  std::size_t size = 0, piece_count = 0, piece_bytes = 0;
  std::array<std::uint64_t, kLayerCount> features{};
  bool damaged = false, encoded = false;
};
void encode_tile(PendingTile& t) {
  std::map<std::uint8_t, std::vector<PieceFeature>> layers;
  t.piece_count = t.pieces.size();
  for (auto& [layer, blob] : t.pieces) {
    auto features = decode_piece_blob(blob);
    if (!features) {
      t.damaged = true;
      return;
    }
    auto& list = layers[layer];
    for (PieceFeature& f : *features) list.push_back(std::move(f));
  }
  std::vector<std::pair<std::uint8_t, std::string>>().swap(t.pieces);
  std::vector<TileLayer> tl;
  for (auto& [l, fs] : layers)
    if (l < kLayerCount) {
      t.features[l] += fs.size();
      tl.push_back({std::string(layer_name(l)), std::move(fs)});
    }
  std::string bytes = encode_vector_tile(tl);
  t.size = bytes.size();
  auto gz = gzip_compress(bytes);
  if (!gz) t.damaged = true;
  else t.gz = std::move(*gz);
}

// Merges the cells' runs into the set's tiles, encoding them on every thread while one writer
// stores them; the index is committed first. Tiles stream through a window: this thread reads
// them in order, the helpers (and this thread, when the window is full) encode whichever comes
// next, and the writer thread stores them in order as they are done. The window is bounded in
// tiles and in bytes: where many cells overlap, a tile holds many pieces.
class TileMerger {
 public:
  TileMerger(std::uint64_t count, TiledCells& tiled, const std::string& building, unsigned threads,
             const ProgressFn& progress, CompileSummary& summary)
      : count_(count),
        tiled_(tiled),
        building_(building),
        threads_(threads),
        progress_(progress),
        summary_(summary),
        window_tiles_(64 * std::max<std::size_t>(threads, 1)) {}

  std::optional<CompileError> run() {
    if (auto e = open_runs()) return e;
    std::thread tile_writer;
    try {
      tile_writer = std::thread([this] { write_tiles(); });
    } catch (...) {
      return io_error("failed to spawn thread");
    }
    std::vector<std::thread> helpers;
    for (std::size_t i = 0; i + 1 < threads_; ++i) {
      try {
        helpers.emplace_back([this] { help(); });
      } catch (...) {
        break;  // fewer helpers; this thread encodes too
      }
    }
    std::optional<CompileError> merge_failure = read_tiles();
    finish_reading(merge_failure.has_value());
    for (std::thread& t : helpers) t.join();
    tile_writer.join();
    if (merge_failure) return *merge_failure;
    if (write_failure_) return *write_failure_;
    if (auto r = commit_tile_writer(*writer_); !r) return db_error(r.error());
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kWindowBytes = std::size_t{32} << 20;
  using Head = std::tuple<std::uint8_t, std::uint32_t, std::uint32_t, std::size_t>;

  // The runs merged tile by tile: within a tile, pieces in cell order, then layer order.
  std::optional<CompileError> open_runs() {
    for (const CellState& c : tiled_.states)
      if (c.run && c.run->pieces) {
        readers_.emplace_back(*c.run);
        piece_total_ += c.run->pieces;
      }
    for (std::size_t i = 0; i < readers_.size(); ++i) {
      auto r = readers_[i].next();
      if (!r) return io_error(r.message());
      if (*r) heads_.emplace(readers_[i].z, readers_[i].x, readers_[i].y, i);
    }
    return std::nullopt;
  }

  void fail(CompileError e) {
    std::lock_guard lock(mutex_);
    if (!write_failure_) write_failure_ = std::move(e);
    abort_ = true;
    cv_.notify_all();
  }

  bool unencoded() const { return next_encode_ < window_base_ + window_.size(); }

  // Encodes the next tile not yet taken; called and returns with the lock held. The tile
  // stays in the window until it is encoded, so the pointer holds.
  void encode_one(std::unique_lock<std::mutex>& lock) {
    PendingTile* t = window_[next_encode_++ - window_base_].get();
    lock.unlock();
    encode_tile(*t);
    lock.lock();
    t->encoded = true;
    cv_.notify_all();
  }

  void write_tiles() {
    // The index is committed here, while the first tiles are read and encoded.
    auto& index = tiled_.index;
    if (auto r = finish_object_index(*index); !r) return fail(db_error(r.error()));
    index->db.close();
    auto opened = open_tile_writer(building_);
    if (!opened) return fail(db_error(opened.error()));
    writer_.emplace(std::move(*opened));
    for (;;) {
      std::unique_ptr<PendingTile> t;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return abort_ || (!window_.empty() && window_.front()->encoded) || (reading_done_ && window_.empty()); });
        if (abort_ || window_.empty()) return;
        t = std::move(window_.front());
        window_.pop_front();
        ++window_base_;
        window_bytes_ -= t->piece_bytes;
      }
      cv_.notify_all();
      if (t->damaged) return fail(io_error("a compiled tile piece was damaged"));
      if (auto e = store(*t)) return fail(std::move(*e));
      std::lock_guard lock(mutex_);
      pieces_done_ += t->piece_count;
    }
  }

  // Inserts one encoded tile (TMS rows) and counts it in the summary.
  std::optional<CompileError> store(const PendingTile& t) {
    auto& st = writer_->insert;
    st.bind(1, std::int64_t{t.z});
    st.bind(2, std::int64_t{t.x});
    st.bind(3, (std::int64_t{1} << t.z) - 1 - std::int64_t{t.y});
    st.bind_blob(4, t.gz);
    if (auto r = st.run(); !r) return db_error(r.error());
    for (std::size_t l = 0; l < kLayerCount; ++l) summary_.layer_features[l] += t.features[l];
    ++summary_.tiles;
    summary_.tile_bytes += t.size;
    return std::nullopt;
  }

  void help() {
    reserve_thread_heap(std::size_t{8} << 20);
    std::unique_lock lock(mutex_);
    for (;;) {
      cv_.wait(lock, [&] { return abort_ || unencoded() || reading_done_; });
      if (abort_ || !unencoded()) return;
      encode_one(lock);
    }
  }

  // Puts a tile in the window, encoding others while the window is full; false once the
  // writer has failed.
  bool push(std::unique_ptr<PendingTile> t) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (abort_) return false;
      if (window_.empty() || (window_.size() < window_tiles_ && window_bytes_ < kWindowBytes)) break;
      if (unencoded()) encode_one(lock);
      else cv_.wait(lock);
    }
    window_bytes_ += t->piece_bytes;
    window_.push_back(std::move(t));
    cv_.notify_all();
    return true;
  }

  bool report() {
    std::uint64_t written_pieces;
    {
      std::lock_guard lock(mutex_);
      written_pieces = pieces_done_;
    }
    return progress_(2 * count_ + written_pieces * count_ / std::max<std::uint64_t>(piece_total_, 1), 3 * count_);
  }

  // Reads the runs' pieces tile by tile into the window; the error that ended the reading.
  std::optional<CompileError> read_tiles() {
    std::optional<CompileError> merge_failure;
    std::unique_ptr<PendingTile> current;
    std::size_t read_count = 0;
    while (!heads_.empty() && !merge_failure) {
      auto [z, x, y, i] = heads_.top();
      heads_.pop();
      if (!current || current->z != z || current->x != x || current->y != y) {
        if (current && !push(std::move(current))) break;
        if (++read_count % 100 == 0 && !report()) {
          merge_failure = CompileError{CompileErrorKind::stopped, "stopped"};
          break;
        }
        current = std::make_unique<PendingTile>();
        current->z = z;
        current->x = x;
        current->y = y;
      }
      RunReader& r = readers_[i];
      for (;;) {
        current->piece_bytes += r.blob.size();
        current->pieces.emplace_back(r.layer, std::move(r.blob));
        auto more = r.next();
        if (!more) {
          merge_failure = io_error(more.message());
          break;
        }
        if (!*more) break;
        if (r.z != z || r.x != x || r.y != y) {
          heads_.emplace(r.z, r.x, r.y, i);
          break;
        }
      }
    }
    if (!merge_failure && current) push(std::move(current));
    return merge_failure;
  }

  // The reading is over (or failed): help with what is left; the writer then drains the window.
  void finish_reading(bool failed) {
    std::unique_lock lock(mutex_);
    if (failed) abort_ = true;
    reading_done_ = true;
    cv_.notify_all();
    while (!abort_ && unencoded()) encode_one(lock);
  }

  const std::uint64_t count_;
  TiledCells& tiled_;
  const std::string& building_;
  const unsigned threads_;
  const ProgressFn& progress_;
  CompileSummary& summary_;
  const std::size_t window_tiles_;
  std::vector<RunReader> readers_;
  std::uint64_t piece_total_ = 0;
  std::priority_queue<Head, std::vector<Head>, std::greater<>> heads_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::unique_ptr<PendingTile>> window_;
  std::size_t window_base_ = 0, next_encode_ = 0, window_bytes_ = 0;  // tiles counted from the first
  bool reading_done_ = false, abort_ = false;
  std::uint64_t pieces_done_ = 0;
  std::optional<CompileError> write_failure_;
  std::optional<TileWriter> writer_;
};

}  // namespace

std::optional<CompileError> merge_tiles(std::uint64_t count, TiledCells& tiled, const std::string& building,
                                        unsigned threads, const ProgressFn& progress, CompileSummary& summary) {
  return TileMerger(count, tiled, building, threads, progress, summary).run();
}

}  // namespace navorin::compile_internal
