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
//
// A frame asked for starts as soon as the last one is on the screen. Where no display paces the
// requests, Qt waits 5 ms first; after a frame that ran long, that wait came on top of it and
// the gap between two frames grew past two frames of a 60 Hz screen. A value set by the user
// stays.
inline void useProgramGraphics() {
  if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME")) qputenv("QT_QPA_UPDATE_IDLE_TIME", "0");
  qputenv("QSG_NO_DEPTH_BUFFER", "1");
  qputenv("QSG_NO_STENCIL_BUFFER", "1");
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setRenderableType(QSurfaceFormat::OpenGLES);
  QSurfaceFormat::setDefaultFormat(format);
  QQuickWindow::setGraphicsApi(graphicsApiForRenderer());
}
