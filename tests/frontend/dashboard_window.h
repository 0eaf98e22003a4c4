// The start-up the dashboard tests share: a work folder and a private runtime folder of the
// test's own, an NMEA 0183 log replayed on loopback, empty charts and data folders, a core on
// the test's settings file with the first-run questions answered, and the window over it as
// navorin opens it. A test class derives from it (after QObject) and calls the steps from its
// initTestCase, setting what it needs between them.
#pragma once

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "chart_styles.h"
#include "core_bridge.h"
#include "graphics_api.h"
#include "maplibre/style/style.h"
#include "replay_server.h"
#include "window_support.h"

class DashboardWindow {
 protected:
  QTemporaryDir work_;
  std::unique_ptr<Replay> replay_;
  std::unique_ptr<ChartStyles> styles_;
  std::unique_ptr<CoreBridge> core_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QQuickWindow* window_ = nullptr;
  QString pictures_;  // where the pictures for a person go ($NAVORIN_PICTURE_FOLDER), or ""
  QString charts_, data_, settings_;

  QObject* page() { return window_->property("dashboardsItem").value<QObject*>(); }

  // The folders and the replay of LOG (under tests/data/nmea0183), which must have more
  // than LINES lines, sent LINES_PER_TICK lines at a time.
  void prepare(const QString& log, int lines, int lines_per_tick = 40) {
    QVERIFY(work_.isValid());
    QQuickWindow::setGraphicsApi(graphicsApiForRenderer());
    useOwnRuntimeFolder(work_);
    pictures_ = qEnvironmentVariable("NAVORIN_PICTURE_FOLDER");
    const QString path = qEnvironmentVariable("NAVORIN_SOURCE_DIR") + "/tests/data/nmea0183/" + log;
    replay_ = std::make_unique<Replay>(path, lines_per_tick);
    QVERIFY2(replay_->lines() > lines, qPrintable(path));
    QVERIFY(replay_->listen());
    charts_ = work_.filePath("charts");
    data_ = work_.filePath("data");
    settings_ = work_.filePath("settings.db");
    QVERIFY(QDir().mkpath(charts_));
    QVERIFY(QDir().mkpath(data_));
    navorin::maplibre::add_known_folder(QDir(data_).absolutePath().toStdString());
    styles_ = std::make_unique<ChartStyles>(data_, charts_);
  }

  // A new core on the settings file.
  void startCore() {
    core_ = std::make_unique<CoreBridge>();
    core_->settingsOpen(settings_);
  }

  // The first core, with the first-run notice and the boat's Wi-Fi question answered.
  void startFirstCore() {
    startCore();
    core_->setSetting("app.notice_accepted", true);
    core_->setSetting("connections.boat_wifi_asked", true);
  }

  // The charts folder opened and the window over the core, reading the replay.
  void openWindow() {
    core_->chartsOpen(charts_);
    engine_ = std::make_unique<QQmlApplicationEngine>();
    window_ = openWindowOverCore(*engine_, *core_, *styles_, settings_, charts_, data_, replay_->port());
    QVERIFY(window_);
  }

  void stop() {
    engine_.reset();
    if (core_) core_->finish(10000);
  }
};
