// The command side of CoreBridge: each invokable writes one command object for the core.
#include <cmath>
#include <QDir>
#include <QJsonDocument>
#include <cmath>
#include <cstdint>

#include "commands/commands.h"
#include "core_bridge.h"
#include "json_variant.h"

using namespace navorin::app;

// Builds one command as a JSON object. Each setter writes one member and returns the object
// itself, so calls can be chained on a temporary and passed to sendObject in one expression. A key
// written twice keeps the last value, and a setter must not be given "cmd" unless the command's
// name is meant to change.
struct CoreBridge::Object {
  Json json = Json::object();
  explicit Object(const char* cmd) { json["cmd"] = cmd; }
  // The member is written even when the text is empty, so the core sees an empty string. Use
  // textIf where empty means not given.
  Object& text(const char* key, const QString& v) {
    json[key] = v.toStdString();
    return *this;
  }
  // Optional texts are left out when empty.
  Object& textIf(const char* key, const QString& v) {
    if (!v.isEmpty()) json[key] = v.toStdString();
    return *this;
  }
  Object& number(const char* key, double v) {
    json[key] = fromVariant(v);  // a non-finite number is no JSON number: the core refuses null
    return *this;
  }
  // The int is stored as it is, so the JSON holds a whole number. Indexes, ports and offsets go
  // this way rather than through number, which takes a double.
  Object& integer(const char* key, int v) {
    json[key] = v;
    return *this;
  }
  // A marker's id, left out when there is none (0, or not a whole positive number).
  Object& idIf(const char* key, double v) {
    // The finite test is needed because infinity equals its own floor and would otherwise reach
    // the cast. An id of 7.0 is sent as 7, while 0, -1, 2.5 and NaN leave the member out.
    if (std::isfinite(v) && v >= 1 && v == std::floor(v)) json[key] = static_cast<std::uint64_t>(v);
    return *this;
  }
  Object& boolean(const char* key, bool v) {
    json[key] = v;
    return *this;
  }
  Object& array(const char* key, const QVariantList& v) {
    // The list is wrapped in a single QVariant because fromVariant converts one value at a time.
    // The key is set for an empty list too.
    json[key] = fromVariant(QVariant(v));
    return *this;
  }
};

