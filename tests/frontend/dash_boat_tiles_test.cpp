// The boat systems, tools and picture tiles on the Dashboard page of the main window over the
// real core, as the program runs them: a sailing boat's NMEA 0183 log and an NMEA 2000 bus
// capture are replayed over TCP on loopback, the anchor is dropped, the timer started and the
// route followed by taps on the tiles' own buttons, a picture is kept by the core and shown.
// Pictures of every tile at two sizes, day and night, are saved for a person to look at.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJSValue>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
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

QVariant call(QObject* o, const char* method, const QVariantList& args = {}) {
  QVariant r;
  if (args.isEmpty()) QMetaObject::invokeMethod(o, method, Q_RETURN_ARG(QVariant, r));
  else QMetaObject::invokeMethod(o, method, Q_RETURN_ARG(QVariant, r), Q_ARG(QVariant, args[0]));
  if (r.userType() == qMetaTypeId<QJSValue>()) r = r.value<QJSValue>().toVariant();
  return r;
}

QVariant plain(const QVariant& v) { return v.userType() == qMetaTypeId<QJSValue>() ? v.value<QJSValue>().toVariant() : v; }

QVariantMap tile(const QString& id, const QString& type, int x, int y, int w, int h, QVariantMap more = {}) {
  more.insert({{"id", id}, {"type", type}, {"x", x}, {"y", y}, {"w", w}, {"h", h}});
  return more;
}

// A small picture of a boat under sail, drawn here so that the test needs no file of its own.
bool drawPicture(const QString& path) {
  QImage img(480, 320, QImage::Format_RGB32);
  QPainter g(&img);
  QLinearGradient sky(0, 0, 0, 200);
  sky.setColorAt(0, QColor("#7fb2e5"));
  sky.setColorAt(1, QColor("#dce8f3"));
  g.fillRect(0, 0, 480, 200, sky);
  g.fillRect(0, 200, 480, 120, QColor("#2f6a9a"));
  g.setRenderHint(QPainter::Antialiasing);
  QPainterPath hull;
  hull.moveTo(150, 205); hull.lineTo(330, 205); hull.lineTo(305, 232); hull.lineTo(175, 232); hull.closeSubpath();
  g.fillPath(hull, QColor("#1b1f24"));
  QPainterPath sail;
  sail.moveTo(240, 60); sail.lineTo(240, 198); sail.lineTo(320, 198); sail.closeSubpath();
  g.fillPath(sail, QColor("#ffffff"));
  QPainterPath jib;
  jib.moveTo(234, 70); jib.lineTo(234, 198); jib.lineTo(170, 198); jib.closeSubpath();
  g.fillPath(jib, QColor("#f3efe0"));
  g.end();
  return img.save(path);
}

}  // namespace

class DashBoatTilesTest : public QObject, DashboardWindow {
  Q_OBJECT

  std::unique_ptr<Replay> nmea2000_;
  QString picture_;
  QString bank_;

  // The component shown by the tile with that id, or null while there is none.
  QQuickItem* tileItem(const QString& tid) {
    return dashboardTile(window_, tid);
  }
  QString text(const QString& tid, const char* property) {
    QQuickItem* t = tileItem(tid);
    return t ? t->property(property).toString() : QString();
  }
  // A click in the middle of a tile's button, as a finger's tap reaches the window.
  void tapButton(const QString& tid, const char* name) {
    QQuickItem* t = tileItem(tid);
    QVERIFY2(t, qPrintable(tid));
    auto* b = t->findChild<QQuickItem*>(name);
    QVERIFY2(b && b->isVisible() && b->isEnabled(), name);
    QPointF at = b->mapToScene(QPointF(b->width() / 2, b->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, at.toPoint());
  }
  // The window's passing notices (a chart server that can't be reached) gone first.
  void save(const QString& name) {
    if (pictures_.isEmpty()) return;
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("noticeText").toString().isEmpty(), 10000);
    QVERIFY(::settledPicture(window_, 2500, 300).save(pictures_ + "/" + name + ".png"));
  }

