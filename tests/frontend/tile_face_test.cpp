// The tile face: its pieces cover the tile once, and drawn on either renderer (OpenGL when the
// test has a display, Qt's software renderer offscreen) it shows the fill, the border and
// rounded corners as a Rectangle with the same colours would. Under a board the faces it can
// take are drawn by it (on OpenGL), to the same pixels, and the others stay their own.
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>

#include "graphics_api.h"
#include "scene_window.h"
#include "tile_face.h"

Q_IMPORT_QML_PLUGIN(NavorinPlugin)

namespace {

double area(const QList<QRectF>& list) {
  double a = 0;
  for (const QRectF& r : list) a += r.width() * r.height();
  return a;
}

int distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The first pixel where two pictures of one size differ by more than `tolerance`, or "";
// within `in` when given.
QString firstDifference(const QImage& a, const QImage& b, int tolerance, QRect in = {}) {
  if (a.size() != b.size()) return "the sizes differ";
  if (in.isNull()) in = a.rect();
  for (int y = in.top(); y <= in.bottom(); ++y)
    for (int x = in.left(); x <= in.right(); ++x)
      if (distance(a.pixel(x, y), b.pixel(x, y)) > tolerance)
        return QString("%1,%2 is %3 with the board, %4 without").arg(x).arg(y).arg(QColor(a.pixel(x, y)).name(), QColor(b.pixel(x, y)).name());
  return {};
}

// An item by name anywhere under `top` (a repeater's items are not its QObject children).
QQuickItem* itemNamed(QQuickItem* top, const QString& name) {
  if (!top) return nullptr;
  if (top->objectName() == name) return top;
  for (QQuickItem* c : top->childItems())
    if (QQuickItem* f = itemNamed(c, name)) return f;
  return nullptr;
}

QImage frame(QQuickWindow& window) {
  // A frame for what changed, then the picture of it.
  QTest::qWait(50);
  return window.grabWindow().convertToFormat(QImage::Format_RGB32);
}

// Eight boxes in two rows of four ('box0' to 'box7', by the repeater `tiles`), each with a face
// (every other one rounded) and its words: `place` sets a box's geometry, `face` the face's look,
// `more` adds to each face.
QByteArray eightBoxes(const QByteArray& place, const QByteArray& face, const QByteArray& more = {}) {
  return "    Repeater {\n"
         "      id: tiles\n"
         "      model: 8\n"
         "      Item {\n"
         "        required property int index\n"
         "        objectName: 'box' + index\n"
         "        " + place + "\n"
         "        TileFace {\n"
         "          anchors.fill: parent; radius: index % 2 ? 10 : 0\n"
         "          " + face + "\n"
         "          Text { x: 12; y: 10; text: 'Tile ' + index; font.pixelSize: 14; color: '#5b6670' }\n" +
         more +
         "        }\n"
         "      }\n"
         "    }\n";
}

}  // namespace

class TileFaceTest : public QObject {
  Q_OBJECT

 private slots:
  void piecesCoverTheTileOnce_data() {
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("radius");
    QTest::addColumn<double>("border");
    QTest::addColumn<double>("corner");
    QTest::addColumn<double>("drawnBorder");
    QTest::newRow("usual") << 183.0 << 143.0 << 10.0 << 1.0 << 10.0 << 1.0;
    QTest::newRow("square") << 183.0 << 143.0 << 0.0 << 1.0 << 0.0 << 1.0;
    QTest::newRow("no border") << 183.0 << 143.0 << 10.0 << 0.0 << 10.0 << 0.0;
    QTest::newRow("half pixel radius") << 100.0 << 60.0 << 6.5 << 2.0 << 7.0 << 2.0;
    QTest::newRow("border wider than the radius") << 100.0 << 60.0 << 3.0 << 6.0 << 6.0 << 6.0;
    QTest::newRow("radius beyond half the height") << 100.0 << 40.0 << 30.0 << 1.0 << 20.0 << 1.0;
    QTest::newRow("pill") << 40.0 << 40.0 << 20.0 << 1.0 << 20.0 << 1.0;
    QTest::newRow("not a number") << 100.0 << 60.0 << std::nan("") << 1.0 << 0.0 << 1.0;
    QTest::newRow("border under a pixel") << 100.0 << 60.0 << 10.0 << 0.4 << 10.0 << 0.0;
  }
  void piecesCoverTheTileOnce() {
    QFETCH(double, w);
    QFETCH(double, h);
    QFETCH(double, radius);
    QFETCH(double, border);
    QFETCH(double, corner);
    QFETCH(double, drawnBorder);
    const TileFace::Pieces p = TileFace::piecesFor(w, h, radius, border, QColor("#d5dbe0"));
    QCOMPARE(p.corner, corner);
    QCOMPARE(p.border, drawnBorder);
    // Fill, straight border and the four corner squares: the whole tile, nothing twice.
    QList<QRectF> all = p.fill + p.lines;
    if (p.corner > 0) {
      all << QRectF(0, 0, p.corner, p.corner) << QRectF(w - p.corner, 0, p.corner, p.corner)
          << QRectF(0, h - p.corner, p.corner, p.corner) << QRectF(w - p.corner, h - p.corner, p.corner, p.corner);
    }
    QCOMPARE(area(all), w * h);
    for (int i = 0; i < all.size(); ++i)
      for (int j = i + 1; j < all.size(); ++j) {
        const QRectF both = all[i].intersected(all[j]);
        QVERIFY2(both.width() * both.height() == 0, qPrintable(QString("pieces %1 and %2 overlap").arg(i).arg(j)));
      }
    for (const QRectF& r : p.lines) QVERIFY(r.width() == drawnBorder || r.height() == drawnBorder);
  }

