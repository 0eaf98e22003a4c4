// Painting one tile picture with QPainter on a QImage (on a worker thread).
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <QPainter>
#include <QPainterPath>
#include <QSysInfo>

#include "maplibre/render/render.h"
#include "maplibre/tile/tile_cache.h"

namespace navorin::maplibre {

namespace {

// A value that is not a colour gives a fully clear one, so a bad property paints nothing. The
// opacity is multiplied into the alpha before rounding: alpha 0.5 at opacity 0.5 is 0.25 * 255 =
// 63.75, stored as 64.
QColor to_qcolor(const Value& v, double opacity) {
  if (!v.is_color()) return QColor(0, 0, 0, 0);
  const Color& c = v.as_color();
  double a = std::clamp(c.a * opacity, 0.0, 1.0);
  auto un = [&](double x) { return std::clamp(int(std::lround(x * 255)), 0, 255); };
  return QColor(un(c.r), un(c.g), un(c.b), int(std::lround(a * 255)));
}

double num(const Value& v, double fallback = 0) { return v.is_number() ? v.as_number() : fallback; }

}  // namespace

QColor color_of(const Value& v, double opacity) { return to_qcolor(v, opacity); }

// A source, sprite or font that cannot be opened is noted and left out, and the build goes on, so
// callers get a result to draw with and look at `missing` for the failures. `warnings` must not be
// null.
std::shared_ptr<StyleResources> build_resources(Style style, const std::string& base_dir, double ratio,
                                                std::vector<std::string>* warnings) {
  // Counted atomically for the whole process, so builds on different threads still get different
  // numbers.
  static std::atomic<uint64_t> generation{1};
  auto res = std::make_shared<StyleResources>();
  res->generation = generation++;
  // Adds the text to both lists. The copy for the warnings must come first, since the second push
  // moves the string away.
  auto missing = [&](std::string what) {
    warnings->push_back(what);
    res->missing.push_back(std::move(what));
  };
  for (const auto& info : style.sources) {
    const std::string where = "sources." + info.id + ": ";
    if (info.type == "vector") {
      if (info.url.rfind("mbtiles://", 0) != 0) {
        missing(where + "only mbtiles:// vector sources are supported");
        continue;
      }
      auto path = style_file_path(info.url, base_dir);
      if (!path) {
        missing(where + path.message());
        continue;
      }
      auto src = MbtilesSource::open(*path);
      if (!src) {
        missing(where + src.message());
        continue;
      }
      res->sources[info.id] = *src;
    } else if (info.type == "geojson") {
      std::string text;
      // A text that starts like a JSON object is the data itself, else it is an address.
      bool inline_text = false;
      // GeoJSON data comes as an object, as text holding the object, or as an address. All three
      // end as one text, so they go through the same parser and the same checks.
      if (info.data->is_string()) {
        const std::string& d = info.data->get_ref<const std::string&>();
        size_t first = d.find_first_not_of(" \t\r\n");
        inline_text = first != std::string::npos && d[first] == '{';
      }
      if (inline_text) {
        text = info.data->get<std::string>();
      } else if (info.data->is_string()) {
        auto path = style_file_path(info.data->get<std::string>(), base_dir);
        if (!path) {
          missing(where + path.message());
          continue;
        }
        auto file = read_file(*path);
        if (!file) {
          missing(where + file.message());
          continue;
        }
        text = std::move(*file);
      } else {
        // An object in the style is written back to text for the parser below.
        text = info.data->dump();
      }
      GeoJsonOptions options;
      options.maxzoom = int(info.maxzoom);
      options.tolerance = info.tolerance;
      options.buffer = info.buffer;
      auto src = GeoJsonSource::parse(text, options);
      if (!src) {
        missing(where + src.message());
        continue;
      }
      res->sources[info.id] = *src;
    } else if (info.type == "image") {
      ImageSourceData img;
      auto path = style_file_path(info.url, base_dir);
      if (!path) {
        missing(where + path.message());
        continue;
      }
      // Read as bytes first: only a regular file of bounded size, never a FIFO or a device.
      auto bytes = read_file(*path, kPictureFileLimit);
      if (bytes) img.image = QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()), int(bytes->size()));
      if (img.image.isNull()) {
        missing(where + "cannot read the picture " + info.url);
        continue;
      }
      // Converted once here to the premultiplied format the bands are painted in, rather than at
      // each draw.
      img.image = img.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      img.corners = info.coordinates;
      res->images[info.id] = std::move(img);
    } else {
      // Only a warning: a source type that is not handled does not count as missing, unlike a file
      // that fails to open.
      warnings->push_back(where + "source type \"" + info.type + "\" is not drawn");
    }
  }
  if (!style.sprite.empty()) {
    auto path = style_file_path(style.sprite, base_dir);
    if (!path) {
      missing("sprite: " + path.message());
    } else if (auto r = res->sprite->load(*path, ratio); !r) {
      missing("sprite: " + r.message());
    }
  }
  // Each font face that text is drawn in must open.
  std::set<std::string> fonts;
  // The font is evaluated without a zoom or a feature, so one face is checked for each symbol
  // layer with text. The set folds layers that share a face into one read.
  for (const auto& layer : style.layers)
    if (layer.type == LayerType::Symbol && layer.property("text-field"))
      fonts.insert(font_file(font_for_stack(layer.get("text-font", EvalContext{}))));
  // A face once read stays readable for the process; only the first style pays for the check.
  static std::mutex fonts_mutex;
  static std::set<std::string> fonts_read;
  for (const std::string& f : fonts) {
    {
      std::lock_guard lock(fonts_mutex);
      if (fonts_read.count(f)) continue;
    }
    // Read without holding the lock, so a slow disk does not hold up other builds. Two threads may
    // read the same face at once, which only inserts the same name twice. A face that fails is not
    // remembered, so the next build tries and reports it again.
    if (auto r = read_file(f, kPictureFileLimit); !r) {
      missing("glyphs: " + r.message());
    } else {
      std::lock_guard lock(fonts_mutex);
      fonts_read.insert(f);
    }
  }
  res->sprite_ratio = ratio;
  // Moved last, because the loops above still read the sources and layers from `style`.
  res->style = std::move(style);
  return res;
}

