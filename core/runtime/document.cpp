// The state document: one compact JSON text of 49 sections in a fixed order, written under
// the state lock ten times a second. Writing it also advances the anchor watch, the timer and
// the ship alarms, which is why those live here.
#include <cmath>

#include "base/base.h"
#include "runtime/core.h"
#include "routes/routes.h"
#include "runtime/document.h"

namespace navorin::runtime {

namespace {

const nlohmann::json* setting(const CoreState& s, const char* key) { return s.setting(key); }
double setting_number(const CoreState& s, const char* key, double fallback) {
  auto* v = setting(s, key);
  return v && v->is_number() ? v->get<double>() : fallback;
}
bool setting_bool(const CoreState& s, const char* key, bool fallback) {
  auto* v = setting(s, key);
  return v && v->is_boolean() ? v->get<bool>() : fallback;
}
std::optional<std::string> setting_text(const CoreState& s, const char* key) {
  auto* v = setting(s, key);
  if (v && v->is_string()) return v->get<std::string>();
  return std::nullopt;
}

template <typename Store, typename F>
void write_view_map(JsonWriter& w, const Store& store, F each) {
  w.begin_object();
  for (auto& [view, e] : store.entries()) {
    if (!e.answer) continue;
    w.key(view);
    each(*e.answer);
  }
  w.end_object();
}

void write_json_answer(JsonWriter& w, const std::optional<JsonAnswer>& a) {
  if (a)
    w.raw(a->json);
  else
    w.null();
}

}  // namespace

namespace {

std::vector<LatLon> parse_route_points(const std::string& text) { return routes::parse_route_text(text); }

// The route's points as last parsed, kept while the setting's text stays the same: the
// document is written ten times a second and the route changes far less often. One per
// thread, as each core writes its documents on its own thread.
const std::vector<LatLon>& route_points(const CoreState& s) {
  thread_local std::string text;
  thread_local std::vector<LatLon> points;
  thread_local bool some = false;
  auto* v = setting(s, "nav.route");
  if (!v || !v->is_string()) {
    some = false;
    points.clear();
    return points;
  }
  const std::string& now = v->get_ref<const std::string&>();
  if (!some || now != text) {
    points = parse_route_points(now);
    text = now;
    some = true;
  }
  return points;
}

// The connection list with the built-in entries added, kept while the stored setting stays
// the same (compared as a value, which copies nothing).
const nlohmann::json& effective_connections(const nlohmann::json* stored) {
  thread_local bool some = false, had = false;
  thread_local nlohmann::json last, effective;
  if (!some || had != (stored != nullptr) || (stored && *stored != last)) {
    effective = connections::effective_connection_list(stored);
    last = stored ? *stored : nlohmann::json();
    had = stored != nullptr;
    some = true;
  }
  return effective;
}

}  // namespace

std::vector<LatLon> read_route_points(const CoreState& s) { return route_points(s); }

routes::RoutePlanInputs route_plan_inputs(const CoreState& s, const VesselView& v) {
  std::optional<LatLon> fresh;
  if (v.position_fresh()) fresh = v.position->value;
  return routes::route_plan_inputs(route_points(s), setting_bool(s, "nav.route_following", false),
                                   s.route_progress.chosen, s.route_progress.index, fresh, v.sog_fresh(),
                                   v.sog_fresh() ? v.sog_knots->value : 0, v.cog_fresh(),
                                   v.cog_fresh() ? v.cog_true_deg->value : 0,
                                   setting_number(s, "boat.cruise_speed", 5), s.clock->wall_now(),
                                   setting_text(s, "nav.route_leave"));
}

NetworkView build_network_view(const CoreState& s) {
  NetworkView n;
  n.boat_wifi = setting_text(s, "connections.boat_wifi").value_or("");
  n.wifi = s.joined_networks;
  n.trusted = connections::is_boat_network_trusted(n.boat_wifi.value_or(""), n.wifi);
  return n;
}

std::optional<TapFromBoat> tap_from_boat(const VesselView& v, const std::optional<LatLon>& explain_point) {
  if (!v.position_fresh() || !explain_point) return std::nullopt;
  auto& p = v.position->value;
  return TapFromBoat{haversine_m(p.lat, p.lon, explain_point->lat, explain_point->lon),
                     initial_bearing_deg(p.lat, p.lon, explain_point->lat, explain_point->lon)};
}

void add_route_estimates(RouteView& r, const VesselView& v, double cruise_kn, double fuel_per_hour) {
  if (v.cog_fresh() && v.sog_fresh() && r.to_next && v.sog_knots->value >= 0.3) {
    double a = (v.cog_true_deg->value - r.to_next->bearing_deg) * 3.14159265358979323846 / 180.0;
    r.vmg_knots = v.sog_knots->value * std::cos(a);
  }
  if (r.following) {
    if (fuel_per_hour > 0) {
      if (r.next_eta_s) r.next_fuel_l = *r.next_eta_s / 3600 * fuel_per_hour;
      if (r.final_eta_s) r.final_fuel_l = *r.final_eta_s / 3600 * fuel_per_hour;
    }
    return;
  }
  double total = 0;
  bool some = false;
  for (auto& l : r.legs) {
    total += l.distance_m;
    some = some || l.distance_m > 0;
  }
  if (some && cruise_kn > 0) {
    r.plan_s = total / (cruise_kn * 1852 / 3600);
    if (fuel_per_hour > 0) r.plan_fuel_l = *r.plan_s / 3600 * fuel_per_hour;
  }
}

bool route_unsaved(const CoreState& s, const std::vector<LatLon>& route) {
  if (route.empty() || !s.routes_folder) return false;
  auto saved_id = setting_text(s, "nav.route_saved");
  for (auto& r : s.saved_routes) {
    if (!saved_id || r.id != *saved_id || r.route_points.size() != route.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < route.size() && same; ++i)
      same = std::fabs(r.route_points[i].lat - route[i].lat) <= 1e-6 && std::fabs(r.route_points[i].lon - route[i].lon) <= 1e-6;
    if (same) return false;
  }
  return true;
}

std::optional<std::string> pictures_dir(const CoreState& s) {
  auto folder = settings_folder(s);
  if (!folder) return std::nullopt;
  return *folder + (*folder == "/" ? "" : "/") + "pictures";
}

namespace {

// What one document is written from, gathered under the lock in the steps below. Gathering
// advances the anchor watch, the timer, the ship alarms and the route tracker.
struct Moment {
  MonoTime mono{};
  double wall = 0;
  VesselView vessel;
  const std::vector<LatLon>* points = nullptr;
  bool following = false;
  std::optional<LatLon> fresh_pos;
  std::vector<ShipView> ships;
  ShipAlarmResult ship_alarms;
  std::optional<AnchorView> anchor;
  TimerView timer;
  bool sounding = false;
  RouteView route;
  std::vector<BoatValue> boat_values;
  std::optional<RoutePlan> plan;
  std::optional<Ghost> ghost, course_ghost;
};

// The ships, each measured against the boat's course line along the route ahead (from the
// next waypoint, for the next hour) while following, and their alarms.
void gather_ships(CoreState& s, Moment& m) {
  const VesselView& v = m.vessel;
  const std::vector<LatLon>& points = *m.points;
  m.ships = vessel::build_ship_views(s.vessel, m.mono, &s.ship_memory);
  if (v.sog_fresh() && v.position_fresh() && m.following && v.moving && s.route_progress.chosen &&
      s.route_progress.index < points.size()) {
    std::vector<vessel::LatLonDeg> ahead;
    for (std::size_t i = s.route_progress.index; i < points.size(); ++i) ahead.push_back({points[i].lat, points[i].lon});
    auto track = vessel::plan_track_ahead({v.position->value.lat, v.position->value.lon}, ahead, v.sog_knots->value, 3600);
    if (!track.empty())
      for (auto& ship : m.ships) vessel::route_approach(ship, track);
  }
  ShipAlarmSettings alarm_settings{setting_number(s, "alarms.ships_distance", 926),
                                   setting_number(s, "alarms.ships_minutes", 12) * 60,
                                   setting_bool(s, "alarms.ships", true)};
  m.ship_alarms = ship_alarm_pass(m.ships, alarm_settings, s.ship_alarm_marks, v.position_fresh() && v.moving);
  if (s.clock_offset > 0)
    for (auto& ship : m.ships) ship.ghost = vessel::target_ghost_position(ship, s.clock_offset);
}

// The anchor watch and the timer, and whether any alarm sounds.
void advance_watches(CoreState& s, Moment& m) {
  // The anchor setting's text into a buffer kept from call to call (no new string each time).
  thread_local std::optional<std::string> anchor_text;
  if (auto* v = setting(s, "anchor.watch"); v && v->is_string()) {
    if (!anchor_text) anchor_text.emplace();
    anchor_text->assign(v->get_ref<const std::string&>());
  } else {
    anchor_text.reset();
  }
  // The radius's default is the registry's, written in one place.
  static const double radius_default = settings::find_setting_def("anchor.radius")->default_number;
  const double radius = setting_number(s, "anchor.radius", radius_default);
  m.anchor = advance_anchor_watch(s.anchor_watch, anchor_text, radius, m.fresh_pos, m.mono);
  m.timer = advance_timer(s.timer, m.wall);
  m.sounding = m.ship_alarms.sounding || (m.anchor && m.anchor->alarm && !m.anchor->silenced) ||
               (m.timer.done && !m.timer.silenced) || s.ahead.sounding;
}

// The tracker advances first; the route section and the course values are built from it.
void advance_route(CoreState& s, Moment& m) {
  const std::vector<LatLon>& points = *m.points;
  const VesselView& v = m.vessel;
  routes::update_route_progress(s.route_progress, points, m.following, m.fresh_pos,
                                routes::reach_flags_for(s.route_reach, points));
  std::optional<std::uint64_t> next;
  if (s.route_progress.chosen) next = s.route_progress.index;
  const bool sog_fresh = v.sog_fresh(), cog_fresh = v.cog_fresh();
  const double sog = sog_fresh ? v.sog_knots->value : 0, cog = cog_fresh ? v.cog_true_deg->value : 0;
  m.route = routes::route_view(points, m.following, m.fresh_pos, sog_fresh, sog, next);
  add_route_estimates(m.route, v, setting_number(s, "boat.cruise_speed", 5), setting_number(s, "boat.fuel_per_hour", 0));
  m.boat_values = vessel::build_boat_values(s.vessel, m.mono);
  routes::push_course_values(m.boat_values, m.route, sog, cog, sog_fresh, cog_fresh);
  vessel::track_value_ranges(s.value_ranges, m.boat_values);
}

// The plan's arrivals, and the ghost boat at the clock offset: on the recorded track in the
// past, on the plan (or along the course without a route) in the future.
void plan_ghosts(CoreState& s, Moment& m) {
  const std::vector<LatLon>& points = *m.points;
  const VesselView& v = m.vessel;
  const double cruise = setting_number(s, "boat.cruise_speed", 5);
  // The plan starts at the boat and its next waypoint while following, else at the first.
  const std::size_t plan_from = m.following && s.route_progress.chosen ? s.route_progress.index : 0;
  const std::optional<LatLon> plan_start = m.following ? m.fresh_pos : std::nullopt;
  const double leave = routes::plan_leave_time(m.wall, m.following, setting_text(s, "nav.route_leave"));
  m.plan = routes::route_plan_arrivals(points, plan_from, plan_start, m.following, leave, cruise);
  const bool sog_fresh = v.sog_fresh(), cog_fresh = v.cog_fresh();
  const double sog = sog_fresh ? v.sog_knots->value : 0, cog = cog_fresh ? v.cog_true_deg->value : 0;
  if (s.clock_offset < 0) {
    m.ghost = routes::track_position_at(s.tracks_part.recording, m.wall + s.clock_offset);
  } else if (s.clock_offset > 0) {
    if (!points.empty())
      m.ghost = routes::ghost_position(points, plan_from, plan_start, cruise, m.wall + s.clock_offset - leave);
    else
      m.ghost = routes::course_dead_reckoning(m.fresh_pos, sog_fresh, cog_fresh, sog, cog, cruise, s.clock_offset);
  }
  if (v.position_fresh() && cog_fresh && sog_fresh && v.moving && v.sog_knots->value > 0 && s.clock_offset > 0) {
    auto p = vessel::great_circle_destination(v.position->value.lat, v.position->value.lon, v.cog_true_deg->value,
                                              v.sog_knots->value * s.clock_offset / 3600);
    m.course_ghost = Ghost{p.lat, p.lon, v.cog_true_deg->value, "underway"};
  }
}

Moment gather_moment(CoreState& s) {
  Moment m;
  m.mono = s.clock->mono_now();
  m.vessel = build_vessel_view(s, m.mono);
  m.points = &route_points(s);
  m.following = setting_bool(s, "nav.route_following", false);
  if (m.vessel.position_fresh()) m.fresh_pos = m.vessel.position->value;
  gather_ships(s, m);
  m.wall = s.clock->wall_now();
  advance_watches(s, m);
  advance_route(s, m);
  plan_ghosts(s, m);
  return m;
}

void write_alarm_sections(JsonWriter& w, const Moment& m) {
  w.key("alarm").begin_object().key("ships").begin_array();
  for (auto mmsi : m.ship_alarms.ships) w.unsigned_integer(mmsi);
  w.end_array().member("sounding", m.sounding).key("anchor");
  write(w, m.anchor);
  w.end_object();
  w.key("timer"), write(w, m.timer);
}

void write_sky_section(JsonWriter& w, CoreState& s, const Moment& m) {
  std::optional<std::pair<double, double>> sky_at;
  if (m.vessel.position) sky_at = std::pair{m.vessel.position->value.lat, m.vessel.position->value.lon};
  w.key("sky").raw(tides::sky_section_json(s.tides, sky_at, s.clock->wall_now() + s.clock_offset));
}

void write_connection_sections(JsonWriter& w, const CoreState& s, const Moment& m) {
  const auto* usb = s.setting("connections.usb_gps");
  const NetworkView network = build_network_view(s);
  std::optional<std::uint8_t> source;
  if (m.vessel.position) source = m.vessel.position->source;
  connections::write_connection_sections(
      w, connections::ConnectionSections{s.connection_statuses, effective_connections(s.setting("connections.list")),
                                         !usb || !usb->is_boolean() || usb->get<bool>(), s.signalk_tokens, network,
                                         source, s.network_look, s.find, s.mdns, m.mono});
}

// The notice, the charts, the settings, the display and the explanation.
void write_core_sections(JsonWriter& w, const CoreState& s) {
  w.key("notice");
  if (s.notice)
    w.begin_object().member("seq", s.notice->seq).member("text", s.notice->text).end_object();
  else
    w.null();
  w.key("charts"), write(w, build_charts_view(s));
  w.key("settings"), write_settings_view(w, s);
  w.key("display").begin_object().member("hardware", s.display_hardware).end_object();
  w.key("explain"), write_json_answer(w, s.explain);
}

// "weather", "weather_barbs", "wind_along", "wind".
void write_weather_sections(JsonWriter& w, const CoreState& s) {
  w.key("weather").raw(s.weather.json);
  w.key("weather_barbs"), write_view_map(w, s.weather_maps, [&](const WindMapAnswer& a) {
    w.begin_object().member("seq", a.seq).member("at", a.at).member("count", a.count).key("speeds");
    if (a.speeds) {
      w.begin_object().member("cols", a.speeds->cols).member("rows", a.speeds->rows).member("west", a.speeds->west);
      w.member("south", a.speeds->south).member("east", a.speeds->east).member("north", a.speeds->north).end_object();
    } else {
      w.null();
    }
    w.end_object();
  });
  w.key("wind_along");
  if (s.wind_along)
    w.begin_object().member("seq", s.wind_along->first).member("count", s.wind_along->second).end_object();
  else
    w.null();
  w.key("wind"), write_json_answer(w, s.wind);
}

// The import, places, pictures, the tap's bearing from the boat, Wi-Fi and the time zone.
void write_device_sections(JsonWriter& w, const CoreState& s, const Moment& m) {
  w.key("import"), write_json_answer(w, s.import_preview);
  w.key("places"), write_json_answer(w, s.places);
  w.member("pictures_dir", pictures_dir(s));
  w.key("picture_added");
  if (s.picture_added)
    w.begin_object()
        .member("from", s.picture_added->from)
        .member("name", s.picture_added->name)
        .member("request", s.picture_added->request)
        .end_object();
  else
    w.null();
  w.key("tap_from_boat"), write(w, tap_from_boat(m.vessel, s.explain_point));
  w.key("wifi"), write_json_answer(w, s.wifi);
  w.key("time_zone"), write_json_answer(w, s.time_zone);
}

// Each owner writes its own sections; the order is the document's.
void write_sections(JsonWriter& w, CoreState& s, const Moment& m) {
  w.begin_object();
  vessel::write_vessel_sections(w, m.vessel, m.boat_values, m.ships, s.ship_texts);
  write_alarm_sections(w, m);
  write_sky_section(w, s, m);
  write_connection_sections(w, s, m);
  write_core_sections(w, s);
  tides::write_tide_sections(w, s.tides);
  write_weather_sections(w, s);
  w.member("clock_offset_s", s.clock_offset);
  routes::write_plan_sections(w, m.ghost, m.course_ghost, m.plan);
  w.key("ahead"), write(w, s.ahead);
  w.key("system"), write_json_answer(w, s.system);
  routes::write_route_sections(w, routes::RouteSections{m.route, s.markers, s.saved_routes, s.saved_error,
                                                        route_unsaved(s, *m.points), s.route_suggested_name, s.tracks,
                                                        s.track_recording, s.tracks_version});
  write_device_sections(w, s, m);
  w.end_object();
}

}  // namespace

std::string write_state_document(SharedState& shared) {
  std::lock_guard l(shared.mutex);
  CoreState& s = shared.state;
  if (auto m = take_station_data_message()) s.post_notice(*m);
  const Moment moment = gather_moment(s);
  std::string out;
  // Start at 128 bytes, or at the size the last document reached, so that a large document
  // is not copied over and over while it grows.
  out.reserve(std::max<std::size_t>(128, s.last_document_size + s.last_document_size / 8));
  JsonWriter w(out);
  write_sections(w, s, moment);
  s.last_document_size = out.size();
  return out;
}

}  // namespace navorin::runtime
