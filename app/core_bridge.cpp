#include "core_bridge.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimeZone>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cmath>

#include "json_variant.h"
#include "vessel_geojson.h"

using namespace navorin::app;

const QString& emptyFeatureCollection() {
  static const QString text = QStringLiteral("{\"type\":\"FeatureCollection\",\"features\":[]}");
  return text;
}
namespace {
// Made before main runs, as the user interface's first GeoJSON values.
const QString& kEmptyAtStart = emptyFeatureCollection();
}  // namespace

CoreBridge::CoreBridge(QObject* parent) : CoreBridge(chartcore_ffi::ffi::start(), parent) {}

CoreBridge::CoreBridge(std::unique_ptr<chartcore_ffi::ffi::CoreLink> core, QObject* parent)
    : QObject(parent), core_(std::move(core)) {
  last_chime_ = -1;
  Json schema = parseObject(core_->settings_schema_json());
  settingsSchema_ = toList(arrayAt(schema, "settings"));
  // A sound that can't be heard is told like the core's notices: the user must not rely on it.
  connect(&alarm_sound_, &AlarmSound::soundFailed, this, [this](const QString& message) {
    noticeSeq_ += 1;
    notice_ = message;
    emit noticeChanged();
  });
  poll_timer_.setInterval(100);
  connect(&poll_timer_, &QTimer::timeout, this, &CoreBridge::poll);
  poll_timer_.start();
}

CoreBridge::~CoreBridge() {
  // No poll may reach a half-destroyed object; the core handle goes last.
  poll_timer_.stop();
}

bool CoreBridge::finish(int timeLimitMs) {
  poll_timer_.stop();
  struct Done {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  };
  auto done = std::make_shared<Done>();
  // The core handle outlives a stop that runs late: the process ends without destructors.
  std::thread([core = core_.get(), done] {
    core->stop();
    std::lock_guard l(done->m);
    done->done = true;
    done->cv.notify_all();
  }).detach();
  std::unique_lock l(done->m);
  return done->cv.wait_for(l, std::chrono::milliseconds(timeLimitMs), [&] { return done->done; });
}

namespace {

// Replaces the stored text when it changed; answers whether it did.
bool changed(QByteArray& seen, const QByteArray& now) {
  if (seen == now) return false;
  seen = now;
  return true;
}

}  // namespace