namespace {

// Paints the layers of one tile, in CSS pixels from the tile's top left corner; the caller's
// QPainter carries the scale to real pixels. Filters and layout properties are evaluated at
// `tile_zoom`, paint properties at `zoom`. The resources and the cache are borrowed and must
// outlive it.
struct Painter {
  const StyleResources& res;
  TileCache& cache;
  TileId id;
  double zoom, tile_zoom, css;  // css: the tile's side in CSS pixels

  // The data tile of a source for this tile (an ancestor past the source's maxzoom) and the
  // mapping of its coordinates to this tile's CSS pixels.
  const TileLayer* layer_data(const Layer& layer, std::shared_ptr<const TileData>* keep,
                              std::function<QPointF(QPointF)>* map) const {
    // Returns null when the source is unknown, the tile lies below its minzoom, or it lacks the
    // layer. The result points into the data held by `*keep`, so the caller must hold that pointer
    // for as long as it uses the layer. `*map` is set only on success or just before a null return
    // for a lacking layer's earlier checks, so use it only with a result.
    auto it = res.sources.find(layer.source);
    if (it == res.sources.end()) return nullptr;
    const TileSource& src = *it->second;
    if (tile_zoom < src.minzoom()) return nullptr;
    int dz = std::max(0, id.z - src.maxzoom());
    TileId data_id = id.parent(dz);
    *keep = cache.data(src, data_id);
    // A source with a single layer ignores the style's source-layer name.
    const TileLayer* tl = src.single_layer() ? ((*keep)->layers.empty() ? nullptr : &(*keep)->layers[0])
                                             : (*keep)->layer(layer.source_layer);
    if (!tl) return nullptr;
    // For tile z 6, x 13 and a source ending at zoom 4, dz is 2 and the data tile's x is 3. With
    // extent 4096 and css 512 the scale is 4 / 4096 * 512 = 0.5 and ox is (13 - 12) * 512 = 512,
    // so data x 1536 lands at 768 - 512 = 256.
    double scale = double(1 << dz) / tl->extent * css;
    double ox = double(id.x - (data_id.x << dz)) * css, oy = double(id.y - (data_id.y << dz)) * css;
    *map = [scale, ox, oy](QPointF p) { return QPointF(p.x() * scale - ox, p.y() * scale - oy); };
    return tl;
  }

