#include "maplibre/tile/tile_cache.h"

#include <QThread>
#include <algorithm>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace navorin::maplibre {

TileCache::TileCache(size_t data_bytes, size_t picture_bytes, int threads) : data_(data_bytes), pictures_(picture_bytes) {
#ifdef __GLIBC__
  // Pictures are made and dropped by the megabyte on every worker (the live ones with every
  // poll). With glibc's moving mmap threshold they soon come from the workers' arenas, which
  // keep the freed pages: the window's resident memory then grows by hundreds of megabytes
  // over the pictures it holds. A fixed threshold maps each picture on its own and gives it
  // back when it goes.
  static const bool fixed = [] { return mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1; }();
  (void)fixed;
#endif

  int n = threads > 0 ? threads : std::max(2, QThread::idealThreadCount() - 1);
  pool_.setMaxThreadCount(std::min(n, 6));
  // The painters stay for the window's life. Painters that ended when idle for a while (on every
  // page without a chart) left the allocator's pages they had used to be taken over only now
  // and then, and new ones began on fresh pages: at 800x480 the still pages held 6-13 MiB more.
  pool_.setExpiryTimeout(-1);
}

TileCache::~TileCache() { pool_.waitForDone(); }

size_t TileCache::data_bytes(const TileData& tile) {
  auto text = [](const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; };
  size_t bytes = sizeof(TileData) + 64;
  for (const auto& layer : tile.layers) {
    bytes += sizeof(TileLayer) + text(layer.name) + layer.features.capacity() * sizeof(TileFeature);
    for (const auto& f : layer.features) {
      bytes += f.geometry.capacity() * sizeof(std::vector<QPointF>);
      for (const auto& part : f.geometry) bytes += part.capacity() * sizeof(QPointF) + 16;
      bytes += f.properties.capacity() * sizeof(f.properties[0]);
      for (const auto& [k, v] : f.properties) bytes += text(k) + (v.is_string() ? text(v.as_string()) : 0);
    }
  }
  return bytes;
}

std::shared_ptr<const TileData> TileCache::data(const TileSource& source, const TileId& id) {
  std::string key = source.cache_key() + "/" + std::to_string(id.z) + "/" + std::to_string(id.x) + "/" + std::to_string(id.y);
  LruCache<TileData>& cache = source.replaced_often() ? live_data_ : data_;
  if (auto hit = cache.get(key)) return hit;
  auto loaded = source.load(id);
  std::shared_ptr<const TileData> tile;
  if (loaded) {
    tile = *loaded;
  } else {
    tile = std::make_shared<TileData>();
    std::lock_guard lock(mutex_);
    if (errors_.size() < 100) errors_.push_back("tile " + key + ": " + loaded.message());
  }
  cache.put(key, tile, data_bytes(*tile));
  return tile;
}

void TileCache::put_picture(const std::string& key, std::shared_ptr<const TilePicture> picture, bool live) {
  size_t bytes = 1024;
  for (const auto& band : picture->bands) bytes += size_t(band.sizeInBytes());
  if (!live) {
    pictures_.put(key, std::move(picture), bytes);
    return;
  }
  live_pictures_.put(key, std::move(picture), bytes);
  // A tile's live pictures of generations before the last two are never shown again (and the
  // next picture reuses the latest), so they go at once rather than fill the cache.
  size_t slash = key.find('/');
  std::string slot = slash == std::string::npos ? key : key.substr(slash);
  std::vector<std::string> stale;
  {
    std::lock_guard lock(mutex_);
    auto& keys = live_slots_[slot];
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
    keys.push_back(key);
    while (keys.size() > 2) {
      stale.push_back(keys.front());
      keys.erase(keys.begin());
    }
    if (live_slots_.size() > 4096) live_slots_.clear();
  }
  for (const auto& k : stale) live_pictures_.remove(k);

}

void TileCache::stop_work() {
  pool_.clear();
  pool_.waitForDone();
  std::lock_guard lock(mutex_);
  jobs_.clear();
  waiting_.clear();
}

bool TileCache::begin_job(const std::string& key, const void* who, std::function<void()> tell) {
  std::lock_guard lock(mutex_);
  if (jobs_.insert(key).second) return true;
  if (tell) {
    auto& waiting = waiting_[key];
    if (std::none_of(waiting.begin(), waiting.end(), [who](const auto& w) { return w.first == who; }))
      waiting.emplace_back(who, std::move(tell));
  }
  return false;
}

void TileCache::end_job(const std::string& key) {
  std::vector<std::pair<const void*, std::function<void()>>> waiting;
  {
    std::lock_guard lock(mutex_);
    jobs_.erase(key);
    if (auto it = waiting_.find(key); it != waiting_.end()) {
      waiting = std::move(it->second);
      waiting_.erase(it);
    }
  }
  for (const auto& [who, tell] : waiting) tell();
}

bool TileCache::job_running(const std::string& key) {
  std::lock_guard lock(mutex_);
  return jobs_.count(key) > 0;
}

std::vector<std::string> TileCache::errors() {
  std::lock_guard lock(mutex_);
  return std::exchange(errors_, {});
}

}  // namespace navorin::maplibre
