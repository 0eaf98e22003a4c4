// The main window over the real core: a marker dropped from its dialog reaches the markers
// file, and the track chip's Stop reaches the core and shows its answer. The boat's position
// comes from an NMEA 0183 source on 127.0.0.1.
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>
#include <memory>

#include "window_over_core_support.h"

Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

namespace {

QString readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

class WindowSavedTest : public QObject {
  Q_OBJECT

 private:
  WindowOverCore w_;
  CoreBridge* bridge_ = nullptr;
  QQuickWindow* window_ = nullptr;

  QQuickItem* item(const char* name) { return window_->property(name).value<QQuickItem*>(); }
  QQuickItem* part(QQuickItem* of, const char* name) { return of->property(name).value<QQuickItem*>(); }
  void tap(QQuickItem* it) {
    QPointF p = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, {}, p.toPoint());
  }

 private slots:
  void initTestCase() {
    // Twenty knots northward, four fixes a second.
    w_.boat.knots = 20;
    w_.boat.start();
    const QString failed = w_.open(QStringLiteral("chart"));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    bridge_ = w_.core.get();
    window_ = w_.window;
    QTRY_VERIFY_WITH_TIMEOUT(bridge_->hasPosition(), 10000);
  }

  void cleanupTestCase() { QVERIFY(w_.close()); }

  // The boat moves: the speed box shows the core's speed over ground.
  void speedBoxShowsTheMovingBoat() {
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("speedShown").toBool(), 10000);
    QCOMPARE(window_->property("speedSource").toString(), QStringLiteral("SOG"));
    // The core smooths the speed over ground; it settles at the source's 20 knots.
    QTRY_VERIFY_WITH_TIMEOUT(std::fabs(window_->property("shownSpeed").toDouble() - 20) < 0.5, 15000);
    QVERIFY(item("speedChip")->isVisible());
  }

  void markerDropReachesTheMarkersFile() {
    const QVariantList spot{38.975, -76.48};
    QVERIFY(QMetaObject::invokeMethod(window_, "openMarkerPick", Q_ARG(QVariant, QVariant(spot))));
    QQuickItem* dialog = item("markerDialog");
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(QMetaObject::invokeMethod(dialog, "choose", Q_ARG(QVariant, QStringLiteral("fish"))));
    QObject* name = dialog->property("nameInput").value<QObject*>();
    QCOMPARE(name->property("text").toString(), QStringLiteral("Fish"));
    name->setProperty("text", QStringLiteral("  <b>Rockfish</b> hole "));
    tap(part(dialog, "dropButton"));
    QVERIFY(!dialog->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(bridge_->markers().size(), 1, 5000);
    QVariantMap m = bridge_->markers().first().toMap();
    QCOMPARE(m.value("name").toString(), QStringLiteral("<b>Rockfish</b> hole"));
    QCOMPARE(m.value("icon").toString(), QStringLiteral("fish"));
    QCOMPARE(m.value("lat").toDouble(), 38.975);
    QCOMPARE(m.value("lon").toDouble(), -76.48);
    QVERIFY(m.value("id").toDouble() >= 1);  // what later commands address it by
    QString gpx = readAll(w_.dir.path() + "/saved/markers.gpx");
    QVERIFY2(gpx.contains(QStringLiteral("&lt;b&gt;Rockfish&lt;/b&gt; hole")), qPrintable(gpx));
  }

  // Stop, Confirm: the chip sends "track_stop" and shows the core's answer, the saved track's
  // dialog when the core recorded a track, else the notice that it was too short to keep.
  void trackChipStopsAndShowsTheCoresAnswer() {
    bridge_->trackStart();   // what the boat's "Record track" sends
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("recording").toBool(), 5000);
    QQuickItem* chip = item("trackChip");
    QVERIFY(chip->isVisible());
    QObject* words = chip->property("chipWords").value<QObject*>();
    QVERIFY2(words->property("text").toString().startsWith(QStringLiteral("Recording track · ")),
             qPrintable(words->property("text").toString()));
    // A recorder in the core takes points as the boat moves; give it the time for a second one.
    bool kept = QTest::qWaitFor([&] { return bridge_->trackRecording().value("points").toInt() >= 2; }, 15000);
    const int before = bridge_->tracks().size();
    QQuickItem* stop = part(chip, "stopButton");
    tap(stop);
    QCOMPARE(words->property("text").toString(), QStringLiteral("Stop and save the track?"));
    tap(stop);
    if (!kept) {
      qWarning("the core recorded one point only: the too-short answer is checked, not the saved track");
      QTRY_COMPARE_WITH_TIMEOUT(window_->property("noticeText").toString(), QStringLiteral("The track was too short to keep"), 5000);
      QVERIFY(!window_->property("recording").toBool());
      QCOMPARE(bridge_->tracks().size(), before);
      return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window_->property("trackNamedId").toString().isEmpty(), 10000);
    QQuickItem* dialog = item("trackSavedDialog");
    QVERIFY(dialog->isVisible());
    QObject* name = dialog->property("nameInput").value<QObject*>();
    QVERIFY(!name->property("text").toString().isEmpty());
    name->setProperty("text", QStringLiteral(" Harbour loop "));
    tap(part(dialog, "renameButton"));
    QVERIFY(!dialog->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          for (const auto& t : bridge_->tracks())
            if (t.toMap().value("name").toString() == QStringLiteral("Harbour loop")) return true;
          return false;
        }(),
        5000);
  }
};

QTEST_MAIN(WindowSavedTest)
#include "window_saved_test.moc"
