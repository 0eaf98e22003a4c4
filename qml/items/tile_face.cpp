#include "tile_face.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGRendererInterface>
#include <QSGFlatColorMaterial>
#include <QSGGeometryNode>
#include <QTransform>
#include <QVariant>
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
  // The margin the cover is counted past follows the border's width.
  connect(&border_, &TileFacePen::changed, this, &TileFace::coversChanged);
}

void TileFace::setCornerCover(qreal c) {
  if (c == cornerCover_) return;
  cornerCover_ = c;
  emit coversChanged();
}

void TileFace::setTopCover(qreal c) {
  if (c == topCover_) return;
  topCover_ = c;
  emit coversChanged();
}

qreal TileFace::coverPast() const { return std::max<qreal>(0, cornerCover_ - (8 + border_.width())); }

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

QImage TileFace::cornerImage(const Pieces& p, const QColor& fill, const QColor& line, qreal dpr,
                             const QColor& behind) {
  const int side = std::max(1, int(std::ceil(p.corner * dpr)));
  QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
  img.setDevicePixelRatio(dpr);
  img.fill(behind);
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

QSGNode* TileFace::flatNode(QQuickWindow* w, const QList<QRectF>& list, QPointF at, const QColor& c) {
  if (!w || list.isEmpty() || c.alpha() == 0) return nullptr;
  // The software renderer draws only the node kinds it knows.
  if (w->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
    auto* root = new QSGNode;
    for (const QRectF& r : list) {
      QSGRectangleNode* n = w->createRectangleNode();
      n->setRect(r.translated(at));
      n->setColor(c);
      root->appendChildNode(n);
    }
    return root;
  }
  // A flat colour, opaque unless the colour is see-through (a rectangle node always blends).
  auto* g = new QSGGeometry(QSGGeometry::defaultAttributes_Point2D(), 6 * int(list.size()));
  g->setDrawingMode(QSGGeometry::DrawTriangles);
  QSGGeometry::Point2D* v = g->vertexDataAsPoint2D();
  for (const QRectF& r0 : list) {
    const QRectF r = r0.translated(at);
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
  return n;
}

TileFace::Nodes TileFace::faceNodes(QQuickWindow* w, QPointF at, QSizeF size, qreal radius, qreal borderWidth,
                                    const QColor& fill, const QColor& line, bool filled, const QColor& behind) {
  Nodes out;
  const Pieces p = piecesFor(size.width(), size.height(), radius, borderWidth, line);
  if (!w) return out;
  if (filled) out.fill = flatNode(w, p.fill, at, fill);
  out.lines = flatNode(w, p.lines, at, line);
  if (p.corner > 0) {
    out.corners = new QSGNode;
    const QImage tl = cornerImage(p, fill, line, w->effectiveDevicePixelRatio(), behind);
    const qreal c = p.corner, right = size.width() - c, bottom = size.height() - c;
    const struct { bool h, v; qreal x, y; } corners[] = {
        {false, false, 0, 0}, {true, false, right, 0}, {false, true, 0, bottom}, {true, true, right, bottom}};
    for (const auto& k : corners) {
      QSGImageNode* n = w->createImageNode();
      n->setTexture(w->createTextureFromImage(tl.mirrored(k.h, k.v), QQuickWindow::TextureCanUseAtlas));
      n->setOwnsTexture(true);
      n->setRect(QRectF(at.x() + k.x, at.y() + k.y, c, c));
      n->setFiltering(QSGTexture::Linear);
      out.corners->appendChildNode(n);
    }
  }
  return out;
}

QSGNode* TileFace::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  if (byBoard_) {
    delete old;
    return nullptr;
  }
  if (!lookChanged_ && old) return old;
  lookChanged_ = false;
  delete old;
  const Nodes n = faceNodes(window(), QPointF(0, 0), size(), radius_, border_.width(), color_, border_.color());
  if (!n.fill && !n.lines && !n.corners) return nullptr;
  auto* root = new QSGNode;
  for (QSGNode* piece : {n.fill, n.lines, n.corners})
    if (piece) root->appendChildNode(piece);
  return root;
}

TileFace::~TileFace() {
  if (board_) board_->remove(this);
}

void TileFace::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemSceneChange || change == ItemParentHasChanged) findBoard();
}

