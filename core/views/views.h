// The records of the state document's views and their wire form. Their owners (vessel model,
// connections, routes, chart library, device services) build them and the runtime writes them;
// until an owner has landed its record keeps its initial value. A library of its own, so that
// the owners and the runtime that links them can all include it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/base.h"

namespace navorin::views {

struct LatLon {
  double lat = 0, lon = 0;
};

// A measured value with its freshness.
struct TimedValue {
  double value = 0;
  std::int64_t age_ms = 0;
  bool stale = false;
  std::uint8_t source = 0;
};
struct TimedPosition {
  LatLon value;
  std::int64_t age_ms = 0;
  bool stale = false;
  std::uint8_t source = 0;
};
struct FixValue {
  std::optional<std::int64_t> satellites;
  std::optional<double> hdop;
  std::string quality;
};
struct TimedFix {
  FixValue value;
  std::int64_t age_ms = 0;
  bool stale = false;
  std::uint8_t source = 0;
};
struct Orientation {
  double deg = 0;
  std::string source;  // "heading", "cog" or "last_cog"
  bool uncertain = false;
};

struct VesselView {
  std::optional<TimedPosition> position;
  std::optional<TimedValue> cog_true_deg, sog_knots, heading_true_deg, variation_deg;
  std::optional<TimedFix> fix;
  std::optional<Orientation> orientation;
  bool moving = false;
  bool weak_fix = false;
  std::optional<LatLon> cog_vector_end, cog_line_end;

  bool position_fresh() const { return position && !position->stale; }
  bool cog_fresh() const { return cog_true_deg && !cog_true_deg->stale; }
  bool sog_fresh() const { return sog_knots && !sog_knots->stale; }
};

struct BoatValue {
  std::string path, name;
  std::optional<std::string> short_name, about;
  std::string kind;
  nlohmann::json value;
  bool stale = false;
  std::optional<double> low, high;
};

struct ShipView {
  std::uint32_t mmsi = 0;
  std::optional<std::string> name, call_sign, ship_class;
  std::optional<std::int64_t> ship_type;
  LatLon position;
  std::optional<double> cog_deg, sog_knots, heading_deg;
  std::optional<std::string> state;
  bool still = false;
  std::optional<double> length_m, beam_m, from_bow_m, from_center_m, draft_m;
  std::optional<std::string> destination;
  std::int64_t age_s = 0;
  bool lost = false;
  std::optional<LatLon> vector_end;
  std::uint8_t source = 0;
  std::optional<std::string> kind, doing;
  std::optional<double> distance_m, bearing_deg, cpa_m, tcpa_s;
  std::optional<std::string> beacon, alarm;
  std::optional<double> alarm_in_s;
  std::optional<LatLon> ghost;
  std::optional<std::int64_t> aton;
  bool virtual_aid = false, off_position = false;
  std::optional<std::string> safety_text;
  std::optional<std::int64_t> safety_age_s;
  bool beacon_test = false;
};

struct GpsSignal {
  std::string level;  // "none", "weak", "fair", "good"
  std::optional<std::int64_t> satellites;
  std::optional<double> hdop;
};

struct ConnectionStatus {
  std::string id, kind, label;
  std::optional<std::string> address;
  std::string status = "connecting";
  std::optional<std::string> last_error, detail;
  std::uint64_t sentences = 0, bad_sentences = 0;
  double rate = 0;
  std::optional<GpsSignal> signal;
  std::vector<std::string> data;
  bool encrypted = false, nmea2000 = false;
  // Not written: the source number of its values, its place in the list, its source ranks.
  std::uint8_t source = 0;
  std::int64_t order = 0;
  std::uint8_t rank_position = 255, rank_other = 255;