  QPainterPath path_of(const TileFeature& f, const std::function<QPointF(QPointF)>& map, bool close) const {
    QPainterPath path;
    // With the odd-even rule a ring inside another is a hole whichever way it winds.
    path.setFillRule(Qt::OddEvenFill);
    for (const auto& part : f.geometry) {
      if (part.empty()) continue;
      path.moveTo(map(part[0]));
      for (size_t i = 1; i < part.size(); ++i) path.lineTo(map(part[i]));
      if (close) path.closeSubpath();
    }
    return path;
  }

  void fill(QPainter& p, const Layer& layer) const {
    std::shared_ptr<const TileData> keep;
    std::function<QPointF(QPointF)> map;
    const TileLayer* tl = layer_data(layer, &keep, &map);
    if (!tl) return;
    for (const auto& f : tl->features) {
      if (f.type != GeomType::Polygon) continue;
      // The filter sees the tile's zoom and the paint below the camera's: at camera zoom 3.7 on a
      // zoom 3 tile, a filter asking for zoom 3.5 or more is false.
      if (!layer.filter(EvalContext{tile_zoom, &f})) continue;
      EvalContext ctx{zoom, &f};
      double opacity = num(layer.get("fill-opacity", ctx), 1);
      QColor color = to_qcolor(layer.get("fill-color", ctx), opacity);
      bool aa = layer.get("fill-antialias", ctx) != Value(false);
      QPainterPath path = path_of(f, map, true);
      p.setRenderHint(QPainter::Antialiasing, aa);
      std::optional<SpriteImage> pattern;
      Value pat = layer.get("fill-pattern", ctx);
      // A pattern name the sprite does not hold leaves `pattern` empty, and the plain colour is
      // used.
      if (pat.is_string()) pattern = res.sprite->find(pat.as_string());
      if (pattern) {
        QBrush brush(pattern->image);
        // Takes picture pixels to CSS pixels: a 16 pixel picture at pixel ratio 2 repeats every 8.
        brush.setTransform(QTransform::fromScale(1 / pattern->pixel_ratio, 1 / pattern->pixel_ratio));
        // A picture brush has no opacity of its own, so the painter's is used, then set back to 1:
        // the colours used elsewhere already carry theirs in the alpha.
        p.setOpacity(opacity);
        p.fillPath(path, brush);
        p.setOpacity(1);
      } else {
        p.fillPath(path, color);
      }
      if (aa && layer.property("fill-outline-color")) {
        QColor outline = to_qcolor(layer.get("fill-outline-color", ctx), opacity);
        // One picture pixel wide whatever the ratio: at a scale of 2 the pen is 0.5 CSS pixels.
        // Reading m11 as the scale holds because the painter is scaled and never turned here.
        QPen pen(outline, 1.0 / p.transform().m11());
        p.strokePath(path, pen);
      }
    }
  }

