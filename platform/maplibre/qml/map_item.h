// The map item of the QML module: a style drawn by the renderer. Tiles are painted by the
// workers of a tile cache shared by every map; each frame shows the cached pictures as
// textures, moved by the scene graph at once, and places the symbols anew.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <memory>

#include "maplibre/render/map_renderer.h"
#include "style_parameter.h"

namespace navorin::maplibre {

class MapLibreItem : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(QUrl style READ style WRITE setStyle NOTIFY styleChanged)
  Q_PROPERTY(QVariantList coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
  Q_PROPERTY(double zoomLevel READ zoomLevel WRITE setZoomLevel NOTIFY zoomLevelChanged)
  Q_PROPERTY(bool styleLoaded READ styleLoaded NOTIFY styleLoadedChanged)
  QML_NAMED_ELEMENT(MapLibre)

 public:
  explicit MapLibreItem(QQuickItem* parent = nullptr);
  ~MapLibreItem() override;

  QUrl style() const { return style_; }
  void setStyle(const QUrl& url);
  QVariantList coordinate() const { return {camera_.latitude, camera_.longitude}; }
  void setCoordinate(const QVariantList& c);
  double zoomLevel() const { return camera_.zoom; }
  void setZoomLevel(double zoom);
  bool styleLoaded() const { return loaded_; }

  // camera {"center": [lat, lon], "zoom", "bearing"} (any of them), options {"duration": ms}.
  Q_INVOKABLE void easeTo(const QVariantMap& camera, const QVariantMap& options = {});
  // Moves the map by a screen offset: what was drawn at p is drawn at p + offset.
  Q_INVOKABLE void pan(const QPointF& offset);
  // Zooms by `factor` about a screen point, which keeps its place.
  Q_INVOKABLE void scale(double factor, const QPointF& centre);
  Q_INVOKABLE void addStyleParameter(navorin::maplibre::StyleParameter* parameter);
  Q_INVOKABLE void removeStyleParameter(navorin::maplibre::StyleParameter* parameter);

  // The tile cache every map shares.
  static std::shared_ptr<TileCache> sharedCache();
  // For tests and measurements: pictures uploaded as textures so far, by every map (the maps
  // of one window share their textures).
  Q_INVOKABLE int textureUploads() const;
  // For measurements: what the shared caches and the windows' textures hold, in one line.
  static QString memoryFigures();
  // For measurements: the camera's bearing, and whether the last frame was complete.
  const Camera& camera() const { return camera_; }
  Q_INVOKABLE bool lastFrameComplete() const { return complete_; }
  // For tests: no run of zoom steps is under way (the map's zoom has settled).
  Q_INVOKABLE bool zoomSettled() const { return !settle_timer_.isActive(); }

 signals:
  void styleChanged();
  void coordinateChanged();
  void zoomLevelChanged();
  void styleLoadedChanged();
  // A frame that showed every tile's own picture, once after each style load.
  void firstCompleteFrame();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
  void geometryChange(const QRectF& now, const QRectF& before) override;
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  void releaseResources() override;

 private:
  void setCamera(const Camera& next);  // notifies and asks for a frame
  void stopEase();
  void easeStep();
  void styleReady(std::shared_ptr<MapRenderer> next, quint64 serial, QString error);
  void loadStyle();  // reads style_ for the window's pixel ratio (sprites at @2x and so on)
  void applyAll();
  bool apply(StyleParameter* p);  // false: dormant (its target is not in the style)
  void retryDormant();
  void applyImageSource(SourceParameter* p, const QVariantMap& values);
  void requestFrame();

  std::shared_ptr<TileCache> cache_;
  std::shared_ptr<MapRenderer> renderer_;
  QUrl style_;
  bool loaded_ = false;
  bool load_waits_for_window_ = false;
  double load_ratio_ = 0;
  quint64 load_serial_ = 0;
  QElapsedTimer load_clock_;
  bool waiting_complete_ = false;
  bool complete_ = false;
  Camera camera_;

  // The objects added, in order, and those waiting for their target.
  QList<QPointer<StyleParameter>> parameters_;
  QList<QPointer<StyleParameter>> dormant_;
  // Image sources: the picture shown and the address being loaded, per object.
  struct ImageState {
    QString shown_url, loading_url;
    QImage image;
  };
  std::map<StyleParameter*, ImageState> images_;

  // While the zoom keeps changing, pictures come in steps of a quarter zoom; once it rests,
  // at the zoom itself.
  bool zooming_ = false;
  QTimer settle_timer_;
  // A frame has been drawn (set while the window syncs, its GUI thread waiting).
  bool drawn_ = false;

  // New data of GeoJSON sources (ships, the boat) coming faster than kLiveDataMs apart is
  // applied at that pace, the latest of each source: each application is a parse, new live
  // pictures and their uploads, which a small board can't afford ten times a second.
  void applyData(StyleParameter* p);
  void applyPendingData();
  // A large update is read, parsed and indexed on a worker, then put in on this thread in order:
  // each object's data has a serial, and a result older than the data put in is dropped.
  void prepareData(SourceParameter* p, QVariantMap values);
  static nlohmann::json sourceInfo(const QVariantMap& values);
  void putSource(StyleParameter* p, const nlohmann::json& info);
  std::map<StyleParameter*, quint64> data_serial_, data_applied_;
  QList<QPointer<StyleParameter>> pending_data_;
  QElapsedTimer data_clock_;
  QTimer data_timer_;

  // easeTo with a duration.
  QTimer ease_timer_;
  QElapsedTimer ease_clock_;
  Camera ease_from_, ease_to_;
  double ease_ms_ = 0;

  // Set by workers when a picture is ready; cleared by the frame that shows it.
  std::shared_ptr<std::atomic<bool>> tile_ready_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace navorin::maplibre
