// Symbols: icons from the sprite and text in the Noto Sans faces, laid out per tile on the
// workers, then placed per frame with collision boxes.
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRawFont>
#include <unordered_map>
#include <QPainter>
#include <QPainterPathStroker>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <shared_mutex>

#include "maplibre/render/render.h"

namespace navorin::maplibre {

QColor color_of(const Value& v, double opacity);

namespace {
// A value of another type, null included, gives the fallback, so a property the style sets wrongly
// acts like one it leaves out.
double num(const Value& v, double fallback = 0) { return v.is_number() ? v.as_number() : fallback; }
bool flag(const Value& v) { return v.is_bool() && v.as_bool(); }
constexpr double kFontBase = 64;  // glyph outlines are made at this size and scaled
}  // namespace

// Every call to layout_symbols comes through here, from several workers at once. call_once makes
// latecomers wait until the first caller has registered the faces, so no label is measured before
// them. A file that does not exist is passed over.
void ensure_fonts() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* dir = "/usr/share/fonts/truetype/noto";
    for (const char* face : {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoSans-Italic.ttf", "NotoSans-BoldItalic.ttf"}) {
      std::string path = std::string(dir) + "/" + face;
      if (std::filesystem::exists(path)) QFontDatabase::addApplicationFont(QString::fromStdString(path));
    }
  });
}

// Only the first name of the stack counts, and only the words Bold, Medium and Italic in it: the
// family is Noto Sans whatever the name says. The size is kFontBase so that measures taken through
// this font and through the Shaper's raw font share one scale.
QFont font_for_stack(const Value& stack) {
  std::string name = "Noto Sans Regular";
  if (stack.is_array() && !stack.as_array().empty() && stack.as_array()[0].is_string()) name = stack.as_array()[0].as_string();
  QFont font(QStringLiteral("Noto Sans"));
  font.setPixelSize(int(kFontBase));
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setKerning(true);
  if (name.find("Bold") != std::string::npos) font.setWeight(QFont::Bold);
  else if (name.find("Medium") != std::string::npos) font.setWeight(QFont::Medium);
  if (name.find("Italic") != std::string::npos) font.setItalic(true);
  return font;
}

// QFont::bold() is true only for weights above Medium, so a Medium font takes its glyphs from the
// Regular file. The path also serves as the first part of the glyph cache's keys.
std::string font_file(const QFont& font) {
  const char* file = font.bold() ? (font.italic() ? "NotoSans-BoldItalic.ttf" : "NotoSans-Bold.ttf")
                                 : (font.italic() ? "NotoSans-Italic.ttf" : "NotoSans-Regular.ttf");
  return std::string("/usr/share/fonts/truetype/noto/") + file;
}

// Any value that is not one of the eight names, or not a string at all, means the centre.
Anchor parse_anchor(const Value& v) {
  if (!v.is_string()) return Anchor::Center;
  const std::string& s = v.as_string();
  if (s == "left") return Anchor::Left;
  if (s == "right") return Anchor::Right;
  if (s == "top") return Anchor::Top;
  if (s == "bottom") return Anchor::Bottom;
  if (s == "top-left") return Anchor::TopLeft;
  if (s == "top-right") return Anchor::TopRight;
  if (s == "bottom-left") return Anchor::BottomLeft;
  if (s == "bottom-right") return Anchor::BottomRight;
  return Anchor::Center;
}

