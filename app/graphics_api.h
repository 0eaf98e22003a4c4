// The graphics interface the map renderer draws with; Qt Quick must use the same one.
#pragma once

#include <QSGRendererInterface>

#include "maplibre/maplibre.h"

inline QSGRendererInterface::GraphicsApi graphicsApiForRenderer() { return QMapLibre::supportedRendererType(); }
