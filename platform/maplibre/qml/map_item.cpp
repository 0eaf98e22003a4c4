#include "map_item.h"

#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTransformNode>
#include <QtConcurrent/QtConcurrent>
#include <cmath>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace navorin::maplibre {

namespace {

constexpr double kMaxLatitude = 85.051128779806604;
constexpr int kLiveDataMs = 200;
// Live GeoJSON data longer than this (the ships of a busy harbour) is parsed and indexed on a
// worker, so that the frames of a pan go on meanwhile; shorter data is put in at once.
constexpr size_t kDataOffThreadBytes = 32 * 1024;

// A file path from a file or qrc address, or a plain path.
QString path_of(const QString& address) {
  QUrl url(address);
  if (url.isLocalFile()) return url.toLocalFile();
  if (url.scheme() == QStringLiteral("qrc")) return QStringLiteral(":") + url.path();
  return address;
}

std::atomic<int> texture_uploads{0};
// Map items alive: when the last goes, the shared cache's painters are stopped, so that none
// draws text after the application (and its fonts) are gone.
std::atomic<int> live_items{0};
// Every window's textures together, for the memory figures.
std::atomic<long long> texture_bytes{0}, texture_count{0};

// The textures of pictures, shared by the maps of one window: its render thread makes,
// uses and deletes them. A texture that a map shows is pinned; the others go, least
// lately used first, once they hold too much memory.
class TextureStore {
 public:
  static std::shared_ptr<TextureStore> of(QQuickWindow* window) {
    std::lock_guard lock(registry_mutex_);
    for (auto it = registry_.begin(); it != registry_.end();) it = it->second.expired() ? registry_.erase(it) : std::next(it);
    auto& slot = registry_[window];
    auto store = slot.lock();
    if (!store) {
      store = std::make_shared<TextureStore>(window);
      slot = store;
    }
    return store;
  }
  // A window's store if its maps have drawn, held weakly: the last owner must be the render thread.
  static std::weak_ptr<TextureStore> find(QQuickWindow* window) {
    std::lock_guard lock(registry_mutex_);
    auto it = registry_.find(window);
    return it == registry_.end() ? std::weak_ptr<TextureStore>() : it->second;
  }
  explicit TextureStore(QQuickWindow* w) : window_(w) {}
  ~TextureStore() {
    for (auto& [key, t] : textures_) delete t.texture;
    texture_bytes -= static_cast<long long>(bytes_);
    texture_count -= static_cast<long long>(textures_.size());
  }

  QSGTexture* get(const QImage& image, bool atlas, bool opaque, bool transient = false) {
    if (image.isNull()) return nullptr;
    auto it = textures_.find(image.cacheKey());
    if (it != textures_.end()) {
      it->second.used = ++clock_;
      it->second.transient = it->second.transient && transient;
      return it->second.texture;
    }
    // Opaque pictures are drawn without blending: far less work for a software rasteriser.
    QQuickWindow::CreateTextureOptions options = opaque ? QQuickWindow::TextureIsOpaque : QQuickWindow::TextureHasAlphaChannel;
    if (atlas) options |= QQuickWindow::TextureCanUseAtlas;
    QSGTexture* t = window_->createTextureFromImage(image, options);
    if (!t) return nullptr;
    ++texture_uploads;
    size_t bytes = size_t(image.sizeInBytes());
    textures_[image.cacheKey()] = {t, ++clock_, bytes, 0, transient};
    bytes_ += bytes;
    texture_bytes += static_cast<long long>(bytes);
    ++texture_count;
    return t;
  }
  void pin(qint64 key, int by) {
    auto it = textures_.find(key);
    if (it == textures_.end()) return;
    it->second.pins += by;
    // Nobody shows it any more: a live picture will not be shown again.
    if (it->second.pins <= 0 && it->second.transient) drop(it);
  }
  // The maps out of sight: what none shows goes. A hidden chart kept a cache's worth through the
  // still pages, as full as its last pans had left it; the pictures stay, to upload again.
  void release_unshown() {
    for (auto it = textures_.begin(); it != textures_.end();) it = it->second.pins > 0 ? std::next(it) : drop(it);
  }
  void trim() {
    if (bytes_ <= kBudget && textures_.size() <= 4096) return;
    std::vector<std::pair<uint64_t, qint64>> old;
    for (auto& [key, t] : textures_)
      if (t.pins <= 0) old.push_back({t.used, key});
    std::sort(old.begin(), old.end());
    for (const auto& [used, key] : old) {
      if (bytes_ <= kBudget * 3 / 4 && textures_.size() <= 3072) break;
      drop(textures_.find(key));
    }
  }