namespace {

// The fraction of the box's width and height that lies left of and above the anchor.
QPointF anchor_shift(Anchor a) {
  // The anchor names the part of the box that sits on the point. Callers take shift times size
  // away from the point: for a box 400 wide, Right gives x = 1 and a left edge at -400, Left gives
  // 0, and the centre -200.
  double x = 0.5, y = 0.5;
  if (a == Anchor::Left || a == Anchor::TopLeft || a == Anchor::BottomLeft) x = 0;
  if (a == Anchor::Right || a == Anchor::TopRight || a == Anchor::BottomRight) x = 1;
  if (a == Anchor::Top || a == Anchor::TopLeft || a == Anchor::TopRight) y = 0;
  if (a == Anchor::Bottom || a == Anchor::BottomLeft || a == Anchor::BottomRight) y = 1;
  return {x, y};
}

// Glyph outlines and their halos at the base size, made once for all the painters. Kept per
// painter, every one of them in time made its own copy of every glyph and halo the chart has:
// the window's memory grew for half an hour. The glyphs of a chart are a few hundred; a style
// whose halo widths follow the zoom could make far more, so past a bound the set starts again.
// Each caller takes its own copy of a path (copies of a Qt value may be used on any thread).
class GlyphPaths {
 public:
  // A hit needs only the shared lock, so painters read side by side. On a miss `make` runs with no
  // lock held, because stroking a halo is slow and would stall the others. Two threads may then
  // make the same path; try_emplace keeps the first and both return that one. The result is a
  // copy, so a later clear() cannot pull it away from a caller.
  template <class Make>
  QPainterPath get(const std::string& key, Make&& make) {
    {
      std::shared_lock lock(mutex_);
      auto it = paths_.find(key);
      if (it != paths_.end()) return it->second;
    }
    QPainterPath made = make();
    std::unique_lock lock(mutex_);
    if (paths_.size() >= kMaxPaths) paths_.clear();
    return paths_.try_emplace(key, std::move(made)).first->second;
  }

 private:
  static constexpr std::size_t kMaxPaths = 20000;
  std::shared_mutex mutex_;
  std::unordered_map<std::string, QPainterPath> paths_;
};

GlyphPaths& glyph_paths() {
  static GlyphPaths paths;
  return paths;
}

// Text outlines from the Noto Sans files without hinting, glyph by glyph: far cheaper than
// laying out every label through QPainterPath::addText. Lines with a glyph the face lacks go
// through QFont, which falls back to other faces.
class Shaper {
 public:
  // A QRawFont belongs to the thread that constructed it, hence one set per thread, and a Shaper
  // must stay on the thread that made it. raw_ points into the map, whose nodes do not move when
  // other faces are added.
  explicit Shaper(const QFont& font) : font_(font), fm_(font) {
    std::string file = font_file(font);
    thread_local std::map<std::string, QRawFont> raws;
    auto it = raws.find(file);
    if (it == raws.end())
      it = raws.emplace(file, QRawFont(QString::fromStdString(file), kFontBase, QFont::PreferNoHinting)).first;
    raw_ = &it->second;
    key_ = file;
  }
  // When the font file could not be loaded the raw font is invalid, and all measures come from
  // QFontMetricsF instead.
  double ascent() const { return raw_->isValid() ? raw_->ascent() : fm_.ascent(); }
  double descent() const { return raw_->isValid() ? raw_->descent() : fm_.descent(); }
  // Uses the same kerned advances as add(), so the width that breaks and justifies a line is the
  // width it is drawn with. One glyph missing from the face sends the whole line to QFont, here
  // and in add() alike.
  double width(const QString& line) const {
    QList<quint32> glyphs;
    if (!glyphs_of(line, &glyphs)) return fm_.horizontalAdvance(line);
    double w = 0;
    for (const QPointF& a : raw_->advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances)) w += a.x();
    return w;
  }
  // Adds the line's outline and, when halo_width > 0, its halo (both at the base size).
  void add(QPainterPath& path, QPainterPath* halo, double halo_width, QPointF origin, const QString& line) const {
    QList<quint32> glyphs;
    if (!glyphs_of(line, &glyphs)) {
      QPainterPath p;
      p.addText(origin, font_, line);
      path.addPath(p);
      // This halo is stroked for the whole line at its exact width and is not put in the shared
      // set.
      if (halo && halo_width > 0) halo->addPath(stroke(p, halo_width));
      return;
    }
    QList<QPointF> advances = raw_->advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    double x = origin.x();
    // Halo widths are kept to a tenth of a base pixel, so that glyph halos are reused.
    long hw = std::lround(halo_width * 10);
    GlyphPaths& paths = glyph_paths();
    for (int i = 0; i < glyphs.size(); ++i) {
      const quint32 g = glyphs[i];
      // A glyph index means something only within its face, so the key starts with the file. The
      // halo's key adds the width in tenths: a halo of 4.92 gives hw = 49 and is stroked at 4.9,
      // and any other width that rounds to 49 finds the same path.
      std::string k = key_ + "/" + std::to_string(g);
      QPainterPath outline = paths.get(k, [&] { return raw_->pathForGlyph(g); });
      // Kept outlines lie at the origin and are shared, so each use moves a copy to the pen
      // position.
      path.addPath(outline.translated(x, origin.y()));
      if (halo && hw > 0) {
        QPainterPath h = paths.get(k + "/halo" + std::to_string(hw), [&] { return stroke(outline, hw / 10.0); });
        halo->addPath(h.translated(x, origin.y()));
      }
      x += advances[i].x();
    }
  }
  static QPainterPath stroke(const QPainterPath& p, double halo_width) {
    QPainterPathStroker stroker;
    // The stroke is centred on the outline, so half its width falls inside the glyph. Doubling it
    // makes the halo reach halo_width beyond the edge.
    stroker.setWidth(2 * halo_width);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(p);
  }

