// The main window from the QML module, created as the program entry creates it: its declared
// properties, and outside data shown as plain text while a scripted core feeds the bridge.
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>
#include <memory>

#include "app_options.h"
#include "core_bridge.h"
#include "gpu_probe.h"
#include "graphics_api.h"
#include "scripted_core.h"
#include "window_properties.h"

// Static QML plugins are linked in and registered through these macros, which must stand outside
// any namespace. Without them the engine could not load the modules that Main.qml needs.
Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

namespace {

// Parses a given list instead of the process arguments, which belong to Qt Test. The first entry
// is skipped by the parser as the program name, so one is put in front. A misspelt option stops
// the whole run rather than failing one check. The parser cannot be copied, hence the pointer.
std::unique_ptr<QCommandLineParser> parsed(const QStringList& args) {
  auto parser = std::make_unique<QCommandLineParser>();
  parser->addOptions(navorinOptions());
  if (!parser->parse(QStringList{"navorin"} + args)) qFatal("%s", qPrintable(parser->errorText()));
  return parser;
}

// Searches depth first below root, leaving out root itself, for an exact match. Visibility is not
// looked at, so a hidden item is found too. An item without a text property reads as an empty
// string, so the text looked for must not be empty.
QQuickItem* textShowing(QQuickItem* root, const QString& text) {
  for (QQuickItem* child : root->childItems()) {
    if (child->property("text").toString() == text) return child;
    if (QQuickItem* found = textShowing(child, text)) return found;
  }
  return nullptr;
}

}  // namespace

