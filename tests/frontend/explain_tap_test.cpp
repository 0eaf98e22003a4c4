// The main window over the real core, as the program starts them: the NOAA cell of Annapolis
// goes into the charts folder, the core builds its chart set, and a tap on a charted light
// and on a buoy opens the explanation panel with the core's own words. The pictures of the
// panel over the chart (day and night, 1280x800 and 800x480) are saved for a person to look at.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJSValue>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

#include "app_options.h"
#include "chart_styles.h"
#include "core_bridge.h"
#include "graphics_api.h"
#include "maplibre/style/style.h"
#include "window_properties.h"
#include "window_support.h"

Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

namespace {

struct Shown {
  QString text;
  bool plain = false;
};

// The texts shown inside an item, visible ones only, depth first.
void shownTexts(QQuickItem* item, QList<Shown>& out) {
  if (!item->isVisible()) return;
  if (item->metaObject()->indexOfProperty("textFormat") >= 0)
    out.append({item->property("text").toString(), item->property("textFormat").toInt() == 0});  // Text.PlainText
  for (QQuickItem* child : item->childItems()) shownTexts(child, out);
}

// The first shown text that holds `part`, or null.
const Shown* holding(const QList<Shown>& shown, const QString& part) {
  for (const Shown& s : shown)
    if (s.text.contains(part)) return &s;
  return nullptr;
}

struct Spot {
  const char* what;
  double lat, lon;
  QStringList expected;  // texts that must be shown, each a whole text or a part of one
};

}  // namespace

class ExplainTapTest : public QObject {
  Q_OBJECT

  QTemporaryDir work_;
  std::unique_ptr<CoreBridge> core_;
  std::unique_ptr<ChartStyles> styles_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QQuickWindow* window_ = nullptr;
  QString pictures_;

  QObject* chartView() { return window_->property("chartView").value<QObject*>(); }
  QQuickItem* panel() { return window_->property("explainPanelItem").value<QQuickItem*>(); }

  void showSpotAt(double lat, double lon, double across) {
    // The spot a little right of the middle, clear of the panel at the left.
    QObject* view = chartView();
    QObject* map = view->property("map").value<QObject*>();
    map->setProperty("coordinate", QVariantList{lat, lon});
    map->setProperty("zoomLevel", 15.0);
    double w = view->property("width").toDouble(), h = view->property("height").toDouble();
    QVariant centre;
    QMetaObject::invokeMethod(view, "screenToLatLon", Q_RETURN_ARG(QVariant, centre), Q_ARG(QVariant, w / 2 - across * w),
                              Q_ARG(QVariant, h / 2));
    if (centre.userType() == qMetaTypeId<QJSValue>()) centre = centre.value<QJSValue>().toVariant();
    map->setProperty("coordinate", centre.toList());
  }

  QPointF onWindow(double lat, double lon) {
    QVariant p;
    QObject* view = chartView();
    QMetaObject::invokeMethod(view, "latLonToScreen", Q_RETURN_ARG(QVariant, p), Q_ARG(QVariant, lat), Q_ARG(QVariant, lon));
    return qobject_cast<QQuickItem*>(view)->mapToScene(p.toPointF());
  }

  // Two grabs alike in a row: the tiles under the panel have been painted.
  QImage settledPicture() { return ::settledPicture(window_, 20000, 400); }

  void save(const QString& name) {
    if (pictures_.isEmpty()) return;
    QImage picture = settledPicture();
    QVERIFY(picture.save(pictures_ + "/" + name + ".png"));
  }

