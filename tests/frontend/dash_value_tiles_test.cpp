// Every value and navigation tile (needles, graph, wind, compass, direction, bars, position) on
// the Dashboard page in the main window over the real core, fed by a replayed NMEA 0183 log
// with wind and heading on loopback: each shows the boat's values live, at a large and a small
// size, by day and by night. The pictures are saved for a person to look at.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJSValue>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>
#include <memory>

#include "app_options.h"
#include "chart_styles.h"
#include "core_bridge.h"
#include "graphics_api.h"
#include "maplibre/style/style.h"
#include "replay_server.h"
#include "window_properties.h"
#include "window_support.h"
#include "dashboard_window.h"

Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

namespace {

QVariant plain(const QVariant& v) { return v.userType() == qMetaTypeId<QJSValue>() ? v.value<QJSValue>().toVariant() : v; }

// The eight tiles, each at its cell and size {x, y, w, h}.
QString dashboard(const QString& id, const QString& name, const QList<QList<int>>& boxes) {
  const QStringList kinds = {
      R"("type":"number","shape":"half","path":"navigation.speedOverGround")",
      R"("type":"number","shape":"dial","path":"environment.wind.speedApparent")",
      R"("type":"number","shape":"graph","every":1,"path":"environment.depth.belowTransducer")",
      R"("type":"wind","shape":"dial","source":"both")",
      R"("type":"wind","shape":"compass")",
      R"("type":"direction","shape":"rose","path":"navigation.headingMagnetic","also":"navigation.courseOverGroundTrue")",
      R"("type":"bars","shape":"vertical","paths":["environment.plotter.cpu.utilisation","environment.plotter.memory.utilisation"],"labels":{"environment.plotter.cpu.utilisation":"CPU","environment.plotter.memory.utilisation":"Memory"})",
      R"("type":"position","shape":"dm")"};
  QStringList tiles;
  for (int i = 0; i < kinds.size(); ++i) {
    const QList<int>& b = boxes[i];
    tiles << QStringLiteral(R"({"id":"k%1","x":%2,"y":%3,"w":%4,"h":%5,%6})")
                 .arg(i).arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]).arg(kinds[i]);
  }
  return QStringLiteral(R"({"id":"%1","name":"%2","layouts":[{"cols":31,"rows":21,"tiles":[%3]}]})")
      .arg(id, name, tiles.join(','));
}

// Large: 7 x 7 cells each, in rows of four. Small: the size each kind of tile is added at.
const QList<QList<int>> kLarge = {{0, 0, 7, 7}, {7, 0, 7, 7}, {14, 0, 7, 7}, {21, 0, 7, 7},
                                  {0, 7, 7, 7}, {7, 7, 7, 7}, {14, 7, 7, 7}, {21, 7, 7, 7}};
const QList<QList<int>> kSmall = {{0, 0, 3, 2}, {3, 0, 3, 2}, {6, 0, 3, 2}, {9, 0, 4, 4},
                                  {13, 0, 5, 6}, {18, 0, 4, 4}, {22, 0, 6, 4}, {0, 6, 5, 3}};

}  // namespace

class DashValueTilesTest : public QObject, DashboardWindow {
  Q_OBJECT



  // The component that draws the tile with that id, or null while there is none.
  QQuickItem* tile(const QString& tid) {
    return dashboardTile(window_, tid);
  }
  QVariant at(const QString& tid, const char* name) {
    QObject* t = tile(tid);
    return t ? plain(t->property(name)) : QVariant();
  }
  QString textOf(const QString& tid, const char* item) {
    QObject* t = tile(tid);
    QObject* o = t ? t->property(item).value<QObject*>() : nullptr;
    return o ? o->property("text").toString() : QString();
  }
  static bool number(const QVariant& v) { return v.isValid() && std::isfinite(v.toDouble()); }

  // What every picture must show: each tile's value live, none of them "--" nor greyed.
  bool allLive(QString* why) {
    auto fail = [&](const QString& s) { *why = s; return false; };
    if (at("k0", "valueText").toString().isEmpty() || at("k0", "valueText").toString() == "--") return fail("speed needle");
    if (!number(at("k0", "value"))) return fail("speed needle angle");
    if (at("k1", "valueText").toString() == "--" || !number(at("k1", "value"))) return fail("wind needle");
    if (at("k2", "shown").toMap().value("text").toString() == "--") return fail("graph value");
    if (at("k2", "points").toList().isEmpty()) return fail("graph points");
    if (!number(at("k3", "angle")) || at("k3", "speedText").toString() == "--") return fail("wind angle");
    if (!number(at("k4", "heading")) || textOf("k4", "digits") == "--") return fail("compass heading");
    if (!number(at("k4", "apparentAngle"))) return fail("compass wind");
    if (!number(at("k5", "direction"))) return fail("direction");
    const QVariantList bars = at("k6", "bars").toList();
    if (bars.size() != 2 || bars[0].toMap().value("text").toString() == "--") return fail("bars");
    if (at("k7", "latText").toString() == "--" || at("k7", "lonText").toString() == "--") return fail("position");
    for (const char* t : {"k0", "k1", "k3", "k4", "k5", "k7"})
      if (at(t, "stale").toBool()) return fail(QString(t) + " is stale");
    return true;
  }

