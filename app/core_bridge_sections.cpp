// The poll's sections into the bridge's values: each group of values written, and marked for
// its signal, when its sections changed.
#include <cmath>
#include <string_view>
#include <type_traits>

#include "core_bridge_poll.h"
#include "saved_rows.h"

using namespace navorin::app;
using namespace core_bridge_poll;

namespace {

// A group of one section, announced by its signal when that section changed.
void mapGroup(CoreBridge::Poller& b, CoreBridge::PollMemory& m, std::string_view key, QVariantMap& property,
              Group group) {
  // The property is written before its group is marked. When the section has not changed, both are
  // left alone and the property keeps the value of an earlier poll.
  if (m.changedObject(key)) {
    property = toMap(m.object(key));
    b.mark(group);
  }
}
void listGroup(CoreBridge::Poller& b, CoreBridge::PollMemory& m, std::string_view key, QVariantList& property,
               Group group) {
  if (m.changedArray(key)) {
    property = toList(m.array(key));
    b.mark(group);
  }
}
// An answer with a sequence number: announced when its number moves.
void seqGroup(CoreBridge::Poller& b, CoreBridge::PollMemory& m, std::string_view key, qint64& seen, QVariantMap& property,
              Group group) {
  // Two filters: a section that is not dirty costs no look-up, and a dirty one counts only if its
  // number differs. Any difference will do, a lower number too. With 7 seen, a section that
  // arrives as 7 with other members leaves the property as it was, while an 8 with the very same
  // members is announced again.
  if (!m.dirty(key)) return;
  const Value& value = m.object(key);
  qint64 seq = integerAt(value, "seq");
  if (seq != seen) {
    seen = seq;
    property = toMap(value);
    b.mark(group);
  }
}

}  // namespace

// The boat's values, each group announced when one of its values differs.
void CoreBridge::Poller::applyVesselValues() {
  // These are the sections read below. A section added to the body has to be named here too, or
  // its change waits until one of the others is dirty. The first poll always goes through, so that
  // every boat group is announced once.
  if (!m.first && !m.dirty("vessel") && !m.dirty("position_source") && !m.dirty("position_signal") &&
      !m.dirty("network_look") && !m.dirty("find") && !m.dirty("display") && !m.dirty("system") &&
      !m.dirty("tap_from_boat"))
    return;
  // Announced when a value differs, not its text (the same members in another order).
  static constexpr Group kBoatGroups[] = {gFix,     gVessel,      gSpeed,   gMotion,  gCourse, gOrientation,
                                           gPositionSource, gNetworkLook, gFinding, gDisplay, gSystem, gTapFromBoat};
  PolledValues was;
  // The old values are copied before any section is applied, as the comparison at the end has
  // nothing else to go by. Only members of the listed groups are copied and compared: a group left
  // out of the list is never marked here.
  for (Group g : kBoatGroups) eachMember(was, v, g, [](auto& to, auto& from) { to = from; });
  if (m.dirty("vessel")) {
    const Value& vessel = m.object("vessel");
    const Value& position = member(vessel, "position");
    // An empty position object counts as no position, just as a missing or null one does.
    v.hasPosition_ = position.is_object() && !position.get_object().empty();
    v.positionStale_ = boolAt(position, "stale");
    v.weakFix_ = boolAt(vessel, "weak_fix");
    const Value& at = objectAt(position, "value");
    v.latitude_ = numberAt(at, "lat");
    v.longitude_ = numberAt(at, "lon");
    const Value& sog = member(objectAt(vessel, "sog_knots"), "value");
    // The flag tells a speed of zero from no speed: a reported 0 gives true and 0.0, a null gives
    // false and 0.0.
    v.hasSog_ = sog.is_number();
    v.sogKnots_ = v.hasSog_ ? toDouble(sog) : 0.0;
    v.moving_ = boolAt(vessel, "moving");
    // Zero is a real course (north), so a missing course is NaN instead.
    v.cogDeg_ = numberAt(objectAt(vessel, "cog_true_deg"), "value", std::numeric_limits<double>::quiet_NaN());
    const Value& orientation = objectAt(vessel, "orientation");
    v.orientationDeg_ = numberAt(orientation, "deg");
    v.orientationSource_ = textAt(orientation, "source");
    v.orientationUncertain_ = boolAt(orientation, "uncertain");
  }
  // A section that is not dirty keeps its last value in v, which then compares equal to its copy
  // below and announces nothing.
  if (m.dirty("position_source")) v.positionSource_ = m.topText("position_source");
  if (m.dirty("position_signal")) v.positionSignal_ = toMap(m.object("position_signal"));
  if (m.dirty("network_look")) v.networkLooking_ = toMap(m.object("network_look"));
  if (m.dirty("find")) v.finding_ = toMap(m.object("find"));
  if (m.dirty("display")) v.display_ = toMap(m.object("display"));
  if (m.dirty("system")) v.system_ = toMap(m.object("system"));
  if (m.dirty("tap_from_boat")) v.tapFromBoat_ = toMap(m.object("tap_from_boat"));
  for (Group g : kBoatGroups) {
    // On the first poll every group starts as different, so it is marked even where its values
    // equal the ones they started with.
    bool same = !m.first;
    eachMember(was, v, g, [&](const auto& a, const auto& b) {
      // NaN never equals itself. Without this case a boat with no course would have its course
      // group announced each time any of these sections was dirty.
      if constexpr (std::is_same_v<std::decay_t<decltype(a)>, double>)
        same = same && (a == b || (std::isnan(a) && std::isnan(b)));
      else
        same = same && a == b;
    });
    if (!same) mark(g);
  }
}

