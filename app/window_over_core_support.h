// The front end's window tests' start-up: a boat feeding the real core over TCP on 127.0.0.1
// and the main window over that core, loaded as navorin loads it.
#pragma once

#include <QCommandLineParser>
#include <QHostAddress>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "app_options.h"
#include "base/base.h"
#include "chart_styles.h"
#include "core_bridge.h"
#include "graphics_api.h"
#include "test_support.h"
#include "window_properties.h"

// A boat sending an RMC fix four times a second to whoever connects, `knots` due north from
// where it is (lying still at 0).
class FedBoat {
 public:
  double lat = 38.970, lon = -76.470, knots = 0;

  FedBoat() {
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) peers_.append(s);
    });
    QObject::connect(&feed_, &QTimer::timeout, &feed_, [this] {
      lat += knots * navorin::geodesy::kMetresPerNm / 3600 / 4 / navorin::geodesy::kMetresPerDegree;
      const QByteArray line = rmcNow(lat, lon, knots, 0).toLatin1();
      for (QTcpSocket* s : peers_) s->write(line);
    });
  }
  FedBoat(const FedBoat&) = delete;
  FedBoat& operator=(const FedBoat&) = delete;

  bool listen() { return server_.isListening() || server_.listen(QHostAddress::LocalHost); }
  quint16 port() const { return server_.serverPort(); }
  void start() {
    if (!feed_.isActive()) feed_.start(250);
  }
  void stop() { feed_.stop(); }
  bool feeding() const { return feed_.isActive(); }

 private:
  QTcpServer server_;
  QList<QTcpSocket*> peers_;
  QTimer feed_;
};

// The main window at 1280x800 on `page`, over the real core reading the boat, for a sailor who
// has read the first-run notice and answered the boat Wi-Fi question, on a fresh device: no
// chart installed, and the chart and forecast servers dead ports.
struct WindowOverCore {
  QTemporaryDir dir;
  FedBoat boat;
  std::unique_ptr<CoreBridge> core;
  std::unique_ptr<ChartStyles> styles;
  std::unique_ptr<QQmlApplicationEngine> engine;
  QQuickWindow* window = nullptr;

  // Empty once the window is shown, else what went wrong.
  QString open(const QString& page) {
    if (!dir.isValid()) return QStringLiteral("no temporary folder");
    qputenv("XDG_RUNTIME_DIR", dir.path().toUtf8());
    qputenv("NAVORIN_CHART_SERVER", "https://127.0.0.1:9");
    qputenv("NAVORIN_FORECAST_SERVER", "https://127.0.0.1:9");
    QQuickWindow::setGraphicsApi(graphicsApiForRenderer());
    core = std::make_unique<CoreBridge>();
    core->settingsOpen(dir.path() + QStringLiteral("/settings.db"));
    if (!QTest::qWaitFor([this] { return core->settingsReady(); }, 10000)) return QStringLiteral("the settings did not open");
    core->setSetting(QStringLiteral("app.notice_accepted"), true);
    core->setSetting(QStringLiteral("connections.boat_wifi_asked"), true);
    core->chartsOpen(dir.path() + QStringLiteral("/charts"));
    if (!boat.listen()) return QStringLiteral("the boat cannot listen on 127.0.0.1");
    core->connectTcp(QStringLiteral("127.0.0.1"), boat.port());

    styles = std::make_unique<ChartStyles>(dir.path() + QStringLiteral("/data"), dir.path() + QStringLiteral("/charts"));
    WindowStart start;
    start.chartStyles = styles.get();
    start.core = core.get();
    start.startPage = page;
    QCommandLineParser parser;
    parser.addOptions(navorinOptions());
    if (!parser.parse({QStringLiteral("navorin"), QStringLiteral("--size"), QStringLiteral("1280x800")})) return parser.errorText();
    engine = std::make_unique<QQmlApplicationEngine>();
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine->setInitialProperties(windowProperties(parser, start));
    engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Navorin/Main.qml")));
    if (engine->rootObjects().size() != 1) return QStringLiteral("Main.qml did not load");
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    if (!window) return QStringLiteral("Main.qml is not a window");
    if (!QTest::qWaitForWindowExposed(window)) return QStringLiteral("the window was not shown");
    return {};
  }

  // The window goes, then the core; false when the core did not finish in time.
  bool close() {
    boat.stop();
    engine.reset();
    window = nullptr;
    const bool finished = !core || core->finish(10000);
    core.reset();
    return finished;
  }
};