void CoreBridge::poll() {
  std::string text = core_->state_json();
  // The very same text gives the very same values, signals and sound requests as last time:
  // only stateChanged fires, and the alarm is asked for again (a failed repeat may have
  // stopped it).
  if (!last_state_.empty() && text == last_state_) {
    emit stateChanged();
    alarm_sound_.setAlarming(last_alarming_);
    return;
  }
  const Json doc = parseObject(text);
  last_state_ = std::move(text);

  // Vessel values: refreshed every poll, announced by stateChanged.
  const Json& vessel = objectAt(doc, "vessel");
  const Json& position = member(vessel, "position");
  hasPosition_ = position.is_object() && !position.empty();
  positionStale_ = boolAt(position, "stale");
  weakFix_ = boolAt(vessel, "weak_fix");
  const Json& at = objectAt(position, "value");
  latitude_ = numberAt(at, "lat");
  longitude_ = numberAt(at, "lon");
  const Json& sog = member(objectAt(vessel, "sog_knots"), "value");
  hasSog_ = sog.is_number();
  sogKnots_ = hasSog_ ? sog.get<double>() : 0.0;
  moving_ = boolAt(vessel, "moving");
  cogDeg_ = numberAt(objectAt(vessel, "cog_true_deg"), "value", std::numeric_limits<double>::quiet_NaN());
  const Json& orientation = objectAt(vessel, "orientation");
  orientationDeg_ = numberAt(orientation, "deg");
  orientationSource_ = textAt(orientation, "source");
  orientationUncertain_ = boolAt(orientation, "uncertain");
  positionSource_ = textAt(doc, "position_source");

  positionSignal_ = toMap(objectAt(doc, "position_signal"));
  networkLooking_ = toMap(objectAt(doc, "network_look"));
  finding_ = toMap(objectAt(doc, "find"));
  display_ = toMap(objectAt(doc, "display"));
  system_ = toMap(objectAt(doc, "system"));
  tapFromBoat_ = toMap(objectAt(doc, "tap_from_boat"));

  // 1 route
  {
    const Json& route = objectAt(doc, "route");
    if (changed(seen_[gRoute], canonical(route))) {
      route_ = toMap(route);
      emit routeChanged();
    }
  }
  // 2 saved routes, imports, places and pictures
  {
    const Json& savedRoutes = arrayAt(doc, "saved_routes");
    const Json& importFile = objectAt(doc, "import");
    const Json& places = objectAt(doc, "places");
    QByteArray routesText = canonical(savedRoutes), importText = canonical(importFile), placesText = canonical(places);
    QString savedError = textAt(doc, "saved_error");
    QString suggested = textAt(doc, "route_suggested_name");
    QString pictures = textAt(doc, "pictures_dir");
    bool unsaved = boolAt(doc, "route_unsaved");
    QVariantMap pictureAdded = toMap(objectAt(doc, "picture_added"));
    bool same = routesText == seen_[gSavedRoutes] && importText == seen_[gImport] && placesText == seen_[gPlaces] &&
                savedError == savedError_ && suggested == routeSuggestedName_ && pictures == picturesDir_ &&
                unsaved == routeUnsaved_ && pictureAdded == pictureAdded_;
    if (!same) {
      seen_[gSavedRoutes] = routesText;
      seen_[gImport] = importText;
      seen_[gPlaces] = placesText;
      savedRoutes_ = toList(savedRoutes);
      savedError_ = savedError;
      routeUnsaved_ = unsaved;
      routeSuggestedName_ = suggested;
      importFile_ = toMap(importFile);
      places_ = toMap(places);
      picturesDir_ = pictures;
      pictureAdded_ = pictureAdded;
      emit savedChanged();
    }
  }
  // 3 tracks
  {
    const Json& tracks = arrayAt(doc, "tracks");
    const Json& recording = objectAt(doc, "track_recording");
    double version = numberAt(doc, "tracks_version");
    bool textChanged = changed(seen_[gTracks], canonical(tracks) + canonical(recording));
    if (textChanged || version != tracksVersion_) {
      tracks_ = toList(tracks);
      trackRecording_ = toMap(recording);
      tracksVersion_ = version;
      emit tracksChanged();
    }
  }
  // 4 markers
  {
    const Json& markers = arrayAt(doc, "markers");
    if (changed(seen_[gMarkers], canonical(markers))) {
      markers_ = toList(markers);
      emit markersChanged();
    }
  }
  emit stateChanged();

  auto mapGroup = [&](Group g, const char* key, QVariantMap& property, void (CoreBridge::*signal)()) {
    const Json& value = objectAt(doc, key);
    if (changed(seen_[g], canonical(value))) {
      property = toMap(value);
      emit(this->*signal)();
    }
  };
  auto listGroup = [&](Group g, const char* key, QVariantList& property, void (CoreBridge::*signal)()) {
    const Json& value = arrayAt(doc, key);
    if (changed(seen_[g], canonical(value))) {
      property = toList(value);
      emit(this->*signal)();
    }
  };
  auto seqGroup = [&](const char* key, qint64& seen, QVariantMap& property, void (CoreBridge::*signal)()) {
    const Json& value = objectAt(doc, key);
    qint64 seq = integerAt(value, "seq");
    if (seq != seen) {
      seen = seq;
      property = toMap(value);
      emit(this->*signal)();
    }
  };

  mapGroup(gWifi, "wifi", wifi_, &CoreBridge::wifiChanged);
  mapGroup(gTimeZone, "time_zone", timeZone_, &CoreBridge::timeZoneChanged);
  listGroup(gConnections, "connections", connections_, &CoreBridge::connectionsChanged);
  listGroup(gBoatValues, "boat_values", boatValues_, &CoreBridge::boatValuesChanged);
  {
    const Json& list = arrayAt(doc, "connection_list");
    const Json& network = objectAt(doc, "network");
    if (changed(seen_[gConnectionList], canonical(list) + canonical(network))) {
      connectionList_ = toList(list);
      network_ = toMap(network);
      emit connectionListChanged();
    }
  }
  {
    const Json& notice = objectAt(doc, "notice");
    auto seq = static_cast<qint32>(integerAt(notice, "seq"));
    if (seq != coreNoticeSeq_) {
      coreNoticeSeq_ = seq;
      noticeSeq_ += 1;
      notice_ = textAt(notice, "text");
      emit noticeChanged();
    }
  }
  mapGroup(gCharts, "charts", charts_, &CoreBridge::chartsChanged);
  {
    const Json& settings = objectAt(doc, "settings");
    if (changed(seen_[gSettings], canonical(settings))) {
      settings_ = toMap(objectAt(settings, "values"));
      settingsReady_ = boolAt(settings, "ready");
      settingsError_ = textAt(settings, "last_error");
      emit settingsChanged();
    }
  }
  mapGroup(gAhead, "ahead", ahead_, &CoreBridge::aheadChanged);
  seqGroup("explain", explain_seq_, explain_, &CoreBridge::explainChanged);
  seqGroup("tide", tide_seq_, tide_, &CoreBridge::tideChanged);
  seqGroup("current", current_seq_, current_, &CoreBridge::currentChanged);
  {
    Json views = Json::object();
    auto entry = [&](const std::string& view) -> Json& {
      Json& e = views[view];
      if (!e.is_object()) e = Json::object();
      return e;
    };
    const Json& arrows = objectAt(doc, "current_arrows");
    for (auto it = arrows.begin(); it != arrows.end(); ++it) {
      const Json& seq = member(it.value(), "seq");
      Json& e = entry(it.key());
      if (!seq.is_null()) e["currentArrowsSeq"] = seq;
    }
    const Json& barbs = objectAt(doc, "weather_barbs");
    for (auto it = barbs.begin(); it != barbs.end(); ++it) {
      Json& e = entry(it.key());
      if (it.value().is_object()) {
        auto seq = it.value().find("seq");
        if (seq != it.value().end()) e["windBarbsSeq"] = *seq;
        auto speeds = it.value().find("speeds");
        if (speeds != it.value().end()) e["windSpeeds"] = *speeds;
      }
    }
    const Json& chartTide = objectAt(doc, "chart_tide");
    for (auto it = chartTide.begin(); it != chartTide.end(); ++it) entry(it.key())["chartTide"] = it.value();
    const Json& currentViews = objectAt(doc, "current_views");
    for (auto it = currentViews.begin(); it != currentViews.end(); ++it) entry(it.key())["current"] = it.value();
    if (changed(seen_[gViewAnswers], canonical(views))) {
      viewAnswers_ = toMap(views);
      emit viewAnswersChanged();
    }
  }
  mapGroup(gWeather, "weather", weather_, &CoreBridge::weatherChanged);
  {
    qint64 seq = integerAt(objectAt(doc, "wind_along"), "seq");
    if (seq != windAlongSeq_) {
      windAlongSeq_ = seq;
      emit windAlongChanged();
    }
  }
  mapGroup(gWind, "wind", wind_, &CoreBridge::windChanged);
  {
    const Json& ghost = objectAt(doc, "ghost");
    const Json& courseGhost = objectAt(doc, "course_ghost");
    if (changed(seen_[gGhost], canonical(ghost) + canonical(courseGhost))) {
      ghost_ = toMap(ghost);
      courseGhost_ = toMap(courseGhost);
      emit ghostChanged();
    }
  }
  mapGroup(gRoutePlan, "route_plan", routePlan_, &CoreBridge::routePlanChanged);
  {
    const Json& charts = objectAt(doc, "charts");
    qint64 coverage = integerAt(charts, "coverage_version");
    if (coverage != coverage_version_) {
      coverage_version_ = coverage;
      chartsCoverage_ = QString::fromStdString(core_->charts_coverage_json());
      emit chartsCoverageChanged();
    }
    qint64 veil = integerAt(charts, "veil_version");
    if (veil != veil_version_) {
      veil_version_ = veil;
      chartsVeil_ = QString::fromStdString(core_->charts_veil_json());
      emit chartsVeilChanged();
    }
  }
  {
    QString own = QString::fromStdString(ownShipGeoJson(vessel));
    if (own != ownShip_) {
      ownShip_ = own;
      emit ownShipChanged();
    }
  }
  const Json& ships = arrayAt(doc, "ships");
  if (changed(seen_[gShipList], canonical(ships))) {
    shipList_ = toList(ships);
    emit shipListChanged();
  }
  {
    QString built = QString::fromStdString(shipsGeoJson(ships));
    if (built != ships_) {
      ships_ = built;
      emit shipsChanged();
    }
  }
  mapGroup(gSky, "sky", sky_, &CoreBridge::skyChanged);
  mapGroup(gAlarm, "alarm", alarm_, &CoreBridge::alarmChanged);
  {
    QVariant setting = settings_.value(QStringLiteral("alarms.sound"));
    bool sound = setting.metaType().id() == QMetaType::Bool && setting.toBool();
    last_alarming_ = boolAt(objectAt(doc, "alarm"), "sounding") && sound;
    alarm_sound_.setAlarming(last_alarming_);
    auto chime = static_cast<qint32>(integerAt(objectAt(doc, "ahead"), "chime"));
    if (sound && last_chime_ >= 0 && last_chime_ < chime) alarm_sound_.chime();
    last_chime_ = chime;
  }
  mapGroup(gTimer, "timer", timer_, &CoreBridge::timerChanged);
}

