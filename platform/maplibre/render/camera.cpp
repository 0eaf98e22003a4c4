/*
 * Converts between latitude and longitude, world pixels and screen points, and derives a panned or
 * scaled camera from them. The world is a square of 512 * 2^zoom pixels a side, so 1024 at zoom 1;
 * panning and scaling find the new centre in that space and turn it back into degrees.
 */
#include <cmath>

#include "maplibre/render/render.h"

namespace navorin::maplibre {

QPointF world_pixel(double latitude, double longitude, double zoom) {
  double world = 512 * std::pow(2.0, zoom);
  double lat = std::clamp(latitude, -85.051128779806604, 85.051128779806604);
  return QPointF(mercator_x(longitude) * world, mercator_y(lat) * world);
}

QTransform world_to_screen(const Camera& camera, QSizeF size) {
  QPointF c = world_pixel(camera.latitude, camera.longitude, camera.zoom);
  QTransform t;
  // Qt applies the last call first: a point is shifted by the centre, turned, then moved to the
  // middle.
  t.translate(size.width() / 2, size.height() / 2);
  t.rotate(-camera.bearing);
  t.translate(-c.x(), -c.y());
  return t;
}

void world_position(QPointF world, double zoom, double* latitude, double* longitude) {
  double size = 512 * std::pow(2.0, zoom);
  double x = world.x() / size;
  x -= std::floor(x);  // longitudes wrap round the world
  *longitude = mercator_lon(x);
  *latitude = mercator_lat(std::clamp(world.y() / size, 0.0, 1.0));
}

Camera pan_camera(const Camera& camera, QSizeF size, QPointF offset) {
  QTransform to_world = world_to_screen(camera, size).inverted();
  QPointF centre = to_world.map(QPointF(size.width() / 2, size.height() / 2) - offset);
  Camera out = camera;
  world_position(centre, camera.zoom, &out.latitude, &out.longitude);
  return out;
}

Camera scale_camera(const Camera& camera, QSizeF size, double factor, QPointF about) {
  // Written this way round, the test also turns away NaN.
  if (!(factor > 0)) return camera;
  Camera out = camera;
  out.zoom = std::clamp(camera.zoom + std::log2(factor), 0.0, 24.0);
  // Taken from the clamped zoom, not from factor: at zoom 23 a factor of 4 stops at 24, so k is 2.
  double k = std::pow(2.0, out.zoom - camera.zoom);
  QPointF fixed = world_to_screen(camera, size).inverted().map(about) * k;
  // The centre lies where `about` sits relative to the middle, turned back by the bearing.
  QTransform turn;
  turn.rotate(camera.bearing);
  QPointF centre = fixed - turn.map(about - QPointF(size.width() / 2, size.height() / 2));
  world_position(centre, out.zoom, &out.latitude, &out.longitude);
  return out;
}

}  // namespace navorin::maplibre