 private slots:
  void initTestCase() {
    QVERIFY(work_.isValid());
    QQuickWindow::setGraphicsApi(graphicsApiForRenderer());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(work_.filePath("runtime")));
    QDir().mkpath(work_.filePath("runtime"));
    QFile::setPermissions(work_.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    pictures_ = qEnvironmentVariable("NAVORIN_PICTURE_FOLDER");

    // The cell as the chart manager installs it: its folder under "cells".
    const QString shared = qEnvironmentVariable("NAVORIN_SHARED_DATA");
    QDir source(shared + "/enc/US4MD81M");
    QVERIFY2(source.exists(), "NAVORIN_SHARED_DATA does not hold enc/US4MD81M");
    const QString charts = work_.filePath("charts"), data = work_.filePath("data");
    QVERIFY(QDir().mkpath(charts + "/cells/US4MD81M"));
    QVERIFY(QDir().mkpath(data));
    for (const QString& f : source.entryList({"US4MD81M.0*"}, QDir::Files))
      QVERIFY(QFile::copy(source.filePath(f), charts + "/cells/US4MD81M/" + f));

    navorin::maplibre::add_known_folder(QDir(data).absolutePath().toStdString());
    navorin::maplibre::add_known_folder(QDir(charts).absolutePath().toStdString());
    styles_ = std::make_unique<ChartStyles>(data, charts);
    core_ = std::make_unique<CoreBridge>();
    const QString settings = work_.filePath("settings.db");
    core_->settingsOpen(settings);
    // A user who has read the first-run notice and answered the boat Wi-Fi question: the
    // blocking layers stay away from the taps.
    core_->setSetting("app.notice_accepted", true);
    core_->setSetting("connections.boat_wifi_asked", true);
    core_->chartsOpen(charts);

    QCommandLineParser parser;
    parser.addOptions(navorinOptions());
    QVERIFY(parser.parse({"navorin", "--size", "1280x800", "--view", "38.93,-76.45,15"}));
    WindowStart start;
    start.blank = blankStyle(data);
    start.chartStyles = styles_.get();
    start.core = core_.get();
    start.startPage = "chart";
    start.settingsFile = settings;
    start.chartsFolder = charts;
    start.dataFolder = data;
    engine_ = std::make_unique<QQmlApplicationEngine>();
    window_ = loadMainWindow(*engine_, parser, start);
    QVERIFY(window_);
    QVERIFY(QTest::qWaitForWindowExposed(window_));
    // The core builds the chart set from the installed cell; the window then shows it.
    QTRY_VERIFY_WITH_TIMEOUT(!window_->property("chartsetName").toString().isEmpty(), 180000);
    QObject* map = chartView()->property("map").value<QObject*>();
    QTRY_VERIFY_WITH_TIMEOUT(map->property("styleLoaded").toBool(), 20000);
  }

  void cleanupTestCase() {
    if (core_) core_->finish(10000);
    // Private folders and files of the run are read-only to others and some to us too.
    QDirIterator it(work_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString f = it.next();
      QFile::setPermissions(f, QFile::permissions(f) | QFileDevice::WriteOwner | QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
  }

  void tapExplainsTheSpot_data() {
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("picture");
    // The light on its beacon at the mouth of Fishing Creek: its name and its character.
    QTest::newRow("light") << 38.9273839 << -76.4632436
                           << QStringList{"Red starboard-side beacon", "“Fishing Creek - Oyster Creek Light 6”",
                                          "Light: flashes red every 4 seconds (Fl R 4s)."}
                           << "explain-light";
    // The buoy off the harbour: its colour and its shape.
    QTest::newRow("buoy") << 38.9418108 << -76.4261103
                          << QStringList{"Red starboard-side buoy", "“Annapolis Harbor Lighted Buoy 2”", "Shape: a pillar."}
                          << "explain-buoy";
  }
  void tapExplainsTheSpot() {
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QStringList, expected);
    QFETCH(QString, picture);
    for (QSize size : {QSize(1280, 800), QSize(800, 480)}) {
      window_->resize(size);
      QTRY_COMPARE(window_->contentItem()->width(), double(size.width()));
      window_->setProperty("tapAt", QVariant());
      QTRY_VERIFY(!panel()->isVisible());
      showSpotAt(lat, lon, 0.2);
      const QPointF at = onWindow(lat, lon);
      QVERIFY(at.x() > panel()->property("width").toDouble() + 24 && at.x() < size.width());
      QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, at.toPoint());
      // The core answers the tap: the panel opens with the chart's words.
      QTRY_VERIFY_WITH_TIMEOUT(panel()->isVisible(), 20000);
      QList<Shown> shown;
      QTRY_VERIFY_WITH_TIMEOUT((shown.clear(), shownTexts(panel(), shown), holding(shown, expected.first()) != nullptr), 10000);
      QStringList all;
      for (const Shown& s : shown) all.append(s.text);
      // The chart's words, each shown as it stands (never as markup), and the core's position
      // of the spot in the header.
      for (const QString& text : expected) {
        const Shown* s = holding(shown, text);
        QVERIFY2(s, qPrintable(text + " not in: " + all.join(" | ")));
        QVERIFY2(s->plain, qPrintable(text));
      }
      QVERIFY2(shown.first().text.contains("′ N") && shown.first().plain, qPrintable(shown.first().text));
      const QString tag = picture + "-" + QString::number(size.width()) + "x" + QString::number(size.height());
      save(tag + "-day");
      core_->setSetting("display.palette", "night");
      QTRY_COMPARE(window_->property("palette").toString(), QString("night"));
      QVERIFY(panel()->isVisible());
      save(tag + "-night");
      core_->setSetting("display.palette", "day");
      QTRY_COMPARE(window_->property("palette").toString(), QString("day"));
    }
  }
};

QTEST_MAIN(ExplainTapTest)
#include "explain_tap_test.moc"
