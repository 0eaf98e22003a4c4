/*
 * Advances the anchor watch, the timer and the ship alarms by one step and writes the first two as
 * JSON. Each step takes the current time or readings from its caller, updates state the caller
 * keeps between calls, and returns or fills in a view for display. An alarm therefore depends on
 * earlier steps: delays, hysteresis and silencing all live in that kept state. Silencing is only
 * read or cleared here; setting it is up to the caller.
 */
#include "runtime/navigation.h"

#include <algorithm>
#include <cmath>

namespace navorin::runtime {

// Truncates toward zero, so 2.9 s counts as 2.
static std::int64_t whole_seconds(MonoTime from, MonoTime to) {
  return std::chrono::duration_cast<std::chrono::seconds>(to - from).count();
}

std::optional<AnchorView> advance_anchor_watch(AnchorWatch& w, const std::optional<std::string>& text, double radius,
                                               const std::optional<LatLon>& pos, MonoTime now) {
  std::optional<Anchor> anchor;
  if (text) {
    // The setting's text is read again only when it changes (this runs ten times a second).
    thread_local std::optional<std::string> last_text;
    thread_local std::optional<Anchor> last_anchor;
    if (last_text != text) {
      // Cleared before parsing, so text that fails to parse or is out of range yields no anchor,
      // and that result is remembered too.
      last_anchor.reset();
      auto a = read_anchor(*text);
      if (a && std::isfinite(a->lat) && std::isfinite(a->lon) && std::isfinite(a->since) && std::fabs(a->lat) <= 90 &&
          std::fabs(a->lon) <= 180)
        last_anchor = *a;
      last_text = text;
    }
    anchor = last_anchor;
  }
  if (!anchor) {
    w = AnchorWatch{};
    return std::nullopt;
  }
  // "since" identifies the anchor: another value drops the trail, alarm and silencing, while a
  // changed position alone keeps them.
  if (!w.anchor || w.anchor->since != anchor->since) {
    w = AnchorWatch{};
  }
  w.anchor = anchor;  // the same anchor may have moved

  AnchorView v;
  v.lat = anchor->lat;
  v.lon = anchor->lon;
  v.since = anchor->since;
  v.radius_m = radius;
  if (!pos) {
    if (!w.missing_since) w.missing_since = now;
    // A standing dragging alarm is not replaced when the position goes missing.
    if (!w.alarm && whole_seconds(*w.missing_since, now) >= 60) {
      w.alarm = "no_position";
      w.silenced = false;
    }
  } else {
    w.missing_since.reset();
    double dist = haversine_m(pos->lat, pos->lon, anchor->lat, anchor->lon);
    v.distance_m = dist;
    v.bearing_deg = initial_bearing_deg(pos->lat, pos->lon, anchor->lat, anchor->lon);
    if (!w.last_trail || whole_seconds(*w.last_trail, now) >= 5) {
      // Taken before the new point is added. With 500 points stored, the trail grows to 501,
      // indices 0, 2, ... 498 are kept, and the newest is added back: 251 points.
      bool thin = w.trail.size() >= 500;
      w.trail.emplace_back(pos->lat, pos->lon);
      w.last_trail = now;
      if (thin) {
        std::vector<std::pair<double, double>> kept;
        for (std::size_t i = 0; i + 1 < w.trail.size(); i += 2) kept.push_back(w.trail[i]);
        kept.push_back(w.trail.back());
        w.trail = std::move(kept);
      }
    }
    if (dist > radius) {
      if (!w.outside_since) w.outside_since = now;
      // Whole seconds above 2 means at least 3 s outside.
      if (whole_seconds(*w.outside_since, now) > 2) {
        // Silencing survives while an alarm stands, even when no_position turns into dragging.
        if (!w.alarm) w.silenced = false;
        w.alarm = "dragging";
      } else if (w.alarm == "no_position") {
        // The position is back but the boat has not been outside long enough, so the old alarm
        // ends at once.
        w.alarm.reset();
        w.silenced = false;
      }
    } else if (w.alarm == "dragging" && dist > 0.9 * radius) {
      // Must come back inside 90 % of the radius to clear a dragging alarm.
    } else {
      w.outside_since.reset();
      if (w.alarm) w.silenced = false;
      w.alarm.reset();
    }
  }
  v.alarm = w.alarm;
  v.silenced = w.silenced;
  v.trail = w.trail;
  return v;
}

TimerView advance_timer(TimerState& t, double now) {
  // Reaching the end exactly counts as finished. Clearing ends makes this happen once; done then
  // stays set on later calls.
  if (t.ends && now >= *t.ends) {
    t.ends.reset();
    t.left_s = 0;
    t.done = true;
  }
  TimerView v;
  v.length_s = t.length_s;
  v.running = t.ends.has_value();
  v.ends_unix = t.ends;
  v.left_s = t.ends ? std::max(*t.ends - now, 0.0) : t.left_s;
  v.done = t.done;
  v.silenced = t.silenced;
  return v;
}

// Works through the ships in place, judging each against the marks of the previous pass, then
// replaces those marks. A ship that is skipped or no longer in alarm loses its mark, and with it
// its silencing.
ShipAlarmResult ship_alarm_pass(std::vector<ShipView>& ships, const ShipAlarmSettings& s,
                                std::map<std::uint32_t, bool>& marks, bool own_ready) {
  std::map<std::uint32_t, bool> fresh;
  std::vector<const ShipView*> in_alarm;
  for (auto& ship : ships) {
    ship.alarm.reset();
    ship.alarm_in_s.reset();
    auto old = marks.find(ship.mmsi);
    bool alarmed = false;
    if (ship.beacon) {
      // Beacons skip the CPA limits, the enabled setting and own_ready.
      if (ship.lost || ship.beacon_test) continue;
      alarmed = true;
    } else {
      if (!own_ready || !s.enabled || ship.aton || ship.lost) continue;
      if (ship.cpa_m && ship.tcpa_s) {
        // A ship already in alarm gets limits 20 % wider, so it does not flicker at the edge: 926
        // m becomes 1111.2 m and 720 s becomes 864 s.
        double f = old != marks.end() ? 1.2 : 1.0;
        double cpa = *ship.cpa_m, tcpa = *ship.tcpa_s;
        alarmed = cpa <= s.distance_m * f && tcpa >= 0 && tcpa <= s.time_s * f;
        if (!alarmed) {
          // An early warning for a ship that will pass too close but later than the time limit, up
          // to an hour ahead. It uses the unwidened distance.
          if (s.time_s < tcpa && tcpa <= 3600 && cpa <= s.distance_m) ship.alarm_in_s = tcpa - s.time_s;
          continue;
        }
      } else {
        continue;
      }
    }
    if (!alarmed) continue;
    bool silenced = old != marks.end() && old->second;
    fresh[ship.mmsi] = silenced;
    ship.alarm = silenced ? "silenced" : "close";
    // The pointers stay valid because the ships vector is not resized during the pass.
    in_alarm.push_back(&ship);
  }
  marks = std::move(fresh);
  // Ties keep their input order, and a beacon without a TCPA sorts as 0.
  std::stable_sort(in_alarm.begin(), in_alarm.end(), [](const ShipView* a, const ShipView* b) {
    bool ba = a->beacon.has_value(), bb = b->beacon.has_value();
    if (ba != bb) return ba;
    return a->tcpa_s.value_or(0) < b->tcpa_s.value_or(0);
  });
  ShipAlarmResult r;
  for (auto* s2 : in_alarm) r.ships.push_back(s2->mmsi);
  for (auto& [mmsi, silenced] : marks)
    if (!silenced) r.sounding = true;
  return r;
}

// Without a position, distance_m and bearing_deg are written as null; the trail becomes an array
// of [lat, lon] pairs.
void write(JsonWriter& w, const AnchorView& a) {
  w.begin_object().member("lat", a.lat).member("lon", a.lon).member("since", a.since).member("radius_m", a.radius_m);
  w.member("distance_m", a.distance_m).member("bearing_deg", a.bearing_deg).member("alarm", a.alarm);
  w.member("silenced", a.silenced).key("trail").begin_array();
  for (auto& [lat, lon] : a.trail) w.pair(lat, lon);
  w.end_array().end_object();
}

void write(JsonWriter& w, const TimerView& t) {
  w.begin_object().member("length_s", t.length_s).member("running", t.running).member("ends_unix", t.ends_unix);
  w.member("left_s", t.left_s).member("done", t.done).member("silenced", t.silenced).end_object();
}

}  // namespace navorin::runtime
