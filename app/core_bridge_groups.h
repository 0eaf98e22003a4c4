// The groups of values a poll hands over, and each group's members: what the poller copies
// and the bridge swaps in. Private to the bridge, like core_bridge_poll.h.
#pragma once

#include "core_bridge.h"

namespace core_bridge_poll {

// The groups of values a poll hands over, in the order of their signals. The boat's groups
// come just before stateChanged (every poll emits it), which goes with the position's.
enum Group : unsigned {
  // Each value is a bit position in the 64-bit masks of changed groups: mark() sets bit g, so
  // gRoute is bit 0 and gSaved is bit 1. Adding or moving a name renumbers those after it, which
  // is harmless as long as everything uses the names.
  gRoute, gSaved, gTracks, gMarkers, gFix, gSpeed, gMotion, gCourse, gOrientation, gPositionSource, gNetworkLook,
  gFinding, gDisplay, gSystem, gTapFromBoat, gVessel, gWifi, gTimeZone, gConnections, gBoatValues, gConnectionList,
  gNotice, gCharts, gSettings, gAhead, gExplain, gTide, gCurrent, gViewAnswers, gWeather, gWindAlong, gWind,
  // gGhost is 32, so a 1 must be widened to 64 bits before it is shifted by a group. gCount stays
  // last: it is 42 here, bounds the loops over the groups, and can grow to 64 before the mask runs
  // out of bits.
  gGhost, gRoutePlan, gChartsCoverage, gChartsVeil, gOwnShip, gShipList, gShips, gSky, gAlarm, gTimer, gCount
};

// Each group's members of two sets of values, to f (swapped or copied by the caller).
template <class F>
void eachMember(PolledValues& a, PolledValues& b, unsigned group, F&& f) {
  // The argument from a comes first in each call, so a copying f writes a from b. A new member of
  // a group must be added here as well; otherwise its group is handed over while the bridge keeps
  // the old value.
  switch (group) {
    case gRoute: f(a.route_, b.route_); break;
    // A change to one of these hands over all nine. The routes and their columns must travel
    // together, because savedItem() finds a row in the columns and uses it as an index into the
    // list.
    case gSaved:
      f(a.savedRoutes_, b.savedRoutes_);
      f(a.savedRouteColumns_, b.savedRouteColumns_);
      f(a.savedError_, b.savedError_);
      f(a.routeUnsaved_, b.routeUnsaved_);
      f(a.routeSuggestedName_, b.routeSuggestedName_);
      f(a.importFile_, b.importFile_);
      f(a.places_, b.places_);
      f(a.picturesDir_, b.picturesDir_);
      f(a.pictureAdded_, b.pictureAdded_);
      break;
    // As with the saved routes, the list and its columns have to come from the same reading, or a
    // row found by id could name another track.
    case gTracks:
      f(a.tracks_, b.tracks_);
      f(a.trackColumns_, b.trackColumns_);
      f(a.trackRecording_, b.trackRecording_);
      f(a.tracksVersion_, b.tracksVersion_);
      break;
    case gMarkers:
      f(a.markers_, b.markers_);
      f(a.markerColumns_, b.markerColumns_);
      break;
    case gFix:
      f(a.hasPosition_, b.hasPosition_);
      f(a.positionStale_, b.positionStale_);
      f(a.weakFix_, b.weakFix_);
      break;
    // The order of the cases is free; only the enum's order counts. The coordinates are a group
    // apart from gFix, so a new position need not hand over the flags about the fix.
    case gVessel:
      f(a.latitude_, b.latitude_);
      f(a.longitude_, b.longitude_);
      break;
    case gSpeed: f(a.sogKnots_, b.sogKnots_); break;
    case gMotion:
      f(a.hasSog_, b.hasSog_);
      f(a.moving_, b.moving_);
      break;
    case gCourse: f(a.cogDeg_, b.cogDeg_); break;
    case gOrientation:
      f(a.orientationDeg_, b.orientationDeg_);
      f(a.orientationSource_, b.orientationSource_);
      f(a.orientationUncertain_, b.orientationUncertain_);
      break;
    case gPositionSource:
      f(a.positionSource_, b.positionSource_);
      f(a.positionSignal_, b.positionSignal_);
      break;
    case gNetworkLook: f(a.networkLooking_, b.networkLooking_); break;
    case gFinding: f(a.finding_, b.finding_); break;
    case gDisplay: f(a.display_, b.display_); break;
    case gSystem: f(a.system_, b.system_); break;
    case gTapFromBoat: f(a.tapFromBoat_, b.tapFromBoat_); break;
    case gWifi: f(a.wifi_, b.wifi_); break;
    case gTimeZone: f(a.timeZone_, b.timeZone_); break;
    case gConnections: f(a.connections_, b.connections_); break;
    case gBoatValues: f(a.boatValues_, b.boatValues_); break;
    case gConnectionList:
      f(a.connectionList_, b.connectionList_);
      f(a.network_, b.network_);
      break;
    case gCharts: f(a.charts_, b.charts_); break;
    case gSettings:
      f(a.settings_, b.settings_);
      f(a.settingsReady_, b.settingsReady_);
      f(a.settingsError_, b.settingsError_);
      break;
    case gAhead: f(a.ahead_, b.ahead_); break;
    case gExplain: f(a.explain_, b.explain_); break;
    case gTide: f(a.tide_, b.tide_); break;
    case gCurrent: f(a.current_, b.current_); break;
    case gViewAnswers: f(a.viewAnswers_, b.viewAnswers_); break;
    case gWeather: f(a.weather_, b.weather_); break;
    case gWindAlong: f(a.windAlongSeq_, b.windAlongSeq_); break;
    case gWind: f(a.wind_, b.wind_); break;
    case gGhost:
      f(a.ghost_, b.ghost_);
      f(a.courseGhost_, b.courseGhost_);
      break;
    case gRoutePlan: f(a.routePlan_, b.routePlan_); break;
    case gChartsCoverage: f(a.chartsCoverage_, b.chartsCoverage_); break;
    case gChartsVeil: f(a.chartsVeil_, b.chartsVeil_); break;
    case gOwnShip: f(a.ownShip_, b.ownShip_); break;
    // Both are handed over under one bit, so the bridge does not pair the list of one reading with
    // the index of another.
    case gShipList:
      f(a.shipList_, b.shipList_);
      f(a.shipIndex_, b.shipIndex_);
      break;
    case gShips: f(a.ships_, b.ships_); break;
    case gSky: f(a.sky_, b.sky_); break;
    case gAlarm: f(a.alarm_, b.alarm_); break;
    case gTimer: f(a.timer_, b.timer_); break;
    // gNotice ends up here: it has a bit but no member in PolledValues, since its text travels in
    // PollOutcome::notice.
    default: break;
  }
}

}  // namespace core_bridge_poll
