// The render thread's upkeep as the program installs it: a window that has drawn and come to
// rest keeps no copies of uploaded data in Qt's released update batches, a page turn makes the
// renderer afresh, and the window draws the same after either.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRunnable>
#include <QSGRendererInterface>
#include <QTest>
#include <atomic>
#include <memory>

#include "graphics_api.h"
#include "render_trim.h"

namespace {

// What the released batches keep, read on the render thread between frames.
int keptNow(QQuickWindow* window) {
  auto kept = std::make_shared<std::atomic<int>>(-1);
  window->scheduleRenderJob(QRunnable::create([window, kept] {
                              auto* rhi = static_cast<QRhi*>(
                                  window->rendererInterface()->getResource(window, QSGRendererInterface::RhiResource));
                              kept->store(rhi ? keptUpdateOperations(rhi) : -2);
                            }),
                            QQuickWindow::NoStage);
  if (!QTest::qWaitFor([&] { return kept->load() != -1; }, 5000)) return -3;
  return kept->load();
}

// The window that `qml` makes, shown, with the program's upkeep installed; null if it fails.
std::unique_ptr<QObject> shownWindow(QQmlEngine& engine, const QByteArray& qml) {
  QQmlComponent component(&engine);
  component.setData(qml, QUrl());
  std::unique_ptr<QObject> root(component.create());
  auto* window = qobject_cast<QQuickWindow*>(root.get());
  if (!window) {
    qWarning("%s", qPrintable(component.errorString()));
    return nullptr;
  }
  installRenderTrim(window);
  if (!QTest::qWaitForWindowExposed(window)) return nullptr;
  return root;
}

}  // namespace

class RenderTrimTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QQuickWindow::setGraphicsApi(graphicsApiForRenderer()); }

  void restingWindowKeepsNoUploadsAndDrawsTheSame() {
    QQmlEngine engine;
    // Text that changes every frame uploads its glyphs' vertices again each time.
    std::unique_ptr<QObject> root = shownWindow(engine, QByteArrayLiteral(R"(
      import QtQuick
      Window {
        width: 320; height: 200; visible: true; color: "white"
        property int n: 0
        property alias running: ticker.running
        Timer { id: ticker; interval: 16; repeat: true; running: true; onTriggered: n++ }
        Repeater {
          model: 12
          Text { x: 10 + (index % 3) * 100; y: 10 + Math.floor(index / 3) * 45; font.pixelSize: 20
                 text: (n * (index + 1)) % 100000 }
        }
      })"));
    QVERIFY(root);
    auto* window = static_cast<QQuickWindow*>(root.get());
    QTRY_VERIFY_WITH_TIMEOUT(window->property("n").toInt() > 30, 5000);

    // Still drawing: the released batches hold the last frames' uploads.
    const int kept = keptNow(window);
    QVERIFY2(kept > 0, qPrintable(QString::number(kept)));
    const int before = renderTrims();

    window->setProperty("running", false);
    QImage drawn = window->grabWindow();
    QTRY_VERIFY_WITH_TIMEOUT(renderTrims() > before, 6000);
    QCOMPARE(keptNow(window), 0);

    // Nothing lost: the same scene drawn again after the trim, and a change still shows.
    QCOMPARE(window->grabWindow(), drawn);
    window->setProperty("n", 7);
    QImage changed = window->grabWindow();
    QVERIFY(changed != drawn);
  }

  void pageTurnMakesTheRendererAfreshAndDrawsTheSame() {
    QQmlEngine engine;
    std::unique_ptr<QObject> root = shownWindow(engine, QByteArrayLiteral(R"(
      import QtQuick
      Window {
        width: 320; height: 200; visible: true; color: "white"
        property string page: "a"
        Rectangle { visible: page === "a"; x: 20; y: 20; width: 120; height: 80; radius: 12; color: "steelblue"
                    Text { anchors.centerIn: parent; text: "Chart"; font.pixelSize: 22; color: "white" } }
        Column { visible: page === "b"; x: 20; y: 20; spacing: 6
                 Repeater { model: 5; Rectangle { width: 200 - index * 30; height: 20; color: Qt.hsla(index / 5, 0.6, 0.5, 1)
                                                  Text { text: "Row " + index; font.pixelSize: 14 } } } }
      })"));
    QVERIFY(root);
    auto* window = static_cast<QQuickWindow*>(root.get());
    const QImage first = window->grabWindow();

    int renewed = rendererRenewals();
    window->setProperty("page", "b");
    QTRY_VERIFY_WITH_TIMEOUT(rendererRenewals() > renewed, 5000);
    const QImage second = window->grabWindow();
    QVERIFY(second != first);

    renewed = rendererRenewals();
    window->setProperty("page", "a");
    QTRY_VERIFY_WITH_TIMEOUT(rendererRenewals() > renewed, 5000);
    QCOMPARE(window->grabWindow(), first);
    window->setProperty("page", "b");
    QTRY_COMPARE_WITH_TIMEOUT(window->grabWindow(), second, 5000);
  }
};

QTEST_MAIN(RenderTrimTest)
#include "render_trim_test.moc"