// The route, the saved routes, imports, places, pictures, tracks and markers.
void CoreBridge::Poller::applySavedGroups() {
    // 1 route
  if (m.changedObject("route")) {
    v.route_ = toMap(m.object("route"));
    mark(gRoute);
  }
  // 2 saved routes, imports, places and pictures
  {
    bool routesChanged = m.changedArray("saved_routes");
    bool textsChanged = routesChanged || m.changedObject("import") || m.changedObject("places");
    // These four are read on every poll and compared with the values kept, rather than asked
    // whether they changed.
    QString savedError = m.topText("saved_error");
    QString suggested = m.topText("route_suggested_name");
    QString pictures = m.topText("pictures_dir");
    bool unsaved = m.topBool("route_unsaved");
    bool same = !textsChanged && savedError == v.savedError_ && suggested == v.routeSuggestedName_ &&
                pictures == v.picturesDir_ && unsaved == v.routeUnsaved_;
    QVariantMap pictureAdded;
    // The map is converted when its own section is dirty, or when the group is to be written
    // anyway. The second case matters: the whole group is stored below, and an unfilled map would
    // wipe the picture kept from before.
    if (m.dirty("picture_added") || !same) {
      pictureAdded = toMap(m.object("picture_added"));
      same = same && pictureAdded == v.pictureAdded_;
    }
    if (!same) {
      // A new error text or suggested name rewrites the small values alone. The list and its
      // columns are made again only when the routes changed, or when no columns exist yet.
      if (routesChanged || !v.savedRouteColumns_) {
        v.savedRoutes_ = toList(m.array("saved_routes"));
        v.savedRouteColumns_ = saved_rows::columnsOf(v.savedRoutes_, saved_rows::Kind::Routes);
      }
      v.savedError_ = savedError;
      v.routeUnsaved_ = unsaved;
      v.routeSuggestedName_ = suggested;
      v.importFile_ = toMap(m.object("import"));
      v.places_ = toMap(m.object("places"));
      v.picturesDir_ = pictures;
      v.pictureAdded_ = pictureAdded;
      mark(gSaved);
    }
  }
  // 3 tracks
  {
    double version = m.topNumber("tracks_version");
    bool listChanged = m.changedArray("tracks");
    // A version that moves by itself still marks the group, though the list and its columns stay
    // as they are.
    if (listChanged || m.changedObject("track_recording") || version != v.tracksVersion_) {
      // (a recording changes the rest of the group with every point; the list stays)
      if (listChanged || !v.trackColumns_) {
        v.tracks_ = toList(m.array("tracks"));
        // The names go into the list before the columns are made from it, so that both are made
        // from the same rows.
        saved_rows::addListedNames(v.tracks_);
        v.trackColumns_ = saved_rows::columnsOf(v.tracks_, saved_rows::Kind::Tracks);
      }
      v.trackRecording_ = toMap(m.object("track_recording"));
      v.tracksVersion_ = version;
      mark(gTracks);
    }
  }
  // 4 markers
  if (m.changedArray("markers")) {
    v.markers_ = toList(m.array("markers"));
    v.markerColumns_ = saved_rows::columnsOf(v.markers_, saved_rows::Kind::Markers);
    mark(gMarkers);
  }
}

