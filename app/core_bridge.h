// The user interface's one view of the core: the state document mirrored in properties that
// a 100 ms poll refreshes, the user's actions sent on as command objects, and a few queries.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "alarm_sound.h"
#include "core_boundary.h"

namespace saved_rows {
struct Columns;
}

// {"type":"FeatureCollection","features":[]}, shared by every GeoJSON property's start value.
const QString& emptyFeatureCollection();

// The values the poll mirrors from the state document: the bridge's properties, written by the
// poll (on a thread of its own over the real core) and handed to the bridge group by group.
struct PolledValues {
  bool hasPosition_ = false;
  bool positionStale_ = false;
  bool weakFix_ = false;
  double latitude_ = 0;
  double longitude_ = 0;
  double sogKnots_ = 0;
  bool hasSog_ = false;
  bool moving_ = false;
  double cogDeg_ = std::numeric_limits<double>::quiet_NaN();
  double orientationDeg_ = 0;
  QString orientationSource_;
  bool orientationUncertain_ = false;
  QVariantList connections_;
  QVariantList connectionList_;
  QVariantMap network_;
  QString positionSource_;
  QVariantMap positionSignal_;
  QVariantMap networkLooking_;
  QVariantMap finding_;
  QVariantMap display_;
  QString ownShip_ = emptyFeatureCollection();
  QString ships_ = emptyFeatureCollection();
  QVariantList shipList_;
  // Each MMSI's row in shipList_ (the first of it), made with the list for shipsOf, which a
  // binding calls at every poll: a search of two thousand ships' maps took a fair part of it.
  QHash<double, qsizetype> shipIndex_;
  QVariantMap alarm_;
  QVariantMap timer_;
  QVariantMap sky_;
  QVariantMap charts_;
  QString chartsCoverage_;
  QString chartsVeil_ = emptyFeatureCollection();
  QVariantMap settings_;
  bool settingsReady_ = false;
  QString settingsError_;
  QVariantMap explain_;
  QVariantMap tide_;
  QVariantMap viewAnswers_;
  QVariantList boatValues_;
  QVariantMap current_;
  QVariantMap weather_;
  qlonglong windAlongSeq_ = 0;
  QVariantMap wind_;
  QVariantMap ghost_;
  QVariantMap courseGhost_;
  QVariantMap routePlan_;
  QVariantMap ahead_;
  QVariantMap system_;
  QVariantMap route_;
  QVariantList savedRoutes_;
  QString savedError_;
  bool routeUnsaved_ = false;
  QString routeSuggestedName_;
  QVariantMap importFile_;
  QVariantMap places_;
  QString picturesDir_;
  QVariantMap pictureAdded_;
  QVariantList tracks_;
  QVariantMap trackRecording_;
  double tracksVersion_ = -1;
  QVariantList markers_;
  // What the Storage page searches and sorts each saved list by, made with the list.
  std::shared_ptr<const saved_rows::Columns> savedRouteColumns_, trackColumns_, markerColumns_;
  QVariantMap wifi_;
  QVariantMap timeZone_;
  QVariantMap tapFromBoat_;
};