  void save(const QString& name) {
    if (pictures_.isEmpty()) return;
    // The dead chart server's notice covers the top tiles for a few seconds.
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("noticeText").toString().isEmpty(), 15000);
    QVERIFY(::settledPicture(window_, 2500, 300).save(pictures_ + "/" + name + ".png"));
  }

 private slots:
  void initTestCase() {
    prepare("bundg_zeus_9.nmea", 1000);
    if (QTest::currentTestFailed()) return;
    startFirstCore();
    const QString list = "[" + dashboard("large", "Large", kLarge) + "," + dashboard("small", "Small", kSmall) + "]";
    core_->setSetting("dashboards.list", QJsonDocument::fromJson(list.toUtf8()).toVariant());
    core_->setSetting("dashboards.shown", "large");
    openWindow();
    if (QTest::currentTestFailed()) return;
    QCOMPARE(window_->property("page").toString(), QString("dashboard"));
  }

  void cleanupTestCase() { stop(); }

  // Both dashboards, day and night: every tile live, its picture saved.
  void everyTileShowsTheBoatLive() {
    QObject* p = page();
    QTRY_COMPARE_WITH_TIMEOUT(p->property("tiles").toList().size(), 8, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(core_->boatValues().size() > 4, 20000);
    QStringList paths;
    for (const QVariant& v : core_->boatValues()) paths << v.toMap().value("path").toString();
    qInfo("the log gives: %s", qPrintable(paths.join(", ")));
    for (const char* id : {"large", "small"}) {
      QMetaObject::invokeMethod(p, "showDash", Q_ARG(QVariant, QString(id)));
      QTRY_COMPARE(plain(p->property("dash")).toMap().value("id").toString(), QString(id));
      for (const char* palette : {"day", "night"}) {
        core_->setSetting("display.palette", palette);
        QTRY_COMPARE(window_->property("palette").toString(), QString(palette));
        QTRY_COMPARE(at("k4", "palette").toString(), QString(palette));
        QString why;
        QTRY_VERIFY2_WITH_TIMEOUT(allLive(&why), qPrintable(why), 20000);
        // The heading box reads three whole degrees from 000° to 360° (the compass card rounds
        // after bringing the heading into a turn), and the needle stands within its scale.
        const QString heading = textOf("k4", "digits");
        QVERIFY2(heading.size() == 4 && heading.endsWith(QChar(0xB0)) && heading.left(3).toInt() <= 360, qPrintable(heading));
        const double deg = at("k0", "needleDeg").toDouble();
        QVERIFY2(deg >= 180 && deg <= 360, qPrintable(QString::number(deg)));
        save(QStringLiteral("value-tiles-%1-%2").arg(id, palette));
      }
    }
    core_->setSetting("display.palette", "day");
  }

  // The faces need no fill of their own where the window clears to their colour (on OpenGL;
  // Qt's software renderer fills them): around the tiles and between them the page's colour
  // shows as it does when the page paints its own background, by day and by night.
  void theWindowsClearIsTheFaces() {
    auto* p = qobject_cast<QQuickItem*>(page());
    QVERIFY(p);
    QObject* board = p->property("faceBoard").value<QObject*>();
    QVERIFY(board);
    // The large tiles: k4 stands under k0.
    QMetaObject::invokeMethod(p, "showDash", Q_ARG(QVariant, QString("large")));
    QTRY_COMPARE(plain(p->property("dash")).toMap().value("id").toString(), QString("large"));
    QTRY_COMPARE_WITH_TIMEOUT(p->property("tiles").toList().size(), 8, 10000);
    QTRY_VERIFY(tile("k0") && tile("k1"));
    const bool gl = window_->rendererInterface()->graphicsApi() != QSGRendererInterface::Software;
    QCOMPARE(board->property("clearsFaces").toBool(), gl);
    auto near = [](QRgb a, const QColor& b) {
      return std::max({std::abs(qRed(a) - b.red()), std::abs(qGreen(a) - b.green()), std::abs(qBlue(a) - b.blue())}) <= 1;
    };
    for (const char* palette : {"day", "night"}) {
      core_->setSetting("display.palette", palette);
      QTRY_COMPARE(at("k4", "palette").toString(), QString(palette));
      const QColor face = p->property("faceColour").value<QColor>(), back = p->property("backgroundColor").value<QColor>();
      QVERIFY(face != back);
      for (const bool own : {false, true}) {
        // With the page's own background every face is filled, as on other hosts.
        p->setProperty("paintsBackground", own);
        QTRY_COMPARE(window_->color(), gl && !own ? face : back);
        QTRY_COMPARE(board->property("leftToClear").toInt(), gl && !own ? 8 : 0);
        const QImage shot = ::settledPicture(window_, 500, 100);
        const qreal dpr = shot.devicePixelRatio();
        auto pixel = [&](QPointF at) { return shot.pixel(int(at.x() * dpr), int(at.y() * dpr)); };
        auto box = [&](const char* tid) {
          QQuickItem* t = tile(tid);
          return t ? t->mapRectToScene(QRectF(QPointF(0, 0), t->size())) : QRectF();
        };
        const QRectF a = box("k0"), b = box("k1");
        const QString when = QString("%1, %2: ").arg(palette, own ? "the page's background" : "the window's clear");
        QVERIFY2(near(pixel(p->mapToScene(QPointF(1, 1))), back), qPrintable(when + "the page's edge"));
        QVERIFY2(near(pixel(QPointF((a.right() + b.left()) / 2, a.center().y())), back), qPrintable(when + "between two tiles"));
        QVERIFY2(near(pixel(QPointF(a.left() + 3, a.center().y())), face), qPrintable(when + "inside a tile"));
        QVERIFY2(near(pixel(QPointF(a.center().x(), a.bottom() + 2 * p->property("tileGap").toReal())), face), qPrintable(when + "the tile below"));
      }
    }
    p->setProperty("paintsBackground", false);
    core_->setSetting("display.palette", "day");
  }
};

QTEST_MAIN(DashValueTilesTest)
#include "dash_value_tiles_test.moc"