  // Every type twice: at its smallest and larger, beside each other on a 31 x 21 board.
  QVariantList dashboards() {
    QVariantMap pic{{"picture", picture_}, {"label", "Our boat"}};
    QVariantMap bank{{"source", bank_}};
    QVariantMap engine{{"paths", QVariantList{"revolutions", "temperature", "oilPressure"}}};
    QVariantMap text{{"text", "Fenders in before the lock"}};
    QVariantList large{
        tile("a", "anchor", 0, 0, 8, 8), tile("w", "welcome", 8, 0, 9, 8), tile("t", "timer", 17, 0, 7, 8),
        tile("b", "battery", 24, 0, 7, 8, bank), tile("p", "plotter", 0, 8, 8, 6), tile("e", "engine", 8, 8, 9, 6, engine),
        tile("eta", "eta", 17, 8, 7, 6), tile("i", "image", 24, 8, 7, 6, pic), tile("x", "text", 0, 14, 10, 4, text),
        tile("f", "follow", 10, 14, 6, 4)};
    QVariantList small{
        tile("a", "anchor", 0, 0, 4, 4), tile("w", "welcome", 4, 0, 4, 3), tile("p", "plotter", 8, 0, 4, 3),
        tile("b", "battery", 12, 0, 3, 3, bank), tile("t", "timer", 15, 0, 3, 3), tile("e", "engine", 18, 0, 4, 2, engine),
        tile("eta", "eta", 22, 0, 3, 2), tile("f", "follow", 25, 0, 2, 1), tile("x", "text", 27, 0, 2, 1, text),
        tile("i", "image", 29, 0, 2, 2, pic)};
    auto dash = [](const QString& id, const QString& name, const QVariantList& tiles) {
      return QVariantMap{{"id", id}, {"name", name},
                         {"layouts", QVariantList{QVariantMap{{"cols", 31}, {"rows", 21}, {"tiles", tiles}}}}};
    };
    return {dash("large", "Boat", large), dash("small", "Boat small", small)};
  }