void TileFace::findBoard() {
  TileFaceBoard* b = window() ? TileFaceBoard::boardFor(this) : nullptr;
  if (b == board_) return;
  if (board_) board_->remove(this);
  board_ = b;
  if (b) b->add(this);
}

void TileFace::setDrawnByBoard(bool on) {
  if (on == byBoard_) return;
  byBoard_ = on;
  lookChanged_ = true;
  update();
  emit drawnByBoardChanged();
}

namespace {
const char* const kBoardKey = "navorinTileFaceBoard";
}

TileFaceBoard::TileFaceBoard(QQuickItem* parent) : QQuickItem(parent) {
  setFlag(ItemHasContents);
  claimParent(parent);
}

TileFaceBoard::~TileFaceBoard() {
  claimParent(nullptr);
  for (Entry& e : entries_)
    if (e.face) {
      e.face->board_ = nullptr;
      e.face->setDrawnByBoard(false);
    }
}

void TileFaceBoard::claimParent(QQuickItem* p) {
  if (claimed_ && claimed_->property(kBoardKey).value<QObject*>() == this) claimed_->setProperty(kBoardKey, QVariant());
  claimed_ = p;
  if (p) p->setProperty(kBoardKey, QVariant::fromValue<QObject*>(this));
}

TileFaceBoard* TileFaceBoard::boardFor(const QQuickItem* item) {
  for (const QQuickItem* p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
    const QVariant v = p->property(kBoardKey);
    if (v.isValid())
      if (auto* b = qobject_cast<TileFaceBoard*>(v.value<QObject*>()); b && b->parentItem() == p && b != item) return b;
  }
  return nullptr;
}

void TileFaceBoard::setBackdrop(const QColor& c) {
  if (c == backdrop_) return;
  backdrop_ = c;
  place();
  emit backdropChanged();
}

bool TileFaceBoard::onSoftware() const {
  return window() && window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
}

bool TileFaceBoard::clearsFaces() const {
  // The board draws no face on Qt's software renderer.
  return backdrop_.alpha() == 255 && window() && !onSoftware();
}

QList<QRectF> TileFaceBoard::uncovered(const QRectF& area, const std::vector<QRectF>& holes) {
  QList<QRectF> out;
  if (!(area.width() > 0) || !(area.height() > 0)) return out;
  std::vector<QRectF> in;
  std::vector<qreal> xs{area.left(), area.right()};
  for (const QRectF& h0 : holes) {
    const QRectF h = h0.intersected(area);
    if (!(h.width() > 0) || !(h.height() > 0)) continue;
    in.push_back(h);
    xs.push_back(h.left());
    xs.push_back(h.right());
  }
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  // Upright strips between the holes' edges: in each, the runs no hole covers. A run that
  // goes on from the strip before widens the rectangle that strip began.
  QList<QRectF> open;  // the previous strip's rectangles, still growing
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    const qreal x0 = xs[i], x1 = xs[i + 1];
    std::vector<std::pair<qreal, qreal>> cover;
    for (const QRectF& h : in)
      if (h.left() <= x0 && h.right() >= x1) cover.emplace_back(h.top(), h.bottom());
    std::sort(cover.begin(), cover.end());
    QList<QRectF> now;
    qreal y = area.top();
    auto run = [&](qreal y0, qreal y1) {
      if (!(y1 > y0)) return;
      for (QRectF& r : open)
        if (r.top() == y0 && r.bottom() == y1 && r.right() == x0) {
          r.setRight(x1);
          now.append(r);
          r = QRectF();
          return;
        }
      now.append(QRectF(QPointF(x0, y0), QPointF(x1, y1)));
    };
    for (const auto& [top, bottom] : cover) {
      if (top > y) run(y, top);
      y = std::max(y, bottom);
    }
    run(y, area.bottom());
    for (const QRectF& r : std::as_const(open))
      if (!r.isNull()) out.append(r);
    open = now;
  }
  out.append(open);
  return out;
}

