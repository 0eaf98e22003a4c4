// The navigation logic the state document advances on every write: the anchor watch, the
// count-down timer, the ship alarm pass, and the small geometry they share.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/base.h"
#include "records/records.h"
#include "runtime/views.h"

namespace navorin::runtime {

// Haversine distance on the mean Earth sphere and initial bearing in [0, 360).
inline double haversine_m(double lat1, double lon1, double lat2, double lon2) {
  return geodesy::distance_m(lat1, lon1, lat2, lon2, geodesy::kMeanEarthRadiusM);
}
using geodesy::initial_bearing_deg;

using MonoTime = std::chrono::steady_clock::time_point;

struct AnchorWatch {
  std::optional<Anchor> anchor;
  std::vector<std::pair<double, double>> trail;
  std::optional<MonoTime> last_trail, outside_since, missing_since;
  bool silenced = false;
  std::optional<std::string> alarm;  // "dragging" or "no_position"
};

struct AnchorView {
  double lat = 0, lon = 0, since = 0, radius_m = 0;
  std::optional<double> distance_m, bearing_deg;
  std::optional<std::string> alarm;
  bool silenced = false;
  std::vector<std::pair<double, double>> trail;
};

// Advances the watch from the anchor setting's text (none when unset), the radius and the
// boat's position when it is fresh; returns the view, none when no anchor is set.
std::optional<AnchorView> advance_anchor_watch(AnchorWatch& watch, const std::optional<std::string>& anchor_text,
                                               double radius_m, const std::optional<LatLon>& fresh_position,
                                               MonoTime now);

struct TimerState {
  std::optional<double> ends;  // Unix seconds; present while running
  double length_s = 300;
  double left_s = 300;
  bool done = false;
  bool silenced = false;
};
struct TimerView {
  double length_s = 0;
  bool running = false;
  std::optional<double> ends_unix;
  double left_s = 0;
  bool done = false, silenced = false;
};
TimerView advance_timer(TimerState& timer, double now_unix);

struct ShipAlarmSettings {
  double distance_m = 926;
  double time_s = 720;
  bool enabled = true;
};
struct ShipAlarmResult {
  std::vector<std::uint32_t> ships;  // in alarm: beacons first, then by time to CPA
  bool sounding = false;
};
// Marks: MMSI -> silenced, replaced by the ships found in alarm in this pass.
ShipAlarmResult ship_alarm_pass(std::vector<ShipView>& ships, const ShipAlarmSettings& settings,
                                std::map<std::uint32_t, bool>& marks, bool own_ready);

void write(JsonWriter& w, const AnchorView& a);
void write(JsonWriter& w, const TimerView& t);

}  // namespace navorin::runtime