 private slots:
  void initTestCase() {
    prepare("bundg_zeus_9.nmea", 1000);
    if (QTest::currentTestFailed()) return;
    nmea2000_ = std::make_unique<Replay>(qEnvironmentVariable("NAVORIN_SOURCE_DIR") + "/tests/data/nmea2000/ydwg-raw-merrimac-2020.raw");
    QVERIFY(nmea2000_->lines() > 500);
    QVERIFY(nmea2000_->listen());
    startFirstCore();
    core_->setSetting("units.temperature", "celsius");
    // The boat's NMEA 2000 bus, through a gateway on loopback.
    core_->connectionAdd("127.0.0.1", nmea2000_->port(), "Engine room gateway", "nmea2000");
    openWindow();
    if (QTest::currentTestFailed()) return;
    // The offscreen screen reports no real density: a 96 dpi screen's 31 x 21 cells.
    page()->setProperty("pixelDensity", 96 / 25.4);
    // An alarm distance the whole log's track stays within, so the pictures show the watch quiet.
    core_->setSetting("anchor.radius", 600);

    // The picture goes through the core, which keeps its own copy under a name of its own.
    const QString drawn = work_.filePath("boat.png");
    QVERIFY(drawPicture(drawn));
    core_->pictureAdd(drawn, 1);
    QTRY_VERIFY_WITH_TIMEOUT(core_->pictureAdded().value("from").toString() == drawn, 10000);
    QCOMPARE(core_->pictureAdded().value("request").toInt(), 1);
    picture_ = core_->pictureAdded().value("name").toString();
    QVERIFY(!picture_.isEmpty());

    // The bank the bus reports, as its tile's setup would offer it.
    QTRY_VERIFY_WITH_TIMEOUT(core_->boatValues().size() > 4, 20000);
    QTRY_VERIFY_WITH_TIMEOUT([&] {
      for (const QVariant& v : core_->boatValues()) {
        const QStringList p = v.toMap().value("path").toString().split('.');
        if (p.size() == 4 && p[0] == "electrical" && p[1] == "batteries" && p[3] == "voltage") { bank_ = p[2]; return true; }
      }
      return false;
    }(), 20000);
    core_->setSetting("dashboards.list", dashboards());
    core_->setSetting("dashboards.shown", "large");
    QTRY_VERIFY_WITH_TIMEOUT(page()->property("tileRepeater").value<QObject*>()->property("count").toInt() == 10, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(plain(page()->property("dash")).toMap().value("id").toString() == "large", 10000);
  }

  void cleanupTestCase() { stop(); }

  // The tiles read the real core: the plotter's own health, the bus's battery bank, the
  // log's position for the anchor, and the core's timer and route, driven by taps.
  void tilesFollowTheCoreAndTheirButtonsWork() {
    QTRY_VERIFY_WITH_TIMEOUT(core_->hasPosition(), 20000);
    // The bank's voltage from the bus, with its unit.
    QTRY_VERIFY_WITH_TIMEOUT(text("b", "voltText").endsWith(" V"), 10000);
    QVERIFY2(text("b", "name").contains("attery"), qPrintable(text("b", "name")));
    // The engine is not on this bus: every part reads "--".
    for (const QVariant& r : plain(tileItem("e")->property("rows")).toList()) QCOMPARE(r.toMap().value("text").toString(), QString("--"));
    QCOMPARE(text("e", "name"), QString("Engine"));

    QCOMPARE(text("a", "statusText"), QString("Not anchored"));
    tapButton("a", "dropButton");
    QTRY_VERIFY_WITH_TIMEOUT(tileItem("a")->property("anchored").toBool(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(text("a", "statusText").contains("from the anchor"), 10000);
    QCOMPARE(text("a", "distanceText"), QString("Alarm beyond 600 m"));

    tapButton("t", "firstButton");
    QTRY_VERIFY_WITH_TIMEOUT(core_->timer().value("running").toBool(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(tileItem("t")->property("leftS").toDouble() < 299.5, 5000);

    // A route ahead of the boat, followed from its tile: the arrival time then shows.
    QCOMPARE(text("eta", "note"), QString("No route on the chart"));
    const double lat = core_->latitude(), lon = core_->longitude();
    for (int i = 1; i <= 3; ++i) core_->routeAdd(lat - 0.01 * i, lon - 0.015 * i);
    QTRY_VERIFY_WITH_TIMEOUT(tileItem("f")->property("hasRoute").toBool(), 10000);
    tapButton("f", "button");
    QTRY_VERIFY_WITH_TIMEOUT(core_->route().value("following").toBool(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(tileItem("eta")->property("has").toBool(), 20000);
    QVERIFY2(text("eta", "lineText").startsWith("in "), qPrintable(text("eta", "lineText")));

    QCOMPARE(text("i", "source"), QString("file:///" + QString(core_->picturesDir() + "/" + picture_).remove(QRegularExpression("^/"))));
    QCOMPARE(tileItem("i")->findChild<QQuickItem*>("inside") != nullptr, true);
    // This plotter's own figures, from the core.
    QTRY_VERIFY_WITH_TIMEOUT(tileItem("p")->property("cpu").toDouble() >= 0, 20000);
    QVERIFY(tileItem("p")->property("memory").toDouble() >= 0);
  }

  // Pictures for a person: both sizes, day and night, the welcome tile's button tapped last.
  void pictures() {
    for (const char* palette : {"day", "night"}) {
      core_->setSetting("display.palette", palette);
      QTRY_COMPARE(window_->property("palette").toString(), QString(palette));
      for (const char* id : {"large", "small"}) {
        call(page(), "showDash", {id});
        QTRY_VERIFY_WITH_TIMEOUT(plain(page()->property("dash")).toMap().value("id").toString() == id, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(tileItem("a") && tileItem("a")->property("anchored").toBool(), 10000);
        save(QStringLiteral("dash-boat-%1-%2").arg(id, palette));
      }
    }
    core_->setSetting("display.palette", "day");
    QTRY_COMPARE(window_->property("palette").toString(), QString("day"));
    call(page(), "showDash", {"large"});
    QTRY_VERIFY_WITH_TIMEOUT(tileItem("w") != nullptr, 10000);
    tapButton("w", "editButton");
    QTRY_VERIFY(page()->property("lockHint").toBool());
    save("dash-boat-large-day-padlock");

    // A watch of 30 m that the sailing boat soon leaves: the alarm in red, and a word that it
    // can't be heard where the sound player has no device.
    core_->setSetting("anchor.radius", 30);
    core_->anchorRaise();
    QTRY_VERIFY_WITH_TIMEOUT(!tileItem("a")->property("anchored").toBool(), 10000);
    core_->anchorDropHere();
    QTRY_VERIFY_WITH_TIMEOUT(tileItem("a")->property("danger").toBool(), 30000);
    QVERIFY2(text("a", "statusText").startsWith("Dragging: "), qPrintable(text("a", "statusText")));
    if (!core_->alarmSoundFault().isEmpty())
      QTRY_VERIFY(text("a", "distanceText").startsWith("Alarm can't be heard"));
    // At once: the replayed log starts again from its top and may bring the boat back.
    if (!pictures_.isEmpty()) QVERIFY(window_->grabWindow().save(pictures_ + "/dash-boat-large-day-dragging.png"));
  }
};

QTEST_MAIN(DashBoatTilesTest)
#include "dash_boat_tiles_test.moc"
