// The boat's own screen, looked over as a sailor meets it: every tile kind at its smallest,
// usual and largest size, the Settings page's sections and the dashboard, at 800x480 and
// 1280x800, by day, dusk and night, in the main window over the real core with a boat sailing
// (a replayed NMEA 0183 log on loopback). Fails on words cut or outside their tile, texts over
// texts, controls out of reach or under 48 px at 800x480, and faint text (see screen_audit.h).
// What is found and left stands in screen_known.txt with its reason.
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QJSValue>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <functional>
#include <memory>

#include "app_options.h"
#include "chart_styles.h"
#include "core_bridge.h"
#include "graphics_api.h"
#include "maplibre/style/style.h"
#include "replay_server.h"
#include "screen_audit.h"
#include "window_properties.h"
#include "window_support.h"

Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

namespace {

QVariant plain(const QVariant& v) { return v.userType() == qMetaTypeId<QJSValue>() ? v.value<QJSValue>().toVariant() : v; }

struct Kind {
  QString type;
  int minW, minH, w, h;
  QVariantMap more;
};

// What a tile of a kind shows, where a kind needs more than its type to show anything.
const QHash<QString, QVariantMap>& moreByKind() {
  static const QHash<QString, QVariantMap> more{
      {"number", {{"path", "navigation.speedOverGround"}}},
      {"percent", {{"path", "environment.plotter.cpu.utilisation"}}},
      {"wind", {{"shape", "dial"}, {"source", "both"}}},
      {"direction", {{"path", "navigation.headingMagnetic"}, {"also", "navigation.courseOverGroundTrue"}}},
      {"bars", {{"paths", QVariantList{"environment.plotter.cpu.utilisation", "environment.plotter.memory.utilisation"}}}},
      {"engine", {{"paths", QVariantList{"revolutions", "temperature", "oilPressure"}}}},
      {"clock", {{"shape", "boat"}}},
      {"sun", {{"zone", "boat"}}},
      {"moon", {{"zone", "boat"}}},
      {"sunpath", {{"zone", "boat"}}},
      {"daylight", {{"zone", "boat"}}},
      {"text", {{"text", "Fenders in before the lock"}}},
  };
  return more;
}

// Every tile kind of the layout's table (qml/js/DashLayout.js), with its smallest and usual size
// and what it shows: a new kind is looked over without a line here.
QList<Kind> kinds(QQmlEngine& engine) {
  QQmlComponent c(&engine);
  c.setData("import QtQml\nimport \"qrc:/qt/qml/Navorin/js/DashLayout.js\" as L\n"
            "QtObject { property var table: L.KIND_TABLE }",
            QUrl("qrc:/screen_check_kinds.qml"));
  std::unique_ptr<QObject> o(c.create());
  QList<Kind> out;
  if (!o) return out;
  for (const QVariant& row : plain(o->property("table")).toList()) {
    const QVariantList r = row.toList();
    const QString type = r.value(0).toString();
    out << Kind{type, r.value(1).toInt(), r.value(2).toInt(), r.value(3).toInt(), r.value(4).toInt(), moreByKind().value(type)};
  }
  return out;
}

struct Board {
  QString id;
  QVariantList tiles;
  QStringList names;
};

// The tiles of one size packed in rows onto boards of the screen's own grid.
QList<Board> pack(const QList<Kind>& kinds, const QString& size, int cols, int rows) {
  QList<Board> out;
  Board b;
  int x = 0, y = 0, rowH = 0, n = 0;
  auto flush = [&] {
    if (b.tiles.isEmpty()) return;
    b.id = QStringLiteral("%1%2").arg(size).arg(out.size());
    out << b;
    b = Board();
    x = y = rowH = 0;
  };
  for (const Kind& k : kinds) {
    int w = k.w, h = k.h;
    if (size == "min") w = k.minW, h = k.minH;
    if (size == "max") w = std::max(k.w, cols / 2), h = rows;
    w = std::min(w, cols), h = std::min(h, rows);
    if (x + w > cols) { x = 0; y += rowH; rowH = 0; }
    if (y + h > rows) flush();
    QVariantMap t = k.more;
    t.insert({{"id", QStringLiteral("t%1").arg(n++)}, {"type", k.type}, {"x", x}, {"y", y}, {"w", w}, {"h", h}});
    b.tiles << t;
    b.names << k.type;
    x += w;
    rowH = std::max(rowH, h);
  }
  flush();
  return out;
}

}  // namespace

class ScreenCheckTest : public QObject {
  Q_OBJECT

  QTemporaryDir work_;
  std::unique_ptr<Replay> replay_;
  std::unique_ptr<CoreBridge> core_;
  std::unique_ptr<ChartStyles> styles_;
  std::unique_ptr<QQmlApplicationEngine> engine_;
  QQuickWindow* window_ = nullptr;
  QString pictures_;
  audit::Known known_;
  QStringList found_;   // findings not in the known list
  QStringList seen_;    // every finding, known or not
  bool keepNotice_ = false;  // the notice shown is part of the scene
  QStringList parts_;   // NAVORIN_SCREEN_PARTS: the parts of the check to run ("tiles,settings"); all when empty

