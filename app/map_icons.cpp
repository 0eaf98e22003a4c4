/*
 * Paints small map symbols in code, with coordinates in pixels and y growing downwards. A drawing
 * function makes its own Canvas, changes pen and brush as it goes, and returns the picture from
 * done(); nothing is kept between calls. Contrast comes from painting order: a wide stroke in the
 * outline or halo colour goes down before a narrower one on top, or a filled shape is stroked once
 * with a broad outline pen. Pen and brush stay set on the painter, so the order of the setPen and
 * setBrush calls decides how later shapes look.
 */
#include "map_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace mapicons {

namespace {

// A canvas cleared to full transparency with anti-aliasing on; the painter ends with it.
struct Canvas {
  // Declared before the painter, so it is built first and destroyed last: the painter never
  // outlives the image it paints on.
  QImage image;
  QPainter p;
  Canvas(int w, int h) : image(w, h, QImage::Format_ARGB32_Premultiplied) {
    // A new QImage holds uninitialised pixels; without the fill, the background would be garbage
    // instead of transparent.
    image.fill(Qt::transparent);
    p.begin(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
  }
  QImage done() {
    // Painting must be finished before the image is handed out, so a Canvas can't be drawn on
    // after done().
    p.end();
    return image;
  }
};

QPen pen(const QColor& c, double width, Qt::PenCapStyle cap = Qt::RoundCap, Qt::PenJoinStyle join = Qt::RoundJoin) {
  return QPen(QBrush(c), width, Qt::SolidLine, cap, join);
}

QPainterPath closedPath(std::initializer_list<QPointF> points) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  bool first = true;
  for (const QPointF& pt : points) {
    // Without the initial move, the path would start at (0, 0) and drag a stray corner into the
    // shape.
    if (first) path.moveTo(pt);
    else path.lineTo(pt);
    first = false;
  }
  path.closeSubpath();
  return path;
}

// The same shapes twice: wide in the first colour, narrow in the second.
template <typename Draw>
void passes(QPainter& p, const QColor& under, double wide, const QColor& over, double narrow, Qt::PenCapStyle cap,
            Qt::PenJoinStyle join, Draw draw) {
  // The whole drawing is done in the under colour before the over colour starts, so where strokes
  // cross, the border of one can't cut through the other. The visible border is (wide - narrow) /
  // 2 on each side: 9 and 4 leave 2.5. The brush is left as the caller set it.
  p.setPen(pen(under, wide, cap, join));
  draw();
  p.setPen(pen(over, narrow, cap, join));
  draw();
}

const QColor kBlack(0x1b, 0x1f, 0x24), kYellow(0xf2, 0xd0, 0x1c), kRed(0xd9, 0x2d, 0x20), kGreen(0x2f, 0x9e, 0x44);

}  // namespace

QImage boat(const QColor& fill, const QColor& outline) {
  Canvas c(64, 64);
  c.p.setPen(pen(outline, 5));
  c.p.setBrush(fill);
  // The third point, (32, 46), lies above the two lower corners and makes the notch in the stern.
  c.p.drawPath(closedPath({{32, 4}, {54, 58}, {32, 46}, {10, 58}}));
  return c.done();
}

QImage ship(const QColor& fill, const QColor& outline, bool lost) {
  Canvas c(64, 64);
  c.p.setPen(pen(outline, 5));
  c.p.setBrush(fill);
  c.p.drawPath(closedPath({{32, 5}, {47, 59}, {17, 59}}));
  if (lost) {
    c.p.setBrush(Qt::NoBrush);
    passes(c.p, outline, 9, fill, 4, Qt::RoundCap, Qt::BevelJoin, [&] {
      c.p.drawLine(QPointF(12, 18), QPointF(52, 54));
      c.p.drawLine(QPointF(52, 18), QPointF(12, 54));
    });
  }
  return c.done();
}

QImage beacon(const QColor& ink, const QColor& outline) {
  Canvas c(64, 64);
  c.p.setBrush(Qt::NoBrush);
  // The empty brush keeps the ring hollow. The cross ends about 21.2 from the centre, close enough
  // to the ring of radius 24 for the strokes to join.
  passes(c.p, outline, 11, ink, 5, Qt::RoundCap, Qt::BevelJoin, [&] {
    c.p.drawEllipse(QRectF(8, 8, 48, 48));
    c.p.drawLine(QPointF(17, 17), QPointF(47, 47));
    c.p.drawLine(QPointF(47, 17), QPointF(17, 47));
  });
  return c.done();
}

