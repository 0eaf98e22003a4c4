// The graphics interface the map renderer draws with; Qt Quick must use the same one.
#pragma once

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>

#include "maplibre/maplibre.h"

inline QSGRendererInterface::GraphicsApi graphicsApiForRenderer() { return QMapLibre::supportedRendererType(); }

// The program's own graphics, set before the application is made: OpenGL ES through the
// graphics API the renderer wants.
inline void useProgramGraphics() {
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setRenderableType(QSurfaceFormat::OpenGLES);
  QSurfaceFormat::setDefaultFormat(format);
  QQuickWindow::setGraphicsApi(graphicsApiForRenderer());
}
