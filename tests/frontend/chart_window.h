// The Chart page of the real window over the real core, as the chart tests touch it: the
// window's items by name, a finger's taps, the boat and route points on the scene.
#pragma once

#include <QJSValue>
#include <QPointingDevice>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "window_over_core_support.h"

inline QVariantList listOf(const QVariant& v) {
  if (v.canConvert<QJSValue>()) return v.value<QJSValue>().toVariant().toList();
  return v.toList();
}

// A test class derives from this after QObject; initTestCase opens the window into w_.
class ChartWindowParts {
 protected:
  WindowOverCore w_;  // a boat lying still off Annapolis, fed once startFeed() is called
  CoreBridge* bridge_ = nullptr;
  QQuickWindow* window_ = nullptr;
  QPointingDevice* touch_ = nullptr;
  QString pictures_;

  // The window over the core, opened on the Chart page (a test's initTestCase).
  void openChartPage() {
    pictures_ = qEnvironmentVariable("NAVORIN_PICTURE_FOLDER");
    touch_ = QTest::createTouchDevice();
    const QString failed = w_.open(QStringLiteral("chart"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    bridge_ = w_.core.get();
    window_ = w_.window;
    QTRY_VERIFY_WITH_TIMEOUT(chart() != nullptr, 10000);
  }
  QQuickItem* item(const char* name) { return window_->property(name).value<QQuickItem*>(); }
  QQuickItem* chart() { return item("chartView"); }
  int waypoints() { return listOf(window_->property("wps")).size(); }
  // A finger's tap on the touch screen at a point of the window.
  void touchTap(QPointF p) {
    QTest::touchEvent(window_, touch_).press(0, p.toPoint(), window_);
    QTest::qWait(60);
    QTest::touchEvent(window_, touch_).release(0, p.toPoint(), window_);
    QTest::qWait(20);
  }
  QPointF sceneOf(QQuickItem* it, qreal fx, qreal fy) { return it->mapToScene(QPointF(it->width() * fx, it->height() * fy)); }
  QPointF boatOnScene() { return chart()->mapToScene(chart()->property("boatScreenPoint").toPointF()); }
  QVariantList latLonAt(QPointF scene) {
    QPointF p = chart()->mapFromScene(scene);
    QVariant r;
    QMetaObject::invokeMethod(chart(), "screenToLatLon", Q_RETURN_ARG(QVariant, r), Q_ARG(QVariant, p.x()), Q_ARG(QVariant, p.y()));
    return listOf(r);
  }
  // A route through these points of the scene, and nothing else.
  void routeThrough(const QList<QPointF>& scenePoints) {
    bridge_->routeClear();
    QTRY_COMPARE_WITH_TIMEOUT(waypoints(), 0, 5000);
    for (const QPointF& p : scenePoints) {
      QVariantList ll = latLonAt(p);
      bridge_->routeAdd(ll.value(0).toDouble(), ll.value(1).toDouble());
    }
    QTRY_COMPARE_WITH_TIMEOUT(waypoints(), int(scenePoints.size()), 5000);
  }
  void closeCard() {
    window_->setProperty("tapAt", QVariant::fromValue(nullptr));
    window_->setProperty("selectedWp", -1);
  }
  void save(const QString& name) {
    if (!pictures_.isEmpty()) window_->grabWindow().save(pictures_ + "/" + name + ".png");
  }
  void startFeed() {
    if (w_.boat.feeding()) return;
    w_.boat.start();
    QTRY_VERIFY_WITH_TIMEOUT(bridge_->hasPosition(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("gpsOk").toBool(), 10000);
  }
  // The Home chart back at the boat, following.
  void atBoat() {
    window_->setProperty("page", QStringLiteral("chart"));
    closeCard();
    QMetaObject::invokeMethod(chart(), "followAgain");
    QTRY_VERIFY_WITH_TIMEOUT(chart()->property("following").toBool() && !chart()->property("gliding").toBool(), 5000);
  }
};