 private:
  static inline std::mutex registry_mutex_;
  static inline std::map<QQuickWindow*, std::weak_ptr<TextureStore>> registry_;
  struct Texture {
    QSGTexture* texture;
    uint64_t used;
    size_t bytes;
    int pins;
    bool transient;
  };
  using Textures = std::unordered_map<qint64, Texture>;
  Textures::iterator drop(Textures::iterator it) {
    texture_bytes -= static_cast<long long>(it->second.bytes);
    --texture_count;
    bytes_ -= it->second.bytes;
    delete it->second.texture;
    return textures_.erase(it);
  }
  static constexpr size_t kBudget = size_t(48) << 20;
  QQuickWindow* window_;
  Textures textures_;
  size_t bytes_ = 0;
  uint64_t clock_ = 0;
};

// The scene graph's side of a map: nodes reused from frame to frame (backgrounds, then one
// transformed image per picture or symbol) over the window's shared textures.
class MapNode : public QSGNode {
 public:
  explicit MapNode(QQuickWindow* w) : window_(w), store_(TextureStore::of(w)) {
    appendChildNode(&backs_);
    appendChildNode(&quads_);
    backs_.setFlag(OwnedByParent, false);
    quads_.setFlag(OwnedByParent, false);
  }
  ~MapNode() override {
    backs_.removeAllChildNodes();
    quads_.removeAllChildNodes();
    removeAllChildNodes();
    for (auto* r : rects_) delete r;
    for (auto& q : pool_) delete q.transform;
    for (qint64 key : shown_) store_->pin(key, -1);
  }

  void begin_frame() {
    used_rects_ = 0;
    used_quads_ = 0;
    showing_.clear();
  }
  void background(QRectF rect, QColor color) {
    if (used_rects_ == rects_.size()) {
      rects_.push_back(window_->createRectangleNode());
      backs_.appendChildNode(rects_.back());
    }
    QSGRectangleNode* r = rects_[used_rects_++];
    if (r->rect() != rect) r->setRect(rect);
    if (r->color() != color) r->setColor(color);
  }
  // An image drawn into `rect` (in the transform's units) from `source` (image pixels).
  // `transient`: a picture of live layers, whose texture goes as soon as no map shows it.
  void quad(const QImage& image, bool atlas, const QTransform& transform, QRectF rect, QRectF source, bool smooth,
            bool opaque = false, bool transient = false) {
    QSGTexture* t = store_->get(image, atlas, opaque, transient);
    if (!t) return;
    showing_.insert(image.cacheKey());
    if (used_quads_ == pool_.size()) {
      Quad q{new QSGTransformNode, window_->createImageNode()};
      q.image->setOwnsTexture(false);
      q.transform->appendChildNode(q.image);
      q.transform->setFlag(OwnedByParent, false);
      pool_.push_back(q);
    }
    Quad& q = pool_[used_quads_];
    bool append = used_quads_ >= shown_quads_;
    ++used_quads_;
    QMatrix4x4 m(transform);
    if (q.transform->matrix() != m) q.transform->setMatrix(m);
    if (q.image->texture() != t) q.image->setTexture(t);
    if (q.image->rect() != rect) q.image->setRect(rect);
    if (q.image->sourceRect() != source) q.image->setSourceRect(source);
    QSGTexture::Filtering f = smooth ? QSGTexture::Linear : QSGTexture::Nearest;
    if (q.image->filtering() != f) q.image->setFiltering(f);
    // Only a node with its texture goes into the tree: renderers read it at once.
    if (append) quads_.appendChildNode(q.transform);
  }
  void end_frame() {
    while (shown_quads_ > used_quads_) quads_.removeChildNode(pool_[--shown_quads_].transform);
    shown_quads_ = used_quads_;
    // Spare background rectangles stay, empty: how many a frame needs changes with the pictures
    // shown, and nodes coming and going make the scene graph rebuild its batches.
    for (size_t i = used_rects_; i < rects_.size(); ++i)
      if (!rects_[i]->rect().isEmpty()) rects_[i]->setRect(QRectF());
    while (rects_.size() > std::max<size_t>(used_rects_, kSpareRects)) {
      backs_.removeChildNode(rects_.back());
      delete rects_.back();
      rects_.pop_back();
    }
    // What this map shows stays; what it showed before may go, if no other map shows it.
    for (qint64 key : showing_)
      if (!shown_.count(key)) store_->pin(key, 1);
    for (qint64 key : shown_)
      if (!showing_.count(key)) store_->pin(key, -1);
    shown_.swap(showing_);
    store_->trim();
  }

 private:
  struct Quad {
    QSGTransformNode* transform;
    QSGImageNode* image;
  };
  static constexpr size_t kSpareRects = 64;
  QQuickWindow* window_;
  std::shared_ptr<TextureStore> store_;
  // Transform nodes, not plain ones: the software renderer places a node added later by the
  // state of its parent, and keeps that state only for transform, clip and opacity nodes.
  QSGTransformNode backs_, quads_;
  std::vector<QSGRectangleNode*> rects_;
  std::vector<Quad> pool_;
  size_t used_rects_ = 0, used_quads_ = 0, shown_quads_ = 0;
  std::unordered_set<qint64> shown_, showing_;
};

// A screen position on the nearest device pixel edge. The small bias makes an edge that two
// tiles compute a hair apart either side of a half pixel round the same way.
double snap(double v, double dpr) { return std::floor(v * dpr + 0.5 + 1e-6) / dpr; }

QTransform at_angle(QPointF at, double degrees) {
  QTransform t;
  t.translate(at.x(), at.y());
  if (degrees != 0) t.rotate(degrees);
  return t;
}

}  // namespace