  void emptyAndTransparent() {
    QVERIFY(TileFace::piecesFor(0, 50, 10, 1, Qt::black).fill.isEmpty());
    // A see-through border is not drawn, and the fill takes its place as in a Rectangle.
    const TileFace::Pieces p = TileFace::piecesFor(100, 50, 0, 3, Qt::transparent);
    QCOMPARE(p.border, 0.0);
    QCOMPARE(area(p.fill), 5000.0);
  }

  // Faces over a red backdrop: fill in the middle, border on each side, the backdrop beyond
  // the rounded corner and the border on the corner's arc; a see-through face shows the
  // backdrop through its fill but not through its border.
  void drawn() {
    QQmlEngine engine;
    QQuickWindow window;
    QString errors;
    std::unique_ptr<QObject> root = sceneInWindow(engine, window,
        "import QtQuick\n"
        "import Navorin\n"
        "Rectangle {\n"
        "  width: 420; height: 200; color: \"#ff0000\"\n"
        "  TileFace { x: 10; y: 10; width: 183; height: 143; radius: 10; color: \"#ffffff\"; border.color: \"#1b1f24\"; border.width: 2 }\n"
        "  TileFace { x: 210; y: 10; width: 100; height: 100; radius: 0; color: \"#0b6fa4\"; border.color: \"#16a34a\"; border.width: 1 }\n"
        "  TileFace { x: 320; y: 10; width: 90; height: 90; radius: 45; color: \"#800000ff\"; border.color: \"#000000\"; border.width: 4 }\n"
        "}\n",
        QSize(420, 200), &errors);
    QVERIFY2(root, qPrintable(errors));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const bool gl = window.rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
    // With a display the test is run for the OpenGL path the program draws with.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != "offscreen") QVERIFY2(gl, "no OpenGL on the display");
    const QImage img = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    auto near = [&](int x, int y, const char* want) {
      const QRgb got = img.pixel(x, y);
      return distance(got, QColor(want).rgb()) <= 8 ? QString() : QString("%1,%2 is %3, not %4").arg(x).arg(y).arg(QColor(got).name(), want);
    };
    const struct { int x, y; const char* want; } probes[] = {
        {100, 80, "#ffffff"}, {10, 80, "#1b1f24"}, {11, 80, "#1b1f24"}, {12, 80, "#ffffff"},
        {192, 80, "#1b1f24"}, {100, 10, "#1b1f24"}, {100, 152, "#1b1f24"},
        {10, 10, "#ff0000"}, {192, 152, "#ff0000"}, {12, 140, "#ffffff"},
        {260, 60, "#0b6fa4"}, {210, 10, "#16a34a"}, {309, 109, "#16a34a"},
        {365, 55, "#800080"}, {365, 11, "#000000"}, {322, 12, "#ff0000"}, {409, 99, "#ff0000"},
    };
    for (const auto& p : probes) {
      const QString wrong = near(p.x, p.y, p.want);
      QVERIFY2(wrong.isEmpty(), qPrintable(QString(gl ? "OpenGL: " : "software: ") + wrong));
    }
    // On the arc of the first face's top left corner (radius 10, 2 px border): border colour.
    QVERIFY2(near(10 + 3, 10 + 3, "#1b1f24").isEmpty() || near(10 + 4, 10 + 4, "#1b1f24").isEmpty(), "no border on the arc");
  }