  bool runs(const QString& part) const { return parts_.isEmpty() || parts_.contains(part); }

  QObject* page() { return window_->property("dashboardsItem").value<QObject*>(); }

  void setPalette(const QString& p) {
    core_->setSetting("display.palette", p);
    QTRY_COMPARE_WITH_TIMEOUT(window_->property("palette").toString(), p, 15000);
  }
  void setScreen(int w, int h) {
    window_->resize(w, h);
    QTRY_COMPARE_WITH_TIMEOUT(window_->width(), w, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(window_->height(), h, 15000);
  }
  // Every screen and palette in turn, with `show` bringing up what is looked at, named `what`
  // (again each time, as a change of size or palette may close it).
  void eachScreen(const QString& what, const std::function<void()>& show, bool picture, const QString& context = {}) {
    for (const QSize screen : {QSize(800, 480), QSize(1280, 800)}) {
      setScreen(screen.width(), screen.height());
      const QString sz = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
      for (const QString palette : {"day", "dusk", "night"}) {
        setPalette(palette);
        show();
        if (QTest::currentTestFailed()) return;
        audit::Options o;
        o.layout = palette == "day";
        o.night = palette == "night";
        o.smallestTarget = screen.width() == 800 ? 48 : 0;
        look(QStringLiteral("%1 %2 %3").arg(sz, palette, what), o, picture, context);
      }
    }
  }
  QQuickItem* item(const char* name) { return window_->property(name).value<QQuickItem*>(); }
  // The shown items whose objectName starts with `name`, in the window's item tree.
  QList<QQuickItem*> shownNamed(const QString& name) {
    audit::Walk walk;
    walk.add(window_->contentItem());
    QList<QQuickItem*> out;
    for (QQuickItem* i : walk.items)
      if (i->objectName().startsWith(name) && audit::shown(i)) out << i;
    return out;
  }
  QPointF boat() { return {core_->latitude(), core_->longitude()}; }
  // The Chart page near the boat, close enough in to tell a route's points apart.
  void onChart() {
    window_->setProperty("page", "chart");
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("chartShown").toBool(), 10000);
    auto* chart = window_->property("chartView").value<QQuickItem*>();
    QVERIFY(chart);
    QMetaObject::invokeMethod(chart, "followAgain");
    window_->property("map").value<QObject*>()->setProperty("zoomLevel", 13.0);
    QTRY_VERIFY_WITH_TIMEOUT(!chart->property("gliding").toBool(), 15000);
  }
  void closeChartParts() {
    window_->setProperty("tapAt", QVariant());
    window_->setProperty("layersOpen", false);
    window_->setProperty("speedDialogOpen", false);
    window_->setProperty("estimatesOpen", false);
    window_->setProperty("routeNameOpen", false);
    window_->setProperty("watchedShips", QVariantList());
    window_->setProperty("tideOpen", false);
  }

  // Audits what the window shows now; `where` names it in the messages and pictures.
  void look(const QString& where, const audit::Options& o, bool picture, const QString& context = {}) {
    // A passing notice (the dead chart server on this machine) goes first: it is meant to lie
    // over. One that comes while the picture settles is waited out too, unless the notice is
    // what is looked at.
    QImage img;
    for (int tries = 0; tries < 3 && keepNotice_; ++tries) {
      img = ::settledPicture(window_, 900, 150);
      if (!window_->property("noticeText").toString().isEmpty()) break;
    }
    for (int tries = 0; tries < 3 && !keepNotice_; ++tries) {
      QTRY_VERIFY_WITH_TIMEOUT(window_->property("noticeText").toString().isEmpty(), 20000);
      img = ::settledPicture(window_, 900, 150);
      if (window_->property("noticeText").toString().isEmpty()) break;
    }
    if (picture && !pictures_.isEmpty()) img.save(pictures_ + "/screen-" + QString(where).replace(' ', '-') + ".png");
    for (const audit::Finding& f : audit::check(window_, img, o)) {
      const QString line = where + ": " + f.key + (f.more.isEmpty() ? "" : "  [" + f.more + "]");
      // The screen, what is being done (as "editing") when it matters, then the finding.
      const QString key = where.section(' ', 0, 0) + " " + (context.isEmpty() ? "" : context + " ") + f.key;
      // Told once a palette: a colour that fails in one palette says nothing of another's.
      const QString once = where.section(' ', 1, 1) + " " + key;
      if (seen_.contains(once)) continue;
      seen_ << once;
      if (!known_.has(key)) found_ << line;
    }
  }

