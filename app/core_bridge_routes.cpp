// CoreBridge's routes: the route being planned, saved routes, tracks, markers, pictures, and
// the files and places they are read from and written to.
#include <QDir>
#include <cmath>

#include "core_bridge.h"
#include "core_bridge_support.h"
#include "json_variant.h"
#include "saved_rows.h"

using namespace navorin::app;
using core_bridge_support::localPath;

namespace {
// Script numbers arrive as doubles even when whole ("3" turned into a number gives 3.0); the
// core takes indexes as whole numbers only, so whole values go as integers.
QVariantList indexList(const QVariantList& list) {
  // The result has the same length and order as the input. Values that are not whole indexes are
  // passed on unchanged rather than dropped, so it is the receiver that judges them.
  QVariantList out;
  out.reserve(list.size());
  for (const QVariant& v : list) {
    bool ok = false;
    double d = v.toDouble(&ok);
    // 3.0 and the text "3" both become the integer 3, while 2.5, -1 and "abc" go on as they came.
    // The limit of 9.0e15 lies just below 2^53, up to which a double holds every whole number
    // exactly, so the cast loses nothing.
    if (ok && std::isfinite(d) && d >= 0 && d == std::floor(d) && d < 9.0e15) out.push_back(static_cast<qlonglong>(d));
    else out.push_back(v);
  }
  return out;
}
// The routes, tracks and markers of the Storage page's ticked keys, in their order, as the
// export commands' members; a key of another kind, or a marker's place that is no whole number,
// is left out.
void ticked(Json& command, const QStringList& keys) {
  // All three arrays are made up front, so the command carries each member even when no key of
  // that kind was ticked; it is then an empty array.
  Json routes = Json::array(), tracks = Json::array(), markers = Json::array();
  for (const QString& k : keys) {
    if (k.startsWith(QLatin1String("route:"))) {
      // 6 is the length of "route:", so "route:ab" gives "ab". Routes and tracks are named by id,
      // as text.
      routes.push_back(k.mid(6).toStdString());
    } else if (k.startsWith(QLatin1String("track:"))) {
      tracks.push_back(k.mid(6).toStdString());
    } else if (k.startsWith(QLatin1String("marker:"))) {
      bool ok = false;
      // "marker:12" gives the number 12, since markers are named by place and not by id.
      // "marker:x" and "marker:-1" fail to convert and are skipped; without the check they would
      // stand for marker 0.
      qulonglong at = k.mid(7).toULongLong(&ok);
      if (ok) markers.push_back(static_cast<std::uint64_t>(at));
    }
  }
  // Assigning replaces a member of the same name that the command already had, so nothing is
  // merged with earlier contents.
  command["routes"] = std::move(routes);
  command["tracks"] = std::move(tracks);
  command["markers"] = std::move(markers);
}
}  // namespace

// ---- Routes ---------------------------------------------------------------------------

void CoreBridge::routeClear() { sendFixed(R"({"cmd":"route_clear"})"); }
void CoreBridge::routeAdd(double lat, double lon) { sendObject(Object("route_add").number("lat", lat).number("lon", lon)); }
// The index is sent as an integer and the coordinates as numbers, because the core takes indexes
// as whole numbers only.
void CoreBridge::routeInsert(int index, double lat, double lon) {
  sendObject(Object("route_insert").integer("index", index).number("lat", lat).number("lon", lon));
}
void CoreBridge::routeMove(int index, double lat, double lon) {
  sendObject(Object("route_move").integer("index", index).number("lat", lat).number("lon", lon));
}
void CoreBridge::routeDelete(int index) { sendObject(Object("route_delete").integer("index", index)); }
void CoreBridge::routeFollow(bool on) { sendObject(Object("route_follow").boolean("on", on)); }
// The time goes out under "unix" as a double, so it is not cut to whole seconds here.
void CoreBridge::routeLeave(double seconds) { sendObject(Object("route_leave").number("unix", seconds)); }
void CoreBridge::routeSave(int utcOffsetMin, const QString& name) {
  sendObject(Object("route_save").integer("utc_offset_min", utcOffsetMin).textIf("name", name));
}
// Nothing is returned here. The bridge holds a suggested name in routeSuggestedName_, which a poll
// hands over with the gSaved group.
void CoreBridge::routeSuggestName(int utcOffsetMin) {
  sendObject(Object("route_suggest_name").integer("utc_offset_min", utcOffsetMin));
}
void CoreBridge::routeOpen(const QString& id) { sendObject(Object("route_open").text("id", id)); }
void CoreBridge::routeSavedRename(const QString& id, const QString& name) {
  sendObject(Object("route_saved_rename").text("id", id).text("name", name));
}
void CoreBridge::routeSavedDelete(const QString& id) { sendObject(Object("route_saved_delete").text("id", id)); }