  // Thirteen tiles in boxes as on the dashboard, with words over them. The board takes the faces
  // it can draw as they would draw themselves; the picture is the same as when every face draws
  // itself, also after a box moves, a face changes colour and a tile goes away.
  void board() {
    QQmlEngine engine;
    QQuickWindow window;
    QString errors;
    std::unique_ptr<QObject> root = sceneInWindow(engine, window,
        "import QtQuick\n"
        "import Navorin\n"
        "Rectangle {\n"
        "  width: 640; height: 320; color: \"#ff0000\"\n"
        "  property alias board: board\n"
        "  property alias tiles: tiles\n"
        "  Item {\n"
        "    id: layer\n"
        "    anchors.fill: parent\n"
        "    // Stacked under the board: drawn before it, so it stays its own.\n"
        "    Item { objectName: 'under'; x: 500; y: 250; width: 60; height: 60; z: -1\n"
        "      TileFace { anchors.fill: parent; color: '#16a34a' } }\n"
        "    TileFaceBoard { id: board; anchors.fill: parent }\n" +
        eightBoxes("x: 8 + (index % 4) * 120; y: 8 + Math.floor(index / 4) * 100; width: 112; height: 92; clip: index === 3",
                   "color: index === 5 ? '#800000ff' : '#ffffff'; border.color: '#1b1f24'; border.width: 1 + index % 3",
                   "          Rectangle { x: 20; y: 40; width: 60; height: 8; radius: 4; color: '#ea580c' }\n") +
        "    // Overlapping: each stays its own, the later covering the earlier.\n"
        "    Item { objectName: 'lowBox'; x: 8; y: 210; width: 100; height: 80\n"
        "      TileFace { objectName: 'low'; anchors.fill: parent; color: '#0b6fa4'; radius: 8 } }\n"
        "    Item { objectName: 'highBox'; x: 60; y: 240; width: 100; height: 70\n"
        "      TileFace { objectName: 'high'; anchors.fill: parent; color: '#ffffff'; border.color: '#000000'; radius: 8 } }\n"
        "    // See-through by opacity, turned, and cut by a clip smaller than the face.\n"
        "    Item { objectName: 'faint'; x: 200; y: 210; width: 80; height: 80; opacity: 0.5\n"
        "      TileFace { anchors.fill: parent; color: '#1b1f24' } }\n"
        "    Item { objectName: 'turned'; x: 300; y: 220; width: 70; height: 70; rotation: 20\n"
        "      TileFace { anchors.fill: parent; color: '#ffffff'; radius: 12; border.color: '#1b1f24' } }\n"
        "    Item { objectName: 'cut'; x: 400; y: 210; width: 60; height: 40; clip: true\n"
        "      TileFace { width: 80; height: 80; color: '#ffb27a'; radius: 6 } }\n"
        "  }\n"
        "}\n",
        QSize(640, 320), &errors);
    QVERIFY2(root, qPrintable(errors));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* board = root->property("board").value<QQuickItem*>();
    QVERIFY(board);
    // Qt's software renderer draws every face itself.
    const bool gl = window.rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
    auto* top = qobject_cast<QQuickItem*>(root.get());
    // The face of a box: its first child.
    auto faceIn = [&](const char* box) -> QQuickItem* {
      QQuickItem* b = itemNamed(top, box);
      return b && !b->childItems().isEmpty() ? b->childItems().first() : nullptr;
    };
    // The eight tiles are the board's (the clipped box's face fits its clip); none of the others.
    QTRY_COMPARE(board->property("drawn").toInt(), gl ? 8 : 0);
    for (int i = 0; i < 8; ++i) {
      QQuickItem* f = faceIn(qPrintable(QString("box%1").arg(i)));
      QVERIFY(f && f->property("drawnByBoard").toBool() == gl);
    }
    for (const char* own : {"under", "lowBox", "highBox", "faint", "turned", "cut"}) {
      QQuickItem* f = faceIn(own);
      QVERIFY2(f && f->inherits("TileFace") && !f->property("drawnByBoard").toBool(), own);
    }

    auto same = [&](const char* when) -> QString {
      const QImage with = frame(window);
      board->setVisible(false);
      if (!QTest::qWaitFor([&] { return board->property("drawn").toInt() == 0; })) return QString(when) + ": a hidden board still draws";
      const QImage without = frame(window);
      board->setVisible(true);
      if (gl && !QTest::qWaitFor([&] { return board->property("drawn").toInt() > 0; })) return QString(when) + ": the board draws nothing again";
      const QString wrong = firstDifference(with, without, 1);
      return wrong.isEmpty() ? QString() : QString(when) + ": " + wrong;
    };
    QString wrong = same("at the start");
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    const QImage start = frame(window);
    QVERIFY(distance(start.pixel(60, 80), QColor("#ffffff").rgb()) <= 8);

    // A box moves: its face goes with it.
    QQuickItem* box0 = itemNamed(top, "box0");
    box0->setX(box0->x() + 480);
    QTest::qWait(50);
    QVERIFY(faceIn("box0")->property("drawnByBoard").toBool() == gl);
    const QImage moved = frame(window);
    QVERIFY2(distance(moved.pixel(60, 80), QColor("#ff0000").rgb()) <= 8, "the face stayed where its box was");
    QVERIFY(distance(moved.pixel(540, 80), QColor("#ffffff").rgb()) <= 8);
    wrong = same("after a move");
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // A face changes colour; a face is made see-through by its box, then clear again.
    faceIn("box2")->setProperty("color", QColor("#0b6fa4"));
    QQuickItem* box4 = itemNamed(top, "box4");
    box4->setOpacity(0.5);
    QTRY_VERIFY(!faceIn("box4")->property("drawnByBoard").toBool());
    wrong = same("after a change of colour and opacity");
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(distance(frame(window).pixel(340, 80), QColor("#0b6fa4").rgb()) <= 8);
    box4->setOpacity(1);
    QTRY_VERIFY(faceIn("box4")->property("drawnByBoard").toBool() == gl);

    // Fewer tiles: the faces that went are no longer drawn.
    root->property("tiles").value<QObject*>()->setProperty("model", 2);
    QTRY_COMPARE(board->property("drawn").toInt(), gl ? 1 : 0);
    const QImage fewer = frame(window);
    QVERIFY2(distance(fewer.pixel(540, 80), QColor("#ff0000").rgb()) <= 8, "a face that went is still drawn");
    QVERIFY(distance(fewer.pixel(180, 80), QColor("#ffffff").rgb()) <= 8);
    wrong = same("after tiles went");
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
  }