 private:
  bool glyphs_of(const QString& line, QList<quint32>* glyphs) const {
    if (!raw_->isValid()) return false;
    *glyphs = raw_->glyphIndexesForString(line);
    // Index 0 is the font's "missing glyph". An empty line has no glyphs and passes, with width 0.
    for (quint32 g : *glyphs)
      if (g == 0) return false;
    return true;
  }
  QFont font_;
  QFontMetricsF fm_;
  const QRawFont* raw_;
  std::string key_;
};

// Greedy line breaking at spaces within `max_width` (no limit when <= 0).
QStringList break_lines(const QString& text, const Shaper& fm, double max_width) {
  QStringList out;
  for (const QString& para : text.split('\n')) {
    // Without a limit the paragraph is kept as written; the wrapping branch below drops leading
    // spaces and joins runs of them into one.
    if (max_width <= 0) {
      out << para;
      continue;
    }
    QString line;
    for (const QString& word : para.split(' ', Qt::SkipEmptyParts)) {
      QString candidate = line.isEmpty() ? word : line + ' ' + word;
      // The test for an empty line keeps a word wider than the limit whole, on a line of its own,
      // rather than putting out an empty line before it.
      if (!line.isEmpty() && fm.width(candidate) > max_width) {
        out << line;
        line = word;
      } else {
        line = candidate;
      }
    }
    // Added even when empty, so a blank line in the text keeps its height in the block.
    out << line;
  }
  return out;
}

// Representative anchors: points as they are, a line's first vertex, a polygon's centre of
// its outer ring's area (or a vertex when that centre falls outside).
std::vector<QPointF> point_anchors(const TileFeature& f, const std::function<QPointF(QPointF)>& map) {
  std::vector<QPointF> out;
  if (f.type == GeomType::Point) {
    for (const auto& part : f.geometry)
      for (const auto& p : part) out.push_back(map(p));
  } else if (f.type == GeomType::Line) {
    for (const auto& part : f.geometry)
      if (!part.empty()) out.push_back(map(part[0]));
  } else if (f.type == GeomType::Polygon && !f.geometry.empty() && f.geometry[0].size() >= 3) {
    const auto& ring = f.geometry[0];
    // The shoelace sum: `a` ends as twice the signed area, so the centroid divides by 3a, and the
    // sign cancels for either winding. For the closed square 0,0 4,0 4,4 0,4 the sum is a = 32 and
    // cx = 192, giving 192 / 96 = 2. The loop adds no closing edge of its own; it reads the ring
    // as ending on its first point again.
    double a = 0, cx = 0, cy = 0;
    for (size_t i = 0; i + 1 < ring.size(); ++i) {
      double c = ring[i].x() * ring[i + 1].y() - ring[i + 1].x() * ring[i].y();
      a += c;
      cx += (ring[i].x() + ring[i + 1].x()) * c;
      cy += (ring[i].y() + ring[i + 1].y()) * c;
    }
    // A ring without area would divide by zero, so its first vertex stands in.
    QPointF centre = a != 0 ? QPointF(cx / (3 * a), cy / (3 * a)) : ring[0];
    QPolygonF poly;
    for (const auto& p : ring) poly << p;
    out.push_back(map(poly.containsPoint(centre, Qt::OddEvenFill) ? centre : ring[0]));
  }
  return out;
}

}  // namespace

