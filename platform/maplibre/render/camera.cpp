#include <cmath>

#include "render/render.h"

namespace navorin::maplibre {

QPointF world_pixel(double latitude, double longitude, double zoom) {
  double world = 512 * std::pow(2.0, zoom);
  double lat = std::clamp(latitude, -85.051128779806604, 85.051128779806604);
  return QPointF(mercator_x(longitude) * world, mercator_y(lat) * world);
}

QTransform world_to_screen(const Camera& camera, QSizeF size) {
  QPointF c = world_pixel(camera.latitude, camera.longitude, camera.zoom);
  QTransform t;
  t.translate(size.width() / 2, size.height() / 2);
  t.rotate(-camera.bearing);
  t.translate(-c.x(), -c.y());
  return t;
}

}  // namespace navorin::maplibre