QImage marker(const QString& kind, const QColor& fill, const QColor& ink, const QColor& outline) {
  Canvas c(64, 64);
  QPainter& p = c.p;
  p.setPen(pen(outline, 5, Qt::SquareCap, Qt::BevelJoin));
  p.setBrush(fill);
  p.drawEllipse(QRectF(5, 5, 54, 54));
  // Default for the symbols below: ink strokes, no filling. A branch that needs something else
  // sets it before drawing.
  p.setPen(pen(ink, 3.5));
  p.setBrush(Qt::NoBrush);
  if (kind == QLatin1String("fish")) {
    p.setBrush(ink);
    p.drawEllipse(QRectF(16, 25, 24, 14));
    p.drawPath(closedPath({{38, 32}, {48, 24}, {48, 40}}));
    p.setPen(Qt::NoPen);
    // The eye is punched out in the disc's own colour, without a pen so that it stays small.
    p.setBrush(fill);
    p.drawEllipse(QRectF(19.8, 27.8, 4.4, 4.4));
  } else if (kind == QLatin1String("rock")) {
    p.setBrush(ink);
    p.drawPath(closedPath({{17, 42}, {21, 30}, {28, 23}, {37, 25}, {44, 32}, {47, 42}}));
  } else if (kind == QLatin1String("crab_pot")) {
    p.drawRect(QRectF(19, 27, 26, 17));
    p.drawLine(QPointF(28, 27), QPointF(28, 44));
    p.drawLine(QPointF(36, 27), QPointF(36, 44));
    p.drawLine(QPointF(19, 35.5), QPointF(45, 35.5));
    p.drawLine(QPointF(32, 27), QPointF(32, 20));
    p.setBrush(ink);
    p.drawEllipse(QRectF(28.5, 14.5, 7, 7));
  } else if (kind == QLatin1String("obstruction")) {
    p.drawPath(closedPath({{32, 17}, {47, 44}, {17, 44}}));
    p.drawLine(QPointF(32, 26), QPointF(32, 35));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QRectF(29.8, 37.8, 4.4, 4.4));
  } else if (kind == QLatin1String("anchorage")) {
    p.drawEllipse(QRectF(28.5, 15.5, 7, 7));
    p.drawLine(QPointF(32, 23), QPointF(32, 46));
    p.drawLine(QPointF(25, 28), QPointF(39, 28));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // Starting at 180° and running 180° gives the lower half, whose lowest point, y = 46, meets
    // the end of the shank.
    p.drawArc(QRectF(19, 30, 26, 16), 180 * 16, 180 * 16);
  } else if (kind == QLatin1String("favorite")) {
    QPainterPath star;
    star.setFillRule(Qt::WindingFill);
    for (int i = 0; i < 10; ++i) {
      // Ten corners 36° apart, alternating between radius 15 and 6.5. Subtracting a quarter turn
      // puts the first one straight up: i = 0 gives (32, 18).
      double a = i * M_PI / 5 - M_PI / 2, r = i % 2 == 0 ? 15 : 6.5;
      QPointF pt(32 + r * std::cos(a), 33 + r * std::sin(a));
      if (i == 0) star.moveTo(pt);
      else star.lineTo(pt);
    }
    star.closeSubpath();
    p.setBrush(ink);
    p.drawPath(star);
  } else if (kind == QLatin1String("dive")) {
    const QRectF flag(18, 21, 28, 22);
    p.setPen(pen(ink, 2.5, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(kRed);
    p.drawRect(flag);
    p.setPen(pen(Qt::white, 5, Qt::FlatCap, Qt::BevelJoin));
    // The broad stripe runs from corner to corner, and its square ends would stick out of the flag
    // without the clip.
    p.setClipRect(flag);
    p.drawLine(QPointF(18, 21), QPointF(46, 43));
    p.setClipping(false);
  } else {
    // A kind not named above still gets a marker, with a plain dot.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QRectF(26, 26, 12, 12));
  }
  return c.done();
}

QImage aton(const QString& symbol, const QColor& magenta, const QColor& outline) {
  Canvas c(64, 64);
  QPainter& p = c.p;
  p.setBrush(Qt::NoBrush);
  passes(p, outline, 9, magenta, 4, Qt::SquareCap, Qt::BevelJoin, [&] { p.drawEllipse(QRectF(8, 8, 48, 48)); });
  p.setPen(pen(kBlack, 2, Qt::SquareCap, Qt::BevelJoin));
  auto disc = [&](const QColor& colour) {
    p.setBrush(colour);
    p.drawEllipse(QRectF(18, 18, 28, 28));
  };
  // A black triangle between y top and bottom, pointing up or down.
  auto triangle = [&](double top, double bottom, bool up) {
    p.setBrush(kBlack);
    // Apex and base swap ends with the direction: (21, 31, up) has its base at 31 and its apex at
    // 21.
    double base = up ? bottom : top, apex = up ? top : bottom;
    p.drawPath(closedPath({{25, base}, {39, base}, {32, apex}}));
  };
  const bool north = symbol == QLatin1String("north"), east = symbol == QLatin1String("east"),
             south = symbol == QLatin1String("south"), west = symbol == QLatin1String("west");
  // The pair of triangles tells the four apart: north has both up, south both down, east points
  // them away from each other and west towards each other. A symbol matching no branch leaves just
  // the magenta ring.
  if (north || east || south || west) {
    disc(kYellow);
    triangle(21, 31, north || east);
    triangle(33, 43, north || west);
  } else if (symbol == QLatin1String("port")) {
    p.setBrush(kGreen);
    p.drawPath(closedPath({{22, 40}, {27, 24}, {42, 24}, {37, 40}}));
  } else if (symbol == QLatin1String("starboard")) {
    p.setBrush(kRed);
    p.drawPath(closedPath({{32, 22}, {42, 40}, {22, 40}}));
  } else if (symbol == QLatin1String("danger")) {
    disc(kRed);
    p.setBrush(kBlack);
    p.drawEllipse(QRectF(28.5, 23.5, 7, 7));
    p.drawEllipse(QRectF(28.5, 33.5, 7, 7));
  } else if (symbol == QLatin1String("safe") || symbol == QLatin1String("special")) {
    disc(symbol == QLatin1String("safe") ? kRed : kYellow);
    p.setBrush(kBlack);
    p.drawEllipse(QPointF(32, 32), 3, 3);
  } else if (symbol == QLatin1String("virtual")) {
    p.setPen(Qt::NoPen);
    p.setBrush(magenta);
    p.drawEllipse(QRectF(28, 28, 8, 8));
  }
  return c.done();
}

QImage current(const QColor& fill, const QColor& outline, int length) {
  // The clamp comes before any geometry, so a zero, negative or huge length still gives a valid
  // picture.
  length = std::clamp(length, 40, 400);
  // The head takes 55 % of the arrow but at most 32 pixels, so long arrows grow only in the shaft.
  // Length 40 gives tip 35, head 16.5, shaft end 18.5; length 100 gives tip 95, head 32, shaft end
  // 63.
  const double tip = length - 5, head = std::min(0.55 * (tip - 5), 32.0), shaft = tip - head;
  Canvas c(length, 48);
  c.p.setPen(pen(outline, 4));
  c.p.setBrush(fill);
  c.p.drawPath(closedPath({{5, 17}, {shaft, 17}, {shaft, 4}, {tip, 24}, {shaft, 44}, {shaft, 31}, {5, 31}}));
  return c.done();
}

QImage currentSlack(const QColor& fill, const QColor& outline, int length) {
  length = std::clamp(length, 40, 400);
  // With a head at both ends, each may take only 30 %, which leaves at least 40 % for the shaft;
  // at 55 % the heads would overlap. Length 40 gives heads of 9 and a shaft of 12.
  const double tip = length - 5, head = std::min(0.3 * (tip - 5), 32.0);
  Canvas c(length, 48);
  c.p.setPen(pen(outline, 4));
  c.p.setBrush(fill);
  c.p.drawPath(closedPath({{5, 24}, {head + 5, 4}, {head + 5, 17}, {tip - head, 17}, {tip - head, 4}, {tip, 24},
                           {tip - head, 44}, {tip - head, 31}, {head + 5, 31}, {head + 5, 44}}));
  return c.done();
}

QImage currentMark(const QColor& colour, bool forward) {
  Canvas c(32, 48);
  c.p.setPen(Qt::NoPen);
  c.p.setBrush(colour);
  // The two triangles mirror each other about x = 16, and their middle, y = 24, is also that of
  // the current arrows.
  c.p.drawPath(forward ? closedPath({{10, 16}, {10, 32}, {22, 24}}) : closedPath({{22, 16}, {22, 32}, {10, 24}}));
  return c.done();
}

QImage windBarb(const QColor& ink, const QColor& halo, int knots, bool south) {
  // With these, a full stroke is 22 long and a half one 11, both rising 25° outwards from the
  // staff.
  constexpr double kCos = 0.9063077870366499, kFull = 9.297601758295388, kHalf = 4.648800879147694;
  Canvas c(96, 96);
  QPainterPath lines, pennants;
  pennants.setFillRule(Qt::WindingFill);
  const double d = south ? -1 : 1;
  // Calm, and also any negative speed: a ring without a staff.
  if (knots < 1) {
    lines.addEllipse(QRectF(41, 41, 14, 14));
  } else {
    lines.moveTo(48, 48);
    lines.lineTo(48, 8);
    // Beyond 1000 knots every further pennant lies outside the picture: a wild value must not
    // make millions of them.
    int v = (std::min(knots, 1000) + 2) / 5 * 5;
    // The speed is now rounded to the nearest 5, so 1 or 2 knots show a bare staff. For example,
    // 67 becomes 65: a pennant at y = 8, a full barb at 17 and a half barb at 24.
    double e = 8;
    bool pennant = false;
    while (v >= 50) {
      pennants.moveTo(48, e);
      pennants.lineTo(48 + d * 22 * kCos, e + 7 - kFull);
      pennants.lineTo(48, e + 7);
      pennants.closeSubpath();
      v -= 50;
      // A pennant takes 7 along the staff, so a step of 9 leaves a gap of 2 before whatever
      // follows.
      e += 9;
      pennant = true;
    }
    if (v > 4) {
      // A lone half barb is set 7 in from the end of the staff; after a pennant it takes the next
      // place as usual.
      double y = !pennant && v == 5 ? e + 7 : e;
      while (v > 4) {
        const bool full = v >= 10;
        lines.moveTo(48, y);
        lines.lineTo(48 + d * (full ? 22 : 11) * kCos, y - (full ? kFull : kHalf));
        // Also ends the loop after a half barb, as 5 becomes -5.
        v -= 10;
        y += 7;
      }
    }
  }
  QPainter& p = c.p;
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(halo, 8));
  p.drawPath(lines);
  p.setBrush(halo);
  p.drawPath(pennants);
  // The halo brush must go, or the calm ring would be filled in when the ink lines are drawn.
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(ink, 3));
  p.drawPath(lines);
  p.setPen(pen(ink, 1.5));
  p.setBrush(ink);
  p.drawPath(pennants);
  return c.done();
}

QImage windArrow(const QColor& ink, const QColor& halo) {
  Canvas c(64, 64);
  QPainter& p = c.p;
  const QPainterPath head = closedPath({{32, 12}, {41, 27}, {23, 27}});
  // Runs 3 past the base of the head, at y = 27, so no gap shows between them.
  auto shaft = [&] { p.drawLine(QPointF(32, 50), QPointF(32, 24)); };
  p.setBrush(Qt::NoBrush);
  // Both halos come before any ink, so the head's halo can't cover the inked shaft. Shaft and head
  // need different widths, hence the separate steps instead of passes().
  p.setPen(pen(halo, 9));
  shaft();
  p.setPen(pen(halo, 5));
  p.setBrush(halo);
  p.drawPath(head);
  p.setBrush(Qt::NoBrush);
  p.setPen(pen(ink, 3.5));
  shaft();
  p.setPen(pen(ink, 1));
  p.setBrush(ink);
  p.drawPath(head);
  return c.done();
}

}  // namespace mapicons
