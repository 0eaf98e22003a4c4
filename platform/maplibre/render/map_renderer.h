// A map: one style, a camera and a picture size, drawn into QImages. Tiles are painted by
// the cache's workers; render(wait=false) never paints tiles itself, so it suits a GUI thread.
#pragma once

#include <functional>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "maplibre/render/render.h"
#include "maplibre/tile/tile_cache.h"

namespace navorin::maplibre {

class MapRenderer {
 public:
  explicit MapRenderer(std::shared_ptr<TileCache> cache = nullptr);
  ~MapRenderer();

  // Loads a style document; `base_dir` resolves relative addresses. Warnings name the
  // layers and sources that could not be used.
  Result<void> set_style_text(const std::string& text, const std::string& base_dir);
  Result<void> set_style_file(const std::string& path);
  const std::vector<std::string>& warnings() const { return warnings_; }
  // The style's sources, sprite or fonts that could not be opened (also among the warnings).
  std::vector<std::string> missing() const { return res_ ? res_->missing : std::vector<std::string>{}; }
  std::shared_ptr<const StyleResources> resources() const { return res_; }
  // Replaces the style in place (after edits by the caller); pictures are made again.
  void set_resources(std::shared_ptr<StyleResources> res) { res_ = std::move(res); }

  // Changes in place, without reloading the style; each takes effect at the next frame.
  // A source or layer whose id exists already is updated rather than added twice.
  // add_source: {"type": "geojson", "data": GeoJSON object or text} or
  //             {"type": "image", "url": address, "coordinates": four [lon, lat] corners}.
  Result<void> add_source(const std::string& id, const nlohmann::json& info);
  // What add_source works out from a source's own description, needing nothing of the map:
  // prepare_source runs on any thread, so that parsing and indexing a large GeoJSON update
  // can stay off the thread that draws; add_source(prepared) then puts it in.
  struct PreparedSource;
  static Result<std::shared_ptr<PreparedSource>> prepare_source(const std::string& id, const nlohmann::json& info);
  Result<void> add_source(PreparedSource prepared);
  // add_layer: a style layer object; a new one goes on top. For an existing id, its
  // "minzoom", "maxzoom", "filter", "layout" and "paint" members are applied to that layer.
  Result<void> add_layer(const nlohmann::json& layer);
  void remove_layer(const std::string& id);
  void remove_source(const std::string& id);
  Result<void> set_filter(const std::string& layer, const nlohmann::json& filter);
  // Gives the layer back the filter it had in the style as loaded (none for a layer added
  // since), undoing set_filter.
  void reset_filter(const std::string& layer);
  Result<void> set_property(const std::string& layer, const std::string& group, const std::string& name,
                            const nlohmann::json& value);
  void add_image(const std::string& name, const QImage& image, double pixel_ratio = 1);
  // An image source from a picture already loaded (so that the caller can load it elsewhere).
  void add_image_source(const std::string& id, const QImage& image, const std::array<std::array<double, 2>, 4>& corners);
  bool has_source(const std::string& id) const;
  bool has_layer(const std::string& id) const;

  void set_camera(const Camera& camera) { camera_ = camera; }
  const Camera& camera() const { return camera_; }
  void set_size(QSize css_size, double ratio) {
    size_ = css_size;
    ratio_ = ratio;
  }
  QSize size() const { return size_; }
  // While the zoom keeps changing (a pinch), pictures are painted at zooms rounded down to
  // this step and scaled, rather than at every zoom passed through; 0 paints at the zoom.
  void set_paint_zoom_step(double step) { paint_step_ = step; }
  // At most this many tiles change to a new picture in one frame plan (each is a texture
  // upload for the QML item); the others follow in the next frames. 0: no limit.
  void set_fresh_picture_limit(int limit) { fresh_limit_ = limit; }
  double ratio() const { return ratio_; }