int MapLibreItem::textureUploads() const { return texture_uploads.load(); }

QString MapLibreItem::memoryFigures() {
  auto cache = sharedCache();
  auto mib = [](double bytes) { return bytes / double(1 << 20); };
  return QStringLiteral("pictures %1 MiB (%2), live pictures %3 MiB (%4), tile data %5 MiB (%6), live tile data %7 MiB (%8), textures %9 MiB (%10)")
      .arg(mib(double(cache->pictures().cost())), 0, 'f', 1)
      .arg(cache->pictures().size())
      .arg(mib(double(cache->live_pictures().cost())), 0, 'f', 1)
      .arg(cache->live_pictures().size())
      .arg(mib(double(cache->data_cache().cost())), 0, 'f', 1)
      .arg(cache->data_cache().size())
      .arg(mib(double(cache->live_data_cache().cost())), 0, 'f', 1)
      .arg(cache->live_data_cache().size())
      .arg(mib(double(texture_bytes.load())), 0, 'f', 1)
      .arg(texture_count.load());
}

std::shared_ptr<TileCache> MapLibreItem::sharedCache() {
  // Never destroyed: a renderer held by a worker may outlive the program's statics. Its
  // painters are stopped instead when the last map item goes.
  static auto* cache = [] {
    auto* c = new std::shared_ptr<TileCache>(std::make_shared<TileCache>());
    (*c)->set_symbol_sprites(true);
    return c;
  }();
  return *cache;
}

MapLibreItem::MapLibreItem(QQuickItem* parent) : QQuickItem(parent), cache_(sharedCache()) {
  ++live_items;
  setFlag(ItemHasContents, true);
  setClip(true);
  ease_timer_.setInterval(16);
  settle_timer_.setSingleShot(true);
  settle_timer_.setInterval(200);
  connect(&settle_timer_, &QTimer::timeout, this, [this] {
    // After a single step the frame shown is already at the zoom itself.
    if (!zooming_) return;
    zooming_ = false;
    update();
  });
  connect(&ease_timer_, &QTimer::timeout, this, &MapLibreItem::easeStep);
  data_timer_.setSingleShot(true);
  connect(&data_timer_, &QTimer::timeout, this, &MapLibreItem::applyPendingData);
}

MapLibreItem::~MapLibreItem() {
  if (renderer_) renderer_->set_on_tile_ready({});
  renderer_.reset();
  if (--live_items == 0) cache_->stop_work();
}

void MapLibreItem::setStyle(const QUrl& url) {
  if (url == style_) return;
  style_ = url;
  emit styleChanged();
  if (loaded_) {
    loaded_ = false;
    emit styleLoadedChanged();
  }
  loadStyle();
}

void MapLibreItem::loadStyle() {
  quint64 serial = ++load_serial_;
  load_waits_for_window_ = false;
  if (style_.isEmpty()) {
    if (renderer_) renderer_->set_on_tile_ready({});
    renderer_.reset();
    update();
    return;
  }
  // Without a window yet the pixel ratio is unknown: the load starts when the item has one.
  if (!window()) {
    load_waits_for_window_ = true;
    return;
  }
  load_clock_.start();
  QString path = path_of(style_.toString());
  double ratio = window()->effectiveDevicePixelRatio();
  load_ratio_ = ratio;
  auto cache = cache_;
  // Reading the document and opening its tile sets happens on a worker.
  QtConcurrent::run([cache, path, ratio]() -> std::pair<std::shared_ptr<MapRenderer>, QString> {
    auto r = std::make_shared<MapRenderer>(cache);
    r->set_size(QSize(512, 512), ratio);
    Result<void> ok;
    if (path.startsWith(QLatin1Char(':'))) {
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly)) return {nullptr, file.errorString()};
      ok = r->set_style_text(file.readAll().toStdString(), std::string());
    } else {
      // An outside file: read bounded, regular files only, its addresses kept to its folder.
      ok = r->set_style_file(QFile::encodeName(path).toStdString());
    }
    if (!ok) return {nullptr, QString::fromStdString(ok.message())};
    return {r, QString()};
  }).then(this, [this, serial](std::pair<std::shared_ptr<MapRenderer>, QString> result) {
    styleReady(std::move(result.first), serial, result.second);
  });
}

void MapLibreItem::styleReady(std::shared_ptr<MapRenderer> next, quint64 serial, QString error) {
  if (serial != load_serial_) return;  // a newer style was asked for meanwhile
  if (!next) {
    qWarning("MapLibre: cannot load the style %s: %s", qPrintable(style_.toString()), qPrintable(error));
    return;
  }
  if (renderer_) renderer_->set_on_tile_ready({});
  renderer_ = std::move(next);
  auto flag = tile_ready_;
  // Called from workers: one queued request per frame at most.
  renderer_->set_on_tile_ready([flag, this] {
    if (!flag->exchange(true)) QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
  });
  applyAll();
  loaded_ = true;
  waiting_complete_ = true;
  emit styleLoadedChanged();
  update();
}