  ConnectionStatus() = default;
  ConnectionStatus(std::string id, std::string kind, std::string label, std::optional<std::string> address,
                   std::uint8_t rank_position, std::uint8_t rank_other);
};

struct AheadHazard {
  std::int64_t key = 0;
  std::string kind;
  double lat = 0, lon = 0, along_m = 0, across_m = 0;
  std::optional<double> depth, clearance;
  std::optional<std::string> tide;
  bool acked = false;
  double seconds = 0;
};
struct AheadView {
  bool active = false;
  double length_m = 0, half_width_m = 0;
  std::vector<AheadHazard> hazards;
  bool alert = false;
  std::optional<std::string> warning;
  bool can_ack = false;
  std::uint64_t chime = 0;
  bool sounding = false;
};

struct RouteLeg {
  double distance_m = 0, bearing_deg = 0;
};
struct RouteView {
  std::vector<LatLon> waypoints;
  std::vector<RouteLeg> legs;
  bool following = false;
  std::optional<std::int64_t> next;
  std::optional<RouteLeg> to_next;
  std::optional<double> next_eta_s, final_eta_s, vmg_knots, remaining_m, plan_s, plan_fuel_l, next_fuel_l,
      final_fuel_l;
};

struct Ghost {
  double lat = 0, lon = 0, deg = 0;
  std::string phase;  // "waiting", "underway", "arrived"
};
struct RoutePlan {
  double leave_unix = 0;
  bool movable = true;
  std::vector<std::optional<double>> arrivals, along_m;
  std::optional<double> arrive_unix;
};

struct MarkerView {
  double lat = 0, lon = 0, at_unix = 0;
  std::string icon = "marker", name;
  bool shown = true;
  // The marker's identity in commands for as long as the core runs (not stored): an index
  // can point at another marker once one before it has gone.
  std::uint64_t id = 0;
};
struct Bounds {
  double west = 0, south = 0, east = 0, north = 0;
};
// The box of a saved route or track: smallest latitude, smallest longitude, largest latitude,
// largest longitude, in that order; with no points 90, 180, -90, -180.
struct LatLonBox {
  double min_lat = 90, min_lon = 180, max_lat = -90, max_lon = -180;
  void add(double lat, double lon) {
    min_lat = lat < min_lat ? lat : min_lat, min_lon = lon < min_lon ? lon : min_lon;
    max_lat = lat > max_lat ? lat : max_lat, max_lon = lon > max_lon ? lon : max_lon;
  }
};
struct SavedRouteView {
  std::string id, name;
  std::uint64_t points = 0;
  double length_m = 0;
  std::optional<double> saved_unix;
  LatLonBox bounds;
  std::vector<LatLon> route_points;  // not written: compared for "route_unsaved"
};
struct SavedTrackView {
  std::string id, name;
  std::uint64_t points = 0;
  double length_m = 0;
  std::optional<double> start_unix, end_unix;
  LatLonBox bounds;
  bool shown = false;
};
struct TrackRecordingView {
  double start_unix = 0;
  std::uint64_t points = 0;
  double length_m = 0;
  std::optional<LatLon> last;
  std::optional<double> first_unix;
};

struct ChartsView {
  std::string indicator = "yellow";
  std::string indicator_text = "No charts installed";
  std::optional<std::string> action = std::string("get");
  std::optional<Bounds> area;
  std::string groups_json = "[]";  // ChartGroup objects, written by the chart library
  std::uint64_t get_count = 0, get_size = 0, updates = 0, remove_count = 0, remove_size = 0, installed_count = 0,
                installed_size = 0;
  std::optional<std::string> job_json;  // the ChartJob object, written by write_chart_job
  std::optional<std::string> last_error, chartset;
  std::uint64_t coverage_version = 0, veil_version = 0;
  std::optional<LatLon> home;
  std::optional<std::string> offer_json;
  std::string on_device_json = "[]";
  std::optional<std::string> unreadable_cell;  // the installed cell the last build could not read
  std::optional<std::string> unreadable_title;  // its chart's title
};

struct NetworkLookView {
  bool active = false, looked = false;
  std::optional<std::string> heard;
  std::vector<std::string> data;
  bool firewall_note = false;
};
struct NetworkView {
  std::optional<std::vector<std::string>> wifi;
  std::optional<std::string> boat_wifi;
  bool trusted = false;
};
struct TapFromBoat {
  double distance_m = 0, bearing_deg = 0;
};

void write(JsonWriter& w, const LatLon& p);
void write(JsonWriter& w, const VesselView& v);
void write(JsonWriter& w, const BoatValue& v);
void write(JsonWriter& w, const ShipView& v);
void write(JsonWriter& w, const GpsSignal& v);
void write(JsonWriter& w, const ConnectionStatus& v);
void write(JsonWriter& w, const AheadView& v);
void write(JsonWriter& w, const RouteView& v);
void write(JsonWriter& w, const Ghost& v);
void write(JsonWriter& w, const RoutePlan& v);
void write(JsonWriter& w, const MarkerView& v);
void write(JsonWriter& w, const SavedRouteView& v);
void write(JsonWriter& w, const SavedTrackView& v);
void write(JsonWriter& w, const TrackRecordingView& v);
void write(JsonWriter& w, const ChartsView& v);
void write(JsonWriter& w, const NetworkLookView& v);
void write(JsonWriter& w, const NetworkView& v);
void write(JsonWriter& w, const TapFromBoat& v);
void write(JsonWriter& w, const Bounds& b);
void write(JsonWriter& w, const LatLonBox& b);

template <typename T>
void write(JsonWriter& w, const std::optional<T>& v) {
  if (v)
    write(w, *v);
  else
    w.null();
}
template <typename T>
void write_list(JsonWriter& w, const std::vector<T>& list) {
  w.begin_array();
  for (auto& x : list) write(w, x);
  w.end_array();
}

}  // namespace navorin::views
