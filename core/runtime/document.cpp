// The state document: one compact JSON text of 49 sections in a fixed order, written under
// the state lock ten times a second. Writing it also advances the anchor watch, the timer and
// the ship alarms, which is why those live here.
#include <cmath>

#include "base/base.h"
#include "runtime/core.h"
#include "routes/plan.h"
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

std::string write_state_document(SharedState& shared) {
  std::lock_guard l(shared.mutex);
  CoreState& s = shared.state;
  if (auto m = take_station_data_message()) s.post_notice(*m);
  auto mono = s.clock->mono_now();

  VesselView vessel = build_vessel_view(s, mono);
  const std::vector<LatLon>& points = route_points(s);
  bool following = setting_bool(s, "nav.route_following", false);
  std::vector<ShipView> ships = build_ship_views(s, mono);
  if (vessel.sog_fresh() && vessel.position_fresh() && following && vessel.moving && s.route_progress.chosen &&
      s.route_progress.index < points.size()) {
    // The boat's course line along the route ahead (from the next waypoint) for the next
    // hour; every ship measures its closest approach against it.
    std::vector<vessel::LatLonDeg> ahead;
    for (std::size_t i = s.route_progress.index; i < points.size(); ++i) ahead.push_back({points[i].lat, points[i].lon});
    auto track = vessel::plan_track_ahead({vessel.position->value.lat, vessel.position->value.lon}, ahead,
                                          vessel.sog_knots->value, 3600);
    if (!track.empty())
      for (auto& ship : ships) vessel::route_approach(ship, track);
  }

  ShipAlarmSettings alarm_settings{setting_number(s, "alarms.ships_distance", 926),
                                   setting_number(s, "alarms.ships_minutes", 12) * 60,
                                   setting_bool(s, "alarms.ships", true)};
  auto ship_alarms = ship_alarm_pass(ships, alarm_settings, s.ship_alarm_marks, vessel.position_fresh() && vessel.moving);

  std::optional<LatLon> fresh_pos;
  if (vessel.position_fresh()) fresh_pos = vessel.position->value;
  // The anchor setting's text into a buffer kept from call to call (no new string each time).
  thread_local std::optional<std::string> anchor_text;
  if (auto* v = setting(s, "anchor.watch"); v && v->is_string()) {
    if (!anchor_text) anchor_text.emplace();
    anchor_text->assign(v->get_ref<const std::string&>());
  } else {
    anchor_text.reset();
  }
  auto anchor = advance_anchor_watch(s.anchor_watch, anchor_text,
                                     setting_number(s, "anchor.radius", 30), fresh_pos, mono);
  double wall = s.clock->wall_now();
  auto timer = advance_timer(s.timer, wall);
  bool sounding = ship_alarms.sounding || (anchor && anchor->alarm && !anchor->silenced) ||
                  (timer.done && !timer.silenced) || s.ahead.sounding;

  if (s.clock_offset > 0) {
    for (auto& ship : ships) ship.ghost = vessel::target_ghost_position(ship, s.clock_offset);
  }

  // The tracker advances first; the route section and the course values are built from it.
  routes::update_route_progress(s.route_progress, points, following, fresh_pos,
                                routes::reach_flags_for(s.route_reach, points));
  std::optional<std::uint64_t> next;
  if (s.route_progress.chosen) next = s.route_progress.index;
  bool sog_fresh = vessel.sog_fresh(), cog_fresh = vessel.cog_fresh();
  double sog = sog_fresh ? vessel.sog_knots->value : 0, cog = cog_fresh ? vessel.cog_true_deg->value : 0;
  RouteView route = routes::route_view(points, following, fresh_pos, sog_fresh, sog, next);
  add_route_estimates(route, vessel, setting_number(s, "boat.cruise_speed", 5), setting_number(s, "boat.fuel_per_hour", 0));
  std::vector<BoatValue> boat_values = vessel::build_boat_values(s.vessel, mono);
  routes::push_course_values(boat_values, route, sog, cog, sog_fresh, cog_fresh);
  vessel::track_value_ranges(s.value_ranges, boat_values);

  // Position source and signal, over the statuses in list order.
  std::vector<const ConnectionStatus*> statuses;
  statuses.reserve(s.connection_statuses.size());
  for (auto& [id, c] : s.connection_statuses) statuses.push_back(&c);
  std::stable_sort(statuses.begin(), statuses.end(), [](auto* a, auto* b) { return a->order < b->order; });
  std::optional<std::string> position_source;
  const GpsSignal* position_signal = nullptr;
  bool found_source = false;
  if (vessel.position) {
    for (auto* c : statuses) {
      if (c->source != vessel.position->source) continue;
      position_source = c->label;
      if (c->signal) position_signal = &*c->signal;
      found_source = true;
      break;
    }
  }
  if (!found_source) {
    for (auto* c : statuses)
      if (c->signal) {
        position_signal = &*c->signal;
        break;
      }
  }

  double cruise = setting_number(s, "boat.cruise_speed", 5);
  // The plan starts at the boat and its next waypoint while following, else at the first.
  std::size_t plan_from = following && s.route_progress.chosen ? s.route_progress.index : 0;
  std::optional<LatLon> plan_start = following ? fresh_pos : std::nullopt;
  double leave = routes::plan_leave_time(wall, following, setting_text(s, "nav.route_leave"));
  auto plan = routes::route_plan_arrivals(points, plan_from, plan_start, following, leave, cruise);
  std::optional<Ghost> ghost;
  if (s.clock_offset < 0) {
    ghost = routes::track_position_at(s.tracks_part.recording, wall + s.clock_offset);
  } else if (s.clock_offset > 0) {
    if (!points.empty())
      ghost = routes::ghost_position(points, plan_from, plan_start, cruise, wall + s.clock_offset - leave);
    else
      ghost = routes::course_dead_reckoning(fresh_pos, sog_fresh, cog_fresh, sog, cog, cruise, s.clock_offset);
  }
  std::optional<Ghost> course_ghost;
  if (vessel.position_fresh() && vessel.cog_fresh() && vessel.sog_fresh() && vessel.moving &&
      vessel.sog_knots->value > 0 && s.clock_offset > 0) {
    auto p = vessel::great_circle_destination(vessel.position->value.lat, vessel.position->value.lon,
                                              vessel.cog_true_deg->value, vessel.sog_knots->value * s.clock_offset / 3600);
    course_ghost = Ghost{p.lat, p.lon, vessel.cog_true_deg->value, "underway"};
  }
  NetworkLookView look;
  look.active = s.network_look.deadline && mono < *s.network_look.deadline;
  look.looked = s.network_look.looked;
  if (s.network_look.heard) look.heard = s.network_look.heard->host;
  look.data = s.network_look.data;
  ChartsView charts = build_charts_view(s);

  std::string out;
  // Start at 128 bytes, or at the size the last document reached, so that a large document
  // is not copied over and over while it grows.
  out.reserve(std::max<std::size_t>(128, s.last_document_size + s.last_document_size / 8));
  JsonWriter w(out);
  w.begin_object();
  w.key("vessel"), write(w, vessel);
  w.key("boat_values"), write_list(w, boat_values);
  w.key("ships"), write_list(w, ships);
  w.key("alarm").begin_object().key("ships").begin_array();
  for (auto m : ship_alarms.ships) w.unsigned_integer(m);
  w.end_array().member("sounding", sounding).key("anchor");
  write(w, anchor);
  w.end_object();
  w.key("timer"), write(w, timer);
  std::optional<std::pair<double, double>> sky_at;
  if (vessel.position) sky_at = std::pair{vessel.position->value.lat, vessel.position->value.lon};
  w.key("sky").raw(tides::sky_section_json(s.tides, sky_at, s.clock->wall_now() + s.clock_offset));
  w.key("connections").begin_array();
  for (auto* c : statuses) write(w, *c);
  w.end_array();
  const nlohmann::json& connection_list = effective_connections(s.setting("connections.list"));
  w.key("connection_list").begin_array();
  {
    const auto* usb = s.setting("connections.usb_gps");
    for (auto& c : connections::build_connection_list(connection_list, !usb || !usb->is_boolean() || usb->get<bool>(),
                                                      s.connection_statuses, s.signalk_tokens))
      w.value(c);
  }
  w.end_array();
  w.key("network"), write(w, build_network_view(s));
  w.member("position_source", position_source).key("position_signal");
  if (position_signal)
    write(w, *position_signal);
  else
    w.null();
  w.key("network_look"), write(w, look);
  w.key("find").raw(connections::find_view_json(s.find, s.mdns, s.network_look, connection_list, mono));
  w.key("notice");
  if (s.notice)
    w.begin_object().member("seq", s.notice->seq).member("text", s.notice->text).end_object();
  else
    w.null();
  w.key("charts"), write(w, charts);
  w.key("settings"), write_settings_view(w, s);
  w.key("display").begin_object().member("hardware", s.display_hardware).end_object();
  w.key("explain"), write_json_answer(w, s.explain);
  w.key("tide").raw(tides::tide_section_json(s.tides));
  w.key("chart_tide").raw(tides::chart_tide_section_json(s.tides));
  w.key("current").raw(tides::current_section_json(s.tides));
  w.key("current_views").raw(tides::current_views_section_json(s.tides));
  w.key("current_arrows").raw(tides::current_arrows_section_json(s.tides));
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
  w.member("clock_offset_s", s.clock_offset);
  w.key("ghost"), write(w, ghost);
  w.key("course_ghost"), write(w, course_ghost);
  w.key("route_plan"), write(w, plan);
  w.key("ahead"), write(w, s.ahead);
  w.key("system"), write_json_answer(w, s.system);
  w.key("route"), write(w, route);
  w.key("markers"), write_list(w, s.markers);
  w.key("saved_routes"), write_list(w, s.saved_routes);
  w.member("saved_error", s.saved_error);
  w.member("route_unsaved", route_unsaved(s, points));
  w.member("route_suggested_name", s.route_suggested_name);
  w.key("tracks"), write_list(w, s.tracks);
  w.key("track_recording"), write(w, s.track_recording);
  w.member("tracks_version", s.tracks_version);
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
  w.key("tap_from_boat"), write(w, tap_from_boat(vessel, s.explain_point));
  w.key("wifi"), write_json_answer(w, s.wifi);
  w.key("time_zone"), write_json_answer(w, s.time_zone);
  w.end_object();
  s.last_document_size = out.size();
  return out;
}

}  // namespace navorin::runtime