  void line(QPainter& p, const Layer& layer) const {
    std::shared_ptr<const TileData> keep;
    std::function<QPointF(QPointF)> map;
    const TileLayer* tl = layer_data(layer, &keep, &map);
    if (!tl) return;
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& f : tl->features) {
      if (f.type != GeomType::Line && f.type != GeomType::Polygon) continue;
      EvalContext layout_ctx{tile_zoom, &f};
      if (!layer.filter(layout_ctx)) continue;
      EvalContext ctx{zoom, &f};
      double width = num(layer.get("line-width", ctx), 1);
      // Must be skipped, as Qt draws a pen of width 0 as a line one pixel wide.
      if (width <= 0) continue;
      double opacity = num(layer.get("line-opacity", ctx), 1);
      QColor color = to_qcolor(layer.get("line-color", ctx), opacity);
      std::string cap = layer.get("line-cap", layout_ctx).as_string();
      std::string join = layer.get("line-join", layout_ctx).as_string();
      QPen pen(color, width);
      pen.setCapStyle(cap == "round" ? Qt::RoundCap : cap == "square" ? Qt::SquareCap : Qt::FlatCap);
      pen.setJoinStyle(join == "round" ? Qt::RoundJoin : join == "bevel" ? Qt::BevelJoin : Qt::MiterJoin);
      pen.setMiterLimit(num(layer.get("line-miter-limit", layout_ctx), 2));
      Value dash = layer.get("line-dasharray", ctx);
      if (dash.is_array() && !dash.as_array().empty()) {
        // Dash lengths are in line widths, as Qt's dash patterns are.
        QList<qreal> pattern;
        for (const auto& d : dash.as_array()) pattern.push_back(std::max(0.0, num(d)));
        // Qt wants dashes and gaps in pairs, so an odd list is repeated: 3, 1, 2 becomes 3, 1, 2,
        // 3, 1, 2.
        if (pattern.size() % 2) pattern.append(pattern);
        double total = 0;
        for (qreal d : pattern) total += d;
        // A list of nothing but zeros would have no length to repeat, so the line stays solid.
        if (total > 0) {
          // Qt draws a zero-length dash as nothing; a tiny one gives the round dot.
          for (qreal& d : pattern)
            if (d == 0) d = 0.01;
          pen.setDashPattern(pattern);
        }
      }
      Value pat = layer.get("line-pattern", ctx);
      std::optional<SpriteImage> pattern;
      if (pat.is_string()) pattern = res.sprite->find(pat.as_string());
      // Polygons as lines: their rings, closed.
      QPainterPath path = path_of(f, map, f.type == GeomType::Polygon);
      if (pattern) {
        draw_pattern_line(p, f, map, *pattern, width, opacity);
        continue;
      }
      p.strokePath(path, pen);
    }
  }

  // A sprite pattern repeated along each segment, turned with it; its height is the width.
  void draw_pattern_line(QPainter& p, const TileFeature& f, const std::function<QPointF(QPointF)>& map,
                         const SpriteImage& img, double width, double opacity) const {
    double img_w = img.image.width() / img.pixel_ratio, img_h = img.image.height() / img.pixel_ratio;
    if (img_w <= 0 || img_h <= 0) return;
    double scale = width / img_h;
    QBrush brush(img.image);
    p.save();
    p.setOpacity(opacity);
    for (const auto& part : f.geometry) {
      // The distance drawn so far runs on from segment to segment, so the pattern does not start
      // again at each bend; it starts afresh for each part.
      double along = 0;
      for (size_t i = 0; i + 1 < part.size(); ++i) {
        QPointF a = map(part[i]), b = map(part[i + 1]);
        double len = std::hypot(b.x() - a.x(), b.y() - a.y());
        // A segment without length has no direction to turn the pattern to.
        if (len <= 0) continue;
        QTransform base = p.transform();
        QTransform t;
        t.translate(a.x(), a.y());
        t.rotateRadians(std::atan2(b.y() - a.y(), b.x() - a.x()));
        // Qt applies the left matrix first: along the segment to the tile, then the tile to the
        // picture. From here x runs along the segment from its start and y across it.
        p.setTransform(t * base);
        QTransform bt;
        bt.translate(-std::fmod(along, img_w * scale), -width / 2);
        bt.scale(scale / img.pixel_ratio, scale / img.pixel_ratio);
        brush.setTransform(bt);
        p.fillRect(QRectF(0, -width / 2, len, width), brush);
        p.setTransform(base);
        along += len;
      }
    }
    p.restore();
  }

