// The graphics interface the map renderer draws with; Qt Quick must use the same one.
#pragma once

#include <QSGRendererInterface>

// What the renderer module answers for itself (OpenGL); the renderer's own call replaces this
// once that module is part of the build.
inline QSGRendererInterface::GraphicsApi graphicsApiForRenderer() { return QSGRendererInterface::OpenGL; }