// Wi-Fi, time zone, connections, boat values, the connection list and the core's notice.
void CoreBridge::Poller::applyConnectionGroups() {
    mapGroup(*this, m, "wifi", v.wifi_, gWifi);
  mapGroup(*this, m, "time_zone", v.timeZone_, gTimeZone);
  // A link's running count of sentences moves with every poll and the window never shows it:
  // left out, the list (and every binding that reads it) changes only when something shown does.
  if (m.changedArray("connections")) {
    QVariantList list = toList(m.array("connections"));
    for (QVariant& link : list) {
      // toMap gives a copy, so the shortened map has to be put back into the list.
      QVariantMap shown = link.toMap();
      shown.remove(QStringLiteral("sentences"));
      link = shown;
    }
    // The flag lets the first list through even when it is empty and so equal to an empty one
    // already held.
    if (!connectionsRead_ || list != v.connections_) {
      connectionsRead_ = true;
      v.connections_ = std::move(list);
      mark(gConnections);
    }
  }
  listGroup(*this, m, "boat_values", v.boatValues_, gBoatValues);
  // Two sections share one signal, so a change in either one reads both again.
  if (m.changedArray("connection_list") || m.changedObject("network")) {
    v.connectionList_ = toList(m.array("connection_list"));
    v.network_ = toMap(m.object("network"));
    mark(gConnectionList);
  }
  if (m.dirty("notice")) {
    const Value& notice = m.object("notice");
    auto seq = static_cast<qint32>(integerAt(notice, "seq"));
    // The number decides, not the text: the same words under a new number are a new notice.
    if (seq != coreNoticeSeq_) {
      coreNoticeSeq_ = seq;
      noticeText = textAt(notice, "text");
      mark(gNotice);
    }
  }
}

