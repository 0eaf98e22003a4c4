// Caches of decoded tiles and painted tile pictures, shared by any number of renderers,
// with the worker pool that fills them. Everything here is thread-safe.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <QThreadPool>

#include "maplibre/render/render.h"

namespace navorin::maplibre {

// Least recently used entries go first once the summed cost passes the capacity.
template <typename T>
class LruCache {
 public:
  explicit LruCache(size_t capacity) : capacity_(capacity) {}
  std::shared_ptr<const T> get(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second.position);
    return it->second.value;
  }
  void put(const std::string& key, std::shared_ptr<const T> value, size_t cost = 1) {
    std::lock_guard lock(mutex_);
    auto it = map_.find(key);
    if (it != map_.end()) {
      total_ -= it->second.cost;
      it->second.value = std::move(value);
      it->second.cost = cost;
      total_ += cost;
      order_.splice(order_.begin(), order_, it->second.position);
    } else {
      order_.push_front(key);
      map_.emplace(key, Entry{std::move(value), order_.begin(), cost});
      total_ += cost;
    }
    // The newest entry stays even when it alone is over the capacity.
    while (total_ > capacity_ && map_.size() > 1) {
      auto last = map_.find(order_.back());
      total_ -= last->second.cost;
      map_.erase(last);
      order_.pop_back();
    }
  }
  void remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) return;
    total_ -= it->second.cost;
    order_.erase(it->second.position);
    map_.erase(it);
  }
  size_t cost() const {
    std::lock_guard lock(mutex_);
    return total_;
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return map_.size();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    map_.clear();
    order_.clear();
    total_ = 0;
  }

 private:
  struct Entry {
    std::shared_ptr<const T> value;
    std::list<std::string>::iterator position;
    size_t cost;
  };
  size_t capacity_;
  size_t total_ = 0;
  mutable std::mutex mutex_;
  std::list<std::string> order_;
  std::map<std::string, Entry> map_;
};

class TileCache {
 public:
  // `data_bytes` bounds the memory of decoded tiles, `picture_bytes` that of painted pictures.
  explicit TileCache(size_t data_bytes = size_t(48) << 20, size_t picture_bytes = size_t(64) << 20, int threads = 0);
  // Stores a picture, costed by the bytes of its images. Live pictures (see layer_live) have a
  // small cache of their own: they change every second or so, and the old ones are worthless.
  void put_picture(const std::string& key, std::shared_ptr<const TilePicture> picture, bool live = false);
  ~TileCache();

  // The decoded tile of a source (loaded now, on the calling worker, when missing). A tile
  // that failed to load is remembered as empty so that it is not read again and again.
  // Tiles of sources replaced often are kept apart, in a small cache of their own.
  std::shared_ptr<const TileData> data(const TileSource& source, const TileId& id);
  // The memory a decoded tile takes, roughly: what its cache is costed by.
  static size_t data_bytes(const TileData& tile);
  LruCache<TilePicture>& pictures() { return pictures_; }
  LruCache<TilePicture>& live_pictures() { return live_pictures_; }
  LruCache<TileData>& data_cache() { return data_; }
  LruCache<TileData>& live_data_cache() { return live_data_; }
  QThreadPool& pool() { return pool_; }

  // Marks a picture key as being painted; false when someone already is. Then `tell`, when
  // given, is called (on that job's worker, once for each `who`) as that job ends: a map that
  // wants a picture another map is painting hears that it is ready, as the painting map does.
  bool begin_job(const std::string& key, const void* who = nullptr, std::function<void()> tell = {});
  void end_job(const std::string& key);
  bool job_running(const std::string& key);
  // Waits for every job started so far.
  void wait_idle() { pool_.waitForDone(); }
  // Drops the jobs not begun yet and waits for the rest: once it returns no worker paints.
  // The pictures of the dropped jobs may be asked for again.
  void stop_work();
  std::vector<std::string> errors();  // load failures since the last call
  // Symbols of new pictures get ready-made sprites (for the QML item).
  void set_symbol_sprites(bool on) { symbol_sprites_ = on; }
  bool symbol_sprites() const { return symbol_sprites_; }

 private:
  LruCache<TileData> data_;
  LruCache<TileData> live_data_{size_t(8) << 20};
  LruCache<TilePicture> pictures_;
  LruCache<TilePicture> live_pictures_{size_t(8) << 20};
  // The latest live picture keys of each tile (its key past the generation): older ones go.
  std::map<std::string, std::vector<std::string>> live_slots_;
  QThreadPool pool_;
  std::mutex mutex_;
  std::set<std::string> jobs_;
  std::map<std::string, std::vector<std::pair<const void*, std::function<void()>>>> waiting_;
  std::vector<std::string> errors_;
  std::atomic<bool> symbol_sprites_{false};
};

}  // namespace navorin::maplibre