// ---- Queries answered by the core ----------------------------------------------------

QString CoreBridge::tideStations() { return QString::fromStdString(core_->tide_stations_json()); }
QString CoreBridge::tracksJson() { return QString::fromStdString(core_->tracks_json()); }
QString CoreBridge::currentArrows(const QString& view) {
  return QString::fromStdString(core_->current_arrows_json(view.toStdString()));
}
QString CoreBridge::windBarbs(const QString& view) {
  return QString::fromStdString(core_->weather_barbs_json(view.toStdString()));
}

QVariantMap CoreBridge::windSpeeds(const QString& view) {
  QVariantMap speeds = viewAnswers_.value(view).toMap().value(QStringLiteral("windSpeeds")).toMap();
  if (speeds.isEmpty()) return {};
  std::string bytes = core_->weather_speeds(view.toStdString());
  speeds.insert(QStringLiteral("data"), QByteArray::fromStdString(bytes));
  return speeds;
}

QVariantList CoreBridge::windAlong() {
  std::string text = core_->wind_along_json();
  Json doc = Json::parse(text, nullptr, false);
  return doc.is_array() ? toList(doc) : QVariantList();
}

QVariantMap CoreBridge::timeZones() { return toMap(parseObject(core_->time_zones_json())); }

// ---- Local services ------------------------------------------------------------------

