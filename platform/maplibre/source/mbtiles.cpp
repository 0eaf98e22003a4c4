/*
 * Reads vector tiles from an SQLite tile set. Opening checks the file, reads its metadata table
 * once and derives the zoom range from it; loading then fetches one row by tile id, inflates it if
 * compressed and passes it to decode_mvt. The source's mutex covers the query alone, so inflating
 * and decoding can run in parallel. Tiles that fail to load put their file's path on a
 * process-wide list with a mutex of its own, which take_failed_files empties.
 */
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "maplibre/source/source.h"

namespace navorin::maplibre {

namespace {

std::mutex failed_mutex;
std::vector<std::string> failed_files;

// Hands e back unchanged, so load can record the file and return the error in one statement.
Error failed(const std::string& path, Error e) {
  std::lock_guard lock(failed_mutex);
  if (std::find(failed_files.begin(), failed_files.end(), path) == failed_files.end()) failed_files.push_back(path);
  return e;
}

}  // namespace

std::vector<std::string> MbtilesSource::take_failed_files() {
  std::lock_guard lock(failed_mutex);
  // Reading and emptying happen under one lock, so a failure recorded meanwhile by another thread
  // turns up in the next call instead of being lost.
  return std::exchange(failed_files, {});
}

Result<std::shared_ptr<MbtilesSource>> MbtilesSource::open(const std::string& path) {
  // SQLite would wait forever on a FIFO named as a tile set; only regular files are opened.
  struct stat st_file {};
  if (::stat(path.c_str(), &st_file) != 0) return Error{"cannot open the tile set " + path + ": " + std::strerror(errno)};
  if (!S_ISREG(st_file.st_mode)) return Error{"cannot open the tile set " + path + ": it is not a regular file"};
  auto src = std::shared_ptr<MbtilesSource>(new MbtilesSource());
  src->path_ = path;
  // SQLite usually sets the handle even when opening fails; db_ then holds it and the destructor
  // closes it on the early return.
  if (sqlite3_open_v2(path.c_str(), &src->db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK)
    return Error{"cannot open the tile set " + path};
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(src->db_, "SELECT name, value FROM metadata", -1, &st, nullptr) != SQLITE_OK)
    return Error{"the tile set " + path + " is not an MBTiles file (no metadata table)"};
  while (sqlite3_step(st) == SQLITE_ROW) {
    auto text = [&](int i) {
      // An SQL NULL comes back as a null pointer, which std::string can't be built from.
      const unsigned char* t = sqlite3_column_text(st, i);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    src->metadata_[text(0)] = text(1);
  }
  sqlite3_finalize(st);
  auto zoom = [&](const char* key, int fallback) {
    auto it = src->metadata_.find(key);
    if (it == src->metadata_.end()) return fallback;
    auto v = parse_int64(it->second);
    // A value outside 0 to 24 counts as missing: a maxzoom of 30 gives 14.
    return v && *v >= 0 && *v <= 24 ? int(*v) : fallback;
  };
  src->minzoom_ = zoom("minzoom", 0);
  src->maxzoom_ = zoom("maxzoom", 14);
  // A file with minzoom 16 and no maxzoom would give 16 to 14; this makes it 16 to 16.
  if (src->maxzoom_ < src->minzoom_) src->maxzoom_ = src->minzoom_;
  return src;
}

MbtilesSource::~MbtilesSource() {
  if (db_) sqlite3_close(db_);
}

Result<std::shared_ptr<const TileData>> MbtilesSource::load(const TileId& id) const {
  std::string blob;
  {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT tile_data FROM tiles WHERE zoom_level = ? AND tile_column = ? AND tile_row = ?",
                           -1, &st, nullptr) != SQLITE_OK)
      return failed(path_, Error{"the tile set " + path_ + " has no tiles table"});
    // MBTiles rows count from the south (TMS).
    sqlite3_bind_int(st, 1, id.z);
    sqlite3_bind_int(st, 2, id.x);
    // Zoom 2 has 4 rows, so y = 0 becomes row 3 and y = 3 becomes row 0.
    sqlite3_bind_int(st, 3, (1 << id.z) - 1 - id.y);
    // A damaged page reads as an error, not as a tile that isn't there.
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const void* p = sqlite3_column_blob(st, 0);
      int n = sqlite3_column_bytes(st, 0);
      // Copied because SQLite's pointer is valid only until the statement is finalized.
      if (p && n > 0) blob.assign(static_cast<const char*>(p), size_t(n));
    }
    // The message belongs to the connection, so it is copied before another call or thread can
    // replace it.
    std::string why = rc == SQLITE_ROW || rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    if (!why.empty()) return failed(path_, Error{"the tile set " + path_ + " can't be read: " + why});
  }
  if (blob.empty()) return std::shared_ptr<const TileData>(std::make_shared<TileData>());
  // 0x78 is the usual first byte of zlib data; a plain tile that begins with a layer starts with
  // 0x1a instead.
  if (is_gzip(blob) || (blob.size() > 2 && uint8_t(blob[0]) == 0x78)) {
    auto raw = gunzip(blob);
    if (!raw) return failed(path_, raw.error());
    blob = std::move(*raw);
  }
  auto tile = decode_mvt(blob);
  if (!tile) return failed(path_, tile.error());
  return std::shared_ptr<const TileData>(std::make_shared<TileData>(std::move(*tile)));
}

}  // namespace navorin::maplibre
