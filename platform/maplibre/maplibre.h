// Navorin's own map renderer: the public header of the engine.
#pragma once

#include <QtQuick/QSGRendererInterface>

#include "expression/expression.h"
#include "style/filter.h"
#include "style/property.h"

namespace QMapLibre {
// The graphics interface Qt Quick must use for the map item.
QSGRendererInterface::GraphicsApi supportedRendererType();
}  // namespace QMapLibre

#include "render/map_renderer.h"
