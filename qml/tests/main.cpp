// Qt Quick tests of the user interface over a scripted bridge.
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "core_bridge.h"
#include "scripted_feed.h"

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    qmlRegisterType<ScriptedFeed>("NavorinTest", 1, 0, "ScriptedFeed");
    qmlRegisterUncreatableType<CoreBridge>("NavorinTest", 1, 0, "CoreBridge", "made by ScriptedFeed");
  }
};

Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

QUICK_TEST_MAIN_WITH_SETUP(navorin_qml, Setup)
#include "main.moc"