  void circle(QPainter& p, const Layer& layer) const {
    std::shared_ptr<const TileData> keep;
    std::function<QPointF(QPointF)> map;
    const TileLayer* tl = layer_data(layer, &keep, &map);
    if (!tl) return;
    p.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& f : tl->features) {
      if (f.type != GeomType::Point) continue;
      if (!layer.filter(EvalContext{tile_zoom, &f})) continue;
      EvalContext ctx{zoom, &f};
      double r = num(layer.get("circle-radius", ctx), 5);
      double sw = num(layer.get("circle-stroke-width", ctx), 0);
      QColor fill = to_qcolor(layer.get("circle-color", ctx), num(layer.get("circle-opacity", ctx), 1));
      QColor stroke = to_qcolor(layer.get("circle-stroke-color", ctx), num(layer.get("circle-stroke-opacity", ctx), 1));
      for (const auto& part : f.geometry)
        for (const auto& pt : part) {
          QPointF c = map(pt);
          // Tile data reach past the edges, so that a circle crossing an edge is drawn in both
          // tiles. Only those that cannot touch this tile are dropped: with radius 8 and stroke 3,
          // a point at x -10 is drawn and one at -12 is not.
          if (c.x() < -r - sw || c.y() < -r - sw || c.x() > css + r + sw || c.y() > css + r + sw) continue;
          // The stroke lies outside the radius, as in the reference.
          if (sw > 0) {
            QPainterPath ring;
            ring.addEllipse(c, r + sw, r + sw);
            QPainterPath inner;
            inner.addEllipse(c, r, r);
            // The inside is cut out of the stroke, else it would show through a translucent fill.
            p.fillPath(ring.subtracted(inner), stroke);
          }
          QPainterPath disc;
          disc.addEllipse(c, r, r);
          p.fillPath(disc, fill);
        }
    }
  }

  void raster(QPainter& p, const Layer& layer) const {
    auto it = res.images.find(layer.source);
    if (it == res.images.end()) return;
    const ImageSourceData& img = it->second;
    // Tiles along one side of the world at this zoom. The corners are taken as fractions of the
    // world: longitude 0 at zoom 2 is 0.5 * 4 = 2, which for tile x 1 is its right edge, (2 - 1) *
    // css.
    double n = double(1 << id.z);
    QPolygonF dst;
    for (const auto& c : img.corners)
      dst << QPointF((mercator_x(c[0]) * n - id.x) * css, (mercator_y(c[1]) * n - id.y) * css);
    QPolygonF src;
    double w = img.image.width(), h = img.image.height();
    // The picture's corners clockwise from the top left; the source's coordinates must come in the
    // same order, or the picture is turned or mirrored.
    src << QPointF(0, 0) << QPointF(w, 0) << QPointF(w, h) << QPointF(0, h);
    QTransform t;
    // False when no mapping between the two shapes exists; then nothing is drawn.
    if (!QTransform::quadToQuad(src, dst, t)) return;
    double opacity = num(layer.get("raster-opacity", EvalContext{zoom, nullptr}), 1);
    p.save();
    p.setOpacity(opacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setTransform(t * p.transform());
    p.drawImage(QPointF(0, 0), img.image);
    p.restore();
  }
};

}  // namespace

// Live layers are those fed by GeoJSON, whose data can change often; they can be painted apart
// from the rest. Backgrounds and layers whose source the style lacks are not live.
bool layer_live(const Style& style, const Layer& layer) {
  if (layer.type == LayerType::Background) return false;
  const SourceDef* src = style.source(layer.source);
  return src && src->type == "geojson";
}

// Gives each layer its band number, starting at 0 and never falling. A symbol layer carries the
// number of the band it lies over. Chart fill, live line, chart line, chart symbol, live circle,
// live symbol give 0, 1, 2, 2, 3, 3.
std::vector<int> layer_bands(const Style& style) {
  std::vector<int> out;
  int band = 0;
  bool after_symbol = false;
  int band_live = -1;  // of the band's pictured layers; -1 while it has none
  for (const auto& layer : style.layers) {
    bool symbol = layer.type == LayerType::Symbol;
    if (!symbol && layer.type != LayerType::Background) {
      int live = layer_live(style, layer) ? 1 : 0;
      // A new band starts after symbols, which are drawn between bands, and where live and other
      // layers meet, so that a band never mixes the two.
      if (after_symbol || (band_live >= 0 && band_live != live)) {
        ++band;
        band_live = -1;
      }
      // A background after symbols also opens a band, but leaves its kind undecided, so the next
      // pictured layer joins it whether live or not.
      band_live = live;
    } else if (!symbol && after_symbol) {
      ++band;
      band_live = -1;
    }
    after_symbol = symbol;
    out.push_back(band);
  }
  return out;
}