  // The complement of a few rectangles within an area: it covers the area less the holes once,
  // and its edges are the holes' own (a hole's edge off the pixel grid stays where it was).
  void uncoveredPartsShareTheHolesEdges() {
    const QRectF room(0, 0, 100.5, 60);
    const std::vector<QRectF> holes = {{10.25, 5, 30, 20.5}, {45.5, 5, 30, 20.5}, {10.25, 30, 65.25, 25}, {90, -10, 40, 30}};
    const QList<QRectF> parts = TileFaceBoard::uncovered(room, holes);
    double holeArea = 0;
    for (const QRectF& h : holes) holeArea += h.intersected(room).width() * h.intersected(room).height();
    QCOMPARE(room.width() * room.height() - holeArea, area(parts));
    for (int i = 0; i < parts.size(); ++i) {
      QVERIFY(room.contains(parts[i]));
      for (const QRectF& h : holes) QVERIFY(!parts[i].intersects(h));
      for (int j = i + 1; j < parts.size(); ++j) QVERIFY(!parts[i].intersects(parts[j]));
    }
    // A run that goes on across the next strip is one rectangle with it.
    QVERIFY(parts.contains(QRectF(QPointF(0, 0), QPointF(10.25, 60))));
    QVERIFY(parts.contains(QRectF(QPointF(10.25, 0), QPointF(40.25, 5))));
    QVERIFY(parts.contains(QRectF(QPointF(40.25, 0), QPointF(45.5, 30))));
    QVERIFY(parts.contains(QRectF(QPointF(75.5, 0), QPointF(90, 60))));
    QVERIFY(parts.contains(QRectF(QPointF(90, 20), QPointF(100.5, 60))));
    QVERIFY(TileFaceBoard::uncovered(room, {}) == QList<QRectF>{room});
    QVERIFY(TileFaceBoard::uncovered(room, {{-1, -1, 200, 200}}).isEmpty());
    QVERIFY(TileFaceBoard::uncovered(QRectF(0, 0, 0, 10), {}).isEmpty());
  }