class CoreBridge : public QObject, private PolledValues {
  Q_OBJECT
  Q_PROPERTY(bool hasPosition READ hasPosition NOTIFY fixChanged)
  Q_PROPERTY(bool positionStale READ positionStale NOTIFY fixChanged)
  Q_PROPERTY(bool weakFix READ weakFix NOTIFY fixChanged)
  Q_PROPERTY(double latitude READ latitude NOTIFY vesselChanged)
  Q_PROPERTY(double longitude READ longitude NOTIFY vesselChanged)
  Q_PROPERTY(double sogKnots READ sogKnots NOTIFY speedChanged)
  // Apart from the speed itself, which changes at nearly every fix: what binds to whether a
  // speed is known, or the boat moving, is not run again with each figure.
  Q_PROPERTY(bool hasSog READ hasSog NOTIFY motionChanged)
  Q_PROPERTY(bool moving READ moving NOTIFY motionChanged)
  Q_PROPERTY(double cogDeg READ cogDeg NOTIFY courseChanged)
  Q_PROPERTY(double orientationDeg READ orientationDeg NOTIFY orientationChanged)
  Q_PROPERTY(QString orientationSource READ orientationSource NOTIFY orientationChanged)
  Q_PROPERTY(bool orientationUncertain READ orientationUncertain NOTIFY orientationChanged)
  Q_PROPERTY(QVariantList connections READ connections NOTIFY connectionsChanged)
  Q_PROPERTY(QVariantList connectionList READ connectionList NOTIFY connectionListChanged)
  Q_PROPERTY(QVariantMap network READ network NOTIFY connectionListChanged)
  Q_PROPERTY(QString positionSource READ positionSource NOTIFY positionSourceChanged)
  Q_PROPERTY(QVariantMap positionSignal READ positionSignal NOTIFY positionSourceChanged)
  Q_PROPERTY(QVariantMap networkLooking READ networkLooking NOTIFY networkLookingChanged)
  Q_PROPERTY(QVariantMap finding READ finding NOTIFY findingChanged)
  Q_PROPERTY(QVariantMap display READ display NOTIFY displayChanged)
  Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
  Q_PROPERTY(int noticeSeq READ noticeSeq NOTIFY noticeChanged)
  // Why the alarm can't be heard, until a sound plays again; empty while it can. Kept apart
  // from the notice, which a later notice replaces, so an alarm tile can keep saying so.
  Q_PROPERTY(QString alarmSoundFault READ alarmSoundFault NOTIFY alarmSoundFaultChanged)
  Q_PROPERTY(QString ownShip READ ownShip NOTIFY ownShipChanged)
  Q_PROPERTY(QString ships READ ships NOTIFY shipsChanged)
  Q_PROPERTY(QVariantList shipList READ shipList NOTIFY shipListChanged)
  // How many ships the list holds: for a binding that looks a few up with shipsOf and must
  // follow the list without reading it.
  Q_PROPERTY(int shipCount READ shipCount NOTIFY shipListChanged)
  Q_PROPERTY(QVariantMap alarm READ alarm NOTIFY alarmChanged)
  Q_PROPERTY(QVariantMap timer READ timer NOTIFY timerChanged)
  Q_PROPERTY(QVariantMap sky READ sky NOTIFY skyChanged)
  Q_PROPERTY(QVariantMap charts READ charts NOTIFY chartsChanged)
  Q_PROPERTY(QString chartsCoverage READ chartsCoverage NOTIFY chartsCoverageChanged)
  Q_PROPERTY(QString chartsVeil READ chartsVeil NOTIFY chartsVeilChanged)
  Q_PROPERTY(QVariantMap settings READ settings NOTIFY settingsChanged)
  Q_PROPERTY(bool settingsReady READ settingsReady NOTIFY settingsChanged)
  Q_PROPERTY(QString settingsError READ settingsError NOTIFY settingsChanged)
  Q_PROPERTY(QVariantList settingsSchema READ settingsSchema CONSTANT)
  Q_PROPERTY(QVariantMap explain READ explain NOTIFY explainChanged)
  Q_PROPERTY(QVariantMap tide READ tide NOTIFY tideChanged)
  Q_PROPERTY(QVariantMap viewAnswers READ viewAnswers NOTIFY viewAnswersChanged)
  Q_PROPERTY(QVariantList boatValues READ boatValues NOTIFY boatValuesChanged)
  Q_PROPERTY(QVariantMap current READ current NOTIFY currentChanged)
  Q_PROPERTY(QVariantMap weather READ weather NOTIFY weatherChanged)
  Q_PROPERTY(qlonglong windAlongSeq READ windAlongSeq NOTIFY windAlongChanged)
  Q_PROPERTY(QVariantMap wind READ wind NOTIFY windChanged)
  Q_PROPERTY(QVariantMap ghost READ ghost NOTIFY ghostChanged)
  Q_PROPERTY(QVariantMap courseGhost READ courseGhost NOTIFY ghostChanged)
  Q_PROPERTY(QVariantMap routePlan READ routePlan NOTIFY routePlanChanged)
  Q_PROPERTY(QVariantMap ahead READ ahead NOTIFY aheadChanged)
  Q_PROPERTY(QVariantMap system READ systemValues NOTIFY systemChanged)
  Q_PROPERTY(QVariantMap route READ route NOTIFY routeChanged)
  Q_PROPERTY(QVariantList savedRoutes READ savedRoutes NOTIFY savedChanged)
  Q_PROPERTY(QString savedError READ savedError NOTIFY savedChanged)
  Q_PROPERTY(bool routeUnsaved READ routeUnsaved NOTIFY savedChanged)
  Q_PROPERTY(QString routeSuggestedName READ routeSuggestedName NOTIFY savedChanged)
  Q_PROPERTY(QVariantMap importFile READ importFile NOTIFY savedChanged)
  Q_PROPERTY(QVariantMap places READ places NOTIFY savedChanged)
  Q_PROPERTY(QString picturesDir READ picturesDir NOTIFY savedChanged)
  Q_PROPERTY(QVariantMap pictureAdded READ pictureAdded NOTIFY savedChanged)
  Q_PROPERTY(QVariantList tracks READ tracks NOTIFY tracksChanged)
  Q_PROPERTY(QVariantMap trackRecording READ trackRecording NOTIFY tracksChanged)
  Q_PROPERTY(double tracksVersion READ tracksVersion NOTIFY tracksChanged)
  Q_PROPERTY(QVariantList markers READ markers NOTIFY markersChanged)
  Q_PROPERTY(QVariantMap wifi READ wifi NOTIFY wifiChanged)
  Q_PROPERTY(QVariantMap timeZone READ timeZone NOTIFY timeZoneChanged)
  Q_PROPERTY(QVariantMap tapFromBoat READ tapFromBoat NOTIFY tapFromBoatChanged)