// Builds one item per feature with its text and icon, then appends a copy of it for each anchor
// found. `out` is added to, not cleared, so several layers can share one list.
void layout_symbols(const StyleResources& res, const Layer& layer, int layer_index, const TileLayer& data,
                    const std::function<QPointF(QPointF)>& to_css, double tile_css, double tile_zoom,
                    double zoom, std::vector<SymbolItem>* out) {
  ensure_fonts();
  for (const auto& f : data.features) {
    // Two zooms are at work: the filter and layout properties are read at the tile's zoom, while
    // colours, opacities and halo width are read at the paint zoom through pctx.
    EvalContext lctx{tile_zoom, &f};
    if (!layer.filter(lctx)) continue;
    EvalContext pctx{zoom, &f};
    SymbolItem item;
    item.layer = layer_index;
    item.sort_key = num(layer.get("symbol-sort-key", lctx), 0);
    // Text.
    QString text = QString::fromStdString(value_to_string(layer.get("text-field", lctx)));
    std::string transform = layer.get("text-transform", lctx).as_string();
    if (transform == "uppercase") text = text.toUpper();
    else if (transform == "lowercase") text = text.toLower();
    double size = num(layer.get("text-size", lctx), 16);
    bool along_line = layer.get("symbol-placement", lctx).as_string() != "point";
    if (!text.trimmed().isEmpty() && size > 0) {
      QFont font = font_for_stack(layer.get("text-font", lctx));
      Shaper fm(font);
      // All text geometry below is in base units, 64 to the em, and is scaled by k at the end. At
      // text-size 16, k is 0.25, and a text-max-width of 10 ems is 640 base units or 160 pixels.
      double k = size / kFontBase;
      double max_width = along_line ? 0 : num(layer.get("text-max-width", lctx), 10) * kFontBase;
      QStringList lines = break_lines(text, fm, max_width);
      double line_height = num(layer.get("text-line-height", lctx), 1.2) * kFontBase;
      double block_w = 0;
      std::vector<double> widths;
      for (const QString& l : lines) widths.push_back(fm.width(l));
      for (double w : widths) block_w = std::max(block_w, w);
      double block_h = line_height * lines.size();
      Value off = layer.get("text-offset", lctx);
      QPointF offset(0, 0);
      if (off.is_array() && off.as_array().size() == 2)
        offset = QPointF(num(off.as_array()[0]), num(off.as_array()[1])) * kFontBase;
      Anchor anchor = along_line ? Anchor::Center : parse_anchor(layer.get("text-anchor", lctx));
      QPointF shift = anchor_shift(anchor);
      double left = -shift.x() * block_w + offset.x(), top = -shift.y() * block_h + offset.y();
      std::string justify = layer.get("text-justify", lctx).as_string();
      // "auto" follows the anchor: text to the right of its point (anchor left) has its lines
      // flush left, and centred text is centred.
      double jx = justify == "left" ? 0 : justify == "right" ? 1 : justify == "auto" ? shift.x() : 0.5;
      double opacity = num(layer.get("text-opacity", pctx), 1);
      item.text_color = color_of(layer.get("text-color", pctx), opacity);
      item.halo_color = color_of(layer.get("text-halo-color", pctx), opacity);
      // The halo is capped at a quarter of the text size, then turned into base units: 2 pixels at
      // size 16 become 8. A fully transparent halo counts as none, which saves its stroking.
      double halo = std::min(num(layer.get("text-halo-width", pctx), 0), size / 4);
      double halo_base = halo > 0 && item.halo_color.alpha() > 0 ? halo / k : 0;
      QPainterPath path, halo_path;
      // Halos of neighbouring glyphs overlap. Under the default odd-even rule the overlaps would
      // come out as holes.
      halo_path.setFillRule(Qt::WindingFill);
      for (int i = 0; i < lines.size(); ++i) {
        double w = widths[size_t(i)];
        // Centres ascent plus descent in the line's height. With a line height of 76.8, ascent 60
        // and descent 15, the first baseline lies 0.9 + 60 below the top.
        double baseline = top + i * line_height + (line_height - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
        fm.add(path, &halo_path, halo_base, QPointF(left + (block_w - w) * jx, baseline), lines[i]);
      }
      QTransform scale = QTransform::fromScale(k, k);
      item.text = scale.map(path);
      // The box is the laid-out block, not the ink. It serves for collisions, and its width is the
      // label length that the line anchors below are checked against.
      item.text_box = QRectF(left * k, top * k, block_w * k, block_h * k);
      if (halo_base > 0) item.halo = scale.map(halo_path);
      item.text_allow_overlap = flag(layer.get("text-allow-overlap", lctx));
      item.text_ignore_placement = flag(layer.get("text-ignore-placement", lctx));
      item.text_optional = flag(layer.get("text-optional", lctx));
      item.text_padding = num(layer.get("text-padding", lctx), 2);
    }
    // Icon.
    Value icon_name = layer.get("icon-image", lctx);
    if (icon_name.is_string() && !icon_name.as_string().empty()) {
      if (auto img = res.sprite->find(icon_name.as_string())) {
        double s = num(layer.get("icon-size", lctx), 1);
        // Sprite pixels become CSS pixels: an icon 48 pixels wide at pixel_ratio 2 with icon-size
        // 1.5 is 36 wide.
        double w = img->image.width() / img->pixel_ratio * s, h = img->image.height() / img->pixel_ratio * s;
        QPointF shift = anchor_shift(parse_anchor(layer.get("icon-anchor", lctx)));
        Value off = layer.get("icon-offset", lctx);
        QPointF offset(0, 0);
        // The offset is in icon pixels: it grows with icon-size and turns with the icon.
        if (off.is_array() && off.as_array().size() == 2)
          offset = QPointF(num(off.as_array()[0]), num(off.as_array()[1])) * s;
        item.icon = img->image;
        item.icon_rect = QRectF(-shift.x() * w + offset.x(), -shift.y() * h + offset.y(), w, h);
        item.icon_rotate = num(layer.get("icon-rotate", lctx), 0);
        std::string align = layer.get("icon-rotation-alignment", lctx).as_string();
        item.icon_map_aligned = align == "map" || (align == "auto" && along_line);
        item.icon_allow_overlap = flag(layer.get("icon-allow-overlap", lctx));
        item.icon_ignore_placement = flag(layer.get("icon-ignore-placement", lctx));
        item.icon_optional = flag(layer.get("icon-optional", lctx));
        item.icon_padding = num(layer.get("icon-padding", lctx), 2);
        item.icon_opacity = num(layer.get("icon-opacity", pctx), 1);
      }
    }
    // Nothing to show: no text, and no icon name or one the sprite does not hold.
    if (item.text.isEmpty() && item.icon.isNull()) continue;
    // Anchors: each point inside the tile (neighbours hold the rest), or along lines.
    if (along_line && (f.type == GeomType::Line || f.type == GeomType::Polygon)) {
      // At least 1, so that the walk along the line always moves forward and ends. An item with
      // only an icon has a label_len of 0 and passes every length test below.
      double spacing = std::max(1.0, num(layer.get("symbol-spacing", lctx), 250));
      double label_len = item.text_box.width();
      for (const auto& part : f.geometry) {
        std::vector<QPointF> pts;
        for (const auto& p : part) pts.push_back(to_css(p));
        double total = 0;
        for (size_t i = 0; i + 1 < pts.size(); ++i) total += QLineF(pts[i], pts[i + 1]).length();
        if (total < label_len) continue;
        // Anchors every `spacing` pixels, the first half a spacing in (or the middle of a short line).
        double start = total < spacing ? total / 2 : spacing / 2;
        double along = 0;
        double next = start;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
          double len = QLineF(pts[i], pts[i + 1]).length();
          // One segment can hold several anchors or none. A segment of no length is skipped, since
          // t would divide by zero.
          while (len > 0 && next <= along + len) {
            double t = (next - along) / len;
            QPointF a = pts[i] + (pts[i + 1] - pts[i]) * t;
            // The label must fit on the line on both sides of its anchor. On a line of 600 with
            // spacing 250 the anchors fall at 125 and 375; a label 300 long needs 150 each way, so
            // only 375 is kept.
            if (a.x() >= 0 && a.y() >= 0 && a.x() < tile_css && a.y() < tile_css && next >= label_len / 2 &&
                total - next >= label_len / 2) {
              SymbolItem copy = item;
              copy.anchor = a;
              copy.along_line = true;
              copy.line_angle = std::atan2(pts[i + 1].y() - pts[i].y(), pts[i + 1].x() - pts[i].x());
              out->push_back(std::move(copy));
            }
            // Moves on even when the anchor was refused, so the others keep their places along the
            // line.
            next += spacing;
          }
          along += len;
        }
      }
      continue;
    }
    for (const QPointF& a : point_anchors(f, to_css)) {
      // The near edges belong to the tile and the far edges do not, so a point on the border of
      // two tiles is laid out in one of them, not both.
      if (a.x() < 0 || a.y() < 0 || a.x() >= tile_css || a.y() >= tile_css) continue;
      SymbolItem copy = item;
      copy.anchor = a;
      out->push_back(std::move(copy));
    }
  }
}

