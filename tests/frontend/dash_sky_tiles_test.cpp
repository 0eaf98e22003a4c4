// The time, sky and tide tiles on the Dashboard page in the main window over the real core, fed
// by a replayed NMEA 0183 log of a boat at anchor off Annapolis on loopback: the tide from the
// Annapolis station, the sun and moon of the boat's day in its own zone, a Boat clock in that
// zone, and the depth of the log. Pictures of every tile at two sizes, day and night, are saved
// for a person to look at.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJSValue>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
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

QVariant plain(const QVariant& v) {
  return v.userType() == qMetaTypeId<QJSValue>() ? v.value<QJSValue>().toVariant() : v;
}

// Every tile type of the sky and tide family, placed on a 30 x 20 board at one size: small
// (about their least) or large.
QVariant boards() {
  const char* text = R"([
    {"id": "small", "name": "Sky small", "layouts": [{"cols": 30, "rows": 20, "tiles": [
      {"id": "c1", "type": "clock", "x": 0, "y": 0, "w": 3, "h": 2, "shape": "boat"},
      {"id": "c2", "type": "clock", "x": 3, "y": 0, "w": 3, "h": 2, "shape": "utc"},
      {"id": "s1", "type": "sun", "x": 6, "y": 0, "w": 4, "h": 3, "shape": "civil", "zone": "boat"},
      {"id": "p1", "type": "sunpath", "x": 10, "y": 0, "w": 5, "h": 3, "zone": "boat"},
      {"id": "d1", "type": "daylight", "x": 15, "y": 0, "w": 6, "h": 2, "zone": "boat"},
      {"id": "m1", "type": "moon", "x": 21, "y": 0, "w": 4, "h": 3, "zone": "boat"},
      {"id": "td", "type": "tidedepth", "x": 25, "y": 0, "w": 3, "h": 2},
      {"id": "t1", "type": "tide", "x": 0, "y": 3, "w": 4, "h": 3},
      {"id": "t2", "type": "tide", "x": 4, "y": 3, "w": 8, "h": 4, "shape": "curve"},
      {"id": "tt", "type": "tidetimes", "x": 12, "y": 3, "w": 4, "h": 4},
      {"id": "cu", "type": "current", "x": 16, "y": 3, "w": 4, "h": 3},
      {"id": "tl", "type": "timeline", "x": 0, "y": 8, "w": 12, "h": 2}]}]},
    {"id": "large", "name": "Sky large", "layouts": [{"cols": 30, "rows": 20, "tiles": [
      {"id": "c1", "type": "clock", "x": 0, "y": 0, "w": 6, "h": 4, "shape": "boat"},
      {"id": "s1", "type": "sun", "x": 6, "y": 0, "w": 8, "h": 5, "shape": "nautical", "zone": "boat"},
      {"id": "p1", "type": "sunpath", "x": 14, "y": 0, "w": 8, "h": 5, "zone": "boat"},
      {"id": "m1", "type": "moon", "x": 22, "y": 0, "w": 8, "h": 5, "zone": "boat"},
      {"id": "d1", "type": "daylight", "x": 0, "y": 5, "w": 12, "h": 4, "zone": "boat"},
      {"id": "t2", "type": "tide", "x": 12, "y": 5, "w": 12, "h": 7, "shape": "curve"},
      {"id": "td", "type": "tidedepth", "x": 24, "y": 5, "w": 6, "h": 4},
      {"id": "tt", "type": "tidetimes", "x": 0, "y": 9, "w": 6, "h": 7},
      {"id": "cu", "type": "current", "x": 6, "y": 9, "w": 6, "h": 6},
      {"id": "t1", "type": "tide", "x": 24, "y": 9, "w": 6, "h": 5},
      {"id": "tl", "type": "timeline", "x": 12, "y": 14, "w": 18, "h": 3}]}]}
  ])";
  return QJsonDocument::fromJson(text).toVariant();
}

}  // namespace

class DashSkyTilesTest : public QObject, DashboardWindow {
  Q_OBJECT