  // Draws a frame. With wait, missing tiles are painted first (on the workers); without, the
  // frame shows what is cached (other zooms scaled) and the tile-ready callback is called
  // from a worker whenever a missing tile is ready (never after this renderer is gone).
  QImage render(bool wait);
  // What a frame shows, for drawers of their own (the QML item's scene graph); as render,
  // without wait it never paints.
  FramePlan plan(bool wait);
  void set_on_tile_ready(std::function<void()> callback);

  // The tiles a frame at this camera needs (tile zoom, unwrapped x, y).
  std::vector<TileId> cover() const;
  // The tiles of the live pictures: the quarters of those tiles that the view touches.
  std::vector<TileId> live_cover(const std::vector<TileId>& tiles) const;

 private:
  // The chart picture (made for the chart generation) or the live one (for the generation).
  std::shared_ptr<const TilePicture> picture(const TileId& wrapped, double zoom, bool wait, bool* missing,
                                             PicturePart part);
  // The view in world pixels at the camera's zoom.
  QRectF view_world() const;
  std::string picture_key(const TileId& id, double zoom, PicturePart part) const {
    return picture_key(part == PicturePart::Chart ? res_->chart_generation : res_->generation, id, zoom, part);
  }
  std::string picture_key(uint64_t generation, const TileId& id, double zoom, PicturePart part) const;
  LruCache<TilePicture>& pictures(PicturePart part) {
    return part == PicturePart::Live ? cache_->live_pictures() : cache_->pictures();
  }
  // A job that paints one picture (of a tile the frame wants) into the cache.
  std::function<void()> paint_job(const TileId& wrapped, double zoom, PicturePart part, const std::string& key);
  // A picture of an earlier generation that this edit did not touch (GeoJSON data changes).
  std::shared_ptr<const TilePicture> carried(const TileId& id, double zoom);

  // A copy of the current snapshot for an edit; `commit` makes it current.
  std::shared_ptr<StyleResources> edit() const;
  // Generations follow from the edits made, so that maps making the same edits to the same
  // style share their pictures. `chart`: the edit touches what chart pictures show.
  void commit(std::shared_ptr<StyleResources> next, const std::string& edit, bool chart = true);
  // GeoJSON changes: tiles outside `dirty` (world units 0..1) keep the pictures of `from`.
  struct Carry {
    uint64_t from = 0, to = 0;
    std::vector<std::array<double, 4>> dirty;
    std::string source;  // the GeoJSON source whose data changed
  };
  // A picture of this tile from before GeoJSON data changes (any tiles), with the sources
  // changed since, so that a repaint keeps the bands those sources leave alone.
  std::shared_ptr<const TilePicture> earlier(const TileId& id, double zoom, std::set<std::string>* changed);
  std::vector<Carry> carries_;
 public:
  // The features of a GeoJSON document by hash, with their world boxes.
  struct FeatureMark {
    size_t hash;
    std::array<double, 4> box;
    const nlohmann::json* feature;  // inside the set's document
  };
  struct MarkSet {
    std::shared_ptr<const nlohmann::json> doc;
    std::vector<FeatureMark> marks;
  };
  struct PreparedSource {
    std::string id;
    SourceDef parsed;
    std::string data_key;
    std::shared_ptr<TileSource> fast;  // the GeoJSON source, when its data is inline
    std::optional<MarkSet> after;
    std::string edit;
  };

 private:
  // The features of each GeoJSON source as of its last update, so that the next update
  // compares without reading the old data again; valid while that source object is current.
  struct Marks {
    std::shared_ptr<TileSource> source;
    MarkSet set;
  };
  std::map<std::string, Marks> marks_;