void MapLibreItem::setCamera(const Camera& c) {
  Camera next = c;
  if (!std::isfinite(next.latitude) || !std::isfinite(next.longitude) || !std::isfinite(next.zoom) ||
      !std::isfinite(next.bearing))
    return;
  next.latitude = std::clamp(next.latitude, -kMaxLatitude, kMaxLatitude);
  next.zoom = std::clamp(next.zoom, 0.0, 24.0);
  bool moved = next.latitude != camera_.latitude || next.longitude != camera_.longitude;
  bool zoomed = next.zoom != camera_.zoom;
  bool turned = next.bearing != camera_.bearing;
  camera_ = next;
  // A single step (a button, a wheel notch) is painted at once; a run of them in steps. Zooms
  // set before the map has drawn anything (its own start, the window's restored view) are no
  // run: counted as one, the first frames showed pictures painted at a stepped zoom, painted
  // and uploaded again at the zoom itself a moment later.
  if (zoomed && drawn_) {
    if (settle_timer_.isActive()) zooming_ = true;
    settle_timer_.start();
  }
  if (moved) emit coordinateChanged();
  if (zoomed) emit zoomLevelChanged();
  if (moved || zoomed || turned) update();
}

void MapLibreItem::setCoordinate(const QVariantList& c) {
  if (c.size() < 2) return;
  stopEase();
  Camera next = camera_;
  next.latitude = c[0].toDouble();
  next.longitude = c[1].toDouble();
  setCamera(next);
}

void MapLibreItem::setZoomLevel(double zoom) {
  stopEase();
  Camera next = camera_;
  next.zoom = zoom;
  setCamera(next);
}

void MapLibreItem::easeTo(const QVariantMap& camera, const QVariantMap& options) {
  stopEase();
  Camera target = camera_;
  if (camera.contains(QStringLiteral("center"))) {
    QVariantList c = camera.value(QStringLiteral("center")).toList();
    if (c.size() >= 2) {
      target.latitude = c[0].toDouble();
      target.longitude = c[1].toDouble();
    }
  }
  if (camera.contains(QStringLiteral("zoom"))) target.zoom = camera.value(QStringLiteral("zoom")).toDouble();
  if (camera.contains(QStringLiteral("bearing"))) target.bearing = camera.value(QStringLiteral("bearing")).toDouble();
  double ms = options.value(QStringLiteral("duration"), 0).toDouble();
  if (!(ms > 0)) {
    setCamera(target);
    return;
  }
  ease_from_ = camera_;
  ease_to_ = target;
  // The shorter way round for the bearing.
  ease_to_.bearing = ease_from_.bearing + std::remainder(target.bearing - ease_from_.bearing, 360.0);
  ease_ms_ = ms;
  ease_clock_.start();
  ease_timer_.start();
}

void MapLibreItem::stopEase() { ease_timer_.stop(); }

void MapLibreItem::easeStep() {
  double t = std::clamp(ease_clock_.elapsed() / ease_ms_, 0.0, 1.0);
  double e = 1 - std::pow(1 - t, 3);
  QPointF a = world_pixel(ease_from_.latitude, ease_from_.longitude, 0);
  QPointF b = world_pixel(ease_to_.latitude, ease_to_.longitude, 0);
  Camera c;
  world_position(a + (b - a) * e, 0, &c.latitude, &c.longitude);
  c.zoom = ease_from_.zoom + (ease_to_.zoom - ease_from_.zoom) * e;
  c.bearing = ease_from_.bearing + (ease_to_.bearing - ease_from_.bearing) * e;
  if (t >= 1) {
    ease_timer_.stop();
    c = ease_to_;
    c.bearing = std::remainder(c.bearing, 360.0);
  }
  setCamera(c);
}

void MapLibreItem::pan(const QPointF& offset) {
  stopEase();
  setCamera(pan_camera(camera_, QSizeF(width(), height()), offset));
}

void MapLibreItem::scale(double factor, const QPointF& centre) {
  stopEase();
  setCamera(scale_camera(camera_, QSizeF(width(), height()), factor, centre));
}

void MapLibreItem::addStyleParameter(StyleParameter* p) {
  if (!p) return;
  for (const auto& q : parameters_)
    if (q == p) return;
  parameters_.append(p);
  p->watch();
  connect(p, &StyleParameter::changed, this, [this, p](const QString& name) {
    if (!renderer_) return;
    if (name == QStringLiteral("data") && qobject_cast<SourceParameter*>(p) &&
        static_cast<SourceParameter*>(p)->type() == QStringLiteral("geojson")) {
      applyData(p);
      return;
    }
    if (!apply(p)) {
      if (!dormant_.contains(p)) dormant_.append(p);
    } else {
      retryDormant();
    }
    update();
  });
  connect(p, &QObject::destroyed, this, [this, p] {
    parameters_.removeAll(nullptr);
    dormant_.removeAll(nullptr);
    images_.erase(p);
    data_serial_.erase(p);
    data_applied_.erase(p);
  });
  if (!renderer_) return;
  if (!apply(p)) dormant_.append(p);
  else retryDormant();
  update();
}