  // With a backdrop over a window that clears to the faces' colour, the faces in that colour
  // are left to the clear and the board paints the backdrop around them: the picture is the
  // one the window clearing to the backdrop, with every face filled, shows. Also off the pixel
  // grid, and after a move, a change of colour and tiles going. (Qt's software renderer blends
  // the edges of rectangles off the grid: there every face is filled, to the same picture.)
  void backdropLeavesTheFacesToTheClear() {
    QQmlEngine engine;
    QQuickWindow window;
    QString errors;
    std::unique_ptr<QObject> root = sceneInWindow(engine, window,
        "import QtQuick\n"
        "import Navorin\n"
        "Item {\n"
        "  width: 640; height: 320\n"
        "  property alias board: board\n"
        "  property alias tiles: tiles\n"
        "  Item {\n"
        "    x: 3.5; y: 2.25; width: 630; height: 310\n"
        "    TileFaceBoard { id: board; anchors.fill: parent }\n" +
        eightBoxes("x: 4.25 + (index % 4) * 120.5; y: 6.5 + Math.floor(index / 4) * 100.25; width: 112.25; height: 92.5",
                   "color: index === 5 ? '#800000ff' : index === 6 ? '#0b6fa4' : '#ffffff'; border.color: '#d5dbe0'; border.width: index % 3") +
        "    // See-through by opacity and turned: they draw themselves, over the backdrop.\n"
        "    Item { objectName: 'faint'; x: 200; y: 210; width: 80; height: 80; opacity: 0.5\n"
        "      TileFace { anchors.fill: parent; color: '#ffffff' } }\n"
        "    Item { objectName: 'turned'; x: 300; y: 220; width: 70; height: 70; rotation: 20\n"
        "      TileFace { anchors.fill: parent; color: '#ffffff'; radius: 12; border.color: '#1b1f24' } }\n"
        "  }\n"
        "}\n",
        QSize(640, 320), &errors);
    QVERIFY2(root, qPrintable(errors));
    window.setColor(QColor("#e6eaee"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* board = root->property("board").value<QQuickItem*>();
    QVERIFY(board);
    const bool gl = window.rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
    QTRY_COMPARE(board->property("drawn").toInt(), gl ? 8 : 0);
    QCOMPARE(board->property("leftToClear").toInt(), 0);

    // The picture with every face filled over a window cleared to the backdrop, then the one
    // with the white faces left to the window's clear.
    // The board's pixels (those whose centres it covers); outside it the window's clear shows.
    const QRect inside(4, 3, 629, 309);
    auto same = [&](const char* when, int cleared) -> QString {
      if (!gl) cleared = 0;
      board->setProperty("backdrop", QColor(Qt::transparent));
      window.setColor(QColor("#e6eaee"));
      if (!QTest::qWaitFor([&] { return board->property("leftToClear").toInt() == 0; })) return QString(when) + ": faces still left to the clear";
      const QImage filled = frame(window);
      board->setProperty("backdrop", QColor("#e6eaee"));
      if (board->property("clearsFaces").toBool() != gl) return QString(when) + ": the board says it would not leave faces";
      if (gl) window.setColor(QColor("#ffffff"));
      if (!QTest::qWaitFor([&] { return board->property("leftToClear").toInt() == cleared; }))
        return QString(when) + QString(": %1 faces left to the clear, not %2").arg(board->property("leftToClear").toInt()).arg(cleared);
      // The corners' rounding is blended by QPainter in eight bits rather than on screen.
      const QString wrong = firstDifference(frame(window), filled, 3, inside);
      return wrong.isEmpty() ? QString() : QString(when) + ": " + wrong;
    };
    QString wrong = same("at the start", 6);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    auto* top = qobject_cast<QQuickItem*>(root.get());
    QQuickItem* box0 = itemNamed(top, "box0");
    box0->setX(box0->x() + 480.5);
    wrong = same("after a move", 6);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    // A white face turns blue: it is filled again, and the backdrop fills the place it left.
    itemNamed(top, "box2")->childItems().first()->setProperty("color", QColor("#0b6fa4"));
    wrong = same("after a change of colour", 5);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    root->property("tiles").value<QObject*>()->setProperty("model", 2);
    QTRY_COMPARE(board->property("drawn").toInt(), gl ? 2 : 0);
    wrong = same("after tiles went", 2);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // Where a face went, the backdrop.
    QVERIFY(distance(frame(window).pixel(300, 60), QColor("#e6eaee").rgb()) <= 1);
  }
};

int main(int argc, char** argv) {
  useProgramGraphics();
  QGuiApplication app(argc, argv);
  TileFaceTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "tile_face_test.moc"