  // The loaded tile of that id on the board shown, or null.
  QObject* tile(const QString& tid) {
    return dashboardTile(window_, tid);
  }
  QString text(const QString& tid, const char* name) {
    QObject* t = tile(tid);
    return t ? t->property(name).toString() : QString();
  }
  QVariantMap sky() { return core_->sky(); }

  void save(const QString& name) {
    if (pictures_.isEmpty()) return;
    QVERIFY(settledPicture(window_, 3000, 300).save(pictures_ + "/" + name + ".png"));
  }

  // The boat's zone's time of day of a sky event, by the platform's zone data.
  static QString boatTime(double unix) {
    return QDateTime::fromSecsSinceEpoch(qint64(std::floor(unix)), QTimeZone("America/New_York")).toString("HH:mm");
  }
  // The first event of that kind on the sky's day in New York.
  double skyEvent(const QString& kind) {
    const QVariantMap s = sky();
    const QTimeZone ny("America/New_York");
    const QDate day = QDateTime::fromSecsSinceEpoch(qint64(s.value("at").toDouble()), ny).date();
    for (const QVariant& e : s.value("events").toList()) {
      const QVariantMap m = e.toMap();
      if (m.value("kind").toString() != kind) continue;
      if (QDateTime::fromSecsSinceEpoch(qint64(m.value("unix").toDouble()), ny).date() == day) return m.value("unix").toDouble();
    }
    return std::nan("");
  }