// ---- Tracks ---------------------------------------------------------------------------

void CoreBridge::trackStart() { sendFixed(R"({"cmd":"track_start"})"); }
void CoreBridge::trackStop(int utcOffsetMin) { sendObject(Object("track_stop").integer("utc_offset_min", utcOffsetMin)); }
void CoreBridge::trackShow(const QString& id, bool on) { sendObject(Object("track_show").text("id", id).boolean("on", on)); }
void CoreBridge::trackRename(const QString& id, const QString& name) {
  sendObject(Object("track_rename").text("id", id).text("name", name));
}
void CoreBridge::trackDelete(const QString& id) { sendObject(Object("track_delete").text("id", id)); }
// Unlike the commands around it, this asks the core directly and returns its answer from the same
// call, with the text taken as UTF-8.
QString CoreBridge::tracksJson() { return QString::fromStdString(core_->tracks_json()); }

// The pointer is borrowed from the bridge's own member. A poll can swap in new columns, so use it
// at once and do not keep it. It is null for a section that kindOf() does not know, and also while
// that section has no columns yet; callers must check for both.
const saved_rows::Columns* CoreBridge::columnsOf(const QString& section) const {
  auto kind = saved_rows::kindOf(section);
  if (!kind) return nullptr;
  // Binds to one of the three members without copying it. Whatever is neither routes nor tracks
  // falls to the markers, so a new kind would need its own branch here.
  const auto& c = *kind == saved_rows::Kind::Routes ? savedRouteColumns_ : *kind == saved_rows::Kind::Tracks
                                                                            ? trackColumns_
                                                                            : markerColumns_;
  return c.get();
}

QList<int> CoreBridge::savedRows(const QString& section, const QString& search, const QString& sortBy, bool up,
                                 const QVariantList& markerKinds) const {
  const saved_rows::Columns* c = columnsOf(section);
  // An unknown section gives an empty list, the same as a search that finds nothing.
  if (!c) return {};
  // A non-null c means that kindOf() recognized this section, which is why its result can be
  // dereferenced here without another check.
  return saved_rows::arrange(*c, *saved_rows::kindOf(section), search, sortBy, up, saved_rows::MarkerLabels{markerKinds});
}

QStringList CoreBridge::savedIds(const QString& section) const {
  const saved_rows::Columns* c = columnsOf(section);
  return c ? c->ids : QStringList();
}

// Looks the id up in the columns to get a row, then takes that row from the list of full values.
// This relies on the columns and the list having the same order.
QVariant CoreBridge::savedItem(const QString& section, const QString& id) const {
  const saved_rows::Columns* c = columnsOf(section);
  // -1 stands both for a section without columns and for an id that is not among them, so one test
  // below covers the two.
  const int at = c ? c->placeOf.value(id, -1) : -1;
  const QVariantList& list = section == QLatin1String("routes") ? savedRoutes_ : tracks_;
  // The row is checked against the list as well: row 5 in a list of 5 gives null. The variant
  // holds a nullptr so that script sees null; an empty QVariant would arrive there as undefined.
  return at >= 0 && at < list.size() ? list.at(at) : QVariant::fromValue(nullptr);
}

