// The Chart page of the main window over the real core, touched as a sailor touches it: where
// it opens with no position and no chart, the shown time when a chart comes back, taps on the
// own boat beside route handles, route handles close together, a card coming up under a
// finger, a tap on a route bar button, Stop and Confirm on the track chip, drags of the chart
// and of a waypoint, and the rail over the chart manager. The boat's position comes from an NMEA 0183 source on 127.0.0.1.
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QJSValue>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>
#include <memory>

#include "chart_window.h"

Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

namespace {

// How much of a picture is of a colour, within a few steps of each channel.
double shareOf(const QImage& img, const QRect& r, QColor c, int tol = 14) {
  int hits = 0, all = 0;
  for (int y = r.top(); y <= r.bottom(); y += 4)
    for (int x = r.left(); x <= r.right(); x += 4) {
      QColor p = img.pixelColor(x, y);
      ++all;
      if (std::abs(p.red() - c.red()) <= tol && std::abs(p.green() - c.green()) <= tol && std::abs(p.blue() - c.blue()) <= tol) ++hits;
    }
  return all ? double(hits) / all : 0;
}

}  // namespace

class ChartTouchTest : public QObject, protected ChartWindowParts {
  Q_OBJECT

 private:
  QObject* obj(const char* name) { return window_->property(name).value<QObject*>(); }
  QQuickItem* part(QObject* of, const char* name) { return of->property(name).value<QQuickItem*>(); }
  QObject* map() { return obj("map"); }
  bool recording() { return window_->property("recording").toBool(); }
  // Follow tapped at `at` follows the route; then following stops and the route is cleared.
  void followByTouchThenClear(QPointF at) {
    touchTap(at);
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("routeFollowing").toBool(), 5000);
    // Following, the core has answered; a tap card opened by the same tap would be open now.
    QVERIFY(window_->property("tapAt").isNull());
    bridge_->routeFollow(false);
    QTRY_VERIFY_WITH_TIMEOUT(!window_->property("routeFollowing").toBool(), 5000);
    bridge_->routeClear();
    QTRY_COMPARE_WITH_TIMEOUT(waypoints(), 0, 5000);
  }

  // A finger's drag in steps a frame apart, as a hand moves.
  void touchDrag(QPointF from, QPointF to) {
    QTest::touchEvent(window_, touch_).press(0, from.toPoint(), window_);
    QTest::qWait(20);
    for (int i = 1; i <= 30; ++i) {
      QTest::touchEvent(window_, touch_).move(0, (from + (to - from) * i / 30.0).toPoint(), window_);
      QTest::qWait(16);
    }
    QTest::touchEvent(window_, touch_).release(0, to.toPoint(), window_);
    QTest::qWait(50);
  }
  QPointF sceneOfLatLon(QPointF ll) {
    QVariant r;
    QMetaObject::invokeMethod(chart(), "latLonToScreen", Q_RETURN_ARG(QVariant, r), Q_ARG(QVariant, ll.x()), Q_ARG(QVariant, ll.y()));
    const QVariant v = r.canConvert<QJSValue>() ? r.value<QJSValue>().toVariant() : r;
    const QPointF p = v.canConvert<QPointF>() ? v.toPointF() : QPointF(v.toMap().value("x").toDouble(), v.toMap().value("y").toDouble());
    return chart()->mapToScene(p);
  }
  static double apart(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

 private slots:
  void initTestCase() { openChartPage(); }

  void cleanupTestCase() { QVERIFY(w_.close()); }

  // No position and no chart: the chart opens over the coasts the chart catalogue covers, and
  // zoomed in there the world map is still drawn, not a plain grey.
  void noPositionNoChartOpensOverChartedWaters() {
    QTRY_VERIFY_WITH_TIMEOUT(chart()->property("startDone").toBool(), 10000);
    QVERIFY(chart()->property("fallbackStart").toBool());
    QVariantList at = map()->property("coordinate").toList();
    const double lat = at.value(0).toDouble(), lon = at.value(1).toDouble();
    QVERIFY2(lat > 24 && lat < 50 && lon > -125 && lon < -66, qPrintable(QStringLiteral("opened at %1, %2").arg(lat).arg(lon)));
    save(QStringLiteral("no-position-no-chart"));

    // Zoomed in on the Chesapeake, as the chart manager would be.
    map()->setProperty("coordinate", QVariantList{38.97, -76.40});
    map()->setProperty("zoomLevel", 12.0);
    QTest::qWait(1500);
    QImage shot = window_->grabWindow();
    save(QStringLiteral("zoom-12-no-chart"));
    QRect area(200, 100, 700, 500);
    const double world = shareOf(shot, area, QColor(0xa6, 0xcb, 0xe6)) + shareOf(shot, area, QColor(0xef, 0xe2, 0xbf));
    QVERIFY2(world > 0.5, qPrintable(QStringLiteral("world map's sea and land cover %1 of the chart").arg(world)));
    map()->setProperty("zoomLevel", 7.0);
  }

  // A tap on the own boat reaches the boat, with a leg's "+" 22 px below it or a route point
  // beside it; the "+" itself still takes a tap on it.
  void tapOnTheBoatReachesTheBoat() {
    startFeed();
    atBoat();
    QPointF b = boatOnScene();
    routeThrough({b + QPointF(-150, 22), b + QPointF(150, 22)});
    QQuickItem* layer = item("routeLayer");
    QTRY_COMPARE_WITH_TIMEOUT(layer->property("legPlus").value<QObject*>()->property("count").toInt(), 1, 3000);
    save(QStringLiteral("boat-beside-a-leg"));

    touchTap(boatOnScene());
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("explainShown").toBool(), 10000);
    QVERIFY(window_->property("boatTapped").toBool());
    QCOMPARE(window_->property("selectedWp").toInt(), -1);
    // The core has answered the tap: an insert sent with it would be in the route by now.
    QTest::qWait(300);
    QCOMPARE(waypoints(), 2);
    save(QStringLiteral("boat-tapped-beside-a-leg"));

    closeCard();
    atBoat();
    touchTap(boatOnScene() + QPointF(0, 22));
    QTRY_COMPARE_WITH_TIMEOUT(waypoints(), 3, 5000);

    // A route point 20 px from the boat: the boat is nearer the finger.
    closeCard();
    atBoat();
    b = boatOnScene();
    routeThrough({b + QPointF(16, -12), b + QPointF(220, -160)});
    touchTap(boatOnScene());
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("explainShown").toBool(), 10000);
    QVERIFY(window_->property("boatTapped").toBool());
    QCOMPARE(window_->property("selectedWp").toInt(), -1);
    // And the route point itself, tapped on its far side from the boat, is selected.
    closeCard();
    QTest::qWait(200);
    QVariant wp;
    QMetaObject::invokeMethod(layer, "ptOr", Q_RETURN_ARG(QVariant, wp), Q_ARG(QVariant, 0), Q_ARG(QVariant, QPointF()));
    const QPointF wpAt = layer->mapToScene(wp.toPointF()), away = wpAt - boatOnScene();
    touchTap(wpAt + away * (8 / std::hypot(away.x(), away.y())));
    QTRY_COMPARE_WITH_TIMEOUT(window_->property("selectedWp").toInt(), 0, 3000);
    closeCard();
    bridge_->routeClear();
    QTRY_COMPARE_WITH_TIMEOUT(waypoints(), 0, 5000);
  }

  // Route handles close together on the screen, as on a zoomed-out chart: each takes the taps
  // nearer it than any other handle, whichever is drawn on top, the map takes none of them,
  // and a tap away from every handle reaches the map.
  void closeRouteHandlesTakeOnlyTheirOwnTaps() {
    startFeed();
    atBoat();
    const QPointF b = boatOnScene();
    routeThrough({b + QPointF(-160, -60), b + QPointF(-136, -60)});
    QQuickItem* layer = item("routeLayer");
    QTRY_COMPARE_WITH_TIMEOUT(layer->property("legPlus").value<QObject*>()->property("count").toInt(), 1, 3000);
    auto pointAt = [&](int i) {
      QVariant wp;
      QMetaObject::invokeMethod(layer, "ptOr", Q_RETURN_ARG(QVariant, wp), Q_ARG(QVariant, i), Q_ARG(QVariant, QPointF()));
      return layer->mapToScene(wp.toPointF());
    };
    const QPointF one = pointAt(0), two = pointAt(1);
    QVERIFY2(std::hypot(two.x() - one.x(), two.y() - one.y()) < 32, "the points' squares overlap");
    save(QStringLiteral("close-route-handles"));

    // Each point, on its side away from the other (inside the other's square too), is selected
    // by the tap, and the map's own tap handler, which sees the same release, leaves it so.
    const QPointF along = (two - one) / std::hypot(two.x() - one.x(), two.y() - one.y());
    for (int i : {0, 1}) {
      closeCard();
      touchTap((i == 0 ? one - along * 4 : two + along * 4));
      QCOMPARE(window_->property("selectedWp").toInt(), i);
    }
    // Open water 60 px below the first point, outside every handle's square: the map explains it.
    closeCard();
    QTRY_VERIFY_WITH_TIMEOUT(!window_->property("explainShown").toBool(), 3000);
    touchTap(one + QPointF(0, 60));
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("explainShown").toBool(), 10000);
    QVERIFY(!window_->property("boatTapped").toBool());
    QCOMPARE(window_->property("selectedWp").toInt(), -1);
    QCOMPARE(waypoints(), 2);
    // The leg's "+" between them inserts a point.
    closeCard();
    touchTap((one + two) / 2);
    QTRY_COMPARE_WITH_TIMEOUT(waypoints(), 3, 5000);
    closeCard();
    bridge_->routeClear();
    QTRY_COMPARE_WITH_TIMEOUT(waypoints(), 0, 5000);
  }

  // A drag carries the chart with the finger, the stretch before the drag threshold included:
  // what was under the finger where it pressed is under it where it lifts, so a drag out and
  // back leaves the chart where it was (a long run that drags and comes back stays over the same
  // water), and a waypoint dragged lands where the finger lifts.
  void dragsKeepWhatIsUnderTheFinger() {
    startFeed();
    atBoat();
    bridge_->routeClear();
    QTRY_COMPARE_WITH_TIMEOUT(waypoints(), 0, 5000);
    const QPointF a = boatOnScene() + QPointF(-120, 60), b = a + QPointF(150, -60);
    const QPointF under = latLonPoint(a);
    touchDrag(a, b);
    QVERIFY(!chart()->property("following").toBool());
    QVERIFY2(apart(sceneOfLatLon(under), b) < 1.5, qPrintable(QStringLiteral("%1,%2").arg(sceneOfLatLon(under).x()).arg(sceneOfLatLon(under).y())));
    touchDrag(b, a);
    QVERIFY2(apart(sceneOfLatLon(under), a) < 1.5, qPrintable(QStringLiteral("%1,%2").arg(sceneOfLatLon(under).x()).arg(sceneOfLatLon(under).y())));

    routeThrough({a - QPointF(100, 0), a});
    const QPointF lift = a + QPointF(60, 80);
    touchDrag(a, lift);
    auto second = [this] {
      const QVariantList wp = listOf(listOf(window_->property("wps")).value(1));
      return QPointF(wp.value(0).toDouble(), wp.value(1).toDouble());
    };
    QTRY_VERIFY_WITH_TIMEOUT(apart(latLonPoint(a), second()) > 1e-6, 5000);
    const QPointF at = sceneOfLatLon(second());
    QVERIFY2(apart(at, lift) < 1.5, qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    closeCard();
    bridge_->routeClear();
    QTRY_COMPARE_WITH_TIMEOUT(waypoints(), 0, 5000);
  }

  // "Add route point", then "Follow" tapped on the route bar where it stood a second later:
  // the route is followed, and no tap card opens for the spot under the button.
  void followTappedAfterAddingARoutePoint_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("800x480") << QSize(800, 480);
    QTest::newRow("1280x800") << QSize(1280, 800);
  }
  void followTappedAfterAddingARoutePoint() {
    QFETCH(QSize, size);
    startFeed();
    window_->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window_->contentItem()->size().toSize(), size, 3000);
    atBoat();
    bridge_->routeClear();
    QTRY_COMPARE_WITH_TIMEOUT(waypoints(), 0, 5000);
    const QPointF b = boatOnScene();
    for (QPointF spot : {b + QPointF(-60, 40), b + QPointF(60, 70)}) {
      touchTap(spot);
      QTRY_VERIFY_WITH_TIMEOUT(window_->property("explainShown").toBool(), 10000);
      QQuickItem* add = nullptr;
      QTRY_VERIFY_WITH_TIMEOUT((add = window_->findChild<QQuickItem*>(QStringLiteral("routeButton"))) && add->isVisible(), 5000);
      const int before = waypoints();
      touchTap(sceneOf(add, 0.5, 0.5));
      QTRY_COMPARE_WITH_TIMEOUT(waypoints(), before + 1, 5000);
    }
    QQuickItem* follow = shownButton(QStringLiteral("Follow"));
    QVERIFY(follow);
    const QPointF at = sceneOf(follow, 0.5, 0.5);
    QTest::qWait(1000);
    save(QStringLiteral("route-bar-%1x%2").arg(size.width()).arg(size.height()));
    QQuickItem* now = shownButton(QStringLiteral("Follow"));
    QVERIFY(now);
    // Where it stood, to the pixel: the plan's words arriving may round its place by one, which
    // no finger feels; they once moved it by 33.
    const QPointF moved = sceneOf(now, 0.5, 0.5) - at;
    QVERIFY2(std::abs(moved.x()) <= 1 && std::abs(moved.y()) <= 1,
             qPrintable(QStringLiteral("Follow moved by %1, %2").arg(moved.x()).arg(moved.y())));
    followByTouchThenClear(at);
    window_->resize(1280, 800);
  }

  // A finger comes down on the chart where the route bar then comes up, and lifts on the bar:
  // the map takes no tap (a tap card for the spot under the button), and the bar's Follow
  // takes the next tap.
  void aCardComingUpUnderAFingerTakesNoTapThroughIt() {
    startFeed();
    atBoat();
    bridge_->routeClear();
    QTRY_COMPARE_WITH_TIMEOUT(waypoints(), 0, 5000);
    QQuickItem* bar = item("routeBar");
    QVERIFY(!bar->isVisible());
    const QPointF b = boatOnScene();
    const QList<QPointF> route{latLonPoint(b + QPointF(-80, 60)), latLonPoint(b + QPointF(80, 90))};
    closeCard();

    // A finger held past the map's long-press time makes no tap, whatever lies over the map: on
    // a loaded machine the core's answer can take that long, and the test would prove nothing.
    // The map waits longer here, so that the lift is still a tap when the bar comes.
    QObject* mapTap = chart()->findChild<QObject*>(QStringLiteral("mapTap"));
    QVERIFY(mapTap);
    const QVariant longPress = mapTap->property("longPressThreshold");
    mapTap->setProperty("longPressThreshold", 60.0);

    // The bar's middle lies on the chart until the route comes.
    const QPointF at = sceneOf(bar, 0.5, 0.35);
    QTest::touchEvent(window_, touch_).press(0, at.toPoint(), window_);
    for (const QPointF& ll : route) bridge_->routeAdd(ll.x(), ll.y());
    QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible(), 2000);
    QVERIFY(bar->contains(bar->mapFromScene(at)));
    QTest::touchEvent(window_, touch_).release(0, at.toPoint(), window_);
    mapTap->setProperty("longPressThreshold", longPress);
    // The map's tap would have set its spot at once.
    QTest::qWait(100);
    QVERIFY2(window_->property("tapAt").isNull(), "the map took a tap lifted on the route bar");
    QVERIFY(!window_->property("routeFollowing").toBool());
    QTRY_COMPARE_WITH_TIMEOUT(waypoints(), 2, 5000);

    QTest::qWait(1000);
    QQuickItem* follow = shownButton(QStringLiteral("Follow"));
    QVERIFY(follow);
    followByTouchThenClear(sceneOf(follow, 0.5, 0.5));
  }

  // The chart manager lights the rail's place it was opened from.
  void railLightsWhereTheManagerCameFrom() {
    QQuickItem* rail = nullptr;
    for (QQuickItem* it : window_->contentItem()->childItems())
      if (QString::fromLatin1(it->metaObject()->className()).startsWith(QLatin1String("NavRail"))) rail = it;
    QVERIFY(rail);
    const QStringList from{QStringLiteral("storage"), QStringLiteral("settings")};
    for (const QString& page : from) {
      window_->setProperty("page", page);
      QCOMPARE(rail->property("page").toString(), page);
      window_->setProperty("page", QStringLiteral("charts"));
      QCOMPARE(rail->property("page").toString(), page);
    }
    window_->setProperty("page", QStringLiteral("chart"));
    QCOMPARE(rail->property("page").toString(), QStringLiteral("chart"));
  }

  // A clock that stood while no chart was shown is set when the chart comes back, before the
  // timeline shows it.
  void shownTimeIsNowWhenTheChartComesBack() {
    window_->setProperty("page", QStringLiteral("storage"));
    const double stale = double(QDateTime::currentMSecsSinceEpoch()) - 600000;
    window_->setProperty("clockNow", stale);
    window_->setProperty("page", QStringLiteral("chart"));
    QMetaObject::invokeMethod(window_, "openTimeBar");
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("timeBarOpen").toBool(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(std::fabs(window_->property("clockNow").toDouble() - double(QDateTime::currentMSecsSinceEpoch())) < 3000, 1500);
    chart()->setProperty("timelineOpen", false);
  }

  // Stop, then Confirm tapped at the same point of the screen half a second, a second and a
  // half and four seconds later: each time the recording ends.
  void trackStopsByTouchAtOnePoint_data() {
    QTest::addColumn<int>("afterMs");
    QTest::addColumn<qreal>("across");
    QTest::newRow("0.5 s, middle") << 500 << 0.5;
    QTest::newRow("1.5 s, middle") << 1500 << 0.5;
    QTest::newRow("4 s, middle") << 4000 << 0.5;
    QTest::newRow("0.5 s, right end") << 500 << 0.9;
    QTest::newRow("1.5 s, right end") << 1500 << 0.9;
    QTest::newRow("4 s, right end") << 4000 << 0.9;
    QTest::newRow("1.5 s, left end") << 1500 << 0.1;
    QTest::newRow("1.5 s, right end, 800x480") << 1500 << 0.9;
  }
  void trackStopsByTouchAtOnePoint() {
    QFETCH(int, afterMs);
    QFETCH(qreal, across);
    const bool small = QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("800x480"));
    window_->resize(small ? QSize(800, 480) : QSize(1280, 800));
    QTRY_COMPARE_WITH_TIMEOUT(window_->contentItem()->width(), small ? 800.0 : 1280.0, 3000);
    startFeed();
    atBoat();
    // The chip's confirm window is 6 s: a machine so busy that the wait overran it is tried again.
    for (int attempt = 1;; ++attempt) {
      if (recording()) {
        bridge_->trackStop(0);
        QTRY_VERIFY_WITH_TIMEOUT(!recording(), 10000);
      }
      bridge_->trackStart();
      QTRY_VERIFY_WITH_TIMEOUT(recording(), 5000);
      QQuickItem* chip = item("trackChip");
      QTRY_VERIFY_WITH_TIMEOUT(chip->isVisible(), 5000);
      QQuickItem* stop = part(chip, "stopButton");
      const QRectF before = settledRect(stop);
      const QPointF p = sceneOf(stop, across, 0.5);
      touchTap(p);
      QVERIFY(window_->property("trackStopAsked").toBool());
      QElapsedTimer waited;
      waited.start();
      QCOMPARE(settledRect(stop), before);
      QTest::qWait(afterMs);
      if (waited.elapsed() > 5500 && attempt < 3) {
        qWarning("waited %lld ms for %d ms: trying again", static_cast<long long>(waited.elapsed()), afterMs);
        continue;
      }
      QVERIFY(window_->property("trackStopAsked").toBool());
      QVERIFY(recording());
      QCOMPARE(settledRect(stop), before);
      if (afterMs == 1500 && across > 0.8) save(QStringLiteral("track-chip-confirm-%1").arg(small ? "800x480" : "1280x800"));
      touchTap(p);
      QTRY_VERIFY_WITH_TIMEOUT(!recording(), 10000);
      break;
    }
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("trackIdsBefore").isNull() || !window_->property("trackIdsBefore").isValid(), 10000);
    window_->setProperty("trackNamedId", QString());
    window_->resize(1280, 800);
  }

 private:
  // Where an item stands once two looks a frame apart agree (a Row lays out at the next frame).
  QRectF settledRect(QQuickItem* it) {
    QRectF last(it->mapToScene(QPointF(0, 0)), it->size());
    for (int i = 0; i < 30; ++i) {
      QTest::qWait(50);
      QRectF now(it->mapToScene(QPointF(0, 0)), it->size());
      if (now == last) return now;
      last = now;
    }
    return last;
  }
  QPointF latLonPoint(QPointF scene) {
    QVariantList ll = latLonAt(scene);
    return {ll.value(0).toDouble(), ll.value(1).toDouble()};
  }
  // The shown, usable button with these words, or null.
  QQuickItem* shownButton(const QString& words) {
    const auto all = window_->findChildren<QQuickItem*>();
    for (QQuickItem* it : all) {
      if (it->property("text").toString() != words || !QString::fromLatin1(it->metaObject()->className()).contains(QLatin1String("Button")))
        continue;
      bool shown = it->isVisible() && it->isEnabled();
      for (QQuickItem* up = it; shown && up; up = up->parentItem()) shown = up->opacity() > 0;
      if (shown) return it;
    }
    return nullptr;
  }
};

QTEST_MAIN(ChartTouchTest)
#include "chart_touch_test.moc"
