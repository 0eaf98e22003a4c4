#include "maplibre/render/map_renderer.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrent>
#include <cmath>
#include <filesystem>

namespace navorin::maplibre {

QColor color_of(const Value& v, double opacity);

MapRenderer::MapRenderer(std::shared_ptr<TileCache> cache) : cache_(cache ? cache : std::make_shared<TileCache>()) {}

MapRenderer::~MapRenderer() { notifier_->set({}); }

void MapRenderer::set_on_tile_ready(std::function<void()> callback) { notifier_->set(std::move(callback)); }

Result<void> MapRenderer::set_style_text(const std::string& text, const std::string& base_dir) {
  auto style = Style::parse(text);
  if (!style) return style.error();
  warnings_ = style->warnings;
  res_ = build_resources(std::move(*style), base_dir, ratio_, &warnings_);
  last_.clear();
  return {};
}

Result<void> MapRenderer::set_style_file(const std::string& path) {
  auto text = read_file(path, kStyleFileLimit);
  if (!text) return text.error();
  return set_style_text(*text, std::filesystem::path(path).parent_path().string());
}

std::shared_ptr<StyleResources> MapRenderer::edit() const {
  auto next = res_ ? std::make_shared<StyleResources>(*res_) : std::make_shared<StyleResources>();
  // The sprite sheet is copied too, so that pictures being painted keep their images.
  next->sprite = std::make_shared<SpriteSheet>();
  if (res_) next->sprite->copy_from(*res_->sprite);
  return next;
}

void MapRenderer::commit(std::shared_ptr<StyleResources> next) {
  static std::atomic<uint64_t> edits{1ull << 40};
  next->generation = edits++;
  res_ = std::move(next);
}

Result<void> MapRenderer::add_source(const std::string& id, const nlohmann::json& info) {
  auto parsed = Style::parse_source(id, info);
  if (!parsed) return parsed.error();
  auto next = edit();
  std::vector<std::string> warnings;
  Style one;
  one.sources.push_back(*parsed);
  auto built = build_resources(one, "", ratio_, &warnings);
  if (!warnings.empty()) return Error{warnings[0]};
  next->sources.erase(id);
  next->images.erase(id);
  for (auto& [k, v] : built->sources) next->sources[k] = v;
  for (auto& [k, v] : built->images) next->images[k] = v;
  bool replaced = false;
  for (auto& s : next->style.sources)
    if (s.id == id) {
      s = *parsed;
      replaced = true;
    }
  if (!replaced) next->style.sources.push_back(*parsed);
  commit(std::move(next));
  return {};
}

Result<void> MapRenderer::add_layer(const nlohmann::json& layer) {
  if (!layer.is_object() || !layer.contains("id") || !layer["id"].is_string()) return Error{"a layer needs a text id"};
  std::string id = layer["id"];
  auto next = edit();
  for (auto& existing : next->style.layers) {
    if (existing.id != id) continue;
    if (layer.contains("minzoom") && layer["minzoom"].is_number()) existing.minzoom = layer["minzoom"];
    if (layer.contains("maxzoom") && layer["maxzoom"].is_number()) existing.maxzoom = layer["maxzoom"];
    if (layer.contains("filter")) {
      auto f = Filter::parse(layer["filter"], "layers." + id + ".filter");
      if (!f) return f.error();
      existing.filter = *f;
    }
    for (const char* group : {"layout", "paint"}) {
      if (!layer.contains(group) || !layer[group].is_object()) continue;
      for (auto it = layer[group].begin(); it != layer[group].end(); ++it) {
        auto r = existing.set_property(group, it.key(), it.value());
        if (!r) return r;
      }
    }
    commit(std::move(next));
    return {};
  }
  auto parsed = Style::parse_layer(layer);
  if (!parsed) return parsed.error();
  next->style.layers.push_back(std::move(*parsed));
  commit(std::move(next));
  return {};
}

void MapRenderer::remove_layer(const std::string& id) {
  if (!has_layer(id)) return;
  auto next = edit();
  auto& layers = next->style.layers;
  layers.erase(std::remove_if(layers.begin(), layers.end(), [&](const Layer& l) { return l.id == id; }), layers.end());
  commit(std::move(next));
}

void MapRenderer::remove_source(const std::string& id) {
  auto next = edit();
  next->sources.erase(id);
  next->images.erase(id);
  auto& sources = next->style.sources;
  sources.erase(std::remove_if(sources.begin(), sources.end(), [&](const SourceDef& s) { return s.id == id; }), sources.end());
  commit(std::move(next));
}

Result<void> MapRenderer::set_filter(const std::string& layer, const nlohmann::json& filter) {
  return add_layer({{"id", layer}, {"filter", filter}});
}

Result<void> MapRenderer::set_property(const std::string& layer, const std::string& group, const std::string& name,
                                       const nlohmann::json& value) {
  if (!has_layer(layer)) return Error{"there is no layer " + layer};
  return add_layer({{"id", layer}, {group, {{name, value}}}});
}

void MapRenderer::add_image(const std::string& name, const QImage& image, double pixel_ratio) {
  auto next = edit();
  next->sprite->add(name, image, pixel_ratio);
  commit(std::move(next));
}

bool MapRenderer::has_layer(const std::string& id) const {
  if (!res_) return false;
  for (const auto& l : res_->style.layers)
    if (l.id == id) return true;
  return false;
}

std::vector<TileId> MapRenderer::cover() const {
  int z = std::clamp(int(std::floor(camera_.zoom)), 0, 24);
  QTransform to_screen = world_to_screen(camera_, QSizeF(size_));
  QTransform to_world = to_screen.inverted();
  QRectF world = to_world.mapRect(QRectF(QPointF(0, 0), QSizeF(size_)));
  double tile = 512 * std::pow(2.0, camera_.zoom - z);
  int n = 1 << z;
  int x0 = int(std::floor(world.left() / tile)), x1 = int(std::floor(world.right() / tile));
  int y0 = std::max(0, int(std::floor(world.top() / tile))), y1 = std::min(n - 1, int(std::floor(world.bottom() / tile)));
  // A very wide view at low zoom would repeat the world many times: cap the copies.
  x0 = std::max(x0, -2 * n);
  x1 = std::min(x1, 3 * n - 1);
  std::vector<TileId> out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.push_back({z, x, y});
  // Nearest the centre first, so that the middle is painted first.
  QPointF centre = to_world.map(QPointF(size_.width() / 2.0, size_.height() / 2.0)) / tile;
  std::sort(out.begin(), out.end(), [&](const TileId& a, const TileId& b) {
    return std::hypot(a.x + 0.5 - centre.x(), a.y + 0.5 - centre.y()) < std::hypot(b.x + 0.5 - centre.x(), b.y + 0.5 - centre.y());
  });
  return out;
}

std::string MapRenderer::picture_key(const TileId& id, double zoom) const {
  // Paint zooms are kept to 1/1000 so that small float drift reuses the picture.
  return std::to_string(res_->generation) + "/" + std::to_string(id.z) + "/" + std::to_string(id.x) + "/" +
         std::to_string(id.y) + "@" + std::to_string(std::lround(zoom * 1000)) + "x" + std::to_string(std::lround(ratio_ * 100));
}

std::shared_ptr<const TilePicture> MapRenderer::picture(const TileId& id, double zoom, bool wait, bool* missing) {
  std::string key = picture_key(id, zoom);
  if (auto hit = cache_->pictures().get(key)) return hit;
  *missing = true;
  auto res = res_;
  // Jobs never own the cache: its destructor waits for them on the owner's thread.
  TileCache* cache = cache_.get();
  double ratio = ratio_;
  auto notifier = notifier_;
  auto job = [res, cache, id, zoom, ratio, key, notifier]() {
    auto pic = paint_tile(*res, *cache, id, zoom, ratio);
    cache->put_picture(key, pic);
    cache->end_job(key);
    notifier->notify();
  };
  if (cache_->begin_job(key)) {
    if (wait) {
      // Painted on a worker all the same, so that a caller never paints tiles itself.
      QFuture<void> f = QtConcurrent::run(&cache_->pool(), job);
      f.waitForFinished();
      *missing = false;
      return cache_->pictures().get(key);
    }
    (void)QtConcurrent::run(&cache_->pool(), job);
  } else if (wait) {
    // Someone else is painting it: wait for that job rather than paint it twice.
    while (cache_->job_running(key)) QThread::msleep(1);
    auto pic = cache_->pictures().get(key);
    *missing = !pic;
    return pic;
  }
  return nullptr;
}

QImage MapRenderer::render(bool wait) {
  QImage image(QSize(int(std::lround(size_.width() * ratio_)), int(std::lround(size_.height() * ratio_))),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (!res_) return image;
  QPainter painter(&image);
  painter.scale(ratio_, ratio_);
  QSizeF size(size_);
  // Background layers cover the whole picture.
  for (const auto& layer : res_->style.layers) {
    if (layer.type != LayerType::Background || !layer.visible || !layer.in_zoom(camera_.zoom)) continue;
    EvalContext ctx{camera_.zoom, nullptr};
    painter.fillRect(QRectF(QPointF(0, 0), size),
                     color_of(layer.get("background-color", ctx), layer.get("background-opacity", ctx).as_number()));
  }
  std::vector<TileId> tiles = cover();
  int n = tiles.empty() ? 1 : 1 << tiles[0].z;
  // With wait, start every missing tile at once so that the workers share the frame.
  if (wait) {
    std::vector<QFuture<void>> jobs;
    for (const auto& t : tiles) {
      TileId wrapped{t.z, ((t.x % n) + n) % n, t.y};
      std::string key = picture_key(wrapped, camera_.zoom);
      if (cache_->pictures().get(key) || !cache_->begin_job(key)) continue;
      auto res = res_;
      TileCache* cache = cache_.get();
      double zoom = camera_.zoom, ratio = ratio_;
      jobs.push_back(QtConcurrent::run(&cache_->pool(), [res, cache, wrapped, zoom, ratio, key] {
        cache->put_picture(key, paint_tile(*res, *cache, wrapped, zoom, ratio));
        cache->end_job(key);
      }));
    }
    for (auto& j : jobs) j.waitForFinished();
  }
  QTransform to_screen = world_to_screen(camera_, size);
  std::vector<PlacedTile> placed;
  double tile_css = 512 * std::pow(2.0, camera_.zoom - (tiles.empty() ? 0 : tiles[0].z));
  // Draws a picture over the world square at `origin` (world pixels) of side `span`.
  auto draw_picture = [&](const TilePicture& pic, size_t band, QPointF origin, double span, const QRectF* clip) {
    double s = span / pic.css_size;
    QTransform tile_to_screen = QTransform::fromScale(s, s) * QTransform::fromTranslate(origin.x(), origin.y()) * to_screen;
    if (band >= pic.bands.size() || pic.bands[band].isNull()) return tile_to_screen;
    painter.save();
    if (clip) {
      // The clip is a world square: its picture outline, in the painter's CSS pixels.
      QPainterPath outline;
      outline.addPolygon(to_screen.map(QPolygonF(*clip)));
      painter.setClipPath(outline);
    }
    if (camera_.bearing == 0 && !clip) {
      // Edges on whole device pixels, so that neighbouring tiles meet without seams.
      QPointF tl = tile_to_screen.map(QPointF(0, 0)) * ratio_;
      QPointF br = tile_to_screen.map(QPointF(pic.css_size, pic.css_size)) * ratio_;
      QRect target(QPoint(int(std::lround(tl.x())), int(std::lround(tl.y()))),
                   QPoint(int(std::lround(br.x())) - 1, int(std::lround(br.y())) - 1));
      painter.resetTransform();
      painter.setRenderHint(QPainter::SmoothPixmapTransform, pic.zoom != camera_.zoom);
      painter.drawImage(target, pic.bands[band]);
    } else {
      painter.setTransform(QTransform::fromScale(1 / pic.ratio, 1 / pic.ratio) * tile_to_screen * painter.transform());
      painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
      painter.drawImage(QPointF(0, 0), pic.bands[band]);
    }
    painter.restore();
    return tile_to_screen;
  };
  // What each tile shows: its own picture, or an ancestor's clipped to it meanwhile.
  struct Shown {
    std::shared_ptr<const TilePicture> pic;
    QPointF origin;
    double span;
    std::optional<QRectF> clip;
  };
  std::vector<Shown> shown;
  for (const auto& t : tiles) {
    TileId wrapped{t.z, ((t.x % n) + n) % n, t.y};
    bool missing = false;
    auto pic = picture(wrapped, camera_.zoom, wait, &missing);
    if (pic) last_[wrapped] = pic;
    else if (auto it = last_.find(wrapped); it != last_.end()) pic = it->second;
    if (pic) {
      shown.push_back({pic, QPointF(t.x * tile_css, t.y * tile_css), tile_css, std::nullopt});
      continue;
    }
    bool found = false;
    for (int dz = 1; dz <= std::min(4, t.z) && !found; ++dz) {
      int na = 1 << (t.z - dz);
      int ax = t.x >> dz, ay = t.y >> dz;
      auto it = last_.find(TileId{t.z - dz, ((ax % na) + na) % na, ay});
      if (it == last_.end()) continue;
      double span = tile_css * (1 << dz);
      shown.push_back({it->second, QPointF(ax * span, ay * span), span, QRectF(t.x * tile_css, t.y * tile_css, tile_css, tile_css)});
      found = true;
    }
    // Zooming out: the four children painted before stand in, each on its quarter.
    if (!found && t.z < 24) {
      int nc = 1 << (t.z + 1);
      double span = tile_css / 2;
      for (int c = 0; c < 4; ++c) {
        int cx = 2 * t.x + (c & 1), cy = 2 * t.y + (c >> 1);
        auto it = last_.find(TileId{t.z + 1, ((cx % nc) + nc) % nc, cy});
        if (it == last_.end()) continue;
        shown.push_back({it->second, QPointF(cx * span, cy * span), span, QRectF(cx * span, cy * span, span, span)});
      }
    }
  }
  for (const auto& s : shown) {
    if (s.clip) continue;
    double k = s.span / s.pic->css_size;
    placed.push_back({s.pic.get(), QTransform::fromScale(k, k) * QTransform::fromTranslate(s.origin.x(), s.origin.y()) * to_screen});
  }
  std::vector<PlacedSymbol> symbols = place_symbols(placed, camera_, size);
  // Band by band: the band's layers from every tile, then the symbols that follow them.
  std::vector<int> bands = layer_bands(res_->style);
  int band_count = bands.empty() ? 0 : bands.back() + 1;
  for (int band = 0; band < band_count; ++band) {
    for (const auto& s : shown) draw_picture(*s.pic, size_t(band), s.origin, s.span, s.clip ? &*s.clip : nullptr);
    int first = int(std::find(bands.begin(), bands.end(), band) - bands.begin());
    int last = int(std::find(bands.begin(), bands.end(), band + 1) - bands.begin()) - 1;
    draw_symbols(painter, symbols, first, last);
  }
  // Forget pictures of tiles far from view.
  if (last_.size() > 256) last_.clear();
  return image;
}

}  // namespace navorin::maplibre