// The one way from these commands to the core. A refusal arrives as a BoundaryError, is logged and
// goes no further, so the invokables cannot tell their caller whether the command was accepted.
// Exceptions of other types are not caught here.
void CoreBridge::send(const QString& text) {
  // The byte array is held in a local because the views made from it below, in the call and in the
  // handler, point into its memory without owning it.
  const QByteArray bytes = text.toUtf8();
  try {
    core_->command(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  } catch (const chartcore_ffi::ffi::BoundaryError& error) {
    // Only the command's name is logged, never its members (a password is a member).
    auto tag = navorin::command_tag_for_log(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // The refusal text can quote a member's value; those quotes are hidden too.
    auto why = navorin::refusal_for_log(error.what());
    // The tag may be missing when no command name could be taken from the text, and the log line
    // then carries an empty name.
    qWarning("chartcore refused %s: %s", tag ? tag->c_str() : "", why.c_str());
  }
}

// Meant for literals in this source. They are read as Latin-1, which is right for plain ASCII;
// text from a user belongs in an Object, which also does the JSON quoting.
void CoreBridge::sendFixed(const char* text) { send(QString::fromLatin1(text)); }

// The object is turned into text only here, after its members are set, and then takes the same
// route as the fixed commands.
void CoreBridge::sendObject(const Object& object) { send(QString::fromStdString(canonicalString(object.json))); }

namespace {
// A URL that is not a local file gives an empty path. Callers pass that on without a check, so the
// core receives an empty text rather than a URL.
QString localPath(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : QString(); }

// Script numbers arrive as doubles even when whole ("3" turned into a number gives 3.0); the
// core takes indexes as whole numbers only, so whole values go as integers.
QVariantList indexList(const QVariantList& list) {
  QVariantList out;
  out.reserve(list.size());
  for (const QVariant& v : list) {
    bool ok = false;
    double d = v.toDouble(&ok);
    // The upper limit lies just under 2^53 (about 9.007e15), below which a double holds each whole
    // number exactly, and it also keeps the cast in range. From 3.0, "4", 2.5 and -1 the list
    // becomes 3, 4, 2.5 and -1: numeric text is converted as well, and the last two stay as they
    // were.
    if (ok && std::isfinite(d) && d >= 0 && d == std::floor(d) && d < 9.0e15) out.push_back(static_cast<qlonglong>(d));
    else out.push_back(v);
  }
  return out;
}
}  // namespace

// ---- Without members -----------------------------------------------------------------

void CoreBridge::disconnect() { sendFixed(R"({"cmd":"disconnect"})"); }
void CoreBridge::networkLook() { sendFixed(R"({"cmd":"network_look"})"); }
void CoreBridge::networkLookStop() { sendFixed(R"({"cmd":"network_look_stop"})"); }
void CoreBridge::connectionsFind() { sendFixed(R"({"cmd":"connections_find"})"); }
void CoreBridge::connectionsFindStop() { sendFixed(R"({"cmd":"connections_find_stop"})"); }
void CoreBridge::boatWifiTrust() { sendFixed(R"({"cmd":"boat_wifi_trust"})"); }
void CoreBridge::chartsRefresh() { sendFixed(R"({"cmd":"charts_refresh"})"); }
void CoreBridge::chartsGet() { sendFixed(R"({"cmd":"charts_get"})"); }
void CoreBridge::chartsUpdateAll() { sendFixed(R"({"cmd":"charts_update_all"})"); }
void CoreBridge::chartsRemoveArea() { sendFixed(R"({"cmd":"charts_remove_area"})"); }
void CoreBridge::chartsCancel() { sendFixed(R"({"cmd":"charts_cancel"})"); }
void CoreBridge::chartsOfferDismiss() { sendFixed(R"({"cmd":"charts_offer_dismiss"})"); }
void CoreBridge::aheadAck() { sendFixed(R"({"cmd":"ahead_ack"})"); }
void CoreBridge::alarmsSilence() { sendFixed(R"({"cmd":"alarms_silence"})"); }
// The same command as anchorDrop, told apart by its members: here lat and lon are absent.
void CoreBridge::anchorDropHere() { sendFixed(R"({"cmd":"anchor_drop"})"); }
void CoreBridge::anchorRaise() { sendFixed(R"({"cmd":"anchor_raise"})"); }
void CoreBridge::tideClear() { sendFixed(R"({"cmd":"tide_clear"})"); }
void CoreBridge::currentClear() { sendFixed(R"({"cmd":"current_clear"})"); }
void CoreBridge::weatherCancel() { sendFixed(R"({"cmd":"weather_cancel"})"); }
void CoreBridge::windClear() { sendFixed(R"({"cmd":"wind_clear"})"); }
void CoreBridge::routeClear() { sendFixed(R"({"cmd":"route_clear"})"); }
void CoreBridge::trackStart() { sendFixed(R"({"cmd":"track_start"})"); }
void CoreBridge::importClose() { sendFixed(R"({"cmd":"import_close"})"); }
void CoreBridge::timerStart() { sendFixed(R"({"cmd":"timer_start"})"); }
void CoreBridge::timerPause() { sendFixed(R"({"cmd":"timer_pause"})"); }
void CoreBridge::timerReset() { sendFixed(R"({"cmd":"timer_reset"})"); }
// Carries no position, icon or name, in contrast to markerAdd, which sends all of them.
void CoreBridge::markerAtBoat() { sendFixed(R"({"cmd":"marker_at_boat"})"); }
void CoreBridge::wifiScan() { sendFixed(R"({"cmd":"wifi_scan"})"); }

// ---- Connections ---------------------------------------------------------------------

void CoreBridge::connectTcp(const QString& host, int port) {
  sendObject(Object("connect_tcp").text("host", host).integer("port", port));
}
// Host and kind are left out when empty, but the name is sent even then, and so is the port,
// whatever its value.
void CoreBridge::connectionAdd(const QString& host, int port, const QString& name, const QString& kind) {
  sendObject(Object("connection_add").textIf("host", host).integer("port", port).text("name", name).textIf("kind", kind));
}
// Sends the caller's changes as members of the command itself, not nested under a key. The order
// matters: the changes replace the whole object first, and the command's name and the id are
// written afterwards.
void CoreBridge::connectionSet(const QString& id, const QVariantMap& changes) {
  Object o("connection_set");
  o.json = fromVariant(QVariant(changes));
  // Members are written by key below, and indexing a JSON array by key would throw. Anything but
  // an object is therefore replaced by an empty one, and the command goes out with no changes.
  if (!o.json.is_object()) o.json = Json::object();
  // A port typed on the page arrives as a JavaScript number (a double); the core takes a
  // whole number only, so a whole value is sent as one.
  if (auto p = o.json.find("port"); p != o.json.end() && p->is_number_float()) {
    // A port of 10110.0 becomes 10110, while 80.5 stays a fraction for the core to judge. The
    // limit of 1e9 keeps the cast well within range; it is no check that the port is valid, and
    // -1.0 becomes -1. A port that is text or already an integer is not touched.
    const double v = p->get<double>();
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e9) *p = static_cast<std::int64_t>(v);
  }
  // The assignment above dropped the name set by the constructor, so it is written again. Coming
  // last, it and the id also win over entries called "cmd" or "id" in the changes.
  o.json["cmd"] = "connection_set";
  o.text("id", id);
  sendObject(o);
}
void CoreBridge::connectionMove(const QString& id, int by) {
  sendObject(Object("connection_move").text("id", id).integer("by", by));
}
void CoreBridge::connectionRemove(const QString& id) { sendObject(Object("connection_remove").text("id", id)); }
void CoreBridge::connectionAskAgain(const QString& id) { sendObject(Object("connection_ask_again").text("id", id)); }
// With an empty fingerprint the member is absent, so the command names the connection alone.
void CoreBridge::connectionTrustServer(const QString& id, const QString& fingerprint) {
  sendObject(Object("connection_trust_server").text("id", id).textIf("fingerprint", fingerprint));
}

// ---- Charts and anchor ---------------------------------------------------------------

void CoreBridge::chartsOpen(const QString& dir) {
  // Remembers the folder on the bridge's side as well as telling the core. It changes even if the
  // command is refused, because send reports nothing back.
  charts_folder_ = dir;
  sendObject(Object("charts_open").text("dir", dir));
}
void CoreBridge::chartsAreaAround(double lat, double lon) {
  sendObject(Object("charts_area_around").number("lat", lat).number("lon", lon));
}
void CoreBridge::chartsSetArea(double west, double south, double east, double north) {
  sendObject(Object("charts_set_area").number("west", west).number("south", south).number("east", east).number("north", north));
}
void CoreBridge::chartsRemove(const QString& name) { sendObject(Object("charts_remove").text("name", name)); }
void CoreBridge::chartsRemoveTitled(const QString& title) {
  sendObject(Object("charts_remove_titled").text("title", title));
}
void CoreBridge::chartsMapView(double lat, double lon, double zoom) {
  sendObject(Object("charts_map_view").number("lat", lat).number("lon", lon).number("zoom", zoom));
}
void CoreBridge::anchorDrop(double lat, double lon) {
  sendObject(Object("anchor_drop").number("lat", lat).number("lon", lon));
}
void CoreBridge::anchorMove(double lat, double lon) {
  sendObject(Object("anchor_move").number("lat", lat).number("lon", lon));
}

// ---- Settings ------------------------------------------------------------------------

void CoreBridge::settingsOpen(const QString& path) {
  // Kept whether or not the core accepts the file, as with the folder in chartsOpen.
  settings_file_ = path;
  sendObject(Object("settings_open").text("path", path));
}
void CoreBridge::setSetting(const QString& key, const QVariant& value) {
  Object o("settings_set");
  o.text("key", key);
  // Written straight into the JSON because a setting can be of different types, and the typed
  // setters take one each. The value's type is decided by fromVariant, and nothing here checks
  // that it suits the key.
  o.json["value"] = fromVariant(value);
  sendObject(o);
}
void CoreBridge::resetSetting(const QString& key) { sendObject(Object("settings_reset").text("key", key)); }
// The folder is an ordinary setting, stored as a path and not as a URL. A URL that is not local is
// stored as an empty text.
void CoreBridge::setTransferFolder(const QUrl& folder) {
  setSetting(QStringLiteral("files.folder"), localPath(folder));
}

// ---- Chart questions, tides, currents and weather ------------------------------------

void CoreBridge::explainAt(double lat, double lon, double zoom, double radiusM, const QString& station,
                           double stationM, double from, double to) {
  Object o("explain_at");
  o.number("lat", lat).number("lon", lon).number("zoom", zoom).number("radius_m", radiusM);
  // Both ends are sent together or left out together. Equal ends, such as 0 and 0, count as no
  // span, and so does a NaN, because the comparison is then false.
  if (to > from) o.number("from", from).number("to", to);
  o.textIf("station", station);
  // A distance of 0 or less means none is known. It is tested apart from the station's name, so
  // either can be sent without the other.
  if (stationM > 0) o.number("station_m", stationM);
  sendObject(o);
}
void CoreBridge::tideAt(double lat, double lon, const QString& station, double stationM, double from, double to) {
  Object o("tide_at");
  // The span is a fixed part of this command and is not tested as in explainAt, so the caller has
  // to supply a sensible one.
  o.number("lat", lat).number("lon", lon).number("from", from).number("to", to).textIf("station", station);
  if (stationM > 0) o.number("station_m", stationM);
  sendObject(o);
}
void CoreBridge::clockShift(double seconds) { sendObject(Object("clock_shift").number("seconds", seconds)); }
// The value goes out under "unix", so it is a point in time, whereas clockShift sends an amount of
// seconds under "seconds".
void CoreBridge::routeLeave(double seconds) { sendObject(Object("route_leave").number("unix", seconds)); }
void CoreBridge::tideChart(const QString& view, double lat, double lon, const QString& station, bool detail,
                           double beforeH, double afterH) {
  Object o("tide_chart");
  o.text("view", view).number("lat", lat).number("lon", lon).textIf("station", station);
  // Without detail the hour spans are ignored, even if the caller gave them. With it, each is
  // tested on its own and a negative one is left out; 0 is sent.
  if (detail) {
    o.boolean("detail", true);
    if (beforeH >= 0) o.number("before_h", beforeH);
    if (afterH >= 0) o.number("after_h", afterH);
  }
  sendObject(o);
}
void CoreBridge::tideChartClear(const QString& view) { sendObject(Object("tide_chart_clear").text("view", view)); }
// Names the view and no single layer, in contrast to tideChartClear, currentsMapClear and
// windMapClear, which each send a command for one kind of answer.
void CoreBridge::viewClose(const QString& view) { sendObject(Object("view_close").text("view", view)); }
void CoreBridge::currentAt(double lat, double lon, double reachM, double from, double to) {
  sendObject(Object("current_at").number("lat", lat).number("lon", lon).number("reach_m", reachM).number("from", from).number("to", to));
}
void CoreBridge::currentView(const QString& view, double lat, double lon, double reachM, double from, double to) {
  sendObject(Object("current_view").text("view", view).number("lat", lat).number("lon", lon).number("reach_m", reachM)
                 .number("from", from).number("to", to));
}
void CoreBridge::currentsMap(const QString& view, double west, double south, double east, double north) {
  sendObject(Object("currents_map").text("view", view).number("west", west).number("south", south).number("east", east)
                 .number("north", north));
}
void CoreBridge::currentsMapClear(const QString& view) { sendObject(Object("currents_map_clear").text("view", view)); }
void CoreBridge::weatherDownload(double west, double south, double east, double north) {
  sendObject(Object("weather_download").number("west", west).number("south", south).number("east", east).number("north", north));
}
// Sent as "weather_map"; the view name is what a later windMapClear, windBarbs or windSpeeds has
// to repeat to mean the same map.
void CoreBridge::windMap(const QString& view, double west, double south, double east, double north, double zoom) {
  sendObject(Object("weather_map").text("view", view).number("west", west).number("south", south).number("east", east)
                 .number("north", north).number("zoom", zoom));
}
void CoreBridge::windMapClear(const QString& view) { sendObject(Object("weather_map_clear").text("view", view)); }
void CoreBridge::windAt(double lat, double lon, double atUnix) {
  Object o("wind_at");
  o.number("lat", lat).number("lon", lon);
  // A time of 0 or less is left out, so the core sees a question without a time and not one about
  // 1970.
  if (atUnix > 0) o.number("at", atUnix);
  sendObject(o);
}
void CoreBridge::windAlongAsk(double lat, double lon) {
  sendObject(Object("wind_along").number("lat", lat).number("lon", lon));
}
void CoreBridge::diagnostics(bool on) { sendObject(Object("diagnostics").boolean("on", on)); }
void CoreBridge::timeZoneSet(const QString& zone) { sendObject(Object("time_zone_set").text("zone", zone)); }

// ---- Wi-Fi ---------------------------------------------------------------------------

void CoreBridge::wifiWatch(bool on) { sendObject(Object("wifi_watch").boolean("on", on)); }
void CoreBridge::wifiConnect(const QString& ssid, const QString& password) {
  // An empty password leaves the member out, so the core can tell no password from one that is
  // given.
  sendObject(Object("wifi_connect").text("ssid", ssid).textIf("password", password));
}
void CoreBridge::wifiForget(const QString& ssid) { sendObject(Object("wifi_forget").text("ssid", ssid)); }
void CoreBridge::wifiEnable(bool on) { sendObject(Object("wifi_enable").boolean("on", on)); }

// ---- Routes and tracks ---------------------------------------------------------------

void CoreBridge::routeAdd(double lat, double lon) { sendObject(Object("route_add").number("lat", lat).number("lon", lon)); }
// The index is passed on unchecked, negative or past the end as it may be. The same holds for
// routeMove and routeDelete.
void CoreBridge::routeInsert(int index, double lat, double lon) {
  sendObject(Object("route_insert").integer("index", index).number("lat", lat).number("lon", lon));
}
void CoreBridge::routeMove(int index, double lat, double lon) {
  sendObject(Object("route_move").integer("index", index).number("lat", lat).number("lon", lon));
}
void CoreBridge::routeDelete(int index) { sendObject(Object("route_delete").integer("index", index)); }
void CoreBridge::routeFollow(bool on) { sendObject(Object("route_follow").boolean("on", on)); }
void CoreBridge::routeSave(int utcOffsetMin, const QString& name) {
  // An empty name is left out here, whereas routeSavedRename sends an empty name as it is.
  sendObject(Object("route_save").integer("utc_offset_min", utcOffsetMin).textIf("name", name));
}
void CoreBridge::routeSuggestName(int utcOffsetMin) {
  sendObject(Object("route_suggest_name").integer("utc_offset_min", utcOffsetMin));
}
void CoreBridge::routeOpen(const QString& id) { sendObject(Object("route_open").text("id", id)); }
void CoreBridge::routeSavedRename(const QString& id, const QString& name) {
  sendObject(Object("route_saved_rename").text("id", id).text("name", name));
}
void CoreBridge::routeSavedDelete(const QString& id) { sendObject(Object("route_saved_delete").text("id", id)); }
void CoreBridge::trackStop(int utcOffsetMin) { sendObject(Object("track_stop").integer("utc_offset_min", utcOffsetMin)); }
void CoreBridge::trackShow(const QString& id, bool on) { sendObject(Object("track_show").text("id", id).boolean("on", on)); }
void CoreBridge::trackRename(const QString& id, const QString& name) {
  sendObject(Object("track_rename").text("id", id).text("name", name));
}
void CoreBridge::trackDelete(const QString& id) { sendObject(Object("track_delete").text("id", id)); }

// ---- Import, export and places -------------------------------------------------------

void CoreBridge::importRead(const QUrl& file) { importReadPath(localPath(file)); }
// Takes a plain path, as importRead does after turning its URL into one. The path is sent even
// when empty, which is what a URL that is not local leads to.
void CoreBridge::importReadPath(const QString& path) { sendObject(Object("import_read").text("path", path)); }
void CoreBridge::importAdd(const QVariantList& routes, const QVariantList& tracks, const QVariantList& markers,
                           int utcOffsetMin) {
  // All three lists hold indexes picked in script, so each goes through indexList. An empty list
  // is still sent as an empty array.
  sendObject(Object("import_add").array("routes", indexList(routes)).array("tracks", indexList(tracks)).array("markers", indexList(markers))
                 .integer("utc_offset_min", utcOffsetMin));
}
void CoreBridge::exportTo(const QUrl& file, const QVariantList& routes, const QVariantList& tracks,
                          const QVariantList& markers, const QVariantList& dashboards) {
  // Only the markers go through indexList. The other lists pass as they are, which matters for
  // entries that are text: indexList would turn a text such as "12" into the number 12.
  sendObject(Object("export").text("path", localPath(file)).array("routes", routes).array("tracks", tracks)
                 .array("markers", indexList(markers)).array("dashboards", dashboards));
}
void CoreBridge::placesWatch(bool on) {
  // Both folders are sent on each call, also when the watch is turned off. The transfer folder is
  // kept as a URL on this side and is empty in the command when it is not local.
  sendObject(Object("places_watch").boolean("on", on).text("home", QDir::homePath())
                 .text("folder", localPath(transferFolder())));
}
void CoreBridge::placeOpen(const QString& id) { sendObject(Object("place_open").text("id", id)); }
void CoreBridge::placeFolder(const QString& into) { sendObject(Object("place_folder").text("into", into)); }
// Takes the same lists as exportTo and treats them alike, but gives a name instead of a path, so
// no URL is converted here.
void CoreBridge::placeExport(const QString& name, const QVariantList& routes, const QVariantList& tracks,
                             const QVariantList& markers, const QVariantList& dashboards) {
  sendObject(Object("place_export").text("name", name).array("routes", routes).array("tracks", tracks)
                 .array("markers", indexList(markers)).array("dashboards", dashboards));
}

// ---- Timer, values, pictures, markers, report ----------------------------------------

void CoreBridge::timerSet(double seconds) { sendObject(Object("timer_set").number("seconds", seconds)); }
void CoreBridge::valueRangeReset(const QString& path) { sendObject(Object("value_range_reset").text("path", path)); }
void CoreBridge::pictureAdd(const QString& path, int request) {
  // The core echoes the request number in "picture_added"; 0 (none) is left out.
  Object o("picture_add");
  o.text("path", path);
  // Negative numbers are left out as well, so a caller that wants to match the answer to its
  // request must number from 1.
  if (request > 0) o.integer("request", request);
  sendObject(o);
}
void CoreBridge::markerAdd(double lat, double lon, const QString& icon, const QString& name) {
  sendObject(Object("marker_add").number("lat", lat).number("lon", lon).text("icon", icon).text("name", name));
}
void CoreBridge::markerDelete(int index, double id) {
  // The index is always sent and the id is an addition: markerDelete(2, 0) sends index 2 alone,
  // markerDelete(2, 15) sends both. The id comes from script as a double, which is why idIf tests
  // that it is whole. markerRename and markerShow work the same way.
  sendObject(Object("marker_delete").integer("index", index).idIf("id", id));
}
void CoreBridge::markerRename(int index, const QString& name, double id) {
  sendObject(Object("marker_rename").integer("index", index).text("name", name).idIf("id", id));
}
void CoreBridge::markerShow(int index, bool shown, double id) {
  sendObject(Object("marker_show").integer("index", index).boolean("shown", shown).idIf("id", id));
}
void CoreBridge::saveReport(const QString& text) { sendObject(Object("save_report").text("text", text)); }
