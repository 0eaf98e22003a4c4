// CoreBridge over a scripted core: its public face, every command it writes (through the
// core's own decoder), the poll's change detection and the vessel GeoJSON.
#include <QDir>
#include <QJSEngine>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "commands/commands.h"
#include "core_bridge.h"
#include "json_variant.h"
#include "maplibre/source/source.h"
#include "maplibre/test_fixtures.h"
#include "scripted_core.h"
#include "test_support.h"
#include "vessel_geojson.h"

using navorin::app::Json;

#define JSON_EQ(a, b) \
  do { \
    Json left_ = (a), right_ = (b); \
    QVERIFY2(left_ == right_, (left_.dump() + " != " + right_.dump()).c_str()); \
  } while (0)

namespace {

std::string signalName(QByteArray signature) {
  if (signature.startsWith('2')) signature = signature.mid(1);
  return signature.left(signature.indexOf('(')).toStdString();
}

const Json kNoFeatures = Json::parse(R"({"type":"FeatureCollection","features":[]})");

struct Bridge {
  ScriptedCore* core;
  std::unique_ptr<CoreBridge> bridge;
  std::vector<std::unique_ptr<QSignalSpy>> spies;

  Bridge() {
    auto c = std::make_unique<ScriptedCore>();
    core = c.get();
    bridge = std::make_unique<CoreBridge>(std::move(c));
    const QMetaObject* mo = bridge->metaObject();
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
      QMetaMethod m = mo->method(i);
      if (m.methodType() == QMetaMethod::Signal)
        spies.push_back(std::make_unique<QSignalSpy>(bridge.get(), (QByteArray("2") + m.methodSignature()).constData()));
    }
  }
  // Polls the document and answers the signals it emitted (name -> count).
  std::map<std::string, int> poll(const Json& doc) {
    core->state = doc.dump();
    return pollText();
  }
  std::map<std::string, int> pollText() {
    for (auto& s : spies) s->clear();
    bridge->poll();
    std::map<std::string, int> fired;
    for (auto& s : spies)
      if (s->count() > 0) fired[signalName(s->signal())] = static_cast<int>(s->count());
    return fired;
  }
  Json last() const { return Json::parse(core->commands.back()); }
};

const std::map<std::string, int> kOnlyState = {{"stateChanged", 1}};

Json baseDocument() {
  return Json::parse(R"({
    "vessel": {"position": {"value": {"lat": 47.6, "lon": -122.4}, "stale": false},
               "sog_knots": {"value": 5.5}, "cog_true_deg": {"value": 90},
               "orientation": {"deg": 45, "source": "heading", "uncertain": false},
               "weak_fix": false, "moving": true, "cog_line_end": {"lat": 47.61, "lon": -122.39},
               "cog_vector_end": null},
    "route": {"points": []}, "saved_routes": [], "saved_error": null, "route_unsaved": false,
    "route_suggested_name": null, "import": {}, "places": {}, "pictures_dir": null, "picture_added": {},
    "tracks": [], "track_recording": null, "tracks_version": 1, "markers": [], "wifi": {}, "time_zone": {},
    "connections": [], "boat_values": [], "connection_list": [], "network": {}, "notice": {"seq": 0, "text": ""},
    "charts": {"coverage_version": 1, "veil_version": 1, "chartset": "chartset-3"},
    "settings": {"ready": true, "values": {"alarms.sound": true}, "version": 1, "boat": {}, "last_error": null},
    "ahead": {"chime": 0}, "explain": {"seq": 0}, "tide": {"seq": 0}, "current": {"seq": 0},
    "current_arrows": {}, "weather_barbs": {}, "chart_tide": {}, "current_views": {}, "weather": {},
    "wind_along": {"seq": 0}, "wind": {}, "ghost": {}, "course_ghost": {}, "route_plan": {}, "ships": [],
    "sky": {}, "alarm": {"sounding": false}, "timer": {}, "clock_offset_s": 0})");
}

}  // namespace

class CoreBridgeTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString aplayLog_;

 private slots:
  void initTestCase() {
    qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
    qputenv("HOME", dir_.path().toUtf8());
    aplayLog_ = installFakeAplay(dir_);
  }

  void publicFace() {
    Bridge b;
    const QMetaObject* mo = b.bridge->metaObject();
    // With the alarm sound fault the anchor tile shows.
    QCOMPARE(mo->propertyCount() - mo->propertyOffset(), 66);
    int signalCount = 0;
    QSet<QByteArray> invokables;
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
      QMetaMethod m = mo->method(i);
      if (m.methodType() == QMetaMethod::Signal) ++signalCount;
      if (m.methodType() == QMetaMethod::Method) invokables.insert(m.name());
    }
    // With whether a speed is known (and the boat moving) apart from the speed, and the room in
    // use counted off the window's thread.
    QCOMPARE(signalCount, 45);
    // With the four file URL helpers of the Storage page, the dashboard's steady clock, the
    // look-up of a few ships and of the alarm card's ship, the room counted off the thread, and
    // the saved lists' rows, keys, ids and items.
    QCOMPARE(invokables.size(), 124);
    QVERIFY(!invokables.contains("poll"));
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
      QMetaProperty p = mo->property(i);
      QVERIFY2(!p.isWritable(), p.name());
      QCOMPARE(p.isConstant(), QByteArray(p.name()) == "settingsSchema");
    }
    // Before the first poll.
    QCOMPARE(b.bridge->ownShip(), emptyFeatureCollection());
    QCOMPARE(b.bridge->ships(), emptyFeatureCollection());
    QCOMPARE(b.bridge->chartsVeil(), emptyFeatureCollection());
    QCOMPARE(emptyFeatureCollection().size(), 42);
    QVERIFY(b.bridge->chartsCoverage().isEmpty());
    QVERIFY(std::isnan(b.bridge->cogDeg()));
    QCOMPARE(b.bridge->tracksVersion(), -1.0);
  }

  void settingsSchemaIsTheSettingsArray() {
    auto c = std::make_unique<ScriptedCore>();
    c->schema = R"({"schema":2,"settings":[{"key":"units.depth","kind":"choice"}]})";
    CoreBridge bridge(std::move(c));
    QCOMPARE(bridge.settingsSchema().size(), 1);
    QCOMPARE(bridge.settingsSchema().at(0).toMap().value("key").toString(), QString("units.depth"));
    auto bad = std::make_unique<ScriptedCore>();
    bad->schema = "not json";
    QVERIFY(CoreBridge(std::move(bad)).settingsSchema().isEmpty());
  }

  // Every sender, through the core's decoder: none may be refused.
  void everySenderIsAccepted() {
    WarningCapture warnings;
    Bridge b;
    CoreBridge& c = *b.bridge;
    QJSEngine js;
    c.disconnect(); c.networkLook(); c.networkLookStop(); c.connectionsFind(); c.connectionsFindStop();
    c.boatWifiTrust(); c.chartsRefresh(); c.chartsGet(); c.chartsUpdateAll(); c.chartsRemoveArea();
    c.chartsCancel(); c.chartsOfferDismiss(); c.aheadAck(); c.alarmsSilence(); c.anchorDropHere();
    c.anchorRaise(); c.tideClear(); c.currentClear(); c.weatherCancel(); c.windClear(); c.routeClear();
    c.trackStart(); c.importClose(); c.timerStart(); c.timerPause(); c.timerReset(); c.markerAtBoat(); c.wifiScan();
    c.connectTcp("localhost", 10110);
    c.connectionAdd("10.0.0.1", 2000, "Plotter", "nmea0183");
    c.connectionSet("c1", {{"port", 2001}, {"name", "Mast"}, {"on", true}});
    c.connectionMove("c1", -1); c.connectionRemove("c1"); c.connectionAskAgain("c1"); c.connectionTrustServer("c1");
    c.chartsOpen("/charts"); c.chartsAreaAround(47.6, -122.4); c.chartsSetArea(-123, 47, -122, 48);
    c.chartsRemove("US5WA22M"); c.chartsRemoveTitled("Puget Sound"); c.chartsMapView(47.6, -122.4, 12.5);
    c.anchorDrop(47.6, -122.4); c.anchorMove(47.6, -122.41);
    c.settingsOpen("/data/settings.db"); c.setSetting("units.depth", "feet");
    c.setSetting("boat.safety_depth", 2.5); c.setSetting("alarms.sound", true);
    c.setSetting("dash.list", js.evaluate("[1, 'a', {b: 2}]").toVariant());
    c.setSetting("dash.map", QVariant::fromValue(js.evaluate("({a: [1, 2]})")));
    c.resetSetting("units.depth"); c.setTransferFolder(QUrl::fromLocalFile("/media/usb"));
    c.explainAt(47.6, -122.4, 14, 30); c.explainAt(47.6, -122.4, 14, 30, "Seattle", 1200, 100, 200);
    c.tideAt(47.6, -122.4, "", 0, 1000, 2000); c.tideAt(47.6, -122.4, "Seattle", 500, 1000, 2000);
    c.clockShift(3600); c.routeLeave(1.7e9);
    c.tideChart("v1", 47.6, -122.4, ""); c.tideChart("v1", 47.6, -122.4, "Seattle", true, 0, 48);
    c.tideChartClear("v1"); c.viewClose("v1");
    c.currentAt(47.6, -122.4, 5000, 1000, 2000); c.currentView("v1", 47.6, -122.4, 5000, 1000, 2000);
    c.currentsMap("v1", -123, 47, -122, 48); c.currentsMapClear("v1");
    c.weatherDownload(-123, 47, -122, 48); c.windMap("v1", -123, 47, -122, 48, 9); c.windMapClear("v1");
    c.windAt(47.6, -122.4); c.windAt(47.6, -122.4, 1.7e9); c.windAlongAsk(47.6, -122.4);
    c.diagnostics(true); c.timeZoneSet("Europe/Amsterdam"); c.wifiWatch(true);
    c.wifiConnect("Marina", "secret"); c.wifiConnect("Open", ""); c.wifiForget("Marina"); c.wifiEnable(false);
    c.routeAdd(47.6, -122.4); c.routeInsert(0, 47.6, -122.4); c.routeMove(0, 47.61, -122.4); c.routeDelete(0);
    c.routeFollow(true); c.routeSave(60); c.routeSave(60, "Home"); c.routeSuggestName(60); c.routeOpen("r1");
    c.routeSavedRename("r1", "Out"); c.routeSavedDelete("r1");
    c.trackStop(60); c.trackShow("t1", true); c.trackRename("t1", "Sail"); c.trackDelete("t1");
    c.importRead(QUrl::fromLocalFile("/data/a.gpx")); c.importReadPath("/data/a.gpx");
    c.importAdd({0}, {1}, {0, 1}, 60);
    c.exportTo(QUrl::fromLocalFile("/data/out.gpx"), {"route:r1", "track:t1", "marker:0"});
    c.exportTo(QUrl::fromLocalFile("/data/out.gpx"), {"route:r1"}, {QVariantMap{{"name", "Dash"}}});
    c.placesWatch(true); c.placeOpen("p1"); c.placeFolder("sub"); c.placeExport("usb", {"route:r1"});
    c.timerSet(300); c.valueRangeReset("navigation.speedOverGround"); c.pictureAdd("/data/p.jpg");
    c.markerAdd(47.6, -122.4, "anchor", "Lunch"); c.markerDelete(0); c.markerRename(0, "Cove");
    c.markerShow(0, false); c.saveReport("report text");
    QVERIFY2(warnings.messages().isEmpty(), qPrintable(warnings.messages().join('\n')));
    // Every command of the core is among them (three pairs of senders share a command).
    std::set<std::string> tags;
    for (const auto& text : b.core->commands) tags.insert(Json::parse(text)["cmd"].get<std::string>());
    QCOMPARE(tags.size(), navorin::kCommandCount);
  }

  // The optional members: written only when their test passes.
  void optionalMembers() {
    Bridge b;
    CoreBridge& c = *b.bridge;
    const double nan = std::nan("");
    struct Case {
      std::function<void()> send;
      const char* want;
    };
    const std::vector<Case> cases = {
        {[&] { c.explainAt(1, 2, 3, 4); }, R"({"cmd":"explain_at","lat":1.0,"lon":2.0,"radius_m":4.0,"zoom":3.0})"},
        {[&] { c.explainAt(1, 2, 3, 4, "", 0, 5, 5); }, R"({"cmd":"explain_at","lat":1.0,"lon":2.0,"radius_m":4.0,"zoom":3.0})"},
        {[&] { c.explainAt(1, 2, 3, 4, "", nan, 6, 5); }, R"({"cmd":"explain_at","lat":1.0,"lon":2.0,"radius_m":4.0,"zoom":3.0})"},
        {[&] { c.explainAt(1, 2, 3, 4, "S", 7, 5, 6); },
         R"({"cmd":"explain_at","from":5.0,"lat":1.0,"lon":2.0,"radius_m":4.0,"station":"S","station_m":7.0,"to":6.0,"zoom":3.0})"},
        {[&] { c.tideChart("v", 1, 2, "", false, 0, 48); }, R"({"cmd":"tide_chart","lat":1.0,"lon":2.0,"view":"v"})"},
        {[&] { c.tideChart("v", 1, 2, "", true, 0, 48); },
         R"({"after_h":48.0,"before_h":0.0,"cmd":"tide_chart","detail":true,"lat":1.0,"lon":2.0,"view":"v"})"},
        {[&] { c.tideChart("v", 1, 2, "S", true); }, R"({"cmd":"tide_chart","detail":true,"lat":1.0,"lon":2.0,"station":"S","view":"v"})"},
        {[&] { c.windAt(1, 2); }, R"({"cmd":"wind_at","lat":1.0,"lon":2.0})"},
        {[&] { c.windAt(1, 2, -5); }, R"({"cmd":"wind_at","lat":1.0,"lon":2.0})"},
        {[&] { c.windAt(1, 2, 9); }, R"({"at":9.0,"cmd":"wind_at","lat":1.0,"lon":2.0})"},
        {[&] { c.connectionAdd("", 10110, "", ""); }, R"({"cmd":"connection_add","name":"","port":10110})"},
        {[&] { c.routeSave(-300); }, R"({"cmd":"route_save","utc_offset_min":-300})"},
        {[&] { c.wifiConnect("Open", ""); }, R"({"cmd":"wifi_connect","ssid":"Open"})"},
        {[&] { c.connectionSet("c1", {{"id", "other"}, {"cmd", "disconnect"}, {"port", 5}}); },
         R"({"cmd":"connection_set","id":"c1","port":5})"},
        // A port typed on the page comes as a script number; the core takes whole numbers only.
        {[&] { c.connectionSet("c1", {{"port", 2000.0}}); }, R"({"cmd":"connection_set","id":"c1","port":2000})"},
        {[&] { c.connectionTrustServer("c2", "AB:CD"); }, R"({"cmd":"connection_trust_server","fingerprint":"AB:CD","id":"c2"})"},
        {[&] { c.connectionTrustServer("c2"); }, R"({"cmd":"connection_trust_server","id":"c2"})"},
        {[&] { c.setSetting("k", 3); }, R"({"cmd":"settings_set","key":"k","value":3})"},
        {[&] { c.setSetting("k", 3.0); }, R"({"cmd":"settings_set","key":"k","value":3.0})"},
        {[&] { c.setSetting("k", QVariant()); }, R"({"cmd":"settings_set","key":"k","value":null})"},
        {[&] { c.setTransferFolder(QUrl("https://example.org/x")); }, R"({"cmd":"settings_set","key":"files.folder","value":""})"},
        {[&] { c.importRead(QUrl("https://example.org/a.gpx")); }, R"({"cmd":"import_read","path":""})"},
        // The page's ticked keys, split by kind in their order; a place that is no whole number
        // and a key of no such kind are left out.
        {[&] { c.exportTo(QUrl::fromLocalFile("/o.gpx"), {"marker:2", "route:r", "track:a:b", "route:s", "marker:x", "chart:c"}); },
         R"({"cmd":"export","dashboards":[],"markers":[2],"path":"/o.gpx","routes":["r","s"],"tracks":["a:b"]})"},
        {[&] { c.importAdd({0.0}, {}, {2.0}, 60); },
         R"({"cmd":"import_add","markers":[2],"routes":[0],"tracks":[],"utc_offset_min":60})"},
        {[&] { c.placeExport("x", {"marker:4"}); },
         R"({"cmd":"place_export","dashboards":[],"markers":[4],"name":"x","routes":[],"tracks":[]})"},
        {[&] { c.anchorDropHere(); }, R"({"cmd":"anchor_drop"})"},
    };
    for (const auto& test : cases) {
      test.send();
      QCOMPARE(QString::fromStdString(b.core->commands.back()), QString::fromLatin1(test.want));
    }
    // Script values from the user interface become arrays and objects.
    QJSEngine js;
    c.setSetting("k", QVariant::fromValue(js.evaluate("[1, 'a']")));
    JSON_EQ(b.last()["value"], Json::parse(R"([1,"a"])"));
    c.setSetting("k", QVariant::fromValue(js.evaluate("({a: {b: true}})")));
    JSON_EQ(b.last()["value"], Json::parse(R"({"a":{"b":true}})"));
    // Start-up remembers the folders it was given.
    c.placesWatch(true);
    QCOMPARE(QString::fromStdString(b.last()["home"].get<std::string>()), QDir::homePath());
  }

  void refusedCommandLogsItsNameOnly() {
    WarningCapture warnings;
    Bridge b;
    b.bridge->routeAdd(std::nan(""), 1);  // no JSON number: the decoder refuses it
    QCOMPARE(warnings.messages().size(), 1);
    QVERIFY2(warnings.messages()[0].startsWith("chartcore refused route_add: not a valid command: "),
             qPrintable(warnings.messages()[0]));
    b.core->stopped = true;
    b.bridge->wifiConnect("Marina", "hunter2-secret");
    QCOMPARE(warnings.messages().size(), 2);
    QCOMPARE(warnings.messages()[1], QString("chartcore refused wifi_connect: the core has stopped"));
    b.core->stopped = false;
    b.bridge->routeAdd(1, 2);
    QCOMPARE(b.core->commands.size(), std::size_t(1));
  }

  void firstPollAndUnchangedPolls() {
    Bridge b;
    Json doc = baseDocument();
    auto first = b.poll(doc);
    // Every text-compared group fires; sequence groups at 0 stay quiet.
    for (const char* s : {"routeChanged", "savedChanged", "tracksChanged", "markersChanged", "fixChanged",
                          "vesselChanged", "speedChanged", "motionChanged", "courseChanged", "orientationChanged",
                          "positionSourceChanged", "networkLookingChanged", "findingChanged", "displayChanged",
                          "systemChanged", "tapFromBoatChanged", "stateChanged", "wifiChanged",
                          "timeZoneChanged", "connectionsChanged", "boatValuesChanged", "connectionListChanged",
                          "chartsChanged", "settingsChanged", "aheadChanged", "viewAnswersChanged", "weatherChanged",
                          "windChanged", "ghostChanged", "routePlanChanged", "chartsCoverageChanged", "chartsVeilChanged",
                          "ownShipChanged", "shipListChanged", "shipsChanged", "skyChanged", "alarmChanged", "timerChanged"})
      QVERIFY2(first.count(s) == 1, s);
    for (const char* s : {"noticeChanged", "explainChanged", "tideChanged", "currentChanged", "windAlongChanged"})
      QVERIFY2(first.count(s) == 0, s);
    QCOMPARE(b.core->coverage_fetches, 1);
    QVERIFY(b.bridge->hasPosition());
    QCOMPARE(b.bridge->latitude(), 47.6);
    QCOMPARE(b.bridge->sogKnots(), 5.5);
    QCOMPARE(b.bridge->cogDeg(), 90.0);
    QCOMPARE(b.bridge->orientationSource(), QString("heading"));
    QVERIFY(b.bridge->settingsReady());
    QCOMPARE(b.bridge->settings().value("alarms.sound").toBool(), true);

    QCOMPARE(b.poll(doc), kOnlyState);
    // The same sections with their members in another order are unchanged.
    std::string text = doc.dump();
    std::string reordered = R"({"timer":{},"alarm":{"sounding":false},)" + text.substr(1);
    b.core->state = reordered;
    QCOMPARE(b.pollText(), kOnlyState);
  }

  void groupRules() {
    Bridge b;
    Json doc = baseDocument();
    b.poll(doc);

    doc["tracks_version"] = 2;
    QCOMPARE(b.poll(doc), (std::map<std::string, int>{{"stateChanged", 1}, {"tracksChanged", 1}}));

    // The boat's values are announced when one of them differs, not when their text does.
    const std::map<std::string, int> vesselMoved = {{"stateChanged", 1}, {"vesselChanged", 1}, {"ownShipChanged", 1}};
    doc["vessel"]["position"]["value"] = {{"lon", -122.4}, {"lat", 47.6}};
    QCOMPARE(b.poll(doc), kOnlyState);
    doc["vessel"]["position"]["value"]["lat"] = 47.7;
    QCOMPARE(b.poll(doc), vesselMoved);
    QCOMPARE(b.bridge->latitude(), 47.7);
    doc["vessel"]["cog_true_deg"] = nullptr;
    QCOMPARE(b.poll(doc).count("courseChanged"), std::size_t(1));
    QVERIFY(std::isnan(b.bridge->cogDeg()));
    doc["vessel"]["extra"] = 1;  // a new text with the same values, the course still none
    QCOMPARE(b.poll(doc), kOnlyState);
    doc["system"] = {{"cpu_temp_c", 51}};
    QCOMPARE(b.poll(doc), (std::map<std::string, int>{{"stateChanged", 1}, {"systemChanged", 1}}));
    QCOMPARE(b.bridge->systemValues().value("cpu_temp_c").toInt(), 51);

    // A link's count of sentences is not shown: only a change the window shows is announced.
    doc["connections"] = Json::array({{{"id", "c1"}, {"status", "receiving"}, {"sentences", 10}, {"rate", 7.0}}});
    QCOMPARE(b.poll(doc).count("connectionsChanged"), std::size_t(1));
    doc["connections"][0]["sentences"] = 17;
    QCOMPARE(b.poll(doc), kOnlyState);
    doc["connections"][0]["rate"] = 8.0;
    QCOMPARE(b.poll(doc).count("connectionsChanged"), std::size_t(1));
    QCOMPARE(b.bridge->connections().value(0).toMap().value("rate").toDouble(), 8.0);

    doc["notice"] = {{"seq", 0}, {"text", "changed without a new seq"}};
    QCOMPARE(b.poll(doc), kOnlyState);
    QVERIFY(b.bridge->notice().isEmpty());
    doc["notice"] = {{"seq", 1}, {"text", "Anchor alarm"}};
    QCOMPARE(b.poll(doc).count("noticeChanged"), std::size_t(1));
    QCOMPARE(b.bridge->notice(), QString("Anchor alarm"));

    doc["settings"]["version"] = 2;
    QCOMPARE(b.poll(doc).count("settingsChanged"), std::size_t(1));

    doc["charts"]["chartset"] = "chartset-4";
    auto fired = b.poll(doc);
    QCOMPARE(fired.count("chartsChanged"), std::size_t(1));
    QCOMPARE(fired.count("chartsCoverageChanged"), std::size_t(0));
    QCOMPARE(b.core->coverage_fetches, 1);
    doc["charts"]["coverage_version"] = 2;
    fired = b.poll(doc);
    QCOMPARE(fired.count("chartsCoverageChanged"), std::size_t(1));  // the same text, fetched anew
    QCOMPARE(b.core->coverage_fetches, 2);

    doc["explain"] = {{"seq", 4}, {"answer", "x"}};
    QCOMPARE(b.poll(doc).count("explainChanged"), std::size_t(1));
    QCOMPARE(b.bridge->explain().value("answer").toString(), QString("x"));

    doc["chart_tide"] = {{"v9", {{"seq", 1}, {"heights", {1, 2}}}}};
    QCOMPARE(b.poll(doc).count("viewAnswersChanged"), std::size_t(1));
    QVariantMap v9 = b.bridge->viewAnswers().value("v9").toMap();
    QCOMPARE(v9.keys(), QStringList{"chartTide"});

    doc["weather_barbs"] = {{"v9", {{"seq", 3}, {"speeds", nullptr}}}};
    b.poll(doc);
    QVERIFY(b.bridge->windSpeeds("v9").isEmpty());
    QCOMPARE(b.core->speeds_fetches, 0);
    doc["weather_barbs"]["v9"]["speeds"] = {{"cols", 2}, {"rows", 1}, {"west", 0}, {"south", 0}, {"east", 1}, {"north", 1}};
    b.core->speeds = std::string("\x01\x02", 2);
    b.poll(doc);
    QVariantMap speeds = b.bridge->windSpeeds("v9");
    QCOMPARE(speeds.value("cols").toInt(), 2);
    QCOMPARE(speeds.value("data").toByteArray(), QByteArray("\x01\x02", 2));

    // The saved rule: a text changing to null is still a change.
    doc["saved_error"] = "disk full";
    QCOMPARE(b.poll(doc).count("savedChanged"), std::size_t(1));
    QCOMPARE(b.bridge->savedError(), QString("disk full"));
  }

  // A poll sends the signals of what changed and no more: a value that stayed as it was raises
  // no signal (unless it shares one with a value that changed), so that the window's bindings on
  // the boat's rarely changing sections do not run with every move of the boat.
  void unchangedPropertiesStayQuiet() {
    struct Case {
      const char* what;
      std::function<void(Json&)> change;
      std::set<std::string> fired;  // besides stateChanged
    };
    const std::vector<Case> cases = {
        {"the boat moves", [](Json& d) { d["vessel"]["position"]["value"]["lat"] = 47.7; },
         {"vesselChanged", "ownShipChanged"}},
        {"the boat speeds up", [](Json& d) { d["vessel"]["sog_knots"]["value"] = 6.1; }, {"speedChanged"}},
        {"the boat stops", [](Json& d) { d["vessel"]["moving"] = false; }, {"motionChanged"}},
        {"the speed is lost", [](Json& d) { d["vessel"]["sog_knots"] = nullptr; }, {"speedChanged", "motionChanged"}},
        {"the boat turns", [](Json& d) { d["vessel"]["orientation"]["deg"] = 50; },
         {"orientationChanged", "ownShipChanged"}},
        {"the fix goes stale", [](Json& d) { d["vessel"]["position"]["stale"] = true; },
         {"fixChanged", "ownShipChanged"}},
        {"the computer warms", [](Json& d) { d["system"] = {{"cpu_temp_c", 52}}; }, {"systemChanged"}},
        {"the screen dims", [](Json& d) { d["display"] = {{"hardware", true}}; }, {"displayChanged"}},
        {"a search starts", [](Json& d) { d["find"] = {{"active", true}}; }, {"findingChanged"}},
        {"the network look starts", [](Json& d) { d["network_look"] = {{"active", true}}; },
         {"networkLookingChanged"}},
        {"the GPS signal weakens", [](Json& d) { d["position_signal"] = {{"satellites", 4}}; },
         {"positionSourceChanged"}},
        {"a spot from the boat", [](Json& d) { d["tap_from_boat"] = {{"bearing_deg", 12}}; },
         {"tapFromBoatChanged"}},
        {"a boat value moves",
         [](Json& d) { d["boat_values"] = Json::array({{{"path", "navigation.speedOverGround"}, {"value", 3.2}}}); },
         {"boatValuesChanged"}},
    };
    Bridge b;
    Json doc = baseDocument();
    doc["system"] = {{"cpu_temp_c", 51}};
    doc["display"] = {{"hardware", false}};
    b.poll(doc);
    const QMetaObject* mo = b.bridge->metaObject();
    auto values = [&] {
      std::map<std::string, QVariant> out;
      for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
        out[mo->property(i).name()] = mo->property(i).read(b.bridge.get());
      return out;
    };
    for (const Case& c : cases) {
      const auto before = values();
      c.change(doc);
      auto fired = b.poll(doc);
      const auto after = values();
      std::set<std::string> changedNotify;
      for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        if (before.at(p.name()) != after.at(p.name())) changedNotify.insert(p.notifySignal().name().toStdString());
      }
      for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const std::string notify = p.notifySignal().name().toStdString();
        QVERIFY2(!fired.count(notify) || changedNotify.count(notify),
                 qPrintable(QString("%1: %2 is the same and yet %3 was sent")
                                .arg(c.what, p.name(), QString::fromStdString(notify))));
      }
      QCOMPARE(fired.erase("stateChanged"), std::size_t(1));
      std::set<std::string> names;
      for (const auto& f : fired) names.insert(f.first);
      QVERIFY2(names == c.fired, c.what);
    }
  }

  void notJsonEmptiesEverything() {
    Bridge b;
    b.poll(baseDocument());
    b.core->state = "{not json";
    auto fired = b.pollText();
    QVERIFY(!b.bridge->hasPosition());
    QVERIFY(std::isnan(b.bridge->cogDeg()));
    QCOMPARE(fired.count("routeChanged"), std::size_t(1));
    JSON_EQ(Json::parse(b.bridge->ownShip().toStdString()), kNoFeatures);
  }

  void alarmAndChime() {
    Bridge b;
    QFile::remove(aplayLog_);
    Json doc = baseDocument();
    doc["settings"]["values"] = Json::object();  // no alarms.sound: silent
    doc["alarm"]["sounding"] = true;
    doc["ahead"]["chime"] = 3;
    b.poll(doc);
    QVERIFY(!b.bridge->alarmSound().isAlarming());
    doc["settings"]["values"]["alarms.sound"] = true;
    b.poll(doc);
    QVERIFY(b.bridge->alarmSound().isAlarming());
    doc["alarm"]["sounding"] = false;
    b.poll(doc);
    QVERIFY(!b.bridge->alarmSound().isAlarming());
    // The counter went 3 -> 3 (none), then 3 -> 5 (one chime), then 5 -> 2 (none).
    doc["ahead"]["chime"] = 5;
    b.poll(doc);
    doc["ahead"]["chime"] = 2;
    b.poll(doc);
    b.poll(doc);
    QTRY_COMPARE(readLines(aplayLog_).filter("tidelark-chime.wav").size(), 1);
    // Then 2 -> 4, one chime more: once its player has run, one for 5 -> 2 (started before it)
    // would have too.
    doc["ahead"]["chime"] = 4;
    b.poll(doc);
    QTRY_VERIFY(readLines(aplayLog_).filter("tidelark-chime.wav").size() >= 2);
    QCOMPARE(readLines(aplayLog_).filter("tidelark-chime.wav").size(), 2);
    QCOMPARE(readLines(aplayLog_).filter("tidelark-alarm.wav").size(), 1);
  }

  // The poll's reader: numbers exactly as written (the document's shortest round trips),
  // texts unescaped, and what is not JSON refused.
  void pollReaderIsExact() {
    using navorin::app::parseValue;
    bool ok = false;
    // Numbers that Boost 1.81's own conversion rounds to a neighbour.
    for (const char* n : {"121.29452886691615", "-123.85715640017627", "30.572212320388786", "1e-7", "2.0",
                          "-0.0", "123456789012345678901234567890"}) {
      const auto v = parseValue(n, ok);
      QVERIFY2(ok && v.is_double() && v.get_double() == std::strtod(n, nullptr), n);
      const auto inside = parseValue(std::string("{\"a\":[") + n + ",\"x\\u00e9\"]}", ok);
      QVERIFY2(ok && inside.at("a").at(0).get_double() == std::strtod(n, nullptr), n);
    }
    QCOMPARE(parseValue("{\"lat\":38.81,\"lon\":-76}", ok).at("lon").get_int64(), -76);
    QCOMPARE(std::string(parseValue("\"a\\\"b\\u00e9\"", ok).get_string()), std::string("a\"b\xc3\xa9"));
    QCOMPARE(parseValue("{\"k\":1,\"k\":2}", ok).at("k").get_int64(), 2);  // the last of a repeated key
    QCOMPARE(parseValue(std::string(200, '[') + std::string(200, ']'), ok).is_array(), true);
    QVERIFY(ok);
    for (const char* bad : {"{", "01", "1.", "tru", "\"\xff\"", "{\"a\":1,}", "[1 2]", "\"a", "-", "1e"}) {
      parseValue(bad, ok);
      QVERIFY2(!ok, bad);
    }
  }

  // A poll that reads only what changed since the last document must end where a bridge
  // that sees the document for the first time does: every property alike, ship by ship.
  void incrementalPollsMatchAFreshPoll() {
    auto ship = [](int i, double lat) {
      return Json{{"mmsi", 366000000 + i}, {"name", "VESSEL " + std::to_string(i)},
                  {"position", {{"lat", lat}, {"lon", -122.4 + i * 0.001}}}, {"heading_deg", i * 7 % 360},
                  {"cog_deg", 12.5}, {"still", i % 3 == 0}, {"lost", false}, {"alarm", i % 4 ? "" : "cpa"},
                  {"alarm_in_s", nullptr}, {"beacon", ""}, {"aton", nullptr}, {"virtual_aid", false},
                  {"vector_end", {{"lat", lat + 0.01}, {"lon", -122.4}}}, {"ghost", nullptr}};
    };
    Json doc = baseDocument();
    for (int i = 0; i < 6; ++i) doc["ships"].push_back(ship(i, 47.5 + i * 0.01));
    std::vector<std::string> steps;
    auto text = [](const Json& d) { return d.dump(); };
    steps.push_back(text(doc));
    doc["ships"][2]["position"]["lat"] = 47.7;                     // one ship moves
    doc["ships"][4]["name"] = "RENAMED \"4\"";                   // a text with an escape
    steps.push_back(text(doc));
    doc["ships"][1]["ghost"] = {{"lat", 1}, {"lon", 2}};           // a null becomes an object
    doc["ships"][1]["alarm_in_s"] = 90;
    doc["vessel"]["position"]["value"]["lat"] = 47.61;
    steps.push_back(text(doc));
    doc["ships"].erase(doc["ships"].begin() + 3);                  // a ship leaves: the rest move up
    doc["ships"].push_back(ship(9, 48.0));                         // and one comes
    steps.push_back(text(doc));
    doc["ships"][0]["extra"] = true;                               // other members than before
    doc["ships"].push_back(7);                                     // not an object
    doc["settings"]["values"]["alarms.sound"] = false;
    steps.push_back(text(doc));
    std::string spaced = text(doc);
    spaced.insert(1, " ");                                         // white space the core never writes
    steps.push_back(spaced);
    steps.push_back("{not json");
    steps.push_back(text(doc));
    doc.erase("ships");
    steps.push_back(text(doc));

    Bridge incremental;
    for (std::size_t n = 0; n < steps.size(); ++n) {
      incremental.core->state = steps[n];
      incremental.pollText();
      Bridge fresh;
      fresh.core->state = steps[n];
      fresh.pollText();
      const QMetaObject* mo = incremental.bridge->metaObject();
      for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QVariant a = p.read(incremental.bridge.get()), b = p.read(fresh.bridge.get());
        const bool same = a == b || (a.metaType().id() == QMetaType::Double && std::isnan(a.toDouble()) &&
                                     std::isnan(b.toDouble()));
        QVERIFY2(same, (std::string("step ") + std::to_string(n) + ": " + p.name()).c_str());
      }
    }
  }

  // Ships changed member by member, and small members such as a position in place, must
  // read as a fresh bridge reads them whole: the same values of the same types (an integer
  // stays an integer, a double a double), the same GeoJSON, over texts the core's writer
  // would not make as well as its own.
  void movingShipsMatchAFreshPoll() {
    // Equal in kind and value all the way down (QVariant's == takes 1 and 1.0 as one).
    std::function<bool(const QVariant&, const QVariant&)> same = [&](const QVariant& a, const QVariant& b) {
      if (a.metaType() != b.metaType()) return false;
      switch (a.metaType().id()) {
        case QMetaType::QVariantMap: {
          const QVariantMap x = a.toMap(), y = b.toMap();
          if (x.keys() != y.keys()) return false;
          for (auto it = x.begin(); it != x.end(); ++it)
            if (!same(it.value(), y.value(it.key()))) return false;
          return true;
        }
        case QMetaType::QVariantList: {
          const QVariantList x = a.toList(), y = b.toList();
          if (x.size() != y.size()) return false;
          for (qsizetype i = 0; i < x.size(); ++i)
            if (!same(x[i], y[i])) return false;
          return true;
        }
        case QMetaType::Double: {
          const double x = a.toDouble(), y = b.toDouble();
          return std::memcmp(&x, &y, sizeof x) == 0 || (std::isnan(x) && std::isnan(y));
        }
        default: return a == b;
      }
    };
    // Texts written with ' for " (the \u escape stays).
    auto q = [](std::string t) {
      std::replace(t.begin(), t.end(), '\'', '"');
      return t;
    };
    // Ship i with its position and vector's end as written, and a member or two to vary.
    auto ship = [](int i, const std::string& position, const std::string& vectorEnd, const std::string& more = "") {
      return "{\"mmsi\":" + std::to_string(366000000 + i) + ",\"name\":\"V" + std::to_string(i) +
             "\",\"position\":" + position + ",\"heading_deg\":" + std::to_string(i * 7) +
             ",\"cog_deg\":12.5,\"still\":false,\"lost\":false,\"alarm\":null,\"alarm_in_s\":null,\"beacon\":null," +
             "\"aton\":null,\"virtual_aid\":false,\"vector_end\":" + vectorEnd + ",\"ghost\":null" + more + "}";
    };
    const std::vector<std::vector<std::string>> steps = {
        {ship(0, q("{'lat':38.8,'lon':-76.5}"), q("{'lat':38.81,'lon':-76.49}")),
         ship(1, q("{'lat':38,'lon':-76}"), "null", q(",'size':{'a':1,'b':[1,[2,3]]}")),
         ship(2, q("{'lat':1e-7,'lon':2.5E+3}"), q("{'lat':0.5,'lon':-0.0}"), q(",'note':{'text':'caf\\u00e9'}")),
         ship(3, "null", "null")},
        // Under way: doubles in plain and exponent notation, an integer becoming a double,
        // a minus zero, a small object's text member escaped and in UTF-8.
        {ship(0, q("{'lat':38.800001,'lon':-76.499999999999986}"), q("{'lat':38.810001,'lon':-76.48}")),
         ship(1, q("{'lat':38.5,'lon':-76}"), "null", q(",'size':{'a':1.0,'b':[1,[2,4]]}")),
         ship(2, q("{'lat':1.5e-7,'lon':-0.0}"), q("{'lat':0.25,'lon':-0.0}"), "," "\"note\":{\"text\":\"caf\xc3\xa9\"}"),
         ship(3, q("{'lat':10,'lon':20}"), "null")},
        // The vector comes and goes; keys in another order; a third key; more keys than the
        // room for a small object; a member gone from a position.
        {ship(0, q("{'lon':-76.49,'lat':38.81}"), "null"),
         ship(1, q("{'lat':38.5,'lon':-76,'alt':3}"), q("{'lat':38.6,'lon':-76.1}"), q(",'size':{'a':1,'b':[]}")),
         ship(2, q("{'a':1,'b':2,'c':3,'d':4,'lat':5}"), q("{'lat':0.5,'lon':0.0}"), q(",'note':{'text':'\\'q\\''}")),
         ship(3, q("{'lat':10}"), "null")},
        {ship(0, q("{'lon':-76.48,'lat':38.82}"), q("{'lat':38.83,'lon':-76.47}")),
         ship(1, q("{'lat':38.5,'lon':-76.25}"), q("{'lat':38.6,'lon':-76.1}"), q(",'size':{'a':true,'b':null}")),
         ship(2, q("{'lat':5,'lon':6}"), q("{'lat':'x','lon':null}"), q(",'note':{'text':''}")),
         ship(3, q("{'lat':10,'lon':20}"), q("{'lat':10.5,'lon':20.5}"))},
        // The same numbers written another way, and a small object that becomes a list.
        {ship(0, q("{'lon':-76.48,'lat':38.82}"), q("{'lat':3.883e1,'lon':-76.47}")),
         ship(1, q("{'lat':38.50,'lon':-76.25}"), q("{'lat':38.6,'lon':-76.1}"), q(",'size':[1,2]")),
         ship(2, q("{'lat':5,'lon':6}"), q("{'lat':'x','lon':null}"), q(",'note':{}")),
         ship(3, q("{'lat':10,'lon':20}"), q("{'lat':10.5,'lon':20.5}"))},
        // A member renamed in its place (its map's order changes), then moving twice: the
        // members are found again in the new map, not where the old one had them.
        {ship(0, q("{'lon':-76.47,'lat':38.83}"), q("{'lat':38.84,'lon':-76.46}")),
         ship(1, q("{'lat':38.5,'lon':-76.25}"), q("{'lat':38.6,'lon':-76.1}"), q(",'size':[1,2]")),
         ship(2, q("{'lat':5.5,'lon':6}"), q("{'lat':5.6,'lon':6.1}"), q(",'memo':{}")),
         ship(3, q("{'lat':10,'lon':20}"), q("{'lat':10.5,'lon':20.5}"))},
        {ship(0, q("{'lon':-76.46,'lat':38.84}"), q("{'lat':38.85,'lon':-76.45}")),
         ship(1, q("{'lat':38.5,'lon':-76.25}"), q("{'lat':38.6,'lon':-76.1}"), q(",'size':[1,2]")),
         ship(2, q("{'lat':6,'lon':6.5}"), q("{'lat':6.1,'lon':6.6}"), q(",'memo':{'x':1}")),
         ship(3, q("{'lat':10.25,'lon':20}"), q("{'lat':10.5,'lon':20.5}"))},
        {ship(0, q("{'lon':-76.45,'lat':38.85}"), q("{'lat':38.86,'lon':-76.44}")),
         ship(1, q("{'lat':38.5,'lon':-76.5}"), q("{'lat':38.6,'lon':-76.1}"), q(",'size':[1,2]")),
         ship(2, q("{'lat':7,'lon':7.5}"), q("{'lat':6.6,'lon':7.1}"), q(",'memo':{'x':2}")),
         ship(3, q("{'lat':10.5,'lon':20}"), q("{'lat':10.5,'lon':20.5}"))},
    };
    Bridge incremental;
    // The list as the window's scripts hold it between polls: each ship's map is then shared,
    // and the next poll changes a copy of it.
    QVariantList held;
    std::string base = baseDocument().dump();
    const std::string empty = "\"ships\":[]";
    const auto at = base.find(empty);
    QVERIFY(at != std::string::npos);
    for (std::size_t n = 0; n < steps.size(); ++n) {
      std::string list;
      for (const auto& s : steps[n]) list += (list.empty() ? "" : ",") + s;
      const std::string doc = base.substr(0, at) + "\"ships\":[" + list + "]" + base.substr(at + empty.size());
      incremental.core->state = doc;
      incremental.pollText();
      Bridge fresh;
      fresh.core->state = doc;
      fresh.pollText();
      const QVariantList a = incremental.bridge->shipList(), b = fresh.bridge->shipList();
      QCOMPARE(a.size(), static_cast<qsizetype>(steps[n].size()));
      for (qsizetype i = 0; i < a.size(); ++i)
        QVERIFY2(same(a[i], b[i]), ("step " + std::to_string(n) + ", ship " + std::to_string(i)).c_str());
      QCOMPARE(incremental.bridge->ships(), fresh.bridge->ships());
      held = a;
    }
    // Without a member by member step in between, a fresh bridge is read whole each time:
    // a wrong kind above would be one of these.
    QCOMPARE(incremental.bridge->shipList()[1].toMap()["position"].toMap()["lon"].metaType().id(),
             QMetaType::Double);
    QCOMPARE(incremental.bridge->shipList()[2].toMap()["position"].toMap()["lat"].metaType().id(), QMetaType::Int);
  }

  // An alarm that can't be heard is told as a notice; the alarm itself stays as the core
  // reports it, and a later notice of the core still shows.
  void silentAlarmIsTold() {
    Bridge b;
    QByteArray path = qgetenv("PATH");
    qputenv("PATH", dir_.path().toUtf8() + "/empty-bin");
    Json doc = baseDocument();
    doc["alarm"]["sounding"] = true;
    auto fired = b.poll(doc);
    qputenv("PATH", path);
    QCOMPARE(fired.count("noticeChanged"), std::size_t(1));
    QCOMPARE(b.bridge->notice(), QString("The alarm can't be heard: the sound player aplay isn't installed."));
    QCOMPARE(b.bridge->noticeSeq(), 1);
    QVERIFY(b.bridge->alarm().value("sounding").toBool());
    doc["notice"] = {{"seq", 1}, {"text", "Anchor alarm"}};
    QCOMPARE(b.poll(doc).count("noticeChanged"), std::size_t(1));
    QCOMPARE(b.bridge->notice(), QString("Anchor alarm"));
    QCOMPARE(b.bridge->noticeSeq(), 2);
    // The anchor tile keeps saying why the alarm is silent after the notice has moved on.
    QCOMPARE(b.bridge->alarmSoundFault(), QString("The alarm can't be heard: the sound player aplay isn't installed."));
  }

  void ownShipGeoJson() {
    using navorin::app::ownShipGeoJson;
    Json vessel = baseDocument()["vessel"];
    Json own = Json::parse(ownShipGeoJson(vessel));
    QCOMPARE(own["features"].size(), std::size_t(2));
    JSON_EQ(own["features"][0]["properties"], Json::parse(R"({"deg":45,"part":"boat","stale":false,"uncertain":false})"));
    JSON_EQ(own["features"][1]["geometry"]["coordinates"], Json::parse("[[-122.4,47.6],[-122.39,47.61]]"));
    vessel["cog_vector_end"] = {{"lat", 1}, {"lon", 2}};
    JSON_EQ(Json::parse(ownShipGeoJson(vessel))["features"][2]["properties"]["part"], "mark");
    vessel.erase("orientation");
    JSON_EQ(Json::parse(ownShipGeoJson(vessel))["features"][0]["properties"]["deg"], -1.0);
    vessel["orientation"] = {{"source", "cog"}};
    JSON_EQ(Json::parse(ownShipGeoJson(vessel))["features"][0]["properties"]["deg"], 0.0);
    vessel["position"] = nullptr;
    JSON_EQ(Json::parse(ownShipGeoJson(vessel)), kNoFeatures);
  }

  void shipsGeoJson() {
    using navorin::app::shipsGeoJson;
    Json ships = Json::parse(R"([
      {"mmsi": 366000001, "name": "MOORED", "position": {"lat": 1, "lon": 2}, "heading_deg": null, "cog_deg": 80,
       "still": true, "lost": false, "alarm": "", "alarm_in_s": 120, "beacon": "", "aton": null, "virtual_aid": false,
       "vector_end": {"lat": 1.1, "lon": 2.1}, "ghost": {"lat": 1.2, "lon": 2.2}},
      {"mmsi": "992", "position": {"lat": 3, "lon": 4}, "heading_deg": 10, "aton": 14, "virtual_aid": false},
      {"mmsi": 993, "position": {"lat": 3, "lon": 4}, "cog_deg": 20, "aton": 14, "virtual_aid": true},
      {"mmsi": 994, "position": {"lat": 3, "lon": 4}, "aton": 31, "virtual_aid": true, "alarm": "cpa",
       "ghost": {"lat": 5, "lon": 6}},
      7])");
    Json out = Json::parse(shipsGeoJson(ships));
    const Json& f = out["features"];
    QCOMPARE(f.size(), std::size_t(8));
    JSON_EQ(f[0]["properties"]["deg"], -1.0);  // still, no heading
    JSON_EQ(f[0]["properties"]["alarm"], "");
    JSON_EQ(f[1]["properties"], Json::parse(R"({"alarm":"","part":"vector"})"));
    JSON_EQ(f[2]["properties"], Json::parse(R"({"alarm":"ahead","deg":80,"part":"ghost"})"));
    JSON_EQ(f[3]["properties"]["aton"], "real");
    JSON_EQ(f[3]["properties"]["mmsi"], "992");
    JSON_EQ(f[3]["properties"]["deg"], 10);
    JSON_EQ(f[4]["properties"]["aton"], "starboard");
    JSON_EQ(f[4]["properties"]["deg"], 20);
    JSON_EQ(f[5]["properties"]["aton"], "virtual");
    JSON_EQ(f[6]["properties"], Json::parse(R"({"alarm":"cpa","deg":-1.0,"part":"ghost"})"));
    JSON_EQ(f[7]["geometry"]["coordinates"], Json::parse("[0,0]"));  // not an object: a ship at 0,0
    JSON_EQ(f[7]["properties"]["aton"], "");

    Json ten = Json::array();
    for (int i = 0; i < 10; ++i) ten.push_back({{"mmsi", i}, {"position", {{"lat", i}, {"lon", i}}}});
    Json tenOut = Json::parse(shipsGeoJson(ten));
    QCOMPARE(tenOut["features"].size(), std::size_t(10));
    JSON_EQ(tenOut["features"][9]["properties"]["mmsi"], 9);
  }

  void aidWords() {
    const std::vector<std::pair<int, const char*>> table = {
        {9, "north"}, {20, "north"}, {10, "east"}, {21, "east"}, {11, "south"}, {22, "south"}, {12, "west"},
        {23, "west"}, {13, "port"}, {15, "port"}, {24, "port"}, {26, "port"}, {14, "starboard"}, {16, "starboard"},
        {25, "starboard"}, {27, "starboard"}, {17, "danger"}, {28, "danger"}, {18, "safe"}, {29, "safe"},
        {19, "special"}, {30, "special"}, {1, "virtual"}, {31, "virtual"}};
    for (auto [aton, word] : table)
      QCOMPARE(navorin::app::atonWord(Json{{"aton", aton}, {"virtual_aid", true}}), QString(word));
  }

  void localServices() {
    Bridge b;
    QStringList zones = b.bridge->zoneNames();
    QVERIFY(zones.contains("Europe/Amsterdam"));
    QVERIFY(!zones.contains("UTC"));
    QVERIFY(!zones.contains("Etc/GMT+5"));
    QVERIFY(std::none_of(zones.begin(), zones.end(), [](const QString& z) { return z.startsWith("SystemV/"); }));
    QVERIFY(std::is_sorted(zones.begin(), zones.end()));
    QCOMPARE(b.bridge->zoneOffset("Europe/Amsterdam", 1.7046e12).value("offset_s").toInt(), 3600);   // January
    QCOMPARE(b.bridge->zoneOffset("Europe/Amsterdam", 1.7208e12).value("offset_s").toInt(), 7200);   // July
    QCOMPARE(b.bridge->zoneOffset("Mars/Olympus", 0), (QVariantMap{{"valid", false}}));

    for (const char* bad : {"../MIT.txt", "C:MIT.txt", "a\\b"}) QVERIFY(b.bridge->licenceText(bad).isEmpty());

    // File URLs made and taken apart by QUrl: spaces, '#', '%' and letters beyond ASCII stay
    // in the name, where joining texts would cut them off as a fragment or misread an escape.
    const QString odd = QString::fromUtf8("/tmp/B\u00e5t #1 100%");
    QCOMPARE(b.bridge->localFileUrl(odd), QString::fromUtf8("file:///tmp/B%C3%A5t%20%231%20100%25"));
    QCOMPARE(b.bridge->localFileUrl(QString()), QString());
    QUrl file = b.bridge->fileInFolder(QUrl::fromLocalFile(odd), "Trip #2.gpx");
    QCOMPARE(file.toLocalFile(), odd + "/Trip #2.gpx");
    QCOMPARE(b.bridge->folderOfUrl(file).toLocalFile(), odd);
    QCOMPARE(b.bridge->localPathOf(QUrl(b.bridge->localFileUrl(odd))), odd);
    QVERIFY(b.bridge->folderOfUrl(QUrl("https://example.org/a.gpx")).isEmpty());
    QCOMPARE(b.bridge->localPathOf(QUrl("https://example.org/a.gpx")), QString());

    // A deleted transfer folder falls back to Documents/Tidelark, made on the way.
    Json doc = baseDocument();
    doc["settings"]["values"]["files.folder"] = (dir_.path() + "/gone").toStdString();
    b.poll(doc);
    QUrl folder = b.bridge->transferFolder();
    QVERIFY(folder.toLocalFile().endsWith("/Tidelark"));
    QVERIFY(QFileInfo(folder.toLocalFile()).isDir());
  }

  // A tile of the chart set in use that the map can't read has the core open the charts
  // folder again (where the set is read through and built again when damaged): once per set,
  // and not for a tile file elsewhere.
  void unreadableChartTileHasTheSetChecked() {
    QTemporaryDir root;
    const std::string charts = root.path().toStdString() + "/charts";
    QDir().mkpath(QString::fromStdString(charts));
    auto unreadable = [](const std::string& path) {
      std::string junk = std::string("\x1f\x8b\x08\x00", 4) + std::string(40, '\x55');
      QVERIFY(navorin::maplibre::testing::write_mbtiles(path, {{2, 1, 0, junk}}, 0, 2));
      auto src = navorin::maplibre::MbtilesSource::open(path);
      QVERIFY(src);
      QVERIFY(!(*src)->load({2, 1, 0}));
    };
    auto opens = [](const Bridge& b) {
      return std::count_if(b.core->commands.begin(), b.core->commands.end(),
                           [](const std::string& c) { return Json::parse(c).value("cmd", "") == "charts_open"; });
    };
    navorin::maplibre::MbtilesSource::take_failed_files();
    Bridge b;
    b.bridge->chartsOpen(QString::fromStdString(charts));
    b.poll(baseDocument());
    QCOMPARE(opens(b), 1);
    unreadable(root.path().toStdString() + "/elsewhere.mbtiles");
    b.poll(baseDocument());
    QCOMPARE(opens(b), 1);
    unreadable(charts + "/chartset-1.mbtiles");
    b.poll(baseDocument());
    QCOMPARE(opens(b), 2);
    QVERIFY(b.last() == Json({{"cmd", "charts_open"}, {"dir", charts}}));
    unreadable(charts + "/chartset-1.mbtiles");
    b.poll(baseDocument());
    QCOMPARE(opens(b), 2);
  }

  void diskUseCountsTheChartSetInUse() {
    QTemporaryDir root;
    auto write = [&](const QString& name, int bytes) {
      QFileInfo info(root.path() + "/" + name);
      QDir().mkpath(info.absolutePath());
      QFile f(info.absoluteFilePath());
      f.open(QIODevice::WriteOnly);
      f.write(QByteArray(bytes, 'x'));
    };
    write("charts/chartset-3.mbtiles", 100);
    write("charts/chartset-3-sprite-day.png", 10);
    write("charts/chartset-12.mbtiles", 1000);
    write("charts/catalogue.json", 5);
    write("charts/.hidden", 1);
    write("saved/routes/a.json", 7);
    write("weather/w.grb", 3);
    Bridge b;
    b.bridge->chartsOpen(root.path() + "/charts");
    b.bridge->settingsOpen(root.path() + "/settings.db");
    b.poll(baseDocument());
    QVariantMap use = b.bridge->diskUse();
    QCOMPARE(use.value("charts").toDouble(), 116.0);
    QCOMPARE(use.value("saved").toDouble(), 7.0);
    QCOMPARE(use.value("weather").toDouble(), 3.0);
    QVERIFY(use.value("free").toDouble() > 0);
    // Counted off the window's thread, the same figures come back; of two asked, the latest.
    QSignalSpy counted(b.bridge.get(), &CoreBridge::diskUseCounted);
    b.bridge->countDiskUse();
    write("saved/routes/b.json", 5);
    b.bridge->countDiskUse();
    QVERIFY(counted.wait(10000));
    QCOMPARE(counted.count(), 1);
    QVariantMap off = counted.at(0).at(0).toMap();
    QCOMPARE(off.value("charts").toDouble(), 116.0);
    QCOMPARE(off.value("saved").toDouble(), 12.0);
    QCOMPARE(off.value("weather").toDouble(), 3.0);
  }

  // The real core: the bridge starts it, polls its document and stops it on destruction.
  void overTheRealCore() {
    WarningCapture warnings;
    auto bridge = std::make_unique<CoreBridge>();
    bridge->poll();
    QVERIFY(!bridge->hasPosition());
    JSON_EQ(Json::parse(bridge->ownShip().toStdString()), kNoFeatures);
    bridge->routeAdd(47.6, -122.4);
    bridge->aheadAck();
    QVERIFY2(warnings.messages().filter("refused").isEmpty(), qPrintable(warnings.messages().join('\n')));
    bridge.reset();
  }

  // A binding that wants one ship asks for it by MMSI, in the order asked, and gets the map
  // the list holds (a ship not there is left out).
  void shipsByMmsi() {
    Bridge b;
    Json doc = baseDocument();
    doc["ships"] = Json::parse(R"([{"mmsi": 7, "name": "A"}, {"mmsi": 8, "name": "B"}])");
    b.poll(doc);
    QVariantList found = b.bridge->shipsOf({8, 9, 7});
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].toMap().value("name").toString(), QString("B"));
    QCOMPARE(found[1].toMap().value("name").toString(), QString("A"));
    QCOMPARE(b.bridge->shipCount(), 2);
    QVERIFY(b.bridge->shipsOf({QString("x")}).isEmpty());

    // The alarm card's look-up gives only what the card says, unknown values kept as unknown.
    doc["ships"] = Json::parse(R"([{"mmsi": 7, "name": "A", "kind": "Tanker", "cpa_m": 50, "tcpa_s": 240,
                                    "distance_m": 900, "bearing_deg": 12, "distance_nm": null,
                                    "position": {"lat": 1, "lon": 2}, "sog_kn": 8, "track": [[1, 2]]},
                                   {"mmsi": 8, "beacon": true, "distance_m": null}])");
    b.poll(doc);
    const QVariantMap ship = b.bridge->alarmShipOf(7);
    QCOMPARE(QStringList(ship.keys()),
             QStringList({"bearing_deg", "cpa_m", "distance_m", "kind", "mmsi", "name", "tcpa_s"}));
    QCOMPARE(ship.value("kind").toString(), QString("Tanker"));
    const QVariantMap beacon = b.bridge->alarmShipOf(8);
    QCOMPARE(QStringList(beacon.keys()), QStringList({"beacon", "distance_m", "mmsi"}));
    QVERIFY(beacon.value("distance_m").isNull());
    QVERIFY(b.bridge->alarmShipOf(9).isEmpty());
    QVERIFY(b.bridge->alarmShipOf(QString("x")).isEmpty());
    doc["ships"] = Json::parse(R"([{"mmsi": 7, "name": "A"}, {"mmsi": 8, "name": "B"}])");
    b.poll(doc);

    // The look-up follows the list as ships come, go, move, trade places and change MMSI.
    auto names = [&](const QVariantList& mmsis) {
      QStringList out;
      for (const QVariant& s : b.bridge->shipsOf(mmsis)) out << s.toMap().value("name").toString();
      return out.join(',');
    };
    const QVariantList asked = {7, 8, 9};
    const std::vector<std::pair<const char*, const char*>> steps = {
        {R"([{"mmsi": 8, "name": "B"}, {"mmsi": 7, "name": "A"}])", "A,B"},
        {R"([{"mmsi": 8, "name": "B2"}, {"mmsi": 7, "name": "A"}, {"mmsi": 9, "name": "C"}])", "A,B2,C"},
        {R"([{"mmsi": 8, "name": "B2"}, {"mmsi": 9, "name": "A"}, {"mmsi": 9, "name": "C"}])", "B2,A"},
        {R"([{"mmsi": 9, "name": "C"}])", "C"},
        {R"([])", ""},
    };
    for (const auto& [ships, expected] : steps) {
      doc["ships"] = Json::parse(ships);
      b.poll(doc);
      QCOMPARE(names(asked), QString(expected));
    }
    doc["ships"] = Json::parse(R"([{"mmsi": 7, "name": "A"}])");
    b.poll(doc);
    b.core->state = "{not json";
    b.pollText();
    QCOMPARE(names(asked), QString());
  }

  // As the window reads them, on the bridge's own thread: the look-up comes with the list.
  void shipsByMmsiOnItsOwnThread() {
    struct Locked final : navorin::boundary::CoreLink {
      std::mutex mu;
      std::string text;
      void set(const char* ships) {
        std::lock_guard l(mu);
        text = std::string(R"({"ships":)") + ships + "}";
      }
      void command(std::string_view) override {}
      std::string state_json() override {
        std::lock_guard l(mu);
        return text;
      }
      std::string charts_coverage_json() override { return "{}"; }
      std::string charts_veil_json() override { return "{}"; }
      std::string settings_schema_json() override { return R"({"schema":2,"settings":[]})"; }
      std::string time_zones_json() override { return "{}"; }
      std::string tide_stations_json() override { return "{}"; }
      std::string current_arrows_json(std::string_view) override { return "{}"; }
      std::string weather_barbs_json(std::string_view) override { return "{}"; }
      std::string weather_speeds(std::string_view) override { return ""; }
      std::string wind_along_json() override { return "[]"; }
      std::string tracks_json() override { return "{}"; }
    };
    auto owned = std::make_unique<Locked>();
    Locked* core = owned.get();
    core->set(R"([{"mmsi": 7, "name": "A"}, {"mmsi": 8, "name": "B"}])");
    CoreBridge bridge(std::move(owned), CoreBridge::Reading::OwnThread);
    bridge.stopPollTimer();
    auto names = [&] {
      bridge.poll();
      QStringList out;
      for (const QVariant& s : bridge.shipsOf({7, 8, 9})) out << s.toMap().value("name").toString();
      return out.join(',');
    };
    QTRY_COMPARE_WITH_TIMEOUT(names(), QString("A,B"), 10000);
    core->set(R"([{"mmsi": 9, "name": "C"}, {"mmsi": 8, "name": "B"}])");
    QTRY_COMPARE_WITH_TIMEOUT(names(), QString("B,C"), 10000);
  }

  // The poll takes the document the core's writer finished; it never writes one on the GUI
  // thread, yet each command's effect shows in a later poll. Read on the bridge's own
  // thread, the GUI thread neither takes nor parses a document, and the values are the same.
  void thePollWritesNoDocumentOnTheGuiThread_data() {
    QTest::addColumn<bool>("ownThread");
    QTest::newRow("read in the poll") << false;
    QTest::newRow("read on its own thread") << true;
  }
  void thePollWritesNoDocumentOnTheGuiThread() {
    QFETCH(bool, ownThread);
    struct Watched final : navorin::boundary::CoreLink {
      std::unique_ptr<navorin::boundary::Core> real = navorin::boundary::start();
      std::atomic<int> writtenHere{0}, taken{0}, takenOnGui{0};
      std::thread::id gui = std::this_thread::get_id();
      void command(std::string_view json) override { real->command(json); }
      std::string state_json() override {
        ++writtenHere;
        return real->state_json();
      }
      std::string charts_coverage_json() override { return real->charts_coverage_json(); }
      std::string charts_veil_json() override { return real->charts_veil_json(); }
      std::string settings_schema_json() override { return real->settings_schema_json(); }
      std::string time_zones_json() override { return real->time_zones_json(); }
      std::string tide_stations_json() override { return real->tide_stations_json(); }
      std::string current_arrows_json(std::string_view v) override { return real->current_arrows_json(v); }
      std::string weather_barbs_json(std::string_view v) override { return real->weather_barbs_json(v); }
      std::string weather_speeds(std::string_view v) override { return real->weather_speeds(v); }
      std::string wind_along_json() override { return real->wind_along_json(); }
      std::string tracks_json() override { return real->tracks_json(); }
      void request_state() override { real->request_state(); }
      bool take_state(std::string& text, double* ms) override {
        bool fresh = real->take_state(text, ms);
        taken += fresh;
        takenOnGui += fresh && std::this_thread::get_id() == gui;
        return fresh;
      }
      bool wait_state(int ms) override { return real->wait_state(ms); }
    };
    auto watched = std::make_unique<Watched>();
    Watched* core = watched.get();
    CoreBridge bridge(std::move(watched), ownThread ? CoreBridge::Reading::OwnThread : CoreBridge::Reading::InPoll);
    QSignalSpy timers(&bridge, &CoreBridge::timerChanged);
    QSignalSpy settings(&bridge, &CoreBridge::settingsChanged);
    bridge.poll();
    // The first document, written while the bridge was made; its own thread may already have
    // taken the next one, asked for as soon as the first was handed over.
    if (ownThread) QVERIFY(core->taken.load() >= 1);
    else QCOMPARE(core->taken.load(), 1);
    QCOMPARE(timers.count(), 1);
    QCOMPARE(settings.count(), 1);
    QCOMPARE(bridge.timer().value("length_s").toDouble(), 300.0);
    QVERIFY(!bridge.hasPosition());
    bridge.timerSet(120);
    QTRY_COMPARE_WITH_TIMEOUT(bridge.timer().value("length_s").toDouble(), 120.0, 10000);
    QVERIFY(core->taken.load() >= 2);
    QCOMPARE(core->writtenHere.load(), 0);
    if (ownThread) QCOMPARE(core->takenOnGui.load(), 0);
    QVERIFY(bridge.finish(10000));
  }
};

QTEST_MAIN(CoreBridgeTest)
#include "core_bridge_test.moc"