 public:
  // The poll's memory: each section's text and value as last seen, and the ships one by one
  // (defined in core_bridge_poll.h).
  struct PollMemory;
  // The poll's reading of the documents, and what it found (both in core_bridge_poll.h).
  struct Poller;
  struct PollOutcome;

  // Starts the core; a core that cannot start throws BoundaryError out of the constructor.
  explicit CoreBridge(QObject* parent = nullptr);
  // Over any source of state (tests feed scripted documents this way).
  CoreBridge(std::unique_ptr<navorin::boundary::CoreLink> core, QObject* parent = nullptr);
  // Where the documents are read: in the poll itself (as above), or on a thread of the
  // bridge's own (as over the real core), the window's thread then only taking the values
  // that changed and emitting their signals.
  enum class Reading { InPoll, OwnThread };
  CoreBridge(std::unique_ptr<navorin::boundary::CoreLink> core, Reading reading, QObject* parent = nullptr);
  ~CoreBridge() override;

  // One poll of the state document; the timer calls it every 100 ms. The document is written
  // on the core's side (asked for at each poll), so a poll takes finished text, or with
  // Reading::OwnThread the values read from it.
  void poll();
  // The poll's own times as the window runs it, for the benchmarks: each poll's GUI-thread
  // time, each document's writing time and its reading (CPU time of the thread, in ms), since
  // the last take.
  struct PollTimes {
    std::vector<double> poll_ms, write_ms, read_ms;
    // The longest a group's signal (and what its handlers did) took in one poll, by group; after
    // the groups, the longest taking of the values and the longest start of the alarm's sound.
    std::map<unsigned, double> signal_max_ms;
  };
  void measurePolls(bool on);
  PollTimes takePollTimes();
  // For a caller that polls by itself (the benchmarks, at the timer's own rate): the timer stops.
  void stopPollTimer() { poll_timer_.stop(); }
  const AlarmSound& alarmSound() const { return alarm_sound_; }
  // At the program's end: no more polls; the core applies every command still queued (a
  // setting changed just before quitting is kept) and stops. False when it took longer than
  // the limit, which a hung job must not stretch without end.
  bool finish(int timeLimitMs);

