// The boat's own screen, looked over as a sailor meets it: every tile kind at its smallest,
// usual and largest size, the Settings page's sections and the dashboard, at 800x480 and
// 1280x800, by day, dusk and night, in the main window over the real core with a boat sailing
// (a replayed NMEA 0183 log on loopback). Fails on words cut or outside their tile, texts over
// texts, controls out of reach or under 48 px at 800x480, and faint text (see screen_audit.h).
// What is found and left stands in screen_known.txt with its reason.
#include <QDir>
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

// Every tile kind with its smallest and usual size (as the layout's table has them) and what
// it shows.
QList<Kind> kinds() {
  const QVariantMap sog{{"path", "navigation.speedOverGround"}};
  return {
      {"chart", 6, 4, 8, 6, {}},
      {"number", 2, 2, 3, 2, sog},
      {"percent", 2, 2, 3, 2, {{"path", "environment.plotter.cpu.utilisation"}}},
      {"wind", 2, 2, 4, 4, {{"shape", "dial"}, {"source", "both"}}},
      {"direction", 2, 2, 4, 4, {{"path", "navigation.headingMagnetic"}, {"also", "navigation.courseOverGroundTrue"}}},
      {"bars", 3, 3, 6, 4, {{"paths", QVariantList{"environment.plotter.cpu.utilisation", "environment.plotter.memory.utilisation"}}}},
      {"position", 3, 2, 5, 3, {}},
      {"tide", 3, 3, 4, 4, {}},
      {"engine", 4, 2, 6, 3, {{"paths", QVariantList{"revolutions", "temperature", "oilPressure"}}}},
      {"battery", 3, 3, 4, 4, {}},
      {"anchor", 4, 4, 5, 5, {}},
      {"timeline", 6, 2, 12, 2, {}},
      {"clock", 2, 2, 3, 2, {{"shape", "boat"}}},
      {"sun", 3, 2, 4, 3, {{"zone", "boat"}}},
      {"moon", 3, 3, 4, 3, {{"zone", "boat"}}},
      {"sunpath", 3, 2, 5, 3, {{"zone", "boat"}}},
      {"daylight", 4, 2, 6, 2, {{"zone", "boat"}}},
      {"tidetimes", 3, 2, 4, 4, {}},
      {"current", 3, 3, 4, 3, {}},
      {"tidedepth", 2, 2, 3, 2, {}},
      {"eta", 3, 2, 4, 3, {}},
      {"timer", 3, 3, 4, 4, {}},
      {"follow", 2, 1, 3, 2, {}},
      {"text", 2, 1, 4, 2, {{"text", "Fenders in before the lock"}}},
      {"image", 2, 2, 4, 4, {}},
      {"plotter", 4, 3, 6, 4, {}},
      {"welcome", 4, 3, 7, 5, {}},
  };
}

struct Board {
  QString id;
  QVariantList tiles;
  QStringList names;
};

// The tiles of one size packed in rows onto boards of the screen's own grid.
QList<Board> pack(const QString& size, int cols, int rows) {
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
  for (const Kind& k : kinds()) {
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
  QString only_;        // NAVORIN_SCREEN_ONLY: a part of the check to run alone

  QObject* page() { return window_->property("dashboardsItem").value<QObject*>(); }

  void setPalette(const QString& p) {
    core_->setSetting("display.palette", p);
    QTRY_COMPARE(window_->property("palette").toString(), p);
  }
  void setScreen(int w, int h) {
    window_->resize(w, h);
    QTRY_COMPARE(window_->width(), w);
    QTRY_COMPARE(window_->height(), h);
  }
  // Audits what the window shows now; `where` names it in the messages and pictures.
  void look(const QString& where, const audit::Options& o, bool picture) {
    // A passing notice (the dead chart server on this machine) goes first: it is meant to lie over.
    QTRY_VERIFY_WITH_TIMEOUT(window_->property("noticeText").toString().isEmpty(), 20000);
    const QImage img = ::settledPicture(window_, 900, 150);
    if (picture && !pictures_.isEmpty()) img.save(pictures_ + "/screen-" + QString(where).replace(' ', '-') + ".png");
    for (const audit::Finding& f : audit::check(window_, img, o)) {
      const QString line = where + ": " + f.key + (f.more.isEmpty() ? "" : "  [" + f.more + "]");
      const QString key = where.section(' ', 0, 0) + " " + f.key;  // the screen, then the finding
      if (seen_.contains(key)) continue;
      seen_ << key;
      if (!known_.has(key)) found_ << line;
    }
  }

 private slots:
  void initTestCase() {
    QVERIFY(work_.isValid());
    QQuickWindow::setGraphicsApi(graphicsApiForRenderer());
    useOwnRuntimeFolder(work_);
    pictures_ = qEnvironmentVariable("NAVORIN_PICTURE_FOLDER");
    only_ = qEnvironmentVariable("NAVORIN_SCREEN_ONLY");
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
    if (!only_.isEmpty() && only_ != "tiles") QSKIP("another part runs alone");
    for (const QSize screen : {QSize(800, 480), QSize(1280, 800)}) {
      setScreen(screen.width(), screen.height());
      setPalette("day");
      window_->setProperty("page", "dashboard");
      const QVariantMap grid = plain(page()->property("screenGrid")).toMap();
      const int cols = grid.value("cols").toInt(), rows = grid.value("rows").toInt();
      QVERIFY(cols > 5 && rows > 3);
      const QString sz = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
      for (const QString size : {"min", "usual", "max"}) {
        const QList<Board> boards = pack(size, cols, rows);
        QVariantList list;
        for (const Board& b : boards)
          list << QVariantMap{{"id", b.id}, {"name", b.id},
                              {"layouts", QVariantList{QVariantMap{{"cols", cols}, {"rows", rows}, {"tiles", b.tiles}}}}};
        core_->setSetting("dashboards.list", list);
        for (const QString palette : {"day", "dusk", "night"}) {
          setPalette(palette);
          for (const Board& b : boards) {
            QMetaObject::invokeMethod(page(), "showDash", Q_ARG(QVariant, b.id));
            QTRY_COMPARE(plain(page()->property("dash")).toMap().value("id").toString(), b.id);
            QTRY_COMPARE(page()->property("tileRepeater").value<QObject*>()->property("count").toInt(), int(b.tiles.size()));
            // The board has slid into place.
            QTRY_COMPARE(page()->property("swipe").toReal(), 0.0);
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
    if (!only_.isEmpty() && only_ != "settings") QSKIP("another part runs alone");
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

  // All that was found and is not in the known list, one line each.
  void nothingNewFound() {
    qInfo("%d findings in all, %d not in screen_known.txt", int(seen_.size()), int(found_.size()));
    for (const QString& f : found_) qInfo("found: %s", qPrintable(f));
    QVERIFY2(found_.isEmpty(), qPrintable(QStringLiteral("%1 findings on the boat's screen").arg(found_.size())));
  }
};

QTEST_MAIN(ScreenCheckTest)
#include "screen_check_test.moc"