QStringList CoreBridge::zoneNames() const {
  QStringList names;
  for (const QByteArray& id : QTimeZone::availableTimeZoneIds()) {
    if (!id.contains('/') || id.startsWith("Etc/") || id.startsWith("SystemV/")) continue;
    names.append(QString::fromLatin1(id));
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

QVariantMap CoreBridge::zoneOffset(const QString& zone, double unixMs) const {
  QTimeZone tz(zone.toLatin1());
  if (!tz.isValid() || !std::isfinite(unixMs)) return {{QStringLiteral("valid"), false}};
  auto ms = static_cast<qint64>(std::trunc(unixMs));
  return {{QStringLiteral("valid"), true},
          {QStringLiteral("offset_s"), tz.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()))}};
}

QUrl CoreBridge::transferFolder() const {
  QString folder = settings_.value(QStringLiteral("files.folder")).toString();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return QUrl::fromLocalFile(folder);
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Tidelark");
  QDir().mkpath(documents);
  return QUrl::fromLocalFile(documents);
}

namespace {

double folderBytes(const QString& folder, const QString& chartset) {
  double total = 0;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    QFileInfo info = it.fileInfo();
    QString name = info.fileName();
    if (name.startsWith(QStringLiteral("chartset-")) && !chartset.isEmpty() &&
        !name.startsWith(chartset + QLatin1Char('.')) && !name.startsWith(chartset + QLatin1Char('-')))
      continue;
    total += static_cast<double>(info.size());
  }
  return total;
}

}  // namespace

QVariantMap CoreBridge::diskUse() const {
  QString base = QFileInfo(QFileInfo(settings_file_).absolutePath()).absoluteFilePath();
  QString saved = base + QStringLiteral("/saved");
  QString weather = base + QStringLiteral("/weather");
  QString chartset = charts_.value(QStringLiteral("chartset")).toString();
  double charts = charts_folder_.isEmpty() ? 0 : folderBytes(charts_folder_, chartset);
  QStorageInfo storage(charts_folder_.isEmpty() ? saved : charts_folder_);
  if (!storage.isValid()) storage = QStorageInfo(base);
  double free = storage.isValid() ? static_cast<double>(storage.bytesAvailable()) : -1;
  return {{QStringLiteral("charts"), charts},
          {QStringLiteral("saved"), folderBytes(saved, QString())},
          {QStringLiteral("weather"), folderBytes(weather, QString())},
          {QStringLiteral("free"), free}};
}

void CoreBridge::copyText(const QString& text) const {
  if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text, QClipboard::Clipboard);
}

QString CoreBridge::licenceText(const QString& file) const {
  if (file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || file.contains(QLatin1Char(':')))
    return QString();
  QFile f(QStringLiteral(":/licences/") + file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  return QString::fromUtf8(f.readAll());
}
