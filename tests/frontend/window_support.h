// The real window for tests over the real core: loaded as the program loads it, and its
// picture once the drawing has settled.
#pragma once

#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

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
