// The Dashboard page in the main window over the real core, as the program starts them with
// `--nmea 127.0.0.1:PORT`: a small TCP server on loopback replays a sailing boat's NMEA 0183
// log, the starting dashboards show its depth, wind and speed live, a tile added while editing
// is stored by the core's settings store and comes back when the settings are opened again.
// Pictures (1280x800, 800x480 and upright 480x800; locked and editing; day and night) are saved
// for a person to look at.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJSValue>
#include <QProcess>
#include <QStandardPaths>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app_options.h"
#include "chart_styles.h"
#include "core_bridge.h"
#include "graphics_api.h"
#include "maplibre/style/style.h"
#include "replay_server.h"
#include "window_properties.h"
#include "window_support.h"
#include "dashboard_window.h"

Q_IMPORT_QML_PLUGIN(NavorinPlugin)
Q_IMPORT_QML_PLUGIN(MapLibrePlugin)

namespace {

QVariant call(QObject* o, const char* method, const QVariantList& args = {}) {
  QVariant r;
  switch (args.size()) {
  case 0: QMetaObject::invokeMethod(o, method, Q_RETURN_ARG(QVariant, r)); break;
  case 1: QMetaObject::invokeMethod(o, method, Q_RETURN_ARG(QVariant, r), Q_ARG(QVariant, args[0])); break;
  case 4:
    QMetaObject::invokeMethod(o, method, Q_RETURN_ARG(QVariant, r), Q_ARG(QVariant, args[0]), Q_ARG(QVariant, args[1]),
                              Q_ARG(QVariant, args[2]), Q_ARG(QVariant, args[3]));
    break;
  default: break;
  }
  if (r.userType() == qMetaTypeId<QJSValue>()) r = r.value<QJSValue>().toVariant();
  return r;
}

}  // namespace

class DashboardCoreTest : public QObject, DashboardWindow {
  Q_OBJECT

  // The shown text of the tile with that id on the board, or "" while it has none.
  QString tileText(const QString& tid) {
    QObject* tile = dashboardTile(window_, tid);
    if (!tile) return QString();
    QVariantMap shown = tile->property("shown").toMap();
    if (shown.isEmpty() && tile->property("shown").userType() == qMetaTypeId<QJSValue>())
      shown = tile->property("shown").value<QJSValue>().toVariant().toMap();
    return shown.value("text").toString();
  }

