// The real window for tests over the real core: loaded as the program loads it, and its
// picture once the drawing has settled.
#pragma once

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app_options.h"
#include "chart_styles.h"
#include "core_bridge.h"
#include "window_properties.h"

// The module's Main.qml with the start's properties, as navorin loads it; null when it did not load.
inline QQuickWindow* loadMainWindow(QQmlApplicationEngine& engine, const QCommandLineParser& parser, const WindowStart& start) {
  engine.addImportPath("qrc:/qt/qml");
  engine.setInitialProperties(windowProperties(parser, start));
  engine.load(QUrl("qrc:/qt/qml/Navorin/Main.qml"));
  if (engine.rootObjects().size() != 1) return nullptr;
  return qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}

// The window's picture once two grabs in a row are alike (the tiles have been painted), or the
// last one when the deadline comes first: a live chart and live values may keep changing.
inline QImage settledPicture(QQuickWindow* window, int deadlineMs, int stepMs) {
  QImage last = window->grabWindow();
  QDeadlineTimer deadline(deadlineMs);
  while (!deadline.hasExpired()) {
    QTest::qWait(stepMs);
    QImage next = window->grabWindow();
    if (next == last) return next;
    last = next;
  }
  return last;
}

// A runtime folder of the test's own, private as the program wants it.
inline void useOwnRuntimeFolder(const QTemporaryDir& work) {
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work.filePath("runtime")));
  QDir().mkpath(work.filePath("runtime"));
  QFile::setPermissions(work.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The window as navorin opens it with `--size 1280x800 --nmea 127.0.0.1:PORT` and any further
// arguments: the core reads the replay on that port and the window comes up on the dashboard,
// or on the page named with `--page`. Null when it did not load.
inline QQuickWindow* openWindowOverCore(QQmlApplicationEngine& engine, CoreBridge& core, ChartStyles& styles,
                                        const QString& settings, const QString& charts, const QString& data,
                                        quint16 port, const QStringList& more = {}) {
  QCommandLineParser parser;
  parser.addOptions(navorinOptions());
  if (!parser.parse(QStringList{"navorin", "--size", "1280x800", "--nmea", QStringLiteral("127.0.0.1:%1").arg(port)} + more))
    return nullptr;
  auto hostPort = parseNmea(parser.value("nmea"));
  if (!hostPort) return nullptr;
  core.connectTcp(hostPort->first, hostPort->second);
  WindowStart start;
  start.blank = blankStyle(data);
  start.chartStyles = &styles;
  start.core = &core;
  start.startPage = startPageFrom(parser);
  start.settingsFile = settings;
  start.chartsFolder = charts;
  start.dataFolder = data;
  QQuickWindow* window = loadMainWindow(engine, parser, start);
  if (window && !QTest::qWaitForWindowExposed(window)) return nullptr;
  return window;
}

// The component drawing the dashboard tile of that id on the board shown, or null.
inline QQuickItem* dashboardTile(QQuickWindow* window, const QString& tid) {
  QObject* page = window->property("dashboardsItem").value<QObject*>();
  auto* repeater = qobject_cast<QQuickItem*>(page ? page->property("tileRepeater").value<QObject*>() : nullptr);
  if (!repeater) return nullptr;
  for (QQuickItem* box : repeater->parentItem()->childItems()) {
    if (box->property("tid").toString() != tid) continue;
    for (QQuickItem* child : box->childItems())
      if (auto* t = child->property("item").value<QQuickItem*>()) return t;
  }
  return nullptr;
}
