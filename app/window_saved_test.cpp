// The main window over the real core: a marker dropped from its dialog reaches the markers
// file, and the track chip's Stop reaches the core and shows its answer. The boat's position
// comes from an NMEA 0183 source on 127.0.0.1.
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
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
#include "test_support.h"
#include "window_properties.h"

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
  QTemporaryDir dir_;
  std::unique_ptr<CoreBridge> bridge_;
  std::unique_ptr<ChartStyles> styles_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QQuickWindow* window_ = nullptr;
  QTcpServer server_;
  QList<QTcpSocket*> peers_;
  QTimer feed_;
  double lat_ = 38.970, lon_ = -76.470;

  QQuickItem* item(const char* name) { return window_->property(name).value<QQuickItem*>(); }
  QQuickItem* part(QQuickItem* of, const char* name) { return of->property(name).value<QQuickItem*>(); }
  void tap(QQuickItem* it) {
    QPointF p = it->mapToScene(QPointF(it->width() / 2, it->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, {}, p.toPoint());
  }

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
    qputenv("NAVORIN_CHART_SERVER", "https://127.0.0.1:9");
    qputenv("NAVORIN_FORECAST_SERVER", "https://127.0.0.1:9");
    QQuickWindow::setGraphicsApi(graphicsApiForRenderer());
    bridge_ = std::make_unique<CoreBridge>();
    bridge_->settingsOpen(dir_.path() + "/settings.db");
    QTRY_VERIFY_WITH_TIMEOUT(bridge_->settingsReady(), 10000);
    // A sailor who has read the first-run notice and answered the boat Wi-Fi question.
    bridge_->setSetting("app.notice_accepted", true);
    bridge_->setSetting("connections.boat_wifi_asked", true);

    // Twenty knots northward, four fixes a second.
    QVERIFY(server_.listen(QHostAddress::LocalHost));
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (auto* s = server_.nextPendingConnection()) peers_.append(s);
    });
    connect(&feed_, &QTimer::timeout, this, [this] {
      lat_ += 20 * 1852.0 / 3600 / 4 / 111320;
      QByteArray line = rmcNow(lat_, lon_, 20, 0).toLatin1();
      for (auto* s : peers_) s->write(line);
    });
    feed_.start(250);
    bridge_->connectTcp(QStringLiteral("127.0.0.1"), server_.serverPort());

    styles_ = std::make_unique<ChartStyles>(QStringLiteral("data"), QStringLiteral("charts"));
    WindowStart start;
    start.chartStyles = styles_.get();
    start.core = bridge_.get();
    start.startPage = QStringLiteral("chart");
    QCommandLineParser parser;
    parser.addOptions(navorinOptions());
    QVERIFY(parser.parse({QStringLiteral("navorin"), QStringLiteral("--size"), QStringLiteral("1280x800")}));
    engine_ = std::make_unique<QQmlApplicationEngine>();
    engine_->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine_->setInitialProperties(windowProperties(parser, start));
    engine_->load(QUrl(QStringLiteral("qrc:/qt/qml/Navorin/Main.qml")));
    QCOMPARE(engine_->rootObjects().size(), 1);
    window_ = qobject_cast<QQuickWindow*>(engine_->rootObjects().first());
    QVERIFY(window_);
    QTRY_VERIFY_WITH_TIMEOUT(bridge_->hasPosition(), 10000);
  }

  void cleanupTestCase() {
    feed_.stop();
    engine_.reset();
    if (bridge_) QVERIFY(bridge_->finish(10000));
    bridge_.reset();
  }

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
    QString gpx = readAll(dir_.path() + "/saved/markers.gpx");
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