namespace {

// Placed boxes in a coarse grid of screen cells.
class CollisionIndex {
 public:
  // The grid has a spare column and row before the first cell, for boxes that begin left of or
  // above the screen. A width of 800 gives 12 + 3 = 15 columns: x = -10 falls in column 0 and x =
  // 799 in column 13.
  explicit CollisionIndex(QSizeF size) : cols_(int(size.width() / kCell) + 3), rows_(int(size.height() / kCell) + 3) {
    cells_.resize(size_t(cols_ * rows_));
  }
  bool hits(const QRectF& r) const {
    // A box spanning several cells is stored in each of them and may be compared more than once,
    // which does not change the answer.
    bool hit = false;
    each_cell(r, [&](std::vector<QRectF>& cell) {
      for (const auto& b : cell)
        if (b.intersects(r)) hit = true;
    });
    return hit;
  }
  void insert(const QRectF& r) {
    each_cell(r, [&](std::vector<QRectF>& cell) { cell.push_back(r); });
  }

 private:
  static constexpr double kCell = 64;
  template <typename F>
  void each_cell(const QRectF& r, F f) const {
    // Boxes beyond the grid are clamped into its edge cells. hits() and insert() clamp alike, so
    // two such boxes still meet there, and intersects() decides on their true positions.
    int x0 = std::clamp(int(std::floor(r.left() / kCell)) + 1, 0, cols_ - 1);
    int x1 = std::clamp(int(std::floor(r.right() / kCell)) + 1, 0, cols_ - 1);
    int y0 = std::clamp(int(std::floor(r.top() / kCell)) + 1, 0, rows_ - 1);
    int y1 = std::clamp(int(std::floor(r.bottom() / kCell)) + 1, 0, rows_ - 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) f(const_cast<std::vector<QRectF>&>(cells_[size_t(y * cols_ + x)]));
  }
  int cols_, rows_;
  std::vector<std::vector<QRectF>> cells_;
};

using Candidate = PlacedSymbol;

// The rotation acts first, about the symbol's own origin, and the move to `at` after it, so a
// symbol turns about its anchor.
QTransform local_transform(QPointF at, double degrees) {
  QTransform t;
  t.translate(at.x(), at.y());
  t.rotate(degrees);
  return t;
}

}  // namespace