// Keys come back in the order of the rows given, and a row given twice gives its key twice.
QStringList CoreBridge::savedKeys(const QString& section, const QList<int>& rows) const {
  const saved_rows::Columns* c = columnsOf(section);
  QStringList keys;
  if (!c) return keys;
  keys.reserve(rows.size());
  // Rows outside the columns are skipped, for instance those kept from before the list became
  // shorter. The result can thus be shorter than rows, and its positions need not match.
  for (int i : rows)
    if (i >= 0 && i < c->keys.size()) keys.append(c->keys.at(i));
  return keys;
}

// ---- Markers and pictures -------------------------------------------------------------

void CoreBridge::markerAtBoat() { sendFixed(R"({"cmd":"marker_at_boat"})"); }
void CoreBridge::markerAdd(double lat, double lon, const QString& icon, const QString& name) {
  sendObject(Object("marker_add").number("lat", lat).number("lon", lon).text("icon", icon).text("name", name));
}
void CoreBridge::markerDelete(int index, double id) {
  sendObject(Object("marker_delete").integer("index", index).idIf("id", id));
}
void CoreBridge::markerRename(int index, const QString& name, double id) {
  sendObject(Object("marker_rename").integer("index", index).text("name", name).idIf("id", id));
}
void CoreBridge::markerShow(int index, bool shown, double id) {
  sendObject(Object("marker_show").integer("index", index).boolean("shown", shown).idIf("id", id));
}
void CoreBridge::pictureAdd(const QString& path, int request) {
  // The core echoes the request number in "picture_added"; 0 (none) is left out.
  Object o("picture_add");
  o.text("path", path);
  // A request of 7 adds "request":7, while zero and negative numbers add nothing. The object has a
  // name here, instead of one chained expression, so that this member can be optional.
  if (request > 0) o.integer("request", request);
  sendObject(o);
}

// ---- Import, export and places --------------------------------------------------------

void CoreBridge::importRead(const QUrl& file) { importReadPath(localPath(file)); }
// The path is sent as given. A caller with a URL must use importRead(), which turns it into a
// local path first.
void CoreBridge::importReadPath(const QString& path) { sendObject(Object("import_read").text("path", path)); }
void CoreBridge::importAdd(const QVariantList& routes, const QVariantList& tracks, const QVariantList& markers,
                           int utcOffsetMin) {
  // Each list comes from script, where a ticked row 3 may arrive as 3.0, so all three pass through
  // indexList() before they are sent.
  sendObject(Object("import_add").array("routes", indexList(routes)).array("tracks", indexList(tracks)).array("markers", indexList(markers))
                 .integer("utc_offset_min", utcOffsetMin));
}
void CoreBridge::importClose() { sendFixed(R"({"cmd":"import_close"})"); }
void CoreBridge::exportTo(const QUrl& file, const QStringList& keys, const QVariantList& dashboards) {
  // The dashboards go in as the caller's list, without the index conversion that importAdd()
  // needs.
  Object o("export");
  o.text("path", localPath(file)).array("dashboards", dashboards);
  // Writes straight into the command's JSON, so it must run before sendObject(). With no keys the
  // export still carries empty routes, tracks and markers.
  ticked(o.json, keys);
  sendObject(o);
}
// Home and transfer folder are sent with every call, also when watching is turned off, so the core
// need not remember them from an earlier one.
void CoreBridge::placesWatch(bool on) {
  sendObject(Object("places_watch").boolean("on", on).text("home", QDir::homePath())
                 .text("folder", localPath(transferFolder())));
}
void CoreBridge::placeOpen(const QString& id) { sendObject(Object("place_open").text("id", id)); }
void CoreBridge::placeFolder(const QString& into) { sendObject(Object("place_folder").text("into", into)); }
// Builds the same contents as exportTo(), but gives a name where that one gives a full path. A
// change to what an export holds has to be made in both.
void CoreBridge::placeExport(const QString& name, const QStringList& keys, const QVariantList& dashboards) {
  Object o("place_export");
  o.text("name", name).array("dashboards", dashboards);
  ticked(o.json, keys);
  sendObject(o);
}
