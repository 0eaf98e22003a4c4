// The main window over the real core: errors that the core keeps in its state reach the
// screen as a new user meets them. A settings file that can't be opened (and one damaged or
// empty, told by the core's notice), a charts folder that is a file, a refused setting followed
// by one that succeeds, and chart and forecast jobs whose servers can't be reached (dead ports
// on 127.0.0.1) each put their words on the notice chip.
#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <sqlite3.h>

#include <functional>
#include <memory>

#include "app_options.h"
#include "chart_styles.h"
#include "core_bridge.h"
#include "graphics_api.h"
#include "window_properties.h"

// Each row of a table prepares a fresh folder and a core in one particular failing state, then the
// same test body loads the real Main.qml over that core and waits for the expected words in the
// window's notice text. The row's work is a function run before the window exists, so a failure
// may already be held by the core when the page loads. The core outlives the window and is asked
// to finish once the window is gone.
Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

using Start = std::function<void(CoreBridge&, const QString& work)>;
// Lets a function travel through the test table, whose columns and QFETCH store values by
// meta-type.
Q_DECLARE_METATYPE(Start)

class CoreErrorsTest : public QObject {
  Q_OBJECT

  QString pictures_;

  // A failed check here returns from this helper only, and the calling row goes on. The file is
  // flushed and closed when f goes out of scope, before the core opens it.
  static void write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

 private slots:
  void initTestCase() {
    // Qt takes the graphics API only before the first window is created, so it is chosen here and
    // not in the test body.
    QQuickWindow::setGraphicsApi(graphicsApiForRenderer());
    pictures_ = qEnvironmentVariable("NAVORIN_PICTURE_FOLDER");
    // Both servers are dead ports on this machine: nothing leaves it.
    QVERIFY(qEnvironmentVariable("NAVORIN_CHART_SERVER").startsWith("https://127.0.0.1:"));
    // A check that fails in initTestCase makes Qt Test skip every row, so no job starts with
    // another server address.
    QVERIFY(qEnvironmentVariable("NAVORIN_FORECAST_SERVER").startsWith("https://127.0.0.1:"));
  }

