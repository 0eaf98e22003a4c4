// A window at rest draws no frame for QuietTimer's runs, where a QML Timer (on the animation
// clock) makes the threaded OpenGL render loop draw one at each start. The window's script
// collection runs on a QuietTimer once a second, so an idle chart would redraw once a second.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

#include "graphics_api.h"
#include "scene_window.h"

Q_IMPORT_QML_PLUGIN(NavorinPlugin)

class QuietTimerTest : public QObject {
  Q_OBJECT

 private slots:
  void restingWindowDrawsNoFrame_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("quiet");
    QTest::newRow("QuietTimer") << "QuietTimer" << true;
    QTest::newRow("Timer") << "Timer" << false;
  }
  void restingWindowDrawsNoFrame() {
    QFETCH(QString, type);
    QFETCH(bool, quiet);
    QQmlEngine engine;
    QQuickWindow window;
    QString errors;
    std::unique_ptr<QObject> root = sceneInWindow(
        engine, window,
        ("import QtQuick\nimport Navorin\nRectangle {\n  id: root; width: 200; height: 100; color: \"#0b6fa4\"\n"
         "  property int fired: 0\n  property alias timer: t\n"
         "  " + type + " { id: t; interval: 20; onTriggered: root.fired++ }\n}\n").toUtf8(),
        QSize(200, 100), &errors);
    QVERIFY2(root, qPrintable(errors));
    int frames = 0;
    connect(&window, &QQuickWindow::frameSwapped, this, [&] { ++frames; }, Qt::QueuedConnection);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(frames > 0);
    // The window comes to rest: no frame for a while.
    for (int before = -1; before != frames;) {
      before = frames;
      QTest::qWait(300);
    }
    frames = 0;
    QObject* timer = root->property("timer").value<QObject*>();
    QVERIFY(timer);
    for (int i = 1; i <= 5; ++i) {
      QVERIFY(QMetaObject::invokeMethod(timer, "start"));
      QTRY_COMPARE(root->property("fired").toInt(), i);
    }
    QTest::qWait(100);
    const bool gl = window.rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
    if (quiet) {
      QCOMPARE(frames, 0);
    } else if (gl) {
      // What QuietTimer is for: if Qt stops drawing for a Timer, it can go.
      QVERIFY2(frames > 0, "a Timer no longer draws a frame: QuietTimer is not needed");
    }
  }
};

int main(int argc, char** argv) {
  useProgramGraphics();
  QGuiApplication app(argc, argv);
  QuietTimerTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "quiet_timer_test.moc"
