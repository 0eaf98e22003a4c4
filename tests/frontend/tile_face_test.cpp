// The tile face: its pieces cover the tile once, and drawn on either renderer (OpenGL when the
// test has a display, Qt's software renderer offscreen) it shows the fill, the border and
// rounded corners as a Rectangle with the same colours would.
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
};

int main(int argc, char** argv) {
  useProgramGraphics();
  QGuiApplication app(argc, argv);
  TileFaceTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "tile_face_test.moc"