 private slots:
  void initTestCase() {
    QVERIFY(work_.isValid());
    // What lies under the hour labels and the sun's and tide's words hangs on the time of day:
    // the wall clock starts at one moment and goes on from there (fixed_clock.cpp).
    const QByteArray fixedAt = qgetenv("NAVORIN_FIXED_CLOCK");
    if (!fixedAt.isEmpty()) {
      const qint64 first = QDateTime::currentMSecsSinceEpoch();
      QVERIFY(first >= fixedAt.toLongLong() * 1000 && first < fixedAt.toLongLong() * 1000 + 5000);
      QTest::qWait(1100);
      const qint64 later = QDateTime::currentMSecsSinceEpoch();
      QVERIFY2(later - first >= 1000 && later - first < 60000, "the wall clock goes on from its moment");
    } else {
      qWarning("NAVORIN_FIXED_CLOCK is not set: what is found may depend on the time of day");
    }
    QQuickWindow::setGraphicsApi(graphicsApiForRenderer());
    useOwnRuntimeFolder(work_);
    pictures_ = qEnvironmentVariable("NAVORIN_PICTURE_FOLDER");
    parts_ = qEnvironmentVariable("NAVORIN_SCREEN_PARTS").split(',', Qt::SkipEmptyParts);
    const QString source = qEnvironmentVariable("NAVORIN_SOURCE_DIR");
    known_.load(source + "/tests/frontend/screen_known.txt");
    replay_ = std::make_unique<Replay>(source + "/tests/data/nmea0183/bundg_zeus_9.nmea");
    QVERIFY(replay_->lines() > 1000);
    QVERIFY(replay_->listen());
    const QString charts = work_.filePath("charts"), data = work_.filePath("data");
    QVERIFY(QDir().mkpath(charts) && QDir().mkpath(data));
    navorin::maplibre::add_known_folder(QDir(data).absolutePath().toStdString());
    styles_ = std::make_unique<ChartStyles>(data, charts);
    core_ = std::make_unique<CoreBridge>();
    core_->settingsOpen(work_.filePath("settings.db"));
    core_->setSetting("app.notice_accepted", true);
    core_->setSetting("connections.boat_wifi_asked", true);
    core_->chartsOpen(charts);
    engine_ = std::make_unique<QQmlApplicationEngine>();
    window_ = openWindowOverCore(*engine_, *core_, *styles_, work_.filePath("settings.db"), charts, data, replay_->port());
    QVERIFY(window_);
    if (!fixedAt.isEmpty()) {
      const qint64 shown = qint64(window_->property("clockNow").toDouble()) - fixedAt.toLongLong() * 1000;
      QVERIFY2(shown >= 0 && shown < 600000, "the window's clock starts from the test's moment");
    }
    page()->setProperty("pixelDensity", 96 / 25.4);
    QTRY_VERIFY_WITH_TIMEOUT(core_->boatValues().size() > 4, 20000);
    // The dead chart server's notice passes first.
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("noticeText").toString().isEmpty(), 15000);
  }

  void cleanupTestCase() {
    engine_.reset();
    if (core_) core_->finish(10000);
  }

  // Every tile kind at three sizes on both screens, in the three palettes.
  void tiles() {
    if (!runs("tiles")) QSKIP("not among the parts to run");
    const QList<Kind> table = kinds(*engine_);
    QStringList types;
    for (const Kind& k : table) types << k.type;
    QVERIFY2(types.contains("chart") && types.contains("welcome"), "the layout's table of kinds is read");
    for (const QString& t : moreByKind().keys()) QVERIFY2(types.contains(t), qPrintable(t + " is a kind of the table"));
    for (const QSize screen : {QSize(800, 480), QSize(1280, 800)}) {
      setScreen(screen.width(), screen.height());
      setPalette("day");
      window_->setProperty("page", "dashboard");
      const QVariantMap grid = plain(page()->property("screenGrid")).toMap();
      const int cols = grid.value("cols").toInt(), rows = grid.value("rows").toInt();
      QVERIFY(cols > 5 && rows > 3);
      const QString sz = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
      for (const QString size : {"min", "usual", "max"}) {
        const QList<Board> boards = pack(table, size, cols, rows);
        QVariantList list;
        for (const Board& b : boards)
          list << QVariantMap{{"id", b.id}, {"name", b.id},
                              {"layouts", QVariantList{QVariantMap{{"cols", cols}, {"rows", rows}, {"tiles", b.tiles}}}}};
        core_->setSetting("dashboards.list", list);
        for (const QString palette : {"day", "dusk", "night"}) {
          setPalette(palette);
          for (const Board& b : boards) {
            QMetaObject::invokeMethod(page(), "showDash", Q_ARG(QVariant, b.id));
            QTRY_COMPARE_WITH_TIMEOUT(plain(page()->property("dash")).toMap().value("id").toString(), b.id, 15000);
            QTRY_COMPARE_WITH_TIMEOUT(page()->property("tileRepeater").value<QObject*>()->property("count").toInt(), int(b.tiles.size()), 15000);
            // The board has slid into place.
            QTRY_COMPARE_WITH_TIMEOUT(page()->property("swipe").toReal(), 0.0, 15000);
            audit::Options o;
            o.layout = palette == "day";
            o.smallestTarget = screen.width() == 800 ? 48 : 0;
            look(QStringLiteral("%1 %2 %3 %4").arg(sz, palette, size, b.id), o, b.id.endsWith('0'));
          }
        }
      }
    }
  }

  // The Settings page, section by section, on both screens and in the three palettes.
  void settings() {
    if (!runs("settings")) QSKIP("not among the parts to run");
    window_->setProperty("page", "settings");
    QObject* sp = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((sp = window_->property("settingsPage").value<QObject*>()) != nullptr, 10000);
    const QVariantList sections = plain(sp->property("sections")).toList();
    QVERIFY(sections.size() >= 6);
    for (const QSize screen : {QSize(800, 480), QSize(1280, 800)}) {
      setScreen(screen.width(), screen.height());
      const QString sz = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
      for (const QString palette : {"day", "dusk", "night"}) {
        setPalette(palette);
        window_->setProperty("page", "settings");
        QTRY_VERIFY2_WITH_TIMEOUT((sp = window_->property("settingsPage").value<QObject*>()) && sp->property("visible").toBool(),
                                  qPrintable("the Settings page is shown, page " + window_->property("page").toString()), 10000);
        for (const QVariant& s : sections) {
          const QString id = s.toMap().value("id").toString();
          sp->setProperty("section", id);
          audit::Options o;
          o.layout = palette == "day";
          o.smallestTarget = screen.width() == 800 ? 48 : 0;
          // The Charts section is the chart manager's page.
          const QString shown = window_->property("page").toString() == "settings" ? "settings" : window_->property("page").toString();
          look(QStringLiteral("%1 %2 %3 %4").arg(sz, palette, shown, id), o, id == "boat" || id == "display" || id == "charts");
          window_->setProperty("page", "settings");
        }
      }
    }
    window_->setProperty("page", "dashboard");
  }

  // The Chart page with the boat sailing: its cards and banners, the tapped spot's panel with
  // its tide, current and wind cards, the layers card, the watched ships and the route bar.
  void chartPage() {
    if (!runs("chart")) QSKIP("not among the parts to run");
    onChart();
    eachScreen(QStringLiteral("chart plain"), [&] { onChart(); closeChartParts(); }, true);
    // The spot under the boat tapped: the panel explains it, with the tide and current there.
    eachScreen(QStringLiteral("chart tapped"), [&] {
      onChart();
      closeChartParts();
      const QPointF b = boat();
      QMetaObject::invokeMethod(window_, "explainSpot", Q_ARG(QVariant, b.x()), Q_ARG(QVariant, b.y() + 0.002));
      window_->setProperty("tideOpen", true);
      QTRY_VERIFY_WITH_TIMEOUT(window_->property("explainShown").toBool(), 15000);
      QTRY_VERIFY_WITH_TIMEOUT(item("explainPanelItem")->isVisible(), 15000);
    }, true);
    eachScreen(QStringLiteral("chart layers"), [&] {
      onChart();
      closeChartParts();
      window_->setProperty("layersOpen", true);
    }, true);
    // The ships the replay's AIS gives, watched.
    const QVariantList ships = core_->property("shipList").toList();
    if (!ships.isEmpty()) {
      QVariantList watched;
      for (const QVariant& v : ships.mid(0, 3)) watched << v.toMap().value("mmsi");
      eachScreen(QStringLiteral("chart watched"), [&] {
        onChart();
        closeChartParts();
        window_->setProperty("watchedShips", watched);
        QTRY_VERIFY_WITH_TIMEOUT(item("watchListItem")->isVisible(), 15000);
      }, true);
    } else {
      qInfo("the replay has no ships: the watch list is not looked at");
    }
    // A route of two legs ahead of the boat: the route bar, its settings and its name dialog.
    const QPointF b = boat();
    core_->routeClear();
    core_->routeAdd(b.x() + 0.01, b.y() + 0.01);
    core_->routeAdd(b.x() + 0.02, b.y() - 0.01);
    QTRY_VERIFY_WITH_TIMEOUT(item("routeBar")->isVisible(), 10000);
    eachScreen(QStringLiteral("chart route"), [&] { onChart(); closeChartParts(); }, true);
    eachScreen(QStringLiteral("dialog route-settings"), [&] {
      onChart();
      closeChartParts();
      window_->setProperty("estimatesOpen", true);
      QTRY_VERIFY_WITH_TIMEOUT(window_->property("routeDialog").value<QQuickItem*>()->isVisible(), 15000);
    }, true);
    eachScreen(QStringLiteral("dialog route-name"), [&] {
      onChart();
      closeChartParts();
      window_->setProperty("estimatesOpen", true);
      QMetaObject::invokeMethod(window_, "askRouteName");
      QTRY_VERIFY_WITH_TIMEOUT(window_->property("routeNameDialog").value<QQuickItem*>()->isVisible(), 15000);
    }, true);
    closeChartParts();
    core_->routeClear();
  }

  // The Chart page's dialogs: the speed, a marker's drop, a saved track, the first-run notice.
  void chartDialogs() {
    if (!runs("dialogs")) QSKIP("not among the parts to run");
    onChart();
    eachScreen(QStringLiteral("dialog speed"), [&] {
      onChart();
      closeChartParts();
      window_->setProperty("speedDialogOpen", true);
      QTRY_VERIFY_WITH_TIMEOUT(window_->property("speedDialog").value<QQuickItem*>()->isVisible(), 15000);
    }, true);
    eachScreen(QStringLiteral("dialog marker-drop"), [&] {
      onChart();
      closeChartParts();
      const QPointF b = boat();
      QMetaObject::invokeMethod(window_, "openMarkerPick", Q_ARG(QVariant, QVariant(QVariantList{b.x() + 0.003, b.y()})));
      QTRY_VERIFY_WITH_TIMEOUT(item("markerDialog")->isVisible(), 15000);
    }, true);
    if (QQuickItem* m = item("markerDialog")) m->setProperty("visible", false);
    // A track recorded as the boat sails, stopped: its saved dialog.
    core_->trackStart();
    QTRY_VERIFY_WITH_TIMEOUT(core_->trackRecording().value("points").toInt() >= 2, 30000);
    core_->trackStop(0);
    QTRY_VERIFY_WITH_TIMEOUT(!core_->tracks().isEmpty(), 10000);
    const QString track = core_->tracks().last().toMap().value("id").toString();
    eachScreen(QStringLiteral("dialog track-saved"), [&] {
      onChart();
      closeChartParts();
      QMetaObject::invokeMethod(window_, "openTrackNamed", Q_ARG(QVariant, track));
      QTRY_VERIFY_WITH_TIMEOUT(item("trackSavedDialog")->isVisible(), 15000);
    }, true);
    if (QQuickItem* d = item("trackSavedDialog")) d->setProperty("visible", false);
    core_->setSetting("app.notice_accepted", false);
    eachScreen(QStringLiteral("dialog first-run"), [&] {
      onChart();
      QTRY_VERIFY_WITH_TIMEOUT(item("firstRunNotice")->isVisible(), 15000);
    }, true);
    core_->setSetting("app.notice_accepted", true);
    QTRY_VERIFY_WITH_TIMEOUT(!item("firstRunNotice")->isVisible(), 15000);
  }

  // The dashboard being edited (its tiles' ✕ and resize squares), a tile's setup, the style
  // and Move view dialogs, on a board of usual tiles.
  void dashboardEditing() {
    if (!runs("editing")) QSKIP("not among the parts to run");
    window_->setProperty("page", "dashboard");
    const QVariantMap grid = plain(page()->property("screenGrid")).toMap();
    const QList<Board> boards = pack(kinds(*engine_), "usual", grid.value("cols").toInt(), grid.value("rows").toInt());
    QVERIFY(!boards.isEmpty());
    const Board& b = boards.first();
    core_->setSetting("dashboards.list", QVariantList{QVariantMap{
        {"id", "edit"}, {"name", "Edit"},
        {"layouts", QVariantList{QVariantMap{{"cols", grid.value("cols")}, {"rows", grid.value("rows")}, {"tiles", b.tiles}}}}}});
    const QString tile = b.tiles.value(1).toMap().value("id").toString();
    auto board = [&](const char* flag, const QVariant& value) {
      window_->setProperty("page", "dashboard");
      QMetaObject::invokeMethod(page(), "closeDialogs");
      QMetaObject::invokeMethod(page(), "showDash", Q_ARG(QVariant, QStringLiteral("edit")));
      QTRY_COMPARE_WITH_TIMEOUT(plain(page()->property("dash")).toMap().value("id").toString(), QStringLiteral("edit"), 15000);
      QTRY_COMPARE_WITH_TIMEOUT(page()->property("swipe").toReal(), 0.0, 15000);
      page()->setProperty("editing", true);
      if (flag) page()->setProperty(flag, value);
    };
    eachScreen(QStringLiteral("dashboard editing"), [&] { board(nullptr, {}); }, true, QStringLiteral("editing"));
    eachScreen(QStringLiteral("dialog tile-setup"), [&] {
      board(nullptr, {});
      QMetaObject::invokeMethod(page(), "openTile", Q_ARG(QVariant, tile));
      QTRY_VERIFY_WITH_TIMEOUT(page()->property("setup").value<QQuickItem*>() &&
                               page()->property("setup").value<QQuickItem*>()->isVisible(), 15000);
    }, true);
    eachScreen(QStringLiteral("dialog style"), [&] { board("styleOpen", true); }, true);
    eachScreen(QStringLiteral("dialog move-view"), [&] {
      board("viewPicking", true);
      QTRY_VERIFY_WITH_TIMEOUT(page()->property("moveView").value<QQuickItem*>()->isVisible(), 15000);
    }, true);
    QMetaObject::invokeMethod(page(), "closeDialogs");
    page()->setProperty("editing", false);
  }

  // What comes up now and then over a page: an alarm card alone and with the notice that its
  // sound can't be heard, the route bar being followed beside an open tap panel, a connection's
  // signal bars, and every page of Add a tile with its pictures of the tiles.
  void nowAndThen() {
    if (!runs("alarm")) QSKIP("not among the parts to run");
    onChart();
    closeChartParts();
    // The countdown timer run out sounds the alarm, on the alarm card.
    core_->timerSet(1);
    core_->timerStart();
    QTRY_VERIFY_WITH_TIMEOUT(item("shipAlarmCard")->isVisible(), 20000);
    eachScreen(QStringLiteral("alarm card"), [&] { onChart(); closeChartParts(); }, true);
    // On the dashboard over a board of its own, empty: the card lies over the page.
    window_->setProperty("page", "dashboard");
    const QVariantMap grid = plain(page()->property("screenGrid")).toMap();
    core_->setSetting("dashboards.list", QVariantList{QVariantMap{
        {"id", "add"}, {"name", "Add"},
        {"layouts", QVariantList{QVariantMap{{"cols", grid.value("cols")}, {"rows", grid.value("rows")}, {"tiles", QVariantList{}}}}}}});
    auto onBoard = [&] {
      window_->setProperty("page", "dashboard");
      QTRY_VERIFY_WITH_TIMEOUT(QMetaObject::invokeMethod(page(), "showDash", Q_ARG(QVariant, QStringLiteral("add"))) &&
                               plain(page()->property("dash")).toMap().value("id").toString() == QStringLiteral("add"), 15000);
      QTRY_COMPARE_WITH_TIMEOUT(page()->property("swipe").toReal(), 0.0, 15000);
    };
    eachScreen(QStringLiteral("alarm dashboard"), [&] {
      onBoard();
      QTRY_VERIFY_WITH_TIMEOUT(item("shipAlarmCard")->isVisible(), 15000);
    }, true);
    // The notice that no sound is heard comes as the alarm sounds, at the top of the page.
    const QString fault = core_->alarmSoundFault().isEmpty()
        ? QStringLiteral("The alarm can't be heard: the sound player failed (is there a sound device?).") : core_->alarmSoundFault();
    auto withNotice = [&](const char* on) {
      if (QString(on) == "chart") { onChart(); closeChartParts(); } else onBoard();
      QMetaObject::invokeMethod(window_, "showNotice", Q_ARG(QVariant, fault));
      QTRY_VERIFY_WITH_TIMEOUT(item("shipAlarmCard")->isVisible(), 15000);
    };
    keepNotice_ = true;
    eachScreen(QStringLiteral("alarm notice"), [&] { withNotice("chart"); }, true);
    eachScreen(QStringLiteral("alarm notice-dashboard"), [&] { withNotice("dashboard"); }, true);
    // With the notice up, it lies clear of the card and a tap on Silence silences the alarm.
    setScreen(800, 480);
    setPalette("day");
    withNotice("chart");
    QQuickItem* card = item("shipAlarmCard");
    QQuickItem* chip = item("noticeChip");
    QTRY_VERIFY_WITH_TIMEOUT(chip->isVisible(), 5000);
    QVERIFY2(!audit::sceneBox(chip).intersects(audit::sceneBox(card)), "the notice lies clear of the alarm card");
    QQuickItem* silence = nullptr;
    for (QQuickItem* i : card->findChildren<QQuickItem*>())
      if (i->property("text").toString() == "Silence" && audit::shown(i)) silence = i;
    QVERIFY(silence);
    QTest::mouseClick(window_, Qt::LeftButton, {}, audit::sceneBox(silence).center().toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(!core_->alarm().value("sounding").toBool(), 10000);
    keepNotice_ = false;
    core_->alarmsSilence();
    core_->timerReset();
    QTRY_VERIFY_WITH_TIMEOUT(!item("shipAlarmCard")->isVisible(), 15000);

    // A route followed, the spot beside the boat tapped: the bar gives way to the panel.
    const QPointF b = boat();
    core_->routeClear();
    core_->routeAdd(b.x() + 0.01, b.y() + 0.01);
    core_->routeAdd(b.x() + 0.02, b.y() - 0.01);
    core_->routeFollow(true);
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("routeFollowing").toBool(), 10000);
    eachScreen(QStringLiteral("chart following-tapped"), [&] {
      onChart();
      closeChartParts();
      QMetaObject::invokeMethod(window_, "explainSpot", Q_ARG(QVariant, boat().x()), Q_ARG(QVariant, boat().y() + 0.002));
      QTRY_VERIFY_WITH_TIMEOUT(item("explainPanelItem")->isVisible(), 15000);
      QTRY_VERIFY_WITH_TIMEOUT(item("routeBar")->isVisible(), 15000);
    }, true);
    closeChartParts();
    core_->routeFollow(false);
    core_->routeClear();

    // A GPS receiver on the boat's network as a connection of the list, receiving fixes: its
    // card with the signal bars.
    Replay gps(qEnvironmentVariable("NAVORIN_SOURCE_DIR") + "/tests/data/nmea0183/ublox-zed-f9p-nmea.nmea", 4);
    QVERIFY(gps.listen());
    core_->connectionAdd("127.0.0.1", gps.port(), "GPS receiver");
    eachScreen(QStringLiteral("settings connections"), [&] {
      window_->setProperty("page", "settings");
      QObject* sp = nullptr;
      QTRY_VERIFY_WITH_TIMEOUT((sp = window_->property("settingsPage").value<QObject*>()) && sp->property("visible").toBool(), 10000);
      sp->setProperty("section", "connections");
      QTRY_VERIFY2_WITH_TIMEOUT(!shownNamed("signalBars").isEmpty(),
                                qPrintable(QJsonDocument::fromVariant(core_->connections()).toJson(QJsonDocument::Compact)), 20000);
    }, true);
    for (const QVariant& c : core_->connectionList())
      if (c.toMap().value("name").toString() == "GPS receiver") core_->connectionRemove(c.toMap().value("id").toString());

    // Add a tile on the empty board: its first page, then each kind's page, with the tiles'
    // pictures.
    auto adding = [&](const QString& category) {
      onBoard();
      page()->setProperty("editing", true);
      page()->setProperty("addAt", QVariantMap{{"x", 0}, {"y", 0}});
      page()->setProperty("addCategory", category);
      QTRY_VERIFY_WITH_TIMEOUT(!shownNamed("addDialog").isEmpty(), 15000);
    };
    // The kinds' pages, from the first page's cards.
    adding(QString());
    QStringList categories{QString()};
    for (QQuickItem* c : shownNamed("addCard_")) categories << c->objectName().mid(8);
    QVERIFY(categories.size() > 5);
    for (const QString& c : categories)
      eachScreen(QStringLiteral("dialog add-%1").arg(c.isEmpty() ? QStringLiteral("tile") : c), [&] { adding(c); }, true);
    QMetaObject::invokeMethod(page(), "closeDialogs");
    page()->setProperty("editing", false);
  }

  // The chart manager with charts to get, with updates to get and asking before it removes,
  // over a chart state of the core's shape (no chart server is reached from here), and the
  // connections list with a connection in each state the core reports.
  void offersAndStates() {
    if (!runs("offers")) QSKIP("not among the parts to run");
    QQmlComponent c(engine_.get());
    c.setData("import QtQml\nQtObject {\n"
              "  property var charts: ({})\n  property string chartsCoverage: \"\"\n"
              "  function chartsSetArea(a, b, c, d) {}\n  function chartsRefresh() {}\n  function chartsGet() {}\n"
              "  function chartsCancel() {}\n  function chartsUpdateAll() {}\n  function chartsRemoveArea() {}\n"
              "  function chartsRemove(n) {}\n  function diskUse() { return ({}) }\n}",
              QUrl("qrc:/screen_check_charts.qml"));
    std::unique_ptr<QObject> state(c.create());
    QVERIFY2(state, qPrintable(c.errorString()));
    auto entry = [](const char* title, const char* status, int charts, double size) {
      return QVariantMap{{"title", title}, {"status", status}, {"charts", charts}, {"get_size", size}};
    };
    const QVariantList groups{
        QVariantMap{{"purpose", "Harbour"}, {"entries", QVariantList{entry("Annapolis Harbor", "current", 1, 0),
                                                                     entry("Baltimore Harbor", "update", 1, 1.2e6)}}},
        QVariantMap{{"purpose", "Approach"}, {"entries", QVariantList{entry("Chesapeake Bay - Annapolis", "missing", 2, 3.4e6),
                                                                      entry("Severn River", "cancelled", 1, 0)}}}};
    const QVariantMap base{{"groups", groups}, {"indicator", "green"}, {"indicator_text", "Up to date"},
                           {"remove_count", 2}, {"remove_size", 2.5e6}, {"installed_count", 2}, {"installed_size", 2.5e6},
                           {"chartset", "charts.mbtiles"}, {"last_error", ""}};
    QObject* manager = window_->property("charts").value<QObject*>();
    QVERIFY(manager);
    auto show = [&](const QVariantMap& more, bool confirm) {
      QVariantMap cs = base;
      for (auto it = more.begin(); it != more.end(); ++it) cs.insert(it.key(), it.value());
      state->setProperty("charts", cs);
      window_->setProperty("page", "charts");
      QTRY_VERIFY_WITH_TIMEOUT(manager->property("opened").toBool(), 10000);
      manager->setProperty("core", QVariant::fromValue(state.get()));
      manager->setProperty("listOpen", true);
      // The area it sends once the map stands closes a question: asked once it has.
      QTRY_VERIFY_WITH_TIMEOUT(!manager->property("areaTimer").value<QObject*>()->property("running").toBool(), 10000);
      manager->setProperty("confirmRemove", confirm);
    };
    const QVariantMap get{{"get_count", 3}, {"updates", 1}, {"get_size", 4.6e6}, {"action", "get"}};
    const QVariantMap update{{"get_count", 1}, {"updates", 1}, {"get_size", 1.2e6}, {"action", "update"},
                             {"indicator", "yellow"}, {"indicator_text", "1 update available"}};
    eachScreen(QStringLiteral("charts get"), [&] { show(get, false); }, true);
    QCOMPARE(manager->property("bar").value<QObject*>()->property("actionButton").value<QObject*>()->property("text").toString(), "Get");
    eachScreen(QStringLiteral("charts update-remove"), [&] { show(update, true); }, true);
    QCOMPARE(manager->property("bar").value<QObject*>()->property("actionButton").value<QObject*>()->property("text").toString(), "Update");
    QVERIFY(manager->property("panel").value<QObject*>()->property("confirmButton").value<QQuickItem*>()->isVisible());
    manager->setProperty("confirmRemove", false);
    window_->setProperty("page", "dashboard");
    QTRY_VERIFY_WITH_TIMEOUT(!manager->property("opened").toBool(), 10000);
    manager->setProperty("core", QVariant::fromValue(static_cast<QObject*>(core_.get())));

    // Connections receiving, connected with nothing said, saying only what can't be read,
    // refused, and switched off.
    Replay gps(qEnvironmentVariable("NAVORIN_SOURCE_DIR") + "/tests/data/nmea0183/ublox-zed-f9p-nmea.nmea", 4);
    QVERIFY(gps.listen());
    QTcpServer quiet, noise;
    QList<QTcpSocket*> noisy;
    QVERIFY(quiet.listen(QHostAddress::LocalHost) && noise.listen(QHostAddress::LocalHost));
    QTimer babble;
    connect(&noise, &QTcpServer::newConnection, [&] { while (noise.hasPendingConnections()) noisy << noise.nextPendingConnection(); });
    connect(&babble, &QTimer::timeout, [&] { for (QTcpSocket* k : noisy) k->write("\x01\x02garbled\xff\xfe\r\n"); });
    babble.start(200);
    QTcpServer gone;
    QVERIFY(gone.listen(QHostAddress::LocalHost));
    const quint16 refused = gone.serverPort();
    gone.close();
    core_->connectionAdd("127.0.0.1", gps.port(), "GPS receiver");
    core_->connectionAdd("127.0.0.1", quiet.serverPort(), "Quiet plotter");
    core_->connectionAdd("127.0.0.1", noise.serverPort(), "Garbled feed");
    core_->connectionAdd("127.0.0.1", refused, "Refused port");
    core_->connectionAdd("127.0.0.1", quiet.serverPort(), "Switched off");
    auto ids = [&] {
      QHash<QString, QString> out;
      for (const QVariant& v : core_->connectionList()) out.insert(v.toMap().value("name").toString(), v.toMap().value("id").toString());
      return out;
    };
    QTRY_COMPARE_WITH_TIMEOUT(ids().size() >= 5, true, 10000);
    core_->connectionSet(ids().value("Switched off"), QVariantMap{{"on", false}});
    auto statusOf = [&](const QString& name) {
      const QString id = ids().value(name);
      for (const QVariant& v : core_->connections())
        if (v.toMap().value("id").toString() == id) return v.toMap().value("status").toString();
      return QString();
    };
    const QHash<QString, QString> wanted{{"GPS receiver", "receiving"}, {"Quiet plotter", "silent"},
                                         {"Garbled feed", "unreadable"}, {"Refused port", "retrying"}};
    for (auto it = wanted.begin(); it != wanted.end(); ++it)
      QTRY_VERIFY2_WITH_TIMEOUT(statusOf(it.key()) == it.value(),
                                qPrintable(it.key() + ": " + QJsonDocument::fromVariant(core_->connections()).toJson(QJsonDocument::Compact)), 30000);
    eachScreen(QStringLiteral("settings connection-states"), [&] {
      window_->setProperty("page", "settings");
      QObject* sp = nullptr;
      QTRY_VERIFY_WITH_TIMEOUT((sp = window_->property("settingsPage").value<QObject*>()) && sp->property("visible").toBool(), 10000);
      sp->setProperty("section", "connections");
      QTRY_VERIFY_WITH_TIMEOUT(shownNamed("light").size() >= 5, 20000);
    }, true);
    for (const QString& name : wanted.keys() + QStringList{"Switched off"}) core_->connectionRemove(ids().value(name));
    babble.stop();
  }

  // All that was found and is not in the known list, one line each.
  void nothingNewFound() {
    qInfo("%d findings in all, %d not in screen_known.txt", int(seen_.size()), int(found_.size()));
    for (const QString& f : found_) qInfo("found: %s", qPrintable(f));
    QVERIFY2(found_.isEmpty(), qPrintable(QStringLiteral("%1 findings on the boat's screen").arg(found_.size())));
  }
};

QTEST_MAIN(ScreenCheckTest)
#include "screen_check_test.moc"