void MapLibreItem::applyData(StyleParameter* p) {
  if (!pending_data_.contains(p)) pending_data_.append(p);
  // Out of sight the data waits and only the latest goes in when the map shows again: a hidden
  // chart took in every update of the boat, its track and the layers through the still pages.
  if (!isVisible() || data_timer_.isActive()) return;
  qint64 since = data_clock_.isValid() ? data_clock_.elapsed() : kLiveDataMs;
  if (since >= kLiveDataMs) {
    applyPendingData();
    return;
  }
  data_timer_.start(int(kLiveDataMs - since));
}

void MapLibreItem::applyPendingData() {
  if (!isVisible()) return;
  data_clock_.start();
  auto pending = std::move(pending_data_);
  pending_data_.clear();
  if (!renderer_) return;
  for (const auto& p : pending) {
    if (!p || !parameters_.contains(p)) continue;
    if (auto* s = qobject_cast<SourceParameter*>(p.data())) {
      if (s->styleId().isEmpty()) continue;
      const QVariantMap values = s->values();
      // Long text (the ships) is even turned into UTF-8 on the worker: for a busy harbour
      // that alone took a millisecond of the GUI thread at every update.
      const QVariant data = values.value(QStringLiteral("data"));
      if (data.typeId() == QMetaType::QString && size_t(data.toString().size()) > kDataOffThreadBytes) {
        QVariantMap wanted;
        for (const char* key : {"type", "data", "maxzoom", "tolerance", "buffer"})
          if (auto it = values.find(QString::fromLatin1(key)); it != values.end()) wanted.insert(it.key(), it.value());
        prepareData(s, std::move(wanted));
        continue;
      }
      putSource(s, sourceInfo(values));
      continue;
    }
    if (!apply(p) && !dormant_.contains(p)) dormant_.append(p);
  }
  retryDormant();
  update();
}

void MapLibreItem::prepareData(SourceParameter* p, QVariantMap values) {
  // Results come back in any order: one older than the data last put in is dropped.
  quint64 serial = ++data_serial_[p];
  std::string id = p->styleId().toStdString();
  std::weak_ptr<MapRenderer> for_renderer = renderer_;
  struct Prepared {
    std::shared_ptr<MapRenderer::PreparedSource> source;
    std::string error;
  };
  QtConcurrent::run([id, values = std::move(values)]() {
    auto r = MapRenderer::prepare_source(id, sourceInfo(values));
    return r ? Prepared{*r, {}} : Prepared{nullptr, r.message()};
  }).then(this, [this, p = QPointer<SourceParameter>(p), serial, for_renderer, id](Prepared prepared) {
    if (!p || !parameters_.contains(p) || !renderer_ || for_renderer.lock() != renderer_) return;
    quint64& applied = data_applied_[p];
    if (serial <= applied) return;
    applied = serial;
    // What the update replaces (the last data, its index of features) goes on a worker: freed
    // here it stopped the GUI thread for milliseconds with every update of many ships.
    auto replaced = renderer_->resources();
    auto r = prepared.source ? renderer_->add_source(std::move(*prepared.source)) : Result<void>(Error{prepared.error});
    if (!r) qWarning("MapLibre: %s: %s", id.c_str(), r.message().c_str());
    cache_->pool().start([replaced = std::move(replaced), rest = std::move(prepared.source)]() mutable {
      replaced.reset();
      rest.reset();
    });
    retryDormant();
    update();
  });
}

void MapLibreItem::removeStyleParameter(StyleParameter* p) {
  if (!p || !parameters_.contains(p)) return;
  disconnect(p, nullptr, this, nullptr);
  parameters_.removeAll(p);
  dormant_.removeAll(p);
  images_.erase(p);
  data_serial_.erase(p);
  data_applied_.erase(p);
  if (!renderer_) return;
  std::string id = p->styleId().toStdString();
  // Removing a source that layers still use is fine: they draw nothing.
  if (qobject_cast<LayerParameter*>(p)) {
    renderer_->remove_layer(id);
  } else if (qobject_cast<SourceParameter*>(p)) {
    renderer_->remove_source(id);
  } else if (qobject_cast<FilterParameter*>(p)) {
    // The layer keeps what a reload would give it: the style's filter, then the filters of
    // the objects still added, in their order.
    renderer_->reset_filter(id);
    for (const auto& q : parameters_) {
      if (!q || q->styleId() != p->styleId()) continue;
      if (qobject_cast<FilterParameter*>(q)) {
        apply(q);
      } else if (qobject_cast<LayerParameter*>(q)) {
        QVariant f = q->values().value(QStringLiteral("filter"));
        if (f.isValid() && !f.isNull()) (void)renderer_->set_filter(id, json_from_variant(f));  // checked when added
      }
    }
  }
  update();
}

