// Panels over the Chart page of the main window over the real core, touched as a sailor
// touches them: the wind's key with no forecast to be had, and the Layers card over a route.
#include <QImage>
#include <QJSValue>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include "chart_window.h"

Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

class ChartPanelsTest : public QObject, protected ChartWindowParts {
  Q_OBJECT

 private:
  // The item of that name drawn under root (a repeater's rows are not its QObject children).
  static QQuickItem* named(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
      if (QQuickItem* found = named(child, name)) return found;
    return nullptr;
  }

 private slots:
  void initTestCase() { openChartPage(); }
  void cleanupTestCase() { QVERIFY(w_.close()); }
  // Each case leaves the chart as it found it: no panel, no card, no route, the wind off.
  void cleanup() {
    closeCard();
    window_->setProperty("windStyleOpen", false);
    window_->setProperty("layersOpen", false);
    bridge_->setSetting(QStringLiteral("map.wind"), false);
    bridge_->setSetting(QStringLiteral("map.wind_drawn"), true);
    QTRY_VERIFY_WITH_TIMEOUT(!item("windKey") || !item("windKey")->isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("windDrawn").toBool(), 5000);
    bridge_->routeClear();
    QTRY_COMPARE_WITH_TIMEOUT(waypoints(), 0, 5000);
  }


