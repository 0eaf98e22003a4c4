#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(NavorinPlugin)

int main(int argc, char* argv[]) {
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName("Navorin");
  QQmlApplicationEngine engine;
  // Qt 6.4 has no loadFromModule: the module's files sit under its qrc prefix.
  engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Navorin/Main.qml")));
  if (engine.rootObjects().isEmpty()) return 1;
  return app.exec();
}