void MapLibreItem::applyAll() {
  dormant_.clear();
  parameters_.removeAll(nullptr);
  for (const auto& p : parameters_)
    if (!apply(p)) dormant_.append(p);
  retryDormant();
}

void MapLibreItem::retryDormant() {
  // A filter may wait for a layer another object adds: try until nothing more applies.
  bool progress = true;
  while (progress && !dormant_.isEmpty()) {
    progress = false;
    for (qsizetype i = 0; i < dormant_.size();) {
      if (!dormant_[i] || apply(dormant_[i])) {
        dormant_.removeAt(i);
        progress = true;
      } else {
        ++i;
      }
    }
  }
}

void MapLibreItem::putSource(StyleParameter* p, const nlohmann::json& info) {
  // Data put in here is the latest: a result still being prepared from older data is dropped.
  data_applied_[p] = ++data_serial_[p];
  if (auto r = renderer_->add_source(p->styleId().toStdString(), info); !r)
    qWarning("MapLibre: %s: %s", qPrintable(p->styleId()), r.message().c_str());
}

nlohmann::json MapLibreItem::sourceInfo(const QVariantMap& values) {
  nlohmann::json info = {{"type", values.value(QStringLiteral("type")).toString().toStdString()}};
  nlohmann::json data = json_from_variant(values.value(QStringLiteral("data")));
  if (data.is_null() || (data.is_string() && data.get_ref<const std::string&>().empty()))
    data = {{"type", "FeatureCollection"}, {"features", nlohmann::json::array()}};
  info["data"] = std::move(data);
  for (const char* key : {"maxzoom", "tolerance", "buffer"}) {
    QVariant v = values.value(QString::fromLatin1(key));
    if (v.isValid() && v.canConvert<double>()) info[key] = v.toDouble();
  }
  return info;
}

bool MapLibreItem::apply(StyleParameter* p) {
  if (!p || !renderer_) return true;
  const std::string id = p->styleId().toStdString();
  if (id.empty()) return true;
  const QVariantMap values = p->values();
  auto report = [&](const Result<void>& r) {
    if (!r) qWarning("MapLibre: %s: %s", id.c_str(), r.message().c_str());
  };
  // Values are read by name, so that a property the QML object declares again wins.
  const QString type = values.value(QStringLiteral("type")).toString();
  if (auto* s = qobject_cast<SourceParameter*>(p)) {
    if (type == QStringLiteral("image")) {
      applyImageSource(s, values);
      return true;
    }
    putSource(p, sourceInfo(values));
    return true;
  }
  if (qobject_cast<LayerParameter*>(p)) {
    // An object that restyles a layer of the style (no source of its own) waits, without a
    // word, for a style that has that layer: the window names the chart set's layers before
    // the chart set's style has loaded.
    const QVariant source = values.value(QStringLiteral("source"));
    if ((!source.isValid() || source.isNull() || source.toString().isEmpty()) && type != QStringLiteral("background") &&
        !renderer_->has_layer(id))
      return false;
    nlohmann::json layer = {{"id", id}, {"type", type.toStdString()}};
    auto copy = [&](const char* from, const char* to) {
      QVariant v = values.value(QString::fromLatin1(from));
      if (!v.isValid() || v.isNull()) return;
      nlohmann::json j = json_from_variant(v);
      if (!j.is_null()) layer[to] = j;
    };
    copy("source", "source");
    copy("sourceLayer", "source-layer");
    copy("minzoom", "minzoom");
    copy("maxzoom", "maxzoom");
    copy("filter", "filter");
    copy("layout", "layout");
    copy("paint", "paint");
    for (const char* group : {"layout", "paint"})
      if (layer.contains(group) && !layer[group].is_object()) layer.erase(group);
    report(renderer_->add_layer(layer));
    return true;
  }
  if (qobject_cast<FilterParameter*>(p)) {
    if (!renderer_->has_layer(id)) return false;
    report(renderer_->set_filter(id, json_from_variant(values.value(QStringLiteral("expression")))));
    return true;
  }
  if (qobject_cast<ImageParameter*>(p)) {
    QVariant sv = values.value(QStringLiteral("source"));
    QString source = sv.typeId() == QMetaType::QUrl ? sv.toUrl().toString() : sv.toString();
    QImage image(path_of(source));
    if (image.isNull()) {
      qWarning("MapLibre: %s: cannot read the picture %s", id.c_str(), qPrintable(source));
      return true;
    }
    renderer_->add_image(id, image, 1);
    return true;
  }
  return true;
}

