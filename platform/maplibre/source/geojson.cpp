// GeoJSON tiled on the fly as geojson-vt does: projected once, simplified once per zoom
// (Douglas-Peucker), then clipped to each tile with a buffer.
#include <algorithm>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

#include "maplibre/source/source.h"

namespace navorin::maplibre {

using nlohmann::json;
using Pt = std::array<double, 2>;
using Part = std::vector<Pt>;

// Turns GeoJSON text or a parsed document into vector tiles on request, working in a unit square
// where x and y run from 0 to 1 across the world. parse checks and reads the text, then from_json
// fills features_ through add_object and add_geometry, which stop at the first error. load asks
// simplified for the features of the tile's zoom, clips them to the buffered tile box and scales
// them to tile units. The per-zoom lists in by_zoom_ are shared between calls and guarded by
// mutex_, while features_ is filled before the source is handed out.
double mercator_x(double lon) { return lon / 360 + 0.5; }
// At the poles the logarithm becomes infinite, and the clamp turns that into 0 for the north and 1
// for the south. Latitude 0 gives 0.5, and y grows southwards.
double mercator_y(double lat) {
  double s = std::sin(lat * M_PI / 180);
  double y = 0.5 - 0.25 * std::log((1 + s) / (1 - s)) / M_PI;
  return std::clamp(y, 0.0, 1.0);
}
double mercator_lon(double x) { return (x - 0.5) * 360; }
// Inverse of mercator_y within the square. Its ends map to about 85.05 degrees north and south, so
// latitudes clamped there do not come back unchanged.
double mercator_lat(double y) { return 360 / M_PI * std::atan(std::exp((0.5 - y) * 2 * M_PI)) - 90; }

namespace {

// Elements after the second, such as an altitude, are accepted and dropped.
Result<Pt> position(const json& p) {
  if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) return Error{"a position is not [longitude, latitude]"};
  return Pt{mercator_x(p[0].get<double>()), mercator_y(p[1].get<double>())};
}

Result<Part> positions(const json& a) {
  if (!a.is_array()) return Error{"coordinates are not an array"};
  Part out;
  for (const auto& p : a) {
    auto pt = position(p);
    if (!pt) return pt.error();
    out.push_back(*pt);
  }
  return out;
}

// Appends to out as it goes, so on an error the geometries added earlier remain there; from_json
// then discards the whole source. A collection is flattened, with a copy of props going to every
// member.
Result<void> add_geometry(const json& g, const std::vector<std::pair<std::string, Value>>& props,
                          std::vector<GeoJsonSource::Feature>* out) {
  if (!g.is_object() || !g.contains("type") || !g["type"].is_string()) return Error{"a geometry has no type"};
  std::string type = g["type"];
  if (type == "GeometryCollection") {
    for (const auto& sub : g.value("geometries", json::array())) {
      auto r = add_geometry(sub, props, out);
      if (!r) return r;
    }
    return {};
  }
  if (!g.contains("coordinates")) return Error{"a geometry has no coordinates"};
  const json& c = g["coordinates"];
  GeoJsonSource::Feature f;
  f.properties = props;
  if (type == "Point") {
    auto p = position(c);
    if (!p) return p.error();
    f.type = GeomType::Point;
    f.parts.push_back({*p});
  } else if (type == "MultiPoint" || type == "LineString") {
    auto p = positions(c);
    if (!p) return p.error();
    f.type = type == "MultiPoint" ? GeomType::Point : GeomType::Line;
    // Every point becomes a part of its own, which is what lets load test a point part by its
    // first element alone.
    if (f.type == GeomType::Point)
      for (const auto& pt : *p) f.parts.push_back({pt});
    else
      f.parts.push_back(std::move(*p));
  } else if (type == "MultiLineString" || type == "Polygon") {
    if (!c.is_array()) return Error{"coordinates are not an array"};
    f.type = type == "Polygon" ? GeomType::Polygon : GeomType::Line;
    for (const auto& part : c) {
      auto p = positions(part);
      if (!p) return p.error();
      f.parts.push_back(std::move(*p));
    }
  } else if (type == "MultiPolygon") {
    if (!c.is_array()) return Error{"coordinates are not an array"};
    f.type = GeomType::Polygon;
    // The rings of all the polygons go into one flat list of parts; where one polygon ends and the
    // next begins is not recorded.
    for (const auto& poly : c) {
      if (!poly.is_array()) return Error{"coordinates are not an array"};
      for (const auto& ring : poly) {
        auto p = positions(ring);
        if (!p) return p.error();
        f.parts.push_back(std::move(*p));
      }
    }
  } else {
    return Error{"unknown geometry type \"" + type + "\""};
  }
  // The box starts inverted so that the first point sets all four sides.
  f.bbox = {1e9, 1e9, -1e9, -1e9};
  for (const auto& part : f.parts)
    for (const auto& p : part) {
      f.bbox[0] = std::min(f.bbox[0], p[0]);
      f.bbox[1] = std::min(f.bbox[1], p[1]);
      f.bbox[2] = std::max(f.bbox[2], p[0]);
      f.bbox[3] = std::max(f.bbox[3], p[1]);
    }
  if (!f.parts.empty()) out->push_back(std::move(f));
  return {};
}

// Feature collections recurse into their members, and a bare geometry at the top level becomes a
// feature without properties.
Result<void> add_object(const json& o, std::vector<GeoJsonSource::Feature>* out) {
  if (!o.is_object() || !o.contains("type") || !o["type"].is_string()) return Error{"the GeoJSON object has no type"};
  std::string type = o["type"];
  if (type == "FeatureCollection") {
    if (!o.contains("features") || !o["features"].is_array()) return Error{"the feature collection has no features"};
    for (const auto& f : o["features"]) {
      auto r = add_object(f, out);
      if (!r) return r;
    }
    return {};
  }
  if (type == "Feature") {
    std::vector<std::pair<std::string, Value>> props;
    if (o.contains("properties") && o["properties"].is_object())
      for (auto it = o["properties"].begin(); it != o["properties"].end(); ++it)
        props.emplace_back(it.key(), json_to_value(it.value()));
    // A feature without a geometry is skipped, not treated as an error, so the rest of its
    // collection still loads.
    if (!o.contains("geometry") || o["geometry"].is_null()) return {};
    return add_geometry(o["geometry"], props, out);
  }
  return add_geometry(o, {}, out);
}

// Squared distance from p to the segment, not to the endless line: t is clamped to its ends. When
// a equals b, as with the two ends of a closed ring, t stays 0 and the distance to that point is
// used. For p (3, 4) and both ends at (0, 0) the result is 25.
double seg_dist2(const Pt& p, const Pt& a, const Pt& b) {
  double dx = b[0] - a[0], dy = b[1] - a[1];
  double t = 0;
  if (dx != 0 || dy != 0) t = std::clamp(((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  double ex = a[0] + t * dx - p[0], ey = a[1] + t * dy - p[1];
  return ex * ex + ey * ey;
}

// Marks the points to keep between first and last; the caller must have marked those two itself.
// tol2 is the squared tolerance, to match seg_dist2.
void douglas_peucker(const Part& in, size_t first, size_t last, double tol2, std::vector<bool>& keep) {
  // Iterative, so that long coast lines do not exhaust the stack.
  std::vector<std::pair<size_t, size_t>> stack{{first, last}};
  while (!stack.empty()) {
    auto [a, b] = stack.back();
    stack.pop_back();
    double worst = 0;
    size_t index = 0;
    for (size_t i = a + 1; i < b; ++i) {
      double d = seg_dist2(in[i], in[a], in[b]);
      if (d > worst) {
        worst = d;
        index = i;
      }
    }
    // index lies strictly between a and b here, so both halves are shorter than the range they
    // replace and the loop ends.
    if (worst > tol2) {
      keep[index] = true;
      stack.emplace_back(a, index);
      stack.emplace_back(index, b);
    }
  }
}

Part simplify(const Part& in, double tol2, bool ring) {
  // Four positions are the smallest closed ring, a triangle with its first point repeated, and two
  // are the shortest line.
  if (in.size() <= (ring ? 4u : 2u)) return in;
  std::vector<bool> keep(in.size(), false);
  keep.front() = keep.back() = true;
  douglas_peucker(in, 0, in.size() - 1, tol2, keep);
  Part out;
  for (size_t i = 0; i < in.size(); ++i)
    if (keep[i]) out.push_back(in[i]);
  // A ring below that size has no area left, so it vanishes, whereas a line always keeps its two
  // ends.
  if (ring && out.size() < 4) return {};
  return out;
}

// Sutherland-Hodgman against one axis-aligned edge.
Part clip_ring_edge(const Part& ring, int axis, double bound, bool keep_below) {
  Part out;
  if (ring.empty()) return out;
  auto inside = [&](const Pt& p) { return keep_below ? p[size_t(axis)] <= bound : p[size_t(axis)] >= bound; };
  for (size_t i = 0; i < ring.size(); ++i) {
    const Pt& cur = ring[i];
    const Pt& prev = ring[(i + ring.size() - 1) % ring.size()];
    bool ci = inside(cur), pi = inside(prev);
    if (ci != pi) {
      // The two points lie on different sides of the bound, so the divisor cannot be zero. With
      // bound 1, prev at 0 and cur at 4, t is 0.25. The crossing is added before cur to keep the
      // ring's order.
      double t = (bound - prev[size_t(axis)]) / (cur[size_t(axis)] - prev[size_t(axis)]);
      out.push_back({prev[0] + t * (cur[0] - prev[0]), prev[1] + t * (cur[1] - prev[1])});
    }
    if (ci) out.push_back(cur);
  }
  return out;
}

// Clips a polyline to the box, returning the pieces inside.
std::vector<Part> clip_line(const Part& line, double x0, double y0, double x1, double y1) {
  std::vector<Part> out;
  Part cur;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    Pt a = line[i], b = line[i + 1];
    double t0 = 0, t1 = 1;
    double dx = b[0] - a[0], dy = b[1] - a[1];
    bool visible = true;
    // Liang-Barsky: narrows t0 to t1, the share of the segment inside the box, by one side.
    // Negative p means the segment enters across that side, positive that it leaves, and zero that
    // it runs parallel, where q alone decides. From x 0 to 4 with a box from 1 to 3, t0 becomes
    // 0.25 and t1 0.75.
    auto edge = [&](double p, double q) {
      if (p == 0) return q >= 0;
      double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    visible = edge(-dx, a[0] - x0) && edge(dx, x1 - a[0]) && edge(-dy, a[1] - y0) && edge(dy, y1 - a[1]);
    if (!visible) {
      if (cur.size() > 1) out.push_back(cur);
      cur.clear();
      continue;
    }
    Pt ca{a[0] + t0 * dx, a[1] + t0 * dy}, cb{a[0] + t1 * dx, a[1] + t1 * dy};
    // A start point cut by the box means the line has just entered, so a new piece begins;
    // otherwise the segment continues the current one.
    if (cur.empty() || t0 > 0) {
      if (cur.size() > 1) out.push_back(cur);
      cur = {ca};
    }
    cur.push_back(cb);
    // The line leaves the box inside this segment. Closing the piece here keeps a later re-entry
    // from being joined to it by a false line.
    if (t1 < 1) {
      out.push_back(cur);
      cur.clear();
    }
  }
  if (cur.size() > 1) out.push_back(cur);
  return out;
}

}  // namespace

Result<std::shared_ptr<GeoJsonSource>> GeoJsonSource::parse(const std::string& text, GeoJsonOptions options) {
  // The depth is checked before parsing because add_object and add_geometry recurse with the
  // nesting of the data.
  if (json_nested_deeper(text))
    return Error{"the GeoJSON data nest deeper than " + std::to_string(kJsonDepthLimit) + " levels"};
  // With exceptions switched off, bad input comes back as a discarded value.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded()) return Error{"the GeoJSON data is not valid JSON"};
  return from_json(doc, options, key_of(text));
}

// std::hash promises equal results for equal text within one run of the program. The length is
// added so that texts of different size never share a key.
std::string GeoJsonSource::key_of(const std::string& text) {
  return "geojson:" + std::to_string(std::hash<std::string>{}(text)) + ":" + std::to_string(text.size());
}

Result<std::shared_ptr<GeoJsonSource>> GeoJsonSource::from_json(const json& doc, GeoJsonOptions options,
                                                                std::string key) {
  auto src = std::make_shared<GeoJsonSource>();
  src->options_ = options;
  src->maxzoom_ = options.maxzoom;
  src->minzoom_ = 0;
  auto r = add_object(doc, &src->features_);
  if (!r) return Error{"the GeoJSON data is not usable: " + r.message()};
  // Tiles cut with other options differ: they are cached apart.
  src->key_ = std::move(key) + ":" + std::to_string(options.maxzoom) + ":" + std::to_string(options.tolerance) + ":" +
              std::to_string(options.buffer);
  return src;
}

// The lock is held while the list is built, so concurrent calls for one zoom do the work once.
// load reads the returned reference after the lock is released, so entries must not be changed or
// removed once stored.
const std::vector<GeoJsonSource::Feature>& GeoJsonSource::simplified(int z) const {
  std::lock_guard lock(mutex_);
  auto it = by_zoom_.find(z);
  if (it != by_zoom_.end()) return it->second;
  // The tolerance counts in 1/512 of a tile's width: a value of 3 is about 0.0059 at zoom 0 and a
  // quarter of that at zoom 2.
  double tol = options_.tolerance / 512 / double(1 << z);
  std::vector<Feature> out;
  out.reserve(features_.size());
  for (const auto& f : features_) {
    if (f.type == GeomType::Point) {
      out.push_back(f);
      continue;
    }
    // The copied bbox stays valid, since simplifying removes points and never moves them.
    Feature s = f;
    s.parts.clear();
    for (const auto& part : f.parts) {
      Part p = simplify(part, tol * tol, f.type == GeomType::Polygon);
      if (p.size() >= 2) s.parts.push_back(std::move(p));
    }
    if (!s.parts.empty()) out.push_back(std::move(s));
  }
  return by_zoom_.emplace(z, std::move(out)).first->second;
}

Result<std::shared_ptr<const TileData>> GeoJsonSource::load(const TileId& id) const {
  const auto& features = simplified(id.z);
  double n = double(1 << id.z);
  // The buffer uses the same 1/512 units. With 64 at zoom 1 it is 0.0625, so the tile with x 1
  // covers 0.4375 to 1.0625.
  double buf = options_.buffer / 512 / n;
  double x0 = id.x / n - buf, y0 = id.y / n - buf, x1 = (id.x + 1) / n + buf, y1 = (id.y + 1) / n + buf;
  const double extent = 8192;
  // Points in the buffer fall below 0 or above 8192. At zoom 1 in column 1, an x of 0.75 becomes
  // 4096.
  auto to_tile = [&](const Pt& p) { return QPointF((p[0] * n - id.x) * extent, (p[1] * n - id.y) * extent); };
  auto tile = std::make_shared<TileData>();
  TileLayer layer;
  layer.extent = extent;
  for (const auto& f : features) {
    if (f.bbox[2] < x0 || f.bbox[0] > x1 || f.bbox[3] < y0 || f.bbox[1] > y1) continue;
    TileFeature tf;
    tf.type = f.type;
    tf.properties = f.properties;
    // A feature wholly within the buffered box skips clipping, and its parts are used as they are.
    bool inside = f.bbox[0] >= x0 && f.bbox[2] <= x1 && f.bbox[1] >= y0 && f.bbox[3] <= y1;
    for (const auto& part : f.parts) {
      std::vector<Part> pieces;
      if (inside) {
        pieces.push_back(part);
      } else if (f.type == GeomType::Point) {
        const Pt& p = part[0];
        if (p[0] >= x0 && p[0] <= x1 && p[1] >= y0 && p[1] <= y1) pieces.push_back(part);
      } else if (f.type == GeomType::Line) {
        pieces = clip_line(part, x0, y0, x1, y1);
      } else {
        Part r = clip_ring_edge(part, 0, x0, false);
        r = clip_ring_edge(r, 0, x1, true);
        r = clip_ring_edge(r, 1, y0, false);
        r = clip_ring_edge(r, 1, y1, true);
        if (r.size() >= 3) {
          // Clipping can drop the ring's first point and leave it open, so it is closed again.
          if (r.front() != r.back()) r.push_back(r.front());
          pieces.push_back(std::move(r));
        }
      }
      for (const auto& piece : pieces) {
        std::vector<QPointF> g;
        g.reserve(piece.size());
        for (const auto& p : piece) g.push_back(to_tile(p));
        tf.geometry.push_back(std::move(g));
      }
    }
    if (!tf.geometry.empty()) layer.features.push_back(std::move(tf));
  }
  // The layer is added even when no feature reaches the tile, so an empty tile is a normal result
  // and not an error.
  tile->layers.push_back(std::move(layer));
  return std::shared_ptr<const TileData>(tile);
}

}  // namespace navorin::maplibre