void TileFaceBoard::add(TileFace* f) {
  for (const Entry& e : entries_)
    if (e.face == f) return;
  Entry e;
  e.face = f;
  entries_.push_back(e);
  place();
}

void TileFaceBoard::remove(TileFace* f) {
  bool gone = false;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->face != f && it->face) {
      ++it;
      continue;
    }
    for (QSGNode* piece : {it->nodes.fill, it->nodes.lines, it->nodes.corners})
      if (piece) dropped_.append(piece);
    gone = gone || it->here;
    drawn_ -= it->here;
    leftToClear_ -= it->cleared;
    aroundStale_ = aroundStale_ || it->cleared;
    it = entries_.erase(it);
  }
  update();
  if (gone) emit drawnChanged();
}

void TileFaceBoard::itemChange(ItemChange change, const ItemChangeData& data) {
  QQuickItem::itemChange(change, data);
  if (change == ItemParentHasChanged) claimParent(data.item);
  if (change == ItemSceneChange) {
    QObject::disconnect(frames_);
    // The scene graph drops this item's nodes with the old window.
    for (Entry& e : entries_) {
      e.nodes = {};
      e.dirty = true;
    }
    dropped_.clear();
    if (data.window) frames_ = connect(data.window, &QQuickWindow::afterAnimating, this, &TileFaceBoard::place);
    emit backdropChanged();
  }
}

bool TileFaceBoard::drawable(const TileFace* f, const QList<QQuickItem*>& kids, qsizetype boardAt, QRectF* rect) const {
  QQuickItem* top = parentItem();
  auto* self = const_cast<TileFaceBoard*>(this);
  const QQuickItem* below = nullptr;  // the face's ancestor among the board's siblings
  bool clear = true;                  // no opacity below one on the way
  for (const QQuickItem* i = f; i; i = i->parentItem()) {
    clear = clear && i->opacity() == 1;
    if (i->parentItem() == top) {
      below = i;
      break;
    }
  }
  if (!below) return false;
  *rect = f->mapRectToItem(self, QRectF(QPointF(0, 0), f->size()));
  if (!clear || f->width() <= 0 || f->height() <= 0) return false;
  // Drawn after the board, as the scene graph orders siblings: by z, then as listed.
  if (below->z() < z() || (below->z() == z() && kids.indexOf(const_cast<QQuickItem*>(below)) < boardAt)) return false;
  bool ok = false;
  const QTransform t = f->itemTransform(self, &ok);
  if (!ok || t.type() > QTransform::TxTranslate) return false;
  // A clip between the face and the board that cuts the face.
  for (const QQuickItem* i = f; i != top; i = i->parentItem())
    if (i->clip() && !i->mapRectToItem(self, i->boundingRect()).contains(*rect)) return false;
  return true;
}

