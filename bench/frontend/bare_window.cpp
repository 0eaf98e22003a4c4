// The yardstick of the window's start: a bare Qt Quick window (one Rectangle) at the program's
// size, with the program's own graphics set-up, telling the same start steps as the program
// when NAVORIN_START_TIMES is set. bench/frontend/first_frame.py runs it beside the program.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSurfaceFormat>

#include "start_times.h"

int main(int argc, char* argv[]) {
  noteStartStep("main");
  QSurfaceFormat format = QSurfaceFormat::defaultFormat();
  format.setRenderableType(QSurfaceFormat::OpenGLES);
  QSurfaceFormat::setDefaultFormat(format);
  QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
  QGuiApplication app(argc, argv);
  noteStartStep("application");
  QQmlApplicationEngine engine;
  QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &engine, [](QObject* root, const QUrl&) {
    noteStartStep("window-created");
    noteFirstFrame(qobject_cast<QQuickWindow*>(root));
  });
  engine.loadData(QByteArrayLiteral("import QtQuick\n"
                                    "Window { width: 1280; height: 800; visible: true; color: \"#a9cde8\"\n"
                                    "  Rectangle { anchors.fill: parent; anchors.margins: 100; color: \"#e0201b\" } }\n"));
  if (engine.rootObjects().isEmpty()) return 1;
  noteStartStep("event-loop");
  return app.exec();
}
