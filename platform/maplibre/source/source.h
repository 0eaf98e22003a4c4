// Tile sources: vector tiles from MBTiles files, GeoJSON tiled on the fly, and images
// placed by four corners.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <QImage>

#include "maplibre/source/tile_data.h"

struct sqlite3;

namespace navorin::maplibre {

class TileSource {
 public:
  virtual ~TileSource() = default;
  // The tile at zoom <= maxzoom(); a tile that is absent gives an empty TileData.
  virtual Result<std::shared_ptr<const TileData>> load(const TileId& id) const = 0;
  // Identifies the data for caches shared between renderers.
  virtual std::string cache_key() const = 0;
  int minzoom() const { return minzoom_; }
  int maxzoom() const { return maxzoom_; }
  // GeoJSON sources have one unnamed layer; `source-layer` is ignored for them.
  virtual bool single_layer() const { return false; }
  // A source replaced by a new one with each edit (GeoJSON: ships, the boat, tracks): its
  // tiles are not read again once the next edit comes.
  virtual bool replaced_often() const { return false; }

 protected:
  int minzoom_ = 0, maxzoom_ = 14;
};

// An MBTiles file (SQLite): metadata, TMS rows, gzip-compressed MVT tiles.
class MbtilesSource : public TileSource {
 public:
  static Result<std::shared_ptr<MbtilesSource>> open(const std::string& path);
  ~MbtilesSource() override;
  Result<std::shared_ptr<const TileData>> load(const TileId& id) const override;
  std::string cache_key() const override { return "mbtiles:" + path_; }
  const std::map<std::string, std::string>& metadata() const { return metadata_; }
  // The files of every source whose tile failed to read (the database's error or a tile that
  // doesn't decode) since the last call, each once: the owner of a file may check it.
  static std::vector<std::string> take_failed_files();

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> metadata_;
};

struct GeoJsonOptions {
  int maxzoom = 18;
  double tolerance = 0.375;  // in pixels of a 512-pixel tile
  double buffer = 128;       // likewise
};

// GeoJSON text cut into tiles when asked, simplified for each zoom.
class GeoJsonSource : public TileSource {
 public:
  static Result<std::shared_ptr<GeoJsonSource>> parse(const std::string& text, GeoJsonOptions options = {});
  // From a document parsed already; `key` as key_of(its text) gives.
  static Result<std::shared_ptr<GeoJsonSource>> from_json(const nlohmann::json& doc, GeoJsonOptions options,
                                                          std::string key);
  static std::string key_of(const std::string& text);
  Result<std::shared_ptr<const TileData>> load(const TileId& id) const override;
  std::string cache_key() const override { return key_; }
  bool single_layer() const override { return true; }
  bool replaced_often() const override { return true; }

  struct Feature {
    GeomType type;
    std::vector<std::vector<std::array<double, 2>>> parts;  // projected to 0..1
    std::array<double, 4> bbox;                             // min x, min y, max x, max y
    std::vector<std::pair<std::string, Value>> properties;
  };

 private:
  const std::vector<Feature>& simplified(int z) const;
  std::vector<Feature> features_;
  GeoJsonOptions options_;
  std::string key_;
  mutable std::mutex mutex_;
  mutable std::map<int, std::vector<Feature>> by_zoom_;
};

// An image source: a picture and its corners (longitude, latitude), clockwise from the
// north-west.
struct ImageSourceData {
  QImage image;
  std::array<std::array<double, 2>, 4> corners{};
};

// Web Mercator in world units 0..1 (x east, y south).
double mercator_x(double lon);
double mercator_y(double lat);
double mercator_lon(double x);
double mercator_lat(double y);

}  // namespace navorin::maplibre
