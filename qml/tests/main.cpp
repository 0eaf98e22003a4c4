// Qt Quick tests of the user interface over a scripted bridge. The test files drive it with
// ScriptedFeed (state documents as text or from files, answers for the getters, the commands
// sent), TestCase's synthetic touch (touchEvent) and wheel (mouseWheel) input, and the
// injected clock and timer firing of harness.js.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "chart_styles.h"
#include "core_bridge.h"
#include "maplibre/style/style.h"
#include "scripted_feed.h"

// Makes the front end's style object over given data and charts folders, for tests that draw
// real charts and icons.
class TestStyles : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  Q_INVOKABLE QObject* make(const QString& dataDir, const QString& chartsDir) {
    return new ChartStyles(dataDir, chartsDir, this);
  }
  // The style the program shows with no chart: the world basemap.
  Q_INVOKABLE QString blankStyleUrl(const QString& dataDir) { return blankStyle(dataDir).url; }
};


// The messages logged since start(), so that a test can wait for a warning that proves a
// background step has ended (a picture that failed to load, a style refused). The handler is put
// in front of QtTest's own when a test first asks, and passes every message on to it.
class LoggedMessages : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  Q_INVOKABLE void start() {
    static bool installed = false;
    if (!installed) {
      previous() = qInstallMessageHandler(&LoggedMessages::keep);
      installed = true;
    }
    QMutexLocker l(&mutex());
    kept().clear();
  }
  // How many messages since start() match the regular expression.
  Q_INVOKABLE int count(const QString& pattern) const {
    const QRegularExpression re(pattern);
    QMutexLocker l(&mutex());
    int n = 0;
    for (const QString& m : kept()) n += re.match(m).hasMatch() ? 1 : 0;
    return n;
  }

 private:
  static QtMessageHandler& previous() {
    static QtMessageHandler h = nullptr;
    return h;
  }
  static QMutex& mutex() {
    static QMutex m;
    return m;
  }
  static QStringList& kept() {
    static QStringList k;
    return k;
  }
  static void keep(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    {
      QMutexLocker l(&mutex());
      kept().append(message);
    }
    if (previous()) previous()(type, context, message);
  }
};

// The real core for end-to-end tests of the pages: a bridge over a started core with its
// settings file, and the few file looks a test needs.
class RealCore : public QObject {
  Q_OBJECT
  Q_PROPERTY(QObject* bridge READ bridge CONSTANT)

 public:
  using QObject::QObject;
  // One bridge for the test, opened on a settings file and a charts folder.
  QObject* bridge() {
    if (!bridge_) bridge_ = new CoreBridge(this);
    return bridge_;
  }
  Q_INVOKABLE void open(const QString& settingsFile, const QString& chartsFolder) {
    bridge();
    bridge_->settingsOpen(settingsFile);
    bridge_->chartsOpen(chartsFolder);
  }
  // A bridge of its own over a new core, on a settings file.
  Q_INVOKABLE QObject* start(const QString& settingsFile) {
    auto* bridge = new CoreBridge(this);
    bridge->settingsOpen(settingsFile);
    return bridge;
  }
  Q_INVOKABLE bool exists(const QString& path) const { return QFileInfo::exists(path); }
  Q_INVOKABLE QString readFile(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  Q_INVOKABLE QStringList files(const QString& folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
  Q_INVOKABLE QString env(const QString& name) const { return qEnvironmentVariable(name.toUtf8().constData()); }

 private:
  CoreBridge* bridge_ = nullptr;
};

class Setup : public QObject {
  Q_OBJECT

 public slots:
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    qmlRegisterType<ScriptedFeed>("NavorinTest", 1, 0, "ScriptedFeed");
    qmlRegisterType<TestStyles>("NavorinTest", 1, 0, "TestStyles");
    qmlRegisterType<RealCore>("NavorinTest", 1, 0, "RealCore");
    qmlRegisterUncreatableType<CoreBridge>("NavorinTest", 1, 0, "CoreBridge", "made by ScriptedFeed");
    // The screenshot script of the chart page (qml/tests/shots) paints with the real styles and
    // writes its pictures where NAVORIN_SHOTS says.
    const QString data = qEnvironmentVariable("NAVORIN_SHOTS_DATA", QStringLiteral("."));
    engine->rootContext()->setContextProperty(QStringLiteral("testChartStyles"), new ChartStyles(data, data, engine));
    if (qEnvironmentVariableIsSet("NAVORIN_SHOTS_DATA")) navorin::maplibre::add_known_folder(QDir(data).absolutePath().toStdString());
    engine->rootContext()->setContextProperty(QStringLiteral("shotsDir"), qEnvironmentVariable("NAVORIN_SHOTS"));
    engine->rootContext()->setContextProperty(QStringLiteral("loggedMessages"), new LoggedMessages(engine));
  }
};

Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

QUICK_TEST_MAIN_WITH_SETUP(navorin_qml, Setup)
#include "main.moc"