void MapLibreItem::applyImageSource(SourceParameter* p, const QVariantMap& values) {
  const std::string id = p->styleId().toStdString();
  QVariantList list = values.value(QStringLiteral("coordinates")).toList();
  std::array<std::array<double, 2>, 4> corners{};
  if (list.size() != 4) {
    qWarning("MapLibre: %s: an image source needs four [lon, lat] corners", id.c_str());
    return;
  }
  for (int k = 0; k < 4; ++k) {
    QVariantList c = list[k].toList();
    if (c.size() < 2) {
      qWarning("MapLibre: %s: an image source needs four [lon, lat] corners", id.c_str());
      return;
    }
    corners[size_t(k)] = {c[0].toDouble(), c[1].toDouble()};
  }
  QVariant u = values.value(QStringLiteral("url"));
  QString url = u.typeId() == QMetaType::QUrl ? u.toUrl().toString() : u.toString();
  ImageState& state = images_[p];
  // New corners apply at once, to the picture shown now.
  if (!state.image.isNull()) renderer_->add_image_source(id, state.image, corners);
  if (url == state.shown_url || url == state.loading_url || url.isEmpty()) return;
  // A new picture loads in the background; the old one stays until it is ready.
  state.loading_url = url;
  QPointer<StyleParameter> guard(p);
  QString path = path_of(url);
  QtConcurrent::run([path] { return QImage(path); }).then(this, [this, guard, url](QImage image) {
    if (!guard || !parameters_.contains(guard)) return;
    auto it = images_.find(guard.data());
    if (it == images_.end() || it->second.loading_url != url) return;
    it->second.loading_url.clear();
    if (image.isNull()) {
      qWarning("MapLibre: %s: cannot read the picture %s", qPrintable(guard->styleId()), qPrintable(url));
      return;
    }
    it->second.image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    it->second.shown_url = url;
    if (renderer_) apply(guard);
    update();
  });
}

void MapLibreItem::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  if (now.size() != before.size()) update();
}

void MapLibreItem::releaseResources() {}

void MapLibreItem::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickItem::itemChange(change, value);
  if (change == ItemSceneChange && value.window && load_waits_for_window_) loadStyle();
  if (change == ItemVisibleHasChanged && value.boolValue && !pending_data_.isEmpty()) {
    data_timer_.stop();
    applyPendingData();
  }
  // The store is the render thread's: what no map shows goes there, in a job of its own, since a
  // still page draws no frame.
  if (change == ItemVisibleHasChanged && !value.boolValue && window())
    if (auto store = TextureStore::find(window()); !store.expired())
      window()->scheduleRenderJob(QRunnable::create([store] {
        if (auto s = store.lock()) s->release_unshown();
      }), QQuickWindow::NoStage);
  // Another pixel ratio wants the sprite sheets made for it: the style loads again.
  if (change == ItemDevicePixelRatioHasChanged && renderer_ && window() &&
      window()->effectiveDevicePixelRatio() != load_ratio_)
    loadStyle();
}