void TileFaceBoard::place() {
  // Under a hidden parent the tiles do not show either: nothing to change until it shows.
  if (!parentItem() || !parentItem()->isVisible()) return;
  const size_t n = entries_.size();
  std::vector<char> can(n, 0), shown(n, 0);
  // Qt's software renderer neither batches nor, in Qt 6.4, always draws the board's pieces
  // where they belong (after a change of palette they were drawn off their tiles): there
  // every face draws itself.
  const bool software = onSoftware();
  std::vector<QRectF> rects(n);
  const QList<QQuickItem*> kids = parentItem()->childItems();
  const qsizetype boardAt = kids.indexOf(this);
  for (size_t i = 0; i < n; ++i) {
    const TileFace* f = entries_[i].face;
    shown[i] = f && f->isVisible() && f->window() == window();
    if (shown[i]) can[i] = !software && isVisible() && drawable(f, kids, boardAt, &rects[i]);
  }
  // Overlapping faces stay their own, so that the later still covers the earlier.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j) {
      if (!shown[i] || !shown[j] || !(can[i] || can[j])) continue;
      const QRectF both = rects[i].intersected(rects[j]);
      if (both.width() > 0 && both.height() > 0) can[i] = can[j] = 0;
    }
  // A face filled in the window's colour is left to its clear only under an opaque backdrop
  // that differs from it (one the same colour is the clear's too, and paints nothing).
  const QColor clear = window() ? window()->color() : QColor();
  const bool clears = clearsFaces() && clear.alpha() == 255;
  const QColor behind = clears ? backdrop_ : QColor(Qt::transparent);
  bool any = !dropped_.isEmpty();
  bool around = aroundStale_ || size() != placedSize_ || behind != behind_;
  int drawn = 0, cleared = 0;
  for (size_t i = 0; i < n; ++i) {
    Entry& e = entries_[i];
    TileFace* f = e.face;
    const bool here = f && can[i];
    const bool leaves = here && clears && f->color() == clear;
    drawn += here;
    cleared += leaves;
    if (here) {
      const QColor line = f->border()->color();
      const qreal border = f->border()->width();
      if (!e.here || e.rect != rects[i] || e.fill != f->color() || e.line != line || e.radius != f->radius() ||
          e.border != border || e.cleared != leaves || (leaves && behind != behind_)) {
        around = around || e.cleared || leaves;
        e.rect = rects[i];
        e.fill = f->color();
        e.line = line;
        e.radius = f->radius();
        e.border = border;
        e.cleared = leaves;
        e.dirty = true;
      }
    } else if (e.here) {
      around = around || e.cleared;
      e.cleared = false;
      e.dirty = true;
    }
    if (e.here != here) {
      e.here = here;
      if (f) f->setDrawnByBoard(here);
    }
    any = any || e.dirty;
  }
  if (around) {
    // Everywhere within the board but on the faces left to the clear; nothing when none is.
    std::vector<QRectF> holes;
    for (const Entry& e : entries_)
      if (e.cleared) holes.push_back(e.rect);
    const QList<QRectF> now = holes.empty() || backdrop_ == clear ? QList<QRectF>()
                                                                 : uncovered(QRectF(QPointF(0, 0), size()), holes);
    if (now != around_ || behind != behind_) {
      around_ = now;
      aroundDirty_ = true;
      any = true;
    }
    behind_ = behind;
    placedSize_ = size();
    aroundStale_ = false;
  }
  if (any) update();
  if (drawn != drawn_ || cleared != leftToClear_) {
    drawn_ = drawn;
    leftToClear_ = cleared;
    emit drawnChanged();
  }
}

QSGNode* TileFaceBoard::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
  // One group for each kind of piece, so that each kind of all faces batches into one draw:
  // the pieces of all faces are apart, so their order does not change a pixel.
  // The backdrop comes first, beneath every face.
  if (!old) {
    // A new scene graph: nothing of ours is left in it.
    old = new QSGNode;
    for (int i = 0; i < 4; ++i) old->appendChildNode(new QSGNode);
    for (Entry& e : entries_) {
      e.nodes = {};
      e.dirty = true;
    }
    dropped_.clear();
    aroundDirty_ = true;
  }
  QSGNode* groups[4] = {old->childAtIndex(0), old->childAtIndex(1), old->childAtIndex(2), old->childAtIndex(3)};
  auto drop = [&](QSGNode* n) {
    if (!n) return;
    n->parent()->removeChildNode(n);
    delete n;
  };
  if (aroundDirty_) {
    aroundDirty_ = false;
    drop(groups[0]->firstChild());
    if (QSGNode* n = TileFace::flatNode(window(), around_, QPointF(0, 0), behind_)) groups[0]->appendChildNode(n);
  }
  for (QSGNode* n : std::as_const(dropped_)) drop(n);
  dropped_.clear();
  for (Entry& e : entries_) {
    if (!e.dirty) continue;
    e.dirty = false;
    for (QSGNode* piece : {e.nodes.fill, e.nodes.lines, e.nodes.corners}) drop(piece);
    e.nodes = {};
    if (!e.here) continue;
    e.nodes = TileFace::faceNodes(window(), e.rect.topLeft(), e.rect.size(), e.radius, e.border, e.fill, e.line,
                                  !e.cleared, e.cleared ? behind_ : QColor(Qt::transparent));
    QSGNode* pieces[3] = {e.nodes.fill, e.nodes.lines, e.nodes.corners};
    for (int i = 0; i < 3; ++i)
      if (pieces[i]) groups[i + 1]->appendChildNode(pieces[i]);
  }
  return old;
}