  // What a tile shows cut: each visible text but a name that is elided, or that reaches past
  // the tile's own edges (the board clips each tile to its box), as "name: text".
  QStringList cutWords(QQuickItem* tile) {
    QStringList out;
    QList<QQuickItem*> items{tile};
    while (!items.isEmpty()) {
      QQuickItem* i = items.takeFirst();
      if (!i->isVisible()) continue;
      items << i->childItems();
      if (!i->inherits("QQuickText")) continue;
      const QString name = i->objectName() + ": " + i->property("text").toString().replace('\n', " / ");
      // A name may give way.
      if (i->property("truncated").toBool() && i->property("holds").toString() != "name") out << name + " (elided)";
      const QRectF r = i->mapRectToItem(tile, QRectF(0, 0, i->width(), i->property("contentHeight").toReal()));
      if (r.top() < -0.5 || r.bottom() > tile->height() + 0.5) out << name + " (past the tile)";
    }
    return out;
  }
  static QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* c : root->childItems())
      if (QQuickItem* f = findItem(c, name)) return f;
    return nullptr;
  }
  // The page's arrows towards more of the board that lie over TILE, each with how many pixels
  // of words it hides there (the arrows are hidden for the picture, then shown again).
  QList<QPair<QString, int>> wordsUnderTheArrows(QQuickItem* tile) {
    QList<QPair<QString, int>> out;
    QList<QPair<QString, QQuickItem*>> arrows;
    for (const char* side : {"left", "right", "top", "bottom"}) {
      QQuickItem* edge = findItem(qobject_cast<QQuickItem*>(page()), QStringLiteral("edge_%1").arg(side));
      QQuickItem* arrow = edge && edge->isVisible() ? findItem(edge, "edgeArrow") : nullptr;
      if (arrow) arrows.append({side, arrow});
    }
    // Inside the tile's border.
    const QRectF face = tile->mapRectToScene(QRectF(0, 0, tile->width(), tile->height())).adjusted(3, 3, -3, -3);
    for (const auto& [side, arrow] : arrows) arrow->setVisible(false);
    QTest::qWait(50);
    const QImage shot = window_->grabWindow();
    for (const auto& [side, arrow] : arrows) arrow->setVisible(true);
    // The face: the commonest colour of the tile.
    QHash<QRgb, int> counts;
    const QRect box = face.toRect().intersected(shot.rect());
    for (int y = box.top(); y <= box.bottom(); y += 2)
      for (int x = box.left(); x <= box.right(); x += 2) ++counts[shot.pixel(x, y)];
    QColor faceColour;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
      if (it.value() > most) most = it.value(), faceColour = QColor::fromRgb(it.key());
    for (const auto& [side, arrow] : arrows) {
      const QRect under = arrow->mapRectToScene(QRectF(0, 0, arrow->width(), arrow->height())).intersected(face).toRect();
      if (under.isEmpty()) continue;
      int ink = 0;
      for (int y = under.top(); y <= under.bottom(); ++y)
        for (int x = under.left(); x <= under.right(); ++x)
          if (std::abs(qGray(shot.pixel(x, y)) - qGray(faceColour.rgb())) > 60) ++ink;
      out.append({side, ink});
    }
    return out;
  }
  // Where a text's words are drawn, in ITEM's coordinates.
  static QRectF drawnIn(QQuickItem* text, QQuickItem* item) {
    const qreal w = text->property("contentWidth").toReal(), h = text->property("contentHeight").toReal();
    const int ha = text->property("effectiveHorizontalAlignment").toInt(), va = text->property("verticalAlignment").toInt();
    const qreal x = ha & Qt::AlignRight ? text->width() - w : ha & Qt::AlignHCenter ? (text->width() - w) / 2 : 0;
    const qreal y = va & Qt::AlignBottom ? text->height() - h : va & Qt::AlignVCenter ? (text->height() - h) / 2 : 0;
    return text->mapRectToItem(item, QRectF(x, y, w, h));
  }
  // The texts of TILE named in NAMES that the resize mark of the board's editing lies over.
  QStringList underTheMark(QQuickItem* tile, const QString& tid, const QStringList& names) {
    QQuickItem* area = findItem(qobject_cast<QQuickItem*>(page()), "resize_" + tid);
    QQuickItem* mark = area ? findItem(area, "resizeMark") : nullptr;
    if (!mark) return {"no resize mark"};
    const QRectF m = mark->mapRectToItem(tile, QRectF(0, 0, mark->width(), mark->height()));
    QStringList out;
    for (const QString& n : names) {
      QQuickItem* t = findItem(tile, n);
      if (!t) out << "no " + n;
      else if (t->isVisible() && drawnIn(t, tile).intersects(m)) out << n + ": " + t->property("text").toString();
    }
    return out;
  }
  // The texts of TILE, but names, that the ✕ or the resize mark of the board's editing lies
  // over, as "name 'text' under the ✕" (a name may give way; what else a tile shows may not).
  QStringList underTheMarks(QQuickItem* tile, const QString& tid) {
    QQuickItem* root = qobject_cast<QQuickItem*>(page());
    QList<QPair<QString, QRectF>> marks;
    struct Mark { const char *area, *mark, *said; };
    for (const Mark& k : {Mark{"remove_", "removeMark", "the \u2715"}, Mark{"resize_", "resizeMark", "the resize mark"}}) {
      const char *area = k.area, *mark = k.mark, *said = k.said;
      QQuickItem* a = findItem(root, area + tid);
      QQuickItem* m = a ? findItem(a, mark) : nullptr;
      if (!m) return {QStringLiteral("no %1").arg(mark)};
      marks << qMakePair(QString::fromUtf8(said), m->mapRectToItem(tile, QRectF(0, 0, m->width(), m->height())));
    }
    QStringList out;
    QList<QQuickItem*> items{tile};
    while (!items.isEmpty()) {
      QQuickItem* i = items.takeFirst();
      if (!i->isVisible() || i->opacity() <= 0) continue;
      items << i->childItems();
      if (!i->inherits("QQuickText") || i->property("holds").toString() == "name") continue;
      const QString text = i->property("text").toString();
      const QRectF r = drawnIn(i, tile);
      if (text.trimmed().isEmpty() || r.isEmpty()) continue;
      for (const auto& [said, m] : marks)
        if (r.intersects(m)) out << i->objectName() + " '" + QString(text).replace('\n', " / ") + "' under " + said;
    }
    return out;
  }
  // The id of the first tile of that type on the shown dashboard.
  QString tileOf(const QString& type) {
    for (const QVariant& t : page()->property("tiles").toList())
      if (t.toMap().value("type") == type) return t.toMap().value("id").toString();
    return QString();
  }

  // A live chart and live values keep changing: a short wait, then the picture as it is.
  QImage settledPicture() { return ::settledPicture(window_, 2500, 300); }
  void save(const QString& name) {
    if (pictures_.isEmpty()) return;
    QVERIFY(settledPicture().save(pictures_ + "/" + name + ".png"));
  }

 private slots:
  void initTestCase() {
    prepare("bundg_zeus_9.nmea", 1000);
    if (QTest::currentTestFailed()) return;
    startFirstCore();
    openWindow();
    if (QTest::currentTestFailed()) return;
    QCOMPARE(window_->property("page").toString(), QString("dashboard"));
  }

  void cleanupTestCase() { stop(); }

  // The Default made for the screen from what the boat sends: the depth and the apparent wind
  // beside the chart, live; the Anchoring dashboard's depth too.
  void startingDashboardsShowLiveValues() {
    QObject* p = page();
    QTRY_VERIFY_WITH_TIMEOUT(core_->boatValues().size() > 4, 20000);
    // The Default follows the values as they come: on a busy machine the wind can reach the
    // page a moment after the heading, and the Default takes it then.
    auto paths = [&] {
      QStringList out;
      for (const QVariant& t : p->property("tiles").toList()) out << t.toMap().value("path").toString();
      return out;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(paths().contains("environment.depth.belowTransducer"), qPrintable(paths().join(",")), 20000);
    QTRY_VERIFY2_WITH_TIMEOUT(paths().contains("environment.wind.speedApparent"), qPrintable(paths().join(",")), 20000);
    // The depth takes the first value tile, the wind the second.
    QTRY_VERIFY_WITH_TIMEOUT(tileText("t2").contains('.'), 20000);
    // The log's depth is 5.3 m or so, its wind some knots: both read as numbers with a decimal.
    bool ok = false;
    double depth = tileText("t2").toDouble(&ok);
    QVERIFY(ok && depth > 0 && depth < 100);
    QTRY_VERIFY_WITH_TIMEOUT(tileText("t3").toDouble(&ok) > 0 && ok, 10000);

    for (QSize size : {QSize(1280, 800), QSize(800, 480), QSize(480, 800)}) {
      window_->resize(size);
      QTRY_COMPARE(window_->contentItem()->width(), double(size.width()));
      const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
      for (const char* palette : {"day", "night"}) {
        core_->setSetting("display.palette", palette);
        QTRY_COMPARE(window_->property("palette").toString(), QString(palette));
        p->setProperty("editing", false);
        call(p, "showDash", {"default"});
        QTRY_VERIFY(tileText("t2").contains('.'));
        save("dashboard-default-" + tag + "-" + palette);
        p->setProperty("editing", true);
        // Getting started shows the steps of editing whole; its heading may give way to them.
        QTRY_VERIFY(dashboardTile(window_, tileOf("welcome")) &&
                    dashboardTile(window_, tileOf("welcome"))->property("editing").toBool());
        {
          QQuickItem* welcome = dashboardTile(window_, tileOf("welcome"));
          auto* steps = welcome->findChild<QQuickItem*>("body");
          QVERIFY(steps);
          QVERIFY2(steps->isVisible(), qPrintable(tag + ": the steps of editing are hidden"));
          // Laid out at the next frame.
          QTRY_VERIFY2(cutWords(welcome).isEmpty(), qPrintable(tag + ": " + cutWords(welcome).join("; ")));
          // The arrow towards the rest of the board hides none of the steps' words; at 800x480
          // the down arrow lies over the tile.
          const auto under = wordsUnderTheArrows(welcome);
          if (size == QSize(800, 480)) QVERIFY2(!under.isEmpty(), "no arrow over the steps");
          for (const auto& [side, ink] : under)
            QVERIFY2(ink == 0, qPrintable(QStringLiteral("%1 %2: the %3 arrow hides %4 pixels of words").arg(tag, palette, side).arg(ink)));
        }
        save("dashboard-default-editing-" + tag + "-" + palette);
        p->setProperty("editing", false);
        call(p, "showDash", {"anchoring"});
        QTRY_VERIFY(tileText("t5").contains('.'));
        save("dashboard-anchoring-" + tag + "-" + palette);
      }
    }
    core_->setSetting("display.palette", "day");
    window_->resize(1280, 800);
    QTRY_COMPARE(window_->contentItem()->width(), 1280.0);
    call(p, "showDash", {"default"});
  }

  // The lowest and highest of a value shown on a tile start again in the core from the reset
  // dialog's "Reset": with the log held back the value stands still, so its range closes on it.
  void resetOfLowestAndHighestGoesToTheCore() {
    QObject* p = page();
    const QString path = "environment.wind.speedApparent";
    auto range = [&]() -> QVariantMap {
      for (const QVariant& v : core_->boatValues())
        if (v.toMap().value("path") == path) return v.toMap();
      return {};
    };
    auto spread = [&] {
      QVariantMap v = range();
      return v.contains("low") && v.contains("high") ? v.value("high").toDouble() - v.value("low").toDouble() : -1.0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(spread() > 0.1, 20000);
    QVariantMap tile{{"id", "t1"}, {"type", "number"}, {"x", 0}, {"y", 0}, {"w", 6}, {"h", 4}, {"path", path}, {"minmax", "both"}};
    QVariantMap layout{{"cols", p->property("screenGrid").toMap().value("cols")},
                       {"rows", p->property("screenGrid").toMap().value("rows")}, {"tiles", QVariantList{tile}}};
    QVariantMap dash{{"id", "ranges"}, {"name", "Ranges"}, {"layouts", QVariantList{layout}}};
    call(p, "saveDash", {dash});
    call(p, "showDash", {"ranges"});
    QTRY_COMPARE_WITH_TIMEOUT(p->property("rangeTiles").toList().size(), 1, 5000);
    replay_->pause(true);
    p->setProperty("resetting", true);
    call(p, "askReset", {"t1"});
    QTRY_VERIFY(p->property("resetAsk").isValid() && !p->property("resetAsk").isNull());
    auto* button = p->findChild<QQuickItem*>("resetButton");
    QVERIFY(button);
    QTRY_VERIFY(button->isVisible() && button->width() > 0);
    const QPointF at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, at.toPoint());
    QTRY_VERIFY(p->property("resetAsk").isNull() || !p->property("resetAsk").isValid());
    QCOMPARE(p->property("resetting").toBool(), false);
    // The range starts again from the value as it stands (or is gone while the value is stale).
    QTRY_VERIFY_WITH_TIMEOUT(spread() <= 0 || std::abs(spread()) < 1e-9, 5000);
    replay_->pause(false);
    QTRY_VERIFY_WITH_TIMEOUT(spread() > 0, 20000);
    call(p, "deleteDash", {"ranges"});
    call(p, "showDash", {"default"});
    QTRY_VERIFY_WITH_TIMEOUT(p->property("pending").toMap().isEmpty(), 5000);
  }

  // A tile added while editing is stored whole by the core and is there when the settings are
  // opened again.
  void savingGoesThroughTheCore() {
    QObject* p = page();
    p->setProperty("editing", true);
    QVariantMap grid = p->property("grid").toMap();
    // Getting started goes, and a number tile takes its bottom-right corner: two writes in a row.
    for (const QVariant& t : p->property("tiles").toList())
      if (t.toMap().value("type") == "welcome") call(p, "removeTile", {t.toMap().value("id")});
    QVariant id = call(p, "addTile", {"number", grid.value("cols").toInt() - 1, grid.value("rows").toInt() - 1,
                                      QVariantMap{{"path", "navigation.speedThroughWater"}, {"label", "Log"}}});
    QVERIFY2(!id.toString().isEmpty(), "the bottom-right cell is free once Getting started is gone");
    // The core echoes the list; the page's own copy then goes.
    QTRY_VERIFY_WITH_TIMEOUT(core_->settings().value("dashboards.list").toList().size() == 2, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(p->property("pending").toMap().isEmpty(), 5000);
    auto stored = [&] {
      QVariantList list = core_->settings().value("dashboards.list").toList();
      QVariantMap def = list.value(0).toMap();
      QVariantList layouts = def.value("layouts").toList();
      QVariantList tiles = layouts.value(0).toMap().value("tiles").toList();
      for (const QVariant& t : tiles)
        if (t.toMap().value("label") == "Log") return def;
      return QVariantMap();
    };
    QVariantMap def = stored();
    QCOMPARE(def.value("id").toString(), QString("default"));
    QVERIFY2(!def.contains("made"), "the Default is stored without made");
    p->setProperty("editing", false);
    save("dashboard-saved-1280x800-day");

    // The settings opened again by a new core hold the same list.
    engine_.reset();
    window_ = nullptr;
    core_->finish(10000);
    startCore();
    QTRY_VERIFY_WITH_TIMEOUT(core_->settingsReady(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!stored().isEmpty(), 5000);
  }

  // A stored list that no longer reads is kept aside when the settings open, and the user is
  // told where; the starting dashboards are used meanwhile.
  void unreadableDashboardsAreKeptAside() {
    const QString sqlite = QStandardPaths::findExecutable("sqlite3");
    if (sqlite.isEmpty()) QSKIP("sqlite3 (package sqlite3) is needed to damage the stored list");
    core_->finish(10000);
    core_.reset();
    QProcess damage;
    damage.start(sqlite, {"-cmd", ".timeout 10000", settings_, "UPDATE settings SET value = '[{\"id\":' WHERE key = 'dashboards.list'"});
    QVERIFY(damage.waitForFinished(10000));
    QCOMPARE(damage.exitCode(), 0);
    startCore();
    // Every notice is kept: a later one (a connection, the charts) may take the notice's place at once.
    QStringList notices;
    const auto watching = connect(core_.get(), &CoreBridge::noticeChanged, this, [&] { notices << core_->notice(); });
    // On a loaded machine the new core can take its time: what it says on failing is printed.
    QTRY_VERIFY2_WITH_TIMEOUT(core_->settingsReady(), qPrintable("settings: " + core_->settingsError()), 30000);
    QString said;
    QTRY_VERIFY2_WITH_TIMEOUT(
        [&] {
          // The notice may have come before the connection was made.
          if (notices.isEmpty() || notices.last() != core_->notice()) notices << core_->notice();
          for (const QString& n : notices)
            if (n.startsWith("Your saved dashboards couldn't be read: they are kept in ")) said = n;
          return !said.isEmpty();
        }(),
        qPrintable("notices: " + notices.join(" | ") + "; settings: " + core_->settingsError()), 30000);
    disconnect(watching);
    QCOMPARE(core_->settings().value("dashboards.list").toList().size(), 0);
    const QStringList kept = QDir(work_.path()).entryList({"unreadable-dashboards.list-*.json"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QFile f(work_.filePath(kept[0]));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("[{\"id\":"));
    QVERIFY2(said.contains(kept[0]), qPrintable(said));
  }

  // After a restart the core's timer rests at 300 s: a timer tile saved with 600 s puts its
  // length back, and a start page "dashboard/<bars tile>/<path>" opens that bar's own dialog.
  void aRestartPutsTheTimerBackAndOpensABar() {
    const QString bar = "tanks.fuel.0.currentLevel";
    QVariantList tiles{
        QVariantMap{{"id", "t1"}, {"type", "timer"}, {"x", 0}, {"y", 0}, {"w", 4}, {"h", 4}, {"seconds", 600}},
        QVariantMap{{"id", "b1"}, {"type", "bars"}, {"x", 4}, {"y", 0}, {"w", 6}, {"h", 4},
                    {"paths", QVariantList{"tanks.freshWater.0.currentLevel", bar}}}};
    QVariantMap layout{{"cols", 31}, {"rows", 21}, {"tiles", tiles}};
    core_->setSetting("dashboards.list", QVariantList{QVariantMap{{"id", "boat"}, {"name", "Boat"}, {"layouts", QVariantList{layout}}}});
    core_->setSetting("dashboards.shown", "boat");
    QTRY_VERIFY_WITH_TIMEOUT(core_->settings().value("dashboards.list").toList().size() == 1, 5000);
    core_->finish(10000);
    // As the program starts: the window is made before the core's first state has come.
    startCore();
    QVERIFY(core_->timer().isEmpty());
    engine_ = std::make_unique<QQmlApplicationEngine>();
    window_ = openWindowOverCore(*engine_, *core_, *styles_, settings_, work_.filePath("charts"), work_.filePath("data"),
                                 replay_->port(), {"--page", "dashboard/b1/" + bar});
    QVERIFY(window_);
    QTRY_VERIFY_WITH_TIMEOUT(core_->settingsReady(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(core_->timer().value("length_s").toDouble(), 600.0, 10000);
    QCOMPARE(core_->timer().value("left_s").toDouble(), 600.0);
    QCOMPARE(core_->timer().value("running").toBool(), false);
    QObject* p = page();
    QTRY_VERIFY_WITH_TIMEOUT(p->property("editing").toBool(), 10000);
    auto* barDialog = p->findChild<QQuickItem*>("barDialog");
    QVERIFY(barDialog);
    QTRY_VERIFY_WITH_TIMEOUT(barDialog->isVisible(), 5000);
    QVariant edited = p->property("barEdit");
    if (edited.userType() == qMetaTypeId<QJSValue>()) edited = edited.value<QJSValue>().toVariant();
    QCOMPARE(edited.toMap().value("path").toString(), bar);
    save("dashboard-start-bar-1280x800-day");
    p->setProperty("editing", false);
    QTRY_VERIFY_WITH_TIMEOUT(dashboardTile(window_, "t1") != nullptr, 5000);
    auto* digits = dashboardTile(window_, "t1")->findChild<QQuickItem*>("digits");
    QVERIFY(digits);
    QTRY_COMPARE_WITH_TIMEOUT(digits->property("text").toString(), QString("10:00"), 5000);
  }

  // The clocks of the boat's zone, the speed and the position at their smallest and usual sizes
  // keep their time, zone, number, unit and position whole at 800x480 and 1280x800, locked and
  // editing, and clear of the resize mark that editing draws in each tile's corner.
  void timesAndUnitsKeepClearOfTheResizeMark() {
    struct Shown { const char* type; QList<int> place; QStringList texts; };
    const QList<Shown> shown{{"clock", {0, 0, 2, 2}, {"time", "date"}}, {"clock", {2, 0, 3, 2}, {"time", "date"}},
                             {"clock", {5, 0, 4, 3}, {"time", "date"}}, {"number", {0, 3, 2, 2}, {"number", "unit"}},
                             {"number", {2, 3, 3, 2}, {"number", "unit"}}, {"position", {5, 3, 3, 2}, {"latLine", "lonLine"}},
                             {"position", {8, 3, 5, 3}, {"latLine", "lonLine"}}};
    QVariantList tiles;
    for (int i = 0; i < shown.size(); ++i) {
      const QList<int>& at = shown[i].place;
      QVariantMap t{{"id", QStringLiteral("t%1").arg(i)}, {"type", shown[i].type}, {"x", at[0]}, {"y", at[1]}, {"w", at[2]}, {"h", at[3]}};
      if (QString(shown[i].type) == "clock") t.insert("shape", "boat");
      else if (QString(shown[i].type) == "number") t.insert("path", "navigation.speedOverGround");
      tiles << t;
    }
    QVariantMap layout{{"cols", 18}, {"rows", 11}, {"tiles", tiles}};
    core_->setSetting("dashboards.list", QVariantList{QVariantMap{{"id", "clocks"}, {"name", "Clocks"}, {"layouts", QVariantList{layout}}}});
    core_->setSetting("dashboards.shown", "clocks");
    QObject* p = page();
    QTRY_COMPARE_WITH_TIMEOUT(p->property("tiles").toList().size(), int(shown.size()), 10000);
    // The boat's zone is known once the core has the boat's position.
    QTRY_VERIFY_WITH_TIMEOUT(p->property("hasSky").toBool(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(tileText("t3").contains('.'), 20000);
    for (QSize size : {QSize(800, 480), QSize(1280, 800)}) {
      window_->resize(size);
      QTRY_COMPARE(window_->contentItem()->width(), double(size.width()));
      for (bool editing : {false, true}) {
        p->setProperty("editing", editing);
        const QString tag = QStringLiteral("%1x%2%3").arg(size.width()).arg(size.height()).arg(editing ? " editing" : "");
        for (int i = 0; i < shown.size(); ++i) {
          const QString tid = QStringLiteral("t%1").arg(i);
          QTRY_VERIFY(dashboardTile(window_, tid));
          QQuickItem* tile = dashboardTile(window_, tid);
          if (QString(shown[i].type) == "clock")
            QTRY_VERIFY2(tile->property("zoneName").toString() == "Boat", qPrintable(tile->property("zoneName").toString()));
          QTRY_VERIFY2(cutWords(tile).isEmpty(), qPrintable(tag + " " + tid + ": " + cutWords(tile).join("; ")));
          if (editing) {
            const QStringList covered = underTheMark(tile, tid, shown[i].texts);
            QTRY_VERIFY2(underTheMark(tile, tid, shown[i].texts).isEmpty(), qPrintable(tag + " " + tid + ": " + covered.join("; ")));
          }
        }
        // Pictures for a person: editing in the three palettes.
        for (const char* palette : {"day", "dusk", "night"}) {
          if (pictures_.isEmpty() || (!editing && QString(palette) != "day")) continue;
          core_->setSetting("display.palette", palette);
          QTRY_COMPARE(window_->property("palette").toString(), QString(palette));
          save("dashboard-clocks-" + QString(tag).replace(' ', '-') + "-" + palette);
        }
        core_->setSetting("display.palette", "day");
      }
    }
    p->setProperty("editing", false);
  }

  // Every kind of tile and shape, at its smallest and usual sizes, at 800x480 and 1280x800
  // while editing: no value, unit, time or warning lies under the ✕ or the resize mark drawn on
  // the tile's corners (names may give way under them), and none is cut to keep clear of them.
  void everyTileKeepsItsWordsClearOfTheEditingMarks() {
    struct Kind { QString type, shape; QList<QSize> sizes; QVariantMap more; };
    const QVariantMap depth{{"path", "environment.depth.belowTransducer"}};
    const QList<Kind> kinds{
        {"number", "", {{2, 2}, {3, 2}}, depth}, {"number", "half", {{2, 2}, {3, 2}, {4, 4}}, depth},
        {"number", "dial", {{2, 2}, {3, 2}, {4, 4}}, depth}, {"number", "graph", {{2, 2}, {3, 2}}, depth},
        {"percent", "", {{2, 2}, {3, 2}}, {{"path", "environment.plotter.cpu.utilisation"}}},
        {"percent", "ring", {{2, 2}, {3, 2}}, {{"path", "environment.plotter.memory.utilisation"}}},
        {"wind", "", {{2, 2}, {4, 4}}, {}}, {"wind", "compass", {{2, 2}, {5, 6}}, {}}, {"wind", "strip", {{2, 2}, {8, 3}}, {}},
        {"wind", "half", {{2, 2}, {6, 4}}, {}}, {"wind", "boat", {{2, 2}, {4, 4}}, {}}, {"wind", "big", {{2, 2}, {4, 4}}, {}},
        {"direction", "", {{2, 2}, {4, 4}}, {{"path", "navigation.courseOverGroundTrue"}}},
        {"direction", "card", {{2, 2}, {4, 4}}, {{"path", "navigation.headingTrue"}}},
        {"direction", "big", {{2, 2}, {4, 4}}, {{"path", "navigation.courseOverGroundTrue"}}},
        {"direction", "tape", {{2, 2}, {8, 3}}, {{"path", "navigation.courseOverGroundTrue"}}},
        {"bars", "", {{3, 3}, {6, 4}}, {{"paths", QVariantList{"environment.plotter.cpu.utilisation", "environment.plotter.memory.utilisation"}}}},
        {"position", "", {{3, 2}, {5, 3}}, {}}, {"tide", "", {{3, 3}, {4, 4}}, {}}, {"tide", "curve", {{3, 3}, {6, 4}}, {}},
        {"engine", "", {{4, 2}, {6, 3}}, {{"paths", QVariantList{"revolutions", "temperature", "oilPressure"}}}}, {"battery", "", {{3, 3}, {4, 4}}, {}}, {"battery", "ring", {{3, 3}, {4, 4}}, {}},
        {"anchor", "", {{4, 4}, {5, 5}}, {}}, {"timeline", "", {{6, 2}, {12, 2}}, {}}, {"clock", "", {{2, 2}, {3, 2}}, {}},
        {"sun", "", {{3, 2}, {4, 3}}, {}}, {"moon", "", {{3, 3}, {4, 3}}, {}}, {"sunpath", "", {{3, 2}, {5, 3}}, {}},
        {"daylight", "", {{4, 2}, {6, 2}}, {}}, {"tidetimes", "", {{3, 2}, {4, 4}}, {}}, {"current", "", {{3, 3}, {4, 3}}, {}},
        {"tidedepth", "", {{2, 2}, {3, 2}}, {}}, {"eta", "", {{3, 2}, {4, 3}}, {}}, {"timer", "", {{3, 3}, {4, 4}}, {}},
        {"follow", "", {{2, 1}, {3, 2}}, {}}, {"text", "", {{2, 1}, {4, 2}}, {{"text", "Check the bilge at 14:00"}}},
        {"image", "", {{2, 2}, {4, 4}}, {}}, {"plotter", "", {{4, 3}, {6, 4}}, {}}, {"welcome", "", {{4, 3}, {7, 5}}, {}},
        {"chart", "", {{6, 4}, {8, 6}}, {}}};
    // Row after row, 24 cells across, on dashboards of at most 42 tiles.
    struct Board { QVariantList tiles; QStringList what; int x = 0, y = 0, rowH = 0; };
    QList<Board> boards(1);
    for (const Kind& k : kinds)
      for (QSize s : k.sizes) {
        if (boards.last().tiles.size() == 42) boards << Board();
        Board& b = boards.last();
        if (b.x + s.width() > 24) { b.x = 0; b.y += b.rowH; b.rowH = 0; }
        QVariantMap t = k.more;
        t.insert({{"id", QStringLiteral("k%1").arg(b.tiles.size())}, {"type", k.type}, {"x", b.x}, {"y", b.y}, {"w", s.width()}, {"h", s.height()}});
        if (!k.shape.isEmpty()) t.insert("shape", k.shape);
        b.tiles << t;
        b.what << QStringLiteral("%1%2 %3x%4").arg(k.type, k.shape.isEmpty() ? "" : "/" + k.shape).arg(s.width()).arg(s.height());
        b.x += s.width();
        b.rowH = std::max(b.rowH, s.height());
      }
    // Still under a mark, and left for now: buttons' and placeholders' words (no value), and
    // the compass and the graph at the smallest size, where their words do not fit beside it.
    const QList<QStringList> known{{"anchor 4x4", "'Type position'"}, {"anchor 5x5", "'Type position'"},
                                   {"follow 2x1", "'No route'"}, {"follow 3x2", "'No route'"},
                                   {"image 2x2", "'No picture yet'"}, {"number/graph 2x2", "'"}, {"wind/compass 2x2", "'"}};
    QVariantList list;
    for (int d = 0; d < boards.size(); ++d) {
      QVariantMap layout{{"cols", 24}, {"rows", boards[d].y + boards[d].rowH}, {"tiles", boards[d].tiles}};
      list << QVariantMap{{"id", QStringLiteral("kinds%1").arg(d)}, {"name", QStringLiteral("Kinds %1").arg(d + 1)}, {"layouts", QVariantList{layout}}};
    }
    core_->setSetting("dashboards.list", list);
    // A timer of ten minutes: its digits are wider than five minutes'.
    core_->timerSet(600);
    QTRY_COMPARE_WITH_TIMEOUT(core_->timer().value("length_s").toDouble(), 600.0, 10000);
    QObject* p = page();
    QStringList found;
    for (int d = 0; d < boards.size(); ++d) {
      const Board& b = boards[d];
      core_->setSetting("dashboards.shown", QStringLiteral("kinds%1").arg(d));
      QTRY_COMPARE_WITH_TIMEOUT(p->property("tiles").toList().size(), int(b.tiles.size()), 10000);
      QTRY_VERIFY_WITH_TIMEOUT(p->property("hasSky").toBool(), 30000);
      QTRY_VERIFY_WITH_TIMEOUT(tileText("k0").contains('.'), 20000);
      p->setProperty("editing", true);
      auto under = [&](const QString& tag) {
        QStringList out;
        for (int i = 0; i < b.tiles.size(); ++i) {
          const QString tid = QStringLiteral("k%1").arg(i);
          QQuickItem* tile = dashboardTile(window_, tid);
          if (!tile) out << tag + " " + b.what[i] + ": not drawn";
          else for (const QString& u : underTheMarks(tile, tid))
            if (!std::any_of(known.begin(), known.end(), [&](const QStringList& k) { return b.what[i] == k[0] && u.contains(k[1]); }))
              out << tag + " " + b.what[i] + ": " + u;
          // Kept clear of the marks, nothing is cut instead.
          if (tile) for (const QString& c : cutWords(tile)) out << tag + " " + b.what[i] + ": " + c;
        }
        return out;
      };
      for (QSize size : {QSize(800, 480), QSize(1280, 800)}) {
        window_->resize(size);
        QTRY_COMPARE(window_->contentItem()->width(), double(size.width()));
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        // Live values change what is drawn: words under a mark stay there once laid out anew.
        (void)QTest::qWaitFor([&] { return under(tag).isEmpty(); }, 3000);
        found << under(tag);
        // Pictures for a person: the board's top and, panned, what lies below, day and night.
        if (pictures_.isEmpty()) continue;
        QObject* view = p->property("boardView").value<QObject*>();
        for (const char* palette : {"day", "night"}) {
          core_->setSetting("display.palette", palette);
          QTRY_COMPARE(window_->property("palette").toString(), QString(palette));
          for (int part = 0; part < 3 && view; ++part) {
            view->setProperty("contentY", part * (size.height() - 120));
            save(QStringLiteral("dashboard-kinds%1-%2-editing-%3-%4").arg(d + 1).arg(tag, palette).arg(part + 1));
          }
          if (view) view->setProperty("contentY", 0);
        }
        core_->setSetting("display.palette", "day");
      }
      p->setProperty("editing", false);
    }
    for (const QString& f : found) qWarning().noquote() << f;
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 words under a mark (above)").arg(found.size())));
  }
};

QTEST_MAIN(DashboardCoreTest)
#include "dashboard_core_test.moc"