  // The callback, shared with jobs in flight so that it can be withdrawn safely.
  struct Notifier {
    std::mutex mutex;
    std::function<void()> callback;
    void set(std::function<void()> cb) {
      std::lock_guard lock(mutex);
      callback = std::move(cb);
    }
    void notify() {
      std::lock_guard lock(mutex);
      if (callback) callback();
    }
  };
  std::shared_ptr<Notifier> notifier_ = std::make_shared<Notifier>();
  // The pictures the latest frame wants: a job for one no longer wanted (a zoom passed
  // through in a pinch) ends without painting.
  struct Wanted {
    std::mutex mutex;
    std::set<std::string> keys;
    // Live pictures painted for wanted keys, held here until the frames stop wanting them:
    // their small cache may let a new one go before any frame has shown it.
    std::map<std::string, std::shared_ptr<const TilePicture>> live;
    bool has(const std::string& key) {
      std::lock_guard lock(mutex);
      return keys.count(key) > 0;
    }
    void set(std::set<std::string> next) {
      std::lock_guard lock(mutex);
      keys = std::move(next);
      for (auto it = live.begin(); it != live.end();) it = keys.count(it->first) ? std::next(it) : live.erase(it);
    }
    void keep_live(const std::string& key, std::shared_ptr<const TilePicture> pic) {
      std::lock_guard lock(mutex);
      if (keys.count(key)) live[key] = std::move(pic);
    }
    std::shared_ptr<const TilePicture> live_picture(const std::string& key) {
      std::lock_guard lock(mutex);
      auto it = live.find(key);
      return it == live.end() ? nullptr : it->second;
    }
  };
  std::shared_ptr<Wanted> wanted_ = std::make_shared<Wanted>();
  std::shared_ptr<TileCache> cache_;
  std::shared_ptr<StyleResources> res_;
  // The style as loaded, before any edit.
  std::shared_ptr<const StyleResources> loaded_;
  std::vector<std::string> warnings_;
  Camera camera_;
  double paint_step_ = 0;
  int fresh_limit_ = 0;
  QSize size_{512, 512};
  double ratio_ = 1;
  // The last picture drawn for each tile, shown scaled while a new one is painted.
  std::map<TileId, std::shared_ptr<const TilePicture>> last_;
  // The frame in which each tile of last_ was last in view.
  std::map<TileId, uint64_t> last_seen_;
  uint64_t frame_count_ = 0;
  // Keeps last_ to the pictures that can stand in for the tiles in view (their own, their
  // ancestors' and their children's) and to those of a few tiles seen lately.
  void forget_far_pictures(const std::vector<TileId>& tiles);
  // The steps of plan(): what the frame covers, the pictures it wants, painting the missing
  // ones at once when it waits, each part's pictures (or their stand-ins), and what follows
  // from the pictures shown.
  struct FrameCover;
  struct FramePlacer;
  FrameCover frame_cover();
  void want_pictures(const FrameCover& c);
  void paint_missing(const FrameCover& c);
  void show_part(FramePlacer& placer, const FrameCover& c, PicturePart part, double css,
                 std::map<TileId, std::shared_ptr<const TilePicture>>& last, int limit, bool wait,
                 std::map<std::string, std::shared_ptr<const TilePicture>>* shown);
  void finish_frame(const FrameCover& c, std::map<std::string, std::shared_ptr<const TilePicture>> shown_live,
                    FramePlan& out);
  // Lets pictures go on a worker: hundreds let go at once cost a frame tens of ms.
  void release(std::vector<std::shared_ptr<const TilePicture>> pictures);
  // Likewise a GeoJSON update's old features: freeing their parsed document was most of what
  // putting in a prepared update cost the drawing thread.
  void release(MarkSet marks);
  // Likewise for the live pictures.
  std::map<TileId, std::shared_ptr<const TilePicture>> last_live_;
  // The live pictures of the last frame by key: found even when the small cache has let them
  // go (a big window at a high ratio shows more than it holds), so never painted twice.
  std::map<std::string, std::shared_ptr<const TilePicture>> shown_live_;
  std::shared_ptr<const TilePicture> live_picture(const std::string& key);
  bool has_live_ = false;  // the style has live layers

 public:
  // For tests: how many tiles' last pictures are kept to stand in.
  size_t stand_in_count() const { return last_.size(); }
};

}  // namespace navorin::maplibre