  void errorReachesTheChip_data() {
    QTest::addColumn<Start>("start");
    QTest::addColumn<QString>("expected");  // the chip's text, or its start when it ends with "…"
    QTest::newRow("settings file that can't be opened")
        << Start([](CoreBridge& core, const QString& work) {
             // Another program's database is left as it is.
             sqlite3* db = nullptr;
             QCOMPARE(sqlite3_open((work + "/settings.db").toUtf8().constData(), &db), SQLITE_OK);
             // The table matters: sqlite3_open alone writes nothing to a new file, which would
             // stay empty and be the case of a later row.
             QCOMPARE(sqlite3_exec(db, "CREATE TABLE photos (name TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(db);
             core.settingsOpen(work + "/settings.db");
             core.chartsOpen(work + "/charts");
           })
        << QString("Couldn't open the settings: this file isn't a settings database (it holds another program's tables)");
    QTest::newRow("damaged settings file")
        << Start([](CoreBridge& core, const QString& work) {
             write(work + "/settings.db", "not a database, only words\n");
             core.settingsOpen(work + "/settings.db");
           })
        << QString("Your settings couldn't be read (it isn't a settings database): the file is kept as "
                   "settings-unreadable.db, and the usual settings are used.");
    QTest::newRow("empty settings file")
        << Start([](CoreBridge& core, const QString& work) {
             // Writing no bytes still creates the file, so the core meets an existing file of zero
             // length and not a missing one.
             write(work + "/settings.db", "");
             core.settingsOpen(work + "/settings.db");
           })
        << QString("The settings file was empty, so the usual settings are used: dashboards, connections, brightness "
                   "and the rest are as they first were.");
    QTest::newRow("charts folder that is a file")
        << Start([](CoreBridge& core, const QString& work) {
             write(work + "/charts-file", "a file\n");
             core.settingsOpen(work + "/settings.db");
             core.chartsOpen(work + "/charts-file");
           })
        << QString("Can't use the charts folder %1/charts-file: Not a directory");
    QTest::newRow("refused setting, then one that succeeds")
        << Start([](CoreBridge& core, const QString& work) {
             core.settingsOpen(work + "/settings.db");
             core.setSetting("units.depth", "furlongs");
             // The accepted setting comes after the refused one, yet the refusal is still the
             // expected text: a later success must not wipe it.
             core.setSetting("units.speed", "kmh");
           })
        << QString("Setting not changed: units.depth must be one of metres, feet, fathoms");
    QTest::newRow("chart catalogue job")
        << Start([](CoreBridge& core, const QString& work) {
             core.settingsOpen(work + "/settings.db");
             core.chartsOpen(work + "/charts");
           })
        << QString("Couldn't reach NOAA to check for new charts. Is the internet connected?");
    // The opening bracket marks a text not known beforehand; the test body replaces it with the
    // error the core reports.
    QTest::newRow("forecast download")
        << Start([](CoreBridge& core, const QString& work) {
             core.settingsOpen(work + "/settings.db");
             core.weatherDownload(-76.6, 38.8, -76.3, 39.1);
           })
        << QString("(the forecast's error)");
  }

  void errorReachesTheChip() {
    QFETCH(Start, start);
    QFETCH(QString, expected);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QDir().mkpath(work.filePath("charts"));
    QDir().mkpath(work.filePath("data"));
    // Only the charts folder row holds a %1; the other texts come back unchanged.
    expected = expected.arg(work.path());

    ChartStyles styles(work.filePath("data"), work.filePath("charts"));
    CoreBridge core;
    start(core, work.path());
    QCommandLineParser parser;
    parser.addOptions(navorinOptions());
    // Options come from this fixed list, not the test's own command line. The first entry is taken
    // as the program name and skipped.
    QVERIFY(parser.parse({"navorin", "--size", "1000x640"}));
    WindowStart ws;
    ws.blank = blankStyle(work.filePath("data"));
    ws.chartStyles = &styles;
    ws.core = &core;
    ws.startPage = "chart";
    ws.settingsFile = work.filePath("settings.db");
    ws.chartsFolder = work.filePath("charts");
    ws.dataFolder = work.filePath("data");
    {
      // The inner block destroys the engine and its window while the core and styles they point to
      // still live.
      QQmlApplicationEngine engine;
      engine.addImportPath("qrc:/qt/qml");
      // Initial properties apply only to objects loaded afterwards, so this comes before load.
      engine.setInitialProperties(windowProperties(parser, ws));
      engine.load(QUrl("qrc:/qt/qml/Navorin/Main.qml"));
      // A QML file that fails to load leaves no root object, so the count catches it.
      QCOMPARE(engine.rootObjects().size(), 1);
      auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
      QVERIFY(window);
      QVERIFY(QTest::qWaitForWindowExposed(window));
      auto* chip = window->property("noticeChip").value<QQuickItem*>();
      QVERIFY(chip);
      if (expected.startsWith("(")) {
        // The forecast's words are the download's own; they must be the ones on the chip.
        QTRY_VERIFY_WITH_TIMEOUT(!core.weather().value("error").toString().isEmpty(), 30000);
        expected = core.weather().value("error").toString();
      }
      // The notice may hold several messages, one to a line. One whole line must equal the
      // expected text; a part of a line doesn't count.
      QTRY_VERIFY_WITH_TIMEOUT(window->property("noticeText").toString().split('\n').contains(expected), 30000);
      QVERIFY(chip->isVisible());
      auto* label = chip->findChild<QQuickItem*>("noticeLabel");
      QVERIFY(label);
      // With plain text, any markup characters in an error are shown as they are.
      QCOMPARE(label->property("textFormat").toInt(), 0);  // Text.PlainText
      if (!pictures_.isEmpty()) {
        QTest::qWait(300);
        // Each run of characters other than small letters becomes one hyphen: "refused setting,
        // then one that succeeds" gives error-refused-setting-then-one-that-succeeds.png.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "-");
        QVERIFY(window->grabWindow().save(pictures_ + "/error-" + name + ".png"));
      }
    }
    // Reached only when the checks above passed, since a failed one returns from the test at once.
    QVERIFY(core.finish(10000));
  }
};

QTEST_MAIN(CoreErrorsTest)
#include "core_errors_test.moc"