  bool hasPosition() const { return hasPosition_; }
  bool positionStale() const { return positionStale_; }
  bool weakFix() const { return weakFix_; }
  double latitude() const { return latitude_; }
  double longitude() const { return longitude_; }
  double sogKnots() const { return sogKnots_; }
  bool hasSog() const { return hasSog_; }
  bool moving() const { return moving_; }
  double cogDeg() const { return cogDeg_; }
  double orientationDeg() const { return orientationDeg_; }
  const QString& orientationSource() const { return orientationSource_; }
  bool orientationUncertain() const { return orientationUncertain_; }
  const QVariantList& connections() const { return connections_; }
  const QVariantList& connectionList() const { return connectionList_; }
  const QVariantMap& network() const { return network_; }
  const QString& positionSource() const { return positionSource_; }
  const QVariantMap& positionSignal() const { return positionSignal_; }
  const QVariantMap& networkLooking() const { return networkLooking_; }
  const QVariantMap& finding() const { return finding_; }
  const QVariantMap& display() const { return display_; }
  const QString& notice() const { return notice_; }
  int noticeSeq() const { return noticeSeq_; }
  const QString& ownShip() const { return ownShip_; }
  const QString& ships() const { return ships_; }
  const QVariantList& shipList() const { return shipList_; }
  int shipCount() const { return static_cast<int>(shipList_.size()); }
  const QVariantMap& alarm() const { return alarm_; }
  const QString& alarmSoundFault() const { return alarmSoundFault_; }
  const QVariantMap& timer() const { return timer_; }
  const QVariantMap& sky() const { return sky_; }
  const QVariantMap& charts() const { return charts_; }
  const QString& chartsCoverage() const { return chartsCoverage_; }
  const QString& chartsVeil() const { return chartsVeil_; }
  const QVariantMap& settings() const { return settings_; }
  bool settingsReady() const { return settingsReady_; }
  const QString& settingsError() const { return settingsError_; }
  const QVariantList& settingsSchema() const { return settingsSchema_; }
  const QVariantMap& explain() const { return explain_; }
  const QVariantMap& tide() const { return tide_; }
  const QVariantMap& viewAnswers() const { return viewAnswers_; }
  const QVariantList& boatValues() const { return boatValues_; }
  const QVariantMap& current() const { return current_; }
  const QVariantMap& weather() const { return weather_; }
  qlonglong windAlongSeq() const { return windAlongSeq_; }
  const QVariantMap& wind() const { return wind_; }
  const QVariantMap& ghost() const { return ghost_; }
  const QVariantMap& courseGhost() const { return courseGhost_; }
  const QVariantMap& routePlan() const { return routePlan_; }
  const QVariantMap& ahead() const { return ahead_; }
  const QVariantMap& systemValues() const { return system_; }
  const QVariantMap& route() const { return route_; }
  const QVariantList& savedRoutes() const { return savedRoutes_; }
  const QString& savedError() const { return savedError_; }
  bool routeUnsaved() const { return routeUnsaved_; }
  const QString& routeSuggestedName() const { return routeSuggestedName_; }
  const QVariantMap& importFile() const { return importFile_; }
  const QVariantMap& places() const { return places_; }
  const QString& picturesDir() const { return picturesDir_; }
  const QVariantMap& pictureAdded() const { return pictureAdded_; }
  const QVariantList& tracks() const { return tracks_; }
  const QVariantMap& trackRecording() const { return trackRecording_; }
  double tracksVersion() const { return tracksVersion_; }
  const QVariantList& markers() const { return markers_; }
  const QVariantMap& wifi() const { return wifi_; }
  const QVariantMap& timeZone() const { return timeZone_; }
  const QVariantMap& tapFromBoat() const { return tapFromBoat_; }

  // Each group's invokables are defined in its own source file; the poll and the road of every
  // command to the core are in core_bridge.cpp, the poller in core_bridge_poll.h and its files.

  // ---- Connections: the boat's data sources, the network look and find, Wi-Fi
  // (core_bridge_connections.cpp).
  Q_INVOKABLE void disconnect();
  Q_INVOKABLE void networkLook();
  Q_INVOKABLE void networkLookStop();
  Q_INVOKABLE void connectionsFind();
  Q_INVOKABLE void connectionsFindStop();
  Q_INVOKABLE void boatWifiTrust();
  Q_INVOKABLE void connectTcp(const QString& host, int port);
  Q_INVOKABLE void connectionAdd(const QString& host, int port, const QString& name, const QString& kind = QString());
  Q_INVOKABLE void connectionSet(const QString& id, const QVariantMap& changes);
  Q_INVOKABLE void connectionMove(const QString& id, int by);
  Q_INVOKABLE void connectionRemove(const QString& id);
  Q_INVOKABLE void connectionAskAgain(const QString& id);
  // The fingerprint is the one the user was shown; the core pins only that certificate.
  Q_INVOKABLE void connectionTrustServer(const QString& id, const QString& fingerprint = QString());
  Q_INVOKABLE void wifiScan();
  Q_INVOKABLE void wifiWatch(bool on);
  Q_INVOKABLE void wifiConnect(const QString& ssid, const QString& password);
  Q_INVOKABLE void wifiForget(const QString& ssid);
  Q_INVOKABLE void wifiEnable(bool on);

