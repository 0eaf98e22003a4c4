// The face of a dashboard tile: a filled rectangle with rounded corners and a border, as
// Rectangle draws it, but made of pieces the scene graph can batch. The body and the straight
// border are plain opaque rectangles, and each corner is a small picture in the shared texture
// atlas, so thirty tiles draw their faces in a handful of draw calls instead of one blended,
// antialiased rectangle each (the most of a frame's cost on software OpenGL).
// Under a TileFaceBoard the board draws the faces instead, all of them beneath every tile: the
// scene graph draws back to front, and a face drawn between two tiles' words kept it from
// batching the words, needles and drawings of one tile with the next tile's.
#pragma once

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

class QSGNode;
class TileFaceBoard;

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
  Q_PROPERTY(bool drawnByBoard READ drawnByBoard NOTIFY drawnByBoardChanged)
  // While editing, how far in from the bottom-right corner the resize mark reaches, and how far
  // down from the top the remove mark does: the tile keeps its words and drawings clear of them.
  Q_PROPERTY(qreal cornerCover READ cornerCover WRITE setCornerCover NOTIFY coversChanged)
  Q_PROPERTY(qreal topCover READ topCover WRITE setTopCover NOTIFY coversChanged)
  // How far the resize mark reaches past the tile's margin (8 in from its border).
  Q_PROPERTY(qreal coverPast READ coverPast NOTIFY coversChanged)
  QML_ELEMENT

 public:
  explicit TileFace(QQuickItem* parent = nullptr);
  ~TileFace() override;
  QColor color() const { return color_; }
  void setColor(const QColor& c);
  qreal radius() const { return radius_; }
  void setRadius(qreal r);
  TileFacePen* border() { return &border_; }
  // True while a board draws this face (the face itself then draws nothing).
  bool drawnByBoard() const { return byBoard_; }
  qreal cornerCover() const { return cornerCover_; }
  void setCornerCover(qreal c);
  qreal topCover() const { return topCover_; }
  void setTopCover(qreal c);
  qreal coverPast() const;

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
  // The top left corner square, side `corner` in logical pixels, at the given pixel ratio;
  // outside the rounding it is `behind` (clear unless given).
  static QImage cornerImage(const Pieces& p, const QColor& fill, const QColor& line, qreal dpr,
                            const QColor& behind = Qt::transparent);
  // The nodes of a face of the given size and look with its top left at `at`, in the
  // coordinates of the node they go under: fill, straight border and corners, each null when
  // it does not show. `filled` false leaves the fill out; `behind` as for the corner square.
  struct Nodes {
    QSGNode* fill = nullptr;
    QSGNode* lines = nullptr;
    QSGNode* corners = nullptr;
  };
  static Nodes faceNodes(QQuickWindow* w, QPointF at, QSizeF size, qreal radius, qreal borderWidth,
                         const QColor& fill, const QColor& line, bool filled = true,
                         const QColor& behind = Qt::transparent);
  // One node of opaque (or blended, if see-through) rectangles in one colour, null for none.
  static QSGNode* flatNode(QQuickWindow* w, const QList<QRectF>& rects, QPointF at, const QColor& c);

 signals:
  void colorChanged();
  void radiusChanged();
  void drawnByBoardChanged();
  void coversChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
  void geometryChange(const QRectF& now, const QRectF& before) override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  friend class TileFaceBoard;
  void changed();
  void findBoard();
  void setDrawnByBoard(bool on);
  QPointer<TileFaceBoard> board_;
  bool byBoard_ = false;
  QColor color_ = Qt::white;
  qreal radius_ = 0;
  TileFacePen border_;
  bool lookChanged_ = true;
  qreal cornerCover_ = 0;
  qreal topCover_ = 0;
};

// Draws the faces of the tiles beneath it, all before any tile's contents. It must come before
// the tiles among its parent's children; a face under any of that parent's other children
// finds it. A face it cannot draw as the face would draw itself stays the face's own: one
// turned or scaled, see-through by an opacity below one, cut by a clip, under the board in
// the stacking order, or overlapping another face (the later face must cover the earlier).
// On Qt's software renderer every face draws itself.
// With a backdrop, the faces it draws that are filled in the window's own colour are left to
// the window's clear, which has painted them already, and the board paints the backdrop
// everywhere else within it: a second fill of the whole window cost a fifth of a dashboard
// frame on software GL. Give a backdrop only where nothing but that clear lies beneath the board.
class TileFaceBoard : public QQuickItem {
  Q_OBJECT
  // How many faces the board draws now.
  Q_PROPERTY(int drawn READ drawn NOTIFY drawnChanged)
  // The colour around the faces; none (clear) by default.
  Q_PROPERTY(QColor backdrop READ backdrop WRITE setBackdrop NOTIFY backdropChanged)
  // Whether faces in the window's colour are left to its clear: with a backdrop, on a renderer
  // other than Qt's software one. A host clears the window to the faces' colour only then.
  Q_PROPERTY(bool clearsFaces READ clearsFaces NOTIFY backdropChanged)
  // How many of the faces drawn are left to the window's clear.
  Q_PROPERTY(int leftToClear READ leftToClear NOTIFY drawnChanged)
  QML_ELEMENT

 public:
  explicit TileFaceBoard(QQuickItem* parent = nullptr);
  ~TileFaceBoard() override;
  int drawn() const { return drawn_; }
  int leftToClear() const { return leftToClear_; }
  QColor backdrop() const { return backdrop_; }
  void setBackdrop(const QColor& c);
  bool clearsFaces() const;
  // What of `area` the rectangles `holes` leave uncovered, as rectangles that share the holes'
  // own edges (so that on screen they meet them without a gap or an overlap).
  static QList<QRectF> uncovered(const QRectF& area, const std::vector<QRectF>& holes);
  // The board whose parent holds `item` (at any depth), or null.
  static TileFaceBoard* boardFor(const QQuickItem* item);

 signals:
  void drawnChanged();
  void backdropChanged();

 protected:
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  friend class TileFace;
  struct Entry {
    QPointer<TileFace> face;
    bool here = false;  // drawn by the board
    QRectF rect;        // in the board's coordinates
    QColor fill, line;
    qreal radius = 0, border = 0;
    bool cleared = false;  // its fill left to the window's clear
    bool dirty = true;
    TileFace::Nodes nodes;  // touched only while the scene graph syncs
  };
  void add(TileFace* f);
  void remove(TileFace* f);
  // Which faces the board draws, and where: every frame, as the tiles may have moved.
  void place();
  // `kids`: the parent's children, the board at `boardAt` among them.
  bool drawable(const TileFace* f, const QList<QQuickItem*>& kids, qsizetype boardAt, QRectF* rect) const;
  void claimParent(QQuickItem* p);
  bool onSoftware() const;  // Qt's software renderer draws the window
  std::vector<Entry> entries_;
  QList<QSGNode*> dropped_;
  QPointer<QQuickItem> claimed_;
  QMetaObject::Connection frames_;
  int drawn_ = 0;
  int leftToClear_ = 0;
  QColor backdrop_ = Qt::transparent;
  QColor behind_ = Qt::transparent;  // the backdrop the cleared faces' corners were made with
  QList<QRectF> around_;             // where the backdrop is painted
  bool aroundStale_ = true;  // to be worked out again
  bool aroundDirty_ = true;  // its node to be made again
  QSizeF placedSize_;
};
