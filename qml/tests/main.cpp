// Qt Quick tests of the user interface over a scripted bridge.
#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "chart_styles.h"
#include "core_bridge.h"
#include "maplibre/style/style.h"
#include "scripted_feed.h"

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    qmlRegisterType<ScriptedFeed>("NavorinTest", 1, 0, "ScriptedFeed");
    qmlRegisterUncreatableType<CoreBridge>("NavorinTest", 1, 0, "CoreBridge", "made by ScriptedFeed");
    // The screenshot script of the chart page (qml/tests/shots) paints with the real styles and
    // writes its pictures where NAVORIN_SHOTS says.
    const QString data = qEnvironmentVariable("NAVORIN_SHOTS_DATA", QStringLiteral("."));
    engine->rootContext()->setContextProperty(QStringLiteral("testChartStyles"), new ChartStyles(data, data, engine));
    if (qEnvironmentVariableIsSet("NAVORIN_SHOTS_DATA")) navorin::maplibre::add_known_folder(QDir(data).absolutePath().toStdString());
    engine->rootContext()->setContextProperty(QStringLiteral("shotsDir"), qEnvironmentVariable("NAVORIN_SHOTS"));
  }
};

Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

QUICK_TEST_MAIN_WITH_SETUP(navorin_qml, Setup)
#include "main.moc"