  // ---- Charts: chart sets and downloads, and the chart's questions and answers: what is here, tides,
  // currents, weather (core_bridge_charts.cpp).
  Q_INVOKABLE void chartsRefresh();
  Q_INVOKABLE void chartsGet();
  Q_INVOKABLE void chartsUpdateAll();
  Q_INVOKABLE void chartsRemoveArea();
  Q_INVOKABLE void chartsCancel();
  Q_INVOKABLE void chartsOfferDismiss();
  Q_INVOKABLE void chartsOpen(const QString& dir);
  Q_INVOKABLE void chartsAreaAround(double lat, double lon);
  Q_INVOKABLE void chartsSetArea(double west, double south, double east, double north);
  Q_INVOKABLE void chartsRemove(const QString& name);
  Q_INVOKABLE void chartsRemoveTitled(const QString& title);
  Q_INVOKABLE void chartsMapView(double lat, double lon, double zoom);
  Q_INVOKABLE void explainAt(double lat, double lon, double zoom, double radiusM, const QString& station = QString(),
                             double stationM = 0, double from = 0, double to = 0);
  Q_INVOKABLE void tideAt(double lat, double lon, const QString& station, double stationM, double from, double to);
  Q_INVOKABLE void tideChart(const QString& view, double lat, double lon, const QString& station, bool detail = false,
                             double beforeH = -1, double afterH = -1);
  Q_INVOKABLE void tideChartClear(const QString& view);
  Q_INVOKABLE void tideClear();
  Q_INVOKABLE void viewClose(const QString& view);
  Q_INVOKABLE void currentAt(double lat, double lon, double reachM, double from, double to);
  Q_INVOKABLE void currentView(const QString& view, double lat, double lon, double reachM, double from, double to);
  Q_INVOKABLE void currentsMap(const QString& view, double west, double south, double east, double north);
  Q_INVOKABLE void currentsMapClear(const QString& view);
  Q_INVOKABLE void currentClear();
  Q_INVOKABLE void weatherDownload(double west, double south, double east, double north);
  Q_INVOKABLE void weatherCancel();
  Q_INVOKABLE void windMap(const QString& view, double west, double south, double east, double north, double zoom);
  Q_INVOKABLE void windMapClear(const QString& view);
  Q_INVOKABLE void windAt(double lat, double lon, double atUnix = 0);
  Q_INVOKABLE void windAlongAsk(double lat, double lon);
  Q_INVOKABLE void windClear();
  Q_INVOKABLE QString tideStations();
  Q_INVOKABLE QString currentArrows(const QString& view);
  Q_INVOKABLE QString windBarbs(const QString& view);
  Q_INVOKABLE QVariantMap windSpeeds(const QString& view);
  Q_INVOKABLE QVariantList windAlong();

