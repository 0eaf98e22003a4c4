// The face of a dashboard tile: a filled rectangle with rounded corners and a border, as
// Rectangle draws it, but made of pieces the scene graph can batch. The body and the straight
// border are plain opaque rectangles, and each corner is a small picture in the shared texture
// atlas, so thirty tiles draw their faces in a handful of draw calls instead of one blended,
// antialiased rectangle each (the most of a frame's cost on software OpenGL). With the faces
// opaque, the words and drawings of all tiles batch together as well.
#pragma once

#include <QColor>
#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class TileFacePen : public QObject {
  Q_OBJECT
  Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY changed)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
  QML_ANONYMOUS

 public:
  using QObject::QObject;
  qreal width() const { return width_; }
  void setWidth(qreal w);
  QColor color() const { return color_; }
  void setColor(const QColor& c);

 signals:
  void changed();

 private:
  qreal width_ = 1;
  QColor color_ = Qt::black;
};

class TileFace : public QQuickItem {
  Q_OBJECT
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
  Q_PROPERTY(TileFacePen* border READ border CONSTANT)
  QML_ELEMENT

 public:
  explicit TileFace(QQuickItem* parent = nullptr);
  QColor color() const { return color_; }
  void setColor(const QColor& c);
  qreal radius() const { return radius_; }
  void setRadius(qreal r);
  TileFacePen* border() { return &border_; }

  // The pieces for a face of this size, in item coordinates: the fill, the straight border and
  // the corner squares, each empty when not drawn. Public for the tests.
  struct Pieces {
    QList<QRectF> fill;
    QList<QRectF> lines;
    qreal corner = 0;   // the side of each corner square; 0: square corners
    qreal radius = 0;   // the outer radius drawn
    qreal border = 0;   // the border width drawn
  };
  static Pieces piecesFor(qreal w, qreal h, qreal radius, qreal borderWidth, const QColor& borderColor);
  // The top left corner square, side `corner` in logical pixels, at the given pixel ratio.
  static QImage cornerImage(const Pieces& p, const QColor& fill, const QColor& line, qreal dpr);

 signals:
  void colorChanged();
  void radiusChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
  void geometryChange(const QRectF& now, const QRectF& before) override;

 private:
  void changed();
  QColor color_ = Qt::white;
  qreal radius_ = 0;
  TileFacePen border_;
  bool lookChanged_ = true;
};
