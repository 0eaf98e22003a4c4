// Navorin's own map renderer: the public header of the engine (the QML module builds on it).
//
//   MapRenderer map(shared_cache);               // caches and workers may be shared
//   map.set_size({1280, 800}, device_ratio);
//   map.set_style_file("chart.style.json");      // or set_style_text(text, base_dir)
//   map.set_camera({lat, lon, zoom, bearing});   // pan_camera / scale_camera help gestures
//   map.set_on_tile_ready(request_repaint);      // called from workers
//   QImage frame = map.render(/*wait=*/false);   // never paints tiles on the calling thread
//   map.add_source(id, json) / add_layer(json) / set_filter / set_property / add_image
//
// Style documents of version 8 (style/), the expression language (expression/), tile
// sources (source/), the tile cache (tile/) and painting (render/).
#pragma once

#include <QtQuick/QSGRendererInterface>

#include "maplibre/expression/expression.h"
#include "maplibre/render/map_renderer.h"
#include "maplibre/style/filter.h"
#include "maplibre/style/property.h"

namespace QMapLibre {
// The graphics interface Qt Quick must use for the map item.
QSGRendererInterface::GraphicsApi supportedRendererType();
}  // namespace QMapLibre