  // ---- Routes: the planned route, saved routes, tracks, markers, pictures, import, export and places
  // (core_bridge_routes.cpp).
  Q_INVOKABLE void routeClear();
  Q_INVOKABLE void routeAdd(double lat, double lon);
  Q_INVOKABLE void routeInsert(int index, double lat, double lon);
  Q_INVOKABLE void routeMove(int index, double lat, double lon);
  Q_INVOKABLE void routeDelete(int index);
  Q_INVOKABLE void routeFollow(bool on);
  Q_INVOKABLE void routeLeave(double seconds);
  Q_INVOKABLE void routeSave(int utcOffsetMin, const QString& name = QString());
  Q_INVOKABLE void routeSuggestName(int utcOffsetMin);
  Q_INVOKABLE void routeOpen(const QString& id);
  Q_INVOKABLE void routeSavedRename(const QString& id, const QString& name);
  Q_INVOKABLE void routeSavedDelete(const QString& id);
  Q_INVOKABLE void trackStart();
  Q_INVOKABLE void trackStop(int utcOffsetMin);
  Q_INVOKABLE void trackShow(const QString& id, bool on);
  Q_INVOKABLE void trackRename(const QString& id, const QString& name);
  Q_INVOKABLE void trackDelete(const QString& id);
  Q_INVOKABLE QString tracksJson();
  // The Storage page's rows of a saved list ("routes", "tracks" or "markers"): the places in
  // the list of the items shown, searched and sorted (saved_rows.h), with no item made into a
  // script object. `markerKinds` ({id, label}) names the markers without a name of their own.
  Q_INVOKABLE QList<int> savedRows(const QString& section, const QString& search, const QString& sortBy, bool up,
                                   const QVariantList& markerKinds = QVariantList()) const;
  // The page's keys of those rows ("route:<id>", ...), in their order.
  Q_INVOKABLE QStringList savedKeys(const QString& section, const QList<int>& rows) const;
  // A saved route's or track's ids in the list's order, and one item by its id (null when there
  // is none): a search of the list in script makes each item it passes a script object.
  Q_INVOKABLE QStringList savedIds(const QString& section) const;
  Q_INVOKABLE QVariant savedItem(const QString& section, const QString& id) const;
  Q_INVOKABLE void markerAtBoat();
  Q_INVOKABLE void markerAdd(double lat, double lon, const QString& icon, const QString& name);
  // With the marker's id (its "id" in `markers`) the core finds the marker by it, so that a
  // list changed since the tap can't make the command reach another marker.
  Q_INVOKABLE void markerDelete(int index, double id = 0);
  Q_INVOKABLE void markerRename(int index, const QString& name, double id = 0);
  Q_INVOKABLE void markerShow(int index, bool shown, double id = 0);
  Q_INVOKABLE void pictureAdd(const QString& path, int request = 0);
  Q_INVOKABLE void importRead(const QUrl& file);
  Q_INVOKABLE void importReadPath(const QString& path);
  Q_INVOKABLE void importAdd(const QVariantList& routes, const QVariantList& tracks, const QVariantList& markers,
                             int utcOffsetMin);
  Q_INVOKABLE void importClose();
  // `keys` are the Storage page's ticked keys ("route:<id>", "track:<id>", "marker:<place>"),
  // split here: thousands of them split in script cost the page a frame.
  Q_INVOKABLE void exportTo(const QUrl& file, const QStringList& keys, const QVariantList& dashboards = QVariantList());
  Q_INVOKABLE void placesWatch(bool on);
  Q_INVOKABLE void placeOpen(const QString& id);
  Q_INVOKABLE void placeFolder(const QString& into);
  Q_INVOKABLE void placeExport(const QString& name, const QStringList& keys, const QVariantList& dashboards = QVariantList());

  // ---- Dashboard: alarms and the anchor watch, the timer, value ranges, ships a tile looks up, and
  // a steady clock (core_bridge_dashboard.cpp).
  Q_INVOKABLE void alarmsSilence();
  Q_INVOKABLE void aheadAck();
  Q_INVOKABLE void anchorDropHere();
  Q_INVOKABLE void anchorDrop(double lat, double lon);
  Q_INVOKABLE void anchorMove(double lat, double lon);
  Q_INVOKABLE void anchorRaise();
  Q_INVOKABLE void timerStart();
  Q_INVOKABLE void timerPause();
  Q_INVOKABLE void timerReset();
  Q_INVOKABLE void timerSet(double seconds);
  Q_INVOKABLE void valueRangeReset(const QString& path);
  // The ships of `shipList` with these MMSIs, in the list's order (one not there is left out):
  // for a binding that wants a ship or two, as reading the whole list in script makes an
  // object of every ship at every poll.
  Q_INVOKABLE QVariantList shipsOf(const QVariantList& mmsis) const;
  // The alarm card's few words of a ship (name, kind, beacon, distance, bearing, closest
  // approach): the whole ship made into a script object at every poll cost more than the card.
  // Empty when the ship is not in the list.
  Q_INVOKABLE QVariantMap alarmShipOf(const QVariant& mmsi) const;
  // Milliseconds of a clock that never jumps with the wall clock, for graphs and timers.
  Q_INVOKABLE double monotonicMs() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

