#include "maplibre/maplibre.h"

namespace QMapLibre {
// The map item paints with QPainter into textures, which every OpenGL scene graph takes.
QSGRendererInterface::GraphicsApi supportedRendererType() { return QSGRendererInterface::OpenGL; }
}  // namespace QMapLibre