  // The chart's buttons and the cards over it, at the boat's two screen sizes, with a route
  // planned or followed or none, the timeline open or shut, a tapped spot's card open or shut,
  // the chart following the boat or panned away: no two of them overlap or touch, and every
  // button is whole on the chart, a finger wide.
  void theChartsButtonsKeepApart_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("route");
    for (QSize size : {QSize(800, 480), QSize(1280, 800)})
      for (const char* route : {"none", "planned", "followed"})
        QTest::newRow(qPrintable(QStringLiteral("%1x%2, route %3").arg(size.width()).arg(size.height()).arg(route))) << size << route;
  }
  void theChartsButtonsKeepApart() {
    QFETCH(QSize, size);
    QFETCH(QString, route);
    startFeed();
    window_->resize(size);
    QTRY_COMPARE_WITH_TIMEOUT(window_->contentItem()->size().toSize(), size, 3000);
    atBoat();
    const QPointF b = boatOnScene();
    if (route != QLatin1String("none")) {
      routeThrough({b + QPointF(-140, -70), b + QPointF(-20, -70)});
      bridge_->routeFollow(route == QLatin1String("followed"));
      QTRY_COMPARE_WITH_TIMEOUT(window_->property("routeFollowing").toBool(), route == QLatin1String("followed"), 5000);
      QTRY_VERIFY_WITH_TIMEOUT(item("routeBar")->isVisible(), 3000);
    }
    QObject* tools = nullptr;
    for (QObject* o : chart()->findChildren<QObject*>())
      if (o->property("zoomButtons").isValid()) tools = o;
    QVERIFY(tools);
    auto part = [&](const char* holder, const char* name) {
      return tools->property(holder).value<QObject*>()->property(name).value<QQuickItem*>();
    };
    const QList<QPair<QString, QQuickItem*>> buttons = {
        {"+", part("zoomButtons", "plus")},          {"−", part("zoomButtons", "minus")},
        {"course up", part("followButtons", "courseUpButton")}, {"north up", part("followButtons", "northUpButton")},
        {"back to the boat", part("followButtons", "sightButton")},
        {"clock", tools->property("timeButton").value<QQuickItem*>()}, {"layers", tools->property("layersButton").value<QQuickItem*>()},
        {"speed", tools->property("speedChip").value<QQuickItem*>()}};
    const QList<QPair<QString, QQuickItem*>> cards = {
        {"route bar", item("routeBar")}, {"timeline", item("timeBar")}, {"tap card", item("explainPanelItem")},
        {"banner", item("banner")}, {"offer", item("offerCard")}, {"dangers ahead", item("aheadCard")},
        {"alarm", item("shipAlarmCard")}, {"no position", item("status")}};
    QStringList faults;
    QRectF plusShut;
    for (bool timeline : {false, true})
      for (bool tapCard : {false, true})
        for (bool following : {true, false}) {
          const QString state = QStringLiteral("timeline %1, tap card %2, %3")
                                    .arg(timeline ? "open" : "shut", tapCard ? "open" : "shut", following ? "following" : "panned away");
          atBoat();
          if (timeline) QMetaObject::invokeMethod(window_, "openTimeBar");
          else QMetaObject::invokeMethod(window_, "closeTimeBar");
          QTRY_COMPARE_WITH_TIMEOUT(window_->property("timeBarOpen").toBool(), timeline, 3000);
          if (tapCard) {
            const QVariantList ll = latLonAt(b + QPointF(60, 60));
            QMetaObject::invokeMethod(window_, "explainSpot", Q_ARG(QVariant, ll.value(0)), Q_ARG(QVariant, ll.value(1)));
            QTRY_VERIFY_WITH_TIMEOUT(item("explainPanelItem")->isVisible(), 10000);
          }
          // Panned away, the chart turned with north to the right: the north marker on the right edge.
          if (!following) {
            chart()->setProperty("following", false);
            chart()->setProperty("mapBearing", 270.0);
          }
          QTest::qWait(50);
          // The Chart page's timeline lies below its chart.
          const QRectF chartBox(chart()->mapToScene(QPointF(0, 0)), chart()->size());
          QList<QPair<QString, QRectF>> shown;
          for (const auto& [name, it] : buttons + cards)
            if (it && it->isVisible() && it->width() > 0) shown.append({name, QRectF(it->mapToScene(QPointF(0, 0)), it->size())});
          for (const auto& [name, it] : buttons) {
            if (!it || !it->isVisible()) continue;
            const QRectF r(it->mapToScene(QPointF(0, 0)), it->size());
            if (!chartBox.contains(r) || r.width() < 48 || r.height() < 48)
              faults << QStringLiteral("%1: %2 at %3,%4 %5x%6 is not whole on the chart")
                            .arg(state, name).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
          }
          // Opening the timeline moves no zoom button from under a finger.
          QQuickItem* plus = part("zoomButtons", "plus");
          const QRectF plusBox(plus->mapToScene(QPointF(0, 0)), plus->size());
          if (!timeline) plusShut = plusBox;
          else if (plusBox != plusShut)
            faults << QStringLiteral("%1: + moved from %2,%3 as the timeline opened").arg(state).arg(plusShut.x()).arg(plusShut.y());
          // The north marker on the edge keeps off the buttons.
          QQuickItem* marker = chart()->property("northMarker").value<QQuickItem*>();
          const QRectF markerBox(marker->mapToScene(QPointF(0, 0)), marker->size());
          for (const auto& [name, it] : buttons)
            if (it && it->isVisible() && markerBox.adjusted(-4, -4, 4, 4).intersects(QRectF(it->mapToScene(QPointF(0, 0)), it->size()).adjusted(-4, -4, 4, 4)))
              faults << QStringLiteral("%1: the north marker meets %2").arg(state, name);
          // A finger's slip apart: 8 px at the least between any two.
          for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
              if (shown[i].second.adjusted(-4, -4, 4, 4).intersects(shown[j].second.adjusted(-4, -4, 4, 4)))
                faults << QStringLiteral("%1: %2 meets %3").arg(state, shown[i].first, shown[j].first);
          save(QStringLiteral("buttons-%1x%2-route-%3-%4%5%6")
                   .arg(size.width()).arg(size.height()).arg(route)
                   .arg(timeline ? "timeline-" : "", tapCard ? "tap-card-" : "", following ? "following" : "panned"));
          closeCard();
          chart()->setProperty("mapBearing", 0.0);
          QTRY_VERIFY_WITH_TIMEOUT(!item("explainPanelItem")->isVisible(), 3000);
        }
    // Pictures of the fullest of them in each palette, for a person to look at.
    QMetaObject::invokeMethod(window_, "openTimeBar");
    const QVariantList ll = latLonAt(b + QPointF(60, 60));
    QMetaObject::invokeMethod(window_, "explainSpot", Q_ARG(QVariant, ll.value(0)), Q_ARG(QVariant, ll.value(1)));
    QTRY_VERIFY_WITH_TIMEOUT(item("explainPanelItem")->isVisible(), 10000);
    for (const char* palette : {"dusk", "night", "day"}) {
      bridge_->setSetting(QStringLiteral("display.palette"), QString::fromLatin1(palette));
      QTRY_COMPARE_WITH_TIMEOUT(window_->property("palette").toString(), QString::fromLatin1(palette), 3000);
      save(QStringLiteral("buttons-%1x%2-route-%3-all-open-%4").arg(size.width()).arg(size.height()).arg(route, palette));
    }
    closeCard();
    QMetaObject::invokeMethod(window_, "closeTimeBar");
    bridge_->routeFollow(false);
    window_->resize(1280, 800);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  }

  // A tap on a route point or a leg's "+" while the Layers card or the wind's list is open
  // only closes it: no route point card opens and no point is added under the finger. The
  // next tap there does what it always does.
  void aTapThatClosesAPanelDoesNothingElse_data() {
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("handle");
    for (const char* panel : {"layers", "wind list"})
      for (const char* handle : {"route point", "leg's +"}) QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(panel, handle))) << panel << handle;
  }
  void aTapThatClosesAPanelDoesNothingElse() {
    QFETCH(QString, panel);
    QFETCH(QString, handle);
    startFeed();
    atBoat();
    const QPointF b = boatOnScene();
    routeThrough({b + QPointF(-140, -70), b + QPointF(-20, -70)});
    QQuickItem* layer = item("routeLayer");
    QTRY_COMPARE_WITH_TIMEOUT(layer->property("legPlus").value<QObject*>()->property("count").toInt(), 1, 3000);
    QVariant wp;
    QMetaObject::invokeMethod(layer, "ptOr", Q_RETURN_ARG(QVariant, wp), Q_ARG(QVariant, 0), Q_ARG(QVariant, QPointF()));
    const QPointF point = layer->mapToScene(wp.toPointF());
    QMetaObject::invokeMethod(layer, "ptOr", Q_RETURN_ARG(QVariant, wp), Q_ARG(QVariant, 1), Q_ARG(QVariant, QPointF()));
    const QPointF at = handle == QLatin1String("route point") ? point : (point + layer->mapToScene(wp.toPointF())) / 2;

    const char* open = panel == QLatin1String("layers") ? "layersOpen" : "windStyleOpen";
    if (panel == QLatin1String("layers")) {
      touchTap(sceneOf(item("layersButton"), 0.5, 0.5));
    } else {
      bridge_->setSetting(QStringLiteral("map.wind"), true);
      QTRY_VERIFY_WITH_TIMEOUT(item("windKey") && item("windKey")->isVisible(), 5000);
      window_->setProperty("windStyleOpen", true);
    }
    QTRY_VERIFY_WITH_TIMEOUT(window_->property(open).toBool(), 3000);
    save(QStringLiteral("%1-open-over-a-route").arg(panel).replace(' ', '-'));

    touchTap(at);
    QVERIFY2(!window_->property(open).toBool(), "the panel stayed open");
    QCOMPARE(window_->property("selectedWp").toInt(), -1);
    QVERIFY2(window_->property("tapAt").isNull(), "a route point card opened");
    // The same tap again reaches the handle: a point added by the first tap would show now.
    touchTap(at);
    if (handle == QLatin1String("route point")) {
      QCOMPARE(window_->property("selectedWp").toInt(), 0);
    } else {
      QTRY_COMPARE_WITH_TIMEOUT(waypoints(), 3, 5000);
      QTest::qWait(300);
      QCOMPARE(waypoints(), 3);
    }
  }

  // The wind's key switched off at some earlier time, then the Wind layer turned on by touch
  // in the Layers card: the wind is drawn, and the key's switch says so as the card's does.
  void windTurnedOnIsWindDrawn() {
    bridge_->setSetting(QStringLiteral("map.wind_drawn"), false);
    QTRY_VERIFY_WITH_TIMEOUT(!window_->property("windDrawn").toBool(), 5000);
    atBoat();
    touchTap(sceneOf(item("layersButton"), 0.5, 0.5));
    QTRY_VERIFY_WITH_TIMEOUT(item("layersCard") && item("layersCard")->isVisible(), 3000);
    QQuickItem* windSwitch = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((windSwitch = named(item("layersCard"), QStringLiteral("windSwitch"))) && windSwitch->isVisible(), 3000);
    touchTap(sceneOf(windSwitch, 0.5, 0.5));
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("windLayerOn").toBool(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("windDrawn").toBool(), 5000);
    QQuickItem* key = item("windKey");
    QTRY_VERIFY_WITH_TIMEOUT(key && key->isVisible(), 5000);
    QCOMPARE(key->property("drawn").toBool(), true);
    QVERIFY(item("layersCard")->isVisible());
    save(QStringLiteral("wind-turned-on"));
    // Turned off again in the card, the wind keeps the key's last choice for next time. (The
    // card's rows are made again as their switches change: the switch is looked up again.)
    QTRY_VERIFY_WITH_TIMEOUT((windSwitch = named(item("layersCard"), QStringLiteral("windSwitch"))) && windSwitch->isVisible(), 3000);
    touchTap(sceneOf(windSwitch, 0.5, 0.5));
    QTRY_VERIFY_WITH_TIMEOUT(!window_->property("windLayerOn").toBool(), 5000);
    QVERIFY(window_->property("windDrawn").toBool());
  }

  // At 800x480, following course up and zoomed in with the timeline open, the boat sits low on
  // the chart, where the wind's key stands: the boat is kept in the part of the chart that the
  // key leaves free, stays put while the key's list opens, and comes back down when the wind goes.
  void theWindKeyNeverHidesTheFollowedBoat() {
    startFeed();
    window_->resize(800, 480);
    QTRY_COMPARE_WITH_TIMEOUT(window_->contentItem()->size().toSize(), QSize(800, 480), 3000);
    bridge_->setSetting(QStringLiteral("map.orientation"), QStringLiteral("course_up"));
    atBoat();
    QObject* map = window_->property("map").value<QObject*>();
    map->setProperty("zoomLevel", 15.0);
    QMetaObject::invokeMethod(window_, "openTimeBar");
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("timeBarOpen").toBool(), 3000);
    const qreal lowWithoutKey = boatOnScene().y();
    bridge_->setSetting(QStringLiteral("map.wind"), true);
    QQuickItem* key = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((key = item("windKey")) && key->isVisible(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(chart()->property("following").toBool() && !chart()->property("gliding").toBool(), 5000);
    QTest::qWait(100);
    const QRectF keyBox(key->mapToScene(QPointF(0, 0)), key->size());
    // The boat's icon, and a finger's width round it, is clear of the key.
    const QPointF boat = boatOnScene();
    save(QStringLiteral("followed-boat-wind-key"));
    QVERIFY2(!keyBox.intersects(QRectF(boat - QPointF(24, 24), QSizeF(48, 48))),
             qPrintable(QStringLiteral("the key (top %1) over the boat at %2, %3").arg(keyBox.top()).arg(boat.x()).arg(boat.y())));
    QVERIFY2(boat.y() > chart()->mapToScene(QPointF(0, 0)).y() + chart()->height() / 4, "the boat is still low, to show what lies ahead");
    // The list the sailor opens for a moment moves nothing on the chart.
    window_->setProperty("windStyleOpen", true);
    QTRY_VERIFY_WITH_TIMEOUT(key->height() > keyBox.height() + 100, 3000);
    QCOMPARE(boatOnScene(), boat);
    window_->setProperty("windStyleOpen", false);
    bridge_->setSetting(QStringLiteral("map.wind"), false);
    QTRY_VERIFY_WITH_TIMEOUT(!key->isVisible(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(boatOnScene().y(), lowWithoutKey, 5000);
    chart()->setProperty("timelineOpen", false);
    bridge_->setSetting(QStringLiteral("map.orientation"), QStringLiteral("north_up"));
    window_->resize(1280, 800);
  }
};

QTEST_MAIN(ChartPanelsTest)
#include "chart_panels_test.moc"
