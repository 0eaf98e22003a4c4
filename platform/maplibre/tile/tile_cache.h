// Caches of decoded tiles and painted tile pictures, shared by any number of renderers,
// with the worker pool that fills them. Everything here is thread-safe.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <QThreadPool>

#include "render/render.h"

namespace navorin::maplibre {

template <typename T>
class LruCache {
 public:
  explicit LruCache(size_t capacity) : capacity_(capacity) {}
  std::shared_ptr<const T> get(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second.second);
    return it->second.first;
  }
  void put(const std::string& key, std::shared_ptr<const T> value) {
    std::lock_guard lock(mutex_);
    auto it = map_.find(key);
    if (it != map_.end()) {
      it->second.first = std::move(value);
      order_.splice(order_.begin(), order_, it->second.second);
      return;
    }
    order_.push_front(key);
    map_.emplace(key, std::make_pair(std::move(value), order_.begin()));
    while (map_.size() > capacity_) {
      map_.erase(order_.back());
      order_.pop_back();
    }
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return map_.size();
  }
  void clear() {
    std::lock_guard lock(mutex_);
    map_.clear();
    order_.clear();
  }

 private:
  size_t capacity_;
  mutable std::mutex mutex_;
  std::list<std::string> order_;
  std::map<std::string, std::pair<std::shared_ptr<const T>, std::list<std::string>::iterator>> map_;
};

class TileCache {
 public:
  explicit TileCache(size_t data_tiles = 512, size_t pictures = 256, int threads = 0);
  ~TileCache();

  // The decoded tile of a source (loaded now, on the calling worker, when missing). A tile
  // that failed to load is remembered as empty so that it is not read again and again.
  std::shared_ptr<const TileData> data(const TileSource& source, const TileId& id);
  LruCache<TilePicture>& pictures() { return pictures_; }
  QThreadPool& pool() { return pool_; }

  // Marks a picture key as being painted; false when someone already is.
  bool begin_job(const std::string& key);
  void end_job(const std::string& key);
  bool job_running(const std::string& key);
  // Waits for every job started so far.
  void wait_idle() { pool_.waitForDone(); }
  std::vector<std::string> errors();  // load failures since the last call

 private:
  LruCache<TileData> data_;
  LruCache<TilePicture> pictures_;
  QThreadPool pool_;
  std::mutex mutex_;
  std::set<std::string> jobs_;
  std::vector<std::string> errors_;
};

}  // namespace navorin::maplibre