namespace {

// Atomic because pictures may be made and let go on different threads. Only mapped pictures are
// counted, not those from the fallbacks below.
std::atomic<long long> mapped_pictures{0}, mapped_picture_bytes{0};

// A clear square picture, on pages mapped for it alone and given back when it goes. Fresh
// pages are zero, so those nothing is painted on are never written nor resident: most bands
// are sparse. From the allocator the same megabytes came back recycled, zeroed by writing them
// whole, and were kept besides once freed: the window grew through a long passage.
QImage clear_picture(int px) {
  size_t bpl = size_t(px) * 4;
#ifdef __linux__
  struct Mapping {
    void* data;
    size_t bytes;
  };
  size_t bytes = bpl * size_t(px);
  void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data != MAP_FAILED) {
    madvise(data, bytes, MADV_NOHUGEPAGE);  // a huge page would make one painted pixel 2 MiB
    mapped_pictures.fetch_add(1);
    mapped_picture_bytes.fetch_add(bytes);
    // QImage calls the cleanup when the last copy sharing these pixels goes. `Mapping` carries the
    // size along, since munmap needs it and the callback gets a single pointer.
    return QImage(static_cast<uchar*>(data), px, px, qsizetype(bpl), QImage::Format_ARGB32_Premultiplied,
                  [](void* p) {
                    auto* m = static_cast<Mapping*>(p);
                    munmap(m->data, m->bytes);
                    mapped_pictures.fetch_sub(1);
                    mapped_picture_bytes.fetch_sub(m->bytes);
                    delete m;
                  },
                  new Mapping{data, bytes});
  }
#endif
  // Without a mapping, calloc gives zeroed memory too.
  if (void* data = std::calloc(size_t(px), bpl))
    return QImage(static_cast<uchar*>(data), px, px, qsizetype(bpl), QImage::Format_ARGB32_Premultiplied,
                  [](void* p) { std::free(p); }, data);
  // The last resort: QImage's own memory starts with undefined contents, so it must be filled.
  QImage img(px, px, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  return img;
}

}  // namespace

// The two counts are read one after the other, so they may differ by a picture made or freed in
// between.
PictureMemory picture_memory() { return {mapped_pictures.load(), mapped_picture_bytes.load()}; }