 private slots:
  void initTestCase() {
    prepare("annapolis_anchor.nmea", 100, 10);
    if (QTest::currentTestFailed()) return;
    startFirstCore();
    core_->setSetting("units.time", "24h");
    core_->setSetting("dashboards.list", boards());
    core_->setSetting("dashboards.shown", "small");
    openWindow();
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY_WITH_TIMEOUT(core_->hasPosition(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(sky().contains("at"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(plain(page()->property("dash")).toMap().value("id").toString(), QString("small"), 10000);
    // The boards fit this screen's cells: nothing is cut off at the right or the bottom.
    const QVariantMap screen = plain(page()->property("screenGrid")).toMap();
    QVERIFY2(screen.value("cols").toInt() >= 30 && screen.value("rows").toInt() >= 20,
             qPrintable(QStringLiteral("%1 x %2").arg(screen.value("cols").toInt()).arg(screen.value("rows").toInt())));
  }

  void cleanupTestCase() { stop(); }

  // The boat off Annapolis: the core's sky is in the boat's zone, and the tiles show its day.
  void skyTilesShowTheBoatsDay() {
    QCOMPARE(sky().value("zone").toString(), QString("America/New_York"));
    QTRY_COMPARE(text("s1", "zoneText"), QString::fromUtf8("Boat time UTC\u22125"));
    QCOMPARE(text("s1", "riseText"), boatTime(skyEvent("sunrise")));
    QCOMPARE(text("s1", "setText"), boatTime(skyEvent("sunset")));
    QCOMPARE(text("s1", "dawnText"), boatTime(skyEvent("civil_dawn")));
    // Late December at 39° N: sunrise a little after 07:20, sunset near 16:50.
    QVERIFY2(text("s1", "riseText").startsWith("07:2"), qPrintable(text("s1", "riseText")));
    QVERIFY2(text("s1", "setText").startsWith("16:"), qPrintable(text("s1", "setText")));
    QCOMPARE(text("p1", "riseText"), text("s1", "riseText"));
    QVERIFY(tile("p1")->property("samples").toList().size() > 2 || plain(tile("p1")->property("samples")).toList().size() > 2);
    QCOMPARE(tile("m1")->property("has").toBool(), true);
    QVERIFY(!text("m1", "phaseText").isEmpty());
    const double moonrise = skyEvent("moonrise");
    QCOMPARE(text("m1", "riseText"), std::isnan(moonrise) ? QString("--") : boatTime(moonrise));
    QCOMPARE(text("d1", "note"), QString());

    // The Boat clock keeps the boat's zone, whatever this device's is.
    QObject* clock = tile("c1");
    QCOMPARE(clock->property("zoneName").toString(), QString("Boat"));
    QCOMPARE(clock->property("zoneOffset").toDouble(), -5 * 3600.0);
    const double at = clock->property("at").toDouble();
    QCOMPARE(clock->property("timeText").toString(),
             QDateTime::fromMSecsSinceEpoch(qint64(at), QTimeZone("America/New_York")).toString("HH:mm"));
    QCOMPARE(tile("c2")->property("offsetText").toString(), QString("UTC"));
  }

  // The tide at the Annapolis station, asked under each tile's own view; the tide times and
  // the depth with tide from the same core.
  void tideTilesAskTheCore() {
    QTRY_VERIFY_WITH_TIMEOUT(text("t2", "stationText").startsWith("Annapolis (US Naval Academy) \u00b7 "), 20000);
    const QVariantMap views = core_->viewAnswers();
    const QVariantMap answer = views.value("tidetile_small_t2").toMap().value("chartTide").toMap();
    QCOMPARE(answer.value("station").toString(), QString("Annapolis (US Naval Academy)"));
    QVERIFY(answer.value("distance_m").toDouble() < 10000);
    QVERIFY(!answer.value("curve").toList().isEmpty());
    // The two tiles' answers come in either order.
    QTRY_VERIFY_WITH_TIMEOUT(core_->viewAnswers().value("tidetile_small_t1").toMap().contains("chartTide"), 20000);
    QVERIFY(!text("t2", "heightText").isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(tile("tt")->property("has").toBool(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!text("cu", "placeText").isEmpty() || !text("cu", "note").isEmpty(), 20000);
    // The log's depth, about 4.2 m.
    QTRY_VERIFY_WITH_TIMEOUT(plain(tile("td")->property("shown")).toMap().value("text").toString().startsWith("4."), 20000);
  }

  // Every tile at two sizes, day and night.
  void pictures() {
    QObject* p = page();
    for (const char* size : {"small", "large"}) {
      for (const char* palette : {"day", "night"}) {
        core_->setSetting("display.palette", palette);
        QTRY_COMPARE(window_->property("palette").toString(), QString(palette));
        QMetaObject::invokeMethod(p, "showDash", Q_ARG(QVariant, QString(size)));
        QTRY_COMPARE(plain(p->property("dash")).toMap().value("id").toString(), QString(size));
        QTRY_VERIFY_WITH_TIMEOUT(text("t2", "stationText").startsWith("Annapolis"), 20000);
        QTRY_VERIFY(text("s1", "note").isEmpty());
        // The chart manager's notice of the unreachable chart server goes after a few seconds.
        QTRY_VERIFY_WITH_TIMEOUT(window_->property("noticeText").toString().isEmpty(), 15000);
        save(QStringLiteral("sky-tiles-%1-%2").arg(size, palette));
      }
    }
    core_->setSetting("display.palette", "day");
    QTRY_COMPARE(window_->property("palette").toString(), QString("day"));
  }

  // The Time zone picker over the page, with the system's zone names, searched as typed; a
  // row chosen goes into the draft of the tile being set up.
  void zonePicker() {
    QObject* p = page();
    p->setProperty("editing", true);
    p->setProperty("tileDraft", QVariantMap{{"mode", "add"}, {"type", "clock"}, {"shape", ""}});
    QMetaObject::invokeMethod(p, "openZonePicker", Q_ARG(QVariant, QString("shape")));
    QObject* picker = p->property("zonePicker").value<QObject*>();
    QVERIFY(picker);
    QTRY_VERIFY(picker->property("visible").toBool());
    QVERIFY(plain(p->property("zoneList")).toList().size() > 300);
    save("zone-picker-day");
    p->setProperty("zoneSearch", "new york");
    const QVariantList rows = plain(p->property("zoneRows")).toList();
    QCOMPARE(rows, QVariantList{QString("America/New_York")});
    QMetaObject::invokeMethod(picker, "choose", Q_ARG(QVariant, rows[0]));
    QCOMPARE(p->property("zonePicking").toBool(), false);
    QCOMPARE(plain(p->property("tileDraft")).toMap().value("shape").toString(), QString("America/New_York"));
    p->setProperty("tileDraft", QVariant());
    p->setProperty("editing", false);
  }
};

QTEST_MAIN(DashSkyTilesTest)
#include "dash_sky_tiles_test.moc"