  // ---- Device: settings, clock and time zones, this machine's files and folders, the clipboard,
  // licence texts, diagnostics and the problem report (core_bridge_device.cpp).
  Q_INVOKABLE void settingsOpen(const QString& path);
  Q_INVOKABLE void setSetting(const QString& key, const QVariant& value);
  Q_INVOKABLE void resetSetting(const QString& key);
  Q_INVOKABLE void setTransferFolder(const QUrl& folder);
  Q_INVOKABLE void clockShift(double seconds);
  Q_INVOKABLE void timeZoneSet(const QString& zone);
  Q_INVOKABLE QVariantMap timeZones();
  Q_INVOKABLE QStringList zoneNames() const;
  Q_INVOKABLE QVariantMap zoneOffset(const QString& zone, double unixMs) const;
  Q_INVOKABLE QUrl transferFolder() const;
  // A local path as a file URL (empty for an empty path), a file URL's folder, a file of a
  // folder URL, and a file URL's local path (empty for one that is not a local file).
  Q_INVOKABLE QString localFileUrl(const QString& path) const;
  Q_INVOKABLE QUrl folderOfUrl(const QUrl& file) const;
  Q_INVOKABLE QUrl fileInFolder(const QUrl& folder, const QString& name) const;
  Q_INVOKABLE QString localPathOf(const QUrl& file) const;
  Q_INVOKABLE QVariantMap diskUse() const;
  // The same count off the window's thread (thousands of saved files take tens of ms): answered
  // by diskUseCounted, the latest asked for only.
  Q_INVOKABLE void countDiskUse();
  Q_INVOKABLE void copyText(const QString& text) const;
  Q_INVOKABLE QString licenceText(const QString& file) const;
  Q_INVOKABLE void diagnostics(bool on);
  Q_INVOKABLE void saveReport(const QString& text);

 signals:
  void routeChanged();
  void markersChanged();
  void savedChanged();
  void tracksChanged();
  void diskUseCounted(const QVariantMap& use);
  void wifiChanged();
  void timeZoneChanged();
  // At every poll, whatever changed (for handlers that follow the polls).
  void stateChanged();
  // The boat's values, each group by its own signal, sent only when one of its values changed:
  // a moving boat's new position must not make every binding on the display or the computer
  // run again. vesselChanged is the position (latitude and longitude).
  void fixChanged();
  void vesselChanged();
  void speedChanged();
  void motionChanged();
  void courseChanged();
  void orientationChanged();
  void positionSourceChanged();
  void networkLookingChanged();
  void findingChanged();
  void displayChanged();
  void systemChanged();
  void tapFromBoatChanged();
  void ownShipChanged();
  void shipsChanged();
  void shipListChanged();
  void connectionsChanged();
  void connectionListChanged();
  void noticeChanged();
  void alarmSoundFaultChanged();
  void chartsChanged();
  void chartsCoverageChanged();
  void chartsVeilChanged();
  void settingsChanged();
  void explainChanged();
  void tideChanged();
  void viewAnswersChanged();
  void boatValuesChanged();
  void currentChanged();
  void weatherChanged();
  void windAlongChanged();
  void windChanged();
  void ghostChanged();
  void routePlanChanged();
  void aheadChanged();
  void alarmChanged();
  void timerChanged();
  void skyChanged();

 private:
  void announce(const PollOutcome& outcome);
  void send(const QString& text);
  void sendUtf8(std::string_view text);
  void sendFixed(const char* text);
  struct Object;  // a command object under construction (nlohmann::json inside)
  void sendObject(const Object& object);
  void start();
  // A saved list's columns, by its section's name; null for another name or before a list.
  const saved_rows::Columns* columnsOf(const QString& section) const;

  // Declared first and second so that both outlive everything below.
  std::unique_ptr<navorin::boundary::CoreLink> core_;
  QTimer poll_timer_;

  QString notice_;
  QString alarmSoundFault_;
  int noticeSeq_ = 0;      // raised for every notice shown, the core's and the front end's own
  QVariantList settingsSchema_;
  std::unique_ptr<Poller> poller_;
  bool threaded_ = false;    // the poller reads on a thread of its own
  bool documented_ = false;  // a document was taken
  bool last_alarming_ = false;

  QString charts_folder_;
  // The chart sets whose tiles the map couldn't read, each had checked once.
  QSet<QString> rechecked_sets_;
  void checkFailedChartSets();
  QString settings_file_;
  quint64 disk_use_asked_ = 0;
  std::unique_ptr<PollTimes> times_;  // while measured
  QTimer times_print_;                // prints them every 2 s (NAVORIN_PRINT_TIMES=1)

  AlarmSound alarm_sound_;
};