QSGNode* MapLibreItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  auto* node = static_cast<MapNode*>(old);
  QSize size(int(std::lround(width())), int(std::lround(height())));
  if (!renderer_ || size.isEmpty() || !window()) {
    delete node;
    return nullptr;
  }
  if (!node) node = new MapNode(window());
  drawn_ = true;
  tile_ready_->store(false);
  double dpr = window()->effectiveDevicePixelRatio();
  renderer_->set_size(size, dpr);
  renderer_->set_camera(camera_);
  // While a pinch goes on, pictures are painted at every half zoom and scaled between (at most
  // 1.41 times, a little soft until the pinch ends): a quarter step painted the screen's tiles
  // twice as often, and on a small board those paints took the frames' cores.
  renderer_->set_paint_zoom_step(zooming_ ? 0.5 : 0);
  // A few tiles' new pictures per frame, so that a zoom step never uploads a screenful at once.
  renderer_->set_fresh_picture_limit(4);
  FramePlan frame = renderer_->plan(false);
  if (frame.deferred) QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
  complete_ = frame.complete;
  if (complete_ && waiting_complete_) {
    waiting_complete_ = false;
    QMetaObject::invokeMethod(this, &MapLibreItem::firstCompleteFrame, Qt::QueuedConnection);
  }

  node->begin_frame();
  bool upright = camera_.bearing == 0;
  // Backgrounds only where no opaque part of a chart picture hides them, and a clear one not at
  // all: for a software rasteriser each is a fill of the whole map.
  std::vector<QColor> backgrounds;
  for (const QColor& c : frame.backgrounds)
    if (c.alphaF() > 0) backgrounds.push_back(c);
  if (!backgrounds.empty()) {
    QRegion bare = bare_region(frame, QSize(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr))), dpr, upright);
    for (const QColor& c : backgrounds)
      for (const QRect& r : bare) node->background(QRectF(QPointF(r.topLeft()) / dpr, QSizeF(r.size()) / dpr), c);
  }
  for (int band = 0; band < frame.band_count; ++band) {
    bool live = frame.band_live[size_t(band)];
    for (const auto& ft : frame.tiles) {
      if (ft.live != live) continue;
      const TilePicture& pic = *ft.picture;
      if (size_t(band) >= pic.bands.size() || pic.bands[size_t(band)].isNull()) continue;
      QTransform t = ft.tile_to_screen;
      bool exact = upright && !ft.clipped && std::abs(t.m11() - 1) < 1e-9 && std::abs(t.m22() - 1) < 1e-9;
      bool opaque = size_t(band) < pic.band_opaque.size() && pic.band_opaque[size_t(band)];
      bool smooth = !exact || std::abs(pic.ratio - dpr) > 1e-6;
      // Upright, every edge goes to a whole device pixel, worked out from where it lies on the
      // screen alone: neighbours then share their edges exactly at any zoom and ratio (a
      // fractional edge on a pixel's centre left a line of background between tiles).
      // Turned, each piece is stretched by half a pixel beyond its edges (a software renderer
      // cuts source rectangles to the picture, so texels past the edge cannot be used).
      auto draw = [&](const QImage& img, QRectF rect, bool solid) {
        QRectF src(rect.topLeft() * pic.ratio, rect.size() * pic.ratio);
        if (upright) {
          QRectF r = t.mapRect(rect);
          QRectF snapped(QPointF(snap(r.left(), dpr), snap(r.top(), dpr)), QPointF(snap(r.right(), dpr), snap(r.bottom(), dpr)));
          if (snapped.isEmpty()) return;
          node->quad(img, false, QTransform(), snapped, src, smooth, solid, live);
        } else {
          double grow = 0.5 / (dpr * std::max(1e-9, std::hypot(t.m11(), t.m12())));
          node->quad(img, false, t, rect.adjusted(-grow, -grow, grow, grow), src, smooth, solid, live);
        }
      };
      uint16_t cells = size_t(band) < pic.band_cells.size() ? pic.band_cells[size_t(band)] : 0xffff;
      if (opaque || cells == 0xffff) {
        draw(pic.bands[size_t(band)], ft.part, opaque);
        continue;
      }
      // A sparse picture: only its cells that hold something, runs of a row as one.
      const QImage& img = pic.bands[size_t(band)];
      for (int cy = 0; cy < 4; ++cy)
        for (int cx = 0; cx < 4;) {
          if (!(cells & (1u << (cy * 4 + cx)))) {
            ++cx;
            continue;
          }
          int end = cx;
          while (end < 4 && (cells & (1u << (cy * 4 + end)))) ++end;
          QRect px(QPoint(cx * img.width() / 4, cy * img.height() / 4),
                   QPoint(end * img.width() / 4 - 1, (cy + 1) * img.height() / 4 - 1));
          QRectF cell = QRectF(QPointF(px.topLeft()) / pic.ratio, QSizeF(px.size()) / pic.ratio).intersected(ft.part);
          if (!cell.isEmpty()) draw(img, cell, false);
          cx = end;
        }
    }
    int first = int(std::find(frame.bands.begin(), frame.bands.end(), band) - frame.bands.begin());
    int last = int(std::find(frame.bands.begin(), frame.bands.end(), band + 1) - frame.bands.begin()) - 1;
    // Symbols of the band's layers; within a layer, icons under texts.
    size_t i = 0;
    const auto& placed = frame.symbols;
    while (i < placed.size() && placed[i].item->layer < first) ++i;
    while (i < placed.size() && placed[i].item->layer <= last) {
      size_t j = i;
      while (j < placed.size() && placed[j].item->layer == placed[i].item->layer) ++j;
      int layer = placed[i].item->layer;
      bool live_symbols = size_t(layer) < frame.bands.size() && frame.resources &&
                          size_t(layer) < frame.resources->style.layers.size() &&
                          layer_live(frame.resources->style, frame.resources->style.layers[size_t(layer)]);
      for (size_t k = i; k < j; ++k) {
        const PlacedSymbol& c = placed[k];
        const QImage& icon = c.item->icon_sprite;
        if (!c.show_icon || icon.isNull()) continue;
        node->quad(icon, true, at_angle(c.screen, c.icon_angle), c.item->icon_rect, QRectF(QPointF(0, 0), icon.size()), true,
                   false, live_symbols);
      }
      for (size_t k = i; k < j; ++k) {
        const PlacedSymbol& c = placed[k];
        const QImage& text = c.item->text_sprite;
        if (!c.show_text || text.isNull()) continue;
        QRectF rect(c.item->text_sprite_origin, QSizeF(text.size()) / c.item->text_sprite_ratio);
        QTransform t = at_angle(c.screen, c.text_angle);
        bool exact = c.text_angle == 0 && std::abs(c.item->text_sprite_ratio - dpr) < 1e-6;
        if (exact) {
          QPointF tl = t.map(rect.topLeft());
          QPointF snapped(std::round(tl.x() * dpr) / dpr, std::round(tl.y() * dpr) / dpr);
          t = QTransform::fromTranslate(snapped.x() - rect.left(), snapped.y() - rect.top());
        }
        node->quad(text, true, t, rect, QRectF(QPointF(0, 0), text.size()), !exact, false, live_symbols);
      }
      i = j;
    }
  }
  node->end_frame();
  return node;
}

}  // namespace navorin::maplibre