// Results point into the `symbols` of the given pictures, which must outlive them and stay
// unchanged.
std::vector<PlacedSymbol> place_symbols(const std::vector<PlacedTile>& tiles, const Camera& camera, QSizeF size) {
  std::vector<Candidate> all;
  for (const auto& tile : tiles)
    for (const auto& item : tile.picture->symbols) {
      QPointF s = tile.tile_to_screen.map(item.anchor);
      // A symbol anchored a little outside the picture can still reach into it, hence the margin
      // of 256 pixels.
      if (s.x() < -256 || s.y() < -256 || s.x() > size.width() + 256 || s.y() > size.height() + 256) continue;
      Candidate c{&item, s, 0, item.icon_rotate};
      if (item.along_line) {
        // Along the line, kept upright on the screen.
        double deg = item.line_angle * 180 / M_PI - camera.bearing;
        // Brings the angle into -180..180 before the half turn. A line at 170 degrees under a
        // bearing of 30 gives 140, which would read upside down, and becomes -40.
        deg = std::remainder(deg, 360.0);
        if (deg > 90) deg -= 180;
        if (deg < -90) deg += 180;
        c.text_angle = deg;
      }
      // Turning the map by its bearing turns the icon with it.
      if (item.icon_map_aligned) c.icon_angle -= camera.bearing;
      all.push_back(c);
    }
  // Placement: the top layer first; within a layer, lower sort keys first.
  std::vector<Candidate*> order;
  // Pointers are taken only once `all` is complete, as growing it would move the candidates. Both
  // sorts are stable, so symbols with equal layer and key keep the order of the tiles and of the
  // layout.
  for (auto& c : all) order.push_back(&c);
  std::stable_sort(order.begin(), order.end(), [](const Candidate* a, const Candidate* b) {
    if (a->item->layer != b->item->layer) return a->item->layer > b->item->layer;
    return a->item->sort_key < b->item->sort_key;
  });
  CollisionIndex index(size);
  for (Candidate* c : order) {
    const SymbolItem& it = *c->item;
    bool has_text = !it.text.isEmpty() || !it.text_sprite.isNull(), has_icon = !it.icon.isNull();
    // mapRect returns the upright rectangle around the turned box, so a slanted label claims more
    // room than its letters fill.
    QRectF text_box, icon_box;
    if (has_text)
      text_box = local_transform(c->screen, c->text_angle)
                     .mapRect(it.text_box.adjusted(-it.text_padding, -it.text_padding, it.text_padding, it.text_padding));
    if (has_icon)
      icon_box = local_transform(c->screen, c->icon_angle)
                     .mapRect(it.icon_rect.adjusted(-it.icon_padding, -it.icon_padding, it.icon_padding, it.icon_padding));
    // Both boxes are tested before either is inserted, so a symbol's text never collides with its
    // own icon.
    bool text_ok = has_text && (it.text_allow_overlap || !index.hits(text_box));
    bool icon_ok = has_icon && (it.icon_allow_overlap || !index.hits(icon_box));
    // Without the optional flags, text and icon show together or not at all.
    if (has_text && has_icon) {
      // The flag belongs to the half that may be absent. If the text collides, the icon shows
      // alone only with text_optional; if the icon collides, the text shows alone only with
      // icon_optional.
      if (!text_ok && !it.text_optional) icon_ok = false;
      if (!icon_ok && !it.icon_optional) text_ok = false;
      if (!text_ok && !icon_ok) continue;
      if (text_ok && !icon_ok && !it.icon_optional) text_ok = false;
      if (icon_ok && !text_ok && !it.text_optional) icon_ok = false;
    }
    c->show_text = text_ok;
    c->show_icon = icon_ok;
    // Only what is shown takes up room. Something that ignores placement is drawn but does not
    // hinder the symbols after it.
    if (text_ok && !it.text_ignore_placement) index.insert(text_box);
    if (icon_ok && !it.icon_ignore_placement) index.insert(icon_box);
  }
  // Drawing order: layers from the bottom; within a layer by sort key.
  std::stable_sort(order.begin(), order.end(), [](const Candidate* a, const Candidate* b) {
    if (a->item->layer != b->item->layer) return a->item->layer < b->item->layer;
    return a->item->sort_key < b->item->sort_key;
  });
  std::vector<PlacedSymbol> out;
  for (const Candidate* c : order)
    if (c->show_text || c->show_icon) out.push_back(*c);
  return out;
}

