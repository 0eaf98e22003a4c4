#include "tile_face.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGRendererInterface>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <algorithm>
#include <cmath>

void TileFacePen::setWidth(qreal w) {
  if (w == width_) return;
  width_ = w;
  emit changed();
}

void TileFacePen::setColor(const QColor& c) {
  if (c == color_) return;
  color_ = c;
  emit changed();
}

TileFace::TileFace(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
  connect(&border_, &TileFacePen::changed, this, &TileFace::changed);
}

void TileFace::setColor(const QColor& c) {
  if (c == color_) return;
  color_ = c;
  changed();
  emit colorChanged();
}

void TileFace::setRadius(qreal r) {
  if (r == radius_) return;
  radius_ = r;
  changed();
  emit radiusChanged();
}

void TileFace::changed() {
  lookChanged_ = true;
  update();
}

void TileFace::geometryChange(const QRectF& now, const QRectF& before) {
  QQuickItem::geometryChange(now, before);
  if (now.size() != before.size()) changed();
}

TileFace::Pieces TileFace::piecesFor(qreal w, qreal h, qreal radius, qreal borderWidth, const QColor& borderColor) {
  Pieces p;
  if (!(w > 0) || !(h > 0)) return p;
  const qreal most = std::min(w, h) / 2;
  // As Rectangle: a border is drawn only when it shows, in whole pixels.
  const qreal bw = borderColor.alpha() > 0 && std::round(borderWidth) >= 1 ? std::min<qreal>(std::round(borderWidth), most) : 0;
  const qreal r = std::isfinite(radius) ? std::clamp<qreal>(radius, 0, most) : 0;
  p.border = bw;
  p.radius = r;
  auto add = [](QList<QRectF>& to, qreal x, qreal y, qreal rw, qreal rh) {
    if (rw > 0 && rh > 0) to.append(QRectF(x, y, rw, rh));
  };
  if (r <= 0) {
    add(p.fill, bw, bw, w - 2 * bw, h - 2 * bw);
    add(p.lines, 0, 0, w, bw);
    add(p.lines, 0, h - bw, w, bw);
    add(p.lines, 0, bw, bw, h - 2 * bw);
    add(p.lines, w - bw, bw, bw, h - 2 * bw);
    return p;
  }
  // Whole-pixel corner squares, so the opaque pieces meet them on pixel edges.
  const qreal c = std::min(std::max(std::ceil(r), bw), most);
  p.corner = c;
  add(p.fill, c, bw, w - 2 * c, c - bw);
  add(p.fill, bw, c, w - 2 * bw, h - 2 * c);
  add(p.fill, c, h - c, w - 2 * c, c - bw);
  add(p.lines, c, 0, w - 2 * c, bw);
  add(p.lines, c, h - bw, w - 2 * c, bw);
  add(p.lines, 0, c, bw, h - 2 * c);
  add(p.lines, w - bw, c, bw, h - 2 * c);
  return p;
}

QImage TileFace::cornerImage(const Pieces& p, const QColor& fill, const QColor& line, qreal dpr) {
  const int side = std::max(1, int(std::ceil(p.corner * dpr)));
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  img.fill(Qt::transparent);
  QPainter g(&img);
  g.setRenderHint(QPainter::Antialiasing);
  // The top left of a rectangle big enough that only its corner falls in the picture.
  const qreal big = 4 * p.corner + 4;
  QPainterPath outer;
  outer.addRoundedRect(QRectF(0, 0, big, big), p.radius, p.radius);
  const qreal inner = std::max<qreal>(0, p.radius - p.border);
  QPainterPath in;
  in.addRoundedRect(QRectF(p.border, p.border, big - 2 * p.border, big - 2 * p.border), inner, inner);
  if (p.border > 0) g.fillPath(outer, line);
  // The fill replaces the border under it, so a see-through face does not show the border.
  g.setCompositionMode(QPainter::CompositionMode_Source);
  g.fillPath(p.border > 0 ? in : outer, fill);
  g.end();
  return img;
}

QSGNode* TileFace::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  if (!lookChanged_ && old) return old;
  lookChanged_ = false;
  delete old;
  const Pieces p = piecesFor(width(), height(), radius_, border_.width(), border_.color());
  if (p.fill.isEmpty() && p.lines.isEmpty() && p.corner <= 0) return nullptr;
  QQuickWindow* w = window();
  auto* root = new QSGNode;
  // One node for the fill and one for the border: a flat colour, opaque unless the colour is
  // see-through, so the opaque pass draws it (a rectangle node always blends).
  // The software renderer draws only the node kinds it knows.
  const bool software = w->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
  auto rects = [&](const QList<QRectF>& list, const QColor& c) {
    if (list.isEmpty() || c.alpha() == 0) return;
    if (software) {
      for (const QRectF& r : list) {
        QSGRectangleNode* n = w->createRectangleNode();
        n->setRect(r);
        n->setColor(c);
        root->appendChildNode(n);
      }
      return;
    }
    auto* g = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 6 * int(list.size()));
    g->setDrawingMode(QSGGeometry::DrawTriangles);
    QSGGeometry::Point2D* v = g->vertexDataAsPoint2D();
    for (const QRectF& r : list) {
      const float l = float(r.left()), t = float(r.top()), rt = float(r.right()), b = float(r.bottom());
      v[0].set(l, t); v[1].set(rt, t); v[2].set(l, b);
      v[3].set(rt, t); v[4].set(rt, b); v[5].set(l, b);
      v += 6;
    }
    auto* m = new QSGFlatColorMaterial;
    m->setColor(c);
    auto* n = new QSGGeometryNode;
    n->setGeometry(g);
    n->setMaterial(m);
    n->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    root->appendChildNode(n);
  };
  rects(p.fill, color_);
  rects(p.lines, border_.color());
  if (p.corner > 0) {
    const QImage tl = cornerImage(p, color_, border_.color(), w->effectiveDevicePixelRatio());
    const qreal c = p.corner, right = width() - c, bottom = height() - c;
    const struct { bool h, v; qreal x, y; } corners[] = {
        {false, false, 0, 0}, {true, false, right, 0}, {false, true, 0, bottom}, {true, true, right, bottom}};
    for (const auto& k : corners) {
      QSGImageNode* n = w->createImageNode();
      n->setTexture(w->createTextureFromImage(tl.mirrored(k.h, k.v), QQuickWindow::TextureCanUseAtlas));
      n->setOwnsTexture(true);
      n->setRect(QRectF(k.x, k.y, c, c));
      n->setFiltering(QSGTexture::Linear);
      root->appendChildNode(n);
    }
  }
  return root;
}