// Tests the property map alone, then the real window over a scripted core, the GPU probe on a bare
// window, and last the refusal to load without properties. Each test builds its own objects, so
// they share no state except the graphics API, which initTestCase sets before the first window
// exists, as Qt Quick requires.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QQuickWindow::setGraphicsApi(graphicsApiForRenderer()); }

  void initialProperties() {
    WindowStart start;
    start.startPage = "chart";
    start.dataFolder = "data";
    auto plain = windowProperties(*parsed({}), start);
    QCOMPARE(plain.size(), 21);  // no --chart: no contours and no bounds
    QVERIFY(std::isnan(plain.value("safetyChangeTo").toDouble()));
    QVERIFY(std::isnan(plain.value("timeShiftTo").toDouble()));
    // No option was given, so this is the parser's own default for bench-mode.
    QCOMPARE(plain.value("benchMode").toString(), QString("panzoom"));
    QCOMPARE(plain.value("fileDialogs").toBool(), false);
    QCOMPARE(plain.value("buildInfo").toMap().size(), 9);
    QCOMPARE(plain.value("buildInfo").toMap().value("dataFolder").toString(), QDir::current().absoluteFilePath("data"));

    // An unreadable number such as x arrives as 0, which keeps it apart from an option left out,
    // which arrives as NaN.
    auto shot = windowProperties(*parsed({"--screenshot", "a.png", "--time-shift", "1.5", "--safety-change", "x"}), start);
    QCOMPARE(shot.value("scripted").toBool(), true);
    QCOMPARE(shot.value("timeShiftTo").toDouble(), 5400.0);
    QCOMPARE(shot.value("safetyChangeTo").toDouble(), 0.0);
    auto accepted = windowProperties(*parsed({"--screenshot", "a.png", "--set", "app.notice_accepted=true"}), start);
    QCOMPARE(accepted.value("scripted").toBool(), false);

    start.fixed.metadata = QJsonObject{{"navorin:contours", QJsonArray{2, 5, 10}}};
    auto fixed = windowProperties(*parsed({}), start);
    // One more than the plain map: contours are present, bounds still are not.
    QCOMPARE(fixed.size(), 22);
    QCOMPARE(fixed.value("fixedContours").toList().size(), 3);
  }

  void windowOverScriptedCore() {
    auto core = std::make_unique<ScriptedCore>();
    // Ownership moves into the bridge on the next line; this pointer remains for changing the
    // scripted state later.
    ScriptedCore* raw = core.get();
    CoreBridge bridge(std::move(core));
    ChartStyles styles("data", "charts");
    WindowStart start;
    start.chartStyles = &styles;
    start.core = &bridge;
    start.startPage = "dashboard";
    // Declared after the bridge and the styles so that it is destroyed before them, while the QML
    // still holds pointers to both.
    QQmlApplicationEngine engine;
    engine.addImportPath("qrc:/qt/qml");
    engine.setInitialProperties(windowProperties(*parsed({"--size", "800x480"}), start));
    engine.load(QUrl("qrc:/qt/qml/Navorin/Main.qml"));
    QCOMPARE(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    QVERIFY(window);
    QCOMPARE(window->width(), 800);
    QCOMPARE(window->property("startPage").toString(), QString("dashboard"));
    QCOMPARE(window->property("gpu").toString(), QString());
    QVERIFY(window->property("frameCounter").value<QObject*>() == nullptr);
    // Asks the meta-object because property() gives just an invalid value for a misspelt name. It
    // also covers fixedContours and fixedBounds, which this run does not hand over.
    for (const char* name : {"fixedStyleUrl", "fixedContours", "fixedBounds", "osmStyleUrl", "blankStyleUrl", "chartStyles",
                             "startView", "paletteChangeTo", "safetyChangeTo", "timeShiftTo", "bench", "scripted",
                             "openChartsAtStart", "getChartsAtStart", "startPage", "startSize", "benchMode",
                             "keyboardAlways", "touchScreen", "touchTargets", "fileDialogs", "core", "buildInfo", "showLater"})
      QVERIFY2(window->metaObject()->indexOfProperty(name) >= 0, name);

    // A notice with markup in it is shown as it stands.
    const QString markup = "<b>Depth</b> &lt;2 m";
    raw->state = R"({"notice":{"seq":1,"text":"<b>Depth</b> &lt;2 m"},
                     "vessel":{"position":{"value":{"lat":47.5,"lon":-122.25}}}})";
    // Takes in the new state at once, so the window can be searched without waiting.
    bridge.poll();
    QQuickItem* notice = textShowing(window->contentItem(), markup);
    QVERIFY(notice);
    // The text property holds the same string even when it is drawn as rich text, so finding it
    // proves little; the format is what shows that the markup is not interpreted.
    QCOMPARE(notice->property("textFormat").toInt(), 0);  // Text.PlainText
    // The dashboard is built: with nothing saved the Default and Anchoring dashboards swipe.
    QCOMPARE(window->property("page").toString(), QString("dashboard"));
    QVERIFY(!textShowing(window->contentItem(), "Dashboard: this page is not built yet."));
    QObject* dashboards = window->property("dashboardsItem").value<QObject*>();
    QVERIFY(dashboards);
    QCOMPARE(dashboards->property("dashes").toList().size(), 2);
    // A chart that cannot be prepared is told the same way.
    QVERIFY(styles.prepare("chartset-99").isEmpty());
    QVERIFY(textShowing(window->contentItem(), "The chart chartset-99 can't be shown: its tile file is missing."));
  }

  void gpuProbe() {
    QQuickWindow window;
    // A plain QQuickWindow declares no gpu property, so this adds a dynamic one for the probe's
    // answer.
    window.setProperty("gpu", QString());
    installGpuProbe(&window);
    window.resize(64, 64);
    int frames = 0;
    // frameSwapped may come from the render thread. The queued connection runs the count on the
    // test's thread, so frames needs no lock.
    connect(&window, &QQuickWindow::frameSwapped, this, [&] { ++frames; }, Qt::QueuedConnection);
    window.show();
    QTRY_VERIFY_WITH_TIMEOUT(frames > 0, 5000);
    if (window.rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL) {
      QTRY_VERIFY_WITH_TIMEOUT(window.property("gpu").toString().contains(", "), 5000);
    } else {
      // Without an OpenGL context (Qt fell back to its software renderer) it stays empty. The
      // probe's answer would be queued from the frame before the frame's end was.
      QCOMPARE(window.property("gpu").toString(), QString());
    }
  }

  void requiredPropertiesMustBeGiven() {
    QQmlApplicationEngine engine;
    engine.addImportPath("qrc:/qt/qml");
    // Must come before the load that causes the warning. It also makes the warning compulsory: the
    // test fails if no message matches.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*Required property .* was not initialized.*"));
    engine.load(QUrl("qrc:/qt/qml/Navorin/Main.qml"));
    QVERIFY(engine.rootObjects().isEmpty());
  }
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included after
// it.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
