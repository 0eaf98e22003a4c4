// What a sailor meets on the boat's own screen, found in the items and pixels of a window:
// words cut or outside their tile, texts over texts, controls out of reach or too small for a
// finger, and text too faint against what lies under it (a filled button's, chip's or card's
// own colour where it sits on one), and status lights too faint against their row.
//
// A Text may say what it holds with `property string holds: "name"`: a name may elide; every
// other text (values, units, times, warnings) may not. An item meant to lie over others (a
// notice, a panel) says `property bool liesOver: true`; an alarm card says `property bool
// alarm: true`, and nothing drawn after it may lie over it. A drawing made of plain items (the
// signal bars) says `property bool drawing: true` and is judged as a mark. A likeness of a tile
// (`property bool likeness: true`, the pictures of Add a tile) is a picture: its words and
// buttons are not read or reached, only its colours are judged.
#pragma once

#include <QColor>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

namespace audit {

inline bool is(const QObject* o, const char* cls) {
  for (const QMetaObject* m = o->metaObject(); m; m = m->superClass())
    if (qstrcmp(m->className(), cls) == 0) return true;
  return false;
}

// The QML file an object was made from ("EngineTile"), or its C++ class for plain items.
inline QString typeName(const QObject* o) {
  QString c = QString::fromLatin1(o->metaObject()->className());
  const int q = c.indexOf("_QML");
  if (q > 0) return c.left(q);
  if (c.startsWith("QQuick")) return c.mid(6);
  return c;
}

// Made from the QML file `file` or from one built on it ("DialogVeil" for a RouteNameDialog).
inline bool madeFrom(const QObject* o, const char* file) {
  const QByteArray prefix = QByteArray(file) + "_QML";
  for (const QMetaObject* m = o->metaObject(); m; m = m->superClass())
    if (QByteArray(m->className()).startsWith(prefix)) return true;
  return false;
}

// A layer that dims what lies under it and takes every touch until it is answered: what it
// covers is out of reach and out of sight by design.
inline bool isVeil(const QObject* o) { return madeFrom(o, "DialogVeil") || madeFrom(o, "BlockingVeil") || madeFrom(o, "DashDialog"); }

inline bool shown(const QQuickItem* i) {
  for (const QQuickItem* p = i; p; p = p->parentItem())
    if (!p->isVisible() || p->opacity() < 0.05) return false;
  return true;
}

inline QRectF sceneRect(const QQuickItem* i, QRectF local) { return i->mapRectToScene(local); }
inline QRectF sceneBox(const QQuickItem* i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }

// Where an item is seen at all: its box cut by every clipping ancestor and the window.
inline QRectF seenPart(const QQuickItem* i, QRectF r, const QQuickWindow* w) {
  for (const QQuickItem* p = i->parentItem(); p; p = p->parentItem())
    if (p->clip()) r = r.intersected(sceneBox(p));
  return r.intersected(QRectF(0, 0, w->width(), w->height()));
}

// The scrolling area an item lies in (the nearest Flickable holding it), or none.
inline const QQuickItem* scrollBound(const QQuickItem* i) {
  for (const QQuickItem* p = i->parentItem(); p; p = p->parentItem())
    if (is(p, "QQuickFlickable")) return p;
  return nullptr;
}

// All that can be scrolled into a Flickable's viewport, in scene coordinates: its content with
// its margins.
inline QRectF scrollRoom(const QQuickItem* f) {
  const auto* content = f->property("contentItem").value<QQuickItem*>();
  const qreal l = f->property("leftMargin").toReal(), t = f->property("topMargin").toReal();
  const qreal r = f->property("rightMargin").toReal(), b = f->property("bottomMargin").toReal();
  const QRectF c(-l, -t, std::max(f->width(), f->property("contentWidth").toReal()) + l + r,
                 std::max(f->height(), f->property("contentHeight").toReal()) + t + b);
  return content ? content->mapRectToScene(c) : sceneBox(f);
}

// The part of an item a sailor can bring into view: its box cut by every clipping ancestor and
// the window, or, inside a scrolling area, by the clipping ancestors within it and all that can
// be scrolled into its viewport (wherever it is scrolled now).
inline QRectF reachPart(const QQuickItem* i, QRectF r, const QQuickWindow* w) {
  const QQuickItem* f = scrollBound(i);
  if (!f) return seenPart(i, r, w);
  for (const QQuickItem* p = i->parentItem(); p && p != f; p = p->parentItem())
    if (p->clip()) r = r.intersected(sceneBox(p));
  return r.intersected(scrollRoom(f));
}

// The tile (its TileBox) or the card, dialog or page an item belongs to, and a name for it.
struct Place {
  const QQuickItem* box = nullptr;
  QString name;
};
inline Place placeOf(const QQuickItem* i) {
  for (const QQuickItem* p = i->parentItem(); p; p = p->parentItem()) {
    if (p->property("tid").isValid() && p->property("cw").isValid())
      return {p, "tile:" + p->property("type").toString()};
  }
  for (const QQuickItem* p = i->parentItem(); p; p = p->parentItem()) {
    const QString t = typeName(p);
    if (t.endsWith("Card") || t.endsWith("Dialog") || t.endsWith("Panel") || t.endsWith("Page") || t.endsWith("Section") ||
        t.endsWith("Chip"))
      return {p, t};
  }
  return {nullptr, "window"};
}

inline QString brief(const QString& s) {
  QString t = s.left(28);
  t.replace(QRegularExpression("[0-9]"), "#");
  t.replace('\n', ' ');
  return t;
}

inline double luminance(QRgb c) {
  auto lin = [](double v) { v /= 255.0; return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(qRed(c)) + 0.7152 * lin(qGreen(c)) + 0.0722 * lin(qBlue(c));
}
inline double ratio(QRgb a, QRgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What is drawn in r against what lies under it: its ground, its ink (the pixel inside r that
// stands out most from the ground) and their contrast.
struct Measure {
  double ratio = 99;
  QRgb ink = 0, ground = 0;
  QString colours() const { return QColor(ink).name() + " on " + QColor(ground).name(); }
};
inline QRect pixelsOf(const QImage& img, QRectF r) {
  const qreal dpr = img.devicePixelRatio();
  return QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toAlignedRect();
}
inline Measure inkOn(const QImage& img, const QRect& p, QRgb ground) {
  Measure m{1, ground, ground};
  for (int y = p.top(); y <= p.bottom(); ++y)
    for (int x = p.left(); x <= p.right(); ++x) {
      const QRgb c = img.pixel(x, y) | 0xff000000;
      if (const double r = ratio(c, ground); r > m.ratio) m.ratio = r, m.ink = c;
    }
  return m;
}
// Without a fill of its own the ground is the commonest colour on the ring just outside r.
// Sitting on a fill (a button, a chip, a card), the ground is that fill as grabbed: the ring's
// pixels within the fill, or, where words reach its edges, the fill's own pixels around them.
inline Measure measureIn(const QImage& img, QRectF r, std::optional<QRectF> fill = std::nullopt) {
  QRect p = pixelsOf(img, r).intersected(img.rect().adjusted(2, 2, -2, -2));
  QRect f = fill ? pixelsOf(img, *fill).adjusted(1, 1, -1, -1).intersected(img.rect()) : img.rect();
  if (fill) p = p.intersected(f);
  if (p.width() < 2 || p.height() < 2) return {};
  std::map<QRgb, int> ring;
  auto count = [&](int x, int y) { if (f.contains(x, y)) ++ring[img.pixel(x, y) | 0xff000000]; };
  const QRect o = p.adjusted(-2, -2, 2, 2);
  for (int x = o.left(); x <= o.right(); ++x) count(x, o.top()), count(x, o.bottom());
  for (int y = o.top(); y <= o.bottom(); ++y) count(o.left(), y), count(o.right(), y);
  int n = 0;
  for (const auto& [c, k] : ring) n += k;
  if (fill && n < 8) {
    ring.clear();
    const int step = std::max(1, int(std::sqrt(double(f.width()) * f.height() / 4000)));
    for (int y = f.top(); y <= f.bottom(); y += step)
      for (int x = f.left(); x <= f.right(); x += step)
        if (!p.contains(x, y)) ++ring[img.pixel(x, y) | 0xff000000];
  }
  if (ring.empty()) return {};
  const QRgb ground = std::max_element(ring.begin(), ring.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  return inkOn(img, p, ground);
}

// The contrast inside r alone: its commonest colour is the ground (a selection's highlight),
// the pixel that stands out most from it is the ink.
inline double contrastInside(const QImage& img, QRectF r) {
  const qreal dpr = img.devicePixelRatio();
  const QRect p = QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toAlignedRect().intersected(img.rect());
  if (p.width() < 2 || p.height() < 2) return 99;
  std::map<QRgb, int> count;
  for (int y = p.top(); y <= p.bottom(); ++y)
    for (int x = p.left(); x <= p.right(); ++x) ++count[img.pixel(x, y) | 0xff000000];
  const QRgb ground = std::max_element(count.begin(), count.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  double best = 1;
  for (const auto& [c, n] : count) best = std::max(best, ratio(c, ground));
  return best;
}

// At night every colour of the window is shifted towards red: green keeps at most 0.6 and blue
// 0.4 of its light. A pixel with more is a colour that was never turned into the night's: a
// day colour (the chart's own symbols, drawn vivid, are the chart's and are not judged).
inline bool dayColourAtNight(QRgb c) {
  auto lin = [](int v) { const double x = v / 255.0; return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); };
  return lin(qGreen(c)) > 0.6 + 0.02 || lin(qBlue(c)) > 0.4 + 0.02;
}
// The share of r's pixels in day colours at night, and the commonest of them.
inline std::pair<double, QRgb> dayColoursIn(const QImage& img, QRectF r) {
  const qreal dpr = img.devicePixelRatio();
  const QRect p = QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr).toAlignedRect().intersected(img.rect());
  if (p.width() < 1 || p.height() < 1) return {0, 0};
  std::map<QRgb, int> day;
  int n = 0;
  for (int y = p.top(); y <= p.bottom(); ++y)
    for (int x = p.left(); x <= p.right(); ++x)
      if (dayColourAtNight(img.pixel(x, y))) ++day[img.pixel(x, y) | 0xff000000], ++n;
  if (n == 0) return {0, 0};
  const QRgb most = std::max_element(day.begin(), day.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  return {double(n) / (p.width() * p.height()), most};
}

inline bool onChart(const QQuickItem* i) {
  for (const QQuickItem* p = i; p; p = p->parentItem())
    if (typeName(p) == "ChartView" || typeName(p) == "MapLibre") return true;
  return false;
}

struct Finding {
  QString key;   // "<check> <place>: <what>", matched against the known list
  QString more;  // measures, for the message
};

// The known findings: one glob pattern a line, then " -- " and the reason it is left.
struct Known {
  QList<QRegularExpression> patterns;
  QStringList reasons;
  void load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&f);
    while (!in.atEnd()) {
      const QString line = in.readLine();
      if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
      const QString pat = line.section(" -- ", 0, 0).trimmed();
      patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(pat, QRegularExpression::UnanchoredWildcardConversion));
      reasons << line.section(" -- ", 1);
    }
  }
  bool has(const QString& key) const {
    for (const auto& p : patterns)
      if (p.match(key).hasMatch()) return true;
    return false;
  }
};

struct Options {
  bool layout = true;     // cut words, overlaps, reach and target size
  bool contrast = true;
  bool night = false;     // the night palette: no day colours
  double smallestTarget = 48;  // 0: sizes are not checked (the larger screen)
};

inline bool liesOver(const QQuickItem* i) {
  for (const QQuickItem* p = i; p; p = p->parentItem())
    if (p->property("liesOver").toBool()) return true;
  return false;
}

inline bool within(const QQuickItem* a, const QQuickItem* b) {
  for (const QQuickItem* p = a; p; p = p->parentItem())
    if (p == b) return true;
  return false;
}

// A status light: a small filled disc with nothing on it, judged as a mark.
inline bool isDot(const QQuickItem* i) {
  if (!is(i, "QQuickRectangle") || i->property("color").value<QColor>().alpha() < 128) return false;
  const qreal w = i->width(), h = i->height();
  if (w < 6 || w > 24 || std::abs(w - h) > 1 || i->property("radius").toReal() < std::min(w, h) / 2 - 1) return false;
  for (const QQuickItem* k : i->childItems())
    if (k->isVisible()) return false;
  // A level bar's fill, as short as it is tall at a low level, lies on its track: no light.
  if (const QQuickItem* p = i->parentItem()) {
    const QRectF box(i->x(), i->y(), w, h);
    for (const QQuickItem* k : p->childItems())
      if (k != i && k->isVisible() && is(k, "QQuickRectangle") && k->property("color").value<QColor>().alpha() >= 128 &&
          QRectF(k->x(), k->y(), k->width(), k->height()).contains(box))
        return false;
  }
  return true;
}

// What an item is drawn on: the topmost item painted before it under its middle. A filled
// Rectangle (a button, a chip, a card, a row) gives its box; a picture, a drawing or the chart
// gives none, and the item is measured against the ring around it.
inline std::optional<QRectF> fillUnder(const QList<QQuickItem*>& painted, const QQuickItem* item, const QQuickWindow* w) {
  const QPointF mid = seenPart(item, sceneBox(item), w).center();
  for (qsizetype k = painted.indexOf(const_cast<QQuickItem*>(item)) - 1; k >= 0; --k) {
    const QQuickItem* i = painted[k];
    if (!(i->flags() & QQuickItem::ItemHasContents) || is(i, "QQuickText") || is(i, "QQuickTextInput") || is(i, "QQuickTextEdit")) continue;
    if (is(i, "QQuickRectangle") && i->property("color").value<QColor>().alpha() < 128) continue;
    if (!shown(i)) continue;
    const QRectF box = seenPart(i, sceneBox(i), w);
    if (!box.contains(mid)) continue;
    if (!is(i, "QQuickRectangle")) return std::nullopt;
    return box;
  }
  return std::nullopt;
}

// The window's items in the order they are painted, with their controls (a MouseArea or an
// enabled TapHandler's item).
struct Walk {
  QList<QQuickItem*> items;
  QList<QQuickItem*> texts;
  QList<QQuickItem*> controls;
  QList<QQuickItem*> marks;
  QList<QQuickItem*> pictured;    // the drawings of likenesses
  QList<QQuickItem*> selections;  // text fields with text selected
  QList<QQuickItem*> alarms;
  void add(QQuickItem* i, bool picture = false) {
    if (!i->isVisible() || i->opacity() < 0.05) return;
    items << i;
    picture = picture || i->property("likeness").toBool();
    if (picture) {
      if (is(i, "QQuickCanvasItem") || is(i, "QQuickShape")) pictured << i;
      for (QQuickItem* k : i->childItems()) add(k, true);
      return;
    }
    if (is(i, "QQuickText") && !i->property("text").toString().trimmed().isEmpty()) texts << i;
    if (is(i, "QQuickCanvasItem") || is(i, "QQuickShape") || i->property("drawing").toBool() || isDot(i)) marks << i;
    if (is(i, "QQuickTextInput") && !i->property("selectedText").toString().isEmpty()) selections << i;
    if (i->property("alarm").toBool()) alarms << i;
    bool control = is(i, "QQuickMouseArea") && i->isEnabled() && i->property("enabled").toBool();
    for (QObject* c : i->children())
      if (is(c, "QQuickTapHandler") && c->property("enabled").toBool()) control = true;
    if (control && i->width() > 0 && i->height() > 0) controls << i;
    QList<QQuickItem*> kids = i->childItems();
    std::stable_sort(kids.begin(), kids.end(), [](QQuickItem* a, QQuickItem* b) { return a->z() < b->z(); });
    for (QQuickItem* k : kids) add(k);
  }
};

// Everything the window shows that a sailor could not read or reach.
inline QList<Finding> check(QQuickWindow* w, const QImage& img, const Options& o) {
  QList<Finding> out;
  Walk walk;
  walk.add(w->contentItem());
  // Under the topmost shown veil only what it holds, and what is drawn after it, is judged.
  for (qsizetype v = walk.items.size() - 1; v >= 0; --v) {
    const QQuickItem* veil = walk.items[v];
    if (!isVeil(veil) || !shown(veil)) continue;
    auto behind = [&](QQuickItem* i) { return walk.items.indexOf(i) < v && !within(i, veil); };
    walk.texts.removeIf(behind);
    walk.controls.removeIf(behind);
    walk.marks.removeIf(behind);
    walk.selections.removeIf(behind);
    walk.pictured.removeIf(behind);
    walk.alarms.removeIf(behind);
    break;
  }
  const QRectF screen(0, 0, w->width(), w->height());
  auto add = [&](const QString& what, const QQuickItem* i, const QString& desc, const QString& more) {
    out << Finding{what + " " + placeOf(i).name + ": " + desc, more};
  };
  auto textDesc = [](const QQuickItem* t) { return typeName(t->parentItem() ? t->parentItem() : t) + " '" + brief(t->property("text").toString()) + "'"; };

  if (o.layout) {
    for (QQuickItem* t : walk.texts) {
      if (!shown(t)) continue;
      const QRectF r = sceneRect(t, t->boundingRect());
      const bool name = t->property("holds").toString() == "name";
      if (t->property("truncated").toBool() && !name) add("cut", t, textDesc(t), "elided or clipped to its lines");
      // Scrolled out of a list is not cut; only what is seen at all is judged.
      const QRectF seen = seenPart(t, r, w);
      if (seen.width() < 1 || seen.height() < 1) continue;
      const Place pl = placeOf(t);
      QRectF room = pl.box ? sceneBox(pl.box) : screen;
      // Inside a scrolling area that lies in its place, the bound is all the area can scroll
      // into view: a row cut by the viewport's edge is not outside.
      if (const QQuickItem* f = scrollBound(t); f && (!pl.box || within(f, pl.box))) room = scrollRoom(f);
      if (!room.adjusted(-1, -1, 1, 1).contains(r) && r.width() > 0)
        add("outside", t, textDesc(t), QString("text %1,%2 %3x%4 in %5,%6 %7x%8").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                                           .arg(room.x()).arg(room.y()).arg(room.width()).arg(room.height()));
    }
    // Texts over texts: glyph boxes that cross by more than a sliver.
    for (int a = 0; a < walk.texts.size(); ++a) {
      QQuickItem* ta = walk.texts[a];
      if (!shown(ta)) continue;
      const QRectF ra = seenPart(ta, sceneRect(ta, ta->boundingRect()), w);
      for (int b = a + 1; b < walk.texts.size(); ++b) {
        QQuickItem* tb = walk.texts[b];
        if (!shown(tb) || liesOver(tb) != liesOver(ta)) continue;
        const QRectF x = ra.intersected(seenPart(tb, sceneRect(tb, tb->boundingRect()), w));
        if (x.width() > 3 && x.height() > 3) add("overlap", tb, textDesc(tb) + " over " + textDesc(ta), "");
      }
    }
    // A dashboard being edited lays an overlay over each tile (objectName "overlay_<tile id>"),
    // so that a tap edits the tile: the tile's own buttons under it are not to be reached then.
    auto underOwnOverlay = [&](const QQuickItem* c) {
      const Place pl = placeOf(c);
      if (!pl.box) return false;
      const QString name = "overlay_" + pl.box->property("tid").toString();
      for (const QQuickItem* d : walk.controls)
        if (d != pl.box && d->objectName() == name && shown(d) && sceneBox(d).contains(sceneBox(c).center())) return true;
      return false;
    };
    // Controls: on the screen, not under another control drawn later, big enough for a finger.
    for (int a = 0; a < walk.controls.size(); ++a) {
      QQuickItem* c = walk.controls[a];
      if (!shown(c) || underOwnOverlay(c)) continue;
      // Scrolled out of its area's viewport is no dead end: a control is judged on all of it
      // that scrolling can bring into view.
      const QQuickItem* bound = scrollBound(c);
      const QRectF seen = reachPart(c, sceneBox(c), w);
      const QString desc = typeName(c->parentItem() ? c->parentItem() : c) + (c->objectName().isEmpty() ? "" : "#" + c->objectName());
      if (seen.width() < 1 || seen.height() < 1) {
        const bool cut = bound ? scrollRoom(bound).intersects(sceneBox(c)) : screen.intersects(sceneBox(c));
        add("unreachable", c, desc, cut ? "cut away by its tile or card" : bound ? "cannot be scrolled into view" : "outside the window");
        continue;
      }
      int idx = walk.items.indexOf(c);
      // A veil's own catcher is reached anywhere around its card.
      const bool catcher = isVeil(c) || (c->parentItem() && isVeil(c->parentItem()));
      for (int b = a + 1; !catcher && b < walk.controls.size(); ++b) {
        QQuickItem* d = walk.controls[b];
        if (!shown(d) || within(d, c) || within(c, d) || liesOver(d)) continue;
        if (walk.items.indexOf(d) <= idx) continue;
        // Covered: at its middle and over most of it, so not a card's sink around its buttons.
        // What scrolls with it is judged where both can be brought into view; what stays put
        // over its area, where it is seen now.
        const bool together = bound && within(d, bound);
        const QRectF mine = together ? seen : seenPart(c, sceneBox(c), w);
        if (mine.width() < 1 || mine.height() < 1) continue;
        const QRectF over = together ? reachPart(d, sceneBox(d), w) : seenPart(d, sceneBox(d), w);
        const QRectF both = over.intersected(mine);
        // One that takes only part of its box (a containment mask) covers only where it takes.
        if (over.contains(mine.center()) && d->contains(d->mapFromScene(mine.center())) &&
            both.width() * both.height() >= 0.5 * mine.width() * mine.height()) {
          add("covered", c, desc + " under " + typeName(d->parentItem()), "");
          break;
        }
      }
      if (o.smallestTarget > 0 && std::min(seen.width(), seen.height()) < o.smallestTarget - 0.5 &&
          std::min(sceneBox(c).width(), sceneBox(c).height()) < o.smallestTarget - 0.5)
        add("small", c, desc, QString("%1x%2 px").arg(seen.width()).arg(seen.height()));
    }
  }
  // An alarm card and its buttons are never under anything: a notice, a card or a panel drawn
  // after it that reaches into it is found, whatever lies over by design.
  for (QQuickItem* a : walk.alarms) {
    if (!shown(a)) continue;
    const QRectF box = seenPart(a, sceneBox(a), w);
    const qsizetype at = walk.items.indexOf(a);
    for (qsizetype k = at + 1; k < walk.items.size(); ++k) {
      QQuickItem* i = walk.items[k];
      if (within(i, a) || !shown(i) || isVeil(i)) continue;
      const bool top = walk.texts.contains(i) || walk.controls.contains(i) || walk.marks.contains(i) ||
                       (is(i, "QQuickRectangle") && i->property("color").value<QColor>().alpha() > 0);
      if (!top) continue;
      const QRectF x = box.intersected(seenPart(i, sceneBox(i), w));
      if (x.width() > 2 && x.height() > 2) {
        add("over-alarm", i, typeName(i) + " over " + typeName(a), QString("%1x%2 px").arg(x.width()).arg(x.height()));
        break;
      }
    }
  }
  // What a notice or panel lies over by design is read once it has gone.
  auto underLying = [&](const QQuickItem* t) {
    const QRectF r = sceneRect(t, t->boundingRect());
    for (qsizetype k = walk.items.indexOf(const_cast<QQuickItem*>(t)) + 1; k < walk.items.size(); ++k) {
      const QQuickItem* i = walk.items[k];
      if (i->property("liesOver").toBool() && shown(i) && !within(t, i) && sceneBox(i).intersects(r)) return true;
    }
    return false;
  };
  if (o.contrast) {
    for (QQuickItem* t : walk.selections) {
      if (!shown(t)) continue;
      // The selected words against the selection's own highlight.
      QRectF first, last;
      QMetaObject::invokeMethod(t, "positionToRectangle", Q_RETURN_ARG(QRectF, first), Q_ARG(int, t->property("selectionStart").toInt()));
      QMetaObject::invokeMethod(t, "positionToRectangle", Q_RETURN_ARG(QRectF, last), Q_ARG(int, t->property("selectionEnd").toInt()));
      const QRectF sel = seenPart(t, sceneRect(t, QRectF(first.x() + 1, first.y() + 1, last.x() - first.x() - 2, first.height() - 2)), w);
      if (sel.width() < 3 || sel.height() < 3) continue;
      const double got = contrastInside(img, sel);
      if (got < 4.5) add("contrast", t, "selected '" + brief(t->property("selectedText").toString()) + "'", QString("%1:1, wants 4.5:1").arg(got, 0, 'f', 2));
      if (o.night) {
        const auto [share, most] = dayColoursIn(img, sel);
        if (share > 0.01) add("day-colour", t, "selection", QString("%1 over %2 % of it").arg(QColor(most).name()).arg(int(share * 100)));
      }
    }
    if (o.night)
      for (QQuickItem* m : walk.marks + walk.pictured) {
        if (!shown(m) || onChart(m)) continue;
        const QRectF r = seenPart(m, sceneBox(m), w);
        if (r.width() < 3 || r.height() < 3) continue;
        const auto [share, most] = dayColoursIn(img, r);
        if (share > 0.01) add("day-colour", m, "mark " + typeName(m->parentItem() ? m->parentItem() : m), QString("%1 over %2 % of it").arg(QColor(most).name()).arg(share * 100, 0, 'f', 1));
      }
    for (QQuickItem* t : walk.texts) {
      if (!shown(t)) continue;
      const QRectF whole = sceneRect(t, t->boundingRect());
      QRectF r = seenPart(t, whole, w);
      // Partly scrolled out of its area: measured on what is in view, a little in from the
      // viewport's edge so that the ground is the row's own, and only where most of it shows
      // (it is measured whole where it scrolls into view).
      if (const QQuickItem* f = scrollBound(t); f && !sceneBox(f).contains(whole)) {
        r = r.intersected(sceneBox(f).adjusted(3, 3, -3, -3));
        if (r.height() < 0.5 * whole.height() || r.width() < std::min(0.5 * whole.width(), 12.0)) continue;
      }
      if (r.width() < 3 || r.height() < 3 || underLying(t)) continue;
      const double px = t->property("font").value<QFont>().pixelSize() > 0 ? t->property("font").value<QFont>().pixelSize()
                                                                           : t->property("font").value<QFont>().pointSizeF() * 96 / 72;
      const double need = px >= 24 || (px >= 18.5 && t->property("font").value<QFont>().bold()) ? 3.0 : 4.5;
      const Measure got = measureIn(img, r, fillUnder(walk.items, t, w));
      if (got.ratio < need) add("contrast", t, textDesc(t), QString("%1, %2:1, wants %3:1").arg(got.colours()).arg(got.ratio, 0, 'f', 2).arg(need));
    }
    for (QQuickItem* m : walk.marks) {
      if (!shown(m)) continue;
      const QRectF r = seenPart(m, sceneBox(m), w);
      if (r.width() < 6 || r.height() < 6) continue;
      // A drawing (a ring, a dial) may fill most of the card it sits on, leaving no card around
      // it to measure: it is judged against what surrounds it, and a light on its card's fill.
      const bool drawn = is(m, "QQuickCanvasItem") || is(m, "QQuickShape") || m->property("drawing").toBool();
      const Measure got = measureIn(img, r.adjusted(2, 2, -2, -2), drawn ? std::nullopt : fillUnder(walk.items, m, w));
      if (got.ratio > 1.02 && got.ratio < 3.0)
        add("contrast", m, "mark " + typeName(m->parentItem() ? m->parentItem() : m) + (m->objectName().isEmpty() ? "" : "#" + m->objectName()) +
                (isDot(m) && m->property("status").isValid() ? " " + m->property("status").toString() : ""),
            QString("%1, %2:1, wants 3:1").arg(got.colours()).arg(got.ratio, 0, 'f', 2));
    }
  }
  // One finding of a kind per place and thing.
  QList<Finding> once;
  QStringList seenKeys;
  for (const Finding& f : out)
    if (!seenKeys.contains(f.key)) { seenKeys << f.key; once << f; }
  return once;
}

}  // namespace audit