// Charts, settings, the look-ahead, the answers (explain, tide, current, per-view, weather,
// wind), the ghosts, the plan, chart coverage and veil, and the own ship's GeoJSON.
void CoreBridge::Poller::applyAnswerGroups() {
    mapGroup(*this, m, "charts", v.charts_, gCharts);
  // applyAlarms takes its sound setting from the map stored here, so this has to run first for a
  // changed setting to count in the same poll.
  if (m.changedObject("settings")) {
    const Value& settings = m.object("settings");
    v.settings_ = toMap(objectAt(settings, "values"));
    v.settingsReady_ = boolAt(settings, "ready");
    v.settingsError_ = textAt(settings, "last_error");
    mark(gSettings);
  }
  mapGroup(*this, m, "ahead", v.ahead_, gAhead);
  seqGroup(*this, m, "explain", explain_seq_, v.explain_, gExplain);
  seqGroup(*this, m, "tide", tide_seq_, v.tide_, gTide);
  seqGroup(*this, m, "current", current_seq_, v.current_, gCurrent);
  if (m.changedObject("current_arrows") || m.changedObject("weather_barbs") || m.changedObject("chart_tide") ||
      m.changedObject("current_views")) {
    // Per view: its arrows' and barbs' sequence numbers, its wind speeds grid, its chart
    // tide and its current, as one map.
    QVariantMap views;
    // The parameter v hides the poller's v inside this lambda. The inner map is a copy, so it is
    // taken out, added to and put back; a view not seen before starts from an empty map.
    auto entry = [&](std::string_view view, const char* name, const QVariant& v) {
      const QString& key = keyString(view);
      QVariantMap e = views.value(key).toMap();
      e.insert(QString::fromLatin1(name), v);
      views.insert(key, e);
    };
    // Keeps a view in the result even when it has no values: arrows for a view "a" with a null seq
    // give "a" an empty map, not no entry.
    auto touch = [&](std::string_view view) {
      const QString& key = keyString(view);
      if (!views.contains(key)) views.insert(key, QVariantMap());
    };
    for (const auto& kv : m.object("current_arrows").get_object()) {
      const std::string_view view(kv.key().data(), kv.key().size());
      const Value& seq = member(kv.value(), "seq");
      touch(view);
      if (!seq.is_null()) entry(view, "currentArrowsSeq", toVariant(seq));
    }
    for (const auto& kv : m.object("weather_barbs").get_object()) {
      const std::string_view view(kv.key().data(), kv.key().size());
      touch(view);
      // A view whose barbs are not an object is still listed, without a number or speeds.
      if (kv.value().is_object()) {
        const auto& o = kv.value().get_object();
        if (auto it = o.find("seq"); it != o.end()) entry(view, "windBarbsSeq", toVariant(it->value()));
        if (auto it = o.find("speeds"); it != o.end()) entry(view, "windSpeeds", toVariant(it->value()));
      }
    }
    for (const auto& kv : m.object("chart_tide").get_object())
      entry(std::string_view(kv.key().data(), kv.key().size()), "chartTide", toVariant(kv.value()));
    for (const auto& kv : m.object("current_views").get_object())
      entry(std::string_view(kv.key().data(), kv.key().size()), "current", toVariant(kv.value()));
    // The map is built from all four sections each time, so a view gone from all of them drops out
    // by itself. The comparison then holds back a signal when the result is the same.
    if (m.first || views != v.viewAnswers_) {
      v.viewAnswers_ = views;
      mark(gViewAnswers);
    }
  }
  mapGroup(*this, m, "weather", v.weather_, gWeather);
  if (m.dirty("wind_along")) {
    // Only the number is kept and announced here; the answer itself is not copied into v.
    qint64 seq = integerAt(m.object("wind_along"), "seq");
    if (seq != v.windAlongSeq_) {
      v.windAlongSeq_ = seq;
      mark(gWindAlong);
    }
  }
  mapGroup(*this, m, "wind", v.wind_, gWind);
  if (m.changedObject("ghost") || m.changedObject("course_ghost")) {
    v.ghost_ = toMap(m.object("ghost"));
    v.courseGhost_ = toMap(m.object("course_ghost"));
    mark(gGhost);
  }
  mapGroup(*this, m, "route_plan", v.routePlan_, gRoutePlan);
  if (m.dirty("charts")) {
    const Value& charts = m.object("charts");
    qint64 coverage = integerAt(charts, "coverage_version");
    // The core is asked for the coverage text only when its version number moves, not each time
    // the charts section is dirty. The veil below has a number of its own, so either can change
    // alone.
    if (coverage != coverage_version_) {
      coverage_version_ = coverage;
      v.chartsCoverage_ = QString::fromStdString(core->charts_coverage_json());
      mark(gChartsCoverage);
    }
    qint64 veil = integerAt(charts, "veil_version");
    if (veil != veil_version_) {
      veil_version_ = veil;
      v.chartsVeil_ = QString::fromStdString(core->charts_veil_json());
      mark(gChartsVeil);
    }
  }
  if (m.dirty("vessel")) {
    QString own = QString::fromStdString(ownShipGeoJson(m.object("vessel")));
    // The vessel section can be dirty for values the drawn ship does not use; comparing the text
    // leaves those polls unannounced.
    if (own != v.ownShip_) {
      v.ownShip_ = own;
      mark(gOwnShip);
    }
  }
}

// The sky, the alarm and its sound, the look-ahead's chime, and the timer.
void CoreBridge::Poller::applyAlarms() {
  mapGroup(*this, m, "sky", v.sky_, gSky);
  mapGroup(*this, m, "alarm", v.alarm_, gAlarm);
  {
    QVariant setting = v.settings_.value(QStringLiteral("alarms.sound"));
    // Only a setting held as a true boolean turns sound on. A missing one is off, and so is the
    // text "true", which toBool alone would accept.
    bool sound = setting.metaType().id() == QMetaType::Bool && setting.toBool();
    // Worked out on every poll, dirty or not, because the setting can change while the alarm does
    // not.
    alarming = boolAt(m.object("alarm"), "sounding") && sound;
    auto chime = static_cast<qint32>(integerAt(m.object("ahead"), "chime"));
    // A chime needs an earlier number that is not negative and a higher one now: 3 then 4 chimes,
    // 5 then 0 does not. The local number hides the member of the same name, hence this->. The
    // flag is only raised here, never lowered.
    if (sound && last_chime_ >= 0 && last_chime_ < chime) this->chime = true;
    // Stored with the sound off as well, so that a chime passed over in silence is not played when
    // sound comes back: 4 is stored while off, and 4 is not above 4 later.
    last_chime_ = chime;
  }
  mapGroup(*this, m, "timer", v.timer_, gTimer);
}