// Takes over what it can from `reuse`, paints the remaining layers in style order into their
// bands, lays symbols out into a list, then scans the finished pixels. `reuse` may be null; when
// given, it must stay alive through the call and come from the same layer list and part, which are
// not compared here.
std::shared_ptr<TilePicture> paint_tile(const StyleResources& res, TileCache& cache, TileId id, double zoom,
                                        double ratio, const TilePicture* reuse, const std::set<std::string>& changed,
                                        PicturePart part, int style_z) {
  auto pic = std::make_shared<TilePicture>();
  pic->id = id;
  pic->zoom = zoom;
  // At camera zoom 2.5 a zoom 2 tile is 512 * 2^0.5 = 724.08 CSS pixels wide. At ratio 1 that
  // rounds to 724 pixels, and the picture's own ratio becomes 724 / 724.08, just under 1.
  pic->css_size = 512 * std::pow(2.0, zoom - id.z);
  int px = std::max(1, int(std::lround(pic->css_size * ratio)));
  // The whole picture is the tile: its scale is that of whole pixels, close to the ratio.
  pic->ratio = px / pic->css_size;
  // A `style_z` of 0 or more replaces the tile's zoom for filters, layout and the source's
  // minzoom, so a smaller tile can be styled as the larger one it belongs to.
  const double tile_zoom = style_z >= 0 ? style_z : id.z;
  Painter painter{res, cache, id, zoom, tile_zoom, pic->css_size};
  const auto& layers = res.style.layers;
  std::vector<int> bands = layer_bands(res.style);
  // Band numbers never fall, so the last one plus one is their count.
  pic->bands.resize(bands.empty() ? 0 : size_t(bands.back() + 1));
  // Bands and symbol layers that the changed sources leave alone keep the old picture's.
  std::vector<bool> band_kept(pic->bands.size(), false), layer_kept(layers.size(), false);
  if (reuse && reuse->id == id && reuse->zoom == zoom && reuse->bands.size() == pic->bands.size() &&
      std::abs(reuse->ratio - px / pic->css_size) < 1e-12) {
    band_kept.assign(pic->bands.size(), true);
    for (size_t i = 0; i < layers.size(); ++i) {
      bool touched = changed.count(layers[i].source) > 0;
      // One changed layer is enough to repaint its whole band, as the layers share its pixels.
      if (touched) band_kept[size_t(bands[i])] = false;
      layer_kept[i] = !touched && layers[i].type == LayerType::Symbol;
    }
    for (size_t b = 0; b < band_kept.size(); ++b)
      if (band_kept[b]) pic->bands[b] = reuse->bands[b];
  }
  // One picture per band, made only when a layer of the band has something in this tile.
  QImage canvas;  // over the open band's pixels (see paint_surface)
  // Declared after `canvas`, so it is destroyed first: a QPainter must end before the image it
  // paints on.
  std::unique_ptr<QPainter> p;
  int open_band = -1;
  auto painter_for = [&](int band) -> QPainter& {
    if (open_band != band) {
      // The old painter must end before `canvas` is replaced below.
      p.reset();
      QImage& img = pic->bands[size_t(band)];
      if (img.isNull()) img = clear_picture(px);
      canvas = paint_surface(img);
      p = std::make_unique<QPainter>(&canvas);
      // The painters draw in CSS pixels, and the clip keeps what crosses the edge out.
      p->scale(pic->ratio, pic->ratio);
      p->setClipRect(QRectF(0, 0, pic->css_size, pic->css_size));
      open_band = band;
    }
    return *p;
  };
  // Runs parallel to `pic->symbols`. It is resized after each layer's items are added, which marks
  // just the new ones and leaves earlier flags as they are.
  std::vector<bool> fresh_symbol;  // symbols laid out here rather than taken over
  for (size_t i = 0; i < layers.size(); ++i) {
    const Layer& layer = layers[i];
    if (!layer.visible || !layer.in_zoom(zoom)) continue;
    if (layer.type == LayerType::Background) continue;
    if (part != PicturePart::All && layer_live(res.style, layer) != (part == PicturePart::Live)) continue;
    if (layer_kept[i]) {
      for (const auto& item : reuse->symbols)
        if (item.layer == int(i)) pic->symbols.push_back(item);
      fresh_symbol.resize(pic->symbols.size(), false);
      continue;
    }
    if (layer.type != LayerType::Symbol && band_kept[size_t(bands[i])]) continue;
    // Handled before the data lookup, since picture sources are kept apart in `res.images` and the
    // lookup would find nothing.
    if (layer.type == LayerType::Raster) {
      if (res.images.count(layer.source)) painter.raster(painter_for(bands[i]), layer);
      continue;
    }
    std::shared_ptr<const TileData> keep;
    std::function<QPointF(QPointF)> map;
    // Looked up before a band is opened, so a tile without features for the layer makes no
    // picture. The paint methods look it up again for themselves.
    const TileLayer* tl = painter.layer_data(layer, &keep, &map);
    if (!tl || tl->features.empty()) continue;
    switch (layer.type) {
      case LayerType::Fill: painter.fill(painter_for(bands[i]), layer); break;
      case LayerType::Line: painter.line(painter_for(bands[i]), layer); break;
      case LayerType::Circle: painter.circle(painter_for(bands[i]), layer); break;
      case LayerType::Symbol:
        // Symbols are not painted into the band; they are kept as items, marked with the layer's
        // index.
        layout_symbols(res, layer, int(i), *tl, map, pic->css_size, tile_zoom, zoom, &pic->symbols);
        fresh_symbol.resize(pic->symbols.size(), true);
        break;
      default: break;
    }
  }
  // Painting must be finished and the canvas let go before the pixels are read and changed in
  // place.
  p.reset();
  canvas = QImage();
  // Opaque pictures can be drawn without blending, and hide what lies under them.
  pic->band_opaque.assign(pic->bands.size(), false);
  pic->band_cells.assign(pic->bands.size(), 0);
  pic->band_opaque_cells.assign(pic->bands.size(), 0);
  for (size_t b = 0; b < pic->bands.size(); ++b) {
    const QImage& img = pic->bands[b];
    // Taken over with the pixels, which have been scanned already.
    if (band_kept[b]) {
      pic->band_opaque[b] = reuse->band_opaque[b];
      pic->band_cells[b] = reuse->band_cells[b];
      pic->band_opaque_cells[b] = reuse->band_opaque_cells[b];
      continue;
    }
    if (img.isNull()) continue;
    // Textures take RGBA bytes: converted here, on the worker, rather than at upload, in the same
    // pass (clear pixels are the same in both orders and stay untouched).
    bool swap = cache.symbol_sprites() && img.format() == QImage::Format_ARGB32_Premultiplied &&
                QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    QImage& pixels = pic->bands[b];
    // Pixels only ever set bits in `cells` and clear bits in `opaque`, so one starts empty and the
    // other full.
    uint16_t cells = 0, opaque = 0xffff;
    int w = img.width(), h = img.height();
    // Cells are those the map item draws: rows and columns from i * size / 4 to (i + 1) * size / 4.
    for (int y = 0; y < h; ++y) {
      quint32* out = swap ? reinterpret_cast<quint32*>(pixels.scanLine(y)) : nullptr;
      const QRgb* row = swap ? out : reinterpret_cast<const QRgb*>(img.constScanLine(y));
      int cy = 0;
      while (cy < 3 && y >= (cy + 1) * h / 4) ++cy;
      for (int cx = 0; cx < 4; ++cx) {
        // Cells are numbered row by row: row 1, column 2 is bit 6, and the whole west column is
        // 0x1111.
        uint16_t bit = uint16_t(1u << (cy * 4 + cx));
        int x0 = cx * w / 4, x1 = (cx + 1) * w / 4;
        // Both known for this cell: it holds something and is not wholly opaque.
        if (!swap && (cells & bit) && !(opaque & bit)) continue;
        for (int x = x0; x < x1; ++x) {
          QRgb v = row[x];
          int a = qAlpha(v);
          if (a != 255) opaque &= uint16_t(~bit);
          if (a != 0) cells |= bit;
          // Swaps red and blue in place: 0x80402010 becomes 0x80102040, which lies in
          // little-endian memory as R, G, B, A. While swapping there is no early way out of a
          // cell, as each pixel must be converted.
          if (swap) {
            if (v) out[x] = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
          } else if ((cells & bit) && !(opaque & bit)) {
            break;
          }
        }
      }
    }
    if (cells == 0) {
      // Painted, but nothing fell inside the tile (a line or a ship just beyond its edge): no
      // picture to keep, upload or draw.
      pixels = QImage();
      continue;
    }
    // The bytes are already in the new order, so only the format's name changes; a conversion here
    // would swap them back.
    if (swap) pixels.reinterpretAsFormat(QImage::Format_RGBA8888_Premultiplied);
    pic->band_opaque[b] = opaque == 0xffff;
    pic->band_cells[b] = cells;
    pic->band_opaque_cells[b] = opaque;
  }
  if (cache.symbol_sprites()) {
    // Symbols taken over from the old picture are passed by; only those laid out in this call are
    // turned into sprites.
    for (size_t k = 0; k < pic->symbols.size(); ++k)
      if (k >= fresh_symbol.size() || fresh_symbol[k]) make_symbol_sprites(pic->symbols[k], pic->ratio);
    // Catches bands the scan did not swap, such as those on a big-endian machine or kept from a
    // picture in the other format.
    for (auto& band : pic->bands)
      if (!band.isNull() && band.format() != QImage::Format_RGBA8888_Premultiplied)
        band = std::move(band).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  }
  return pic;
}

}  // namespace navorin::maplibre