// `placed` must be in the order place_symbols returns, layers ascending: the first loop skips the
// layers before the range and the second stops at the first one past it.
void draw_symbols(QPainter& painter, const std::vector<PlacedSymbol>& placed, int first_layer, int last_layer) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  QTransform base = painter.transform();
  size_t i = 0;
  while (i < placed.size() && placed[i].item->layer < first_layer) ++i;
  while (i < placed.size() && placed[i].item->layer <= last_layer) {
    // Within a layer, icons under texts.
    size_t j = i;
    while (j < placed.size() && placed[j].item->layer == placed[i].item->layer) ++j;
    for (size_t k = i; k < j; ++k) {
      const PlacedSymbol& c = placed[k];
      if (!c.show_icon) continue;
      // The symbol's transform acts first and the painter's own after it, so a ratio or offset set
      // by the caller still holds.
      painter.setTransform(local_transform(c.screen, c.icon_angle) * base);
      painter.setOpacity(c.item->icon_opacity);
      painter.drawImage(c.item->icon_rect, c.item->icon);
    }
    // Text opacity went into its colours at layout; the last icon's opacity must not be applied to
    // it as well.
    painter.setOpacity(1);
    for (size_t k = i; k < j; ++k) {
      const PlacedSymbol& c = placed[k];
      if (!c.show_text) continue;
      painter.setTransform(local_transform(c.screen, c.text_angle) * base);
      if (!c.item->halo.isEmpty()) painter.fillPath(c.item->halo, c.item->halo_color);
      painter.fillPath(c.item->text, c.item->text_color);
    }
    i = j;
  }
  painter.setTransform(base);
  painter.restore();
}

}  // namespace navorin::maplibre

