#include "render/map_renderer.h"

#include <QPainter>
#include <QtConcurrent/QtConcurrent>
#include <cmath>
#include <filesystem>

namespace navorin::maplibre {

QColor color_of(const Value& v, double opacity);

MapRenderer::MapRenderer(std::shared_ptr<TileCache> cache) : cache_(cache ? cache : std::make_shared<TileCache>()) {}

MapRenderer::~MapRenderer() = default;

Result<void> MapRenderer::set_style_text(const std::string& text, const std::string& base_dir) {
  auto style = Style::parse(text);
  if (!style) return style.error();
  warnings_ = style->warnings;
  res_ = build_resources(std::move(*style), base_dir, ratio_, &warnings_);
  last_.clear();
  return {};
}

Result<void> MapRenderer::set_style_file(const std::string& path) {
  auto text = read_file(path);
  if (!text) return text.error();
  return set_style_text(*text, std::filesystem::path(path).parent_path().string());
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
  auto cache = cache_;
  double ratio = ratio_;
  auto job = [res, cache, id, zoom, ratio, key, cb = on_tile_ready]() {
    auto pic = paint_tile(*res, *cache, id, zoom, ratio);
    cache->pictures().put(key, pic);
    cache->end_job(key);
    if (cb) cb();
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
    while (!cache_->pictures().get(key)) QThread::msleep(1);
    *missing = false;
    return cache_->pictures().get(key);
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
      auto cache = cache_;
      double zoom = camera_.zoom, ratio = ratio_;
      jobs.push_back(QtConcurrent::run(&cache_->pool(), [res, cache, wrapped, zoom, ratio, key] {
        cache->pictures().put(key, paint_tile(*res, *cache, wrapped, zoom, ratio));
        cache->end_job(key);
      }));
    }
    for (auto& j : jobs) j.waitForFinished();
  }
  QTransform to_screen = world_to_screen(camera_, size);
  std::vector<PlacedTile> placed;
  std::vector<std::shared_ptr<const TilePicture>> keep;
  double tile_css = 512 * std::pow(2.0, camera_.zoom - (tiles.empty() ? 0 : tiles[0].z));
  for (const auto& t : tiles) {
    TileId wrapped{t.z, ((t.x % n) + n) % n, t.y};
    bool missing = false;
    auto pic = picture(wrapped, camera_.zoom, wait, &missing);
    if (pic) last_[wrapped] = pic;
    else if (auto it = last_.find(wrapped); it != last_.end()) pic = it->second;
    if (!pic) continue;
    keep.push_back(pic);
    // Tile CSS pixels (of the picture's own zoom) to the screen.
    double s = tile_css / pic->css_size;
    QTransform tile_to_world = QTransform::fromScale(s, s) * QTransform::fromTranslate(t.x * tile_css, t.y * tile_css);
    QTransform tile_to_screen = tile_to_world * to_screen;
    if (camera_.bearing == 0) {
      // Edges on whole device pixels, so that neighbouring tiles meet without seams.
      QPointF tl = tile_to_screen.map(QPointF(0, 0)) * ratio_;
      QPointF br = tile_to_screen.map(QPointF(pic->css_size, pic->css_size)) * ratio_;
      QRect target(QPoint(int(std::lround(tl.x())), int(std::lround(tl.y()))),
                   QPoint(int(std::lround(br.x())) - 1, int(std::lround(br.y())) - 1));
      painter.save();
      painter.resetTransform();
      painter.setRenderHint(QPainter::SmoothPixmapTransform, pic->zoom != camera_.zoom);
      painter.drawImage(target, pic->image);
      painter.restore();
    } else {
      painter.save();
      painter.setTransform(QTransform::fromScale(1 / pic->ratio, 1 / pic->ratio) * tile_to_screen * painter.transform());
      painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
      painter.drawImage(QPointF(0, 0), pic->image);
      painter.restore();
    }
    placed.push_back({pic.get(), tile_to_screen});
  }
  draw_symbols(painter, placed, camera_, size);
  // Forget pictures of tiles far from view.
  if (last_.size() > 256) last_.clear();
  return image;
}

}  // namespace navorin::maplibre
