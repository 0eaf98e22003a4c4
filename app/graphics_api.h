// The graphics interface the map renderer draws with; Qt Quick must use the same one.
#pragma once

#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>

#include "maplibre/maplibre.h"

inline QSGRendererInterface::GraphicsApi graphicsApiForRenderer() { return QMapLibre::supportedRendererType(); }

// The program's own graphics, set before the application is made: OpenGL ES through the
// graphics API the renderer wants, without a depth or stencil buffer. The window draws in two
// dimensions and clips only to upright rectangles, which the scissor does. On software GL
// clearing those two buffers for every frame took a fifth of the program's processor time, and
// a board without a graphics chip draws a sixth more chart frames without them. (Qt Quick then
// draws back to front, and a clip on a turned item would no longer cut: keep clips upright.)
inline void useProgramGraphics() {
  qputenv("QSG_NO_DEPTH_BUFFER", "1");
  qputenv("QSG_NO_STENCIL_BUFFER", "1");
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setRenderableType(QSurfaceFormat::OpenGLES);
  QSurfaceFormat::setDefaultFormat(format);
  QQuickWindow::setGraphicsApi(graphicsApiForRenderer());
}