namespace navorin::maplibre {

void make_symbol_sprites(SymbolItem& item, double ratio) {
  if (!item.text.isEmpty()) {
    QRectF box = item.text.boundingRect();
    if (!item.halo.isEmpty()) box = box.united(item.halo.boundingRect());
    // A pixel of room for antialiasing on each side.
    QRect px = QRectF(box.topLeft() * ratio, box.bottomRight() * ratio).toAlignedRect().adjusted(-1, -1, 1, 1);
    // A text whose sprite would be empty or 4096 pixels or more on a side gets none and keeps its
    // paths. place_symbols therefore takes either a path or a sprite as a sign of text.
    if (px.width() > 0 && px.height() > 0 && px.width() < 4096 && px.height() < 4096) {
      QImage img(px.size(), QImage::Format_ARGB32_Premultiplied);
      img.fill(Qt::transparent);
      {
        // The surface borrows img's pixels, so it and its painter must be gone before img is moved
        // from below; the inner block sees to that.
        QImage surface = paint_surface(img);
        QPainter p(&surface);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Works out as point * ratio - px.topLeft(), putting the box's corner at pixel 0,0. A box
        // from -20.3,-8 to 20.3,8 at ratio 2 gives px at -42,-17 of 84 x 34, and so an origin of
        // -21,-8.5 CSS pixels.
        p.translate(-px.topLeft());
        p.scale(ratio, ratio);
        if (!item.halo.isEmpty()) p.fillPath(item.halo, item.halo_color);
        p.fillPath(item.text, item.text_color);
      }
      item.text_sprite = std::move(img).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
      item.text_sprite_origin = QPointF(px.topLeft()) / ratio;
      item.text_sprite_ratio = ratio;
      // The sprite is what is drawn from now on. The outlines, a halo's above all, are large
      // and would live as long as the picture in the cache, holding the painter's heap pages.
      item.text = QPainterPath();
      item.halo = QPainterPath();
    }
  }
  if (!item.icon.isNull()) {
    if (item.icon_opacity >= 1) {
      item.icon_sprite = item.icon;  // shared with every symbol of that icon: one texture
    } else {
      // A translucent icon gets a picture of its own with the opacity painted in, at the icon's
      // own pixel size; icon_rect still says how large it is shown.
      QImage img(item.icon.size(), QImage::Format_ARGB32_Premultiplied);
      img.fill(Qt::transparent);
      {
        QImage surface = paint_surface(img);
        QPainter p(&surface);
        p.setOpacity(std::clamp(item.icon_opacity, 0.0, 1.0));
        p.drawImage(0, 0, item.icon);
      }
      item.icon_sprite = std::move(img).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    }
  }
}

}  // namespace navorin::maplibre
