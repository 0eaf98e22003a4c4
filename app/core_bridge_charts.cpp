// CoreBridge's charts: the chart sets and their downloads, and the questions asked of the
// chart (what is here, tides, currents and weather) with the answers kept on the core's side.
#include "core_bridge.h"
#include "core_bridge_support.h"
#include "json_variant.h"
#include "maplibre/source/source.h"

#include <QFileInfo>

using namespace navorin::app;

// ---- Chart sets -----------------------------------------------------------------------

void CoreBridge::chartsRefresh() { sendFixed(R"({"cmd":"charts_refresh"})"); }
// Commands without members are literal JSON text handed to sendFixed, so no Object is built for
// them. The text must be complete JSON as it stands.
void CoreBridge::chartsGet() { sendFixed(R"({"cmd":"charts_get"})"); }
void CoreBridge::chartsUpdateAll() { sendFixed(R"({"cmd":"charts_update_all"})"); }
void CoreBridge::chartsRemoveArea() { sendFixed(R"({"cmd":"charts_remove_area"})"); }
void CoreBridge::chartsCancel() { sendFixed(R"({"cmd":"charts_cancel"})"); }
void CoreBridge::chartsOfferDismiss() { sendFixed(R"({"cmd":"charts_offer_dismiss"})"); }
void CoreBridge::chartsOpen(const QString& dir) {
  // The folder is kept here because checkFailedChartSets compares failed files against it and
  // opens it again. It is set before the command goes out and stays set if the core refuses, since
  // send logs a refusal and returns.
  charts_folder_ = dir;
  sendObject(Object("charts_open").text("dir", dir));
}
// A tile of the chart set in use that the map couldn't read: the folder is opened again, and the
// opening reads the set through and builds it again when it is damaged. Once per set, so that
// a fault the build can't mend does not open the folder over and over.
void CoreBridge::checkFailedChartSets() {
  for (const std::string& file : navorin::maplibre::MbtilesSource::take_failed_files()) {
    QFileInfo info(QString::fromStdString(file));
    // A failed file counts only when a folder has been opened, its name starts with "chartset-",
    // it lies directly in that folder and it has not been rechecked before. Both paths are made
    // absolute first, so a folder given as a relative path still matches.
    if (charts_folder_.isEmpty() || !info.fileName().startsWith("chartset-") ||
        info.absolutePath() != QFileInfo(charts_folder_).absoluteFilePath() || rechecked_sets_.contains(info.fileName()))
      continue;
    // The record holds the bare file name, without its folder, and is written before the command
    // is sent. A set that fails again under the same name is skipped by the test above, while one
    // under a new name gets its own recheck.
    rechecked_sets_.insert(info.fileName());
    sendObject(Object("charts_open").text("dir", charts_folder_));
  }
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

// ---- Chart questions, tides, currents and weather -------------------------------------

void CoreBridge::explainAt(double lat, double lon, double zoom, double radiusM, const QString& station,
                           double stationM, double from, double to) {
  Object o("explain_at");
  o.number("lat", lat).number("lon", lon).number("zoom", zoom).number("radius_m", radiusM);
  // The time span goes out as a pair or not at all. With from and to both 0, or to earlier than
  // from, neither member is sent.
  if (to > from) o.number("from", from).number("to", to);
  o.textIf("station", station);
  if (stationM > 0) o.number("station_m", stationM);
  sendObject(o);
}
// Unlike explainAt, the span is sent here whatever its order. The station is left out when empty,
// and its distance when it is 0 or less.
void CoreBridge::tideAt(double lat, double lon, const QString& station, double stationM, double from, double to) {
  Object o("tide_at");
  o.number("lat", lat).number("lon", lon).number("from", from).number("to", to).textIf("station", station);
  if (stationM > 0) o.number("station_m", stationM);
  sendObject(o);
}
void CoreBridge::tideChart(const QString& view, double lat, double lon, const QString& station, bool detail,
                           double beforeH, double afterH) {
  Object o("tide_chart");
  o.text("view", view).number("lat", lat).number("lon", lon).textIf("station", station);
  // The two hour spans count only with detail on. A negative span means not given, while 0 is a
  // real value: beforeH -1 with afterH 6 sends after_h alone, and beforeH 0 sends before_h as 0.
  if (detail) {
    o.boolean("detail", true);
    if (beforeH >= 0) o.number("before_h", beforeH);
    if (afterH >= 0) o.number("after_h", afterH);
  }
  sendObject(o);
}
void CoreBridge::tideChartClear(const QString& view) { sendObject(Object("tide_chart_clear").text("view", view)); }
void CoreBridge::tideClear() { sendFixed(R"({"cmd":"tide_clear"})"); }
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
void CoreBridge::currentClear() { sendFixed(R"({"cmd":"current_clear"})"); }
void CoreBridge::weatherDownload(double west, double south, double east, double north) {
  sendObject(Object("weather_download").number("west", west).number("south", south).number("east", east).number("north", north));
}
void CoreBridge::weatherCancel() { sendFixed(R"({"cmd":"weather_cancel"})"); }
// The command is named "weather_map", not after the method, and windMapClear pairs with it through
// "weather_map_clear" and the same view name.
void CoreBridge::windMap(const QString& view, double west, double south, double east, double north, double zoom) {
  sendObject(Object("weather_map").text("view", view).number("west", west).number("south", south).number("east", east)
                 .number("north", north).number("zoom", zoom));
}
void CoreBridge::windMapClear(const QString& view) { sendObject(Object("weather_map_clear").text("view", view)); }
void CoreBridge::windAt(double lat, double lon, double atUnix) {
  Object o("wind_at");
  o.number("lat", lat).number("lon", lon);
  // A time of 0 or less means none was asked for, and the member is left out.
  if (atUnix > 0) o.number("at", atUnix);
  sendObject(o);
}
// This only puts the question. The answer is read separately through windAlong, which asks the
// core for the JSON it holds.
void CoreBridge::windAlongAsk(double lat, double lon) {
  sendObject(Object("wind_along").number("lat", lat).number("lon", lon));
}
void CoreBridge::windClear() { sendFixed(R"({"cmd":"wind_clear"})"); }

// ---- Answers kept by the core ---------------------------------------------------------

QString CoreBridge::tideStations() { return QString::fromStdString(core_->tide_stations_json()); }
// Reads what the core holds for this view and hands the JSON on as unparsed text. No command is
// sent, so currentsMap has to have asked for the view's area separately.
QString CoreBridge::currentArrows(const QString& view) {
  return QString::fromStdString(core_->current_arrows_json(view.toStdString()));
}
QString CoreBridge::windBarbs(const QString& view) {
  return QString::fromStdString(core_->weather_barbs_json(view.toStdString()));
}

// Joins two sources: the description of the grid kept in viewAnswers_ under this view, and the raw
// bytes fetched from the core. The bytes are added to a copy, so the kept answer does not grow by
// them.
QVariantMap CoreBridge::windSpeeds(const QString& view) {
  QVariantMap speeds = viewAnswers_.value(view).toMap().value(QStringLiteral("windSpeeds")).toMap();
  // Without a description the bytes could not be interpreted, so the core is not asked and the
  // caller gets an empty map.
  if (speeds.isEmpty()) return {};
  std::string bytes = core_->weather_speeds(view.toStdString());
  // The conversion goes by the string's length, so zero bytes within the data are kept.
  speeds.insert(QStringLiteral("data"), QByteArray::fromStdString(bytes));
  return speeds;
}

QVariantList CoreBridge::windAlong() {
  std::string text = core_->wind_along_json();
  // The last argument turns parse exceptions off. Malformed text gives a discarded value, which is
  // no array, and so ends as an empty list just like any other answer that is not an array.
  Json doc = Json::parse(text, nullptr, false);
  return doc.is_array() ? toList(doc) : QVariantList();
}
